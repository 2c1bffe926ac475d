// The user-defaults file parser: the bytes are the store's file. A file that
// loads is written back and read again, and the second writing must give the
// same bytes as the first; a file that does not load is moved aside.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Foundation/UserDefaults.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// One folder serves every input of the process; it is made on first use and stays empty as a
// string if no input ever ran, which the cleanup relies on.
std::string s_Folder;

const std::string& Folder()
{
    if (s_Folder.empty())
        s_Folder = MakeFuzzFolder("userdefaults");
    return s_Folder;
}

std::string ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
} // namespace

// Each input replaces the store's file, so a run does not depend on the one before. Both outcomes
// return 0; only a failed check or a failed write of the input stops the run.
KORVA_FUZZ_ENTRY(UserDefaultsFuzzer)(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/UserDefaults.prefs";
    const std::string aside = path + ".corrupt";
    // A file moved aside by an earlier input would otherwise satisfy the Exists(aside) check
    // below.
    unlink(aside.c_str());
    if (!WriteWholeFile(path, data, size))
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
    // The first writing is the reference, not the input: input that loads may be spelled
    // differently from what the store writes, so only the second writing is compared with it.
    const std::string first = ReadFile(path);
    UserDefaults again(path);
    KORVA_FUZZ_CHECK(again.GetLoadStatus() == UserDefaults::LoadStatus::Loaded, "what the store wrote loads");
    KORVA_FUZZ_CHECK(again.Synchronize(), "the reloaded store writes back");
    KORVA_FUZZ_CHECK(ReadFile(path) == first, "writing back what was read changes the file");
    return 0;
}

KORVA_FUZZ_CLEANUP(UserDefaultsFuzzer)()
{
    if (s_Folder.empty())
        return;
    // rmdir removes only an empty folder, so the files go first, including the ".tmp" name, which
    // may not exist; unlink then just fails.
    for (const char* name : {"/UserDefaults.prefs", "/UserDefaults.prefs.corrupt", "/UserDefaults.prefs.tmp"})
        unlink((s_Folder + name).c_str());
    rmdir(s_Folder.c_str());
}
