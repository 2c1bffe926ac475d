#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Camera;
class Material;
class Shader;
class SharedMaterialData;

// The camera's motion-vector texture: a full-screen pass for the motion the
// camera alone causes, then the opaque objects that moved, carry their own
// last positions, are forced still or draw their own motion pass. Built on the
// rendering thread; device jobs only read the loop.

// Node flag bits the loop reads.
enum MotionVectorNodeFlags : uint32_t
{
    kNodeOwnLastPositions = 1u << 9,
    kNodeMotionVectorShift = 10,
    kNodeMotionVectorMask = 3u << kNodeMotionVectorShift,
};
// Transform-type bit of an odd negative scale.
constexpr int32_t kTransformOddNegativeScale = 1 << 2;

// Light mode of motion-vector passes.
constexpr int32_t kLightModeMotionVectors = 12;

// Colour format of the motion-vector texture: two half channels.
constexpr int32_t kMotionVectorTextureFormat = 13;

// Temporary texture slot of the camera's motion vectors.
constexpr int32_t kMotionVectorTextureSlot = 15;

struct MotionVectorEntry
{
    SharedMaterialData* material;
    Shader* shader;
    void* pass;
    int32_t passIndex;
    int32_t objectIndex;
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousWorldMatrix;
    Matrix4x4f nonJitteredViewProjection;
};

class MotionVectorRenderLoop : public ThreadSharedObject
{
public:
    MotionVectorRenderLoop(RenderLoopContext& context, SharedMaterialData* defaultMaterial);
    ~MotionVectorRenderLoop() override;

    void ExecuteJobs();

    RenderLoopContext* context;
    dynamic_array<RenderObjectEntry> objects;
    dynamic_array<MotionVectorEntry> entries;
    // One reference, released with the loop.
    SharedMaterialData* defaultMaterial;
};

// The built-in motion-vector shader is on, supported, and the device renders
// the texture's format.
bool IsMotionVectorRenderingSupported();
// This frame's view-projection without jitter, in the device's convention.
Matrix4x4f GetNonJitteredViewProjection(Camera& camera);

// Lists the loop's entries from its objects: what moved, carries its own last
// positions, is forced still, or has its own motion pass.
void BuildMotionVectorEntries(MotionVectorRenderLoop& loop, Shader& defaultShader, void* defaultPass, int32_t defaultPassIndex,
                              const Matrix4x4f& previousViewProjection, const Matrix4x4f& nonJitteredViewProjection);
// The whole step; nothing unless the camera asks for depth and motion
// vectors and the shader can draw them.
void RenderMotionVectors(RenderLoopContext& context);

// The material made from the built-in shader, kept across frames.
Material* GetMotionVectorMaterialForTests();
