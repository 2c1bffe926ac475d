#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"

class Behaviour;
class Camera;
class Shader;
class MonoBehaviour;
class Object;
class RenderLoopContext;
class RenderTexture;
struct CameraShadowMapCache;

// The per-camera records that the render loops, shadows and intermediate
// renderers fill. Until those exist the camera creates and destroys them and
// they hold only what the camera itself keeps in them. Main thread.

// Calls one image effect with the source and destination render textures.
using ImageFilterCallback = void (*)(MonoBehaviour& behaviour, Object* source, Object* destination);

// One image effect of a camera: equal when the behaviour and the callback are.
struct ImageFilter
{
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;

    friend bool operator==(const ImageFilter& a, const ImageFilter& b) { return a.behaviour == b.behaviour && a.callback == b.callback; }
};

// The camera's render-loop object, one per camera for its whole life: the
// context of the render in progress, the temporary render textures the loops
// keep for the command buffers (slots indexed like their built-in targets),
// and the two image-filter lists, each in the order of the filters'
// components on their game object.
struct CameraRenderLoop
{
    static constexpr int32_t kTempTextureCount = 16;
    // Never stored: reading it answers the texture of the active colour surface.
    static constexpr int32_t kActiveTargetSlot = 1;

    RenderLoopContext* context = nullptr;
    RenderTexture* temporaryTextures[kTempTextureCount] = {};
    std::vector<ImageFilter> afterOpaqueFilters;
    std::vector<ImageFilter> afterEverythingFilters;
    // The image filters' two temporary textures of the render in progress
    // (tempA with depth, tempB colour only), and where the last chain left
    // its image (null: the back buffer).
    RenderTexture* imageEffectTextures[2] = {};
    RenderTexture* lastImageFilterTarget = nullptr;

    // Slots outside 0..15 and slot 1 store nothing.
    void SetTempTexture(int32_t slot, RenderTexture* texture);
    // Null outside 0..15.
    RenderTexture* GetTempTexture(int32_t index) const;
    // Returns the temporary textures to the pool and drops the context.
    void Cleanup();
    void EndRender() { Cleanup(); }
};

// What a camera's culling is asked for (CullingFlags).
struct CameraCullingParameters
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    int32_t cullingFlags = 0;
    uint64_t extensionSingleJob = 0;
    uint64_t extensionUserValue = 0;
};

enum CullingFlags : int32_t
{
    kCullEvenWhenDisabled = 1,
    kCullWithOcclusion = 2,
    kCullLightsAndShadows = 4,
    kCullStereo = 8,
};

// The camera events that command buffers attach to.
constexpr int32_t kCameraEventCount = 23;
