/*
 * Draws the sky around a camera, either as six cube faces with one material pass each or as a unit
 * sphere drawn once per suitable pass. DrawSkybox sets the projection, the world matrix and the
 * sun vectors, then picks the path by the pass count of the active subshader. Both paths set a
 * material pass first and hand the channel mask it returns to DrawSkyboxBuffer, which builds the
 * vertex declaration and draws. The geometry sits in two cached device buffers that are filled on
 * first request and kept until ReleaseSkyboxBuffers, after which the next request builds them
 * again.
 */
#include "Runtime/Camera/Skybox.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Both vertex layouts carry these three attributes. They differ in the texture coordinate: two
// floats for the cube, three for the sphere, which needs a direction.
constexpr uint32_t kSkyboxChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr ChannelFormat kCubeFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};
constexpr ChannelFormat kSphereFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 3},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};
// Light modes a sphere pass may have: always, vertex, forward base.
constexpr int32_t kSphereLightModes[] = {0, 1, 4};

// Made on first use, for the life of the device (ReleaseSkyboxBuffers).
GfxBuffer* s_CubeBuffer = nullptr;
GfxBuffer* s_SphereBuffer = nullptr;
// Kept in step with s_SphereBuffer: zero whenever there is no buffer.
uint32_t s_SphereVertexCount = 0;

// Returns null when the device gives no buffer. The callers cache the result, so a null leaves the
// cache empty and the next request tries again.
GfxBuffer* UploadVertices(const void* data, size_t size)
{
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateBuffer(buffer, 0, 0, size, data, 0);
    return buffer;
}

// Normalizing pushes the midpoint out to the unit sphere, so cutting edges also rounds the shape.
// The two points must not be opposite each other, as their sum would have no direction.
Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

struct Triangle
{
    Vector3f p[3];
};

// Replaces each triangle by four: one at each corner and one in the middle. The vertex orders keep
// the parent's winding, so a culled face stays culled the same way.
void Subdivide(std::vector<Triangle>& triangles)
{
    std::vector<Triangle> next;
    next.reserve(triangles.size() * 4);
    for (const Triangle& t : triangles)
    {
        const Vector3f& a = t.p[0];
        const Vector3f& b = t.p[1];
        const Vector3f& c = t.p[2];
        const Vector3f ab = Midpoint(a, b);
        const Vector3f bc = Midpoint(b, c);
        const Vector3f ca = Midpoint(c, a);
        next.push_back({{a, ab, ca}});
        next.push_back({{ab, b, bc}});
        next.push_back({{bc, ca, ab}});
        next.push_back({{c, ca, bc}});
    }
    triangles.swap(next);
}

// Triangles near the horizon (every |y| at most the threshold) are cut into
// three: the small one at the vertex opposite the flattest edge, and the rest
// split along its shorter diagonal. Vertex order keeps the parent's facing.
void RefineHorizon(std::vector<Triangle>& triangles, float threshold)
{
    std::vector<Triangle> next;
    next.reserve(triangles.size() * 2);
    for (const Triangle& t : triangles)
    {
        // One vertex above the threshold is enough to keep a triangle whole: with a threshold of
        // 0.5, heights 0.1, 0.2 and 0.6 are copied unchanged.
        const float largest = std::max({std::fabs(t.p[0].y), std::fabs(t.p[1].y), std::fabs(t.p[2].y)});
        if (largest > threshold)
        {
            next.push_back(t);
            continue;
        }
        // The edge k is the one opposite vertex k.
        int32_t apex = 0;
        // Finds the edge with the least height difference, so the cut runs as level as possible.
        // Vertex heights 0, 0.1 and 0.4 give differences 0.3, 0.4 and 0.1 for edges 0, 1 and 2, so
        // vertex 2 becomes the apex. On a tie the lower index wins.
        float flattest = 0.0f;
        for (int32_t k = 0; k < 3; ++k)
        {
            const float difference = std::fabs(t.p[(k + 1) % 3].y - t.p[(k + 2) % 3].y);
            if (k == 0 || difference < flattest)
            {
                apex = k;
                flattest = difference;
            }
        }
        const Vector3f& v = t.p[apex];
        const Vector3f& a = t.p[(apex + 1) % 3];
        const Vector3f& b = t.p[(apex + 2) % 3];
        const Vector3f va = Midpoint(v, a);
        const Vector3f vb = Midpoint(v, b);
        next.push_back({{v, va, vb}});
        // What remains is the quad a, b, vb, va. Splitting it along the shorter diagonal avoids
        // the thinner slivers.
        if (SqrMagnitude(va - b) < SqrMagnitude(a - vb))
        {
            next.push_back({{va, a, b}});
            next.push_back({{va, b, vb}});
        }
        else
        {
            next.push_back({{va, a, vb}});
            next.push_back({{a, b, vb}});
        }
    }
    triangles.swap(next);
}

