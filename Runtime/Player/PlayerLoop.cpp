#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
// Constant-initialised, so the table is empty before any static initialiser of a
// module can write its slot.
constinit PlayerLoopCallbacks s_PlayerLoopCallbacks = {};
constinit PlayerLoopServices s_Services = {};

// Plain values: main thread only.
bool s_InPlayerLoop = false;
bool s_WorldPlayingThisFrame = false;
bool s_RenderingThisFrame = true;
bool s_FramePendingPresent = true;
bool s_PresentForced = true;
int32_t s_TargetFrameRate = -1;
int32_t s_PlayerPause = 0;

const char kRecursionMessage[] =
    "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact Customer "
    "Support with a sample project so that we can reproduce the problem and troubleshoot it.";
constexpr int32_t kRecursionMessageLine = 56;

// Clears the re-entry flag however the frame is left, an exception included, so
// the next frame runs normally.
class PlayerLoopReentryGuard
{
public:
    PlayerLoopReentryGuard() { s_InPlayerLoop = true; }
    ~PlayerLoopReentryGuard() { s_InPlayerLoop = false; }
    PlayerLoopReentryGuard(const PlayerLoopReentryGuard&) = delete;
    PlayerLoopReentryGuard& operator=(const PlayerLoopReentryGuard&) = delete;
};

// Read from the table at the moment of the call: a step may install or remove a
// later step of the same frame.
inline void RunSlot(int32_t index)
{
    if (PlayerLoopStep step = s_PlayerLoopCallbacks.steps[index])
        step();
}

bool StepFixedTime()
{
    TimeManager* timeManager = GetTimeManager();
    return timeManager != nullptr && timeManager->StepFixedTime();
}
} // namespace

PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return s_PlayerLoopCallbacks;
}

#define KORVA_RUN_PLAYER_LOOP_SLOT(index, name) RunSlot(index);
#define KORVA_SKIP_PLAYER_LOOP_SLOT(index, name)

void PlayerLoop()
{
#if !defined(NDEBUG)
    if (!Thread::CurrentThreadIsMainThread())
        AssertString("PlayerLoop must be called on the main thread");
#endif
    if (s_InPlayerLoop)
    {
        LogMessage(kRecursionMessage, 0, "", kRecursionMessageLine, kLogError);
        return;
    }
    PlayerLoopReentryGuard reentryGuard;

    s_WorldPlayingThisFrame = s_Services.isWorldPlaying != nullptr ? s_Services.isWorldPlaying() : true;

    // A straight sequence of calls through the table, expanded from the slot list.
    KORVA_PLAYER_LOOP_SLOTS(KORVA_RUN_PLAYER_LOOP_SLOT, KORVA_SKIP_PLAYER_LOOP_SLOT, KORVA_SKIP_PLAYER_LOOP_SLOT,
                            KORVA_SKIP_PLAYER_LOOP_SLOT)

    // The test comes before each pass: a frame may run the block zero, one or
    // several times.
    while (StepFixedTime())
    {
        KORVA_PLAYER_LOOP_SLOTS(KORVA_SKIP_PLAYER_LOOP_SLOT, KORVA_RUN_PLAYER_LOOP_SLOT, KORVA_SKIP_PLAYER_LOOP_SLOT,
                                KORVA_SKIP_PLAYER_LOOP_SLOT)
    }

    KORVA_PLAYER_LOOP_SLOTS(KORVA_SKIP_PLAYER_LOOP_SLOT, KORVA_SKIP_PLAYER_LOOP_SLOT, KORVA_RUN_PLAYER_LOOP_SLOT,
                            KORVA_SKIP_PLAYER_LOOP_SLOT)
}

#undef KORVA_RUN_PLAYER_LOOP_SLOT
#undef KORVA_SKIP_PLAYER_LOOP_SLOT

bool IsWorldPlayingThisFrame()
{
    return s_WorldPlayingThisFrame;
}
bool IsRenderingThisFrame()
{
    return s_RenderingThisFrame;
}
void SetIsRenderingThisFrame(bool rendering)
{
    s_RenderingThisFrame = rendering;
}
bool IsFramePendingPresent()
{
    return s_FramePendingPresent;
}
void SetFramePendingPresent(bool pending)
{
    s_FramePendingPresent = pending;
}
bool IsPresentForced()
{
    return s_PresentForced;
}
void SetPresentForced(bool forced)
{
    s_PresentForced = forced;
}
int32_t GetTargetFrameRate()
{
    return s_TargetFrameRate;
}
void StoreTargetFrameRate(int32_t rate)
{
    s_TargetFrameRate = rate;
}
int32_t GetPlayerPause()
{
    return s_PlayerPause;
}
void StorePlayerPause(int32_t state)
{
    s_PlayerPause = state;
}

void SetTargetFrameRate(int32_t rate)
{
    StoreTargetFrameRate(rate);
    if (s_Services.notifyFramerateChange != nullptr)
        s_Services.notifyFramerateChange(GetTargetFrameRate());
}

void SetPlayerLoopServices(const PlayerLoopServices& services)
{
    s_Services = services;
}
