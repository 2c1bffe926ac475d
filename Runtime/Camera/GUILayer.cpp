/*
 * Draws GUI elements and textured rectangles in screen space, and finds the element under a screen
 * point. Elements are registered by instance ID; additions and removals wait in a queue until
 * RenderGUILayer applies them, sorts the elements by depth and lets those in the culling mask draw
 * themselves. HitTest searches the same set. DrawGUITexture turns a rectangle into a quad or a
 * nine-slice grid, fills a dynamic vertex chunk and draws it with the passes of a material. The
 * registry exists only between InitializeClass and CleanupClass.
 */
#include "Runtime/Camera/GUILayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(GUILayer)

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

GUILayer::~GUILayer() = default;

namespace
{
// Holds instance IDs instead of pointers, so an ID that no longer resolves is passed over when
// drawing or hit testing. The bool in a pending entry is true for an addition and false for a
// removal.
struct GUIElementRegistryState
{
    std::set<InstanceID> elements;
    std::vector<std::pair<bool, InstanceID>> pending;
};
GUIElementRegistryState* s_GUIElementRegistry = nullptr;
GUIElementRegistry::Resolver s_GUIElementResolver = nullptr;

// An installed resolver replaces the object lookup entirely. Otherwise an ID of an object that is
// not a GUI element gives null through the cast.
GUIElement* ResolveGUIElement(InstanceID id)
{
    if (s_GUIElementResolver != nullptr)
        return s_GUIElementResolver(id);
    return dynamic_cast<GUIElement*>(Object::IDToPointer(id));
}

// Replays the queue in call order, so an addition followed by a removal leaves the element out,
// and the reverse leaves it in. Adding an ID twice or removing an absent one changes nothing.
void ApplyPendingGUIElements(GUIElementRegistryState& registry)
{
    for (const auto& [add, id] : registry.pending)
    {
        if (add)
            registry.elements.insert(id);
        else
            registry.elements.erase(id);
    }
    registry.pending.clear();
}

// The local z position is the depth: higher values are drawn later and win in the hit test.
float GUIElementDepth(GUIElement& element)
{
    return element.GetElementGameObject().GetTransform().GetLocalPosition().z;
}

// The layer number selects one bit of the mask; layer 5 needs bit 0x20.
bool IsGUIElementInMask(GUIElement& element, uint32_t mask)
{
    return ((1u << element.GetElementGameObject().GetLayer()) & mask) != 0;
}

// Two triangles per cell of the 4 x 4 grid, row by row.
constexpr uint16_t kGUINineSliceIndices[54] = {
    0, 4, 1,  1, 4,  5, 1, 5,  2,  2, 5,  6, 2, 6,  3,  3, 6,  7,  4,  8,  5,  5,  8,  9,  5,  9,  6,
    6, 9, 10, 6, 10, 7, 7, 10, 11, 8, 12, 9, 9, 12, 13, 9, 13, 10, 10, 13, 14, 10, 14, 11, 11, 14, 15,
};
// Matches the quad's vertex order: bottom left, bottom right, top left, top right. The two
// triangles share the edge from vertex 1 to vertex 2.
constexpr uint16_t kGUIQuadIndices[6] = {0, 2, 1, 1, 2, 3};
constexpr uint32_t kGUIVertexChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kGUIMaterialHideFlags = 61;
// Float position and coordinates, the colour as four normalised bytes.
constexpr ChannelFormat kGUIVertexFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

// Kept as an ID, so GetDefaultGUIMaterial can notice that the material is gone and make another.
InstanceID s_DefaultGUIMaterial = 0;

// Scales coordinates to the part of the stored texture that holds image data. Data of 100 x 60
// stored as 128 x 64 gives 0.78125 and 0.9375. Textures that fail one of the conditions below keep
// a scale of 1.
void SetGUITexturePlacement(Material& material, int32_t mainTex, Object& texture)
{
    TextureServices& textures = GetTextureServices();
    const int32_t dataWidth = textures.TextureGetDataWidth(texture);
    const int32_t dataHeight = textures.TextureGetDataHeight(texture);
    Vector2f scale(1.0f, 1.0f);
    if (textures.TextureGetDimension(texture) == 2 && (!Texture::IsPowerOfTwoSize(dataWidth) || !Texture::IsPowerOfTwoSize(dataHeight)) &&
        !textures.TextureIsNoScaling(texture) && textures.TextureGetUsageMode(texture) != 6)
    {
        // Both sizes are shifted alike for the mip limit, so the ratio compares the same level:
        // with a limit of 1 the example becomes 50 / 64. A stored size shifted down to 0 falls
        // back to 1 instead of dividing by zero.
        const int32_t shift = textures.TextureHasMipMap(texture) ? Texture::GetMasterTextureLimit() : 0;
        const int32_t storedWidth = textures.TextureGetGPUWidth(texture) >> shift;
        const int32_t storedHeight = textures.TextureGetGPUHeight(texture) >> shift;
        scale.x = storedWidth >= 1 ? float(dataWidth >> shift) / float(storedWidth) : 1.0f;
        scale.y = storedHeight >= 1 ? float(dataHeight >> shift) / float(storedHeight) : 1.0f;
    }
    material.SetTextureScaleAndOffset(mainTex, scale, Vector2f(0.0f, 0.0f));
}
} // namespace

