/*
 * Draws and measures GUI styles: it picks a style state, paints the background, lays out image and
 * text inside the padding and adds selection, cursor and composition marks. The Draw functions
 * first round the rectangle to whole units, then go through SelectStyleState, DrawBackground and
 * DrawContent in that order, so text ends up on top. Measuring and cursor queries go through
 * GetTextLayout, which requests layouts from the same text module as drawing does. Steps that
 * narrow the clip texture matrix set it back to the visible rectangle, because the next draw
 * inherits it.
 */
#include "Runtime/IMGUI/GUIStyleDraw.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/Viewport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
// Indices into a style's states. The four \"on\" entries repeat the order of the first four, so
// SelectStyleState can reach them by adding 4.
enum GUIStyleStateIndex : int32_t
{
    kStyleNormal = 0,
    kStyleHover,
    kStyleActive,
    kStyleFocused,
    kStyleOnNormal,
    kStyleOnHover,
    kStyleOnActive,
    kStyleOnFocused,
};
constexpr int32_t kStyleBorder = 0;
constexpr int32_t kStylePadding = 2;
constexpr int32_t kStyleOverflow = 3;
// Values of a style's imagePosition. LayoutImageAndText checks the range between kImageLeft and
// kTextOnly, so these two must stay the lowest and the highest.
constexpr int32_t kImageLeft = 0;
constexpr int32_t kImageAbove = 1;
constexpr int32_t kImageOnly = 2;
constexpr int32_t kTextOnly = 3;

Object* GUIStyleResolveTexture(InstanceID id)
{
    return id != 0 ? Object::IDToPointer(id) : nullptr;
}

// A state counts as present only if its background resolves to a live object; a text colour alone
// does not make it selectable.
bool GUIStyleStateExists(const GUIStyleStateRecord& s)
{
    return GUIStyleResolveTexture(s.background) != nullptr;
}

