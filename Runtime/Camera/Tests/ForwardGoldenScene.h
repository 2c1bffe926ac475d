#pragma once

// The forward loop's golden scene, drawn the same way on any device: test
// nodes (quads under the test shaders baked from Fixtures/forward-shaders.txt,
// a base pass and a vertex-lit pass each, and a custom node under the built-in
// "Hidden/Internal-Colored" pass), cameras over the back buffer and the frame
// loop that renders them through DoRenderLoop. The device is started by the
// caller and installed as the main one; the caller's frame hooks begin a
// frame cleared to black and end it reading the back buffer back (rows from
// the bottom, RGBA).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/Object.h"

class Camera;
class Material;
class Shader;
class SharedMaterialData;

constexpr int32_t kForwardGoldenSide = 128;

class ForwardGoldenScene
{
public:
    struct FrameHooks
    {
        std::function<void()> beginBlackFrame;
        std::function<std::vector<uint8_t>()> endFrameReadingPixels;
    };
    struct FrameStats
    {
        int32_t setPasses;
        int32_t draws;
        int32_t batches;
    };
    // While it lives, the job system runs and the default pass context is
    // jobified: the forward loop splits its pass list into device jobs.
    struct JobifiedScope
    {
        JobifiedScope();
        ~JobifiedScope();
        JobifiedScope(const JobifiedScope&) = delete;
        JobifiedScope& operator=(const JobifiedScope&) = delete;
    };
    // A camera with the render path it draws with (1 forward, 0 vertex-lit).
    using CameraPaths = std::vector<std::pair<Camera*, int32_t>>;

    explicit ForwardGoldenScene(FrameHooks hooks);
    ~ForwardGoldenScene();
    ForwardGoldenScene(const ForwardGoldenScene&) = delete;
    ForwardGoldenScene& operator=(const ForwardGoldenScene&) = delete;

    // Loads the shaders from the built-in and the fixture bakes, makes the
    // materials and the scene; false with the reason when a shader is missing.
    bool Create(const char* builtinShaderFile, const char* forwardShaderFile, std::string& error);

    // 20 opaque quads at queue 2000 in two materials, one at 2450, a custom
    // node at 2000 and 10 overlapping transparent quads at 3000 with two
    // layering keys and their own depths; before them, when asked, a grid of
    // overlapping opaque quads at three depths and both opaque queues, whose
    // draw order shows where they overlap, left of the custom node's quad.
    void BuildScene(int32_t gridSide = 0);

    // A camera over the back buffer, destroyed with the scene.
    Camera& MakeCamera(const char* name, const Vector3f& position, bool orthographic, float depth);
    // The goldens' cameras: one orthographic camera over the whole scene,
    // cleared to the scene's background; and that one with a perspective
    // camera on the right half and a depth-only orthographic one over both.
    CameraPaths OrthographicCamera(int32_t path = 1);
    CameraPaths ThreeCameras();

    // One frame of the cameras' renders, in order, with the device's counts.
    std::vector<uint8_t> Frame(const CameraPaths& cameras, FrameStats& stats);

private:
    SharedMaterialData* MakeMaterial(Shader* shader, const ColorRGBAf& color);
    void AddQuad(float x, float y, float z, const ColorRGBA32& color, SharedMaterialData* material, int32_t queue, uint32_t layeringKey,
                 bool batched);
    void RenderCamera(Camera& camera, int32_t path);

    FrameHooks m_Hooks;
    Shader* m_Colored = nullptr;
    Shader* m_OpaqueShader = nullptr;
    Shader* m_TransparentShader = nullptr;
    SharedMaterialData* m_Opaque[2] = {};
    SharedMaterialData* m_Transparent = nullptr;
    std::vector<Material*> m_Materials;
    std::vector<SharedMaterialData*> m_Shared;
    std::vector<ColorRGBA32> m_Colors;
    std::vector<RenderNodeMaterial> m_Pairs;
    std::vector<RenderNode> m_Nodes;
    std::vector<InstanceID> m_Made;
    RenderNodeQueue m_Queue;
};