// A null buffer draws nothing, so callers may pass on a failed upload unchecked. The stride and
// formats must describe the same vertex struct, while channels is the mask returned by the pass
// that was just set.
void DrawSkyboxBuffer(GfxBuffer* buffer, uint32_t stride, uint32_t firstVertex, uint32_t vertexCount, const ChannelFormat* formats,
                      const uint32_t& channels)
{
    if (buffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexChannelLayout layout;
    BuildSingleStreamChannels(kSkyboxChannels, formats, layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(BuildDeclarationLayout(layout, channels));
    const VertexStreamSource stream{buffer, stride};
    DrawBuffersRange range{};
    range.topology = kPrimitiveTriangles;
    range.firstVertex = firstVertex;
    range.vertexCount = vertexCount;
    device.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}

const Quenlar::SubShader* ActiveSubShader(const Material& material)
{
    const Shader* shader = material.GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->GetActiveSubShader() : nullptr;
}
} // namespace

// clang-format off
const SkyboxCubeVertex kSkyboxCubeVertices[kSkyboxCubeVertexCount] = {
    {-1, 1, 1, kWhite, 0, 1}, {1, 1, 1, kWhite, 1, 1}, {1, -1, 1, kWhite, 1, 0},
    {-1, 1, 1, kWhite, 0, 1}, {1, -1, 1, kWhite, 1, 0}, {-1, -1, 1, kWhite, 0, 0},
    {1, 1, -1, kWhite, 0, 1}, {-1, 1, -1, kWhite, 1, 1}, {-1, -1, -1, kWhite, 1, 0},
    {1, 1, -1, kWhite, 0, 1}, {-1, -1, -1, kWhite, 1, 0}, {1, -1, -1, kWhite, 0, 0},
    {1, 1, 1, kWhite, 0, 1}, {1, 1, -1, kWhite, 1, 1}, {1, -1, -1, kWhite, 1, 0},
    {1, 1, 1, kWhite, 0, 1}, {1, -1, -1, kWhite, 1, 0}, {1, -1, 1, kWhite, 0, 0},
    {-1, 1, -1, kWhite, 0, 1}, {-1, 1, 1, kWhite, 1, 1}, {-1, -1, 1, kWhite, 1, 0},
    {-1, 1, -1, kWhite, 0, 1}, {-1, -1, 1, kWhite, 1, 0}, {-1, -1, -1, kWhite, 0, 0},
    {-1, 1, -1, kWhite, 0, 1}, {1, 1, -1, kWhite, 1, 1}, {1, 1, 1, kWhite, 1, 0},
    {-1, 1, -1, kWhite, 0, 1}, {1, 1, 1, kWhite, 1, 0}, {-1, 1, 1, kWhite, 0, 0},
    {-1, -1, 1, kWhite, 0, 1}, {1, -1, 1, kWhite, 1, 1}, {1, -1, -1, kWhite, 1, 0},
    {-1, -1, 1, kWhite, 0, 1}, {1, -1, -1, kWhite, 1, 0}, {-1, -1, -1, kWhite, 0, 0},
};
// clang-format on

void BuildSkySphereVertices(std::vector<SkySphereVertex>& out)
{
    // The start is an octahedron of eight unit-length corners' triangles. Three subdivisions give
    // 8 * 4 * 4 * 4 = 512 triangles.
    const Vector3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    std::vector<Triangle> triangles = {
        {{y, z, x}}, {{y, x, -z}}, {{y, -z, -x}}, {{y, -x, z}}, {{-y, x, z}}, {{-y, -z, x}}, {{-y, -x, -z}}, {{-y, z, -x}},
    };
    for (int32_t pass = 0; pass < 3; ++pass)
        Subdivide(triangles);
    RefineHorizon(triangles, 0.5f);
    // The second, narrower band works on the result of the first, so a triangle wholly within 0.25
    // of the horizon is cut twice, into as many as nine pieces.
    RefineHorizon(triangles, 0.25f);
    out.clear();
    out.reserve(triangles.size() * 3);
    // The list is unindexed, with three vertices per triangle. Every point has unit length, so the
    // position doubles as the direction used for the texture coordinate.
    for (const Triangle& t : triangles)
        for (const Vector3f& p : t.p)
            out.push_back(SkySphereVertex{p, kWhite, p});
}

GfxBuffer* GetSkyboxCubeBuffer()
{
    if (s_CubeBuffer == nullptr)
        s_CubeBuffer = UploadVertices(kSkyboxCubeVertices, sizeof(kSkyboxCubeVertices));
    return s_CubeBuffer;
}

GfxBuffer* GetSkySphereBuffer(uint32_t& vertexCount)
{
    if (s_SphereBuffer == nullptr)
    {
        std::vector<SkySphereVertex> vertices;
        BuildSkySphereVertices(vertices);
        s_SphereBuffer = UploadVertices(vertices.data(), vertices.size() * sizeof(SkySphereVertex));
        s_SphereVertexCount = s_SphereBuffer != nullptr ? uint32_t(vertices.size()) : 0;
    }
    vertexCount = s_SphereVertexCount;
    return s_SphereBuffer;
}

// The pointers are cleared even when the device is already gone, since a stale pointer would make
// the getters skip the rebuild.
void ReleaseSkyboxBuffers()
{
    if ((s_CubeBuffer != nullptr || s_SphereBuffer != nullptr) && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (s_CubeBuffer != nullptr)
            device.DeleteBuffer(s_CubeBuffer);
        if (s_SphereBuffer != nullptr)
            device.DeleteBuffer(s_SphereBuffer);
    }
    s_CubeBuffer = nullptr;
    s_SphereBuffer = nullptr;
    s_SphereVertexCount = 0;
}

void SetSkyboxSunProperties()
{
    GfxDevice& device = GetGfxDevice();
    // A light's colour comes with the light component; until then a sun
    // gives only its direction.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    const RenderSettings* settings = GetRenderSettings();
    const Object* sun = settings != nullptr ? settings->GetSun() : nullptr;
    // The sun is held as a plain object, so its type is checked before the cast. With no sun,
    // another type or a component without a game object, the default direction stays.
    if (sun != nullptr && sun->IsDerivedFrom(Korva::Component::GetClassRecordStatic()))
    {
        const auto& component = static_cast<const Korva::Component&>(*sun);
        if (component.GetGameObjectPtr() != nullptr)
            direction = component.GetGameObject().GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    }
    device.GetBuiltinVector(kBuiltinVectorLightColor0) = {0.0f, 0.0f, 0.0f, 0.0f};
    // The vector points against the sun's forward axis, that is, towards the light. The zero w
    // marks it as a direction, not a position.
    device.GetBuiltinVector(kBuiltinVectorWorldSpaceLightPos0) = {direction.x, direction.y, direction.z, 0.0f};
}

void DrawSkyboxFace(Material& material, int32_t face)
{
    const Shader* shader = material.GetShader();
    const uint32_t* channels = material.SetPass(face, GetDefaultPassContext(), shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    if (channels == nullptr)
        return;
    // The face number selects both the pass and the vertices: six per face, so face 2 starts at
    // vertex 12 and face 5 ends at the last of the 36. It must lie between 0 and 5.
    DrawSkyboxBuffer(GetSkyboxCubeBuffer(), sizeof(SkyboxCubeVertex), uint32_t(face) * 6u, 6u, kCubeFormats, *channels);
}

void DrawSkyboxSphere(Material& material)
{
    const Quenlar::SubShader* subShader = ActiveSubShader(material);
    if (subShader == nullptr)
        return;
    // Not null here, because ActiveSubShader finds a subshader only through the material's shader.
    const Shader* shader = material.GetShader();
    const int32_t subShaderIndex = shader->GetActiveSubShaderIndex();
    uint32_t vertexCount = 0;
    GfxBuffer* buffer = GetSkySphereBuffer(vertexCount);
    for (int32_t pass = 0; pass < subShader->m_PassCount; ++pass)
    {
        const int32_t lightMode = subShader->m_Passes[pass]->m_State.m_LightMode;
        if (std::find(std::begin(kSphereLightModes), std::end(kSphereLightModes), lightMode) == std::end(kSphereLightModes))
            continue;
        const uint32_t* channels = material.SetPass(pass, GetDefaultPassContext(), subShaderIndex);
        if (channels != nullptr)
            DrawSkyboxBuffer(buffer, sizeof(SkySphereVertex), 0, vertexCount, kSphereFormats, *channels);
    }
}

void DrawSkybox(Material* material, Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState saved(device);
    // No stereo rendering: the sky is a cube ten times the far distance
    // around the camera, under an infinite far plane.
    const float far = camera.GetFar();
    Matrix4x4f world;
    world.SetTranslate(camera.GetPosition());
    world.Scale(Vector3f(far * 10.0f, far * 10.0f, far * 10.0f));
    // A hundredth of the camera's near distance, for example 0.003 for 0.3; it also feeds the
    // depth terms below.
    const float nearDistance = camera.GetNear() * 0.01f;
    Matrix4x4f projection;
    // An orthographic camera starts from identity, but the entries written below still give it a
    // perspective divide.
    if (camera.GetOrthographic())
        projection.SetIdentity();
    else
        projection = camera.GetSkyboxProjectionMatrix(nearDistance);
    // For a point at distance d ahead, these terms give a depth of 0.999999 * d - 1.999999 *
    // nearDistance; with a perspective projection w is d. The ratio is -1 at nearDistance and
    // approaches 0.999999 far away, staying just below 1, so the huge sky is not cut off by the
    // far plane.
    projection.Get(2, 2) = -0.999999f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = nearDistance * -1.999999f;
    device.SetProjectionMatrix(projection);
    device.UpdateViewProjectionMatrix();
    device.SetWorldMatrix(world);
    SetSkyboxSunProperties();

    // May be null for a material without a usable shader. That case takes the sphere path, which
    // returns before drawing.
    const Quenlar::SubShader* subShader = ActiveSubShader(*material);
    // A six-pass shader is a six-sided sky; there is no single-pass-sky flag
    // in the shader system, so every six-pass shader draws its faces.
    if (subShader != nullptr && subShader->m_PassCount == 6)
    {
        for (int32_t face = 0; face < 6; ++face)
            DrawSkyboxFace(*material, face);
    }
    else
        DrawSkyboxSphere(*material);
}
