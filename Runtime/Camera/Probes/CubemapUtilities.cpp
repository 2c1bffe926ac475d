/*
 * Draws into cube render textures one quad per face and mip, to mix two cubes into a destination
 * or to blur a probe's mip chain between two cubes. Both entry points take a material from a
 * file-level slot and open a CubeDrawScope; DrawFaces then fills the property sheet and
 * DrawCubeFace sends it with the quad. The blur alternates between its two cubes, each mip reading
 * the one before it, so the mips must be drawn in rising order and copied across before either
 * cube holds the whole chain.
 */
#include "Runtime/Camera/Probes/CubemapUtilities.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Textures/RenderTexture.h"

// Entries 0 to 3 of a face belong to the quad corners (0,0), (1,0), (1,1) and (0,1). On face 0 the
// first two differ only in z, 1 then -1, so moving right across +X goes towards -Z.
const float kCubeFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

namespace
{
constexpr uint32_t kCubeMaterialHideFlags = 61;
// This is 1 - 1/65536. Each drawn face moves z another 1/65536 nearer, so within one run of z a
// later quad lies in front of the earlier ones.
constexpr float kFirstFaceDepth = 0.99998474f;
constexpr float kFaceDepthStep = 1.0f / 65536.0f;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kFilterTrilinear = 2;
constexpr uint32_t kClearColor = 1;

Material* s_BlendMaterial = nullptr;
Material* s_CopyMaterial = nullptr;
Material* s_BlurMaterial = nullptr;

Shader* FindCubeShader(const char* name)
{
    return GetShaderAssetHooks().FindShaderByName(name);
}

// Tile-based back ends keep the previous face's contents otherwise.
bool ClearsBeforeFaceDraw()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && (caps->gles.isPowerVROrMali || caps->gles.isAdrenoQuirk);
}

// The channels belong to the applied pass, so they are stored together with its material. Values
// kept on the material itself must be set before its first face, since later faces skip SetPass.
void UseMaterial(CubeDrawState& state, Material* material)
{
    if (state.material == material)
        return;
    state.material = material;
    state.channels = material->SetPass(0, GetDefaultPassContext(), 0);
}

// Save the matrices, an orthographic view of the unit square, the flip of
// the target; undone by the destructor, back to the default target.
class CubeDrawScope
{
public:
    // m_Matrices is initialised before the body replaces the projection, and is destroyed after
    // the destructor's body has run.
    CubeDrawScope(GfxDevice& device, const RenderTexture* target) : m_Device(device), m_Matrices(device)
    {
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        device.SetInvertProjectionMatrix(RenderTexture::NeedsProjectionFlip(target));
    }
    ~CubeDrawScope()
    {
        RenderTexture::SetActive(nullptr);
        (void)m_Device;
    }

private:
    GfxDevice& m_Device;
    DeviceMatricesState m_Matrices;
};

// The per-draw values of one face; the sheet is emptied after every face.
struct FaceValues
{
    // Null when the textures sit on the material itself, as in CubeBlend.
    const Texture* mainTex = nullptr;
    // The source mip to read, a float because the glossy resample asks for levels between two
    // mips.
    float level = 0.0f;
    bool blur = false;
    float texel = 0.0f;
};

// z is a reference so that its steps carry on through later calls. A face outside the mask neither
// draws nor moves z.
void DrawFaces(GfxDevice& device, CubeDrawState& state, Material* material, const FaceValues& values, RenderTexture* target, int32_t mip,
               uint32_t faceMask, float& z)
{
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    UseMaterial(state, material);
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        if (values.mainTex != nullptr)
            state.properties.SetTexture(names.mainTex.index, values.mainTex);
        state.properties.SetFloat(names.level.index, 0, values.level);
        if (values.blur)
        {
            state.properties.SetFloat(names.texel.index, 0, values.texel);
            state.properties.SetFloat(names.scale.index, 0, 1.0f);
            state.properties.SetFloat(names.radius.index, 0, 3.0f);
        }
        DrawCubeFace(device, state, target, mip, face, z);
        z -= kFaceDepthStep;
    }
}

// The shader counts only while the slot is empty: a kept material is returned as it is, whichever
// shader is passed.
Material* LoadMaterial(Material*& slot, Shader* shader)
{
    if (slot == nullptr)
        slot = Material::CreateMaterial(shader, kCubeMaterialHideFlags);
    return slot;
}

