#pragma once

#include <cstddef>
#include <cstdint>

// A fuzz entry is declared by name:
//
//     KORVA_FUZZ_ENTRY(ArchiveFuzzer)(const uint8_t* data, size_t size) { ... }
//     KORVA_FUZZ_INITIALIZE(ArchiveFuzzer)(int* argc, char*** argv) { ... }   // optional
//     KORVA_FUZZ_CLEANUP(ArchiveFuzzer)() { ... }                            // optional
//
// which defines ArchiveFuzzerEntry (and ArchiveFuzzerCleanup), the names tests
// call. With libFuzzer (KORVA_FUZZ_WITH_LIBFUZZER) every entry is a program of
// its own and the entry and the start-up are its LLVMFuzzerTestOneInput and
// LLVMFuzzerInitialize. Otherwise the entries of a module share one replay
// program, which finds them by name in the table below (`--entry=ArchiveFuzzer`),
// runs the start-up before the first input and the cleanup after the last; the
// name is the entry's korva_add_fuzzer name.
//
// A seed writer is declared by name too, as the head of its main:
//
//     KORVA_SEED_WRITER(ArchiveSeedWriter)(int argc, char** argv) { return RunSeedWriter(argc, argv, ...); }
//
// which with libFuzzer is the main of a program of its own; otherwise it joins
// the replay program of its entries, which runs it for `--write-seeds=NAME
// [option...] <folder>` (the name is its korva_add_seed_writer name).

using FuzzEntryFunction = int (*)(const uint8_t* data, size_t size);
using FuzzInitializeFunction = int (*)(int* argc, char*** argv);
using FuzzCleanupFunction = void (*)();
using FuzzSeedWriterFunction = int (*)(int argc, char** argv);

// One part of an entry in the table: a static object of the entry's source,
// linked into a list at start-up (no allocation, so it works before the
// engine's memory); one of the functions is set.
class FuzzEntryRegistration
{
public:
    FuzzEntryRegistration(const char* name, FuzzEntryFunction run, FuzzInitializeFunction initialize, FuzzCleanupFunction cleanup);
    FuzzEntryRegistration(const char* name, FuzzSeedWriterFunction writeSeeds);
    FuzzEntryRegistration(const FuzzEntryRegistration&) = delete;
    FuzzEntryRegistration& operator=(const FuzzEntryRegistration&) = delete;

    static const FuzzEntryRegistration* First();
    const FuzzEntryRegistration* Next() const { return m_Next; }
    const char* Name() const { return m_Name; }
    FuzzEntryFunction Run() const { return m_Run; }
    FuzzInitializeFunction Initialize() const { return m_Initialize; }
    FuzzCleanupFunction Cleanup() const { return m_Cleanup; }
    FuzzSeedWriterFunction WriteSeeds() const { return m_WriteSeeds; }

private:
    const char* m_Name;
    FuzzEntryFunction m_Run;
    FuzzInitializeFunction m_Initialize;
    FuzzCleanupFunction m_Cleanup;
    FuzzSeedWriterFunction m_WriteSeeds = nullptr;
    const FuzzEntryRegistration* m_Next;
};

// The entry of that name; false when the program has none.
struct FoundFuzzEntry
{
    FuzzEntryFunction run = nullptr;
    FuzzInitializeFunction initialize = nullptr;
    FuzzCleanupFunction cleanup = nullptr;
};
bool FindFuzzEntry(const char* name, FoundFuzzEntry& out);

// The seed writer of that name, or null when the program has none.
FuzzSeedWriterFunction FindFuzzSeedWriter(const char* name);

#if defined(KORVA_FUZZ_WITH_LIBFUZZER)
#define KORVA_FUZZ_ENTRY(name)                                                                                                             \
    int name##Entry(const uint8_t* data, size_t size);                                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                                                \
    {                                                                                                                                      \
        return name##Entry(data, size);                                                                                                    \
    }                                                                                                                                      \
    int name##Entry
#define KORVA_FUZZ_INITIALIZE(name) extern "C" int LLVMFuzzerInitialize
// libFuzzer never ends the process through the entry: the cleanup only serves
// the tests that call it.
#define KORVA_FUZZ_CLEANUP(name) void name##Cleanup
#define KORVA_SEED_WRITER(name) int main
#else
#define KORVA_FUZZ_ENTRY(name)                                                                                                             \
    int name##Entry(const uint8_t* data, size_t size);                                                                                     \
    static const FuzzEntryRegistration s_##name##EntryRegistration(#name, &name##Entry, nullptr, nullptr);                                 \
    int name##Entry
#define KORVA_FUZZ_INITIALIZE(name)                                                                                                        \
    static int name##Initialize(int* argc, char*** argv);                                                                                  \
    static const FuzzEntryRegistration s_##name##InitializeRegistration(#name, nullptr, &name##Initialize, nullptr);                       \
    static int name##Initialize
#define KORVA_FUZZ_CLEANUP(name)                                                                                                           \
    void name##Cleanup();                                                                                                                  \
    static const FuzzEntryRegistration s_##name##CleanupRegistration(#name, nullptr, nullptr, &name##Cleanup);                             \
    void name##Cleanup
#define KORVA_SEED_WRITER(name)                                                                                                            \
    static int name##Main(int argc, char** argv);                                                                                          \
    static const FuzzEntryRegistration s_##name##SeedWriterRegistration(#name, &name##Main);                                               \
    static int name##Main
#endif
