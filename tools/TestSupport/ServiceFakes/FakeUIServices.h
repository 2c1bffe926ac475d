/*
 * Records what code asks of the GUI, canvas and text interfaces as text lines in one log, and
 * feeds it prepared answers. One object serves the three interfaces, so lines from different
 * modules stand in the order the calls came. Canvas, group and renderer setters such as SetAlpha
 * log and store nothing, while getters such as GetAlpha read what the test put in fields. A test
 * fills labels and answers, calls InstallUIServices, runs the code, compares log, and calls
 * RemoveUIServices while the object still exists.
 */
#pragma once

// The GUI, canvas and text modules as tests see them: answers set by the test,
// requests kept as lines naming the objects by label. The fake GUI module
// builds on it.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UI/RectTransform.h"

namespace service_fakes
{
// Uses %g, so a value has at most six significant digits and no trailing zeros: 30.0f gives "30",
// 0.5 gives "0.5" and 1234567 gives "1.23457e+06". Expected log lines must be written in that
// form.
inline std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// No spaces between the parts, so {1, 2, 3.5, 4} reads "1,2,3.5,4" and stays one word of a log
// line.
inline std::string RectText(const Rectf& rect)
{
    return Number(rect.x) + "," + Number(rect.y) + "," + Number(rect.width) + "," + Number(rect.height);
}

// Keeps one char per UTF-16 unit, so text that a test looks for in the log should be ASCII.
inline std::string Utf8Of(const UTF16String& text)
{
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetData()[i]));
    return out;
}

// The class clears nothing by itself: log and the last-seen pointers run on until the test resets
// them.
class FakeUIServices : public IMGUIServices, public CanvasServices, public TextServices
{
public:
    // ---- Naming and the request log -----------------------------------------------

    std::string Name(const Object* object) const
    {
        // Null and an unknown object get different words, so a log line tells a missing argument
        // from one the test didn't label.
        if (object == nullptr)
            return "none";
        // The key is the object's address; find is used because the method is const and must not
        // add an entry.
        auto found = labels.find(object);
        return found != labels.end() ? found->second : "unlabelled";
    }
    void Log(const std::string& line) { log.push_back(line); }

    // Must be filled before the calls, as a label is looked up when the line is made; a label
    // added later leaves old lines at "unlabelled".
    std::map<const Object*, std::string> labels;
    std::vector<std::string> log;

    // ---- Immediate-mode GUI -------------------------------------------------------

    GUIState* GetCurrentGUIState() override { return hasGUIState ? &currentState : nullptr; }
    // Hands out displayState and not currentState, so SetCurrentEvent and Draw can tell by address
    // which of the two the code passed on. The index is logged but picks nothing: all displays
    // share one state.
    GUIState* GetGUIState(int32_t displayIndex) override
    {
        Log("GetGUIState " + std::to_string(displayIndex));
        return hasGUIState ? &displayState : nullptr;
    }
    void SetCurrentEvent(GUIState& state, InputEvent& event) override
    {
        // "display" means the state GetGUIState returns; currentState and any other state read as
        // "other".
        Log(std::string("SetCurrentEvent ") + (&state == &displayState ? "display" : "other") + " type " + std::to_string(event.type));
        // The address is kept, not a copy, so the event must still be alive when the test looks at
        // currentEvent.
        currentEvent = &event;
    }
    // Distinct from the stored type, so that the tests see which one came back.
    int32_t GetEventTypeForGUI(GUIState&, const InputEvent& event) override { return event.type + 100; }

    Object* GetGUIBlendMaterial() override { return blendMaterial; }
    Object* GetGUIBlitMaterial() override { return blitMaterial; }
    Object* GetDefaultSkin() override { return defaultSkin; }

    Rectf GetWindowRect(GUIState&, int32_t windowID) override
    {
        Log("GetWindowRect " + std::to_string(windowID));
        // The same rectangle for every window; MoveWindow logs its rectangle but doesn't change
        // this one.
        return windowRect;
    }
    void MoveWindow(GUIState&, int32_t windowID, const Rectf& rect) override
    {
        Log("MoveWindow " + std::to_string(windowID) + " " + RectText(rect));
    }

    // Converts nothing: the source is noted and the one temporaryContent is returned on each call,
    // so a second call hands out the same object as the first.
    GUIContent& ManagedGUIContentToTempNative(ScriptingObjectPtr managedContent) override
    {
        lastTemporaryContentSource = managedContent;
        return temporaryContent;
    }
    // Leaves native untouched and remembers its address, by which ContentName later recognises it.
    void ManagedGUIContentToNative(ScriptingObjectPtr managedContent, GUIContent& native) override
    {
        lastNativeContentSource = managedContent;
        lastNativeContent = &native;
    }

