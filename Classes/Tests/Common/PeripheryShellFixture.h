/*
 * SetUp puts the process-wide shell state into a known condition, installs the settings objects,
 * screen manager and surface steps, and makes the controller the application's delegate. A test
 * then calls Launch, which builds the window and views and sets up the surface. The steps create
 * no real graphics buffers: they mark the record and add to a counter that tests read.
 * PostRecorder listens from its construction to its destruction, so where a test declares it
 * decides what it hears. Nearly everything here is global, so TearDown has to undo SetUp; some
 * tests also call the pair by hand to run several table rows.
 */
#pragma once

// A controller on a 320 x 480 portrait screen with the shell's screen
// manager, graphics over recording surface steps, and a recorder of the
// controller notifications: the periphery tests' shared fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Classes/KorvaAppController.h"
#include "Classes/UI/KorvaViewControllerBase.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
// Counts the runs of the setupLayerBuffer step. SetUp zeroes it, but Launch sets up a surface too,
// so tests compare with a value they saved after the launch.
int s_Recreations = 0;

DisplaySurfaceSteps RecordingSteps()
{
    DisplaySurfaceSteps steps;
    // The record is always the GLES type, which is what makes the static casts in the next steps
    // valid.
    steps.createRecord = [](ObjCObject*) -> KorvaDisplaySurfaceBase* { return new KorvaDisplaySurfaceGLES(); };
    steps.supportsMSAA = [] { return true; };
    // A framebuffer of 0 means none yet; setupLayerBuffer writes 1, so a record answers true once
    // it has been set up.
    steps.hasLayerBuffer = [](const KorvaDisplaySurfaceBase& surface)
    { return static_cast<const KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer != 0; };
    steps.setupLayerBuffer = [](KorvaDisplaySurfaceBase& surface)
    {
        static_cast<KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer = 1;
        ++s_Recreations;
    };
    return steps;
}

// Every controller notification, by name, in order.
struct PostRecorder : ObjCObject
{
    PostRecorder() : ObjCObject(&ObjCRegisterClass("OrientationPostRecorder", "NSObject"))
    {
        // The lambda captures nothing and reaches the recorder through self.
        isa->AddMethod("heard:", [](ObjCObject* self, void* notification)
                       { static_cast<PostRecorder*>(self)->names.push_back(static_cast<NSNotification*>(notification)->name); });
        for (const char* name : {kKorvaViewDidLayoutSubviews, kKorvaViewWillAppear, kKorvaViewDidAppear, kKorvaViewWillDisappear,
                                 kKorvaViewDidDisappear, kKorvaInterfaceWillChangeOrientation, kKorvaInterfaceDidChangeOrientation})
            NSNotificationCenter::Default().AddObserver(this, "heard:", name, nullptr);
    }
    // The recorder lives on the test's stack, so a post after its destruction would reach a dead
    // object if it were still registered.
    ~PostRecorder() override { NSNotificationCenter::Default().RemoveObserver(this); }
    int Count(const char* name) const
    {
        int count = 0;
        for (const std::string& heard : names)
            count += heard == name ? 1 : 0;
        return count;
    }
    std::vector<std::string> names;
};

// A controller on a 320 x 480 portrait screen with the shell's screen
// manager (portrait and both landscapes allowed), graphics started over
// recording surface steps; the root is made by Launch after a request.
class PeripheryShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KorvaResetShellStateForTests();
        NSRunLoop::Main().Reset();
        KorvaScreenState = KorvaScreenStateRecord{};
        m_SavedBounds = UIScreen::Main().bounds;
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 320.0, 480.0};
        UIScreen::Main().scale = 1.0;
        KorvaSystemVersion.atLeast80 = true;
        UIKitDevice::SetSystemVersion("9.0");
        s_Recreations = 0;
        m_Build = NewTestObject<BuildSettings>();
        m_Player = NewTestObject<PlayerSettings>();
        SetGameManagerInTable(ManagerContext::kBuildSettings, m_Build);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, m_Player);
        StorePlayerPause(0);
        // The factory has to be set before CreateScreenManager, because Screen() casts whatever
        // was created to ScreenManagerIPhone.
        SetScreenManagerFactory(&ScreenManagerIPhone::Create);
        CreateScreenManager();
        // These arguments are flags, one bit for each orientation: 1, 4 and 8 stand for interface
        // orientations 1, 3 and 4. The flag 2, upside down, is not set.
        Screen().SetAllowedOrientation(1, true);
        Screen().SetAllowedOrientation(4, true);
        Screen().SetAllowedOrientation(8, true);
        GetEAGLShellServices().SetSelectedRenderingAPI(apiOpenGLES3);
        SetDisplaySurfaceSteps(apiOpenGLES3, RecordingSteps());
        KorvaRenderingView::InitializeForAPI(apiOpenGLES3);
        KorvaAppController::RegisterClass();
        m_Controller = static_cast<KorvaAppController*>(ObjCGetClass(KorvaAppController::kClassName)->CreateInstance());
        UIApplication::Shared().SetDelegate(m_Controller);
        DisplayManager::Initialize();
    }

    // The launch with the engine's first request (5: auto-rotation), graphics
    // on and the game shown.
    void Launch(int32_t request)
    {
        // The request comes before the views because it decides the first root: 1 gives the
        // portrait-only controller, 5 the auto-rotating one.
        Screen().RequestOrientation(request);
        m_Controller->createWindowAndViews();
        KorvaShellState.graphicsInitialized = true;
        m_Controller->korvaView()->recreateGLESSurface();
        m_Controller->showGameUI();
        // Uses up the launch's own request, so the next one a test makes is the only one pending.
        m_Controller->checkOrientationRequest();
    }

    void TearDown() override
    {
        // The display link and the run loop's work go first, so that nothing scheduled can call
        // into the controller deleted below.
        m_Controller->destroyDisplayLink();
        NSRunLoop::Main().Reset();
        UIApplication::Shared().SetDelegate(nullptr);
        delete m_Controller;
        SetDisplaySurfaceSteps(apiOpenGLES3, DisplaySurfaceSteps());
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        // The table entries are cleared before the objects are destroyed, so the table never
        // points to freed settings.
        SetGameManagerInTable(ManagerContext::kBuildSettings, nullptr);
        SetGameManagerInTable(ManagerContext::kPlayerSettings, nullptr);
        DestroySingleObject(m_Build);
        DestroySingleObject(m_Player);
        KorvaResetShellStateForTests();
        KorvaScreenState = KorvaScreenStateRecord{};
        UIScreen::Main().bounds = m_SavedBounds;
        UIKitDevice::SetSystemVersion("9.0");
    }

    ScreenManagerIPhone& Screen() { return static_cast<ScreenManagerIPhone&>(GetScreenManager()); }
    const KorvaDisplaySurfaceBase& Surface() { return *DisplayManager::Instance().mainDisplay()->surface(); }
    std::string RootClass() { return m_Controller->rootViewController()->isa->GetName(); }

    KorvaAppController* m_Controller = nullptr;
    BuildSettings* m_Build = nullptr;
    PlayerSettings* m_Player = nullptr;
    UIRect m_SavedBounds;
};
} // namespace