// Begins a frame when the device is outside one; ends only what it began.
class FrameScope
{
public:
    explicit FrameScope(GfxDevice& device) : m_Device(device)
    {
        if (!device.IsInsideFrame())
        {
            device.BeginFrame();
            m_Began = true;
            m_Valid = device.IsValidState();
        }
    }
    ~FrameScope()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    bool IsValid() const { return m_Valid; }

private:
    GfxDevice& m_Device;
    bool m_Began = false;
    bool m_Valid = true;
};
} // namespace

void DrawCubeFace(GfxDevice& device, CubeDrawState& state, RenderTexture* target, int32_t mip, int32_t face, float z)
{
    RenderTexture::SetActive(target, mip, face, 0, 0);
    if (ClearsBeforeFaceDraw())
        device.Clear(kClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    // The device gets a copy, so the sheet can be emptied at once and no value of this face
    // reaches the next.
    device.SetShaderPropertiesCopied(state.properties);
    state.properties.Clear(true);
    const float(*corners)[3] = kCubeFaceCorners[face];
    // Each direction is set before its vertex, as immediate mode attaches the current one. The
    // table's corners are walked 0, 3, 2, 1, which turns the winding round but keeps every
    // direction at its own corner.
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    device.ImmediateTexCoordAll(corners[0][0], corners[0][1], corners[0][2]);
    device.ImmediateVertex(0.0f, 0.0f, z);
    device.ImmediateTexCoordAll(corners[3][0], corners[3][1], corners[3][2]);
    device.ImmediateVertex(0.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corners[2][0], corners[2][1], corners[2][2]);
    device.ImmediateVertex(1.0f, 1.0f, z);
    device.ImmediateTexCoordAll(corners[1][0], corners[1][1], corners[1][2]);
    device.ImmediateVertex(1.0f, 0.0f, z);
    device.ImmediateEnd();
}

void UnloadCubemapMaterials()
{
    for (Material** slot : {&s_BlendMaterial, &s_CopyMaterial, &s_BlurMaterial})
    {
        if (*slot != nullptr)
            DestroySingleObject(*slot);
        *slot = nullptr;
    }
}

// With the same cube as both sources and t at 1, as the probe update calls it, the blend serves as
// a copy through the mips.
bool CubeBlend(Texture* sourceA, Texture* sourceB, RenderTexture* destination, float t)
{
    Shader* shader = FindCubeShader("Hidden/CubeBlend");
    if (shader == nullptr || destination == nullptr)
        return false;
    Material* material = LoadMaterial(s_BlendMaterial, shader);
    if (material == nullptr)
        return false;
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    material->SetTexture(names.texA.index, sourceA);
    material->SetTexture(names.texB.index, sourceB);
    material->SetFloat(names.value.index, std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubeDrawState state;
    {
        CubeDrawScope scope(device, destination);
        // A destination with one mip, or one that generates its own, needs only mip 0. Otherwise a
        // width of 128 gives sizes 128, 64 and so on down to 1, which are mips 0 to 7.
        const bool oneMip = !destination->GetUseMipMap() || destination->GetAutoGenerateMips();
        float z = kFirstFaceDepth;
        int32_t mip = 0;
        for (int32_t size = destination->GetWidth(); size > 0; size /= 2, ++mip)
        {
            FaceValues values;
            values.level = float(mip);
            // Every face at the same depth: the blend has no depth test.
            z = kFirstFaceDepth;
            DrawFaces(device, state, material, values, destination, mip, 63, z);
            if (oneMip)
                break;
        }
    }
    return true;
}

// For width 128 and mip 1 the roughness is 1/6, f is about 8.51 and k is 3, so the result is 2 +
// 0.51 / 8, about 2.06.
float GetGlossyResampleLevel(int32_t width, int32_t mip)
{
    if ((width >> mip) < 2)
        return 7.0f;
    // The roughness of mip i is i / 6, accumulated as the filter walks.
    float roughness = 0.0f;
    for (int32_t i = 1; i <= mip; ++i)
        roughness += 1.0f / 6.0f;
    const float f = std::pow(roughness, 1.9f) * 2.0f * float(width);
    if (f < 1.0f)
        return -1.0f;
    // k becomes the largest exponent with 2^k <= f, held at 8. From 256 on the level therefore
    // grows in a straight line from 7.
    int32_t k = 8;
    if (f < 256.0f)
    {
        k = 0;
        while (k + 1 < 8 && float(1 << (k + 1)) <= f)
            ++k;
    }
    const float power = float(1 << k);
    return float(k - 1) + (f - power) / power;
}

int32_t FilterReflectionCubemap(RenderTexture* cubeA, RenderTexture* cubeB, uint32_t flags, uint32_t faceMask, int32_t firstMip,
                                int32_t lastMip, bool finish)
{
    if (cubeA == nullptr || cubeB == nullptr)
        return -1;
    Shader* copyShader = FindCubeShader("Hidden/CubeCopy");
    Shader* blurShader = FindCubeShader("Hidden/CubeBlur");
    if (copyShader == nullptr || blurShader == nullptr)
        return -1;
    Material* copy = LoadMaterial(s_CopyMaterial, copyShader);
    Material* blur = LoadMaterial(s_BlurMaterial, blurShader);
    if (copy == nullptr || blur == nullptr)
        return -1;

    GfxDevice& device = GetGfxDevice();
    cubeA->SetFilterMode(kFilterPoint);
    cubeB->SetFilterMode(kFilterPoint);
    // Declared ahead of the draw scope, so the matrices are put back while the frame is still
    // open.
    FrameScope frame(device);
    const int32_t width = cubeA->GetWidth();
    const uint32_t first = uint32_t(firstMip);
    const uint32_t last = uint32_t(lastMip); // -1: no upper limit
    const bool distinct = cubeA != cubeB;
    int32_t result = 0;
    {
        CubeDrawState state;
        CubeDrawScope scope(device, cubeB);
        float z = kFirstFaceDepth;
        bool done = false;
        if (width >= 2)
        {
            for (uint32_t i = 1; (width >> i) > 0; ++i)
            {
                const float texel = 1.0f / float(width >> i);
                if (i <= last && i < first)
                {
                    // An even first mip reads B one level down, and that level may so far exist
                    // only in A. With flag bit 0 set the caller vouches that an earlier step left
                    // it in B.
                    if (distinct && i == first - 1 && (i & 1) != 0 && (flags & 1) == 0)
                        DrawFaces(device, state, copy, FaceValues{cubeA, float(i)}, cubeB, int32_t(i), faceMask, z);
                }
                if (i <= last && i >= first)
                {
                    // Even mips end in A, odd mips in B.
                    const bool even = (i & 1) == 0;
                    // The source is the cube that received mip i - 1 and the target is the other
                    // one, so with two distinct cubes no draw reads the texture it writes.
                    FaceValues values{even ? cubeB : cubeA, float(i - 1), true, texel};
                    DrawFaces(device, state, blur, values, even ? cubeA : cubeB, int32_t(i), faceMask, z);
                }
                // The last mip within the limit decides, so this is true only if the blur range
                // reached the 1-wide mip.
                if (i <= last)
                    done = (width >> i) == 1;
            }
        }
        if (done && finish)
        {
            // Fills the gaps the blur left in B. For width 128 and first mip 2, mips 0, 1, 2, 4
            // and 6 are copied, while 3, 5 and 7 were drawn there.
            for (uint32_t i = 0; (width >> i) > 0; ++i)
            {
                if (i < first || (i & 1) == 0)
                    DrawFaces(device, state, copy, FaceValues{cubeA, float(i)}, cubeB, int32_t(i), faceMask, z);
            }
            // The resample reads fractional levels, so B must blend between mips. A can be
            // overwritten now because B holds the whole chain.
            cubeB->SetFilterMode(kFilterTrilinear);
            for (int32_t i = 1; (width >> i) > 0; ++i)
                DrawFaces(device, state, copy, FaceValues{cubeB, GetGlossyResampleLevel(width, i)}, cubeA, i, faceMask, z);
            result = (faceMask & 32) != 0 ? 1 : 0;
        }
        else if (distinct && width >= 2)
        {
            // Without the finish, the odd mips drawn into B go back to A, so A also holds the mips
            // this step blurred.
            int32_t lastCopied = -1;
            for (uint32_t i = 1; (width >> i) > 0; i += 2)
            {
                if (i >= first && i <= last)
                {
                    DrawFaces(device, state, copy, FaceValues{cubeB, float(i)}, cubeA, int32_t(i), faceMask, z);
                    lastCopied = int32_t(i);
                }
            }
            result = (faceMask & 32) != 0 && lastCopied >= 0 && (width >> lastCopied) == 1 ? 1 : 0;
        }
    }
    if (result == 1)
        cubeA->SetFilterMode(kFilterTrilinear);
    return result;
}