// Writes 4 vertices without borders and 16 with any border, and returns that number. The out array
// needs room for 16 in the second case. The bottom edge is the larger y and takes the lower v
// coordinate.
uint32_t BuildGUITextureVertices(const Rectf& screenRect, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                                 int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, float borderScale, const Vector2f& texelSize,
                                 const Vector2f& coordinateScale, GUIVertex out[16])
{
    // Rounded to the nearest pixel edge: floor, so -0.6 goes to -1 and -0.4 to 0.
    const float left = std::floor(screenRect.x + 0.5f);
    // The far edge is rounded itself, not derived from a rounded width, so adjoining rectangles
    // meet. From x 10.4 with width 20.3 the right edge is 31, and a neighbour starting at 30.7
    // also begins at 31.
    const float right = std::floor(screenRect.x + screenRect.width + 0.5f);
    const float top = std::floor(screenRect.y + 0.5f);
    const float bottom = std::floor(screenRect.y + screenRect.height + 0.5f);
    const float u0 = coordinateScale.x * sourceRect.x;
    const float u1 = coordinateScale.x * (sourceRect.x + sourceRect.width);
    const float v0 = coordinateScale.y * sourceRect.y;
    const float v1 = coordinateScale.y * (sourceRect.y + sourceRect.height);
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        out[0] = {left, bottom, 0.0f, color, u0, v0};
        out[1] = {right, bottom, 0.0f, color, u1, v0};
        out[2] = {left, top, 0.0f, color, u0, v1};
        out[3] = {right, top, 0.0f, color, u1, v1};
        return 4;
    }
    // Borders keep their pixel size while the middle stretches: edges 10 and 110 with borders of 8
    // give 10, 18, 102 and 110.
    const float xs[4] = {left, left + float(leftBorder), right - float(rightBorder), right};
    // The border scale affects only the coordinates. With a texel of 1/64, a border of 8 and scale
    // 1, the coordinates 0 to 1 are cut at 0.125 and 0.875.
    const float us[4] = {u0, u0 + float(leftBorder) * texelSize.x * borderScale, u1 - float(rightBorder) * texelSize.x * borderScale, u1};
    const float ys[4] = {bottom, bottom - float(bottomBorder), top + float(topBorder), top};
    const float vs[4] = {v0, v0 + float(bottomBorder) * texelSize.y * borderScale, v1 - float(topBorder) * texelSize.y * borderScale, v1};
    // Rows run from bottom to top and columns from left to right, the numbering the nine-slice
    // indices rely on: the first cell uses vertices 0, 1, 4 and 5.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = {xs[column], ys[row], 0.0f, color, us[column], vs[row]};
    return 16;
}

const uint16_t* GetGUINineSliceIndices()
{
    return kGUINineSliceIndices;
}

// Only queues the change; HitTest does not see it until RenderGUILayer has run. Without a registry
// the call is dropped.
void GUIElementRegistry::Add(InstanceID id)
{
    if (s_GUIElementRegistry != nullptr)
        s_GUIElementRegistry->pending.emplace_back(true, id);
}

