/*
 * Draws a GI system's renderers into albedo and emission images and feeds them to Enlighten's
 * material buffers. RenderAlbedoAndEmission gathers the renderers' records; RenderAlbedo and
 * RenderEmission go through RenderMeta, which draws and reads back with RenderGIMetaPass, then
 * fills and halves the texels with DilateAndDownsample. Alpha links these steps as coverage: the
 * target is cleared to 0, and the dilation rebuilds texels still at 0. RunMaterialUpdates works
 * off the queued systems, and those that succeed go into m_AlbedoBufferQueue. IssueAlbedoUpdate
 * refreshes a system's buffers and hands them to the update manager, while SetEmissiveFromColour
 * changes emission without drawing.
 */
#include "Runtime/GI/Enlighten/GIAlbedoEmission.h"

#include <algorithm>
#include <cstring>

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
constexpr int32_t kImageFormatARGB32 = 5;
constexpr uint32_t kClearAll = 7;

// Scratch memory that stays on the stack for small images.
class ScratchBytes
{
public:
    // Sizes up to 4096 bytes use m_Stack: a 32 × 32 image makes no allocation, a 33 × 32 one (4224
    // bytes) does. The memory is not cleared in either case, so it has to be written before it is
    // read.
    explicit ScratchBytes(size_t size)
        : m_Large(size > sizeof(m_Stack)), m_Heap(m_Large ? static_cast<uint8_t*>(KORVA_MALLOC(MemLabel::TempAlloc, size)) : nullptr)
    {
    }
    ~ScratchBytes() { KORVA_FREE(MemLabel::TempAlloc, m_Heap); }
    // A copy would free the same heap block a second time.
    ScratchBytes(const ScratchBytes&) = delete;
    ScratchBytes& operator=(const ScratchBytes&) = delete;
    // Null when the memory could not be had.
    uint8_t* Get() { return m_Large ? m_Heap : m_Stack; }

private:
    alignas(16) uint8_t m_Stack[4096];
    // Has to stay declared before m_Heap: members are initialised in declaration order, and
    // m_Heap's initialiser reads this flag.
    bool m_Large;
    uint8_t* m_Heap;
};

// The alpha-weighted mean of the covered texels among the block's, into out;
// false when none is covered. In bytes, (sum of v × a) / A × 255 is
// sum(V × a) / sum(a) and A / n × 255 is sum(a) / n, both truncated.
struct BlockSums
{
    uint32_t taken = 0;
    uint32_t alpha = 0;
    // A 3 × 3 block adds at most nine texels, so a sum stays within 9 × 255 × 255 = 585225 and
    // cannot overflow.
    uint32_t sums[3] = {0, 0, 0};

    void Add(const uint8_t* n)
    {
        const uint32_t a = n[3];
        // An empty texel is left out of the count as well, so it does not lower the mean alpha.
        if (a == 0)
            return;
        ++taken;
        alpha += a;
        sums[0] += static_cast<uint32_t>(n[0]) * a;
        sums[1] += static_cast<uint32_t>(n[1]) * a;
        sums[2] += static_cast<uint32_t>(n[2]) * a;
    }
    bool Write(uint8_t* out) const
    {
        if (taken == 0)
            return false;
        // A counted texel has an alpha of at least 1, so neither divisor is 0 here and the mean
        // alpha is at least 1: a filled texel counts as covered in the next pass. Red 200 at alpha
        // 255 with red 100 at alpha 51 gives 56100 / 306 = 183, and alpha 306 / 2 = 153.
        out[0] = static_cast<uint8_t>(sums[0] / alpha);
        out[1] = static_cast<uint8_t>(sums[1] / alpha);
        out[2] = static_cast<uint8_t>(sums[2] / alpha);
        out[3] = static_cast<uint8_t>(alpha / taken);
        return true;
    }
};

