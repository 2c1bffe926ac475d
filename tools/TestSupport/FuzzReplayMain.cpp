// Runs each file given (every file of a folder given) through the fuzz entry, as
// a fuzzing engine replays a corpus; --write-seeds FOLDER first writes the seed
// corpus there. Fails when a file cannot be read or written, and when no file ran
// at all, so an empty corpus never passes.
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/TestSupport/FuzzReplay.h"

namespace
{
// Reads the whole file into memory before the entry runs, so the entry sees one contiguous input
// as it would from an engine.
bool RunFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    // An empty file runs too, with size 0 and a data pointer that may be null.
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // An empty vector may have a null data pointer, so fwrite is skipped and the empty file counts
    // as written.
    const bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes, so a full disk may show up only here.
    return fclose(file) == 0 && written;
}

bool WriteSeeds(const std::string& folder)
{
    const std::vector<std::vector<uint8_t>> corpus = kFuzzReplayEntry.makeSeeds();
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        // With the suffix ".bin" the first seed is "seed0.bin". The folder must already exist,
        // since fopen does not create it.
        const std::string path = folder + "/seed" + std::to_string(i) + kFuzzReplayEntry.seedSuffix;
        if (!WriteFile(path, corpus[i]))
        {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    printf("%zu seeds written to %s\n", corpus.size(), folder.c_str());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // As the last argument, with no folder after it, the option falls through and is treated
        // as a file name.
        if (argument == "--write-seeds" && i + 1 < argc)
        {
            // Takes the folder as well, so the loop does not run it. Writing seeds is no run: the
            // folder must be given once more to replay them.
            failures += WriteSeeds(argv[++i]) ? 0 : 1;
            continue;
        }
        struct stat info;
        if (stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            DIR* folder = opendir(argument.c_str());
            // A folder that cannot be opened yields no entries and adds no failure of its own.
            while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr)
            {
                const std::string path = argument + "/" + entry->d_name;
                // Only regular files run, which leaves out "." and ".." as well as subfolders; the
                // walk does not descend.
                if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    ++runs;
                    failures += RunFile(path) ? 0 : 1;
                }
            }
            if (folder != nullptr)
                closedir(folder);
            continue;
        }
        ++runs;
        // A path that does not exist also lands here, and RunFile reports it.
        failures += RunFile(argument) ? 0 : 1;
    }
    // Called once, after the last input, because the entry's start-up is shared by all runs.
    if (kFuzzReplayEntry.shutdown != nullptr)
        kFuzzReplayEntry.shutdown();
    printf("%d files run, %d failed\n", runs, failures);
    if (runs == 0)
        fprintf(stderr, "no file ran: the corpus is empty\n");
    return failures == 0 && runs > 0 ? 0 : 1;
}
