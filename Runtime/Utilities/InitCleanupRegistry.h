#pragma once

#include <cstdint>

// The table in which static objects of every module register a start-up and
// a shut-down function. Registration happens during static initialisation,
// so the table is constant-initialised and needs no constructor to run.
// Only the main thread uses it, before and after all other threads.
class InitCleanupRegistry
{
public:
    using Function = void (*)(void* userData);

    static constexpr uint32_t kMaxEntries = 400;

    // One table; the process has one (below), tests make their own.
    class Table
    {
    public:
        constexpr Table() = default;

        // Appends an entry. A registration beyond kMaxEntries ends the
        // process at once with exit status -1.
        void Register(Function init, Function cleanup, int32_t order, void* userData);
        // Sorts the table by ascending order (entries of equal order keep no
        // guaranteed order), then runs every init not yet run. Entries that
        // an init registers run in the same pass, in the order appended.
        void InitializeAll();
        // Runs, from the last entry to the first, the clean-up of every entry
        // whose init ran, and marks it not initialised again.
        void CleanupAll();

        uint32_t GetEntryCount() const { return m_Count; }

    private:
        struct Entry
        {
            int32_t order = 0;
            void* userData = nullptr;
            Function init = nullptr;
            Function cleanup = nullptr;
            bool done = false;
        };

        Entry m_Entries[kMaxEntries] = {};
        uint32_t m_Count = 0;
    };

    // The process-wide table.
    static void Register(Function init, Function cleanup, int32_t order, void* userData);
    static void InitializeAll();
    static void CleanupAll();
    static Table& GetTable();
};

// A static object whose construction registers one entry in the process-wide
// table.
class InitCleanupRegistration
{
public:
    InitCleanupRegistration(InitCleanupRegistry::Function init, InitCleanupRegistry::Function cleanup, int32_t order = 0,
                            void* userData = nullptr)
    {
        InitCleanupRegistry::Register(init, cleanup, order, userData);
    }
};