// An empty texel rebuilt from its block clipped to the image (of its own chart
// with a chart map); one without covered neighbours is zeroed when asked, else
// left as the destination holds it.
void DilateTexel(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t x, int32_t y, const uint32_t* charts,
                 bool zeroEmpty)
{
    const size_t index = static_cast<size_t>(y) * width + x;
    BlockSums block;
    // The limits keep edge texels from reading outside the image; at (0, 0) the block shrinks to 2
    // × 2. The texel itself is visited too but adds nothing, because its alpha is 0.
    for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
    {
        for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
        {
            const size_t neighbour = static_cast<size_t>(ny) * width + nx;
            // Charts can lie side by side in the image, so a neighbour from another chart is
            // skipped to keep its colour from bleeding across.
            if (charts == nullptr || charts[neighbour] == charts[index])
                block.Add(source + neighbour * 4);
        }
    }
    // Write leaves the destination alone when it returns false, so without zeroEmpty the bytes
    // already there survive.
    if (!block.Write(destination + index * 4) && zeroEmpty)
        std::memset(destination + index * 4, 0, 4);
}

// One dilation pass from source into destination: covered texels copied,
// empty ones rebuilt. Inside the image without a chart map the block needs no
// clipping.
void DilatePass(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, const uint32_t* charts, bool zeroEmpty)
{
    const size_t row = static_cast<size_t>(width) * 4;
    // Source and destination have to be different buffers. Neighbours are read from the source, so
    // a texel filled in this pass does not feed the next one, and coverage grows by one texel per
    // pass.
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* in = source + static_cast<size_t>(y) * row;
        uint8_t* out = destination + static_cast<size_t>(y) * row;
        const bool inner = charts == nullptr && y > 0 && y < height - 1;
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t* texel = in + static_cast<size_t>(x) * 4;
            if (texel[3] != 0)
            {
                std::memcpy(out + static_cast<size_t>(x) * 4, texel, 4);
                continue;
            }
            // The shortcut below reads all eight neighbours without a test, so the first and last
            // columns take the clipped way, as do the outer rows and images with a chart map.
            if (!inner || x == 0 || x == width - 1)
            {
                DilateTexel(source, destination, width, height, x, y, charts, zeroEmpty);
                continue;
            }
            BlockSums block;
            const uint8_t* above = texel - row;
            const uint8_t* below = texel + row;
            block.Add(above - 4);
            block.Add(above);
            block.Add(above + 4);
            block.Add(texel - 4);
            block.Add(texel + 4);
            block.Add(below - 4);
            block.Add(below);
            block.Add(below + 4);
            if (!block.Write(out + static_cast<size_t>(x) * 4) && zeroEmpty)
                std::memset(out + static_cast<size_t>(x) * 4, 0, 4);
        }
    }
}

// Halves width × height texels from source into destination (which may be the
// source), each the rounded-down mean of its 2 × 2 block.
void DownsamplePass(const uint8_t* source, uint8_t* destination, int32_t& width, int32_t& height)
{
    // An odd last column or row is dropped: a width of 5 gives 2, made from columns 0 to 3. A side
    // of 1 gives 0, and nothing is written.
    const int32_t w = width / 2;
    const int32_t h = height / 2;
    for (int32_t y = 0; y < h; ++y)
    {
        // Source rows step by the old width, output rows by the halved one. Working in place holds
        // up because writes do not run ahead of reads: output texel x of row y starts at byte (y ×
        // w + x) × 4, its block at (2y × width + 2x) × 4, so the bytes replaced have been read by
        // then.
        const uint8_t* row0 = source + static_cast<size_t>(2 * y) * width * 4;
        const uint8_t* row1 = row0 + static_cast<size_t>(width) * 4;
        uint8_t* out = destination + static_cast<size_t>(y) * w * 4;
        for (int32_t x = 0; x < w; ++x)
        {
            for (int k = 0; k < 4; ++k)
            {
                // Colour is not weighted by alpha here, so a texel still empty after the dilation
                // pulls the mean towards its own bytes: 200, 200, 200 and 0 give 150.
                const uint32_t sum = static_cast<uint32_t>(row0[8 * x + k]) + row0[8 * x + 4 + k] + row1[8 * x + k] + row1[8 * x + 4 + k];
                out[4 * x + k] = static_cast<uint8_t>(sum / 4);
            }
        }
    }
    width = w;
    height = h;
}

