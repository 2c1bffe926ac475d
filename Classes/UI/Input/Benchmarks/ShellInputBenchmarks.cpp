// A frame of 10 moving touches through the touch table (their event, one
// touchesMoved with the 10 as the system sends them, the publish and the
// simulated mouse) against a memcpy of the 10 published
// records; PlayerPrefs::GetInt against the direct user-defaults lookup.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/UI/Input/TouchInput.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Touch.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
constexpr int kTouches = 10;

// Needs the whole input path in place before timing: the manager in its table, a screen manager, a
// view for the touches and the pointer services. The loop then times moving touches only.
void BM_TouchTable_FrameOfTenMovingTouches(benchmark::State& state)
{
    // The input manager must be a registered class for the mouse simulation
    // to find it in the manager table.
    static const bool s_Started = []
    {
        // Runs once per process, because the library may call this function several times while it
        // settles on an iteration count.
        InitializeEngineClasses();
        return true;
    }();
    (void)s_Started;
    BuildKeyNameMap();
    InputManager* input = static_cast<InputManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(InputManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    SetGameManagerInTable(ManagerContext::kInputManager, input);
    CreateScreenManager();
    UIView view;
    view.bounds = UIRect{0.0, 0.0, 1024.0, 768.0};
    KorvaTouchShellContext context;
    context.gameView = &view;
    KorvaSetTouchShellContext(context);
    SetTouchPointerServices(&GetShellTouchPointerServices());
    KorvaResetTouches();
    ResetSimulatedMouseState();
    GUIEventManager& guiEvents = GetGUIEventManager();
    guiEvents.Clear();
    // Without the manager the numbers would leave out the mouse simulation. The error keeps the
    // timed loop from running, while the clean-up below still does.
    if (GetInputManagerPtr() == nullptr)
        state.SkipWithError("no input manager: the mouse simulation would not run");

    std::vector<std::shared_ptr<UITouch>> touches;
    UIEvent event;
    for (int i = 0; i < kTouches; ++i)
    {
        auto touch = std::make_shared<UITouch>();
        touch->view = &view;
        touch->location = UIPoint{10.0 * i, 20.0};
        touch->phase = UITouchPhase::Began;
        touches.push_back(touch);
        event.allTouches.push_back(touch.get());
    }
    // The touches begin and are published before timing, so the loop finds them already in the
    // table and measures moves, not the search for free records.
    for (const auto& touch : touches)
        KorvaProcessTouches({touch.get()}, event);
    KorvaUpdateTouches();
    guiEvents.Clear();
    // The system hands the frame's moved touches over as one set.
    KorvaTouchSet moved;
    for (const auto& touch : touches)
        moved.push_back(touch.get());
    double step = 0.0;
    for (auto _ : state)
    {
        step += 1.0;
        for (int i = 0; i < kTouches; ++i)
        {
            UITouch& touch = *touches[static_cast<size_t>(i)];
            touch.previousLocation = touch.location;
            // The mask keeps the offset between 0 and 63, so step 63 gives 63 and step 64 gives 0.
            // A touch has a new position in each frame, and the furthest, 90 + 63 = 153, stays
            // inside the 1024-wide view.
            touch.location = UIPoint{10.0 * i + (static_cast<int64_t>(step) & 63), 20.0};
            touch.timestamp = step * 0.016;
            touch.phase = UITouchPhase::Moved;
        }
        KorvaTouchesMoved(moved, event);
        KorvaUpdateTouches();
        benchmark::DoNotOptimize(KorvaTouchTable().publishedCount);
        // The frame's GUI pass takes the pointer events the simulation queued.
        InputEvent taken;
        // Emptied in each pass, or the queue would grow with the iteration count and later passes
        // would pay for earlier ones.
        while (guiEvents.PopEvent(taken))
            benchmark::DoNotOptimize(taken);
    }
    guiEvents.Clear();
    KorvaShutdownInput();
    SetTouchPointerServices(nullptr);
    KorvaSetTouchShellContext(KorvaTouchShellContext());
    DestroyScreenManager();
    // Taken out of the table before it is destroyed, so a lookup cannot return a dead manager.
    SetGameManagerInTable(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}
BENCHMARK(BM_TouchTable_FrameOfTenMovingTouches);

void BM_Memcpy_TenPublishedRecords(benchmark::State& state)
{
    KorvaTouch from[kTouches] = {};
    KorvaTouch to[kTouches];
    for (auto _ : state)
    {
        // Tells the compiler that both arrays are read and changed elsewhere; otherwise it could
        // drop the copy or move it out of the loop.
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, sizeof(to));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_TenPublishedRecords);

void BM_PlayerPrefs_GetInt(benchmark::State& state)
{
    // Stores the value first so the lookup finds it: 7 comes back, not the default 3. The key is
    // built outside the loop and its cost is not counted.
    UserDefaults::Standard().SetInteger("best", 7);
    const EngineString key("best");
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerPrefs::GetInt(key, 3));
}
BENCHMARK(BM_PlayerPrefs_GetInt);

void BM_UserDefaults_GetInteger(benchmark::State& state)
{
    UserDefaults::Standard().SetInteger("best", 7);
    const std::string key("best");
    for (auto _ : state)
    {
        int64_t value = 0;
        // Does the same default and narrowing to 32 bits as a GetInt call has to deliver, so the
        // difference between the two results is what PlayerPrefs adds.
        benchmark::DoNotOptimize(UserDefaults::Standard().GetInteger(key, value) ? static_cast<int32_t>(value) : 3);
    }
}
BENCHMARK(BM_UserDefaults_GetInteger);
} // namespace

BENCHMARK_MAIN();
