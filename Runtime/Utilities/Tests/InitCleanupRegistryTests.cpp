/*
 * Checks the order and number of init and clean-up calls. The Registry tests use a fresh table
 * each, whose recording callbacks append to s_Calls, and compare that list with the expected one
 * where order matters. The last test runs the process-wide table instead and counts the calls of
 * one static registration.
 */
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Calls;

void RecordInit(void* name)
{
    s_Calls.push_back(std::string("init ") + static_cast<const char*>(name));
}
void RecordCleanup(void* name)
{
    s_Calls.push_back(std::string("cleanup ") + static_cast<const char*>(name));
}

// An init receives only its user data, so RegisterLateEntry reaches the table under test through
// this pointer.
InitCleanupRegistry::Table* s_Current = nullptr;
void RegisterLateEntry(void* name)
{
    RecordInit(name);
    // This appends while InitializeAll is walking the table; the entries sit in a fixed array, so
    // nothing moves.
    s_Current->Register(RecordInit, RecordCleanup, -100, const_cast<char*>("late"));
}

struct Registry : testing::Test
{
    void SetUp() override
    {
        // The list is global and would otherwise carry over calls from the test before.
        s_Calls.clear();
        table = std::make_unique<InitCleanupRegistry::Table>();
        s_Current = table.get();
    }
    void Add(int32_t order, const char* name, InitCleanupRegistry::Function init = RecordInit,
             InitCleanupRegistry::Function cleanup = RecordCleanup)
    {
        // User data is a plain void pointer, hence the cast; the recorders only read the name.
        table->Register(init, cleanup, order, const_cast<char*>(name));
    }
    std::unique_ptr<InitCleanupRegistry::Table> table;
};
} // namespace

TEST_F(Registry, InitialisesByAscendingOrderAndCleansUpInReverse)
{
    Add(5, "five");
    Add(-3, "minus three");
    table->InitializeAll();
    table->CleanupAll();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init minus three", "init five", "cleanup five", "cleanup minus three"}));
}

TEST_F(Registry, EntryRegisteredByAnInitRunsInTheSamePass)
{
    Add(0, "first", RegisterLateEntry);
    Add(1, "second");
    table->InitializeAll();
    // Appended after the sort: it runs last despite its lower order.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init first", "init second", "init late"}));
    EXPECT_EQ(table->GetEntryCount(), 3u);
}

TEST_F(Registry, SecondPassResortsAndRunsOnlyNewEntries)
{
    Add(10, "early");
    table->InitializeAll();
    Add(-1, "module");
    // The sort now puts "module" before "early", but "early" is marked done and is skipped.
    // Clean-up walks the sorted table backwards, so "early" goes first although it was also
    // initialised first.
    table->InitializeAll();
    table->CleanupAll();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init early", "init module", "cleanup early", "cleanup module"}));
}

TEST_F(Registry, CleansUpOnlyWhatWasInitialisedAndOnlyOnce)
{
    // A null init still marks the entry done, so its clean-up has to run.
    Add(0, "created at once", nullptr, RecordCleanup);
    Add(1, "initialised");
    table->InitializeAll();
    // These two are added after the pass and stay unmarked, so CleanupAll passes over them.
    Add(2, "never initialised");
    Add(3, "no cleanup", RecordInit, nullptr);
    table->CleanupAll();
    table->CleanupAll();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"init initialised", "cleanup initialised", "cleanup created at once"}));
}

TEST_F(Registry, FourHundredEntriesFitAndTheNextEndsTheProcess)
{
    for (uint32_t i = 0; i < InitCleanupRegistry::kMaxEntries; ++i)
        Add(int32_t(i % 7), "entry", nullptr, nullptr);
    EXPECT_EQ(table->GetEntryCount(), 400u);
    // The statement runs in a child process, so the test binary survives. Exit status -1 arrives
    // as its low 8 bits, 255.
    EXPECT_EXIT(Add(0, "one too many"), testing::ExitedWithCode(255), "");
}

namespace
{
int s_StaticInits = 0;
int s_StaticCleanups = 0;
InitCleanupRegistration s_StaticRegistration([](void*) { ++s_StaticInits; }, [](void*) { ++s_StaticCleanups; }, 0, nullptr);
} // namespace

TEST(InitCleanupRegistration, StaticObjectRegistersWithTheProcessTable)
{
    // Other tests of this binary run the process table too, always in pairs.
    const int inits = s_StaticInits;
    const int cleanups = s_StaticCleanups;
    InitCleanupRegistry::InitializeAll();
    // The second pass finds the entry marked done, so the count rises by one and not two.
    InitCleanupRegistry::InitializeAll();
    EXPECT_EQ(s_StaticInits, inits + 1);
    InitCleanupRegistry::CleanupAll();
    EXPECT_EQ(s_StaticCleanups, cleanups + 1);
}
