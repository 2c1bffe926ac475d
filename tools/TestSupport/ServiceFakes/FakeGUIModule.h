#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Textures.h"
#include "tools/TestSupport/ServiceFakes/FakeUIServices.h"

class FakeGUIModule;

// The fake GUI module's textures: a 4 x 4 white texture, made when first asked.
class FakeGUITextures : public TextureServices
{
public:
    Object* GetWhiteTexture() override;
    // Destroys the white texture when it was made.
    void Release();
    int32_t TextureGetDataWidth(Object& texture) override;
    int32_t TextureGetDataHeight(Object& texture) override;

private:
    InstanceID m_White = 0;
};

// The fake GUI module's screen drawing: each textured rectangle prints
// "draw (<x>, <y>, <w>, <h>) (<source rect>) (<r>, <g>, <b>, <a>)", the colour
// as 0-255.
class FakeGUICameras : public CameraServices
{
public:
    explicit FakeGUICameras(FakeGUIModule& owner) : m_Owner(owner) {}
    void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                        int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Object* material, int32_t pass) override;

private:
    FakeGUIModule& m_Owner;
};

// The immediate-mode GUI module of tests and of korva-player-play --fake-gui
// while the native GUI is not built: the fake GUI state with a screen of
// kScreenWidth points at 1 pixel per point and a white tint. It keeps the
// behaviours with an OnGUI, and each frame after the scripts' late updates
// runs, for each of them in the order they entered, a layout event and then
// a repaint event: the master event made current, GUIUtility.BeginGUI(0,
// owner, 1), OnGUI, GUIUtility.EndGUI(1), or EndGUIFromException when OnGUI
// throws (an exception that is no exit request is logged). Main thread.
class FakeGUIModule : public service_fakes::FakeUIServices, public IIMGUI
{
public:
    static constexpr int32_t kScreenWidth = 60;
    static constexpr int32_t kScreenHeight = 40;
    static constexpr int32_t kLayoutEvent = 8;
    static constexpr int32_t kRepaintEvent = 7;

    FakeGUIModule();
    ~FakeGUIModule() override;

    // Registers the module, its GUI, texture and camera services and its frame
    // step; Uninstall puts the defaults back and destroys the white texture and
    // default skin it made. The screen's size is the host's.
    void Install();
    void Uninstall();

    // The frame's GUI events for each listed behaviour.
    void RunFrame();

    // ---- IIMGUI ---------------------------------------------------------------------
    TarvicClass* GetGUIStyleClass() override;

    // ---- The module's behaviours and the GUI state -----------------------------------
    bool HasIMGUIModule() const override { return true; }
    bool DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex, ScriptGUIState& state, ScriptingMethodPtr onGUI,
               int32_t instanceID) override;
    void AddToGUIList(BehaviourListNode& node) override { m_Behaviours.PushBack(node); }
    GUIState* GetGUIState(int32_t) override { return &currentState; }
    // A new GUISkin made when first asked, kept across scene loads.
    Object* GetDefaultSkin() override;
    // The master event takes the type of the event being run.
    void SetCurrentEvent(GUIState& state, InputEvent& event) override;
    int32_t GetEventTypeForGUI(GUIState&, const InputEvent& event) override { return event.type; }

    // Where the drawing prints; null prints nothing.
    std::FILE* output = stdout;
    // GUI passes run, and the deepest nesting seen.
    int32_t passes = 0;
    int32_t deepestNesting = 0;

private:
    void RunEvent(int32_t type);

    BehaviourList m_Behaviours;
    FakeGUITextures m_Textures;
    FakeGUICameras m_Cameras;
    InstanceID m_DefaultSkin = 0;
    int32_t m_EventType = kRepaintEvent;
    bool m_Installed = false;
};