    // Goes by address, not by contents. Just the latest target of ManagedGUIContentToNative
    // counts: after converting into a first and then a second content, the second reads "native"
    // and the first "other".
    std::string ContentName(const GUIContent& content) const
    {
        if (&content == &temporaryContent)
            return "temporary";
        return &content == lastNativeContent ? "native" : "other";
    }
    std::string StyleName(const GUIStyleRecord& style) const { return style.name.c_str(); }

    void Draw(GUIState& state, GUIStyleRecord& style, const Rectf& position, GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) override
    {
        // The four flags are written as 0 or 1 without spaces, in the order hover, active, on,
        // keyboard focus, so hover and on alone give "1010".
        Log(std::string("Draw ") + (&state == &currentState ? "current " : "other ") + StyleName(style) + " " + RectText(position) + " " +
            ContentName(content) + " " + std::to_string(isHover) + std::to_string(isActive) + std::to_string(on) +
            std::to_string(hasKeyboardFocus));
    }
    void DrawWithControl(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t controlID, bool on) override
    {
        Log("DrawWithControl " + StyleName(style) + " " + RectText(position) + " " + ContentName(content) + " " +
            std::to_string(controlID) + " " + std::to_string(on));
    }
    void DrawCursor(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t positionInText,
                    const ColorRGBAf& cursorColor) override
    {
        // Of the colour, just red and alpha are logged, so a test that checks the colour must give
        // those two telling values.
        Log("DrawCursor " + StyleName(style) + " " + RectText(position) + " " + ContentName(content) + " " +
            std::to_string(positionInText) + " " + Number(cursorColor.r) + "," + Number(cursorColor.a));
    }
    void DrawWithTextSelection(GUIStyleRecord& style, GUIContent& content, const GUITextSelectionDraw& draw) override
    {
        // The range reads "2-5" for first 2 and last 5. One channel is logged per colour, green
        // for the cursor and blue for the selection. The five flags end the line, the composition
        // flag last.
        Log("DrawWithTextSelection " + StyleName(style) + " " + RectText(draw.position) + " " + ContentName(content) + " " +
            std::to_string(draw.firstPosition) + "-" + std::to_string(draw.lastPosition) + " " + Number(draw.cursorColor.g) + " " +
            Number(draw.selectionColor.b) + " " + std::to_string(draw.isHover) + std::to_string(draw.isActive) + std::to_string(draw.on) +
            std::to_string(draw.hasKeyboardFocus) + std::to_string(draw.drawSelectionAsComposition));
    }
    void SetMouseTooltip(GUIState&, const UTF16String& tooltip, const Rectf& screenRect) override
    {
        // The number at the end is the label the tooltip string itself carries, not a name from
        // labels.
        Log("SetMouseTooltip " + Utf8Of(tooltip) + " " + RectText(screenRect) + " label " + std::to_string(tooltip.GetLabel()));
    }
    Vector2f GetCursorPixelPosition(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t stringIndex) override
    {
        Log("GetCursorPixelPosition " + StyleName(style) + " " + RectText(position) + " " + ContentName(content) + " " +
            std::to_string(stringIndex));
        // Constant whatever the index; x and y differ, so swapping them on the way back would
        // show.
        return {1.5f, 2.5f};
    }
    int32_t GetCursorStringIndex(GUIStyleRecord& style, const Rectf& position, GUIContent& content, const Vector2f& pixelPosition) override
    {
        Log("GetCursorStringIndex " + StyleName(style) + " " + RectText(position) + " " + ContentName(content) + " " +
            Number(pixelPosition.x) + "," + Number(pixelPosition.y));
        // Doesn't depend on pixelPosition; a test checks the position in the log and the returned
        // index by this value.
        return 17;
    }
    int32_t GetNumCharactersThatFitWithinWidth(GUIStyleRecord& style, const UTF16String& text, float width) override
    {
        Log("GetNumCharactersThatFitWithinWidth " + StyleName(style) + " " + Utf8Of(text) + " " + Number(width));
        // Four even when the text is shorter, as nothing is measured.
        return 4;
    }
    Vector2f CalcSize(GUIStyleRecord& style, GUIContent& content) override
    {
        Log("CalcSize " + StyleName(style) + " " + ContentName(content));
        // Width and height differ from each other and from the pair CalcSizeWithConstraints gives,
        // so a result shows which method it came from.
        return {30.0f, 40.0f};
    }
    Vector2f CalcSizeWithConstraints(GUIStyleRecord& style, GUIContent& content, const Vector2f& constraints) override
    {
        Log("CalcSizeWithConstraints " + StyleName(style) + " " + ContentName(content) + " " + Number(constraints.x) + "," +
            Number(constraints.y));
        return {5.0f, 6.0f};
    }
    float CalcHeight(GUIStyleRecord& style, GUIContent& content, float width) override
    {
        Log("CalcHeight " + StyleName(style) + " " + ContentName(content) + " " + Number(width));
        return 12.0f;
    }
    void CalcMinMaxWidth(GUIStyleRecord& style, GUIContent& content, float& minWidth, float& maxWidth) override
    {
        Log("CalcMinMaxWidth " + StyleName(style) + " " + ContentName(content));
        // Both outputs are overwritten on every call, whatever the caller had in them.
        minWidth = 3.0f;
        maxWidth = 9.0f;
    }
    float GetLineHeight(GUIStyleRecord& style) override
    {
        Log("GetLineHeight " + StyleName(style));
        return 14.0f;
    }
    void SetDefaultFont(Object* font) override { Log("SetDefaultFont " + Name(font)); }
    float GetCursorFlashOffset() override { return cursorFlashOffset; }