void GUIElementRegistry::Remove(InstanceID id)
{
    if (s_GUIElementRegistry != nullptr)
        s_GUIElementRegistry->pending.emplace_back(false, id);
}

// Null returns to the object lookup.
void GUIElementRegistry::SetResolver(Resolver resolver)
{
    s_GUIElementResolver = resolver;
}

void GUILayer::RenderGUILayer(GUILayer& /*layer*/, uint32_t cullingMask, ShaderPassContext& context, const Rectf& pixelRect)
{
    if (s_GUIElementRegistry == nullptr)
        return;
    // Must come before the empty check, or the first elements to be added would never leave the
    // queue.
    ApplyPendingGUIElements(*s_GUIElementRegistry);
    if (s_GUIElementRegistry->elements.empty())
        return;
    std::vector<GUIElement*> elements;
    for (InstanceID id : s_GUIElementRegistry->elements)
        if (GUIElement* element = ResolveGUIElement(id))
            elements.push_back(element);
    // Sorts from low to high depth, so higher elements cover lower ones. The set yields ascending
    // instance IDs and the sort is stable, so elements of equal depth draw in ID order.
    std::stable_sort(elements.begin(), elements.end(),
                     [](GUIElement* a, GUIElement* b) { return GUIElementDepth(*a) < GUIElementDepth(*b); });
    GfxDevice& device = GetGfxDevice();
    const bool srgb = device.GetSRGBWrite();
    // Elements draw with sRGB writes off; the device's earlier setting is put back after the loop.
    device.SetSRGBWrite(false);
    for (GUIElement* element : elements)
        if (IsGUIElementInMask(*element, cullingMask))
            element->RenderGUIElement(pixelRect, context);
    device.SetSRGBWrite(srgb);
}

// Returns the hit element with the greatest depth, or null when nothing is hit, the layer has no
// camera beside it, or the registry does not exist.
GUIElement* GUILayer::HitTest(GUILayer& layer, const Vector2f& screenPoint)
{
    GameObject* gameObject = layer.GetGameObjectPtr();
    Camera* camera =
        gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentByType(Camera::GetClassRecordStatic())) : nullptr;
    if (camera == nullptr || s_GUIElementRegistry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    // Written as a negated range test so that NaN coordinates are rejected too. The upper edges
    // are exclusive, so a viewport coordinate of exactly 1 misses.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf pixelRect = camera->GetPixelRect();
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the headless size stands in for the screen.
    const float px = viewport.x * float(screen != nullptr ? screen->GetWidth() : ScreenManager::kHeadlessWidth);
    const float py = viewport.y * float(screen != nullptr ? screen->GetHeight() : ScreenManager::kHeadlessHeight);
    // Layer 2 ("Ignore Raycast") is drawn but never hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);
    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (InstanceID id : s_GUIElementRegistry->elements)
    {
        GUIElement* element = ResolveGUIElement(id);
        if (element == nullptr || !IsGUIElementInMask(*element, mask))
            continue;
        const Rectf rect = element->GetScreenRect(pixelRect);
        if (!(px >= rect.x && py >= rect.y && px < rect.x + rect.width && py < rect.y + rect.height))
            continue;
        const float depth = GUIElementDepth(*element);
        // The strict comparison keeps the first element found at a given depth, which is the one
        // with the lower instance ID.
        if (depth > bestDepth)
        {
            bestDepth = depth;
            best = element;
        }
    }
    return best;
}