// The drawing goes into a local image, so the destination stays untouched when the render fails.
// With or without process, the image is then read as packed rows of width × 4 bytes. The pass
// counts and the texel map matter just when process is set.
bool RenderMeta(bool emission, int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint8_t* destination,
                int32_t downsamplePasses, int32_t dilationPasses, uint32_t metaFlags, bool process, const GITexelMap* texelMap)
{
    Image image;
    if (!RenderGIMetaPass(emission, width, height, records, count, metaFlags, image))
        return false;
    if (!process)
        std::memcpy(destination, image.data, static_cast<size_t>(width) * height * 4);
    else
        DilateAndDownsample(image.data, width, height, downsamplePasses, dilationPasses, destination, texelMap);
    return true;
}
} // namespace

void DilateAndDownsample(const uint8_t* image, int32_t width, int32_t height, int32_t downsamplePasses, int32_t dilationPasses,
                         uint8_t* destination, const GITexelMap* texelMap)
{
    // These cases leave the destination as it was, unlike missing scratch memory further down,
    // which clears it.
    if (image == nullptr || destination == nullptr || width <= 0 || height <= 0)
        return;
    // Two scratch buffers: the first holds the image, the second starts
    // zeroed; each dilation reads one and writes the other. The first pass
    // reads the image itself and zeroes what it leaves empty, which is the
    // same.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // Needed from the second dilation on; a single pass goes straight from the image into the
    // second buffer.
    ScratchBytes first(dilationPasses >= 2 ? bytes : 0);
    ScratchBytes second(bytes);
    // A chart map of another size would be read outside its texels.
    const uint32_t* charts =
        texelMap != nullptr && texelMap->m_Texels != nullptr && texelMap->m_Width == width && texelMap->m_Height == height
            ? texelMap->m_Texels
            : nullptr;
    if (second.Get() == nullptr || (dilationPasses >= 2 && first.Get() == nullptr))
    {
        // Without scratch memory the result is empty texels, not stale ones.
        const int32_t shift = std::clamp(downsamplePasses, 0, 30);
        // Shifting a positive side right by n equals halving it n times with rounding down, so
        // this is the size the normal path ends with. The clamp keeps the shift count valid for a
        // 32-bit integer and treats a negative count as no halving.
        std::memset(destination, 0, static_cast<size_t>(width >> shift) * static_cast<size_t>(height >> shift) * 4);
        return;
    }
    const uint8_t* current = image;
    if (dilationPasses >= 1)
    {
        // The scratch memory is uninitialised, so this pass has to write every texel, hence the
        // zeroing.
        DilatePass(image, second.Get(), width, height, charts, true);
        current = second.Get();
        if (dilationPasses >= 2)
        {
            // Later passes leave a texel without covered neighbours as the destination holds it,
            // so this buffer needs defined contents before it is first written. The image will do,
            // because such a texel has alpha 0 there too.
            std::memcpy(first.Get(), image, bytes);
            uint8_t* buffers[2] = {first.Get(), second.Get()};
            // Pass 1 reads the second buffer and writes the first, pass 2 goes the other way, and
            // current follows the one written last. With three dilations the result ends in the
            // second buffer.
            for (int32_t pass = 1; pass < dilationPasses; ++pass)
            {
                DilatePass(buffers[pass % 2], buffers[(pass + 1) % 2], width, height, charts, false);
                current = buffers[(pass + 1) % 2];
            }
        }
    }
    int32_t w = width;
    int32_t h = height;
    if (downsamplePasses <= 0)
    {
        std::memcpy(destination, current, bytes);
        return;
    }
    // The first halving writes the destination; later ones halve it in place.
    DownsamplePass(current, destination, w, h);
    // DownsamplePass shrinks w and h through its reference parameters, and the loop stops early
    // once a side reaches 0.
    for (int32_t pass = 1; pass < downsamplePasses && w > 0 && h > 0; ++pass)
        DownsamplePass(destination, destination, w, h);
}