    // False makes GetCurrentGUIState and GetGUIState return null, to try code without a GUI state;
    // GetGUIState still logs its line.
    bool hasGUIState = true;
    GUIState currentState;
    GUIState displayState;
    InputEvent* currentEvent = nullptr;
    Object* blendMaterial = nullptr;
    Object* blitMaterial = nullptr;
    Object* defaultSkin = nullptr;
    Rectf windowRect;
    GUIContent temporaryContent;
    ScriptingObjectPtr lastTemporaryContentSource = nullptr;
    ScriptingObjectPtr lastNativeContentSource = nullptr;
    // Null until the first conversion, so before it every content but the temporary one reads
    // "other".
    GUIContent* lastNativeContent = nullptr;
    float cursorFlashOffset = 0.0f;

    // ---- Canvases, groups and renderers -------------------------------------------

    // The fields of one canvas, group or renderer.
    struct Fields
    {
        // One struct serves all three kinds of object, and each kind uses just the members its own
        // getters read.
        Object* parentCanvas = nullptr;
        bool overrideSorting = false;
        int16_t sortingOrder = 0;
        float scaleFactor = 0.0f;
        float referencePixelsPerUnit = 0.0f;
        InstanceID worldCamera = 0;
        // Read for fonts, by GetFontMaterial, so fonts have entries in the map too.
        InstanceID material = 0;
        int32_t renderMode = 0;
        float alpha = 0.0f;
        // Answers GetPixelPerfect for a canvas, GetInteractable for a group and GetCull for a
        // renderer; an object passed as two of these gives both the same answer.
        bool flag = false;
        int32_t materialCount = 0;
        Object* canvas = nullptr;
        int32_t absoluteDepth = 0;
        uint16_t changeFlags = 0;
        ColorRGBAf color;
    };
    // The getters use operator[], so asking about an object the test never set up adds a default
    // entry and answers zero, false or null. The map's size is therefore no count of what the test
    // prepared.
    std::map<const Object*, Fields> fields;

    int32_t GetRenderMode(Object& canvas) override { return fields[&canvas].renderMode; }
    InstanceID GetWorldCamera(Object& canvas) override { return fields[&canvas].worldCamera; }
    // Leaves fields alone: after a call with 2, GetScaleFactor still gives what the test stored.
    void SetScaleFactor(Object& canvas, float value) override { Log("SetScaleFactor " + Name(&canvas) + " " + Number(value)); }
    void SetReferencePixelsPerUnit(Object& canvas, float value) override
    {
        Log("SetReferencePixelsPerUnit " + Name(&canvas) + " " + Number(value));
    }
    bool GetPixelPerfect(Object& canvas) override { return fields[&canvas].flag; }
    void SetOverrideSorting(Object& canvas, bool value) override
    {
        // std::to_string on a bool gives "1" or "0", not "true" or "false".
        Log("SetOverrideSorting " + Name(&canvas) + " " + std::to_string(value));
    }
    void SetSortingOrder(Object& canvas, int16_t order) override { Log("SetSortingOrder " + Name(&canvas) + " " + std::to_string(order)); }
    // The constants here, in GetSortingLayerID and in GetRenderOrder differ (3, 77 and 5), so a
    // result shows which getter was reached.
    int32_t GetTargetDisplay(Object&) override { return 3; }
    int32_t GetSortingLayerID(Object&) override { return 77; }
    void SetSortingLayerID(Object& canvas, int32_t id) override { Log("SetSortingLayerID " + Name(&canvas) + " " + std::to_string(id)); }
    Object* GetDefaultCanvasMaterial() override { return defaultCanvasMaterial; }
    Object* GetETC1SupportedCanvasMaterial() override { return etc1CanvasMaterial; }
    Object* GetParentCanvas(Object& canvas) override { return fields[&canvas].parentCanvas; }
    bool GetOverrideSorting(Object& canvas) override { return fields[&canvas].overrideSorting; }
    int16_t GetSortingOrder(Object& canvas) override { return fields[&canvas].sortingOrder; }
    float GetScaleFactor(Object& canvas) override { return fields[&canvas].scaleFactor; }
    float GetReferencePixelsPerUnit(Object& canvas) override { return fields[&canvas].referencePixelsPerUnit; }
    int32_t GetRenderOrder(Object&) override { return 5; }

