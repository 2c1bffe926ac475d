/*
 * Feeds instance ids into an integration queue and checks in what order, and when, they reach the
 * integrator. Plain ids and uploads with a fence travel in separate streams, uploads first, and
 * IntegrateTimeSliced answers true once both are drained. A fake integrator and a fake texture
 * service let a test block either condition, while small ring sizes force padding and growth. The
 * last test runs a producer against a consumer on two threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Loading/ObjectIntegrationQueue.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
class RecordingIntegrator : public IObjectIntegrator
{
public:
    bool TryLockIntegration() override { return !m_Busy; }
    void IntegrateObject(InstanceID instanceID) override { m_Integrated.push_back(instanceID); }

    bool m_Busy = false;
    std::vector<InstanceID> m_Integrated;
};

class FenceTextures : public ILoadingTextureServices
{
public:
    // True lets the queue go on with the record. With fence 3, a passed fence of 0 answers false
    // and the queue stops; raising it to 3 answers true.
    bool IsUploadPending(uint64_t, uint64_t fence) override { return fence <= m_PassedFence; }
    uint64_t m_PassedFence = 0;
};

// The services are set for the whole process, so the destructor clears them. Declare it after the
// service object, so that the pointer is cleared before the object dies.
class ScopedTextures
{
public:
    explicit ScopedTextures(ILoadingTextureServices& services) { SetLoadingTextureServices(&services); }
    ~ScopedTextures() { SetLoadingTextureServices(nullptr); }
};
} // namespace

TEST(ObjectIntegrationQueue, UploadsSkipTheRingEndAsPaddingAndKeepTheirOrder)
{
    RecordingIntegrator integrator;
    // 64 bytes: two 24-byte records fit before the end.
    ObjectIntegrationQueue queue(&integrator, ObjectIntegrationQueue::kUnlimited, 64);
    EXPECT_TRUE(queue.PushUpload(1, 0, 10));
    EXPECT_TRUE(queue.PushUpload(1, 0, 11));
    EXPECT_TRUE(queue.IntegrateTimeSliced(1000));

    // Read and write stand at 48: the next record leaves 16 bytes of padding and
    // wraps to the ring's start; the fifth no longer fits and links a chunk.
    for (InstanceID id = 12; id <= 14; ++id)
        EXPECT_TRUE(queue.PushUpload(1, 0, id));
    EXPECT_TRUE(queue.IntegrateTimeSliced(1000));
    // The order has to survive both the jump over the padding and the move into the new chunk.
    EXPECT_EQ(integrator.m_Integrated, (std::vector<InstanceID>{10, 11, 12, 13, 14}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ObjectIntegrationQueue, GrowsByChunksWithoutLosingOrMovingRecords)
{
    RecordingIntegrator integrator;
    // Sixteen bytes are far too few for 5000 unread ids, so the queue must keep growing while
    // nothing is taken out.
    ObjectIntegrationQueue queue(&integrator, ObjectIntegrationQueue::kUnlimited, 16);
    std::vector<InstanceID> expected;
    for (InstanceID id = 1; id <= 5000; ++id)
    {
        ASSERT_TRUE(queue.Push(id));
        expected.push_back(id);
    }
    EXPECT_TRUE(queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(integrator.m_Integrated, expected);
}

TEST(ObjectIntegrationQueue, StopsOnABusyLockOrAnUnpassedFenceAndResumes)
{
    // The fake clock stands still here, so the 10 ms budgets never run out and a false answer can
    // only come from the fence or the lock.
    ScopedFakeTicks ticks;
    FenceTextures textures;
    ScopedTextures installed(textures);
    RecordingIntegrator integrator;
    ObjectIntegrationQueue queue(&integrator);
    queue.Push(1);
    // The middle argument is the fence and the last one the instance id: object 2 waits for fence
    // 3.
    queue.PushUpload(7, 3, 2);

    // Uploads come first; this one's fence has not passed.
    EXPECT_FALSE(queue.IntegrateTimeSliced(10));
    EXPECT_TRUE(integrator.m_Integrated.empty());
    textures.m_PassedFence = 3;
    // The fence is now out of the way, so the lock alone has to stop the queue.
    integrator.m_Busy = true;
    EXPECT_FALSE(queue.IntegrateTimeSliced(10));
    EXPECT_TRUE(integrator.m_Integrated.empty());
    integrator.m_Busy = false;
    EXPECT_TRUE(queue.IntegrateTimeSliced(10));
    EXPECT_EQ(integrator.m_Integrated, (std::vector<InstanceID>{2, 1}));
    // Empty queues answer at once.
    EXPECT_TRUE(queue.IntegrateTimeSliced(0));
}

TEST(ObjectIntegrationQueue, AZeroBudgetIntegratesNothingAndAByteLimitRefusesPushes)
{
    RecordingIntegrator integrator;
    // The limit of 8 bytes holds two plain ids. A third is refused with false and not stored, and
    // is accepted again once the first two have been integrated.
    ObjectIntegrationQueue limited(&integrator, 8, 64);
    EXPECT_TRUE(limited.Push(1));
    EXPECT_TRUE(limited.Push(2));
    EXPECT_FALSE(limited.Push(3));
    EXPECT_FALSE(limited.IntegrateTimeSliced(0));
    EXPECT_TRUE(integrator.m_Integrated.empty());
    EXPECT_TRUE(limited.IntegrateTimeSliced(5));
    EXPECT_TRUE(limited.Push(3));
}

TEST(ObjectIntegrationQueue, OneProducerAndOneConsumerThread)
{
    RecordingIntegrator integrator;
    // A 32-byte ring wraps and grows again and again while the other thread is reading it.
    ObjectIntegrationQueue queue(&integrator, ObjectIntegrationQueue::kUnlimited, 32);
    constexpr InstanceID kCount = 100000;
    std::atomic<bool> done{false};
    std::thread producer(
        [&]
        {
            for (InstanceID id = 1; id <= kCount; ++id)
            {
                if (id % 3 == 0)
                    queue.PushUpload(0, 0, id);
                else
                    queue.Push(id);
            }
            done.store(true);
        });
    // The order of the two checks matters. Once done reads true, all pushes have happened, so an
    // empty queue is final. Asked the other way round, the queue could look empty just before the
    // last push and the loop would leave it behind.
    while (!done.load() || !queue.IsEmpty())
        queue.IntegrateTimeSliced(1);
    // Joined before the first fatal assertion, because leaving the test with a joinable
    // std::thread would terminate the process.
    producer.join();
    ASSERT_EQ(integrator.m_Integrated.size(), static_cast<size_t>(kCount));
    // Each kind keeps its order.
    InstanceID lastPlain = 0;
    InstanceID lastUpload = 0;
    for (InstanceID id : integrator.m_Integrated)
    {
        // Multiples of 3 were pushed as uploads. Strictly rising ids within each kind rule out
        // duplicates, and together with the size check above that means none was lost.
        InstanceID& last = id % 3 == 0 ? lastUpload : lastPlain;
        EXPECT_LT(last, id);
        last = id;
    }
}
