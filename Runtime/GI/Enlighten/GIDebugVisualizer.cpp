/*
 * Draws the GI data of one renderer's system over a rendered camera: the renderer's bounds, a
 * texture built from the system's data, and the mesh's UV layout on top. OnCameraRendered drives
 * it, first moving to another renderer when cycling is due, then rebuilding the texture if its key
 * has changed, then drawing. The selection, the built texture and its key live in a state object
 * kept outside the visualizer, while the debug materials are shared by all drawing here.
 * DrawGIDebugTexture sets up a unit-square projection that the quad and the UV layout both depend
 * on, and puts the device state back afterwards.
 */
#include "Runtime/GI/Enlighten/GIDebugVisualizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Time/RealClock.h"

namespace
{
constexpr uint32_t kDebugHideFlags = 61;
const ColorRGBAf kBoxColour(0.490196f, 0.690196f, 0.980392f, 0.372549f);
const ColorRGBAf kFrameColour(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kUnscaledFrameColour(0.949020f, 0.721569f, 0.266667f, 1.0f);

int32_t DebugPropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// One hidden material per debug shader, made on first use and kept; made again
// when the name finds another shader.
struct DebugMaterial
{
    const char* shaderName;
    // Identifiers rather than pointers, so a shader or material destroyed elsewhere is noticed on
    // the next lookup instead of being used.
    InstanceID shader = 0;
    InstanceID material = 0;
};

DebugMaterial s_TextureUV{"Hidden/GIDebug/TextureUV"};
DebugMaterial s_UnlitColor{"Unlit/Color"};
DebugMaterial s_UVsAsPositions{"Hidden/GIDebug/UV1sAsPositions"};

// Returns the cached material only if it still exists and was made from the shader the name finds
// now. Otherwise the old one is destroyed and replaced. If creation fails, the identifier is
// stored as 0 and the next call tries again. Callers must accept null, which also covers a shader
// that is not found.
Material* GetDebugMaterial(DebugMaterial& entry)
{
    Shader* shader = GetShaderAssetHooks().FindShaderByName(entry.shaderName);
    if (shader == nullptr)
        return nullptr;
    auto* material = static_cast<Material*>(Object::IDToPointer(entry.material));
    if (material != nullptr && entry.shader == shader->GetInstanceID())
        return material;
    if (material != nullptr)
        DestroySingleObject(material);
    material = Material::CreateMaterial(shader, kDebugHideFlags);
    entry.shader = shader->GetInstanceID();
    entry.material = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Applies the material's first pass; the vertex channels or null.
const uint32_t* ApplyFirstPass(Material& material)
{
    // Null means nothing may be drawn. The channels returned otherwise are needed by
    // DrawMeshSubmesh; the immediate-mode callers only test for null.
    const Shader* shader = material.GetShader();
    if (shader == nullptr || material.GetPassCount() == 0)
        return nullptr;
    return material.SetPass(0, GetDefaultPassContext(), shader->GetActiveSubShaderIndex());
}

// Writes the same scale and offset to both built-in vectors, so the UV shaders read it whichever
// one they use. These are device-wide values that stay set, so each draw that depends on them sets
// its own before applying its pass.
void SetLightmapScaleOffset(const Vector4f& st)
{
    GfxDevice& device = GetGfxDevice();
    for (const char* name : {"korva_LightmapST", "korva_DynamicLightmapST"})
    {
        const int32_t index = FindBuiltinVectorIndex(name);
        // A name that is not a built-in vector is skipped, since a negative index must not reach
        // GetBuiltinVector.
        if (index >= 0)
            device.GetBuiltinVector(index) = {st.x, st.y, st.z, st.w};
    }
}

// Covers the unit square, which fills the viewport under the projection of DrawGIDebugTexture. The
// vertical texture coordinate runs against the vertex's y: corner (0, 0) samples (0, 1) and corner
// (0, 1) samples (0, 0).
void DrawViewportQuad()
{
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], 1.0f - corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

uint8_t DebugByte(float value)
{
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 128. Clamping comes first, so lighting
    // above 1, such as 2.0, becomes 255 and does not overflow the cast.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The mapping is handed out only along with a record, so callers must test the record before they
// touch the mapping. The record points into the mapping's own array and must not be kept across
// changes to it.
const EnlightenSystemInformation* FindSystemRecord(const Hash128& systemId, const EnlightenSceneMapping*& mappingOut)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return nullptr;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t index = mapping.FindSystemIndex(systemId);
    if (index < 0)
        return nullptr;
    mappingOut = &mapping;
    return &mapping.GetSystems()[index];
}
} // namespace

bool HasGIDebugVisualizer()
{
    return GetGIDebugVisualizerState() != nullptr;
}

GIDebugVisualizer* GetGIDebugVisualizer()
{
    // One object serves all callers and is pointed at the current state on each call, so the state
    // may be replaced between calls.
    static GIDebugVisualizer s_Visualizer;
    GIDebugVisualizerState* state = GetGIDebugVisualizerState();
    if (state == nullptr)
        return nullptr;
    s_Visualizer.SetState(*state);
    return &s_Visualizer;
}

void GIDebugVisualizer::OnCameraRendered()
{
    if (!IsWorldPlaying() || GetEnlightenRuntimeManager() == nullptr)
        return;
    if (m_State->m_Cycling != 0 && m_State->m_CyclingHeld == 0)
    {
        const double now = GetSystemRealClock().GetTimeSinceStartup();
        if (now > m_State->m_NextAdvance)
        {
            // The next time counts from now, not from the missed deadline. With an interval of 2
            // seconds, a step at 10 sets 12; if the next camera comes at 30, there is one step and
            // the next is due after 32, not a burst of steps to catch up.
            m_State->m_NextAdvance = now + m_State->m_Interval;
            Step(1);
        }
    }
    // The shown object is held by identifier and may have been destroyed since; the cast then
    // gives null and nothing is drawn.
    auto* renderer = dynamic_cast<BaseRenderer*>(Object::IDToPointer(m_State->m_ShownObject));
    if (renderer == nullptr)
        return;
    RefreshTexture();
    auto* texture = static_cast<Texture2D*>(m_State->m_DebugTexture);
    if (texture == nullptr)
        return;
    // The chosen filter applies to this draw alone, so the texture's own mode is read first and
    // put back at the end.
    const int32_t filter = texture->GetFilterMode();
    texture->SetFilterMode(m_State->m_FilterMode);
    // The bounds are drawn in the scene, so they must come before DrawGIDebugTexture, which swaps
    // the camera's view and projection for its own.
    auto* meshRenderer = dynamic_cast<MeshRenderer*>(renderer);
    if (meshRenderer != nullptr)
        DrawRendererBounds(meshRenderer->GetWorldAABB());
    DrawGIDebugTexture(*texture, renderer, m_State->m_TextureType, 1.0f);
    texture->SetFilterMode(filter);
}

void GIDebugVisualizer::Step(int32_t count)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const auto& renderers = mapping.GetRendererInformation();
    const int32_t n = static_cast<int32_t>(renderers.size());
    if (n == 0)
        return;
    // Steps in either direction and wraps around. With 5 renderers, -1 from index 0 gives -1, then
    // -1 + 5 = 4; 7 from index 4 gives 2 + 4 = 6, then 1. The second remainder is needed because
    // C++ keeps the sign of a negative dividend.
    int32_t index = (count % n) + m_State->m_Index;
    index = ((index % n) + n) % n;
    index = std::clamp(index, 0, n - 1);
    // Stored before the renderer is looked up, so a missing renderer keeps the former one on show
    // but the next step still moves past it.
    m_State->m_Index = index;
    const EnlightenRendererInformation& information = renderers[index];
    if (Object::IDToPointer(information.renderer.GetInstanceID()) == nullptr)
        return;
    m_State->m_ShownObject = information.renderer.GetInstanceID();
    const auto& systems = mapping.GetSystems();
    // systemId is an index into the mapping's systems, so its range is checked before it is used.
    if (information.systemId >= 0 && information.systemId < static_cast<int32_t>(systems.size()))
        m_State->m_SystemHash = systems[information.systemId].inputSystemHash;
}

void GIDebugVisualizer::RefreshTexture()
{
    // The key stands for system, type and, where it matters, the update count, so an unchanged key
    // means the texture on hand still fits and the costly rebuild is skipped.
    const Hash128 key = GetGIDebugTextureHash(m_State->m_SystemHash, m_State->m_TextureType);
    if (key.u64[0] == m_State->m_TextureKey[0] && key.u64[1] == m_State->m_TextureKey[1])
        return;
    if (auto* old = static_cast<Texture2D*>(m_State->m_DebugTexture))
        DestroySingleObject(old);
    m_State->m_DebugTexture = BuildGIDebugTexture(m_State->m_SystemHash, m_State->m_TextureType);
    // The key is stored even when the build returned null, so a texture that cannot be made is not
    // tried again each frame, only once the key changes.
    m_State->m_TextureKey[0] = key.u64[0];
    m_State->m_TextureKey[1] = key.u64[1];
}

Hash128 GetGIDebugTextureHash(const Hash128& systemId, int32_t type)
{
    Hash128 hash = systemId;
    // The system's hash serves as the seed and is overwritten with the result, which makes the key
    // depend on both. The same is done with the counter below.
    SpookyHash::Hash128(&type, sizeof(type), &hash.u64[0], &hash.u64[1]);
    const EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    uint32_t count = 0;
    // Albedo and emission change with the albedo counter, the outputs and input lighting with the
    // output counter. Mixing the counter in gives a new key after each such update and so forces a
    // rebuild. Other types have no counter and keep a fixed key.
    if (type == kGIDebugAlbedo || type == kGIDebugEmission)
        count = manager != nullptr ? manager->GetAlbedoUpdateCount() : 0;
    else if (type == kGIDebugOutputRGBM || type == kGIDebugOutputDirectionality || type == kGIDebugInputLighting)
        count = manager != nullptr ? manager->GetOutputUpdateCount() : 0;
    else
        return hash;
    SpookyHash::Hash128(&count, sizeof(count), &hash.u64[0], &hash.u64[1]);
    return hash;
}

// Works in two stages: the type first fixes the size and checks that its source exists, then the
// pixels are gathered into a plain array and copied into a new texture. Null comes back if the
// manager, the system's data or a source is absent. The caller owns the result; RefreshTexture
// destroys it when it builds the next one.
Texture2D* BuildGIDebugTexture(const Hash128& systemId, int32_t type)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    RadiosityData* data = manager != nullptr ? manager->FindRadiosityData(systemId) : nullptr;
    if (data == nullptr || data->m_SystemCore == nullptr)
        return nullptr;
    int32_t width = 0;
    int32_t height = 0;
    const Enlighten::RadSystemCore& core = *data->m_SystemCore;
    switch (type)
    {
    case kGIDebugAlbedo:
    case kGIDebugEmission:
        if ((type == kGIDebugAlbedo ? data->m_AlbedoTextureData : data->m_EmissiveTextureData) == nullptr)
            return nullptr;
        Enlighten::GetTextureSize(&core, width, height);
        break;
    case kGIDebugOutputRGBM:
    case kGIDebugOutputDirectionality:
        width = core.outputWidth;
        height = core.outputHeight;
        break;
    case kGIDebugInputLighting:
    {
        if (data->m_InputWorkspace == nullptr)
            return nullptr;
        // Input lighting is a list of points, laid out in a nearly square grid. The extra row
        // makes the grid larger than the list for any count: 10 points give width 3 and height 10
        // / 3 + 1 = 4, so 12 pixels. No points give 1 × 1, and the lower bound of 1 on the width
        // avoids a division by zero.
        const int32_t n = static_cast<int32_t>(data->m_InputWorkspace->pointCount);
        width = std::max(static_cast<int32_t>(std::sqrt(static_cast<double>(n))), 1);
        height = n / width + 1;
        break;
    }
    default:
        return nullptr;
    }
    const EnlightenSceneMapping* mapping = nullptr;
    const EnlightenSystemInformation* record = FindSystemRecord(systemId, mapping);
    // The null test must stay first, because the mapping is set only when a record was found.
    if (record == nullptr || record->atlasIndex < 0 || record->atlasIndex >= static_cast<int32_t>(mapping->GetSystemAtlases().size()) ||
        width <= 0 || height <= 0)
        return nullptr;

    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    if (type == kGIDebugAlbedo || type == kGIDebugEmission)
    {
        const void* texels = type == kGIDebugAlbedo ? data->m_AlbedoTextureData : data->m_EmissiveTextureData;
        // Copies the full area at 4 bytes per pixel, so the source buffer must have the size that
        // GetTextureSize reported above.
        std::memcpy(pixels.data(), texels, pixels.size() * sizeof(ColorRGBA32));
    }
    else if (type == kGIDebugInputLighting)
    {
        auto system = manager->GetSystems().find(systemId);
        HLRTManager* kit = manager->GetUpdateManager();
        if (system == manager->GetSystems().end() || kit == nullptr)
            return nullptr;
        const uint32_t points = data->m_InputWorkspace->pointCount;
        // Four floats per point, of which the first three become the colour; alpha is fixed at
        // 255.
        std::vector<float> lighting(static_cast<size_t>(points) * 4);
        kit->CopySystemInputLighting(system->second, lighting.data());
        // Waits between the copy request and the first read, so the loop below sees finished
        // values and the workers are done before the local array goes away.
        kit->WaitForWorkersIdle();
        for (uint32_t p = 0; p < points; ++p)
            pixels[p] = ColorRGBA32(DebugByte(lighting[p * 4]), DebugByte(lighting[p * 4 + 1]), DebugByte(lighting[p * 4 + 2]), 255);
    }
    else
    {
        auto system = manager->GetSystems().find(systemId);
        const SystemAtlasTextures* atlas = system != manager->GetSystems().end() ? system->second->GetAtlas() : nullptr;
        // Slot 0 is the RGBM output, slot 1 the directionality. The atlas is shared, so only the
        // system's own rectangle is read, starting at its atlas offset.
        auto* source = atlas != nullptr
                           ? dynamic_cast<Texture2D*>(Object::IDToPointer(atlas->m_Textures[type == kGIDebugOutputRGBM ? 0 : 1]))
                           : nullptr;
        if (source == nullptr || !source->GetPixels(record->atlasOffsetX, record->atlasOffsetY, width, height, 0, pixels.data(), 0))
            return nullptr;
    }
    const EngineString name = Format("Korva GI textype:%d (%dx%d)", type, width, height);
    Texture2D* texture = CreateGITexture(width, height, type, name.c_str());
    if (texture == nullptr)
        return nullptr;
    texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
    texture->Apply(false, false);
    return texture;
}

