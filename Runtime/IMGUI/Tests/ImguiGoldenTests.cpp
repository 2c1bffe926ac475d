// The immediate-mode GUI drawn on the OpenGL ES device over Mesa (surfaceless
// EGL, llvmpipe, 128 x 128): styles and windows paint through the camera
// page's DrawGUITexture and the text module, with the GUI materials and the
// font that korva-data's default resources give. Each frame equals
// Golden/<name>.png byte for byte; the goldens record GL_RENDERER, GL_VERSION
// and the FreeType version. KORVA_UPDATE_GOLDEN=1 rewrites them after a
// review.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraPage.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/UTF16String.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/DefaultResources/DefaultResourcesGlesFixture.h"

namespace
{
const ::testing::Environment* const s_ImguiGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);
// The GUI's repaint event type.
constexpr int32_t kRepaintEvent = 7;

// A 12 x 12 panel to nine-slice: a 3-texel dark frame, a light 1-texel rim
// inside it and a mid-grey centre, so stretched borders show as even lines.
void PanelPixel(Texture2D&, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t edge = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
    const uint8_t shade = edge < 3 ? 40 : edge == 3 ? 220 : 120;
    pixel[0] = shade;
    pixel[1] = shade;
    pixel[2] = uint8_t(edge < 3 ? 90 : shade);
    pixel[3] = 255;
}

// Inside a window: a box running past the window's right edge, which the
// window's clip cuts.
GUIStyleRecord* s_InnerStyle = nullptr;
void PaintWindowContent(GUIWindow& window, GUIState& state)
{
    if (state.event->type != kRepaintEvent || s_InnerStyle == nullptr)
        return;
    const GUIContent content{UTF16String(window.id == 1 ? "One" : "Two"), UTF16String(), 0};
    GUIStyle::Draw(*s_InnerStyle, state, Rectf{6, 18, 90, 28}, content, false, false, false, false);
}

class ImguiGoldenTests : public DefaultResourcesGlesFixture
{
protected:
    void SetUp() override
    {
        DefaultResourcesGlesFixture::SetUp();
        // Selections and cursors are white quads tinted.
        CreateBuiltinTextures();
        SetCameraServices(&GetCameraPage());
        RegisterTextRenderingModule();
        // What the engine's start does with the registered module.
        TextRendering::CreateTextRenderingModule();

        for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
            CreateGUIState(d);
        m_State = GetGUIState(0);
        m_Event = m_State->event;

        m_Panel = CreateHiddenTexture2D("Panel", 12, 12, kTexFormatRGBA32, &PanelPixel, 0, false);
        ASSERT_NE(m_Panel, nullptr);
        m_Panel->SetFilterMode(0);

        m_Box.states[0].background = m_Panel->GetInstanceID();
        m_Box.states[0].textColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        m_Box.rectOffsets[0] = RectOffsetRecord{4, 4, 4, 4};
        m_Box.rectOffsets[2] = RectOffsetRecord{4, 4, 3, 3};
        m_Box.alignment = 1;
        m_Box.fontSize = 11;
        m_Box.clipping = 1;

        m_Label.states[0].textColor = ColorRGBAf(1.0f, 0.85f, 0.3f, 1.0f);
        m_Label.rectOffsets[2] = RectOffsetRecord{2, 2, 1, 1};
        m_Label.fontSize = 14;

        m_Field = m_Label;
        m_Field.states[0].textColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
        m_Field.fontSize = 12;
        m_Field.clipping = 1;
    }
    void TearDown() override
    {
        SetGUIWindowFunctionCall(nullptr);
        s_InnerStyle = nullptr;
        if (m_State != nullptr)
            m_State->windows = nullptr;
        if (m_Windows != nullptr)
            KORVA_DELETE(m_Windows, MemLabel::EditorGui);
        for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
            DestroyGUIState(d);
        DestroyGUISharedState();
        TextRendering::FlushTextMeshGenerators();
        TextRendering::DestroyTextRenderingModule();
        RemoveTextRenderingModule();
        ForgetGUIMaterials();
        SetCameraServices(nullptr);
        DefaultResourcesGlesFixture::TearDown();
    }

    // A repaint pass as the module runs one: the root clip, the GUI matrix
    // and projection, then the caller's drawing.
    template <class Paint> std::vector<uint8_t> Repaint(Paint paint)
    {
        m_Gles.BeginBlackFrame();
        m_Event->type = kRepaintEvent;
        guiclip::BeginOnGUI(m_State->clip, *m_Event);
        guiclip::SetMatrix(m_State->clip, *m_Event, Matrix4x4f::identity);
        GUIOwnerState owner;
        guistate::BeginEvent(*m_State, owner);
        paint();
        guistate::EndEvent(*m_State);
        guiclip::EndOnGUI(m_State->clip, *m_Event);
        return m_Gles.EndFrameReadingPixels();
    }

