/*
 * Turns byte strings into numbered files and supplies the command-line body around that.
 * RunSeedWriter takes the last argument as the folder and those before it as options, lets the
 * maker build the corpus, then hands it to WriteSeedCorpus, which stops at the first failure and
 * leaves the files already written.
 */
#include "tools/FuzzSupport/SeedCorpus.h"

#include <cstdio>
#include <sys/stat.h>

bool WriteSeedCorpus(const std::string& folder, const SeedCorpus& seeds)
{
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        fprintf(stderr, "no seed folder %s\n", folder.c_str());
        return false;
    }
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        char name[32];
        // Four digits are a minimum width: index 7 gives seed-0007 and index 10000 gives
        // seed-10000, so names stay distinct.
        snprintf(name, sizeof(name), "/seed-%04zu", i);
        const std::string path = folder + name;
        FILE* file = fopen(path.c_str(), "wb");
        // An empty seed is a valid input: an empty file, with no write at all.
        const bool written = file != nullptr && (seeds[i].empty() || fwrite(seeds[i].data(), 1, seeds[i].size(), file) == seeds[i].size());
        if (file != nullptr && fclose(file) != 0)
            return false;
        if (!written)
        {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

int RunSeedWriter(int argc, char** argv, const std::function<SeedCorpus(const std::vector<std::string>& options)>& make)
{
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s [option...] <folder>\n", argc > 0 ? argv[0] : "seed-writer");
        return 2;
    }
    // For "writer a b out", argc is 4 and the options are a and b; with a folder alone they are
    // empty.
    const std::vector<std::string> options(argv + 1, argv + argc - 1);
    const SeedCorpus seeds = make(options);
    if (seeds.empty())
    {
        fprintf(stderr, "the writer made no seeds\n");
        return 1;
    }
    if (!WriteSeedCorpus(argv[argc - 1], seeds))
        return 1;
    printf("%zu seeds written to %s\n", seeds.size(), argv[argc - 1]);
    return 0;
}

void AppendBytes(SeedInput& input, const void* bytes, size_t size)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    input.insert(input.end(), begin, begin + size);
}

void AppendText(SeedInput& input, const std::string& text)
{
    AppendBytes(input, text.data(), text.size());
}

void AppendArguments(SeedInput& input, const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
    {
        AppendText(input, argument);
        // The NUL follows even an empty argument, so "ab" and "" become a, b, 0, 0 and
        // SplitCommandLine gets both back.
        input.push_back(0);
    }
}
