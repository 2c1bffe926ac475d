// The kit's host adapters: streams, error codes, the visual debugger's host
// string, and kit tasks run as jobs on the workers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
std::vector<uint8_t> AdapterBytes(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}
} // namespace

TEST(PhysicsAdapters, StreamsGrowOnAFullWriteAndReadOnlyWhatTheyHold)
{
    struct Case
    {
        const char* what;
        uint32_t capacity;
        uint32_t write;
        uint32_t grownCapacity;
    };
    const Case cases[] = {
        {"a write that fills the stream exactly still grows it", 16, 16, 16 + 4096},
        {"a write below the capacity stays", 16, 15, 16},
        {"a large write grows by twice its size", 16, 5000, 16 + 10000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Physics::MemoryStream stream(nullptr, c.capacity);
        const std::vector<uint8_t> bytes = AdapterBytes(c.write, 1);
        EXPECT_EQ(stream.write(bytes.data(), c.write), c.write);
        EXPECT_EQ(stream.GetCapacity(), c.grownCapacity);
        EXPECT_EQ(stream.GetWrittenLength(), c.write);
        EXPECT_EQ(std::memcmp(stream.GetBuffer(), bytes.data(), c.write), 0);
    }

    // A written stream reads back only what was written, however much is asked.
    Physics::MemoryStream written(nullptr, 64);
    const std::vector<uint8_t> five = AdapterBytes(5, 10);
    written.write(five.data(), 5);
    std::vector<uint8_t> out(64, 0xEE);
    EXPECT_EQ(written.read(out.data(), 64), 5u);
    EXPECT_EQ(std::memcmp(out.data(), five.data(), 5), 0);
    EXPECT_EQ(out[5], 0xEE);
    EXPECT_EQ(written.read(out.data(), 1), 0u);

    // Over given bytes: a read beyond the remaining bytes returns the remainder.
    std::vector<uint8_t> given = AdapterBytes(10, 20);
    Physics::MemoryStream over(given.data(), 10);
    EXPECT_EQ(over.read(out.data(), 4), 4u);
    EXPECT_EQ(over.read(out.data(), 100), 6u);
    EXPECT_EQ(out[0], 24);
    EXPECT_EQ(over.read(out.data(), 100), 0u);
}

TEST(PhysicsAdapters, KitErrorCodesReachTheLogByTheirRules)
{
    struct Case
    {
        physx::PxErrorCode::Enum code;
        int logs;
        int errors;
    };
    const Case cases[] = {
        {physx::PxErrorCode::eDEBUG_INFO, 2, 1},        {physx::PxErrorCode::eDEBUG_WARNING, 0, 0},
        {physx::PxErrorCode::ePERF_WARNING, 0, 0},      {physx::PxErrorCode::eINVALID_PARAMETER, 1, 1},
        {physx::PxErrorCode::eINVALID_OPERATION, 1, 1}, {physx::PxErrorCode::eINTERNAL_ERROR, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        LogCapture capture;
        LogRecorder log;
        GetPhysicsErrorStream().reportError(c.code, "kit says hello", "kit/Scene.cpp", 321);
        EXPECT_EQ(log.Count("kit says hello"), c.logs);
        EXPECT_EQ(log.CountContaining("kit says hello", kLogTypeError), c.errors);
        const std::string text = LogCapture::AllText();
        EXPECT_EQ(text.find("kit/Scene.cpp") != std::string::npos, c.errors > 0) << text;
        EXPECT_EQ(text.find("Line: 321") != std::string::npos, c.errors > 0) << text;
    }
}

TEST(PhysicsAdapters, AFileHostIsNamedInAnyCase)
{
    struct Case
    {
        const char* host;
        const char* file;
    };
    const Case cases[] = {{"file:/tmp/capture.pxd2", "/tmp/capture.pxd2"},
                          {"FILE:capture", "capture"},
                          {"FiLe:", ""},
                          {"127.0.0.1", nullptr},
                          {"fil", nullptr},
                          {"files:x", nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        const char* file = GetVisualDebuggerFileName(c.host);
        if (c.file == nullptr)
            EXPECT_EQ(file, nullptr);
        else
            EXPECT_STREQ(file, c.file);
    }
}

// A kit task as the dispatcher gets one: it records where it ran and that it
// was released after its run.
struct AdapterProbeTask : physx::PxBaseTask
{
    void run() override
    {
        thread = std::this_thread::get_id();
        ran.store(true, std::memory_order_release);
    }
    const char* getName() const override { return "probe"; }
    void addReference() override {}
    void removeReference() override {}
    physx::PxI32 getReference() const override { return 1; }
    void release() override { released.store(ran.load(std::memory_order_acquire), std::memory_order_release); }
    std::thread::id thread;
    std::atomic<bool> ran{false};
    std::atomic<bool> released{false};
};

TEST(PhysicsAdapters, ATaskRunsOnAWorkerAndIsReleased)
{
    CreateJobQueue("Korva Job System", "Worker Thread", 2);
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), 2u);
    AdapterProbeTask task;
    GetPhysxJobDispatcher().submitTask(task);
    // This thread runs no jobs here, so only a worker can run the task.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!task.released.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(task.released.load(std::memory_order_acquire)) << "released after its run";
    EXPECT_NE(task.thread, std::this_thread::get_id());

    // The completion task's wait runs queued jobs on this thread until it ran.
    struct Chain : physx::PxLightCpuTask
    {
        void run() override {}
        const char* getName() const override { return "chain"; }
    };
    CompletionTask completion;
    physx::PxTaskManager manager(&GetPhysxJobDispatcher());
    completion.setContinuation(manager, nullptr);
    Chain chain;
    chain.setContinuation(manager, &completion);
    completion.removeReference();
    chain.removeReference();
    WaitForCompletionTask(completion);
    EXPECT_TRUE(completion.IsDone());
    EXPECT_STREQ(completion.getName(), "Completion Task");
    DestroyJobSystem();
    EXPECT_EQ(GetPhysxJobDispatcher().getWorkerCount(), 0u);
}

TEST(PhysicsAdapters, KitMemoryIsLabelledAndCounted)
{
    NovodexAllocator& allocator = GetNovodexAllocator();
    const int64_t before = allocator.GetLiveBlockCount();
    void* block = allocator.allocate(40, "test", __FILE__, __LINE__);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), before + 1);
    allocator.deallocate(block);
    allocator.deallocate(nullptr);
    EXPECT_EQ(allocator.GetLiveBlockCount(), before);
}