// The sRGB write state, the three matrices and the wireframe state are saved before they are
// changed and put back after the drawing. The active render texture is not saved: it ends as null.
bool RenderGIMetaPass(bool emission, int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint32_t metaFlags,
                      ImageReference& image)
{
    image.ReformatImage(width, height, kImageFormatARGB32, false);
    RenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(width, height, 0, 0, 0, emission ? 1 : 0, 0, 1) : nullptr;
    if (target == nullptr || image.data == nullptr)
    {
        // The target can exist while the image has no memory; it still has to go back to the pool.
        if (target != nullptr)
            pool->ReleaseTempBuffer(target);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // Works inside or outside a frame: it opens one if none is open and closes just that one, so a
    // caller's frame carries on.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(target->GetSRGBReadWrite());
    RenderTexture::SetActive(target);
    // Alpha 0 marks a texel as not covered, and the dilation relies on finding it wherever nothing
    // was drawn.
    device.Clear(kClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    const Matrix4x4f projection = device.GetProjectionMatrix();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    Matrix4x4f ortho;
    // Maps the unit square onto the whole target; with view and world set to identity, coordinates
    // from 0 to 1 span the image.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    const int32_t mode = emission ? kMetaPassModeEmission : kMetaPassModeAlbedo;
    RenderMetaPass(metaFlags, records, count, mode);
    // Again as wireframe, so that triangles thinner than a texel still cover it.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    RenderMetaPass(metaFlags, records, count, mode);
    device.SetWireframe(wireframe);

    // Has to come before the target is released. The result is kept and returned last, so that a
    // failed read-back restores the device state as well.
    const bool read = device.ReadbackImage(image, 0, 0, width, height, 0, 0);

    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();

    // The read-back is (a, r, g, b); the kit wants (r, g, b, a).
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* row = image.data + static_cast<size_t>(y) * image.rowBytes;
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* texel = row + static_cast<size_t>(x) * 4;
            // Alpha is set aside first because the shift overwrites byte 0: (255, 10, 20, 30)
            // becomes (10, 20, 30, 255).
            const uint8_t alpha = texel[0];
            texel[0] = texel[1];
            texel[1] = texel[2];
            texel[2] = texel[3];
            texel[3] = alpha;
        }
    }
    device.SetSRGBWrite(srgbWrite);
    RenderTexture::SetActive(nullptr);
    return read;
}

bool RenderAlbedo(int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint8_t* destination,
                  int32_t downsamplePasses, int32_t dilationPasses, uint32_t metaFlags, bool process, const GITexelMap* texelMap)
{
    // The presence test comes first, so that GetGfxDevice is not called without a device.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderMeta(false, width, height, records, count, destination, downsamplePasses, dilationPasses, metaFlags, process, texelMap);
}

bool RenderEmission(int32_t width, int32_t height, const MetaPassRecord* records, size_t count, uint8_t* destination,
                    int32_t downsamplePasses, int32_t dilationPasses, uint32_t metaFlags, bool process, const GITexelMap* texelMap)
{
    // There is no device test here; RenderAlbedoAndEmission gets this far after RenderAlbedo,
    // which has one, succeeded.
    return RenderMeta(true, width, height, records, count, destination, downsamplePasses, dilationPasses, metaFlags, process, texelMap);
}

bool SetEmissiveFromColour(const Hash128& rendererGIIdentifier, RadiosityData& data, const ColorRGBAf& colour)
{
    if (data.m_DynamicMaterialWorkspace == nullptr || data.m_EmissiveTextureData == nullptr || data.m_EmissiveBuffer == nullptr)
        CreateRadiosityWorkspaces(data);
    // Tested again because creation may not have supplied them all. Missing material data does not
    // trigger creation, but nothing below can do without it.
    if (data.m_DynamicMaterialWorkspace == nullptr || data.m_EmissiveTextureData == nullptr || data.m_EmissiveBuffer == nullptr ||
        data.m_MaterialData == nullptr)
        return false;
    // The kit gets the colour in linear space; alpha is not a colour and passes unchanged.
    const float linear[4] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a};
    const uint32_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data.m_MaterialData);
    void* lookup = Geo::GeoAlignedMalloc(lookupSize, 16, "MaterialGuidsLookup");
    const Geo::GeoGuid instance{{rendererGIIdentifier.u64[0], rendererGIIdentifier.u64[1]}};
    const Geo::GeoGuid zero{{0, 0}};
    // The && stops at the first failure, so the colour is set just when the material has become
    // dynamic. Both calls use the same lookup memory, which is why it is freed after them and
    // before the early return.
    const bool set =
        Enlighten::InitialiseMaterialEmissiveAsDynamic(data.m_DynamicMaterialWorkspace, data.m_MaterialData, lookup, instance, zero,
                                                       zero) &&
        Enlighten::SetMaterialEmissiveColour(data.m_DynamicMaterialWorkspace, data.m_MaterialData, lookup, instance, zero, zero, linear);
    Geo::GeoAlignedFree(lookup, "MaterialGuidsLookup");
    if (!set)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    Enlighten::GetTextureSize(data.m_SystemCore, width, height);
    // Nothing is drawn: the buffer is rebuilt from the emissive texels the record already holds,
    // together with the workspace changed above.
    const Enlighten::TextureDescription texture{data.m_EmissiveTextureData, width, height, width * 4};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data.m_DynamicMaterialWorkspace, data.m_MaterialData, texture, 1,
                                                          data.m_EmissiveBuffer, kGIEmissionMaximum);
}