    void SetAlpha(Object& group, float alpha) override { Log("SetAlpha " + Name(&group) + " " + Number(alpha)); }
    float GetAlpha(Object& group) override { return fields[&group].alpha; }
    bool GetInteractable(Object& group) override { return fields[&group].flag; }
    // This and GetIgnoreParentGroups give opposite constants and don't read fields, so the two
    // can't be mistaken for each other.
    bool GetBlocksRaycasts(Object&) override { return true; }
    bool GetIgnoreParentGroups(Object&) override { return false; }

    void SetColor(Object& renderer, const ColorRGBAf& color) override
    {
        // Logs all four channels; white at half alpha reads "1,1,1,0.5".
        Log("SetColor " + Name(&renderer) + " " + Number(color.r) + "," + Number(color.g) + "," + Number(color.b) + "," + Number(color.a));
    }
    ColorRGBAf GetColor(Object& renderer) override { return fields[&renderer].color; }
    void EnableRectClipping(Object& renderer, const Rectf& rect) override
    {
        Log("EnableRectClipping " + Name(&renderer) + " " + RectText(rect));
    }
    void DisableRectClipping(Object& renderer) override { Log("DisableRectClipping " + Name(&renderer)); }
    void SetHasPopInstruction(Object& renderer, bool value) override
    {
        Log("SetHasPopInstruction " + Name(&renderer) + " " + std::to_string(value));
    }
    void SetMaterialCount(Object& renderer, int32_t count) override
    {
        Log("SetMaterialCount " + Name(&renderer) + " " + std::to_string(count));
    }
    void SetMaterial(Object& renderer, Object* material, int32_t index) override
    {
        // A null material reads "none", so emptying slot 0 is visible as "none 0" at the end of
        // the line.
        Log("SetMaterial " + Name(&renderer) + " " + Name(material) + " " + std::to_string(index));
    }
    void SetPopMaterialCount(Object& renderer, int32_t count) override
    {
        Log("SetPopMaterialCount " + Name(&renderer) + " " + std::to_string(count));
    }
    void SetPopMaterial(Object& renderer, Object* material, int32_t index) override
    {
        Log("SetPopMaterial " + Name(&renderer) + " " + Name(material) + " " + std::to_string(index));
    }
    void SetTexture(Object& renderer, Object* texture) override { Log("SetTexture " + Name(&renderer) + " " + Name(texture)); }
    void SetAlphaTexture(Object& renderer, Object* texture) override { Log("SetAlphaTexture " + Name(&renderer) + " " + Name(texture)); }
    void SetMesh(Object& renderer, Object* mesh) override { Log("SetMesh " + Name(&renderer) + " " + Name(mesh)); }
    void Clear(Object& renderer) override { Log("Clear " + Name(&renderer)); }
    void SetCull(Object& renderer, bool cull) override { Log("SetCull " + Name(&renderer) + " " + std::to_string(cull)); }
    int32_t GetMaterialCount(Object& renderer) override { return fields[&renderer].materialCount; }
    bool GetCull(Object& renderer) override { return fields[&renderer].flag; }
    Object* GetCanvas(Object& renderer) override { return fields[&renderer].canvas; }
    int32_t GetAbsoluteDepth(Object& renderer) override { return fields[&renderer].absoluteDepth; }
    uint16_t GetChangeFlags(Object& renderer) override { return fields[&renderer].changeFlags; }

