#pragma once

#include <cstdint>

#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;

// GPU operations on cube render textures for the reflection probes: a blend
// of two cube maps into every face and mip of a destination, and the glossy
// filter of a rendered probe's mip chain in steps that time slicing can
// spread over frames. Each draws one full-face quad per (face, mip) with
// immediate geometry through the hidden "Hidden/CubeBlend", "Hidden/CubeCopy"
// and "Hidden/CubeBlur" shaders; their materials are made on first use and
// kept. Main thread, on the main-thread device.

// The material whose pass is applied, and the per-draw values of the next
// face; the pass is applied again only when the material changes.
struct CubeDrawState
{
    Material* material = nullptr;
    const uint32_t* channels = nullptr;
    ShaderPropertySheet properties{MemLabel::TempAlloc};
};

// Face order +X, -X, +Y, -Y, +Z, -Z; four corner directions per face.
extern const float kCubeFaceCorners[6][4][3];

// One quad over the whole face at depth z, its corners carrying the face's
// directions.
void DrawCubeFace(GfxDevice& device, CubeDrawState& state, RenderTexture* target, int32_t mip, int32_t face, float z);
// t is clamped to [0, 1]; false when the blend shader cannot be found.
bool CubeBlend(Texture* sourceA, Texture* sourceB, RenderTexture* destination, float t);
// Flags bit 0 skips the copy of the mip just below the first one. A mask bit
// per face; last mip -1 is no upper limit. -1 without both cubes or the
// shaders; 1 when the last face of the mask is complete, else 0.
int32_t FilterReflectionCubemap(RenderTexture* cubeA, RenderTexture* cubeB, uint32_t flags, uint32_t faceMask, int32_t firstMip,
                                int32_t lastMip, bool finish);
// Destroys the three materials; the next call makes them again (for a run
// whose shaders are replaced, such as the tests').
void UnloadCubemapMaterials();
// The source level the glossy resample reads for a mip of a width-w chain.
float GetGlossyResampleLevel(int32_t width, int32_t mip);
