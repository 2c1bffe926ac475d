#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Camera;
class GfxDevice;
class LightData;
class Material;
class Mesh;
class RenderLoopContext;
struct RenderSurfaceBase;
class RenderTexture;
struct LayerStencilTable;
struct ShaderPassContext;
struct Vector3f;
struct Vector4f;
class Matrix4x4f;
struct MinMaxAABB;
struct CachedShadowMap;
struct CameraShadowMapCache;
struct CullResults;
struct CulledLight;
struct CulledLightSet;
class ShadowMapJobHeader;

// One light the deferred paths draw, with its shadow map of this render: a
// map the camera's cache already holds, or the job that makes it; neither
// without shadows.
struct DeferredLightRecord
{
    const CulledLight* light = nullptr;
    ShadowMapJobHeader* jobHeader = nullptr;
    CachedShadowMap* cached = nullptr;
};
// The on-screen directional, spot and point lights in the set's order
// without the main light, which is drawn last from its own record.
struct DeferredLightRecords
{
    dynamic_array<DeferredLightRecord> lights{MemLabel::TempJobAlloc};
    DeferredLightRecord mainLight;
};
void BuildDeferredLightRecords(DeferredLightRecords& out, const CulledLightSet& activeLights, CullResults& results,
                               CameraShadowMapCache* shadowCache, const MinMaxAABB* receiverBounds, Camera* camera);
// Releases the job headers and empties the records.
void ReleaseDeferredLightRecords(DeferredLightRecords& records);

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

// Every submesh of the mesh under the matrix with the applied pass.
void DrawMeshSubmeshes(GfxDevice& device, Mesh& mesh, const Matrix4x4f& matrix, const uint32_t* pass);
// Looks the volume meshes up again where the mesh held is gone; a missing
// mesh draws nothing.
void LoadLightVolumeMeshes();
Mesh* GetLightVolumeMesh(LightVolumeMesh mesh);
// The light's volume with the applied pass (its vertex channels): a quad over
// the light's screen rectangle at the near plane under the full-screen
// projection the caller loaded, the pyramid around a spot, a sphere around a
// point light.
void DrawLightVolume(GfxDevice& device, Camera& camera, const CulledLight& light, const Vector3f& position, const Matrix4x4f& lightMatrix,
                     bool asQuad, const uint32_t* pass);
// "_LightTexture0": the light's cookie, else the render settings' default.
void SetLightCookie(const LightData& light, Material& material);

// Where and with what one deferred path draws its lights.
struct DeferredLightTarget
{
    // Takes the cookie, the attenuation texture and the shadow map.
    Material* material = nullptr;
    int32_t pass = 0;
    // The deferred shading material's blend follows the camera's range; the
    // legacy material has a pass per range instead.
    bool setsBlend = false;
    bool hdr = false;
    RenderSurfaceBase* lightBufferColor = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
    RenderTexture* lightBuffer = nullptr;
    // Some object the forward loop draws receives shadows: the maps made
    // here stay in the camera's cache for it.
    bool receiversInFallback = false;
};
// One light over the stencil: its keywords and values, the volume marking of
// a local light between the planes, then the light pass.
void RenderDeferredLight(RenderLoopContext& context, const DeferredLightRecord& record, const LayerStencilTable& layerStencil,
                         const Vector4f& fade, const DeferredLightTarget& target, ShaderPassContext& global);

// Every record's light, the main light's last, under the matrices each
// volume wants, between the camera's lighting events: "_CameraNormalsTexture"
// the normals given (when there are), wireframe off, the stencil disabled
// after, the light keywords reset.
void RenderDeferredLights(RenderLoopContext& context, const DeferredLightRecords& records, RenderTexture* normals,
                          const LayerStencilTable& layerStencil, const DeferredLightTarget& target, ShaderPassContext& global);
// Whether some record has a light to draw.
bool HasDeferredLights(const DeferredLightRecords& records);
