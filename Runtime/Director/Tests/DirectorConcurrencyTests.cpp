// The director's lock-free parts under 4 threads at once: the node pool, the
// queues and the handle records, and the prepare jobs of many bindings.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"

namespace
{
using director_testing::DirectorTest;
using director_testing::GetJournal;
using director_testing::NewPlayable;
using director_testing::RecordingPlayable;
using director_testing::TestDirectorPlayer;

constexpr int32_t kDirectorThreads = 4;

// Calls work(0) to work(3), each on its own thread, and returns only after all four are joined.
// The caller can then read the results without locking, and the reference to work stays valid for
// as long as a thread uses it.
template <class Work> void OnFourThreads(Work work)
{
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kDirectorThreads; ++t)
        threads.emplace_back([&work, t] { work(t); });
    // A std::thread destroyed while still joinable ends the process, so every thread is joined
    // before the vector goes.
    for (std::thread& thread : threads)
        thread.join();
}

using DirectorConcurrencyTest = DirectorTest;

TEST_F(DirectorConcurrencyTest, TheNodePoolKeepsItsCountsUnderFourThreads)
{
    constexpr int32_t kRounds = 200;
    OnFourThreads(
        [](int32_t)
        {
            std::vector<PlayableNode*> held;
            for (int32_t round = 0; round < kRounds; ++round)
            {
                for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
                    held.push_back(PlayableNodePool::Acquire(n));
                // The remainder keeps the class at 0 to 3, where Grow moves to the next class;
                // class 4 would double in place. Round 3, for example, takes a class 3 node and
                // gets a class 4 node back, and Grow itself returns the old one, so only the
                // result is held.
                if (round % 3 == 0)
                    held.push_back(PlayableNodePool::Grow(PlayableNodePool::Acquire(round % 4)));
                for (PlayableNode* node : held)
                    PlayableNodePool::Release(node);
                held.clear();
            }
        });
    for (int32_t n = 0; n < PlayableNode::kSizeClassCount; ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(0, PlayableNodePool::GetInUseCount(n));
        // Every node made is on the free list once: as many come back out
        // without a new one, and the next is new.
        const int32_t allocated = PlayableNodePool::GetAllocatedCount(n);
        // A set drops duplicates: a node handed out twice would leave it smaller than the
        // allocated count.
        std::set<PlayableNode*> taken;
        for (int32_t i = 0; i < allocated; ++i)
            taken.insert(PlayableNodePool::Acquire(n));
        EXPECT_EQ(static_cast<size_t>(allocated), taken.size());
        EXPECT_EQ(allocated, PlayableNodePool::GetAllocatedCount(n));
        // The loop above has emptied the free list, so this acquire has to make a node.
        taken.insert(PlayableNodePool::Acquire(n));
        EXPECT_EQ(allocated + 1, PlayableNodePool::GetAllocatedCount(n));
        for (PlayableNode* node : taken)
            PlayableNodePool::Release(node);
    }
    // The extra acquires above made new nodes, and no Refill has run since to clear the request.
    EXPECT_TRUE(PlayableNodePool::IsRefillRequested());
}

TEST_F(DirectorConcurrencyTest, QueuesAndHandleRecordsTakeItemsFromFourThreads)
{
    constexpr int32_t kPerThread = 100;
    std::vector<RecordingPlayable*> playables;
    std::vector<DirectorPlayRecord*> records;
    for (int32_t i = 0; i < kDirectorThreads * kPerThread; ++i)
    {
        playables.push_back(NewPlayable());
        DirectorPlayRecord* record = DirectorPlayRecord::Create(1);
        record->m_Started = true;
        record->m_Released = true;
        records.push_back(record);
    }
    // Sized before the threads start, so each thread appends to its own inner list and the outer
    // one never changes.
    std::vector<std::vector<PlayableHandleRecord*>> handles(kDirectorThreads);
    OnFourThreads(
        [&](int32_t t)
        {
            for (int32_t i = 0; i < kPerThread; ++i)
            {
                // Gives each thread its own range, so nothing is queued twice: thread 2 at i = 5
                // takes item 205.
                const size_t index = static_cast<size_t>(t * kPerThread + i);
                handles[static_cast<size_t>(t)].push_back(DirectorManager::AcquireHandleRecord());
                DirectorManager::QueuePlayableForDelete(*playables[index]);
                DirectorManager::QueueRecordForRelease(*records[index]);
            }
        });
    std::set<PlayableHandleRecord*> distinct;
    for (const auto& list : handles)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(static_cast<size_t>(kDirectorThreads * kPerThread), distinct.size()) << "no record handed out twice";
    // The pointers in playables dangle after this. The check below reads the pool instead, since a
    // playable's destructor returns its node.
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(0, PlayableNodePool::GetInUseCount(0)) << "every queued playable was deleted";
}

TEST_F(DirectorConcurrencyTest, HundredBindingsArePreparedOnTheWorkers)
{
    constexpr int32_t kBindings = 100;
    std::vector<RecordingPlayable*> roots;
    for (int32_t i = 0; i < kBindings; ++i)
    {
        RecordingPlayable* root = NewPlayable();
        // Port -1 appends the child as input 0 with weight 1, the port whose weight is edited
        // below.
        Playable::Connect(NewPlayable(), root, 0, -1);
        roots.push_back(root);
        NewPlayer().Play(root->GetHandle(), nullptr);
    }
    // Two players sharing one playable: without the main-thread rule these
    // would prepare it in two jobs at once.
    RecordingPlayable* shared = NewPlayable();
    NewPlayer().Play(shared->GetHandle(), nullptr);
    NewPlayer().Play(shared->GetHandle(), nullptr);
    // Of the 102 bindings, the two on the shared playable must be left out.
    ASSERT_EQ(static_cast<size_t>(kBindings), GetDirectorManager().GetJobSafeBindings(2).size());
    // Drops what was recorded during setup, so the counts below cover just the three frames.
    GetJournal().Clear();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        // A graph edit between frames, as scripts make them.
        roots[static_cast<size_t>(frame)]->SetInputWeight(0, 0.5f);
        Frame(0.02);
    }
    for (RecordingPlayable* root : roots)
        EXPECT_EQ(3u, GetJournal().Of("prepare", root).size());
    // Two bindings times three frames.
    EXPECT_EQ(6u, GetJournal().Of("prepare", shared).size());
    for (TestDirectorPlayer* player : players)
        player->Stop();
    // Destroy takes the input subtree too, so each child, whose pointer was not kept, goes with
    // its root.
    for (RecordingPlayable* root : roots)
        Playable::Destroy(root);
    Playable::Destroy(shared);
}
} // namespace
