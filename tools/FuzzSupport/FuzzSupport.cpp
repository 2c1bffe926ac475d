/*
 * Gives the fuzz entries a console switch, a scratch folder, whole-file reading and writing, and
 * the splitting of an input at its NUL bytes. File failures come back as false, while a folder
 * that cannot be made aborts the process.
 */
#include "tools/FuzzSupport/FuzzSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "Runtime/Logging/LogAssert.h"

namespace
{
bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}
} // namespace

void SilenceEngineConsole()
{
    SetConsolePrintHook(&QuietConsole);
}

void RestoreEngineConsole()
{
    SetConsolePrintHook(nullptr);
}

std::string MakeFuzzFolder(const char* name)
{
    struct stat info;
    std::string pattern = std::string(stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp") + "/korva-" + name + "-XXXXXX";
    // mkdtemp replaces the six X in place, so the same string is the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
    {
        fprintf(stderr, "cannot make a folder like %s\n", pattern.c_str());
        abort();
    }
    return pattern;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    // fread answers 0 both at the end of the file and on an error; the stream must be asked which
    // before it is closed.
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

std::vector<std::string> SplitCommandLine(const char* program, const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments{program};
    size_t start = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] != 0)
            continue;
        // Two NULs in a row keep an empty argument: the bytes a, 0, 0, b give "a", "" and "b".
        arguments.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        start = i + 1;
    }
    if (start < size)
        arguments.emplace_back(reinterpret_cast<const char*>(data) + start, size - start);
    return arguments;
}
