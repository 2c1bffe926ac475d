// The engine core's frame steps on the null graphics device with recording
// rendering services: which slots the core fills, drawing and presenting with
// rendering on or off and in batch mode, a lost device, forced and late
// presents, the pointer-inside test, the GUI input step and the secondary hooks.

#include "Runtime/CoreSteps/CoreFrameSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Shell.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Nothing in the tests reads this pointer; it exists for the effect of its initialiser.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// Shared by the providers and the plain hook functions. SetUp empties it, and a test that runs
// several frames clears it between them.
std::vector<std::string> s_Calls;

// The cameras, meshes and GUI providers, each recording into the one list so
// that the order across them shows.
class RecordingCameras : public CameraServices
{
public:
    void RenderOffscreenCameras() override { s_Calls.push_back("offscreen"); }
    void RenderCameras(int32_t display) override { s_Calls.push_back("cameras " + std::to_string(display)); }
    void ClearIntermediateRenderers() override { s_Calls.push_back("clear intermediate"); }
};

class RecordingMeshes : public MeshServices
{
public:
    void UpdateMeshes() override { s_Calls.push_back("meshes"); }
};

class RecordingGUI : public IMGUIServices
{
public:
    void SetLastGUIEvent(int32_t display, const InputEvent* event) override
    {
        // A display without an event is handed null. Leaving those out keeps the expected list to
        // the displays that have one, instead of eight entries.
        if (event != nullptr)
            s_Calls.push_back("last " + std::to_string(display) + " " + event->commandName.c_str());
    }
    void DispatchGUIEvent(InputEvent& event) override
    {
        s_Calls.push_back(std::string("dispatch ") + event.commandName.c_str());
        // Stands in for a GUI that uses the event. The reference is to the step's own copy, so the
        // new type reaches the step but not the queue.
        if (m_Consume.count(event.commandName.c_str()) != 0)
            event.type = InputEvent::kUsed;
    }

    // Command names of the events this GUI will mark as used; empty means it uses none.
    std::set<std::string> m_Consume;
};

class RecordingShell : public ApplicationShellServices
{
public:
    int32_t GetDisplayCount() override { return m_Displays; }
    // Raised to 2 by the drawing test to show that the second display is skipped.
    int32_t m_Displays = 1;
};

void Hook(const char* name)
{
    s_Calls.push_back(name);
}
void CanvasPrepare()
{
    Hook("canvas prepare");
}
void CanvasWillRender()
{
    Hook("canvas will render");
}
void CanvasCamera1()
{
    Hook("canvas camera 1");
}
void CanvasCamera2()
{
    Hook("canvas camera 2");
}
// Serves twice: as the step that slot 98 runs, and as a foreign entry that registration must leave
// alone.
void Slot87()
{
    Hook("slot 87");
}
// The hooks are plain function pointers and carry no state, so the device reaches OverlayGUI
// through this variable. A test must set it before installing that hook, which uses it without a
// null test.
GfxDevice* s_HookDevice = nullptr;
void OverlayCanvas(int32_t display)
{
    s_Calls.push_back("overlay canvas " + std::to_string(display));
}
void OverlayGUI(int32_t display)
{
    // Notes the sRGB state at the moment of the call, since RenderFrame restores it before the
    // test could look.
    s_Calls.push_back("overlay gui " + std::to_string(display) + (s_HookDevice->GetSRGBWrite() ? " srgb" : " linear"));
}

// Gives each test the null device, recording services and a callback table holding the core steps
// alone. Table, services and frame flags are global, so SetUp sets them explicitly and TearDown
// puts back the saved table.
class CoreFrameStepsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A copy by value, taken before the table is emptied, so that TearDown can restore what
        // was installed before the test.
        m_Saved = GetPlayerLoopCallbacks();
        GetPlayerLoopCallbacks() = PlayerLoopCallbacks{};
        RegisterPlayerLoopCallbacks();
        SetCameraServices(&m_Cameras);
        SetMeshServices(&m_Meshes);
        SetIMGUIServices(&m_GUI);
        SetApplicationShellServices(&m_Shell);
        CreateScreenManager();
        // These flags outlive a test, so a present left pending or forced by an earlier one would
        // change the counts here.
        SetIsRenderingThisFrame(true);
        SetFramePendingPresent(false);
        SetPresentForced(false);
        SetBatchMode(false);
        s_Calls.clear();
    }
    void TearDown() override
    {
        SetBatchMode(false);
        SetIsRenderingThisFrame(true);
        DestroyScreenManager();
        // The providers are members of the fixture, so the global pointers to them are cleared
        // before the fixture is destroyed.
        SetApplicationShellServices(nullptr);
        SetIMGUIServices(nullptr);
        SetMeshServices(nullptr);
        SetCameraServices(nullptr);
        // Ends the device that the m_Device initialiser created; the reference must not be used
        // after this.
        DestroyGfxDevice();
        GetGUIEventManager().Clear();
        GetPlayerLoopCallbacks() = m_Saved;
    }

    int64_t Count(GfxDeviceCall call) const { return m_Device.GetCallCount(call); }

    // Member initialisers run before SetUp, so the device exists by the time the steps are
    // registered and the screen manager is created.
    NullGfxDevice& m_Device = *InitializeNullGfxDevice();
    RecordingCameras m_Cameras;
    RecordingMeshes m_Meshes;
    RecordingGUI m_GUI;
    RecordingShell m_Shell;
    PlayerLoopCallbacks m_Saved;
};

