/*
 * Checks the stack and the queue first on one thread, where the exact node order and ownership can
 * be stated, then with four producers and four consumers, or four recycling threads. The
 * concurrent tests give nodes or payloads a number, count how often it comes out and look at the
 * counts after the join. The queue tests also follow which node is the dummy, because that decides
 * who frees what.
 */
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// Carries a small integer in a node's pointer-sized data word; Value turns it back. The pointer is
// never dereferenced.
void* Word(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}
uintptr_t Value(void* word)
{
    return reinterpret_cast<uintptr_t>(word);
}

TEST(AtomicStack, PopsLastInFirstOut)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);

    AtomicNode a, b, c;
    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    EXPECT_FALSE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), nullptr);

    // The same three nodes go in again: a popped node belongs to the caller and may be pushed at
    // once.
    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    AtomicNode* chain = stack->PopAll();
    ASSERT_EQ(chain, &c);
    EXPECT_EQ(c.Next(), &b);
    EXPECT_EQ(b.Next(), &a);
    EXPECT_TRUE(stack->IsEmpty());

    // A chain pushed at once lands above what is there, in its own order.
    AtomicNode d;
    stack->Push(&d);
    // Only the link inside the chain is set here; PushAll links its last node, b, to d.
    a.SetNext(&b);
    stack->PushAll(&a, &b);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &d);
    DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeueHandsBackTheFormerDummyWithThePayload)
{
    AtomicQueue* queue = CreateAtomicQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // Remembered because the first dequeue must return exactly this node.
    AtomicNode* firstDummy = queue->GetDummy();

    AtomicNode* x = AllocateAtomicQueueNode();
    AtomicNode* y = AllocateAtomicQueueNode();
    // x carries 10, 11, 12 and y carries 20, 21, 22.
    for (int i = 0; i < 3; ++i)
    {
        x->SetData(i, Word(10 + i));
        y->SetData(i, Word(20 + i));
    }
    queue->Enqueue(x);
    queue->Enqueue(y);
    EXPECT_FALSE(queue->IsEmpty());

    // The queue is now dummy, x, y. The first dequeue returns the dummy with x's words and leaves
    // x as the dummy; the second returns x with y's words and leaves y.
    AtomicNode* first = queue->Dequeue();
    EXPECT_EQ(first, firstDummy);
    AtomicNode* second = queue->Dequeue();
    EXPECT_EQ(second, x);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Value(first->GetData(i)), 10u + i);
        EXPECT_EQ(Value(second->GetData(i)), 20u + i);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->GetDummy(), y);

    // A chain enqueued at once comes out in its order.
    first->SetNext(second);
    queue->EnqueueAll(first, second);
    // The queue was y (dummy), first, second. So a is y carrying the 10s and b is firstDummy
    // carrying the 20s, while x stays behind as the dummy.
    AtomicNode* a = queue->Dequeue();
    AtomicNode* b = queue->Dequeue();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Value(a->GetData(0)), 10u);
    EXPECT_EQ(Value(b->GetData(0)), 20u);
    // a and b are the caller's to free and the queue frees x, so the three nodes are each freed
    // once.
    FreeAtomicQueueNode(a);
    FreeAtomicQueueNode(b);
    DestroyAtomicQueue(queue);
}

TEST(AtomicQueue, DestroyingANonEmptyQueueFreesOnlyItsOwnNode)
{
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicNode* owned = AllocateAtomicQueueNode();
    AtomicNode callerNode;
    // Rotate so that the queue owns a node of ours, then leave one queued.
    queue->Enqueue(owned);
    // Returns the queue's original dummy and makes owned the new one, so the destroy below frees
    // owned, and carrier is left to the test.
    AtomicNode* carrier = queue->Dequeue();
    queue->Enqueue(&callerNode);
    DestroyAtomicQueue(queue);
    FreeAtomicQueueNode(carrier);
    // callerNode lives on the stack: freeing it would have crashed under the
    // address sanitizer.
}

constexpr int kThreads = 4;
constexpr int kNodesPerThread = 4000;

// Producers push their own nodes while consumers pop; every node comes out once.
TEST(AtomicStack, ConcurrentProducersAndConsumersSeeEveryNodeOnce)
{
    AtomicStack* stack = CreateAtomicStack();
    // node must stay the first member: the consumer casts the popped AtomicNode pointer straight
    // back to a TaggedNode.
    struct TaggedNode
    {
        AtomicNode node;
        int id;
    };
    // Sized once before the threads start; growing it later would move nodes that the stack points
    // to.
    std::vector<TaggedNode> nodes(kThreads * kNodesPerThread);
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].id = static_cast<int>(i);
    std::vector<std::atomic<int>> seen(nodes.size());
    std::atomic<int> taken{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kThreads; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                // Each producer has its own range: producer 2 at i = 5 pushes node 8005.
                for (int i = 0; i < kNodesPerThread; ++i)
                    stack->Push(&nodes[p * kNodesPerThread + i].node);
            });
        threads.emplace_back(
            [&]
            {
                // Consumers stop on the shared count, not on an empty stack, which may just mean
                // that the producers are behind.
                while (taken.load() < static_cast<int>(nodes.size()))
                {
                    AtomicNode* node = stack->Pop();
                    if (node == nullptr)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    seen[reinterpret_cast<TaggedNode*>(node)->id].fetch_add(1);
                    taken.fetch_add(1);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(stack->IsEmpty());
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i].load(), 1) << "node " << i;
    DestroyAtomicStack(stack);
}