// Changes the viewport and all three matrices, so they are saved first and restored at the end; a
// return in between would leave the camera's state broken. A scale of 0 or less shows the texture
// at its own size, with another frame colour and no UV layout.
void DrawGIDebugTexture(Texture2D& texture, BaseRenderer* renderer, int32_t type, float scale)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();

    int32_t width = texture.GetDataWidth();
    int32_t height = texture.GetDataHeight();
    if (scale > 0.0f && width > 0)
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        const int32_t screenWidth = screen != nullptr ? screen->GetWidth() : viewport.width;
        const int32_t screenHeight = screen != nullptr ? screen->GetHeight() : viewport.height;
        const float ratio = static_cast<float>(height) / static_cast<float>(width);
        // Fits the texture into the screen less 10 pixels while keeping its proportions. On an 800
        // × 600 screen at scale 1 the limits are 790 and 590. A 64 × 32 texture has ratio 0.5, so
        // the height is the smaller of 590 and 395, and the width is 395 / 0.5 = 790.
        const int32_t h = static_cast<int32_t>((static_cast<float>(screenHeight) - 10.0f + 0.5f) * scale);
        const int32_t w = static_cast<int32_t>((static_cast<float>(screenWidth) - 10.0f + 0.5f) * scale);
        height = std::min(h, static_cast<int32_t>(ratio * static_cast<float>(w)));
        width = static_cast<int32_t>(static_cast<float>(height) / ratio);
    }
    Matrix4x4f ortho;
    ortho.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    const int32_t colorID = DebugPropertyID("_Color");
    if (Material* frame = GetDebugMaterial(s_UnlitColor))
    {
        frame->SetColor(colorID, scale > 0.0f ? kFrameColour : kUnscaledFrameColour);
        // One pixel larger on each side than the texture's viewport at (5, 5). Drawn first, so the
        // texture covers all but a one-pixel border.
        device.SetViewport(RectInt{4, 4, width + 2, height + 2});
        if (ApplyFirstPass(*frame) != nullptr)
            DrawViewportQuad();
    }
    bool drawn = false;
    if (Material* material = GetDebugMaterial(s_TextureUV))
    {
        const int32_t mainTex = DebugPropertyID("_MainTex");
        const int32_t staticUV1 = DebugPropertyID("_StaticUV1");
        const int32_t decode = DebugPropertyID("_Decode_HDR");
        const int32_t toLinear = DebugPropertyID("_ConvertToLinearSpace");
        material->SetTexture(mainTex, &texture);
        material->SetFloat(staticUV1, type == 5 || type == 6 ? 1.0f : 0.0f);
        const float d = type == kGIDebugEmission ? 97.0f : (type == kGIDebugOutputRGBM || type == 5 ? 5.0f : -1.0f);
        // The fourth component is 1 only when the first is positive, so types given -1 pass 0
        // there.
        material->SetColor(decode, ColorRGBAf(d, 1.0f, 0.0f, d > 0.0f ? 1.0f : 0.0f));
        const bool gamma = GetActiveColorSpace() != kLinearColorSpace;
        // Asked for only with emission and RGBM output, and only while the active colour space is
        // not linear.
        material->SetFloat(toLinear, (type == kGIDebugEmission || type == kGIDebugOutputRGBM) && gamma ? 1.0f : 0.0f);
        // Resets the scale and offset, since an earlier UV layout may have left a renderer's
        // values in the built-in vectors.
        SetLightmapScaleOffset(Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
        device.SetViewport(RectInt{5, 5, width, height});
        if (ApplyFirstPass(*material) != nullptr)
        {
            DrawViewportQuad();
            drawn = true;
        }
    }
    // Comes before the restore below, because the layout uses the texture's viewport and the unit
    // projection and so lines up with the picture.
    if (renderer != nullptr && dynamic_cast<MeshRenderer*>(renderer) != nullptr && scale > 0.0f && drawn)
        DrawRendererUVLayout(1, *renderer);

    device.SetViewport(viewport);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

void DrawRendererBounds(const AABB& box)
{
    const int32_t colorID = DebugPropertyID("_Color");
    Material* material = GetDebugMaterial(s_UnlitColor);
    if (material == nullptr)
        return;
    material->SetColor(colorID, kBoxColour);
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (ApplyFirstPass(*material) == nullptr)
        return;
    // Grown by 1 percent so the lines lie just outside the box instead of on its faces.
    const Vector3f extent = box.m_Extent * 1.01f;
    const Vector3f lo = box.m_Center - extent;
    const Vector3f hi = box.m_Center + extent;
    // Bits 0, 1 and 2 choose the high side on x, y and z: corner 5, binary 101, is high x, low y,
    // high z.
    auto corner = [&](int32_t bits) { return Vector3f(bits & 1 ? hi.x : lo.x, bits & 2 ? hi.y : lo.y, bits & 4 ? hi.z : lo.z); };
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    for (int32_t a = 0; a < 8; ++a)
    {
        for (int32_t axis = 1; axis < 8; axis <<= 1)
        {
            // An edge is drawn only from the corner whose bit is clear, so each appears once.
            // Corner 0 starts edges to 1, 2 and 4, corner 7 starts none, and the total is 12.
            if ((a & axis) != 0)
                continue;
            const Vector3f p = corner(a);
            const Vector3f q = corner(a | axis);
            device.ImmediateVertex(p.x, p.y, p.z);
            device.ImmediateVertex(q.x, q.y, q.z);
        }
    }
    device.ImmediateEnd();
}

// Draws the mesh as wireframe with its UVs as positions, placed by a scale and offset. When which
// is 1, these come from the scene mapping's entry for the renderer; otherwise the renderer's own
// lightmap values are used, if its lightmap index is 0. Without either, the UVs stay unscaled. The
// caller must have set the viewport and projection.
void DrawRendererUVLayout(int32_t which, BaseRenderer& renderer)
{
    auto* meshRenderer = dynamic_cast<MeshRenderer*>(&renderer);
    Mesh* mesh = meshRenderer != nullptr ? meshRenderer->GetCachedMesh() : nullptr;
    Material* material = GetDebugMaterial(s_UVsAsPositions);
    if (mesh == nullptr || material == nullptr)
        return;
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    if (which == 1)
    {
        const LightmapSettings* settings = GetLightmapSettings();
        const EnlightenRendererInformation* information =
            settings != nullptr ? settings->GetEnlightenSceneMapping().GetRendererInformation(meshRenderer->GetInstanceID()) : nullptr;
        if (information != nullptr)
            st = information->dynamicLightmapSTInSystem;
    }
    else if (meshRenderer->GetLightmapIndex() == 0)
        st = meshRenderer->GetLightmapTilingOffset();
    const int32_t colorID = DebugPropertyID("_Color");
    const int32_t staticUV1 = DebugPropertyID("_StaticUV1");
    material->SetColor(colorID, kBoxColour);
    material->SetFloat(staticUV1, which == 0 ? 1.0f : 0.0f);
    SetLightmapScaleOffset(st);
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    const uint32_t* channels = ApplyFirstPass(*material);
    // Null channels mean the pass was not applied; the loop then does not run, but control still
    // reaches the line that turns wireframe off, which an early return would miss.
    for (int32_t subMesh = 0; channels != nullptr && subMesh < mesh->GetSubMeshCount(); ++subMesh)
        DrawMeshSubmesh(*channels, *mesh, subMesh);
    device.SetWireframe(false);
}
