#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"

class Material;
class Texture2D;
struct GUIStyleRecord;
namespace TextRendering
{
class Font;
}

// The three hidden GUI materials, the 16 x 16 clip texture their shaders
// multiply alpha by, the font chain GUI text falls back on and the built-in
// skin. Each is made on first use and kept for the process. Main thread.

using GUITexturePixelFunction = void (*)(Texture2D& texture, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

Material* GetGUIBlitMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();
void EnsureGUIClipTexture();
// Null before EnsureGUIClipTexture.
Texture2D* GetGUIClipTexture();
Texture2D* CreateHiddenTexture2D(const char* name, int32_t width, int32_t height, int32_t format, GUITexturePixelFunction function,
                                 int32_t colorSpace, bool mipmaps);
void FillTexturePixels(Texture2D& texture, GUITexturePixelFunction function);
void GUIClipTexturePixel(Texture2D& texture, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

namespace GUIStyle
{
// The script default font; null clears it.
void SetDefaultFont(Object* font);
// The style's font, else the script default, else the built-in "Arial.ttf".
TextRendering::Font* GetCurrentFont(const GUIStyleRecord& style);
} // namespace GUIStyle

TextRendering::Font* GetBuiltinDefaultFont();
// Only index 0 is ever filled: "GameSkin/GameSkin.guiskin".
Object* GetBuiltinGUISkin(int32_t index);
namespace GUIUtility
{
Object* GetDefaultSkin();
} // namespace GUIUtility

// Forgets the cached objects (the engine destroys them); for clean-up.
void ForgetGUIMaterials();