// Threads pop a node and push it straight back, so the same nodes return to the
// top again and again (the case the change counter guards); none is lost or
// duplicated.
TEST(AtomicStack, RecyclingTheSameNodesLosesAndDuplicatesNone)
{
    AtomicStack* stack = CreateAtomicStack();
    // Far fewer nodes than operations, so the four threads keep meeting the same addresses at the
    // top.
    constexpr int kNodes = 8;
    AtomicNode nodes[kNodes];
    for (AtomicNode& node : nodes)
        stack->Push(&node);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kNodesPerThread; ++i)
                {
                    AtomicNode* node = stack->Pop();
                    if (node != nullptr)
                        stack->Push(node);
                    // Every 64th round, starting with round 0, also takes the whole chain and puts
                    // it back, mixing PopAll and PushAll with the single operations.
                    if (i % 64 == 0)
                    {
                        AtomicNode* all = stack->PopAll();
                        AtomicNode* last = all;
                        // The taken chain belongs to this thread alone, so it can be walked
                        // without atomics to find the last node that PushAll needs. If the other
                        // threads held all the nodes, all is null and nothing is pushed.
                        while (last != nullptr && last->Next() != nullptr)
                            last = last->Next();
                        if (all != nullptr)
                            stack->PushAll(all, last);
                    }
                }
            });
    }
    for (std::thread& t : threads)
        t.join();

    int counts[kNodes] = {};
    int total = 0;
    while (AtomicNode* node = stack->Pop())
    {
        // Bounds the loop: a node linked in twice could form a cycle, and the pops would never
        // end.
        ASSERT_LT(total++, kNodes);
        // The distance from the start of the array is the node's index.
        counts[node - nodes]++;
    }
    for (int count : counts)
        EXPECT_EQ(count, 1);
    DestroyAtomicStack(stack);
}

// Producers enqueue numbered payloads while consumers dequeue them and hand the
// carriers they get back to the producers for reuse, so nodes keep cycling
// through the queue. Every payload arrives once, and each consumer sees each
// producer's payloads in the order they were enqueued.
TEST(AtomicQueue, ConcurrentProducersAndConsumersSeeEveryPayloadOnceInOrder)
{
    AtomicQueue* queue = CreateAtomicQueue();
    // Carries used nodes from the consumers back to the producers.
    AtomicStack* spare = CreateAtomicStack();
    const int total = kThreads * kNodesPerThread;
    std::vector<std::atomic<int>> seen(total);
    std::atomic<int> taken{0};
    std::atomic<int> allocated{0};
    std::atomic<bool> orderBroken{false};

    std::vector<std::thread> threads;
    for (int p = 0; p < kThreads; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kNodesPerThread; ++i)
                {
                    AtomicNode* node = spare->Pop();
                    if (node == nullptr)
                    {
                        // Allocates only when no spare is ready, so the number of nodes depends on
                        // timing and has to be counted.
                        node = AllocateAtomicQueueNode();
                        allocated.fetch_add(1);
                    }
                    node->SetData(0, Word(p));
                    node->SetData(1, Word(i));
                    node->SetData(2, Word(p * kNodesPerThread + i));
                    queue->Enqueue(node);
                }
            });
        threads.emplace_back(
            [&]
            {
                // Private to this consumer and starting at -1, so that sequence 0 passes. Other
                // consumers take payloads in between, so it may see 0, 3, 7 from one producer;
                // only a step back or a repeat is an error.
                int lastFrom[kThreads];
                for (int& last : lastFrom)
                    last = -1;
                while (taken.load() < total)
                {
                    AtomicNode* node = queue->Dequeue();
                    if (node == nullptr)
                    {
                        std::this_thread::yield();
                        continue;
                    }
                    const int producer = static_cast<int>(Value(node->GetData(0)));
                    const int sequence = static_cast<int>(Value(node->GetData(1)));
                    const int id = static_cast<int>(Value(node->GetData(2)));
                    // The producer range is tested first, because the last test uses it as an
                    // index into lastFrom.
                    if (producer < 0 || producer >= kThreads || id != producer * kNodesPerThread + sequence ||
                        sequence <= lastFrom[producer])
                    {
                        orderBroken.store(true);
                        // A bad payload is counted too; otherwise the consumers would wait for the
                        // total forever.
                        taken.fetch_add(1);
                        continue;
                    }
                    lastFrom[producer] = sequence;
                    seen[id].fetch_add(1);
                    taken.fetch_add(1);
                    // Pushed last: from here on a producer may pop the node and overwrite its
                    // words.
                    spare->Push(node);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();

    EXPECT_FALSE(orderBroken.load());
    EXPECT_TRUE(queue->IsEmpty());
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(seen[i].load(), 1) << "payload " << i;
    // Every node comes back as a carrier except the one the queue keeps.
    int freed = 0;
    // Nodes are freed only after the join, since a running Pop may still read the link of a node
    // that another thread has just taken.
    while (AtomicNode* node = spare->Pop())
    {
        FreeAtomicQueueNode(node);
        ++freed;
    }
    // The queue's first dummy is not in allocated. With 10 allocated there are 11 nodes in all;
    // the queue keeps one and 10 end up in spare.
    EXPECT_EQ(freed, allocated.load());
    DestroyAtomicStack(spare);
    DestroyAtomicQueue(queue);
}
} // namespace
