#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Material;
class RenderLoopContext;
class RenderTexture;
struct RenderSurfaceBase;
struct ReflectionProbeContext;
class GfxDevice;
class ShaderPropertySheet;
struct Rectf;
struct ShaderPassContext;

// The near-plane quad the deferred passes and the camera-motion pass draw:
// the viewport rectangle as one immediate quad under the full-screen
// orthographic projection, each corner's normal the camera-space point of
// that viewport position at the distance, from which shaders rebuild view
// rays.
void DrawNearPlaneQuad(GfxDevice& device, Camera& camera, const uint32_t* pass, const Rectf& rect, float distance);

// The states of a stencil-volume marking: no colour in target 0, no culling,
// depth tested without writes, and the scratch bit inverted where a face
// fails the depth test, so that a closed volume leaves it set exactly where
// the visible surface lies inside. Pixels of the excluded bits are left out.
struct StencilVolumeStates
{
    GfxBlendState blend{};
    GfxRasterState raster{};
    GfxDepthState depth{};
    GfxStencilState stencil{};
    int32_t reference = 0;
};
StencilVolumeStates MakeStencilVolumeStates(uint32_t excludedBits, uint32_t baseBits);
// Applies the stencil-write material's pass and those states, returning the
// pass's vertex channels (null without the material); the caller draws the
// volume, then ends it, which gives target 0 its colour back.
const uint32_t* BeginStencilVolume(GfxDevice& device, ShaderPassContext& context, uint32_t excludedBits, uint32_t baseBits);
void EndStencilVolume(GfxDevice& device);

// One visible probe as the reflections pass draws it.
struct DeferredReflectionProbe
{
    Vector3f center;
    Vector3f extents;
    float blendDistance;
    int32_t importance;
    int32_t textureID = 0;
    float decodeValues[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f};
    float boxProjection = 0.0f;
};
// Lower importance first; of equal importance the larger box first, so the
// smaller one blends over it.
bool DeferredReflectionProbeLess(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b);
// The blend value the probe's draw gets: never 0.
float DeferredReflectionBlendValue(float blendDistance);

// How a probe's volume is drawn for the camera.
struct DeferredReflectionDraw
{
    // Crossing both planes: a full-screen quad.
    bool asQuad = false;
    // Crossing neither: marked in the stencil first.
    bool marksVolume = false;
    // Crossing the near plane only (the camera is inside): back faces with
    // depth test greater.
    bool insideVolume = false;
    int32_t stencilReference = 0;
    uint8_t readMask = 0;
    uint8_t writeMask = 0;
    // Stencil operation of the probe draw: keep, or zero after a marking.
    uint8_t operation = 0;
};
DeferredReflectionDraw ChooseDeferredReflectionDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                    const Vector3f& viewDirection, float nearPlane, float farPlane);

// The probes of the scene's arrays in drawing order.
dynamic_array<DeferredReflectionProbe> SortedDeferredReflectionProbes(const ReflectionProbeContext& probes);

// The deferred reflections material (the graphics settings' second built-in
// shader, one pass at least), null when that setting's mode is 0 or it names
// no usable shader.
Material* GetDeferredReflectionsMaterial();
// The default reflection (unless the probes have none) and every probe,
// lowest importance first, into a pooled "Deferred Reflections" texture over
// the camera's depth and stencil; null, after the message, when the texture
// cannot be made.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, RenderSurfaceBase* cameraDepth, bool hdr);
// The reflections (none for null) into the light buffer: multiplied into an
// LDR one's encoding, added in HDR. Nothing with a one-pass material.
void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lightBuffer,
                                  RenderSurfaceBase* lightBufferColor, RenderSurfaceBase* cameraDepth, bool hdr);
