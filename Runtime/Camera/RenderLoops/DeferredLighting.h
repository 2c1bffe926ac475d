#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct CulledLight;

// How the deferred paths draw one light's volume over the stencil the base
// passes wrote: non-background pixels of the layers the light reaches, and
// for a mixed light only objects whose lighting is not baked. A spot or point
// light between the near and far planes first marks the pixels inside its
// volume in the scratch bit.
struct DeferredLightPassStates
{
    // A full-screen quad instead of a mesh: directional lights, and lights
    // crossing both planes.
    bool asQuad = false;
    bool marksVolume = false;
    GfxRasterState raster{};
    GfxDepthState depth{};
    GfxStencilState stencil{};
    int32_t stencilReference = 0;
};

// The light's mode is its bake state: 0 real-time, 1 mixed; baked lights
// never reach the lighting pass.
DeferredLightPassStates ChooseDeferredLightPassStates(const CulledLight& light, uint32_t excludedLayerBits);

enum LightVolumeMesh : int32_t
{
    kLightVolumeQuad,
    kLightVolumePyramid,
    kLightVolumeIcosphere,
    kLightVolumeIcosahedron,
};
// The built-in meshes' names of the volumes, by LightVolumeMesh from the
// pyramid on.
extern const char* const kLightVolumeMeshNames[3];
// Points larger than a quarter of the screen's height take the finer sphere.
LightVolumeMesh ChooseLightVolumeMesh(const CulledLight& light, bool asQuad);
