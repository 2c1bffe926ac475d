/*
 * Runs the shader name tables, the variant cache and the GPU program creation from eight threads
 * at once and compares the outcome with what a single thread would get. The fixture installs a
 * device that counts programs atomically, and RunTogether releases the threads at the same moment
 * to make collisions likely. Threads write to slots of their own, so results need no lock and are
 * compared after the join. The device counters show whether programs made by threads that lost a
 * race were destroyed again.
 */
#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"

namespace
{
constexpr int32_t kThreadCount = 8;

// Makes programs from any thread: the null device's own log is for one thread.
class ThreadSafeProgramDevice : public NullGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int32_t, const char*, size_t, GpuProgramCreationOutput&) override
    {
        created.fetch_add(1);
        // Widens the window in which two creations overlap.
        std::this_thread::yield();
        return new GpuProgram();
    }
    // Programs discarded after a lost race come through here as well, so created minus destroyed
    // is the number still alive.
    void DestroyGpuProgram(GpuProgram* program) override
    {
        destroyed.fetch_add(1);
        delete program;
    }
    void DestroySubProgram(SubProgram* subProgram) override { delete subProgram; }

    // Static because the device is made inside the factory and the tests hold no pointer to it.
    // The counts therefore outlive a device, and SetUp has to reset them.
    static inline std::atomic<int32_t> created{0};
    static inline std::atomic<int32_t> destroyed{0};
};

GfxDevice* CreateThreadSafeProgramDevice(int32_t)
{
    return KORVA_NEW(ThreadSafeProgramDevice, MemLabel::GfxDevice);
}

class QuenlarThreadTest : public testing::Test
{
protected:
    // The factory override must be in place when the device is made, and is cleared right after so
    // that later device creation is not affected. TearDown undoes the two initializations in
    // reverse order.
    void SetUp() override
    {
        InitializeQuenlar();
        SetGfxDeviceFactoryOverride(&CreateThreadSafeProgramDevice);
        InitializeGfxDevice(0);
        SetGfxDeviceFactoryOverride(nullptr);
        ThreadSafeProgramDevice::created = 0;
        ThreadSafeProgramDevice::destroyed = 0;
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        CleanupQuenlar();
    }

