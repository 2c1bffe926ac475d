#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

// What the fuzz entries over serialized files share: the fuzzed bytes as a
// memory source, and the program that replays files through an entry when the
// target is built without libFuzzer.

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A copy of the fuzzed bytes in blocks of 256, as a memory source serves them.
// It must outlive the source it makes.
class FuzzInput
{
public:
    static constexpr uint64_t kBlockSize = 256;

    FuzzInput(const uint8_t* data, size_t size) : m_Bytes(data, data + size)
    {
        for (size_t at = 0; at < m_Bytes.size(); at += kBlockSize)
            m_Blocks.push_back(m_Bytes.data() + at);
    }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

    // Owned by whoever opens it.
    CacheReaderBase* MakeSource() { return KORVA_NEW(MemoryCacherReadBlocks, MemLabel::File, m_Blocks.data(), m_Bytes.size(), kBlockSize); }

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<uint8_t*> m_Blocks;
};

// The replaying program of one fuzz entry: its seed corpus, the file names of
// written seeds (prefix, number, suffix) and its shutdown.
struct StandaloneFuzzer
{
    std::vector<std::vector<uint8_t>> (*makeSeedCorpus)();
    const char* seedPrefix;
    const char* seedSuffix;
    void (*shutdown)();
};

namespace FuzzSupportDetail
{
inline bool RunFile(const std::string& path)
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
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

inline bool WriteSeeds(const StandaloneFuzzer& fuzzer, const std::string& folder)
{
    const std::vector<std::vector<uint8_t>> corpus = fuzzer.makeSeedCorpus();
    for (size_t i = 0; i < corpus.size(); ++i)
    {
        const std::string path = folder + "/" + fuzzer.seedPrefix + std::to_string(i) + fuzzer.seedSuffix;
        if (!WriteSerializedFileToDisk(path.c_str(), corpus[i]))
        {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    printf("%zu seeds written to %s\n", corpus.size(), folder.c_str());
    return true;
}
} // namespace FuzzSupportDetail

// Runs each file given (every file of a folder given) through the entry, as a
// fuzzing engine would replay a corpus; --write-seeds FOLDER writes the seeds.
// The exit status is 0 when every file could be read.
inline int RunStandaloneFuzzer(int argc, char** argv, const StandaloneFuzzer& fuzzer)
{
    int failures = 0;
    int runs = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--write-seeds" && i + 1 < argc)
        {
            failures += FuzzSupportDetail::WriteSeeds(fuzzer, argv[++i]) ? 0 : 1;
            continue;
        }
        struct stat info;
        if (stat(argument.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            DIR* folder = opendir(argument.c_str());
            while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr)
            {
                const std::string path = argument + "/" + entry->d_name;
                if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                {
                    ++runs;
                    failures += FuzzSupportDetail::RunFile(path) ? 0 : 1;
                }
            }
            if (folder != nullptr)
                closedir(folder);
            continue;
        }
        ++runs;
        failures += FuzzSupportDetail::RunFile(argument) ? 0 : 1;
    }
    fuzzer.shutdown();
    printf("%d files run, %d unreadable\n", runs, failures);
    return failures == 0 ? 0 : 1;
}
