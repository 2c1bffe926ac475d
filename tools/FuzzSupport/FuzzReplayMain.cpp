// The main of a fuzz entry built without libFuzzer: runs every file given, and
// every file of every folder given, through the entry once, as a fuzzing engine
// replays a corpus. Fails when a file cannot be read or when there was nothing
// to run, so that a corpus that was never written cannot pass. "--help" prints
// the usage instead (a file of that name is replayed as "./--help").

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/FuzzSupport/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// An entry may undo its start-up at the end of the replay.
extern "C" __attribute__((weak)) void KorvaFuzzCleanup();

namespace
{
bool RunFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--help") == 0)
        {
            printf("usage: %s FILE_OR_FOLDER...: runs each file, and each file of each folder, through the entry once\n", argv[0]);
            return 0;
        }
    }
    int runs = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        struct stat info;
        if (stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            DIR* folder = opendir(argument.c_str());
            if (folder == nullptr)
            {
                fprintf(stderr, "cannot open %s\n", argument.c_str());
                ++failures;
                continue;
            }
            while (dirent* entry = readdir(folder))
            {
                const std::string path = argument + "/" + entry->d_name;
                if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    ++runs;
                    failures += RunFile(path) ? 0 : 1;
                }
            }
            closedir(folder);
            continue;
        }
        ++runs;
        failures += RunFile(argument) ? 0 : 1;
    }
    if (KorvaFuzzCleanup != nullptr)
        KorvaFuzzCleanup();
    printf("%d inputs run, %d unreadable\n", runs, failures);
    if (runs == 0)
    {
        fprintf(stderr, "no inputs: an empty corpus replays nothing\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