    static EAGL::PNGText FreeTypeLine()
    {
        int major = 0, minor = 0, patch = 0;
        FT_Library_Version(TextRendering::GetFreeTypeLibrary(), &major, &minor, &patch);
        return {{"FreeType", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch)}};
    }
    void ExpectFrame(const std::vector<uint8_t>& pixels, const char* name)
    {
        ExpectGoldenFrame(pixels, kSide, KORVA_IMGUI_GOLDEN_DIR, KORVA_IMGUI_FAILURE_DIR, name, FreeTypeLine());
    }

    GUIWindow& AddWindow(int32_t id, const Rectf& rect, int32_t depth)
    {
        if (m_Windows == nullptr)
        {
            m_Windows = KORVA_NEW(GUIWindowList, MemLabel::EditorGui);
            m_State->windows = m_Windows;
        }
        GUIWindow* window = KORVA_NEW(GUIWindow, MemLabel::EditorGui);
        window->id = id;
        window->rect = rect;
        window->depth = depth;
        window->declared = true;
        window->styleRecord = &m_Box;
        // The declaration fills the title in place; texts are not assignable.
        window->title.text.~UTF16String();
        new (&window->title.text) UTF16String(id == 1 ? "Front" : "Back");
        m_Windows->windows.push_back(window);
        return *window;
    }

    GUIState* m_State = nullptr;
    InputEvent* m_Event = nullptr;
    Texture2D* m_Panel = nullptr;
    GUIWindowList* m_Windows = nullptr;
    GUIStyleRecord m_Box;
    GUIStyleRecord m_Label;
    GUIStyleRecord m_Field;
};

TEST_F(ImguiGoldenTests, ABoxALabelAndATextWithItsSelectionAndCursor)
{
    ASSERT_NE(GetGUIBlendMaterial(), nullptr);
    ASSERT_NE(GetGUITextMaterial(), nullptr);
    ASSERT_NE(GUIStyle::GetCurrentFont(m_Label), nullptr) << "the built-in Arial.ttf";
    const std::vector<uint8_t> frame = Repaint(
        [this]
        {
            const GUIContent box{UTF16String("Box"), UTF16String(), 0};
            GUIStyle::Draw(m_Box, *m_State, Rectf{8, 8, 72, 36}, box, false, false, false, false);
            const GUIContent label{UTF16String("Label"), UTF16String(), 0};
            GUIStyle::Draw(m_Label, *m_State, Rectf{8, 52, 100, 20}, label, false, false, false, false);
            // Characters 2 to 6 selected, the cursor after the last of them.
            const GUIContent field{UTF16String("Select me"), UTF16String(), 0};
            GUIStyle::DrawWithTextSelection(m_Field, *m_State, Rectf{8, 84, 110, 20}, field, false, false, false, true, false, 2, 6,
                                            ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f), ColorRGBAf(0.2f, 0.4f, 0.9f, 1.0f));
            GUIStyle::DrawCursor(m_Field, *m_State, Rectf{8, 84, 110, 20}, field, 6, ColorRGBAf(1.0f, 0.2f, 0.2f, 1.0f));
        });
    ExpectFrame(frame, "imgui-styles");
}

TEST_F(ImguiGoldenTests, TwoWindowsPaintBackToFrontAndAClickFrontsTheBackOne)
{
    SetGUIWindowFunctionCall(&PaintWindowContent);
    s_InnerStyle = &m_Box;
    // Window 1 in front and focused; window 2, tinted red, behind it
    // overlapping its lower right. Each one's content box runs past its
    // right edge.
    AddWindow(1, Rectf{8, 8, 72, 56}, 0);
    AddWindow(2, Rectf{44, 40, 76, 64}, 1).backgroundColor = ColorRGBAf(1.0f, 0.4f, 0.4f, 1.0f);
    m_Windows->focusedWindowID = 1;
    const auto paint = [this] { LayoutOrPaintWindows(*m_State, false); };
    m_Event->mousePosition = Vector2f(-10, -10);
    ExpectFrame(Repaint(paint), "imgui-windows-1");

    // A mouse-down on the part of window 2 that window 1 does not cover.
    m_Event->type = InputEvent::kPointerDown;
    m_Event->mousePosition = Vector2f(110, 96);
    DispatchEventToWindows(*m_State, true, false);
    EXPECT_EQ(2, m_Windows->focusedWindowID);
    ASSERT_EQ(2u, m_Windows->windows.size());
    EXPECT_EQ(2, m_Windows->windows[0]->id) << "window 2 is in front";
    m_Event->mousePosition = Vector2f(-10, -10);
    ExpectFrame(Repaint(paint), "imgui-windows-2");
}
// The camera page's GUI quads, recorded instead of drawn.
class RecordingGUICameras : public CameraServices
{
public:
    void DrawGUITexture(const Rectf& screenRect, Object*, const Rectf&, int32_t, int32_t, int32_t, int32_t, ColorRGBA32, Object*,
                        int32_t) override
    {
        rects.push_back(screenRect);
    }
    std::vector<Rectf> rects;
};