// ---- The manager's material updates ----------------------------------------

RadiosityData* EnlightenRuntimeManager::FindRadiosityData(const Hash128& systemId)
{
    // The system id gives the hash of its data, and the hash gives the loaded record; null means
    // that either step found nothing. The pointer leads into m_LoadedData, so callers change the
    // record itself.
    auto hash = m_SystemDataBySystem.find(systemId);
    if (hash == m_SystemDataBySystem.end())
        return nullptr;
    auto found = m_LoadedData.m_RadiosityData.find(hash->second);
    return found != m_LoadedData.m_RadiosityData.end() ? &found->second : nullptr;
}

void EnlightenRuntimeManager::RunMaterialUpdates()
{
    // Results are ignored and the queue is emptied afterwards, so a system that failed is not
    // tried again until it is queued anew.
    for (const Hash128& system : m_MaterialUpdateQueue)
        RenderSystemMaterials(system);
    m_MaterialUpdateQueue.clear();
}

bool EnlightenRuntimeManager::RenderSystemMaterials(const Hash128& systemId)
{
    // Baked emission is left out on this path. With m_AlwaysOn false and realtime lightmaps
    // disabled, the emission is zeroed instead of drawn.
    if (!RenderAlbedoAndEmission(systemId, m_AlwaysOn || GetGISettings().m_EnableRealtimeLightmaps, false))
        return false;
    m_AlbedoBufferQueue.push_back(systemId);
    return true;
}

