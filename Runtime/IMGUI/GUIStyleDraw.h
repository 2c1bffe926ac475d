#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class UTF16String;
struct GUIContent;
struct GUIState;
struct GUIStyleRecord;
struct GUIStyleStateRecord;
namespace TextRendering
{
class Font;
class TextMeshGeneratorCacheEntry;
} // namespace TextRendering

// How a GUI style draws a control in the current GUI state and measures
// content for layout: backgrounds by interaction state with border slicing,
// text through the text module's layout cache, images beside the text, and
// the clip texture cutting away what lies outside the visible clip. Quads go
// through the camera page's DrawGUITexture. Main thread.
namespace GUIStyle
{
void Draw(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
          bool on, bool hasKeyboardFocus);
void DrawWithControl(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, int32_t controlID,
                     bool on);
void DrawWithTextSelection(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, bool isHover,
                           bool isActive, bool on, bool hasKeyboardFocus, bool drawAsComposition, int32_t first, int32_t last,
                           const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor);
void DrawCursor(const GUIStyleRecord& style, GUIState& state, const Rectf& position, const GUIContent& content, int32_t index,
                const ColorRGBAf& cursorColor);
const GUIStyleStateRecord& SelectStyleState(const GUIStyleRecord& style, const GUIState& state, bool hover, bool active, bool on,
                                            bool focus);
void DrawBackground(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIStyleStateRecord& styleState);
void DrawContent(const GUIStyleRecord& style, GUIState& state, const Rectf& r, const GUIContent& content,
                 const GUIStyleStateRecord& styleState);
void DrawText(const GUIStyleRecord& style, const Rectf& textRect, const TextRendering::TextMeshGeneratorCacheEntry& entry);
TextRendering::TextMeshGeneratorCacheEntry* GetTextLayout(const GUIStyleRecord& style, const GUIState& state, const Rectf& r,
                                                          const GUIContent& content);
TextRendering::TextMeshGeneratorCacheEntry* GetTextLayoutWithColor(const GUIStyleRecord& style, const GUIState& state, const Rectf& r,
                                                                   const GUIContent& content, ColorRGBA32 color);

Vector2f CalcSize(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content);
Vector2f CalcSizeWithConstraints(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, const Vector2f& limit);
float CalcHeight(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, float width);
void CalcMinMaxWidth(const GUIStyleRecord& style, const GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth);
float GetLineHeight(const GUIStyleRecord& style);
Vector2f GetCursorPixelPosition(const GUIStyleRecord& style, const GUIState& state, const Rectf& r, const GUIContent& content,
                                int32_t index);
int32_t GetCursorStringIndex(const GUIStyleRecord& style, const GUIState& state, const Rectf& r, const GUIContent& content,
                             const Vector2f& point);
int32_t GetNumCharactersThatFitWithinWidth(const GUIStyleRecord& style, const UTF16String& text, float width);
} // namespace GUIStyle

// Where image and text go inside a content rectangle.
struct GUIImageTextLayout
{
    Rectf imageRect;
    Rectf textRect;
    Vector2f total;
};
GUIImageTextLayout LayoutImageAndText(const Rectf& contentRect, Vector2f image, const Vector2f& text, int32_t imagePosition,
                                      int32_t alignment, const Vector2f& offset);
TextRendering::TextMeshGeneratorCacheEntry* RequestGUITextLayout(const Rectf& rect, const GUIContent& content, TextRendering::Font* font,
                                                                 int32_t alignment, bool wordWrap, bool richText, ColorRGBA32 color,
                                                                 int32_t fontSize, float glyphScale, int32_t fontStyle,
                                                                 int32_t imagePosition);
void DrawGUITextureWithBordersBlended(const Rectf& rect, Object* texture, const ColorRGBAf& color, int32_t left, int32_t right, int32_t top,
                                      int32_t bottom);

// Fills native content from managed content: text and tooltip borrow the
// managed characters; a null content warns "GUIContent is null. Use
// GUIContent.none." and gives empty content.
void ManagedGUIContentToNative(ScriptingObjectPtr managedContent, GUIContent& native);
// Into the process-wide temporary.
GUIContent& ManagedGUIContentToTempNative(ScriptingObjectPtr managedContent);
// Releases the temporaries' borrowed text.
void ClearGUIContentTemporaries();