    bool RectangleContainsScreenPoint(UI::RectTransform* rectTransform, const Vector2f& screenPoint, Object* camera) override
    {
        Log("RectangleContainsScreenPoint " + Name(rectTransform) + " " + Number(screenPoint.x) + "," + Number(screenPoint.y) + " " +
            Name(camera));
        // True for every point and camera; the arguments are seen in the log line alone.
        return true;
    }
    Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Object* canvas) override
    {
        Log("PixelAdjustPoint " + Number(point.x) + "," + Number(point.y) + " " + Name(transform) + " " + Name(canvas));
        // Half a unit is added on each axis, so an adjusted point always differs from a small
        // input: {1, 2} becomes {1.5, 2.5}.
        return {point.x + 0.5f, point.y + 0.5f};
    }
    Rectf PixelAdjustRect(UI::RectTransform* rectTransform, Object* canvas) override
    {
        Log("PixelAdjustRect " + Name(rectTransform) + " " + Name(canvas));
        // Four different values, so each member of the result can be checked for its place.
        return {1.0f, 2.0f, 3.0f, 4.0f};
    }

    Object* defaultCanvasMaterial = nullptr;
    Object* etc1CanvasMaterial = nullptr;

    // ---- Text ----------------------------------------------------------------------

    InstanceID GetFontMaterial(Object& font) override { return fields[&font].material; }
    FontGlyphData* GetFontGlyphData(Object& font) override
    {
        // Uses find, not operator[], because a font without an entry must answer null and stay
        // that way. The pointer goes into the map's node, which doesn't move when other fonts are
        // added.
        auto found = glyphs.find(&font);
        return found != glyphs.end() ? &found->second : nullptr;
    }
    int32_t GetFontSize(Object&) override { return 21; }
    // Just 'A' is present, whatever the font, so a string such as "AB" meets both answers.
    bool HasCharacter(FontGlyphData&, int32_t character) override { return character == 'A'; }
    void SetTextMeshText(TextRenderingPrivate::TextMesh& textMesh, const EngineString& text) override
    {
        // The line begins with "SetText", not the method's full name; the quotes make an empty
        // text visible as ''.
        Log("SetText " + Name(&textMesh) + " '" + text.c_str() + "'");
    }
    void PopulateText(TextGeneratorRecord& record, const EngineString& text, FontGlyphData* glyphData, ColorRGBA32 color,
                      const TextGenerationSettings& settings, uint32_t& errors) override
    {
        const TextGenerationSettings& s = settings;
        // Logged before populate runs, so the line shows the request as it came. Missing glyph
        // data reads "none", otherwise its mode is given. Some flags are run together: rich text
        // without best fit reads "10".
        Log("Populate '" + std::string(text.c_str()) + "' glyphs " + (glyphData != nullptr ? std::to_string(glyphData->mode) : "none") +
            " colour " + std::to_string(color.r) + "," + std::to_string(color.g) + "," + std::to_string(color.b) + "," +
            std::to_string(color.a) + " settings " + std::to_string(s.fontSize) + " " + Number(s.lineSpacing) + " " +
            Number(s.scaleFactor) + " " + std::to_string(s.fontStyle) + " " + std::to_string(s.richText) +
            std::to_string(s.resizeTextForBestFit) + " " + std::to_string(s.resizeTextMinSize) + " " + std::to_string(s.resizeTextMaxSize) +
            " " + std::to_string(s.verticalOverflow) + " " + std::to_string(s.horizontalOverflow) + " " + std::to_string(s.updateBounds) +
            " " + std::to_string(s.textAnchor) + " " + Number(s.generationExtents.x) + "," + Number(s.generationExtents.y) + " " +
            Number(s.pivot.x) + "," + Number(s.pivot.y) + " " + std::to_string(s.generateOutOfBounds) + std::to_string(s.alignByGeometry));
        // Calling an empty std::function throws, so without a callback the record is left as it
        // came.
        if (populate)
            populate(record);
        // Written on each call, with or without a callback, so the caller's old value is replaced.
        errors = populateErrors;
    }

    std::map<const Object*, FontGlyphData> glyphs;
    // Does the text generation for the test: it gets the record to fill but sees neither the text
    // nor the settings.
    std::function<void(TextGeneratorRecord&)> populate;
    uint32_t populateErrors = 0;
};

// Installs the fake as the GUI, canvas and text pages; RemoveUIServices puts
// the defaults back.
inline void InstallUIServices(FakeUIServices& services)
{
    // All three setters get the address of the same object, so it must live until
    // RemoveUIServices.
    SetIMGUIServices(&services);
    SetCanvasServices(&services);
    SetTextServices(&services);
}

inline void RemoveUIServices()
{
    // Null goes to all three setters, so none is left with the fake's address once it is
    // destroyed.
    SetTextServices(nullptr);
    SetCanvasServices(nullptr);
    SetIMGUIServices(nullptr);
}
} // namespace service_fakes