bool EnlightenRuntimeManager::RenderAlbedoAndEmission(const Hash128& systemId, bool emissionWanted, bool includeBakedEmission)
{
    RadiosityData* found = FindRadiosityData(systemId);
    if (found == nullptr)
        return false;
    RadiosityData& data = *found;
    if (data.m_AlbedoTextureData == nullptr || data.m_EmissiveTextureData == nullptr || data.m_DynamicMaterialWorkspace == nullptr ||
        data.m_AlbedoBuffer == nullptr || data.m_EmissiveBuffer == nullptr)
        CreateRadiosityWorkspaces(data);
    if (data.m_AlbedoTextureData == nullptr || data.m_EmissiveTextureData == nullptr || data.m_DynamicMaterialWorkspace == nullptr ||
        data.m_AlbedoBuffer == nullptr || data.m_EmissiveBuffer == nullptr || data.m_MaterialData == nullptr)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    Enlighten::GetTextureSize(data.m_SystemCore, width, height);
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // Holds the halved result: for 32 × 16 the render is 64 × 32, but the buffer needs 32 × 16 × 4
    // = 2048 bytes. An empty size still asks for 16 bytes, so that null means failure.
    auto* buffer = static_cast<uint8_t*>(KORVA_MALLOC(MemLabel::TempAlloc, bytes == 0 ? 16 : bytes));
    if (buffer == nullptr)
        return false;

    dynamic_array<MetaPassRecord> records(MemLabel::TempAlloc);
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        const int32_t index = mapping.FindSystemIndex(systemId);
        // A system missing from the mapping gives no renderers; the render then goes ahead with an
        // empty list.
        const EnlightenRendererInformation* renderers = index >= 0 ? mapping.GetRenderers(index) : nullptr;
        const int32_t rendererCount = index >= 0 ? mapping.GetRendererSize(index) : 0;
        for (int32_t r = 0; renderers != nullptr && r < rendererCount; ++r)
        {
            const EnlightenRendererInformation& information = renderers[r];
            MetaPassRecord record;
            record.instanceID = information.renderer.GetInstanceID();
            // The stored placement is the fallback. If the id leads to a MeshRenderer, its current
            // tiling and static batching decide instead.
            Vector4f st = information.dynamicLightmapSTInSystem;
            if (auto* renderer = dynamic_cast<MeshRenderer*>(Object::IDToPointer(record.instanceID)))
                st = GetDynamicLightmapSTInSystem(renderer->IsStaticBatched(), renderer->GetLightmapTilingOffsetDynamic(), information);
            record.scaleOffset[0] = st.x;
            record.scaleOffset[1] = st.y;
            record.scaleOffset[2] = st.z;
            record.scaleOffset[3] = st.w;
            records.push_back(record);
        }
    }

    // Drawn at twice the size, filled once and halved once, which brings it back to width ×
    // height. The texel map keeps charts apart here if it measures 2 × width by 2 × height;
    // otherwise it is ignored.
    bool ok = RenderAlbedo(2 * width, 2 * height, records.data(), records.size(), buffer, 1, 1, kMetaFlagAlbedo, true, data.m_TexelMap);
    // The emission render reuses the buffer, so the albedo has to be copied out first. After a
    // failed render the stored texture keeps its old texels.
    if (ok)
        std::memcpy(data.m_AlbedoTextureData, buffer, bytes);
    // Emission that is not wanted is zeroed, so that texels from an earlier render do not reach
    // the emissive buffer built below.
    if (ok && emissionWanted)
    {
        const uint32_t flags = includeBakedEmission ? (kMetaFlagEmissionRealtime | kMetaFlagEmissionBaked) : kMetaFlagEmissionRealtime;
        ok = RenderEmission(2 * width, 2 * height, records.data(), records.size(), buffer, 1, 1, flags, true, data.m_TexelMap);
        if (ok)
            std::memcpy(data.m_EmissiveTextureData, buffer, bytes);
    }
    else if (ok)
        std::memset(data.m_EmissiveTextureData, 0, bytes);
    // Freed before the result is tested, so success and failure both release it.
    KORVA_FREE(MemLabel::TempAlloc, buffer);
    if (!ok)
        return false;

    const Enlighten::TextureDescription albedo{data.m_AlbedoTextureData, width, height, width * 4};
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(data.m_DynamicMaterialWorkspace, data.m_MaterialData, albedo, 1, data.m_AlbedoBuffer))
        return false;
    // Reached once the albedo buffer has been built. The maximum is the one SetEmissiveFromColour
    // passes, so both fill the emissive buffer on the same scale.
    const Enlighten::TextureDescription emissive{data.m_EmissiveTextureData, width, height, width * 4};
    return Enlighten::InitialiseEmissiveBufferFromTexture(data.m_DynamicMaterialWorkspace, data.m_MaterialData, emissive, 1,
                                                          data.m_EmissiveBuffer, kGIEmissionMaximum);
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& systemId)
{
    RadiosityData* found = FindRadiosityData(systemId);
    auto system = m_Systems.find(systemId);
    // Without a loaded record, an entry in m_Systems or an update manager, this fails before
    // anything is created or changed.
    if (found == nullptr || system == m_Systems.end() || m_UpdateManager == nullptr)
        return false;
    RadiosityData& data = *found;
    if (data.m_DynamicMaterialWorkspace == nullptr || data.m_AlbedoBuffer == nullptr || data.m_EmissiveBuffer == nullptr)
        CreateRadiosityWorkspaces(data);
    if (data.m_DynamicMaterialWorkspace == nullptr || data.m_AlbedoBuffer == nullptr || data.m_EmissiveBuffer == nullptr ||
        data.m_MaterialData == nullptr)
        return false;
    // Both buffers are refreshed from the workspace before the update manager receives them. It is
    // given pointers to the record's own buffers.
    Enlighten::UpdateAlbedoBuffer(data.m_DynamicMaterialWorkspace, data.m_MaterialData, data.m_AlbedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data.m_DynamicMaterialWorkspace, data.m_MaterialData, data.m_EmissiveBuffer);
    m_UpdateManager->SetSystemAlbedoData(system->second, data.m_AlbedoBuffer, data.m_EmissiveBuffer, nullptr, 1);
    return true;
}
