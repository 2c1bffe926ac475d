// The camera's conversions beside glm on the same matrices and viewport in the
// same run: Camera::ScreenPointToRay against two glm::unProject calls (the ray's
// two points) and Camera::WorldToScreenPoint against glm::project, each pair
// first checked to give the same answer, with the camera's integer pixel rect
// alone beside them (the camera checks its target on every call; glm is handed
// the viewport). The render
// manager's pass over 100 cameras with empty cull and render against a loop
// over a std::vector of the same 100 camera pointers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kCameraCount = 100;

struct CameraEngineForBenchmarks
{
    CameraEngineForBenchmarks()
    {
        InitializeEngineClasses();
        for (int i = 0; i < kCameraCount; ++i)
        {
            GameObject& holder = *CreateGameObjectWithName("Eye");
            holder.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, -10.0f));
            holder.GetTransform().SetRotation(Normalize(Quaternionf(0.1f, 0.2f, 0.05f, 0.97f)));
            Camera* camera = static_cast<Camera*>(AddComponentByName(holder, "Camera", nullptr));
            camera->SetDepth(static_cast<float>(i % 7));
            cameras.push_back(camera);
        }
    }
    ~CameraEngineForBenchmarks() { CleanupEngineClasses(); }
    std::vector<Camera*> cameras;
};

CameraEngineForBenchmarks& Engine()
{
    static CameraEngineForBenchmarks s_Engine;
    return s_Engine;
}

glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.GetPtr());
}

struct GlmView
{
    glm::mat4 view;
    glm::mat4 projection;
    glm::vec4 viewport;
};

GlmView GlmViewOf(Camera& camera)
{
    const RectInt r = camera.GetPixelRectInt();
    return {ToGlm(camera.GetWorldToCameraMatrix()), ToGlm(camera.GetProjectionMatrix()),
            glm::vec4(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width), static_cast<float>(r.height))};
}

// Both sides of a pair must give the same answer on the same matrices, or the
// ratio compares different work. The camera's depth is the distance along the
// view direction, the camera-space depth of glm's first product.
bool SameScreenPoints(Camera& camera)
{
    const GlmView v = GlmViewOf(camera);
    for (float z = 0.0f; z < 100.0f; z += 12.5f)
    {
        const Vector3f screen = camera.WorldToScreenPoint(Vector3f(3.0f, -1.0f, z));
        const glm::vec3 expected = glm::project(glm::vec3(3.0f, -1.0f, z), v.view, v.projection, v.viewport);
        const float depth = -(v.view * glm::vec4(3.0f, -1.0f, z, 1.0f)).z;
        if (std::fabs(screen.x - expected.x) > 1e-3f || std::fabs(screen.y - expected.y) > 1e-3f || std::fabs(screen.z - depth) > 1e-3f)
            return false;
    }
    return true;
}

bool SameRays(Camera& camera)
{
    const GlmView v = GlmViewOf(camera);
    for (float x = 0.0f; x < 1000.0f; x += 125.0f)
    {
        const Ray ray = camera.ScreenPointToRay(Vector2f(x, 300.0f));
        const glm::vec3 nearPoint = glm::unProject(glm::vec3(x, 300.0f, 0.0f), v.view, v.projection, v.viewport);
        const glm::vec3 farPoint = glm::unProject(glm::vec3(x, 300.0f, 1.0f), v.view, v.projection, v.viewport);
        const glm::vec3 direction = glm::normalize(farPoint - nearPoint);
        const Vector3f d = ray.m_Direction;
        const Vector3f o = ray.m_Origin;
        if (std::fabs(d.x - direction.x) > 1e-4f || std::fabs(d.y - direction.y) > 1e-4f || std::fabs(d.z - direction.z) > 1e-4f ||
            glm::length(glm::vec3(o.x, o.y, o.z) - nearPoint) > 1e-3f)
            return false;
    }
    return true;
}

void BM_CameraScreenPointToRay(benchmark::State& state)
{
    Camera& camera = *Engine().cameras[0];
    if (!SameRays(camera))
        state.SkipWithError("the camera's rays differ from glm::unProject's");
    float x = 0.0f;
    for (auto _ : state)
    {
        Ray ray = camera.ScreenPointToRay(Vector2f(x, 300.0f));
        benchmark::DoNotOptimize(ray);
        x = x < 1000.0f ? x + 1.0f : 0.0f;
    }
}
BENCHMARK(BM_CameraScreenPointToRay);

void BM_GlmUnProjectRay(benchmark::State& state)
{
    const GlmView v = GlmViewOf(*Engine().cameras[0]);
    float x = 0.0f;
    for (auto _ : state)
    {
        const glm::vec3 nearPoint = glm::unProject(glm::vec3(x, 300.0f, 0.0f), v.view, v.projection, v.viewport);
        const glm::vec3 farPoint = glm::unProject(glm::vec3(x, 300.0f, 1.0f), v.view, v.projection, v.viewport);
        glm::vec3 direction = glm::normalize(farPoint - nearPoint);
        benchmark::DoNotOptimize(direction);
        x = x < 1000.0f ? x + 1.0f : 0.0f;
    }
}
BENCHMARK(BM_GlmUnProjectRay);

void BM_CameraWorldToScreenPoint(benchmark::State& state)
{
    Camera& camera = *Engine().cameras[0];
    if (!SameScreenPoints(camera))
        state.SkipWithError("the camera's screen points differ from glm::project's");
    float z = 0.0f;
    for (auto _ : state)
    {
        Vector3f screen = camera.WorldToScreenPoint(Vector3f(3.0f, -1.0f, z));
        benchmark::DoNotOptimize(screen);
        z = z < 100.0f ? z + 0.5f : 0.0f;
    }
}
BENCHMARK(BM_CameraWorldToScreenPoint);

void BM_CameraPixelRectInt(benchmark::State& state)
{
    Camera& camera = *Engine().cameras[0];
    for (auto _ : state)
    {
        RectInt rect = camera.GetPixelRectInt();
        benchmark::DoNotOptimize(rect);
    }
}
BENCHMARK(BM_CameraPixelRectInt);

void BM_GlmProject(benchmark::State& state)
{
    const GlmView v = GlmViewOf(*Engine().cameras[0]);
    float z = 0.0f;
    for (auto _ : state)
    {
        glm::vec3 screen = glm::project(glm::vec3(3.0f, -1.0f, z), v.view, v.projection, v.viewport);
        benchmark::DoNotOptimize(screen);
        z = z < 100.0f ? z + 0.5f : 0.0f;
    }
}
BENCHMARK(BM_GlmProject);

void BM_RenderManagerPassOf100Cameras(benchmark::State& state)
{
    Engine();
    RenderManager& manager = GetRenderManager();
    for (auto _ : state)
        manager.RenderCameras(0);
}
BENCHMARK(BM_RenderManagerPassOf100Cameras);

// The peer: the same cameras' empty cull and render, from a plain vector.
void BM_VectorLoopOf100Cameras(benchmark::State& state)
{
    const std::vector<Camera*>& cameras = Engine().cameras;
    for (auto _ : state)
    {
        for (Camera* camera : cameras)
        {
            CullResults results;
            camera->Cull(results, 0);
            camera->UpdateVelocity();
            camera->Render(results, 4);
            camera->ClearIntermediateRenderers(0);
        }
    }
}
BENCHMARK(BM_VectorLoopOf100Cameras);
} // namespace

BENCHMARK_MAIN();
