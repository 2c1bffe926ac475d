#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/TestSupport/FakeRealClock.h"

namespace director_testing
{
// What the recording playables and players saw, from any thread.
struct Journal
{
    struct Call
    {
        std::string what;
        const void* playable;
        double time;
        float weight;
        std::thread::id thread;
    };

    void Add(std::string what, const void* playable, double time)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back({std::move(what), playable, time, 0.0f, std::this_thread::get_id()});
    }
    std::vector<Call> Of(const std::string& what, const void* playable = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.what == what && (playable == nullptr || call.playable == playable))
                found.push_back(call);
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    std::mutex mutex;
    std::vector<Call> calls;
};

inline Journal& GetJournal()
{
    static Journal s_Journal;
    return s_Journal;
}

// A native playable that records its prepare and process steps; it may claim
// that it cannot run in jobs, as one with a managed counterpart would.
class RecordingPlayable : public Playable
{
public:
    bool jobSafe = true;
    std::chrono::milliseconds prepareSleep{0};
    // Written unguarded by every prepare, as a real playable writes its own
    // times: two threads preparing one playable race here.
    double preparedTime = 0.0;

    bool CanRunInJobs() const override { return jobSafe && Playable::CanRunInJobs(); }
    void PrepareFrame(const FrameData& frameData, Playable* parent) override
    {
        preparedTime = frameData.m_Time;
        GetJournal().Add("prepare", this, frameData.m_Time);
        if (prepareSleep.count() > 0)
            std::this_thread::sleep_for(prepareSleep);
        Playable::PrepareFrame(frameData, parent);
    }
    void ProcessFrame(int32_t port, const FrameData& frameData, DirectorPlayer* player, void* extra) override
    {
        GetJournal().Add("process", this, frameData.m_Time);
        Playable::ProcessFrame(port, frameData, player, extra);
    }
};

inline RecordingPlayable* NewPlayable()
{
    auto* playable = KORVA_NEW(RecordingPlayable, MemLabel::Director);
    playable->Init(nullptr, 0);
    return playable;
}

// root <- child <- grandchild, each through input 0 at weight 1.
struct PlayableChain
{
    RecordingPlayable* root;
    RecordingPlayable* child;
    RecordingPlayable* grandchild;
};

inline PlayableChain NewChain()
{
    PlayableChain chain{NewPlayable(), NewPlayable(), NewPlayable()};
    Playable::Connect(chain.child, chain.root, 0, -1);
    Playable::Connect(chain.grandchild, chain.child, 0, -1);
    return chain;
}

// The test-only director player: its update phase, time mode and callbacks
// are the test's choice.
class TestDirectorPlayer : public DirectorPlayer
{
public:
    TestDirectorPlayer() : DirectorPlayer(MemLabel::Director, kCreateObjectDefault) {}

    uint32_t updatePhase = kPlayerPhase;
    int32_t timeMode = 1;
    // Extra callbacks registered besides ProcessBindings.
    std::vector<DirectorPlayerCallback> extraCallbacks;
    int32_t sourceChanges = 0;
    uint32_t flagsAtChange = 0;

    void GetPlayerLoopCallback(DirectorPlayerCallbackList& callbacks) override
    {
        DirectorPlayer::GetPlayerLoopCallback(callbacks);
        for (const DirectorPlayerCallback& callback : extraCallbacks)
            callbacks.push_back(callback);
    }
    void SourcePlayableChanged(const FrameData& frameData, Playable*, int32_t) override
    {
        ++sourceChanges;
        flagsAtChange = frameData.m_Flags;
    }
    int32_t GetTimeMode() override { return timeMode; }
    void SetUpdatePhase() override
    {
        if (m_PlayRecord != nullptr)
            DirectorPlayRecord::SetUpdatePhase(*m_PlayRecord, updatePhase);
    }
};

// The time manager's settings, written through its stored form.
struct TimeSettings
{
    float fixedStep = 0.02f;
    float maximumStep = 0.33333334f;
    float timeScale = 1.0f;
    float particleStep = 0.03f;

    template <class T> void Transfer(T& value, const char* name)
    {
        if (std::strcmp(name, "Fixed Timestep") == 0)
            value = fixedStep;
        else if (std::strcmp(name, "Maximum Allowed Timestep") == 0)
            value = maximumStep;
        else if (std::strcmp(name, "m_TimeScale") == 0)
            value = timeScale;
        else
            value = particleStep;
    }
};

// A started director: 4 job workers, the manager, a time manager on a fake
// clock, and a world that plays. Each frame advances the clock and runs the
// frame loop, in which only the director's steps are set.
class DirectorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreateJobQueue("Korva Job System", "Worker Thread", 4); }
    static void TearDownTestSuite() { DestroyJobSystem(); }

    void SetUp() override
    {
        CreateDirectorManager(nullptr);
        SetGlobalTimeManager(&time);
        PlayerLoopServices services;
        services.isWorldPlaying = [] { return true; };
        SetPlayerLoopServices(services);
        GetJournal().Clear();
        time.Update();
    }
    void TearDown() override
    {
        for (TestDirectorPlayer* player : players)
        {
            player->CleanupBeforeDestroy();
            delete player;
        }
        players.clear();
        GetDirectorManager().RunPhase(2);
        DestroyDirectorManager(nullptr);
        SetGlobalTimeManager(nullptr);
        SetPlayerLoopServices(PlayerLoopServices{});
    }

    TestDirectorPlayer& NewPlayer()
    {
        players.push_back(new TestDirectorPlayer());
        return *players.back();
    }
    void SetTimeSettings(const TimeSettings& settings)
    {
        TimeSettings writer = settings;
        time.Transfer(writer);
    }
    void Frame(double seconds)
    {
        clock.Advance(seconds);
        time.Update();
        PlayerLoop();
    }
    // Destroys playables the test made and still holds.
    static void DestroyAll(std::initializer_list<Playable*> playables)
    {
        for (Playable* playable : playables)
            Playable::Destroy(playable);
    }

    FakeRealClock clock{100.0};
    TimeManager time{&clock};
    std::vector<TestDirectorPlayer*> players;
};
} // namespace director_testing