// The 49 slots of the engine core.
const std::set<int32_t> kCoreSlots = {0,  1,  7,  11, 12, 14, 15, 16, 17, 18, 19, 20, 23, 26, 28, 32, 35, 42, 45, 47, 50, 52, 57, 58, 62,
                                      63, 65, 68, 72, 73, 75, 76, 79, 80, 81, 82, 83, 84, 85, 86, 88, 89, 90, 91, 92, 95, 96, 97, 98};
} // namespace

TEST_F(CoreFrameStepsTest, RegistersTheFortyNineCoreSlotsAndNothingElse)
{
    // A set drops duplicates, so a size of 49 shows that the listed slot numbers are distinct.
    ASSERT_EQ(kCoreSlots.size(), 49u);
    // Undoes the registration made by SetUp, so the call below is tested on a table that holds one
    // foreign entry and nothing else.
    GetPlayerLoopCallbacks() = PlayerLoopCallbacks{};
    PlayerLoopStep other = &Slot87;
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::CloudServicesUpdate] = other;
    RegisterPlayerLoopCallbacks();
    const PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    for (int32_t slot = 0; slot < kPlayerLoopSlotCount; ++slot)
    {
        if (kCoreSlots.count(slot) != 0)
            EXPECT_NE(hooks.steps[slot], nullptr) << slot;
        else if (slot == PlayerLoopSlot::CloudServicesUpdate)
            EXPECT_EQ(hooks.steps[slot], other) << "a module's slot is left alone";
        else
            EXPECT_EQ(hooks.steps[slot], nullptr) << slot;
    }
    // The secondary hooks lie outside the step array, and registration must not fill them either.
    EXPECT_EQ(hooks.canvasPrepareHook, nullptr);
    EXPECT_EQ(hooks.textRenderingHook, nullptr);
}

TEST_F(CoreFrameStepsTest, DrawsAndPresentsOnlyWhenRenderingOutsideBatchMode)
{
    struct Case
    {
        bool rendering;
        bool batch;
        // Expected counts for a single run of the player loop under the two flags above.
        int64_t beginFrames;
        int64_t presents;
        int64_t clears;
    };
    // Only the first row draws: RenderFrame begins one frame and the end step presents it. With
    // batch mode added, drawing gives way to one clearing of intermediate renderers. Without
    // rendering, neither happens.
    const Case cases[] = {
        {true, false, 1, 1, 0},
        {true, true, 0, 0, 1},
        {false, false, 0, 0, 0},
        {false, true, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The counters add up over calls, so they are reset to make each row cover one frame.
        m_Device.ResetCallCounts();
        s_Calls.clear();
        SetIsRenderingThisFrame(c.rendering);
        SetBatchMode(c.batch);
        PlayerLoop();
        const std::string label = std::string(c.rendering ? "rendering" : "not rendering") + (c.batch ? ", batch" : "");
        EXPECT_EQ(Count(GfxDeviceCall::BeginFrame), c.beginFrames) << label;
        EXPECT_EQ(m_Device.GetPresentCount(), c.presents) << label;
        EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "clear intermediate"), c.clears) << label;
        // The statistics are reset once per frame whatever else happens.
        EXPECT_EQ(Count(GfxDeviceCall::ResetFrameStats), 1) << label;
        // Mesh updates follow the rendering flag alone, so batch mode still has one.
        EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "meshes"), c.rendering ? 1 : 0) << label;
    }
}