ColorRGBAf GUIStyleMultiply(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

ColorRGBAf GUIStyleHalfAlphaWhenDisabled(const GUIState& state, ColorRGBAf c)
{
    if (state.enabled == 0)
        c.a *= 0.5f;
    return c;
}

// The size is not clamped: a width of 10 with paddings of 6 and 6 gives -2.
Rectf GUIStyleContentRect(const GUIStyleRecord& style, const Rectf& r)
{
    const RectOffsetRecord& p = style.rectOffsets[kStylePadding];
    return Rectf{r.x + float(p.left), r.y + float(p.top), r.width - float(p.left) - float(p.right),
                 r.height - float(p.top) - float(p.bottom)};
}

Vector2f GUIStyleImageSize(Object* image)
{
    if (image == nullptr)
        return Vector2f(0.0f, 0.0f);
    TextureServices& textures = GetTextureServices();
    return Vector2f(float(textures.TextureGetDataWidth(*image)), float(textures.TextureGetDataHeight(*image)));
}

Vector2f GUIStyleEntrySize(const TextRendering::TextMeshGeneratorCacheEntry* entry)
{
    if (entry == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(entry->GetTextRect().width, entry->GetTextRect().height);
}

bool GUIStyleInside(const Rectf& r, const Vector2f& m)
{
    return r.x <= m.x && m.x < r.x + r.width && r.y <= m.y && m.y < r.y + r.height;
}

Vector2f GUIStyleMouse(const GUIState& state)
{
    return state.event != nullptr ? state.event->mousePosition : Vector2f(0.0f, 0.0f);
}

// Images are shrunk but not enlarged. A negative factor, which arises when text alone is larger
// than the space, becomes 0 and hides the image.
float GUIStyleScaleFactor(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

// Rounds to whole units, halves upwards: 33 scaled by 0.5 is 16.5 and becomes 17.
Vector2f GUIStyleScaled(const Vector2f& image, float f)
{
    return Vector2f(std::floor(image.x * f + 0.5f), std::floor(image.y * f + 0.5f));
}

// Uses the blend material, so the quad is cut by whichever clip texture matrix is in force at the
// time.
void GUIStyleDrawWhiteQuad(const Rectf& rect, const ColorRGBAf& color)
{
    Object* white = GetTextureServices().GetWhiteTexture();
    GetCameraServices().DrawGUITexture(rect, white, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, CameraServices::FromColorRGBAf(color),
                                       GetGUIBlendMaterial(), -1);
}

// The content rectangle the text decorations clip to; set as the clip
// texture's rectangle when the style clips.
Rectf GUIStyleDecorationClip(const GUIStyleRecord& style, const GUIState& state, const Rectf& r)
{
    // Starts from the whole visible rectangle, so a style that does not clip is not cut by an
    // earlier, narrower setting.
    SetGUIClipTextureMatrix(state.clip.visibleRect);
    Rectf cr = GUIStyleContentRect(style, r);
    if (style.clipping != 0)
    {
        Rectf clipped = RectIntersect(cr, state.clip.visibleRect);
        clipped.x += style.contentOffset.x + style.clipOffset.x;
        clipped.y += style.contentOffset.y + style.clipOffset.y;
        SetGUIClipTextureMatrix(clipped);
        cr = clipped;
    }
    return cr;
}

// GetCursorPixelPosition adds the clip offset for its callers; decorations are drawn without it,
// so it is taken off again here.
Vector2f GUIStyleCursorPoint(const GUIStyleRecord& style, const GUIState& state, const Rectf& r, const GUIContent& content, int32_t i)
{
    const Vector2f p = GUIStyle::GetCursorPixelPosition(style, state, r, content, i);
    return Vector2f(p.x - style.clipOffset.x, p.y - style.clipOffset.y);
}

void GUIStyleDrawSelectionAndCursor(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIContent& content, int32_t first,
                                    int32_t last, const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    if (state.enabled == 0)
        return;
    const float lh = GUIStyle::GetLineHeight(style);
    const Rectf cr = GUIStyleDecorationClip(style, state, r);
    // Equal indices mean a bare cursor; otherwise the two ends may come in either order and are
    // sorted with min and max.
    if (first == last)
    {
        Vector2f q = GUIStyleCursorPoint(style, state, r, content, first);
        // A cursor behind the last character would fall just outside a full field: with the right
        // edge at 100, it moves from 100 to 99 and stays visible.
        if (first == content.text.GetLength() && q.x >= r.x + r.width)
            q.x -= 1.0f;
        GUIStyleDrawWhiteQuad(Rectf{q.x, q.y, 1.0f, lh}, GUIStyleMultiply(cursorColor, state.color));
    }
    else
    {
        const ColorRGBAf color = GUIStyleMultiply(selectionColor, state.color);
        const Vector2f p0 = GUIStyleCursorPoint(style, state, r, content, std::min(first, last));
        const Vector2f p1 = GUIStyleCursorPoint(style, state, r, content, std::max(first, last));
        // Both ends on one line need a single quad. The extra unit of width covers the position of
        // the end cursor itself.
        if (p0.y == p1.y)
            GUIStyleDrawWhiteQuad(Rectf{p0.x, p0.y, p1.x - p0.x + 1.0f, lh}, color);
        else
        {
            // A selection over several lines is drawn as the rest of the first line, a full-width
            // band and the start of the last line. With line height 20, first line at 0 and last
            // at 60, the band runs from 20 to 60; for neighbouring lines its height is 0.
            GUIStyleDrawWhiteQuad(Rectf{p0.x, p0.y, cr.x + cr.width - p0.x, lh}, color);
            GUIStyleDrawWhiteQuad(Rectf{cr.x, p0.y + lh, cr.width, p1.y - p0.y - lh}, color);
            // When the selection ends at the very start of a line, nothing on that line is
            // selected and the last quad is left out.
            if (p1.x != cr.x)
                GUIStyleDrawWhiteQuad(Rectf{cr.x, p1.y, p1.x - cr.x + 1.0f, lh}, color);
        }
    }
    if (style.clipping != 0)
        SetGUIClipTextureMatrix(state.clip.visibleRect);
}

void GUIStyleDrawCompositionUnderline(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIContent& content, int32_t a,
                                      int32_t b, const GUIStyleStateRecord& styleState)
{
    if (state.enabled == 0)
        return;
    const float lh = GUIStyle::GetLineHeight(style);
    const Rectf cr = GUIStyleDecorationClip(style, state, r);
    const ColorRGBAf color = GUIStyleMultiply(GUIStyleMultiply(styleState.textColor, state.color), state.contentColor);
    const Vector2f p0 = GUIStyleCursorPoint(style, state, r, content, std::min(a, b));
    const Vector2f p1 = GUIStyleCursorPoint(style, state, r, content, std::max(a, b));
    // The thickness is 3% of the line height but at least one unit, and its lower edge sits at
    // 95%. A line height of 20 gives thickness 1 and an offset of 18.
    const float thickness = std::max(lh * 0.03f, 1.0f);
    const float dy = lh * 0.95f - thickness;
    float x = p0.x;
    float y = p0.y;
    // Underlines every line before the last out to the right edge. The tolerance of 0.01 keeps
    // rounding noise in the line positions from adding an extra line. With line height 20 and ends
    // at 0 and 40, the loop covers 0 and 20, and the quad after it covers 40.
    while (double(y) < double(p1.y) - 0.01)
    {
        GUIStyleDrawWhiteQuad(Rectf{x, y + dy, cr.x + cr.width - x + 1.0f, thickness}, color);
        y += std::ceil(lh);
        x = cr.x;
    }
    GUIStyleDrawWhiteQuad(Rectf{x, y + dy, p1.x - x + 1.0f, thickness}, color);
    if (style.clipping != 0)
        SetGUIClipTextureMatrix(state.clip.visibleRect);
}

// The managed content's field offsets, found once per class.
struct GUIContentFieldOffsets
{
    ScriptingClassPtr klass = nullptr;
    int32_t text = -1;
    int32_t image = -1;
    int32_t tooltip = -1;
};

GUIContentFieldOffsets& GUIContentOffsetsFor(ScriptingClassPtr klass)
{
    static GUIContentFieldOffsets s_Offsets;
    // Remembers one class only; a different class looks up all the fields again. A field that is
    // not found keeps the offset -1.
    if (s_Offsets.klass != klass)
    {
        auto offsetOf = [klass](const char* name)
        {
            ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
            return field != nullptr ? scripting_field_get_offset(field) : -1;
        };
        s_Offsets.klass = klass;
        s_Offsets.text = offsetOf("m_Text");
        s_Offsets.image = offsetOf("m_Image");
        s_Offsets.tooltip = offsetOf("m_TooltipText");
    }
    return s_Offsets;
}

// Reads the reference straight from the object's memory, so T must match the field's type. A
// missing field, marked by a negative offset, reads as null.
template <class T> T GUIContentFieldAt(ScriptingObjectPtr object, int32_t offset)
{
    if (offset < 0)
        return nullptr;
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}
} // namespace

namespace GUIStyle
{
// Later tests override earlier ones: hover, then focus, then active. A state without a live
// background is skipped, so the result falls back towards the normal state.
const GUIStyleStateRecord& SelectStyleState(const GUIStyleRecord& style, const GUIState& state, bool hover, bool active, bool on,
                                            bool focus)
{
    const int32_t base = on ? kStyleOnNormal : kStyleNormal;
    const GUIStyleStateRecord& normal = style.states[base + kStyleNormal];
    const GUIStyleStateRecord& hovered = style.states[base + kStyleHover];
    const GUIStyleStateRecord& activeState = style.states[base + kStyleActive];
    const GUIStyleStateRecord& focused = style.states[base + kStyleFocused];
    const GUIStyleStateRecord* s = nullptr;
    if (hover && GUIStyleStateExists(hovered))
        s = &hovered;
    // Focus without a focused background borrows the hover look, even when the mouse is elsewhere.
    if (focus)
    {
        if (GUIStyleStateExists(focused))
            s = &focused;
        else if (GUIStyleStateExists(hovered))
            s = &hovered;
    }
    // Active also needs hover, so a pressed control loses its pressed look while the mouse is
    // dragged off it.
    if (hover && active && GUIStyleStateExists(activeState))
        s = &activeState;
    if (!on)
    {
        if (state.enabled == 0)
            s = &normal;
        // The plain normal state is the last resort and is returned even without a background,
        // since its text colour is still needed.
        return s != nullptr && GUIStyleStateExists(*s) ? *s : normal;
    }
    // An \"on\" control that is disabled or has no better state uses the on-normal state, or the
    // plain normal one when that has no background.
    if (state.enabled == 0 || s == nullptr || !GUIStyleStateExists(*s))
        return GUIStyleStateExists(normal) ? normal : style.states[kStyleNormal];
    return *s;
}

void Draw(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
          bool on, bool hasKeyboardFocus)
{
    const float x = std::floor(position.x + 0.5f);
    const float y = std::floor(position.y + 0.5f);
    const float w = style.fixedWidth != 0.0f ? style.fixedWidth : position.width;
    const float h = style.fixedHeight != 0.0f ? style.fixedHeight : position.height;
    // The edges are rounded, not the size, so controls that touch before rounding still touch
    // after it. Position 10.4 with width 20.3 gives edges 10 and 31, hence width 21.
    const float right = std::floor(w + position.x + 0.5f);
    const float bottom = std::floor(h + position.y + 0.5f);
    const Rectf r{x, y, right - x, bottom - y};
    const Rectf& visible = state.clip.visibleRect;
    // Skips styles wholly above or below the visible area. Only the vertical axis is tested;
    // horizontal overflow is left to the clip texture.
    if (bottom < visible.y || y > visible.y + visible.height)
        return;
    const bool hoverAllowed = state.shared == nullptr || state.shared->hoverAllowed;
    const GUIStyleStateRecord& styleState = SelectStyleState(style, state, isHover && hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, styleState);
    DrawContent(style, state, r, content, styleState);
}

void DrawWithControl(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, int32_t id, bool on)
{
    const int32_t hot = state.shared != nullptr ? state.shared->hotControl : 0;
    const bool over = GUIStyleInside(position, GUIStyleMouse(state));
    const bool inside = state.clip.mouseInside != 0;
    // While some control is hot, others do not light up under the mouse; a hot control of 0 means
    // none is.
    const bool isHover = over && inside && (hot == id || hot == 0);
    if (over && inside)
        state.mouseOverGUI = 1;
    // Unlike hover, this does not ask whether the mouse is inside the clip, but SelectStyleState
    // shows the active look only together with hover.
    const bool isActive = hot == id && state.enabled != 0 && over;
    const bool hasKeyboardFocus = state.keyboardControl == id && state.enabled != 0 && state.keyboardFocusAllowed != 0;
    Draw(style, state, position, content, isHover, isActive, on, hasKeyboardFocus);
    if (content.tooltip.GetLength() > 0)
    {
        // The hot control keeps its tooltip even after the mouse has left it; otherwise the mouse
        // has to be over the control and inside the clip.
        if (hot == id || (over && inside))
            guistate::SetMouseTooltipText(state, content.tooltip);
        if (hasKeyboardFocus)
            guistate::SetKeyboardTooltipText(state, content.tooltip);
    }
}

void DrawWithTextSelection(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
                           bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition, int32_t first, int32_t last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor)
{
    const float w = style.fixedWidth != 0.0f ? style.fixedWidth : position.width;
    const float h = style.fixedHeight != 0.0f ? style.fixedHeight : position.height;
    // Here position and size are rounded separately, unlike in Draw: position 10.4 with width 20.3
    // gives width 20, not 21.
    const Rectf r{std::floor(position.x + 0.5f), std::floor(position.y + 0.5f), std::floor(w + 0.5f), std::floor(h + 0.5f)};
    const GUIStyleStateRecord& styleState = SelectStyleState(style, state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(style, state, r, styleState);
    // Decorations are drawn between background and content, so the characters stay readable on top
    // of the selection.
    if (hasKeyboardFocus)
    {
        if (drawAsComposition)
        {
            GUIStyleDrawCompositionUnderline(style, state, r, content, first, last, styleState);
            // Collapses the range, so the composed text gets an underline and a cursor instead of
            // a selection highlight.
            first = last;
        }
        GUIStyleDrawSelectionAndCursor(style, state, r, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(style, state, r, content, styleState);
}

void DrawCursor(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, int32_t index,
                const ColorRGBAf& cursorColor)
{
    if (state.enabled == 0)
        return;
    // Neither rounds the position nor sets the clip texture matrix, so the cursor is cut by
    // whatever rectangle an earlier draw left in force.
    const Vector2f q = GUIStyleCursorPoint(style, state, position, content, index);
    GUIStyleDrawWhiteQuad(Rectf{q.x, q.y, 1.0f, GetLineHeight(style)}, GUIStyleMultiply(cursorColor, state.color));
}

void DrawBackground(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIStyleStateRecord& styleState)
{
    // Set before the background test, so the matrix is valid for what follows even when the style
    // has no background.
    SetGUIClipTextureMatrix(state.clip.visibleRect);
    Object* background = GUIStyleResolveTexture(styleState.background);
    if (background == nullptr)
        return;
    const ColorRGBAf color = GUIStyleHalfAlphaWhenDisabled(state, GUIStyleMultiply(state.color, state.backgroundColor));
    const RectOffsetRecord& o = style.rectOffsets[kStyleOverflow];
    const RectOffsetRecord& b = style.rectOffsets[kStyleBorder];
    // The overflow enlarges the painted area only, not the layout: left 2 and right 3 turn a width
    // of 100 into 105, starting 2 further left.
    DrawGUITextureWithBordersBlended(
        Rectf{r.x - float(o.left), r.y - float(o.top), r.width + float(o.left + o.right), r.height + float(o.top + o.bottom)}, background,
        color, b.left, b.right, b.top, b.bottom);
}

void DrawContent(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIContent& content,
                 const GUIStyleStateRecord& styleState)
{
    // Images take only the GUI and content colours; the style state's text colour applies to text
    // alone. Both lose half their alpha while the GUI is disabled.
    const ColorRGBAf contentColor = GUIStyleHalfAlphaWhenDisabled(state, GUIStyleMultiply(state.color, state.contentColor));
    const ColorRGBAf textColor =
        GUIStyleHalfAlphaWhenDisabled(state, GUIStyleMultiply(styleState.textColor, GUIStyleMultiply(state.color, state.contentColor)));
    TextRendering::TextMeshGeneratorCacheEntry* entry = nullptr;
    // The colour is part of the layout request, which is why DrawText can set the material itself
    // to white.
    if (style.imagePosition != kImageOnly && content.text.GetLength() > 0)
        entry = GetTextLayoutWithColor(style, state, r, content, CameraServices::FromColorRGBAf(textColor));
    const Vector2f textSize = GUIStyleEntrySize(entry);
    Object* image = style.imagePosition != kTextOnly ? GUIStyleResolveTexture(content.image) : nullptr;
    const Vector2f imageSize = GUIStyleImageSize(image);
    const Rectf cr = GUIStyleContentRect(style, r);
    const GUIImageTextLayout layout =
        LayoutImageAndText(cr, imageSize, textSize, style.imagePosition, style.alignment, style.contentOffset);
    bool clipped = false;
    // The clip is narrowed only when the content is larger than its rectangle. Content that fits
    // is cut by the visible rectangle alone.
    if (style.clipping != 0 && (layout.total.x > cr.width || layout.total.y > cr.height))
    {
        const Rectf k = RectIntersect(Rectf{cr.x + style.contentOffset.x + style.clipOffset.x,
                                            cr.y + style.contentOffset.y + style.clipOffset.y, cr.width, cr.height},
                                      state.clip.visibleRect);
        // Leaves before the matrix is narrowed, so there is nothing to put back.
        if (k.width == 0.0f || k.height == 0.0f)
            return;
        SetGUIClipTextureMatrix(k);
        clipped = true;
    }
    else
        SetGUIClipTextureMatrix(state.clip.visibleRect);
    // A zero width is how LayoutImageAndText says that a part is not to be drawn.
    if (entry != nullptr && layout.textRect.width != 0.0f)
        DrawText(style, layout.textRect, *entry);
    if (layout.imageRect.width != 0.0f)
        DrawGUITextureWithBordersBlended(layout.imageRect, image, contentColor, 0, 0, 0, 0);
    if (clipped)
        SetGUIClipTextureMatrix(state.clip.visibleRect);
}

void DrawText(const GUIStyleRecord& style, const Rectf& textRect, const TextRendering::TextMeshGeneratorCacheEntry& entry)
{
    Mesh* mesh = entry.GetMesh();
    Material* material = GetGUITextMaterial();
    if (mesh == nullptr || material == nullptr || !IsGfxDevice())
        return;
    // The colour and texture set below must not reach other users of the same material data.
    material->UnshareMaterialData();
    static FastPropertyName s_Color;
    static FastPropertyName s_MainTex;
    if (!s_Color.IsValid())
        s_Color.Init("_Color");
    if (!s_MainTex.IsValid())
        s_MainTex.Init("_MainTex");
    material->SetColor(s_Color.index, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // One material serves every font, so the texture is set again on each draw.
    if (TextRendering::Font* font = GetCurrentFont(style))
        material->SetTexture(s_MainTex.index, Object::IDToPointer(font->GetTexture()));
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Vector2f origin = entry.GetAnchorOffset(textRect);
    // The text's place goes into the view matrix, so the cached mesh can be drawn anywhere without
    // being rebuilt. It can use the view because LoadGUIProjection folds the GUI matrix into the
    // projection.
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(0, 3) = origin.x;
    view.Get(1, 3) = origin.y;
    device.SetViewMatrix(view);
    for (int32_t pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const uint32_t* channels = material->SetPass(pass, GetDefaultPassContext(), 0);
        // A pass that yields no channels was not set up and is left out.
        if (channels != nullptr)
            DrawMeshWithMatrixDefault(*channels, *mesh, Matrix4x4f::identity, -1);
    }
    // Later draws rely on the view and world matrices, so both are put back after the last pass.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

TextRendering::TextMeshGeneratorCacheEntry* GetTextLayout(const GUIStyleRecord& style, const GUIState& state, const Rectf& r,
                                                          const GUIContent& content)
{
    // Measuring has no chosen state at hand, so it uses the normal state's text colour;
    // DrawContent requests its layout with the colour of the state it draws.
    const ColorRGBAf color = GUIStyleHalfAlphaWhenDisabled(
        state, GUIStyleMultiply(GUIStyleMultiply(state.color, state.contentColor), style.states[kStyleNormal].textColor));
    return GetTextLayoutWithColor(style, state, r, content, CameraServices::FromColorRGBAf(color));
}

TextRendering::TextMeshGeneratorCacheEntry* GetTextLayoutWithColor(const GUIStyleRecord& style, const GUIState& state, const Rectf& r,
                                                                   const GUIContent& content, ColorRGBA32 color)
{
    return RequestGUITextLayout(GUIStyleContentRect(style, r), content, GetCurrentFont(style), style.alignment, style.wordWrap != 0,
                                style.richText != 0, color, style.fontSize, state.pixelsPerPoint, style.fontStyle, style.imagePosition);
}

float GetLineHeight(const GUIStyleRecord& style)
{
    TextRendering::Font* font = GetCurrentFont(style);
    if (font == nullptr)
        return 0.0f;
    // Scales the font's spacing to the style's size, with the size capped at 500: size 24 with a
    // font made at 16 and spacing 18 gives 27. A size of 0 on either side means the font's own
    // spacing is used as it is.
    if (style.fontSize != 0 && font->GetFontSize() != 0)
        return float(std::min(style.fontSize, 500)) * font->GetLineSpacing() / float(font->GetFontSize());
    return font->GetLineSpacing();
}

Vector2f CalcSize(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content)
{
    return CalcSizeWithConstraints(style, state, content, Vector2f(0.0f, 0.0f));
}

// A limit of 0 on an axis means no limit. Limits shrink only the image, not the text, so the
// result can still exceed them.
Vector2f CalcSizeWithConstraints(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, const Vector2f& limit)
{
    if (style.fixedWidth != 0.0f && style.fixedHeight != 0.0f)
        return Vector2f(style.fixedWidth, style.fixedHeight);
    Vector2f text(0.0f, 0.0f);
    // The empty rectangle gives a wrap width of 0, the same value a style without word wrap
    // requests, so the text is measured unwrapped.
    if (content.text.GetLength() > 0 && style.imagePosition != kImageOnly)
        text = GUIStyleEntrySize(GetTextLayout(style, state, Rectf{}, content));
    Object* imageObject = style.imagePosition != kTextOnly ? GUIStyleResolveTexture(content.image) : nullptr;
    Vector2f image = GUIStyleImageSize(imageObject);
    Vector2f size(0.0f, 0.0f);
    auto limitByWidth0 = [&]
    {
        // The height is scaled first because the ratio needs the old width. With limit 100, text
        // 40 and an image of 120 x 60, the ratio is 0.5 and the image becomes 60 x 30.
        image.y *= (limit.x - text.x) / image.x;
        image.x = limit.x - text.x;
    };
    auto limitByHeight0 = [&]
    {
        image.x *= limit.y / image.y;
        image.y = limit.y;
    };
    switch (style.imagePosition)
    {
    case kImageLeft:
        if (image.x > 0.0f)
        {
            if (limit.y > 0.0f && image.y > limit.y)
            {
                // When both limits are exceeded, the image is fitted to the height if its height
                // ratio is the smaller one, otherwise to the width.
                if (limit.x > 0.0f && text.x + image.x > limit.x && !(limit.y / image.y < limit.x / image.x))
                    limitByWidth0();
                else
                    limitByHeight0();
            }
            else if (limit.x > 0.0f && text.x + image.x > limit.x)
                limitByWidth0();
        }
        size = Vector2f(text.x + image.x, std::max(text.y, image.y));
        break;
    case kImageAbove:
        if (image.y > 0.0f)
        {
            // The same fitting with the axes swapped: the text now takes away from the height, and
            // the image may use the full width.
            auto byWidth = [&]
            {
                image.y *= limit.x / image.x;
                image.x = limit.x;
            };
            auto byHeight = [&]
            {
                image.x *= (limit.y - text.y) / image.y;
                image.y = limit.y - text.y;
            };
            if (limit.y > 0.0f && text.y + image.y > limit.y)
            {
                if (limit.x > 0.0f && image.x > limit.x && !(limit.y / image.y < limit.x / image.x))
                    byWidth();
                else
                    byHeight();
            }
            else if (limit.x > 0.0f && image.x > limit.x)
                byWidth();
        }
        size = Vector2f(std::max(text.x, image.x), text.y + image.y);
        break;
    case kImageOnly:
        size = image;
        break;
    case kTextOnly:
        size = text;
        break;
    default:
        break;
    }
    // Content with neither image nor text still gets one line of height, so an empty text field
    // does not collapse to its padding.
    if (style.imagePosition != kImageOnly && imageObject == nullptr && content.text.GetLength() == 0)
        size.y = GetLineHeight(style);
    const RectOffsetRecord& p = style.rectOffsets[kStylePadding];
    size.x += float(p.left + p.right);
    size.y += float(p.top + p.bottom);
    // Applied after the padding, so a fixed size is the whole outer size.
    if (style.fixedWidth != 0.0f)
        size.x = style.fixedWidth;
    if (style.fixedHeight != 0.0f)
        size.y = style.fixedHeight;
    return size;
}

float CalcHeight(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, float width)
{
    if (style.fixedHeight != 0.0f)
        return style.fixedHeight;
    // The image counts with its natural height, not the size it may be shrunk to when drawn.
    const float ih = GUIStyleImageSize(GUIStyleResolveTexture(content.image)).y;
    // The width includes the padding, which GetTextLayout removes before wrapping: 200 with
    // paddings of 5 and 5 wraps at 190. The height of 1000 leaves room, so an image to the left is
    // mostly limited by the width when its share of the line is taken off.
    const float th = GUIStyleEntrySize(GetTextLayout(style, state, Rectf{0.0f, 0.0f, width, 1000.0f}, content)).y;
    float h = 0.0f;
    switch (style.imagePosition)
    {
    case kImageLeft:
        h = std::max(ih, th);
        break;
    case kImageAbove:
        h = ih + th;
        break;
    case kImageOnly:
        h = ih;
        break;
    case kTextOnly:
        h = th;
        break;
    default:
        break;
    }
    const RectOffsetRecord& p = style.rectOffsets[kStylePadding];
    return h + float(p.top + p.bottom);
}

void CalcMinMaxWidth(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (style.fixedWidth != 0.0f)
    {
        minWidth = maxWidth = style.fixedWidth;
        return;
    }
    TextRendering::ITextRendering* module = GetITextRendering();
    // Without the text module both outputs keep the values the caller gave them.
    if (module == nullptr)
        return;
    float w = 0.0f;
    if (TextRendering::Font* font = GetCurrentFont(style))
    {
        TextRendering::TextMeshSettings settings;
        settings.anchor = style.alignment;
        settings.alignment = 3;
        settings.richText = style.richText != 0;
        settings.snapToPixels = true;
        settings.wrapWidth = 0.0f;
        settings.tabSize = 16.0f;
        settings.lineSpacing = 1.0f;
        settings.glyphScale = state.pixelsPerPoint;
        settings.fontSize = style.fontSize;
        settings.fontStyle = style.fontStyle;
        w = module->GetTextMeshGenerator(content.text, *font, settings).GetTextRect().width;
    }
    maxWidth = w;
    // The text is measured unwrapped, which gives the largest useful width. A wrapping style may
    // shrink to 32, or to its own width if that is smaller.
    minWidth = style.wordWrap != 0 ? std::min(w, 32.0f) : w;
    if (Object* image = GUIStyleResolveTexture(content.image))
    {
        const float iw = GUIStyleImageSize(image).x;
        // An image alone replaces the text widths, one above the text sets a lower bound, and one
        // to the left adds to them. Wrapping text of 200 beside an image of 16 gives 48 and 216
        // before padding.
        switch (style.imagePosition)
        {
        case kImageOnly:
            minWidth = maxWidth = iw;
            break;
        case kImageAbove:
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
            break;
        case kImageLeft:
            minWidth += iw;
            maxWidth += iw;
            break;
        default:
            break;
        }
    }
    const RectOffsetRecord& p = style.rectOffsets[kStylePadding];
    minWidth += float(p.left + p.right);
    maxWidth += float(p.left + p.right);
}

Vector2f GetCursorPixelPosition(const GUIStyleRecord& style, const GUIState& state, const Rectf& r, const GUIContent& content,
                                int32_t index)
{
    TextRendering::TextMeshGeneratorCacheEntry* entry = GetTextLayout(style, state, r, content);
    TextRendering::ITextRendering* module = GetITextRendering();
    if (entry == nullptr || module == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Vector2f p = module->GetCursorPosition(*entry, GUIStyleContentRect(style, r), index);
    // The text module knows only the padded rectangle, so the style's offsets are added
    // afterwards. GetCursorStringIndex takes the same offsets off, which keeps the two functions
    // inverse to each other.
    return Vector2f(p.x + style.contentOffset.x + style.clipOffset.x, p.y + style.contentOffset.y + style.clipOffset.y);
}

int32_t GetCursorStringIndex(const GUIStyleRecord& style, const GUIState& state, const Rectf& r, const GUIContent& content,
                             const Vector2f& point)
{
    TextRendering::TextMeshGeneratorCacheEntry* entry = GetTextLayout(style, state, r, content);
    TextRendering::ITextRendering* module = GetITextRendering();
    if (entry == nullptr || module == nullptr)
        return 0;
    const Vector2f moved(point.x - style.contentOffset.x - style.clipOffset.x, point.y - style.contentOffset.y - style.clipOffset.y);
    return module->GetCursorIndexAtPosition(*entry, GUIStyleContentRect(style, r), moved);
}

int32_t GetNumCharactersThatFitWithinWidth(const GUIStyleRecord& style, const UTF16String& text, float width)
{
    TextRendering::ITextRendering* module = GetITextRendering();
    TextRendering::Font* font = GetCurrentFont(style);
    if (module == nullptr || font == nullptr)
        return 0;
    // The width given is the outer one, so the horizontal padding comes off before counting.
    const RectOffsetRecord& p = style.rectOffsets[kStylePadding];
    return module->CountCharactersWithinWidth(*font, text, style.fontSize, style.fontStyle, width - float(p.left) - float(p.right));
}
} // namespace GUIStyle

// Shrinks the image to the room available, aligns the combined block inside cr, then places each
// part within that block. Parts without width keep the rectangle they were default-constructed
// with.
GUIImageTextLayout LayoutImageAndText(const Rectf& cr, Vector2f image, const Vector2f& text, int32_t position, int32_t alignment,
                                      const Vector2f& offset)
{
    GUIImageTextLayout out;
    Vector2f total(0.0f, 0.0f);
    switch (position)
    {
    case kImageLeft:
        // The image gets what the text leaves over. In 100 x 20 with text 60 x 15, an image of 80
        // x 40 has factor 0.5 on both axes and becomes 40 x 20, so the block fills 100 x 20
        // exactly. The width test avoids dividing by an empty image.
        if (image.x > 0.0f)
            image = GUIStyleScaled(image, GUIStyleScaleFactor(std::min((cr.width - text.x) / image.x, cr.height / image.y)));
        total = Vector2f(image.x + text.x, std::max(image.y, text.y));
        break;
    case kImageAbove:
        if (image.x > 0.0f)
            image = GUIStyleScaled(image, GUIStyleScaleFactor(std::min(cr.width / image.x, (cr.height - text.y) / image.y)));
        total = Vector2f(std::max(image.x, text.x), image.y + text.y);
        break;
    case kImageOnly:
        if (image.x > 0.0f)
            image = GUIStyleScaled(image, std::min({cr.width / image.x, cr.height / image.y, 1.0f}));
        total = image;
        break;
    case kTextOnly:
        total = text;
        break;
    default:
        break;
    }
    out.total = total;
    if (position < kImageLeft || position > kTextOnly)
        return out;
    static const float kFractions[3] = {0.0f, 0.5f, 1.0f};
    const bool known = alignment >= 0 && alignment <= 8;
    // Alignments run row by row over a 3 x 3 grid: the remainder is the column and the quotient
    // the row. Alignment 5 gives 1.0 across and 0.5 down, the right edge at middle height. Values
    // outside 0 to 8 count as top left.
    const float h = known ? kFractions[alignment % 3] : 0.0f;
    const float v = known ? kFractions[alignment / 3] : 0.0f;
    // The free space may be negative, and a centred block then sticks out on both sides: total 120
    // in a width of 100 starts 10 to the left.
    const float x = std::floor(offset.x + cr.x + h * (cr.width - total.x) + 0.5f);
    const float y = std::floor(offset.y + cr.y + v * (cr.height - total.y) + 0.5f);
    switch (position)
    {
    case kImageLeft:
        if (image.x > 0.0f)
            out.imageRect = Rectf{x, y + (total.y - image.y) * 0.5f, image.x, image.y};
        // One unit separates image and text. It is not part of the total, so the text can end one
        // unit beyond the aligned block.
        if (text.x > 0.0f)
            out.textRect = Rectf{image.x > 0.0f ? x + image.x + 1.0f : x, y + (total.y - text.y) * 0.5f, text.x, text.y};
        break;
    case kImageAbove:
    case kImageOnly:
        // Image and text are each centred on the wider of the two. For an image alone the total is
        // the image itself, so this leaves x as it was.
        if (image.x > 0.0f)
            out.imageRect = Rectf{std::floor(x + (total.x - image.x) * 0.5f + 0.5f), y, image.x, image.y};
        if (position == kImageAbove && text.x > 0.0f)
            out.textRect = Rectf{std::floor(x + (total.x - text.x) * 0.5f + 0.5f), y + image.y, text.x, text.y};
        break;
    case kTextOnly:
        if (text.x > 0.0f)
            out.textRect = Rectf{x, y, text.x, text.y};
        break;
    default:
        break;
    }
    return out;
}

TextRendering::TextMeshGeneratorCacheEntry* RequestGUITextLayout(const Rectf& rect, const GUIContent& content, TextRendering::Font* font,
                                                                 int32_t alignment, bool wordWrap, bool richText, ColorRGBA32 color,
                                                                 int32_t fontSize, float glyphScale, int32_t fontStyle,
                                                                 int32_t imagePosition)
{
    TextRendering::ITextRendering* module = GetITextRendering();
    if (module == nullptr || font == nullptr)
        return nullptr;
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        // A wrapping style that shows only its image needs no text layout.
        if (imagePosition == kImageOnly)
            return nullptr;
        wrapWidth = rect.width;
        if (imagePosition == kImageLeft)
        {
            if (Object* image = GUIStyleResolveTexture(content.image))
            {
                const Vector2f size = GUIStyleImageSize(image);
                if (size.x > 0.0f && size.y > 0.0f)
                {
                    // Takes off the width the image will have once fitted to the rectangle. In 200
                    // x 20 an image of 40 x 40 is halved to 20, leaving 180 for wrapping.
                    const float f = GUIStyleScaleFactor(std::min(rect.width / size.x, rect.height / size.y));
                    wrapWidth -= std::floor(size.x * f + 0.5f);
                }
            }
        }
    }
    TextRendering::TextMeshSettings settings;
    settings.anchor = alignment;
    settings.alignment = 3;
    settings.richText = richText;
    settings.snapToPixels = true;
    settings.color = color;
    settings.wrapWidth = wrapWidth;
    settings.tabSize = 16.0f;
    settings.lineSpacing = 1.0f;
    settings.glyphScale = glyphScale;
    settings.fontSize = fontSize;
    settings.fontStyle = fontStyle;
    // Points at the module's own entry, so callers must not free it.
    return &module->GetTextMeshGenerator(content.text, *font, settings);
}

void DrawGUITextureWithBordersBlended(const Rectf& rect, Object* texture, const ColorRGBAf& color, int32_t left, int32_t right, int32_t top,
                                      int32_t bottom)
{
    GetCameraServices().DrawGUITexture(rect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, left, right, top, bottom,
                                       CameraServices::FromColorRGBAf(color), GetGUIBlendMaterial(), -1);
}

// Fills an existing native record from the managed object. Null content is reported and clears
// text, tooltip and image, so nothing from an earlier use of the record shows through.
void ManagedGUIContentToNative(ScriptingObjectPtr managed, GUIContent& native)
{
    if (managed == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        native.text.BorrowManagedString(nullptr);
        native.tooltip.BorrowManagedString(nullptr);
        native.image = 0;
        return;
    }
    const GUIContentFieldOffsets& offsets = GUIContentOffsetsFor(scripting_object_get_class(managed));
    native.text.BorrowManagedString(GUIContentFieldAt<ScriptingStringPtr>(managed, offsets.text));
    native.tooltip.BorrowManagedString(GUIContentFieldAt<ScriptingStringPtr>(managed, offsets.tooltip));
    ScriptingObjectPtr image = GUIContentFieldAt<ScriptingObjectPtr>(managed, offsets.image);
    // A managed image whose native object is gone gives ID 0, which draws as no image.
    Object* texture = image != nullptr ? GetCachedPtrFromScriptingWrapper(image) : nullptr;
    native.image = texture != nullptr ? texture->GetInstanceID() : 0;
}

GUIContent& ManagedGUIContentToTempNative(ScriptingObjectPtr managed)
{
    // One record is reused by every call, so the returned reference holds its content only until
    // the next conversion; two contents cannot be held this way at once.
    static GUIContent s_Temporary;
    ManagedGUIContentToNative(managed, s_Temporary);
    return s_Temporary;
}