    // Runs the body on every thread at once.
    template <class Body> static void RunTogether(Body body)
    {
        // Counts the threads that have not arrived yet. The last one brings it to 0 and frees the
        // others, so an early thread can't finish its work before a late one has started.
        std::atomic<int32_t> waiting{kThreadCount};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kThreadCount; ++t)
        {
            // The index is captured by value because the loop goes on changing it. The rest is
            // captured by reference, which holds because the joins below come before this function
            // returns. All threads share one body object.
            threads.emplace_back(
                [&, t]
                {
                    waiting.fetch_sub(1);
                    // Spinning instead of sleeping keeps the threads running, so they leave the
                    // loop nearly together.
                    while (waiting.load() > 0)
                    {
                    }
                    body(t);
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
};

TEST_F(QuenlarThreadTest, ThreadsCreatingTheSameKeywordsAndTagsGetOneIndexEach)
{
    constexpr int32_t kNames = 64;
    // One row per thread, sized beforehand: no two threads write the same element and no vector
    // grows while they run.
    std::vector<std::vector<int32_t>> keywordIndices(kThreadCount, std::vector<int32_t>(kNames));
    std::vector<std::vector<int32_t>> tagIDs(kThreadCount, std::vector<int32_t>(kNames));
    RunTogether(
        [&](int32_t t)
        {
            for (int32_t i = 0; i < kNames; ++i)
            {
                // Every thread walks the names from another start.
                const int32_t n = (i + t * 7) % kNames;
                keywordIndices[t][n] = ShaderKeywordMap::Create(("THREAD_KEYWORD_" + std::to_string(n)).c_str());
                // Odd threads spell the tag in capitals, so equal ids also require that tag names
                // ignore case.
                tagIDs[t][n] = ShaderTagNameToID(((t % 2 == 0 ? "ThreadTag" : "THREADTAG") + std::to_string(n)).c_str());
            }
        });
    // 28 keywords and 13 tags exist from start-up. A name entered twice by racing threads would
    // push the count above the sum.
    EXPECT_EQ(ShaderKeywordMap::GetCount(), 28 + kNames);
    EXPECT_EQ(GetShaderTagCount(), 13 + kNames);
    // Which name gets which index depends on the scheduling, so the indices are sorted first; they
    // must then read 28, 29 and so on up to 91.
    std::vector<int32_t> sorted = keywordIndices[0];
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < kNames; ++i)
        EXPECT_EQ(sorted[i], 28 + i) << "indices without gaps or repeats";
    for (int32_t t = 1; t < kThreadCount; ++t)
    {
        EXPECT_EQ(keywordIndices[t], keywordIndices[0]) << "thread " << t;
        EXPECT_EQ(tagIDs[t], tagIDs[0]) << "thread " << t;
    }
}

TEST_F(QuenlarThreadTest, ConcurrentLookupsMakeTheSingleThreadedChoices)
{
    // The fixed seed gives the same variants and requests on every run.
    std::mt19937 random(1234);
    // Makes the given number of draws from keywords 0 to 11. Draws may repeat, so the set can hold
    // fewer keywords than asked for, and 0 gives the empty set.
    auto randomSet = [&](int32_t keywords)
    {
        ShaderKeywordSet set;
        for (int32_t k = 0; k < keywords; ++k)
            set.Enable(static_cast<int32_t>(random() % 12));
        return set;
    };
    dynamic_array<int32_t> usedIDs(MemLabel::Shader);
    auto* program = new Quenlar::Program(16, 1);
    for (int32_t v = 0; v < 16; ++v)
        program->AddSubProgram(new Quenlar::SubProgram("Threads", 4, "v", 1, &usedIDs, randomSet(v % 4)));
    std::vector<ShaderKeywordSet> requests;
    std::vector<Quenlar::SubProgram*> expected;
    for (int32_t r = 0; r < 64; ++r)
    {
        requests.push_back(randomSet(r % 6));
        // Worked out on this thread before the others start; it is the answer they are all held
        // to.
        expected.push_back(program->FindBestSubProgram(requests.back()));
    }
    std::vector<std::vector<Quenlar::SubProgram*>> chosen(kThreadCount, std::vector<Quenlar::SubProgram*>(requests.size()));
    RunTogether(
        [&](int32_t t)
        {
            for (int32_t round = 0; round < 4; ++round)
            {
                for (size_t i = 0; i < requests.size(); ++i)
                {
                    // 5 and 64 share no factor, so i * 5 reaches every request once per round. The
                    // offset of 11 per thread makes them ask for different sets at any moment,
                    // mixing inserts with lookups.
                    const size_t r = (i * 5 + static_cast<size_t>(t) * 11) % requests.size();
                    Quenlar::VariantStatus status;
                    chosen[t][r] = program->GetMatchingSubProgram(requests[r], nullptr, status);
                }
            }
        });
    for (int32_t t = 0; t < kThreadCount; ++t)
        EXPECT_EQ(chosen[t], expected) << "thread " << t;
    // An upper bound only, since requests repeat: each r divisible by 6 gives the empty set, which
    // is 11 of the 64.
    EXPECT_LE(program->GetCachedVariantCount(), requests.size());
    EXPECT_GT(program->GetCacheBucketCount(), 32u) << "grown while the threads inserted";
    // Each chosen variant kept exactly one GPU program.
    std::vector<Quenlar::SubProgram*> distinct(expected);
    // Different requests often share a variant. std::unique drops only neighbouring repeats, hence
    // the sort.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Must be read before Release, which destroys the remaining programs as well.
    EXPECT_EQ(ThreadSafeProgramDevice::created.load() - ThreadSafeProgramDevice::destroyed.load(), static_cast<int32_t>(distinct.size()));
    program->Release();
}

TEST_F(QuenlarThreadTest, RacingCreationsLeaveOneProgram)
{
    dynamic_array<int32_t> usedIDs(MemLabel::Shader);
    // Whether two creations overlap is up to the scheduler, so the race is run 20 times with a
    // fresh variant.
    for (int32_t round = 0; round < 20; ++round)
    {
        ThreadSafeProgramDevice::created = 0;
        ThreadSafeProgramDevice::destroyed = 0;
        auto* sub = new Quenlar::SubProgram("Race", 4, "code", 4, &usedIDs, ShaderKeywordSet());
        std::vector<GpuProgram*> seen(kThreadCount);
        RunTogether(
            [&](int32_t t)
            {
                sub->EnsureGpuProgram();
                // Read right after the call returns: a thread that lost the race must already see
                // the winner's program, not its own discarded one.
                seen[t] = sub->GetGpuProgram();
            });
        ASSERT_NE(sub->GetGpuProgram(), nullptr);
        for (GpuProgram* program : seen)
            EXPECT_EQ(program, sub->GetGpuProgram());
        // However many programs were created in the round, all but one must have been destroyed.
        EXPECT_EQ(ThreadSafeProgramDevice::created.load() - ThreadSafeProgramDevice::destroyed.load(), 1);
        // The source is given up once the GPU program exists.
        EXPECT_FALSE(sub->HasCode());
        delete sub;
        EXPECT_EQ(ThreadSafeProgramDevice::created.load(), ThreadSafeProgramDevice::destroyed.load());
    }
}
} // namespace