TEST_F(ImguiGoldenTests, MaterialsFontsAndSkins)
{
    Material* blend = GetGUIBlendMaterial();
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend, GetGUIBlendMaterial());
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    EnsureGUIClipTexture();
    EXPECT_EQ(clip, GetGUIClipTexture());
    int32_t clipTextures = 0;
    dynamic_array<Object*> textures(MemLabel::TempAlloc);
    Object::FindObjectsOfType(Texture2D::GetClassRecordStatic(), textures, false);
    for (Object* texture : textures)
        clipTextures += std::string(texture->GetName()) == "KorvaGUIClip" ? 1 : 0;
    EXPECT_EQ(clipTextures, 1);

    // A style's font, else the script default, else the built-in "Arial.ttf".
    TextRendering::Font* arial = GetBuiltinDefaultFont();
    ASSERT_NE(arial, nullptr);
    auto* scriptDefault = static_cast<TextRendering::Font*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<TextRendering::Font>(MemLabel::BaseObject, kCreateObjectDefault)));
    auto* styleFont = static_cast<TextRendering::Font*>(
        Object::AllocateAndAssignInstanceID(ProduceObject<TextRendering::Font>(MemLabel::BaseObject, kCreateObjectDefault)));
    GUIStyleRecord style;
    EXPECT_EQ(GUIStyle::GetCurrentFont(style), arial);
    GUIStyle::SetDefaultFont(scriptDefault);
    EXPECT_EQ(GUIStyle::GetCurrentFont(style), scriptDefault);
    style.font = styleFont->GetInstanceID();
    EXPECT_EQ(GUIStyle::GetCurrentFont(style), styleFont);
    GUIStyle::SetDefaultFont(nullptr);

    EXPECT_EQ(GetBuiltinGUISkin(1), nullptr);
    EXPECT_EQ(GetBuiltinGUISkin(2), nullptr);
}

TEST_F(ImguiGoldenTests, AWrappedMinimumAndACursorAtTheRightEdge)
{
    RecordingGUICameras cameras;
    SetCameraServices(&cameras);
    const GUIContent content{UTF16String("Wide words here"), UTF16String(), 0};
    float minWidth = 0.0f, maxWidth = 0.0f;
    m_Field.wordWrap = 1;
    GUIStyle::CalcMinMaxWidth(m_Field, *m_State, content, minWidth, maxWidth);
    const float padding = float(m_Field.rectOffsets[2].left + m_Field.rectOffsets[2].right);
    EXPECT_GT(maxWidth, 32.0f + padding);
    EXPECT_LE(minWidth, 32.0f + padding);
    m_Field.wordWrap = 0;

    // The text runs past a 20-point box: its end's cursor is kept one point
    // inside the right edge's pixel.
    m_Event->type = kRepaintEvent;
    guiclip::BeginOnGUI(m_State->clip, *m_Event);
    GUIOwnerState owner;
    guistate::BeginEvent(*m_State, owner);
    const Rectf box{10, 10, 20, 20};
    const int32_t end = content.text.GetLength();
    const float atEnd = GUIStyle::GetCursorPixelPosition(m_Field, *m_State, box, content, end).x;
    ASSERT_GE(atEnd, box.x + box.width);
    GUIStyle::DrawWithTextSelection(m_Field, *m_State, box, content, false, false, false, true, false, end, end, ColorRGBAf(1, 0, 0, 1),
                                    ColorRGBAf(0, 0, 1, 1));
    guistate::EndEvent(*m_State);
    guiclip::EndOnGUI(m_State->clip, *m_Event);
    ASSERT_FALSE(cameras.rects.empty());
    EXPECT_EQ(cameras.rects[0].x, atEnd - 1.0f);
    EXPECT_EQ(cameras.rects[0].width, 1.0f);
    SetCameraServices(&GetCameraPage());
}
} // namespace
