#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"

class Texture;
class Texture2D;
class Texture3D;

// The small textures every run has (white, black, grey, red, the flat normal
// map, ramps, light falloff, random rotations, dither masks, the specular
// table and one neutral default per texture dimension), made once after the
// graphics device exists and kept for the life of the process, bound to the
// device's built-in texture parameters and to the default bindings that stand
// in for unset texture properties. Main thread.

// Writes one pixel of a built-in texture; the pointer advances by the
// format's bytes per pixel, x fastest, row 0 first.
using BuiltinPixelGenerator = void (*)(Texture2D& texture, uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height);

// A 2D texture made from code (hide flags 125), its pixels written by the
// generator, then uploaded (mips rebuilt first when with mipmaps). The twin
// steps the pixel pointer by 2 bytes, for the 16-bit tables in format 9.
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelGenerator generator,
                                  int32_t colorSpace, bool withMipMaps);
Texture2D* CreateBuiltinTexture2D16(const char* name, int32_t width, int32_t height, int32_t format, BuiltinPixelGenerator generator,
                                    int32_t colorSpace, bool withMipMaps);

// An empty volume texture made from code as the built-in shapes are: awake,
// hide flags 61, named; null when the class cannot be made.
Texture3D* CreateTexture3DFromCode(const char* name);

// A Texture2D made from code, reset and awake, with those hide flags; null
// when the class cannot make one.
Texture2D* CreateTexture2DFromCode(uint32_t hideFlags);

// Makes the textures and binds them; a second call does nothing.
void CreateBuiltinTextures();
void CreateDitherMaskTextures();
void BindBuiltinTextureParams();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Texture* GetBlackCubeTexture();
TextureID GetBlackTextureID();
// The texture's handle, or the built-in black texture's for null.
TextureID GetTextureIDOrBlack(const Texture* texture);
TextureID GetBlackCubeTextureID();
// The neutral texture of a dimension (0 to 6), 0 when none was made.
TextureID GetDefaultTextureID(int32_t dimension);
// The default binding of a dimension; shaders reach it as GetDefaultTexEnv
// through the texture queries.
const ShaderTextureProperty& GetDefaultTexEnvRecord(int32_t dimension);

// The four constants with which shaders decode a texture's content by its
// usage mode.
void ComputeTextureDecodeValues(int32_t usageMode, bool linear, float out[4]);
void ComputeTextureDecodeValuesWithIntensity(int32_t usageMode, bool linear, int32_t activeColorSpace, float intensity, float out[4]);

// The random-rotation generator's state (x, y, z, w); for tests.
void GetRandomRotationState(uint32_t state[4]);
