#pragma once

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// The main of a fuzz target built without libFuzzer. Header-only, so that every
// module's fuzz program can share it without another library to link.

struct FuzzReplayTarget
{
    int (*entry)(const uint8_t* data, size_t size);
    std::vector<std::vector<uint8_t>> (*makeSeeds)();
    // Appended to "seed<N>" in the seed folder, for example ".serialized".
    const char* seedExtension;
    // Undoes what the entry started; may be null.
    void (*shutdown)();
    // Writes one seed; null writes the bytes as a plain file.
    bool (*writeSeed)(const char* path, const std::vector<uint8_t>& bytes);
};

namespace FuzzReplayInternal
{
inline bool WritePlainFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* file = fopen(path, "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

inline bool RunFile(const FuzzReplayTarget& target, const std::string& path)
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
    target.entry(bytes.data(), bytes.size());
    return true;
}

inline bool WriteSeeds(const FuzzReplayTarget& target, const std::string& folder)
{
    const std::vector<std::vector<uint8_t>> corpus = target.makeSeeds();
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        const std::string path = folder + "/seed" + std::to_string(i) + target.seedExtension;
        const bool written =
            target.writeSeed != nullptr ? target.writeSeed(path.c_str(), corpus[i]) : WritePlainFile(path.c_str(), corpus[i]);
        if (!written)
        {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    printf("%zu seeds written to %s\n", corpus.size(), folder.c_str());
    return true;
}
} // namespace FuzzReplayInternal

// Runs each file given (every regular file of a folder given) through the entry,
// as a fuzzing engine replays a corpus; "--write-seeds FOLDER" writes the seeds
// first. Running no file at all fails: an empty corpus tests nothing.
inline int RunFuzzReplay(int argc, char** argv, const FuzzReplayTarget& target)
{
    using namespace FuzzReplayInternal;
    int failures = 0;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--write-seeds" && i + 1 < argc)
        {
            failures += WriteSeeds(target, argv[++i]) ? 0 : 1;
            continue;
        }
        struct stat info;
        if (stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            DIR* folder = opendir(argument.c_str());
            while (dirent* item = folder != nullptr ? readdir(folder) : nullptr)
            {
                const std::string path = argument + "/" + item->d_name;
                if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    ++runs;
                    failures += RunFile(target, path) ? 0 : 1;
                }
            }
            if (folder != nullptr)
                closedir(folder);
            continue;
        }
        ++runs;
        failures += RunFile(target, argument) ? 0 : 1;
    }
    if (target.shutdown != nullptr)
        target.shutdown();
    printf("%d files run, %d unreadable\n", runs, failures);
    if (runs == 0)
    {
        fprintf(stderr, "no input ran: the corpus is empty\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