// Creates the material on first use and again whenever the remembered ID no longer leads to a
// material. If creation fails the ID stays 0, and the next call tries again.
Material* GetDefaultGUIMaterial()
{
    Object* object = Object::IDToPointer(s_DefaultGUIMaterial);
    if (object != nullptr && object->IsDerivedFrom(Material::GetClassRecordStatic()))
        return static_cast<Material*>(object);
    Shader* shader = GetShaderAssetHooks().FindShaderByName("Hidden/Internal-GUITexture");
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    s_DefaultGUIMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Draws one rectangle at once. A negative pass draws all passes of the material, and a null
// material selects the default one. The chunk has to be obtained, filled and released before it
// can be drawn.
void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, float borderScale, Material* material, int32_t pass)
{
    Material* defaultMaterial = GetDefaultGUIMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    TextureServices& textures = GetTextureServices();
    const Vector2f texel = textures.TextureGetTexelSize(*texture);
    // Scales the source rectangle to the image data: a texel of 1/128 and a data width of 100 give
    // 0.78125, so a source from 0 to 1 covers 100 of 128 texels.
    const float su = texel.x * float(textures.TextureGetDataWidth(*texture));
    const float sv = texel.y * float(textures.TextureGetDataHeight(*texture));
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    const bool sliced = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const uint32_t vertexCount = sliced ? 16 : 4;
    const uint32_t indexCount = sliced ? 54 : 6;
    DynamicVBOChunkHandle chunk;
    // Without a vertex buffer or room for the chunk, nothing is drawn and no error is logged.
    if (vbo == nullptr || !vbo->GetChunk(sizeof(GUIVertex), vertexCount, indexCount, kPrimitiveTriangles, chunk))
        return;
    GUIVertex vertices[16];
    BuildGUITextureVertices(screenRect, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color, borderScale, texel,
                            Vector2f(su, sv), vertices);
    // Copies just the vertices that were built, since the chunk was requested for 4 or 16 of them.
    std::memcpy(chunk.vertexPointer, vertices, sizeof(GUIVertex) * vertexCount);
    if (sliced)
        std::memcpy(chunk.indexPointer, kGUINineSliceIndices, sizeof(kGUINineSliceIndices));
    else
        std::memcpy(chunk.indexPointer, kGUIQuadIndices, sizeof(kGUIQuadIndices));
    vbo->ReleaseChunk(chunk, vertexCount, indexCount);

    Material& used = material != nullptr ? *material : *defaultMaterial;
    used.AcquireSharedMaterialData()->Release();
    // Has to precede the texture and scale writes below, which are meant for this material's own
    // data.
    used.UnshareMaterialData();
    const int32_t mainTex = GetRenderPipelineProperties().mainTex.index;
    // Changes the passed material itself, which still holds this texture after the call.
    used.SetTexture(mainTex, texture);
    if (used.HasProperty(mainTex))
        SetGUITexturePlacement(used, mainTex, *texture);

    const int32_t passCount = used.GetPassCount();
    // Only the upper bound is an error, as negative values are the request for all passes.
    if (pass >= passCount)
    {
        ErrorStringObject(
            Format("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass, used.GetName(), passCount),
            used.GetInstanceID());
        return;
    }
    Shader* shader = used.GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    VertexChannelLayout layout;
    BuildSingleStreamChannels(kGUIVertexChannels, kGUIVertexFormats, layout);
    // With 3 passes, -1 runs passes 0, 1 and 2, while 1 runs pass 1 alone.
    for (int32_t i = pass < 0 ? 0 : pass; i < (pass < 0 ? passCount : pass + 1); ++i)
    {
        // A pass that yields no channels is skipped and the remaining ones still draw.
        const uint32_t* channels = used.SetPass(i, GetDefaultPassContext(), subShader);
        if (channels == nullptr)
            continue;
        // Looked up per pass, because the declaration depends on the channels that the pass reads.
        VertexDeclaration* declaration = device.GetVertexDeclaration(BuildDeclarationLayout(layout, *channels));
        vbo->DrawChunk(chunk, *channels, kGUIVertexChannels, declaration, nullptr, 0);
    }
}

// Uses the whole texture, from 0 to 1 on both axes, as a plain quad.
void DrawGUITextureDefaultSourceRect(const Rectf& screenRect, Object* texture, ColorRGBA32 color, Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, 0, 0, 0, 0, color, 1.0f, material, pass);
}

void DrawGUITextureWithBorders(const Rectf& screenRect, Object* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder,
                               int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, leftBorder, rightBorder, topBorder, bottomBorder, color, 1.0f,
                   material, pass);
}

// Fixes the border scale at 1, so one border pixel on screen spans one texel.
void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf& sourceRect, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, color, 1.0f, material, pass);
}

void GUILayer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<GUILayer>::Get());
    s_GUIElementRegistry = new GUIElementRegistryState();
}

// Discards queued changes with the registry. Clearing the pointer turns later Add, Remove, render
// and hit-test calls into no-ops.
void GUILayer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
    delete s_GUIElementRegistry;
    s_GUIElementRegistry = nullptr;
}
