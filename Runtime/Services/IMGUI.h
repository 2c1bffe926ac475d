#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Utilities/UTF16String.h"

struct InputEvent;
struct TarvicClass;
class BehaviourListNode;

// ---- Records -------------------------------------------------------------------

// Keyboard-focus bookkeeping of one owner of GUI code (a behaviour or a
// window): reset at the start of each of its GUI calls, filled by the managed
// control IDs, read by Tab navigation. -1 means none.
struct GUIOwnerState
{
    int32_t counter = 1;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t beforeFocused = -1;
    int32_t afterFocused = -1;
    bool holdsFocus = false;
    dynamic_array<void*> entries{MemLabel::DynamicArray};
    int32_t scratch = 0;

    void Reset()
    {
        counter = 1;
        firstFocusable = lastFocusable = beforeFocused = afterFocused = -1;
        holdsFocus = false;
        scratch = 0;
    }
};

// A script behaviour's owner state; the behaviour makes it on first use and
// frees it.
struct ScriptGUIState : GUIOwnerState
{
};

// One entry of a GUI clip stack. physicalRect is the visible area in absolute
// GUI coordinates, already cut by the parent; the content origin is
// physicalRect's position plus scrollOffset.
struct GUIClip
{
    Rectf physicalRect;
    Rectf screenRect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

// A display's clip stack and GUI matrix; the GUI module's clip operations
// keep it.
struct GUIClipState
{
    dynamic_array<GUIClip> stack{MemLabel::EditorGui};
    Matrix4x4f matrix = Matrix4x4f::identity;
    Matrix4x4f inverseMatrix = Matrix4x4f::identity;
    Vector2f absoluteMouse;
    Vector2f absolutePreviousMouse;
    // The top clip's visible area in its own coordinates.
    Rectf visibleRect;
    // -1 when the mouse lies inside the top clip, else 0.
    int32_t mouseInside = 0;
};

// What all displays share: the control holding the mouse, and whether a
// control under the mouse may show its hover look.
struct GUISharedState
{
    int32_t hotControl = 0;
    bool hoverAllowed = true;
};

class GUIWindowList;

// The immediate-mode GUI state of one display, owned by the module (eight of
// them); the internal calls read and write its fields. Main thread.
struct GUIState
{
    GUIState() = default;
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    int32_t keyboardControl = 0;
    // The display's windows while an event is processed.
    GUIWindowList* windows = nullptr;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t enabled = 1;
    int32_t changed = 0;
    // Sort key of the running behaviour's GUI: lower is in front.
    int32_t depth = 0;
    int32_t keyboardFocusAllowed = 1;
    // Owned copies, or null.
    UTF16String* mouseTooltip = nullptr;
    UTF16String* keyboardTooltip = nullptr;
    GUIOwnerState* ownerState = nullptr;
    GUIClipState clip;
    int32_t mouseOverGUI = 0;
    // Null only in a record made outside the module.
    GUISharedState* shared = nullptr;
    InputEvent* event = nullptr;
    bool ownsEvent = false;
    // How many GUI functions (OnGUI calls, window functions) are running.
    int32_t guiNestingDepth = 0;
    float pixelsPerPoint = 1.0f;
};

// Managed GUI content in native form: text, tooltip and image.
struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    InstanceID image = 0;
};

// A style state: the background texture and the text colour.
struct GUIStyleStateRecord
{
    InstanceID background = 0;
    ColorRGBAf textColor{0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> texture(background);
        transfer.Transfer(texture, "m_Background");
        background = texture.GetInstanceID();
        transfer.Transfer(textColor, "m_TextColor");
    }
};

struct RectOffsetRecord
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

// A GUI style, with the values a new style has. A copy is a deep copy; the
// managed style's state and rect-offset objects point into the record.
struct GUIStyleRecord
{
    static constexpr int32_t kStateCount = 8;
    static constexpr int32_t kRectOffsetCount = 4;

    EngineString name;
    GUIStyleStateRecord states[kStateCount];
    RectOffsetRecord rectOffsets[kRectOffsetCount];
    InstanceID font = 0;
    int32_t alignment = 0;
    uint8_t wordWrap = 0;
    uint8_t richText = 1;
    int32_t clipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset;
    Vector2f clipOffset;
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    uint8_t stretchWidth = 1;
    uint8_t stretchHeight = 0;