TEST_F(CoreFrameStepsTest, ALostDeviceSkipsEveryFrameWithOneMessageAndTheLoopGoesOn)
{
    LogCapture log;
    m_Device.SetLost(true);
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    // One message per skipped frame: three frames give three.
    EXPECT_EQ(LogCapture::Count("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 3);
    EXPECT_EQ(Count(GfxDeviceCall::BeginFrame), 0);
    // StepMeshUpdate tests the device state by itself and skips the lost device before RenderFrame
    // is reached.
    EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "meshes"), 0);
    EXPECT_FALSE(IsFramePendingPresent()) << "a skipped frame is not pending";

    // Once the device can recover, the next frame draws again.
    m_Device.SetLost(true, true);
    // Drops the three earlier messages, so the next count covers the recovering frame alone.
    LogCapture::Clear();
    PlayerLoop();
    EXPECT_EQ(LogCapture::Count("Skipped rendering frame"), 0);
    // The recovery succeeded inside RenderFrame, so the same call went on to begin and draw the
    // frame.
    EXPECT_EQ(Count(GfxDeviceCall::BeginFrame), 1);
}

TEST_F(CoreFrameStepsTest, AScreenChangeForcesTheNextPresentOfADeviceNotReady)
{
    // The device stays unready for the whole test, so each present seen below is either a late one
    // or a forced one.
    m_Device.SetReadyToBeginFrame(false);
    PlayerLoop();
    EXPECT_EQ(m_Device.GetPresentCount(), 0) << "not ready and not forced";
    EXPECT_TRUE(IsFramePendingPresent());

    // The next frame presents the pending one early (slot 15), still not ready.
    m_Device.ResetCallCounts();
    PlayerLoop();
    // The single present belongs to the previous frame. The frame drawn in this run is held back
    // again and becomes the pending one.
    EXPECT_EQ(m_Device.GetPresentCount(), 1);

    m_Device.ResetCallCounts();
    // The request is applied near the end of the next run, after that run's early present and
    // drawing. The run therefore finishes with the new width, the forced flag set and the frame it
    // drew dropped.
    GetScreenManager().RequestResolution(640, 480);
    PlayerLoop();
    EXPECT_EQ(GetScreenManager().GetWidth(), 640);
    EXPECT_TRUE(IsPresentForced());
    EXPECT_FALSE(IsFramePendingPresent());
    m_Device.ResetCallCounts();
    PlayerLoop();
    // With nothing pending, the early step does nothing, so this present comes from the end step.
    // That step then clears the forced flag.
    EXPECT_EQ(m_Device.GetPresentCount(), 1) << "forced, though the device is not ready";
    EXPECT_FALSE(IsPresentForced());
}

TEST_F(CoreFrameStepsTest, RenderFrameDrawsTheMainDisplayWithTheOverlaysAndPresentsWhenAsked)
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.overlayCanvasHook = &OverlayCanvas;
    hooks.overlayGUIHook = &OverlayGUI;
    s_HookDevice = &m_Device;
    m_Shell.m_Displays = 2;
    // Starts with sRGB writing on, so that both the switch to linear for the GUI overlay and the
    // restoring afterwards can be seen.
    m_Device.SetSRGBWrite(true);

    RenderFrame(false);
    // With two displays there is no entry for display 1. Offscreen cameras come first and the GUI
    // overlay last.
    const std::vector<std::string> expected = {"offscreen", "cameras 0", "overlay canvas 0", "overlay gui 0 linear"};
    EXPECT_EQ(s_Calls, expected);
    EXPECT_TRUE(m_Device.GetSRGBWrite()) << "restored after the overlay pass";
    EXPECT_TRUE(IsFramePendingPresent());
    EXPECT_EQ(m_Device.GetPresentCount(), 0);
    EXPECT_EQ(Count(GfxDeviceCall::DynamicVBOFrameEnd), 1);

    // Set by hand so that the check below proves the present clears it.
    m_Device.SetInvertProjectionMatrix(true);
    RenderFrame(true);
    EXPECT_EQ(m_Device.GetPresentCount(), 1);
    EXPECT_FALSE(m_Device.GetInvertProjectionMatrix());
    EXPECT_FALSE(IsFramePendingPresent());
    // The first call left the device frame open; asking for the present makes the second call end
    // it.
    EXPECT_FALSE(m_Device.IsInsideFrame());
}

