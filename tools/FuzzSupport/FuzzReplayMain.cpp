// The main of the replay programs, which hold the fuzz entries of one module in
// builds without libFuzzer: runs every file given, and every file of every
// folder given, once through the entry that "--entry=NAME" names (a program of
// one entry needs no name), as a fuzzing engine replays a corpus: the entry's
// start-up first, its cleanup last. Fails when the name is no entry of the
// program, when a file cannot be read or when there was nothing to run, so that
// a corpus that was never written cannot pass. "--help" prints the usage
// instead (files of those names are replayed as "./--help", "./--entry=...").
// "--write-seeds=NAME [option...] <folder>", first, runs the seed writer of that
// name the program holds instead, as its own program would run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
constexpr char kEntryOption[] = "--entry=";
constexpr char kWriteSeedsOption[] = "--write-seeds=";

// The program's entries, sorted, for messages.
std::string EntryNames()
{
    std::vector<std::string> names;
    for (const FuzzEntryRegistration* r = FuzzEntryRegistration::First(); r != nullptr; r = r->Next())
    {
        if (r->Run() != nullptr)
            names.emplace_back(r->Name());
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// The entry the command line names, or the program's only one.
bool PickEntry(int argc, char** argv, FoundFuzzEntry& entry)
{
    const char* name = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (strncmp(argv[i], kEntryOption, strlen(kEntryOption)) == 0)
            name = argv[i] + strlen(kEntryOption);
    }
    if (name == nullptr)
    {
        const FuzzEntryRegistration* only = nullptr;
        int count = 0;
        for (const FuzzEntryRegistration* r = FuzzEntryRegistration::First(); r != nullptr; r = r->Next())
        {
            if (r->Run() != nullptr)
            {
                only = r;
                ++count;
            }
        }
        if (count != 1)
        {
            fprintf(stderr, "%s holds %d fuzz entries: name one with --entry=NAME (%s)\n", argv[0], count, EntryNames().c_str());
            return false;
        }
        name = only->Name();
    }
    if (!FindFuzzEntry(name, entry))
    {
        fprintf(stderr, "%s has no fuzz entry '%s'; its entries: %s\n", argv[0], name, EntryNames().c_str());
        return false;
    }
    return true;
}

bool RunFile(FuzzEntryFunction entry, const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
    {
        fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    entry(bytes.data(), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && strncmp(argv[1], kWriteSeedsOption, strlen(kWriteSeedsOption)) == 0)
    {
        const char* name = argv[1] + strlen(kWriteSeedsOption);
        const FuzzSeedWriterFunction writeSeeds = FindFuzzSeedWriter(name);
        if (writeSeeds == nullptr)
        {
            fprintf(stderr, "%s has no seed writer '%s'\n", argv[0], name);
            return 1;
        }
        // The writer sees the command line its own program would: its name, then
        // the options and the folder.
        std::vector<char*> arguments(argv + 1, argv + argc);
        arguments.push_back(nullptr);
        return writeSeeds(argc - 1, arguments.data());
    }
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--help") == 0)
        {
            printf(
                "usage: %s FILE_OR_FOLDER... [--entry=NAME]: runs each file, and each file of each folder, through the entry once\n"
                "  --entry=NAME  the entry to run, needed when the program holds more than one: %s\n"
                "   or: %s --write-seeds=NAME [OPTION...] FOLDER: writes the seed corpus of the program's seed writer NAME into FOLDER\n",
                argv[0], EntryNames().c_str(), argv[0]);
            return 0;
        }
    }
    FoundFuzzEntry picked;
    if (!PickEntry(argc, argv, picked))
        return 1;
    if (picked.initialize != nullptr)
        picked.initialize(&argc, &argv);
    int runs = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument.compare(0, strlen(kEntryOption), kEntryOption) == 0)
            continue;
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
                    failures += RunFile(picked.run, path) ? 0 : 1;
                }
            }
            closedir(folder);
            continue;
        }
        ++runs;
        failures += RunFile(picked.run, argument) ? 0 : 1;
    }
    // An entry may undo its start-up at the end of the replay.
    if (picked.cleanup != nullptr)
        picked.cleanup();
    printf("%d inputs run, %d unreadable\n", runs, failures);
    if (runs == 0)
    {
        fprintf(stderr, "no inputs: an empty corpus replays nothing\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
