// The user-defaults file parser: the bytes are the store's file. A file that
// loads is written back and read again, and the second writing must give the
// same bytes as the first; a file that does not load is moved aside.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Foundation/UserDefaults.h"
#include "tools/FuzzSupport/FuzzCheck.h"

namespace
{
std::string s_Folder;

const std::string& Folder()
{
    if (s_Folder.empty())
    {
        struct stat info;
        std::string pattern = std::string(stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp") + "/korva-userdefaults-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            abort();
        s_Folder = pattern;
    }
    return s_Folder;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

std::string ReadFile(const std::string& path)
{
    std::string contents;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return contents;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, got);
    fclose(file);
    return contents;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/UserDefaults.prefs";
    const std::string aside = path + ".corrupt";
    unlink(aside.c_str());
    if (!WriteFile(path, data, size))
        abort();

    UserDefaults store(path);
    if (store.GetLoadStatus() != UserDefaults::LoadStatus::Loaded)
    {
        KORVA_FUZZ_CHECK(store.GetLoadStatus() == UserDefaults::LoadStatus::Corrupt, "a readable file is loaded or corrupt");
        KORVA_FUZZ_CHECK(!store.GetLoadError().empty(), "a corrupt file says why");
        KORVA_FUZZ_CHECK(!Exists(path) && Exists(aside), "a corrupt file is moved aside");
        return 0;
    }
    KORVA_FUZZ_CHECK(store.Synchronize(), "a loaded store writes back");
    const std::string first = ReadFile(path);
    UserDefaults again(path);
    KORVA_FUZZ_CHECK(again.GetLoadStatus() == UserDefaults::LoadStatus::Loaded, "what the store wrote loads");
    KORVA_FUZZ_CHECK(again.Synchronize(), "the reloaded store writes back");
    KORVA_FUZZ_CHECK(ReadFile(path) == first, "writing back what was read changes the file");
    return 0;
}

extern "C" void KorvaFuzzCleanup()
{
    if (s_Folder.empty())
        return;
    for (const char* name : {"/UserDefaults.prefs", "/UserDefaults.prefs.corrupt", "/UserDefaults.prefs.tmp"})
        unlink((s_Folder + name).c_str());
    rmdir(s_Folder.c_str());
}
