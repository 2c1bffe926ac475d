#pragma once

#include <bitset>
#include <cstdint>

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Text/RichText.h"

// The dynamic font atlas: characters a text is about to draw are rasterised,
// packed into square blocks of the font's 8-bit texture and uploaded, those
// side by side on a row of a block in one sub-rectangle. A full texture grows (height first when square), drops
// every cached character and rasterises again those of the request and of the
// current frame. Main thread.
namespace TextRendering
{
class Font;
class FaceSearch;
struct FontContent;
struct AtlasRect;
class FontAtlasUploads;

// True when every character the text needs at its tags' sizes and styles is
// in the atlas; always true for a font that is not dynamic.
bool EnsureCharactersInAtlas(FontContent& content, const char16_t* text, int32_t length, int32_t size, int32_t style,
                             const RichTextTagList* tags, float scale);
// The same for a set of ASCII characters (those below 32 skipped), marked as
// used this frame only when every one is in the atlas: one lookup a
// character rather than one a character of the text the set comes from.
// False, marking nothing, when one is missing or there is no texture yet,
// which EnsureCharactersInAtlas then handles.
bool MarkAsciiCharactersInAtlas(FontContent& content, const std::bitset<128>& characters, int32_t size, int32_t style, float scale);
// Rasterises, places, uploads and records one character; false when no block
// has room. A search of the content's names, when given, finds its face;
// uploads, when given, gathers the bitmap with its row's neighbours.
bool AddCharacterToTexture(FontContent& content, uint32_t ch, int32_t size, int32_t style, float scale, FaceSearch* search = nullptr,
                           FontAtlasUploads* uploads = nullptr);
void GrowDynamicFontTexture(FontContent& content, int32_t glyphSizeHint);
void ResetAtlasPacking(FontContent& content);
bool IsAtlasRectFree(const FontContent& content, const AtlasRect& rect);
void AddCharacterInfo(FontContent& content, const Rectf& uv, const Rectf& vert, uint32_t ch, bool flipped, int32_t size, int32_t style,
                      float advance, float scale);
// Flushes the text module's layout cache and rebuilds every 3D text mesh;
// nothing without the text module.
void RefreshAllTextMeshes();
void RebuildAllDynamicFonts();
// Tells managed code that the font's texture changed.
void InvokeFontTextureRebuilt(Font& font);
// How many characters of the text fit in the width at the size and style;
// -1 when one without an advance comes first.
int32_t CountCharactersWithinWidth(FontContent& content, const char16_t* text, int32_t length, int32_t size, int32_t style, float width);
// The largest side the atlas takes: the device's, at most 4096.
int32_t GetMaxFontTextureSize();
} // namespace TextRendering