TEST_F(CoreFrameStepsTest, SecondaryHooksRunInTheirOrderAndSlot87OnlyWhenRendering)
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.canvasPrepareHook = &CanvasPrepare;
    hooks.canvasWillRenderHook = &CanvasWillRender;
    hooks.canvasCameraHook1 = &CanvasCamera1;
    hooks.canvasCameraHook2 = &CanvasCamera2;
    hooks.steps[PlayerLoopSlot::RunBySlot98] = &Slot87;
    PlayerLoop();
    std::vector<std::string> hookCalls;
    for (const std::string& call : s_Calls)
    {
        // rfind with position 0 finds a match only at the start, so this is a prefix test. It
        // drops the camera and mesh entries and keeps the hooks.
        if (call.rfind("canvas", 0) == 0 || call == "slot 87")
            hookCalls.push_back(call);
    }
    // Camera hook 2 comes before camera hook 1, and each name appears once. Slot 87 is therefore
    // run through slot 98 and not a second time by the loop itself.
    const std::vector<std::string> expected = {"canvas prepare", "canvas will render", "canvas camera 2", "canvas camera 1", "slot 87"};
    EXPECT_EQ(hookCalls, expected);

    s_Calls.clear();
    SetIsRenderingThisFrame(false);
    PlayerLoop();
    EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "slot 87"), 0);
}

TEST_F(CoreFrameStepsTest, ThePointerIsInsideUpToTheScreenEdgesAndNotInBatchMode)
{
    InputManager* input = NewTestObject<InputManager>();
    input->ResetToDefaults();
    // The step looks the manager up in the table on each run, so the test's object has to be
    // placed there first.
    SetGameManagerInTable(ManagerContext::kInputManager, input);
    const float width = static_cast<float>(GetScreenManager().GetWidth());
    const float height = static_cast<float>(GetScreenManager().GetHeight());
    struct Case
    {
        Vector2f position;
        bool batch;
        bool inside;
    };
    // The first two rows put the pointer exactly on the far and near corners, which count as
    // inside. The next three cross one edge each. The last lies outside but expects true, because
    // batch mode leaves the flag untouched.
    const Case cases[] = {
        {Vector2f(width, height), false, true}, {Vector2f(0.0f, 0.0f), false, true},    {Vector2f(-0.5f, 10.0f), false, false},
        {Vector2f(10.0f, -0.5f), false, false}, {Vector2f(width + 1, 1), false, false}, {Vector2f(-5.0f, -5.0f), true, true},
    };
    for (const Case& c : cases)
    {
        // Batch mode leaves the flag as it was: start from inside.
        GetScreenManager().SetCursorInsideWindow(true);
        SetBatchMode(c.batch);
        input->SetMousePosition(c.position);
        PlayerLoop();
        EXPECT_EQ(GetScreenManager().IsCursorInsideWindow(), c.inside) << c.position.x << ", " << c.position.y;
    }
    // The table entry is cleared before the object is destroyed, so the table does not keep a
    // pointer to it.
    SetGameManagerInTable(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

TEST_F(CoreFrameStepsTest, TheGUIStepDispatchesAllButPointerMovesAndDropsWhatTheGUIUsed)
{
    RegisterGUIInputEventStep();
    GUIEventManager& queue = GetGUIEventManager();
    struct Queued
    {
        // Used as the event's command name, which serves here as a label to recognise it in the
        // recorded calls.
        const char* name;
        int32_t type;
        int32_t display;
    };
    const Queued queued[] = {
        {"down", InputEvent::kPointerDown, 0},
        {"move", InputEvent::kPointerMove, 0},
        {"up", InputEvent::kPointerUp, 1},
        {"drag", InputEvent::kPointerDrag, 0},
    };
    for (const Queued& q : queued)
    {
        InputEvent event(q.display);
        event.type = q.type;
        event.commandName = q.name;
        queue.QueueEvent(event);
    }
    // Using the first and last queued events tests the removal order: taking out position 0 first
    // would shift the drag event from 3 to 2.
    m_GUI.m_Consume = {"down", "drag"};

    // Run the GUI step alone: the flush at the end of the frame empties the queue.
    GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents]();
    // The last events for the displays come before the first dispatch. Display 0 reports the drag,
    // queued after the other two for that display, and the pointer move is missing from the
    // dispatches.
    const std::vector<std::string> expected = {"last 0 drag", "last 1 up", "dispatch down", "dispatch up", "dispatch drag"};
    EXPECT_EQ(s_Calls, expected);
    // Four queued less two used leaves two: the move, which was not dispatched, and the up event,
    // which was dispatched but not used.
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_STREQ(queue.GetEvent(0)->commandName.c_str(), "move");
    EXPECT_STREQ(queue.GetEvent(1)->commandName.c_str(), "up");

    PlayerLoop();
    // This run includes the GUI step again, but it is StepGUIEventFlush that drops the two events
    // nobody used.
    EXPECT_EQ(queue.GetEventCount(), 0u) << "flushed at the end of the frame";
    UnregisterGUIInputEventStep();
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents], nullptr);
}