    static const char* GetTypeString() { return "GUIStyle"; }
    // The stored form; the clip offset is not stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        static const char* const kOffsetNames[kRectOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
        transfer.Transfer(name, "m_Name");
        for (int32_t i = 0; i < kStateCount; ++i)
            transfer.Transfer(states[i], kStateNames[i]);
        for (int32_t i = 0; i < kRectOffsetCount; ++i)
            transfer.Transfer(rectOffsets[i], kOffsetNames[i]);
        PPtr<Object> fontReference(font);
        transfer.Transfer(fontReference, "m_Font");
        font = fontReference.GetInstanceID();
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Transfer(richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(clipping, "m_TextClipping");
        transfer.Transfer(imagePosition, "m_ImagePosition");
        transfer.Transfer(contentOffset, "m_ContentOffset");
        transfer.Transfer(fixedWidth, "m_FixedWidth");
        transfer.Transfer(fixedHeight, "m_FixedHeight");
        transfer.Transfer(stretchWidth, "m_StretchWidth");
        transfer.Transfer(stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// What a styled draw with a text selection gets besides style and content.
struct GUITextSelectionDraw
{
    Rectf position;
    int32_t firstPosition = 0;
    int32_t lastPosition = 0;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    bool isHover = false;
    bool isActive = false;
    bool on = false;
    bool hasKeyboardFocus = false;
    bool drawSelectionAsComposition = false;
};

// What script behaviours, the frame loop and the internal calls of the
// immediate-mode GUI and of GUI styles need of the immediate-mode GUI module.
// The module installs its own at start-up; the defaults stand for a player
// without it: no GUI state, nothing drawn or laid out. Engine objects of
// classes not built yet come as Object. Main thread.
class IMGUIServices
{
public:
    virtual ~IMGUIServices() = default;

    // ---- Immediate-mode GUI module: script behaviours ----------------------------

    // False when the module is stripped; the three below are then not asked.
    virtual bool HasIMGUIModule() const { return false; }
    // Runs a behaviour's "OnGUI" with the module's own layout and skin modes and
    // display index and the behaviour's GUI state; true when the event was used.
    virtual bool DoGUI(int32_t /*layoutMode*/, int32_t /*skinMode*/, int32_t /*displayIndex*/, ScriptGUIState& /*state*/,
                       ScriptingMethodPtr /*onGUI*/, int32_t /*instanceID*/)
    {
        return false;
    }
    // Enters a behaviour's GUI node into the module's list.
    virtual void AddToGUIList(BehaviourListNode& /*node*/) {}
    // The GUI target attribute value of the class's "OnGUI"; 1 without one.
    virtual int32_t GetGUITarget(ScriptingClassPtr /*klass*/) { return 1; }

    // ---- Immediate-mode GUI ------------------------------------------------------

    // The state of the current GUI context, of a display's context; null without
    // the module.
    virtual GUIState* GetCurrentGUIState() { return nullptr; }
    virtual GUIState* GetGUIState(int32_t /*displayIndex*/) { return nullptr; }
    virtual void SetCurrentEvent(GUIState& /*state*/, InputEvent& /*event*/) {}
    // The event's type as GUI code sees it; the stored type by default.
    virtual int32_t GetEventTypeForGUI(GUIState& state, const InputEvent& event);

    virtual Object* GetGUIBlendMaterial() { return nullptr; }
    virtual Object* GetGUIBlitMaterial() { return nullptr; }
    virtual Object* GetDefaultSkin() { return nullptr; }

    virtual Rectf GetWindowRect(GUIState& /*state*/, int32_t /*windowID*/) { return {}; }
    virtual void MoveWindow(GUIState& /*state*/, int32_t /*windowID*/, const Rectf& /*rect*/) {}

    // The shared temporary content filled from the managed content; with a null
    // content, empty content.
    virtual GUIContent& ManagedGUIContentToTempNative(ScriptingObjectPtr managedContent);
    // Copies text, tooltip and image into the given content.
    virtual void ManagedGUIContentToNative(ScriptingObjectPtr /*managedContent*/, GUIContent& /*native*/) {}

    virtual void Draw(GUIState& /*state*/, GUIStyleRecord& /*style*/, const Rectf& /*position*/, GUIContent& /*content*/, bool /*isHover*/,
                      bool /*isActive*/, bool /*on*/, bool /*hasKeyboardFocus*/)
    {
    }
    virtual void DrawWithControl(GUIStyleRecord& /*style*/, const Rectf& /*position*/, GUIContent& /*content*/, int32_t /*controlID*/,
                                 bool /*on*/)
    {
    }
    virtual void DrawCursor(GUIStyleRecord& /*style*/, const Rectf& /*position*/, GUIContent& /*content*/, int32_t /*positionInText*/,
                            const ColorRGBAf& /*cursorColor*/)
    {
    }
    virtual void DrawWithTextSelection(GUIStyleRecord& /*style*/, GUIContent& /*content*/, const GUITextSelectionDraw& /*draw*/) {}
    // Keeps the tooltip and its rectangle in the state.
    virtual void SetMouseTooltip(GUIState& /*state*/, const UTF16String& /*tooltip*/, const Rectf& /*screenRect*/) {}
    virtual Vector2f GetCursorPixelPosition(GUIStyleRecord& /*style*/, const Rectf& /*position*/, GUIContent& /*content*/,
                                            int32_t /*stringIndex*/)
    {
        return {};
    }
    virtual int32_t GetCursorStringIndex(GUIStyleRecord& /*style*/, const Rectf& /*position*/, GUIContent& /*content*/,
                                         const Vector2f& /*pixelPosition*/)
    {
        return 0;
    }
    virtual int32_t GetNumCharactersThatFitWithinWidth(GUIStyleRecord& /*style*/, const UTF16String& /*text*/, float /*width*/)
    {
        return 0;
    }
    virtual Vector2f CalcSize(GUIStyleRecord& /*style*/, GUIContent& /*content*/) { return {}; }
    virtual Vector2f CalcSizeWithConstraints(GUIStyleRecord& /*style*/, GUIContent& /*content*/, const Vector2f& /*constraints*/)
    {
        return {};
    }
    virtual float CalcHeight(GUIStyleRecord& /*style*/, GUIContent& /*content*/, float /*width*/) { return 0.0f; }
    virtual void CalcMinMaxWidth(GUIStyleRecord& /*style*/, GUIContent& /*content*/, float& minWidth, float& maxWidth)
    {
        minWidth = 0.0f;
        maxWidth = 0.0f;
    }
    virtual float GetLineHeight(GUIStyleRecord& /*style*/) { return 0.0f; }
    // Null: no default font.
    virtual void SetDefaultFont(Object* /*font*/) {}
    // The cursor flash offset kept for the current GUI context.
    virtual float GetCursorFlashOffset() { return 0.0f; }

    // ---- Frame loop ----

    // The immediate-mode GUI's last event of a display (null for none), and
    // the dispatch of one event, which sets the copy's type to used when the
    // GUI consumed it.
    virtual void SetLastGUIEvent(int32_t /*displayIndex*/, const InputEvent* /*event*/) {}
    virtual void DispatchGUIEvent(InputEvent& /*event*/) {}
};

// The installed IMGUIServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
IMGUIServices& GetIMGUIServices();
void SetIMGUIServices(IMGUIServices* services);
bool IsDefaultIMGUIServices();

// The immediate-mode GUI module's interface to the core; its other
// operations come with the module.
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // Runs one behaviour's OnGUI for the display's current event; true when
    // the event ended up used.
    virtual bool CallOnGUI(int32_t /*displayIndex*/, GUIOwnerState& /*ownerState*/, int32_t /*layoutMode*/, int32_t /*skinMode*/,
                           ScriptingMethodPtr /*onGUI*/, void* /*methodData*/, int32_t /*instanceID*/)
    {
        return false;
    }
    // Appends a behaviour's GUI node to the module's list.
    virtual void AddGUIObject(BehaviourListNode& /*node*/) {}
    // The managed KorvaEngine.GUIStyle class, from the module's record of
    // managed classes: fields of exactly that class are stored as GUI styles.
    virtual TarvicClass* GetGUIStyleClass() = 0;
    virtual void Reserved3(void* /*unused*/) {}
    virtual void Reserved4(void* /*unused*/) {}
    virtual int32_t Reserved5() { return 0; }
    // Bit d lets the class's behaviours receive display d's events.
    virtual int32_t GetTargetDisplayMask(ScriptingClassPtr /*klass*/) { return 1; }
};

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
