// The object model's cross-thread paths: placeholder lookups, shared constant
// strings, and the loading thread's creation against the main thread's.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/StandInClasses.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ObjectModelEnvironment);

constexpr int kThreads = 4;

// Starts every thread at once, so that they really overlap.
template <class Body> void RunTogether(int threads, Body body)
{
    // Counts the threads that have not arrived yet. It must start at exactly the number of threads
    // launched below, or the spin would never end.
    std::atomic<int> waiting{threads};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
    {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the joins below finish before these locals go
        // away.
        pool.emplace_back(
            [&, t]
            {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                body(t);
            });
    }
    for (std::thread& thread : pool)
        thread.join();
}

TEST(PlaceholderTable, ConcurrentLookupsShareOneRecordPerClassID)
{
    ClassRegistry& registry = *GetClassRegistry();
    constexpr int kIDs = 64;
    constexpr int kRounds = 20;
    std::vector<const ClassRecord*> seen[kThreads];
    RunTogether(kThreads,
                [&](int t)
                {
                    // Each thread writes only its own vector, so the results need no lock. They
                    // are compared across threads after the join.
                    seen[t].assign(kIDs, nullptr);
                    for (int round = 0; round < kRounds; ++round)
                    {
                        // The odd multiplier 2 * t + 1 shares no factor with 64, so each round
                        // visits every ID exactly once, whichever thread walks it. In round 0
                        // thread 0 goes 20000, 20001, 20002 while thread 1 goes 20000, 20003,
                        // 20006.
                        for (int i = 0; i < kIDs; ++i)
                        {
                            // Threads walk the IDs in different orders, so first creations race.
                            const int id = 20000 + ((i * (2 * t + 1) + round) % kIDs);
                            // A placeholder stays apart from the registered classes: the plain
                            // lookup below must still return null for the same ID after this call.
                            const ClassRecord* record = registry.FindOrCreateUnregisteredClass(id);
                            const int slot = id - 20000;
                            // The first round notes the address and the 19 later rounds compare
                            // with it, so a record that moved or was made twice shows up here.
                            if (seen[t][slot] == nullptr)
                                seen[t][slot] = record;
                            EXPECT_EQ(seen[t][slot], record);
                            // The frozen tables are read alongside, without locks.
                            EXPECT_EQ(registry.FindClassByClassID(id), nullptr);
                            EXPECT_NE(registry.FindClassByClassID(ClassID::kTransform), nullptr);
                        }
                    }
                });
    for (int slot = 0; slot < kIDs; ++slot)
    {
        const ClassRecord* record = seen[0][slot];
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classID, 20000 + slot);
        EXPECT_STREQ(record->className, "[UNREGISTERED]");
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(seen[t][slot], record) << "thread " << t << " slot " << slot;
    }
}

TEST(ConstantStringSharing, CopiesOnManyThreadsKeepTheCount)
{
    ConstantString shared;
    shared.Create("NotACommonNameShared", MemLabel::String);
    RunTogether(kThreads,
                [&](int)
                {
                    for (int i = 0; i < 2000; ++i)
                    {
                        // Each pass adds two owners of the shared string, and both go at the end
                        // of the scope. Over four threads that makes 16000 owners gained and lost,
                        // so one lost update would leave the count off 1.
                        ConstantString copy(shared);
                        ConstantString another;
                        another.Assign(copy);
                        EXPECT_TRUE(another == shared);
                    }
                });
    int32_t count;
    // The count is read from the bytes 8 before the characters, so this line depends on the layout
    // of the string's header. Only the original owner is left by now.
    std::memcpy(&count, shared.c_str() - 8, sizeof(count));
    EXPECT_EQ(count, 1);
}

// The loading thread makes objects with given identifiers that stay invisible,
// while the main thread makes and destroys its own under the same lock; then the
// main thread integrates the loaded ones.
TEST(ObjectCreationLock, LoadingThreadAndMainThreadCreateSideBySide)
{
    constexpr int kLoaded = 200;
    // Sized in advance so that the loader fills separate elements and the vector never
    // reallocates. The main thread reads them only after the join.
    std::vector<Object*> loaded(kLoaded, nullptr);
    std::atomic<bool> loaderDone{false};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < kLoaded; ++i)
            {
                // The identifiers are given explicitly and go up in twos, from 700002 to 700400.
                loaded[i] = CreateObjectFromClassRecord(&ObjectStandIns::GameObject::GetClassRecordStatic(), 700002 + 2 * i,
                                                        MemLabel::BaseObject, kCreateObjectFromNonMainThread);
                // Looking up under the lock is how the loading thread follows references.
                EXPECT_EQ(InstanceIDToObjectLocked(700002 + 2 * i, true), nullptr);
            }
            loaderDone.store(true);
        });

    std::set<InstanceID> runTime;
    while (!loaderDone.load())
    {
        // Identifier 0 leaves the choice to the creation code. The set then shows that a new
        // object does not get the identifier of one already destroyed.
        Object* object =
            CreateObjectFromClassRecord(&ObjectStandIns::Transform::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(runTime.insert(object->GetInstanceID()).second) << "identifiers are never reused";
        DestroySingleObject(object);
    }
    loader.join();

    // RegisterInstanceIDLocked relies on its caller holding the creation lock, which is taken once
    // for the whole batch.
    LockObjectCreation();
    for (Object* object : loaded)
    {
        ASSERT_NE(object, nullptr);
        Object::RegisterInstanceIDLocked(object);
    }
    UnlockObjectCreation();
    for (int i = 0; i < kLoaded; ++i)
        EXPECT_EQ(Object::IDToPointer(700002 + 2 * i), loaded[i]);
    for (Object* object : loaded)
        DestroySingleObject(object);
}
} // namespace
