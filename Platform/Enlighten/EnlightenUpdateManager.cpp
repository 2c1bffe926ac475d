/*
 * Solves the light on clusters of surfaces step by step, and writes it as RGBM texels, direction
 * texels and probe harmonics. Callers queue commands through Enqueue and ask for a solve with
 * Update; one dispatcher thread runs the commands in order and then the solve, so the state they
 * change needs no lock of its own between them. Memory that a command only points to must
 * therefore last until the command has run, and longer where the pointer is kept. Solve computes
 * all clusters from the previous irradiance, blends the result in, then writes output rows and
 * probes, sharing each step among the thread group's workers. The material functions before it run
 * on the caller's thread and prepare the albedo and emission buffers that systems are given.
 */
#include "Platform/Enlighten/EnlightenUpdateManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Platform/Enlighten/EnlightenGpuTexture.h"

namespace Enlighten
{
namespace
{
// A system counts as converged when no value moved by more than this in an update. A step covers
// half the gap to the target, so the gap left is then no larger either.
constexpr float kConvergedChange = 1.0f / 256.0f;
// A step of fewer items runs on the dispatching thread: waking the workers and
// waiting for them costs more than the items.
constexpr uint32_t kFewestItemsForWorkers = 16;

// Every buffer a material function makes starts with its cluster count, so
// that a setter can check the cluster against it.
struct ClusterBufferHeader
{
    // The cluster count is all that tells a buffer's length, so setters and the update manager
    // compare against it before using the colours.
    uint32_t clusterCount;
    uint32_t reserved[3];
};
// The colours start directly behind the header, at byte 16.
static_assert(sizeof(ClusterBufferHeader) == 16);

// Skips the header. Cluster c has its red at float c * 4, then green, blue and a fourth value.
float* ClusterColours(void* buffer)
{
    return reinterpret_cast<float*>(static_cast<ClusterBufferHeader*>(buffer) + 1);
}

const float* ClusterColours(const void* buffer)
{
    return reinterpret_cast<const float*>(static_cast<const ClusterBufferHeader*>(buffer) + 1);
}

// Lays a buffer out in the caller's memory and answers that same memory; ownership does not move.
// The memory must hold 16 bytes plus 16 per cluster, the size CalcAlbedoBufferSize gives.
void* CreateClusterBuffer(uint32_t clusterCount, void* memory, float fill)
{
    if (memory == nullptr)
        return nullptr;
    auto* header = static_cast<ClusterBufferHeader*>(memory);
    *header = {clusterCount, {0, 0, 0}};
    float* colours = ClusterColours(memory);
    for (uint32_t c = 0; c < clusterCount; ++c)
    {
        colours[c * 4 + 0] = fill;
        colours[c * 4 + 1] = fill;
        colours[c * 4 + 2] = fill;
        colours[c * 4 + 3] = 1.0f;
    }
    return memory;
}

bool SetClusterColour(void* buffer, uint32_t cluster, const float colour[4])
{
    // The header's own count is the bound, so a cluster index from a larger system is refused
    // instead of written past the end.
    if (buffer == nullptr || cluster >= static_cast<ClusterBufferHeader*>(buffer)->clusterCount)
        return false;
    std::memcpy(ClusterColours(buffer) + cluster * 4, colour, 4 * sizeof(float));
    return true;
}

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The nine real second-order harmonics at a unit direction.
void ShBasis(const float* d, float* y)
{
    // The order is constant, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2, and every user of the
    // coefficients relies on it. The direction must have unit length: +y gives 0.488603 in y[1],
    // -0.315392 in y[6] and -0.546274 in y[8].
    y[0] = 0.282095f;
    y[1] = 0.488603f * d[1];
    y[2] = 0.488603f * d[2];
    y[3] = 0.488603f * d[0];
    y[4] = 1.092548f * d[0] * d[1];
    y[5] = 1.092548f * d[1] * d[2];
    y[6] = 0.315392f * (3.0f * d[2] * d[2] - 1.0f);
    y[7] = 1.092548f * d[0] * d[2];
    y[8] = 0.546274f * (d[0] * d[0] - d[1] * d[1]);
}

// The cosine-weighted mean of the radiance the harmonics hold, seen by a
// surface with that normal (irradiance over pi).
void ShIrradiance(const float* sh, const float* normal, float* colour)
{
    // The cosine lobe's factor for each band, divided by pi: 1, 2/3 and 1/4. A uniform radiance of
    // 1 has the constant coefficient 3.5449, and 3.5449 x 0.282095 gives back 1.
    static const float kBand[9] = {1.0f, 2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    float y[9];
    ShBasis(normal, y);
    // The coefficients are stored channel by channel: nine for red, then nine for green, then nine
    // for blue.
    for (int channel = 0; channel < 3; ++channel)
    {
        float sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += kBand[i] * sh[channel * 9 + i] * y[i];
        // A series cut off after the second order can dip below zero opposite a strong light;
        // negative light is not passed on.
        colour[channel] = std::max(0.0f, sum);
    }
}

// The direction of texel (i, j) of a cube face in the engine's face order
// (+x, -x, +y, -y, +z, -z), rows top first.
void CubeTexelDirection(int face, float u, float v, float* d)
{
    // u and v run from -1 to 1 across the face, v downwards. The result lies on the cube, not on
    // the unit sphere, and the caller normalises it: on face 0 the centre gives (1, 0, 0) and the
    // top left corner (1, 1, 1).
    switch (face)
    {
    case 0:
        d[0] = 1;
        d[1] = -v;
        d[2] = -u;
        break;
    case 1:
        d[0] = -1;
        d[1] = -v;
        d[2] = u;
        break;
    case 2:
        d[0] = u;
        d[1] = 1;
        d[2] = v;
        break;
    case 3:
        d[0] = u;
        d[1] = -1;
        d[2] = -v;
        break;
    case 4:
        d[0] = u;
        d[1] = -v;
        d[2] = 1;
        break;
    default:
        d[0] = -u;
        d[1] = -v;
        d[2] = -1;
        break;
    }
}

// Clamps, then rounds to the nearest step: 0.5 becomes 127.5 and so 128.
uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// 8-bit RGBM: the colour over the range, scaled by the smallest multiplier
// step that holds its largest channel.
void EncodeRgbm(const float* colour, uint8_t* out)
{
    const float r = colour[0] / kRgbmRange;
    const float g = colour[1] / kRgbmRange;
    const float b = colour[2] / kRgbmRange;
    const float largest = std::clamp(std::max({r, g, b}), 0.0f, 1.0f);
    // Rounding the multiplier up keeps it at or above the largest channel, so the divisions below
    // stay within 1. A largest value of 0.1 gives 25.5, step 26 and a multiplier of 0.102, and
    // that channel is stored as 250.
    const float step = std::ceil(largest * 255.0f);
    // Black would divide by zero below, so it is written as four zero bytes. The negated
    // comparison also catches a step that is not a number.
    if (!(step > 0))
    {
        std::memset(out, 0, 4);
        return;
    }
    const float m = step / 255.0f;
    out[0] = ToByte(r / m);
    out[1] = ToByte(g / m);
    out[2] = ToByte(b / m);
    out[3] = static_cast<uint8_t>(step);
}

// Commands and updates come back to back: the dispatcher and the waiting
// caller look for their condition for a while before they sleep, which saves
// waking a sleeping processor, costlier than a step of the solve.
template <class Condition>
void WaitSpinningFirst(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::chrono::microseconds spin,
                       Condition condition)
{
    // The lock is held whenever the condition is evaluated, and it is held again on return, when
    // the condition is true.
    const auto until = std::chrono::steady_clock::now() + spin;
    while (!condition() && std::chrono::steady_clock::now() < until)
    {
        // Released around the yield, as otherwise no other thread could change the state being
        // waited for.
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    // Returns without sleeping if the spin already found the condition true; otherwise it sleeps
    // until notified.
    wake.wait(lock, condition);
}

// Lets callers treat a missing texture and a texture without an updater the same way.
IGpuTextureUpdater* UpdaterOf(IGpuTexture* texture)
{
    return texture != nullptr ? texture->GetTextureUpdater() : nullptr;
}
} // namespace

// Takes one index and runs its piece. With a count of 3 the calls get 0, 1 and 2, then false.
bool ThreadGroupWork::RunNext()
{
    // The atomic increment hands an index to one caller only, so threads sharing this object never
    // run the same piece twice. The pieces may run in any order.
    const uint32_t index = next.fetch_add(1);
    if (index >= count)
        return false;
    (*piece)(index);
    return true;
}

// The body of one worker's share: it draws pieces from the common counter, so a fast worker simply
// takes more of them.
void RunThreadGroupTask(const ThreadGroupTask& task)
{
    if (task.context == nullptr)
        return;
    while (static_cast<ThreadGroupWork*>(task.context)->RunNext())
    {
        // Asked after a piece, so a task that finds work does at least one piece. Stopping here
        // leaves pieces over, which RunParallel finishes itself.
        if (task.limiter != nullptr && !task.limiter->HasTimeRemaining())
            break;
    }
}

// ---- Falloff table ---------------------------------------------------------

const float kFalloffSampleDistances[kFalloffSamples] = {0.681385f, 0.534522f, 0.443203f, 0.377964f, 0.327327f, 0.285714f, 0.25f,
                                                        0.218218f, 0.188982f, 0.161165f, 0.133631f, 0.104828f, 0.071429f, 0.0f};

FalloffTable* CreateDefaultFalloffTable()
{
    auto* table = Geo::GeoNew<FalloffTable>("FalloffTable");
    if (table == nullptr)
        return nullptr;
    // The sample positions are squared distances, so this table holds 1 - t^2 for a relative
    // distance t. At t = 0.5 the position is 0.25 and the value 0.75, the same curve LightStrength
    // uses without a table.
    for (int i = 0; i < kFalloffSamples; ++i)
        table->values[i] = 1.0f - kFalloffSampleDistances[i];
    return table;
}

void FreeFalloffTable(FalloffTable* table)
{
    Geo::GeoDelete(table, "FalloffTable");
}

float EvaluateFalloff(const FalloffTable& table, float normalisedDistance)
{
    // The samples are spaced in squared distance, so the argument is squared before the lookup.
    const float d = normalisedDistance * normalisedDistance;
    // Written as a negation so that a distance that is not a number also gives 0.
    if (!(d < 1.0f))
        return 0.0f;
    // Linear between the samples; from the farthest sample to 0 at distance 1.
    if (d >= kFalloffSampleDistances[0])
        return table.values[0] * (1.0f - d) / (1.0f - kFalloffSampleDistances[0]);
    // Positions fall with the index, so the first one not beyond d is the nearer neighbour and i -
    // 1 the farther. For d = 0.26 these are 0.25 and 0.285714, and t is about 0.28.
    for (int i = 1; i < kFalloffSamples; ++i)
    {
        const float near = kFalloffSampleDistances[i];
        if (d >= near)
        {
            const float far = kFalloffSampleDistances[i - 1];
            const float t = (d - near) / (far - near);
            return table.values[i] + (table.values[i - 1] - table.values[i]) * t;
        }
    }
    return table.values[kFalloffSamples - 1];
}

// ---- Material functions ----------------------------------------------------

namespace
{
// The dynamic material workspace: this header, then per cluster its albedo and
// emission (4 floats each) and a dynamic-emission byte (padded to 4), then one
// cluster index per albedo texel (kNoCluster where no output texel links one).
struct MaterialWorkspaceHeader
{
    uint32_t clusterCount;
    int32_t albedoWidth;
    int32_t albedoHeight;
    uint32_t reserved;
};
// The albedo array starts directly behind the header, as ViewOf computes it.
static_assert(sizeof(MaterialWorkspaceHeader) == 16);
// Marks a texel without a cluster. It has to be tested before the value is used as an index.
constexpr uint32_t kNoCluster = 0xffffffffu;

// Pointers into one workspace block, owning nothing. They are valid as long as the block is and
// its header keeps its counts.
struct MaterialWorkspaceView
{
    MaterialWorkspaceHeader* header;
    float* albedo;
    float* emission;
    uint32_t* dynamic;
    uint32_t* texelClusters;
};

// Nine 4-byte values per cluster: four albedo, four emission and the dynamic mark. Two clusters
// with a 4 x 4 map take 16 + 72 + 64 = 152 bytes. ViewOf must walk the same layout.
size_t MaterialWorkspaceBytes(uint32_t clusterCount, int32_t width, int32_t height)
{
    return sizeof(MaterialWorkspaceHeader) + static_cast<size_t>(clusterCount) * (9 * sizeof(float)) +
           static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
}

// Finds the arrays from the header's cluster count, so the header must be written before the first
// call. The const is dropped to serve readers and writers alike; callers given a const workspace
// must only read through the view.
MaterialWorkspaceView ViewOf(const void* workspace)
{
    auto* header = static_cast<MaterialWorkspaceHeader*>(const_cast<void*>(workspace));
    auto* albedo = reinterpret_cast<float*>(header + 1);
    float* emission = albedo + header->clusterCount * 4;
    auto* dynamic = reinterpret_cast<uint32_t*>(emission + header->clusterCount * 4);
    return {header, albedo, emission, dynamic, dynamic + header->clusterCount};
}

// Guards the copies and loops that follow: all three objects must agree on the cluster count, or
// one would be read or written past its end.
bool SameClusters(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, const void* buffer)
{
    return workspace != nullptr && materialData != nullptr && buffer != nullptr &&
           static_cast<const MaterialWorkspaceHeader*>(workspace)->clusterCount == materialData->clusterCount &&
           static_cast<const ClusterBufferHeader*>(buffer)->clusterCount == materialData->clusterCount;
}

// The mean colour of each cluster's covered texels through the decode; false
// for a texture that is not the workspace's size.
bool ClusterMeansFromTexture(const MaterialWorkspaceView& view, const TextureDescription& texture, float scale, bool emissive, float* out)
{
    const MaterialWorkspaceHeader& header = *view.header;
    // The size must match exactly because texelClusters is indexed with the same x and y. Rows may
    // be longer than width x 4 bytes, but not shorter.
    if (texture.texels == nullptr || texture.width != header.albedoWidth || texture.height != header.albedoHeight ||
        texture.rowSize < texture.width * 4)
        return false;
    // Per cluster three colour sums and, in the fourth slot, the number of texels added.
    std::vector<double> sums(static_cast<size_t>(header.clusterCount) * 4, 0.0);
    const auto* bytes = static_cast<const uint8_t*>(texture.texels);
    for (int32_t y = 0; y < texture.height; ++y)
    {
        for (int32_t x = 0; x < texture.width; ++x)
        {
            const uint8_t* texel = bytes + static_cast<size_t>(y) * texture.rowSize + static_cast<size_t>(x) * 4;
            const uint32_t cluster = view.texelClusters[static_cast<size_t>(y) * texture.width + x];
            // Alpha 0 marks a texel no surface covers. Counting it would darken the mean.
            if (cluster == kNoCluster || texel[3] == 0)
                continue;
            // For emission, alpha is a multiplier on the colour. The texel (255, 0, 0, 51) with a
            // scale of 8 adds 1 x 0.2 x 8 = 1.6 to red.
            const double weight = emissive ? texel[3] / 255.0 : 1.0;
            for (int k = 0; k < 3; ++k)
                sums[cluster * 4 + k] += texel[k] / 255.0 * weight * scale;
            sums[cluster * 4 + 3] += 1.0;
        }
    }
    for (uint32_t c = 0; c < header.clusterCount; ++c)
    {
        const double count = sums[c * 4 + 3];
        // A cluster without covered texels keeps what out already held.
        // InitialiseAlbedoBufferFromTexture relies on this to keep the earlier albedo there.
        if (count == 0)
            continue;
        for (int k = 0; k < 3; ++k)
            out[c * 4 + k] = static_cast<float>(sums[c * 4 + k] / count);
        out[c * 4 + 3] = 1.0f;
    }
    return true;
}

// The clusters whose material identifier is the instance's.
template <class Visit>
bool ForInstanceClusters(const ClusterAlbedoWorkspaceMaterialData* materialData, const Geo::GeoGuid& instance, Visit visit)
{
    bool any = false;
    for (uint32_t c = 0; materialData->materialIds != nullptr && c < materialData->clusterCount; ++c)
    {
        const ClusterMaterialId& id = materialData->materialIds[c];
        // visit stands before the "or" so that it runs for every match; the other way round the
        // first success would skip the remaining clusters.
        if (id.words[0] == instance.words[0] && id.words[1] == instance.words[1])
            any = visit(c) || any;
    }
    return any;
}
} // namespace

// The number of bytes CreateDynamicMaterialWorkspace needs for the same arguments. Without a core
// there is no texel map, and the textures have no size to match.
uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData, const RadSystemCore* core)
{
    if (materialData == nullptr)
        return 0;
    const int32_t width = core != nullptr ? core->albedoWidth : 0;
    const int32_t height = core != nullptr ? core->albedoHeight : 0;
    return static_cast<uint32_t>(MaterialWorkspaceBytes(materialData->clusterCount, width, height));
}

// Fills the caller's memory with defaults and answers it, or null. The materialData and core given
// must be those the size was computed from.
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData, void* memory, const RadSystemCore* core)
{
    if (materialData == nullptr || memory == nullptr)
        return nullptr;
    auto* header = static_cast<MaterialWorkspaceHeader*>(memory);
    *header = {materialData->clusterCount, core != nullptr ? core->albedoWidth : 0, core != nullptr ? core->albedoHeight : 0, 0};
    // Taken after the header is written, since ViewOf derives the array positions from it.
    const MaterialWorkspaceView view = ViewOf(memory);
    for (uint32_t c = 0; c < header->clusterCount; ++c)
    {
        for (int k = 0; k < 3; ++k)
        {
            view.albedo[c * 4 + k] = kDefaultAlbedo;
            view.emission[c * 4 + k] = 0.0f;
        }
        view.albedo[c * 4 + 3] = 1.0f;
        view.emission[c * 4 + 3] = 1.0f;
        view.dynamic[c] = 0;
    }
    // Each albedo texel takes the strongest cluster of the output texel at the
    // same place of the system's UV square.
    for (int32_t y = 0; y < header->albedoHeight; ++y)
    {
        for (int32_t x = 0; x < header->albedoWidth; ++x)
        {
            // Stays in place when the core has no weights, no output area, or no usable link at
            // this texel.
            uint32_t best = kNoCluster;
            if (core->texelWeights != nullptr && core->outputWidth > 0 && core->outputHeight > 0)
            {
                // Scales the albedo texel to the output grid, rounding down: x = 5 of 8 maps to 5
                // x 4 / 8 = 2 of 4. The product is taken in 64 bits so that it cannot overflow.
                const int32_t ox = static_cast<int32_t>(static_cast<int64_t>(x) * core->outputWidth / header->albedoWidth);
                const int32_t oy = static_cast<int32_t>(static_cast<int64_t>(y) * core->outputHeight / header->albedoHeight);
                const TexelClusterWeights& links = core->texelWeights[static_cast<size_t>(oy) * core->outputWidth + ox];
                float weight = 0.0f;
                for (int l = 0; l < kTexelClusterLinks; ++l)
                {
                    // The strict comparison skips unused links, whose weight is 0, and keeps the
                    // first of equal ones. The index is checked against this workspace's clusters
                    // because it is used to address the sums later.
                    if (links.weight[l] > weight && links.cluster[l] < header->clusterCount)
                    {
                        weight = links.weight[l];
                        best = links.cluster[l];
                    }
                }
            }
            view.texelClusters[static_cast<size_t>(y) * header->albedoWidth + x] = best;
        }
    }
    return memory;
}

// Stores the means in the workspace, then copies the workspace's albedo to the buffer. A refused
// texture leaves both unchanged.
bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const TextureDescription& texture, int32_t /*samples*/, void* albedoBuffer)
{
    if (!SameClusters(workspace, materialData, albedoBuffer))
        return false;
    const MaterialWorkspaceView view = ViewOf(workspace);
    if (!ClusterMeansFromTexture(view, texture, 1.0f, false, view.albedo))
        return false;
    return UpdateAlbedoBuffer(workspace, materialData, albedoBuffer);
}

bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const TextureDescription& texture, int32_t /*samples*/, void* emissiveBuffer, float maximum)
{
    if (!SameClusters(workspace, materialData, emissiveBuffer))
        return false;
    const MaterialWorkspaceView view = ViewOf(workspace);
    // Works on a copy, so that a texture refused below leaves the workspace as it was.
    std::vector<float> means(view.emission, view.emission + view.header->clusterCount * 4);
    // Clusters no texel covers are black, not their earlier emission.
    for (uint32_t c = 0; c < view.header->clusterCount; ++c)
        if (view.dynamic[c] == 0)
            means[c * 4 + 0] = means[c * 4 + 1] = means[c * 4 + 2] = 0.0f;
    if (!ClusterMeansFromTexture(view, texture, maximum, true, means.data()))
        return false;
    // Clusters marked dynamic keep their emission, because SetMaterialEmissiveColour controls it,
    // not the texture.
    for (uint32_t c = 0; c < view.header->clusterCount; ++c)
        if (view.dynamic[c] == 0)
            std::memcpy(view.emission + c * 4, means.data() + c * 4, 4 * sizeof(float));
    return UpdateEmissiveBuffer(workspace, materialData, emissiveBuffer);
}

namespace
{
// Copies one of the workspace's colour arrays (chosen by the member) into a
// buffer of the same clusters.
bool CopyWorkspaceColours(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* buffer,
                          float* MaterialWorkspaceView::*colours)
{
    if (!SameClusters(workspace, materialData, buffer))
        return false;
    const MaterialWorkspaceView view = ViewOf(workspace);
    // Both sides store four floats per cluster in the same order, so one copy does it.
    std::memcpy(ClusterColours(buffer), view.*colours, view.header->clusterCount * 4 * sizeof(float));
    return true;
}
} // namespace

// Call it after changing the workspace: changes there do not reach a buffer until they are copied.
bool UpdateAlbedoBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* albedoBuffer)
{
    return CopyWorkspaceColours(workspace, materialData, albedoBuffer, &MaterialWorkspaceView::albedo);
}

bool UpdateEmissiveBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* emissiveBuffer)
{
    return CopyWorkspaceColours(workspace, materialData, emissiveBuffer, &MaterialWorkspaceView::emission);
}

uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData)
{
    return materialData != nullptr ? 16u + materialData->clusterCount * 4u : 0u;
}

// Marks the clusters of the instance as dynamic, which opens them to SetMaterialEmissiveColour and
// shields them from a later emissive texture. False when no cluster carries the identifier; the
// lookup is only tested for null.
bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookup,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& /*mesh*/, const Geo::GeoGuid& /*material*/)
{
    if (workspace == nullptr || materialData == nullptr || lookup == nullptr ||
        static_cast<const MaterialWorkspaceHeader*>(workspace)->clusterCount != materialData->clusterCount)
        return false;
    const MaterialWorkspaceView view = ViewOf(workspace);
    return ForInstanceClusters(materialData, instance,
                               [&](uint32_t c)
                               {
                                   view.dynamic[c] = 1;
                                   return true;
                               });
}

// Changes the workspace alone, so UpdateEmissiveBuffer must follow before a buffer shows the
// colour.
bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData, void* lookup,
                               const Geo::GeoGuid& instance, const Geo::GeoGuid& /*mesh*/, const Geo::GeoGuid& /*material*/,
                               const float colour[4])
{
    if (workspace == nullptr || materialData == nullptr || lookup == nullptr ||
        static_cast<const MaterialWorkspaceHeader*>(workspace)->clusterCount != materialData->clusterCount)
        return false;
    const MaterialWorkspaceView view = ViewOf(workspace);
    return ForInstanceClusters(materialData, instance,
                               [&](uint32_t c)
                               {
                                   // A cluster not marked as dynamic is left alone; if that holds
                                   // for every match, the whole call answers false.
                                   if (view.dynamic[c] == 0)
                                       return false;
                                   // Three floats only: the fourth value given is ignored and
                                   // stored as 1.
                                   std::memcpy(view.emission + c * 4, colour, 3 * sizeof(float));
                                   view.emission[c * 4 + 3] = 1.0f;
                                   return true;
                               });
}

// Sixteen bytes of header and sixteen per cluster: three clusters need 64. Null gives 0.
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return workspace != nullptr ? static_cast<uint32_t>(sizeof(ClusterBufferHeader) + workspace->clusterCount * 4 * sizeof(float)) : 0;
}

void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return workspace != nullptr ? CreateClusterBuffer(workspace->clusterCount, memory, kDefaultAlbedo) : nullptr;
}

// Albedo and emissive buffers share one layout, so their sizes are equal.
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return CalcAlbedoBufferSize(workspace);
}

// Starts black, where an albedo buffer starts at kDefaultAlbedo.
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return workspace != nullptr ? CreateClusterBuffer(workspace->clusterCount, memory, 0.0f) : nullptr;
}

// Answers the albedo size, not the output size: it is the size ClusterMeansFromTexture demands of
// a texture.
bool GetTextureSize(const RadSystemCore* core, int32_t& width, int32_t& height)
{
    if (core == nullptr)
        return false;
    width = core->albedoWidth;
    height = core->albedoHeight;
    return true;
}

// Writes straight into the buffer, past any workspace, so a later UpdateAlbedoBuffer on the same
// buffer overwrites it.
bool SetMaterialAlbedoColour(void* albedoBuffer, uint32_t cluster, const float colour[4])
{
    return SetClusterColour(albedoBuffer, cluster, colour);
}

bool SetMaterialEmissiveColour(void* emissiveBuffer, uint32_t cluster, const float colour[4])
{
    return SetClusterColour(emissiveBuffer, cluster, colour);
}

// ---- Systems and probe sets ------------------------------------------------

CpuSystem::CpuSystem(const InputWorkspace* workspace, const VisibilityData* visibility)
    : m_Workspace(workspace), m_Visibility(visibility), m_SystemId(workspace->systemId)
{
}

CpuSystem::~CpuSystem() = default;

void CpuSystem::Release()
{
    // Systems come from the kit's allocator, whatever the holder's type.
    this->~CpuSystem();
    // The destructor has run by now, so the object's members must not be touched any more.
    Geo::GeoAlignedFree(this, "CpuSystem");
}

// Called by Solve on the dispatcher thread after the rows are written, for each system of that
// update.
void CpuSystem::UpdateOutput()
{
    if (HasNewOutput())
        CommitOutput();
}

// Clears the flag that Solve otherwise carries over. While it stays set, each further solve of the
// system writes its rows again.
void CpuSystem::CommitOutput()
{
    if (m_SolutionSpace != nullptr)
        m_SolutionSpace->m_HasNewOutput = false;
}

void CpuProbeSet::Release()
{
    Geo::GeoDelete(this, "CpuProbeSet");
}

// ---- Update manager --------------------------------------------------------

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Valid(properties.irradianceOutputFormat == kIrradianceOutputFormatRgbm8 &&
              properties.cubeMapOutputFormat == kCubeMapOutputFormatRgbm8 && properties.outputByteOrder == kOutputByteOrderRgba &&
              properties.solveType == kSolveTypeRadiosity && properties.probeShOrder == kProbeShOrder2),
      m_ThreadGroup(properties.threadGroup), m_Limiter(properties.limiter)
{
    // The workers start before the dispatcher, since its first solve may already need them.
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Start();
    // Started last, because the loop uses the other members at once.
    m_Dispatcher = std::thread([this] { DispatchLoop(); });
}

// Releases the systems and probe sets still in the maps, which the manager owns once their add
// commands have run.
MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    // Must come first: the maps below are changed by the dispatcher until it has been joined.
    StopWorker();
    for (auto& [id, system] : m_Systems)
    {
        (void)id;
        ReleaseSystemSolutionSpacesNow(system);
        system->Release();
    }
    for (auto& [id, probeSet] : m_ProbeSets)
    {
        (void)id;
        probeSet->Release();
    }
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Release();
}

// Destroys the object and returns its memory, so the caller's pointer is dead afterwards.
void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    Geo::GeoAlignedFree(this, "MultithreadCpuUpdateManager");
}

void MultithreadCpuUpdateManager::StopWorker()
{
    {
        // Set under the lock, so the dispatcher cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    // The dispatcher still finishes the queued commands and a pending update before it leaves.
    // joinable() lets a repeated call pass.
    if (m_Dispatcher.joinable())
        m_Dispatcher.join();
    // Only after the join, as the last solve may still use the workers.
    if (m_ThreadGroup != nullptr)
        m_ThreadGroup->Stop();
}

// Hands a command to the dispatcher; commands run in the order they were queued. The calls that
// change a system's, light's or environment's state go through here.
void MultithreadCpuUpdateManager::Enqueue(std::function<void()> command)
{
    ++m_CommandCount;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // In this case the command runs with m_Mutex held, so a command must not lock m_Mutex
        // itself: the mutex is not recursive.
        if (m_Quit)
        {
            // Stopped: the command runs here, nothing else touches the state.
            command();
            return;
        }
        m_Commands.push_back(std::move(command));
    }
    // Notified after the lock is released, so the woken dispatcher does not run straight into it.
    m_Wake.notify_one();
}

// Asks for one solve. Calls made while one is pending or still running are merged into it, because
// the flag falls only when that solve is done.
void MultithreadCpuUpdateManager::Update()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_UpdateQueued || m_Quit)
            return;
        m_UpdateQueued = true;
    }
    m_Wake.notify_one();
}

uint64_t MultithreadCpuUpdateManager::GetSolvedUpdateCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_SolvedUpdates;
}

// True from the call to Update until its solve has finished, not just while it waits in line.
bool MultithreadCpuUpdateManager::IsUpdateBusy() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UpdateQueued;
}

// Blocks until the queue is empty, no update is pending and nothing runs, or until the dispatcher
// has been joined. It must not be called from a command or an output step, which would wait for
// itself.
void MultithreadCpuUpdateManager::WaitForWorkersIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    WaitSpinningFirst(lock, m_Idle, std::chrono::microseconds(500),
                      [this] { return (m_Commands.empty() && !m_UpdateQueued && !m_Running) || !m_Dispatcher.joinable(); });
}

// Takes one piece of work per round, a command or the pending update, and runs it without holding
// the lock so that callers can go on queueing.
void MultithreadCpuUpdateManager::DispatchLoop()
{
    for (;;)
    {
        std::function<void()> command;
        bool update = false;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The wait also ends on m_Quit, but the loop returns only when neither a command nor
            // an update is left.
            WaitSpinningFirst(lock, m_Wake, std::chrono::microseconds(50),
                              [this] { return m_Quit || !m_Commands.empty() || m_UpdateQueued; });
            // Commands go first, so an update sees every change queued before it. Commands added
            // in the meantime are run ahead of it as well.
            if (!m_Commands.empty())
            {
                command = std::move(m_Commands.front());
                m_Commands.pop_front();
            }
            else if (m_UpdateQueued)
                update = true;
            else
                return;
            // Set in the same locked section that took the work. Otherwise WaitForWorkersIdle
            // could see an empty queue while the command is still to run.
            m_Running = true;
        }
        if (update)
        {
            // With unsupported properties an update is still taken and completed, but it solves
            // nothing.
            if (m_Valid)
                Solve();
        }
        else
            command();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Running = false;
            // Cleared only after the solve, which is what IsUpdateBusy and the merging in Update
            // depend on.
            if (update)
                m_UpdateQueued = false;
            if (m_Commands.empty() && !m_UpdateQueued)
                m_Idle.notify_all();
        }
    }
}

// The bare creation step. The arguments are checked in AllocateSystem; the workspace must not be
// null, as the constructor reads its identifier.
CpuSystem* MultithreadCpuUpdateManager::CreateCpuSystem(const InputWorkspace* workspace, const VisibilityData* visibility)
{
    return Geo::GeoNew<CpuSystem>("CpuSystem", workspace, visibility);
}

// Needs the clusters and one visibility value for each. The points are optional. The system keeps
// pointers to both blocks, so they must outlive it.
CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const InputWorkspace* workspace, const VisibilityData* visibility, int32_t)
{
    if (workspace == nullptr || visibility == nullptr || workspace->clusters == nullptr ||
        visibility->clusterCount != workspace->clusterCount)
        return nullptr;
    return CreateCpuSystem(workspace, visibility);
}

// Refuses a second system with the same identifier at once, from m_AddedSystems, which is kept on
// the caller's side. m_Systems itself is only filled when the command runs.
bool MultithreadCpuUpdateManager::AddSystem(CpuSystem* system)
{
    if (system == nullptr || m_AddedSystems.count(system->GetSystemId()) != 0)
        return false;
    m_AddedSystems[system->GetSystemId()] = true;
    Enqueue([this, system] { m_Systems[system->GetSystemId()] = system; });
    return true;
}

// The system and its solution space are gone once the command has run, so the caller must not use
// either after this call.
void MultithreadCpuUpdateManager::RemoveSystem(CpuSystem* system)
{
    if (system == nullptr)
        return;
    auto added = m_AddedSystems.find(system->GetSystemId());
    const bool wasAdded = added != m_AddedSystems.end();
    if (wasAdded)
        m_AddedSystems.erase(added);
    // The identifier is already free on the caller's side. A new system may be added under it
    // right away, because its insertion is queued behind this erase.
    Enqueue(
        [this, system, wasAdded]
        {
            if (wasAdded)
                m_Systems.erase(system->GetSystemId());
            ReleaseSystemSolutionSpacesNow(system);
            system->Release();
        });
}

// Answers a space for SetSystemSolutionSpace, or null. On null the textures have not been taken
// and remain the caller's to release.
SystemSolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core, IGpuTexture* const textures[4],
                                                                              int32_t)
{
    if (core == nullptr || core->texelWeights == nullptr || core->transfer == nullptr || textures == nullptr)
        return nullptr;
    // The first two outputs, irradiance and direction, must be present, writable and RGBM8; the
    // other two are stored unchecked.
    for (int output = 0; output < 2; ++output)
    {
        IGpuTextureUpdater* updater = UpdaterOf(textures[output]);
        if (updater == nullptr || !updater->IsFormat(kOutputTextureFormatRgbm8) || !updater->IsWritable())
            return nullptr;
        // Rows must hold the output's width; absent texel memory is written never.
        if (updater->GetTexelData(0) != nullptr && updater->GetRowPitch() < core->outputWidth * 4)
            return nullptr;
    }
    auto* space = Geo::GeoNew<SystemSolutionSpace>("SystemSolutionSpace");
    if (space == nullptr)
        return nullptr;
    // Only pointers are kept, so the core must outlive the space. The textures are released
    // together with the space.
    space->m_Core = core;
    for (int i = 0; i < 4; ++i)
        space->m_Textures[i] = textures[i];
    // Four floats per cluster for irradiance and target, three for the direction. Starting from
    // zero, a new space needs several updates to reach its light.
    space->m_Irradiance.assign(core->clusterCount * 4, 0.0f);
    space->m_Target.assign(core->clusterCount * 4, 0.0f);
    space->m_Direction.assign(core->clusterCount * 3, 0.0f);
    return space;
}

// Does the work at once, so it must run on the dispatcher or after it has stopped. Clearing the
// pointer makes a second call harmless and lets Solve skip the system.
void MultithreadCpuUpdateManager::ReleaseSystemSolutionSpacesNow(CpuSystem* system)
{
    SystemSolutionSpace* space = system->m_SolutionSpace;
    if (space == nullptr)
        return;
    for (IGpuTexture* texture : space->m_Textures)
    {
        if (texture != nullptr)
            texture->Release();
    }
    Geo::GeoDelete(space, "SystemSolutionSpace");
    system->m_SolutionSpace = nullptr;
}

// Gives the space to the system, which frees the one it had together with its textures.
void MultithreadCpuUpdateManager::SetSystemSolutionSpace(CpuSystem* system, SystemSolutionSpace* space)
{
    Enqueue(
        [this, system, space]
        {
            ReleaseSystemSolutionSpacesNow(system);
            system->m_SolutionSpace = space;
            // Makes the next solve take the system and treat its output as new, even if no value
            // moves.
            system->m_InputsChanged = true;
        });
}

void MultithreadCpuUpdateManager::ReleaseSystemSolutionSpaces(CpuSystem* system)
{
    Enqueue([this, system] { ReleaseSystemSolutionSpacesNow(system); });
}

// The sky lights this system only while the identifier equals that of the environment currently
// set.
void MultithreadCpuUpdateManager::SetSystemEnvironment(CpuSystem* system, const Geo::GeoGuid& environmentId)
{
    Enqueue(
        [system, environmentId]
        {
            system->m_EnvironmentId = environmentId;
            system->m_InputsChanged = true;
        });
}

// Keeps a pointer into the caller's buffer and copies nothing, so the buffer must live as long as
// it is set. SetSystemAlbedoData is the variant that copies.
void MultithreadCpuUpdateManager::SetSystemAlbedoBuffer(CpuSystem* system, const void* albedoBuffer)
{
    Enqueue(
        [system, albedoBuffer]
        {
            const auto* header = static_cast<const ClusterBufferHeader*>(albedoBuffer);
            // A buffer of another system's shape is ignored: the default stays.
            system->m_AlbedoBuffer =
                header != nullptr && header->clusterCount == system->m_Workspace->clusterCount ? ClusterColours(albedoBuffer) : nullptr;
            system->m_InputsChanged = true;
        });
}

void MultithreadCpuUpdateManager::SetSystemAlbedoData(CpuSystem* system, const void* albedoBuffer, const void* emissiveBuffer,
                                                      const void* transparencyBuffer, int32_t /*flags*/)
{
    // A transparency buffer is not supported: the whole call is dropped, its albedo and emission
    // included.
    if (system == nullptr || transparencyBuffer != nullptr)
        return;
    // Runs on the caller's thread before the command is queued, so the buffers may be freed as
    // soon as the call returns. Null gives an empty vector.
    auto copy = [](const void* buffer)
    {
        const auto* header = static_cast<const ClusterBufferHeader*>(buffer);
        if (header == nullptr)
            return std::vector<float>();
        const float* colours = ClusterColours(buffer);
        return std::vector<float>(colours, colours + header->clusterCount * 4);
    };
    Enqueue(
        [system, albedo = copy(albedoBuffer), emission = copy(emissiveBuffer)]() mutable
        {
            const size_t floats = static_cast<size_t>(system->m_Workspace->clusterCount) * 4;
            // A null buffer or one of another cluster count fails the size test, and the earlier
            // data stays in use.
            if (albedo.size() == floats)
            {
                // The vector is moved into the system first; the pointer then refers to the
                // system's own storage.
                system->m_AlbedoCopy = std::move(albedo);
                system->m_AlbedoBuffer = system->m_AlbedoCopy.data();
            }
            if (emission.size() == floats)
                system->m_Emission = std::move(emission);
            system->m_InputsChanged = true;
        });
}

// A counter of 0 keeps a system out of the solve, a positive one counts down with each solve, and
// a negative one lasts without limit. Systems added later are not affected.
void MultithreadCpuUpdateManager::SetSystemUpdateCounters(int32_t count)
{
    Enqueue(
        [this, count]
        {
            for (auto& entry : m_Systems)
                entry.second->m_UpdateCounter = count;
        });
}

// Writes four floats per point of the workspace, when the command runs and not during the call.
// The buffer must stay valid until then; WaitForWorkersIdle tells when it is filled.
void MultithreadCpuUpdateManager::CopySystemInputLighting(const CpuSystem* system, float* buffer)
{
    if (system == nullptr || buffer == nullptr)
        return;
    Enqueue(
        [system, buffer]
        {
            const InputWorkspace& workspace = *system->m_Workspace;
            const SystemSolutionSpace* space = system->m_SolutionSpace;
            for (uint32_t p = 0; p < workspace.pointCount; ++p)
            {
                // Without a points section, cluster 0 stands in for every point. Without a
                // solution space the light is black.
                const uint32_t cluster = workspace.points != nullptr ? workspace.points[p].cluster : 0;
                for (int k = 0; k < 3; ++k)
                    buffer[p * 4 + k] =
                        space != nullptr && cluster < space->GetClusterCount() ? space->m_Irradiance[cluster * 4 + k] : 0.0f;
                buffer[p * 4 + 3] = 1.0f;
            }
        });
}

// A system without a solution space counts as converged, since there is nothing left to solve.
bool MultithreadCpuUpdateManager::IsSystemConverged(const CpuSystem* system) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return system->m_SolutionSpace == nullptr || system->m_SolutionSpace->m_Converged;
}

// Takes 9 coefficients per channel and nothing else. positions holds four floats per probe and
// output kProbeOutputFloats per probe; both are kept by pointer and written or read during solves,
// so they must outlive the set.
CpuProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t, const float* positions, int32_t shOrder,
                                                           float* output)
{
    if (core == nullptr || core->probeTransfer == nullptr || positions == nullptr || output == nullptr || shOrder != 9)
        return nullptr;
    auto* probeSet = Geo::GeoNew<CpuProbeSet>("CpuProbeSet");
    if (probeSet == nullptr)
        return nullptr;
    probeSet->m_Core = core;
    probeSet->m_Positions = positions;
    probeSet->m_Output = output;
    return probeSet;
}

// Follows AddSystem: the duplicate is refused here, the insertion happens on the dispatcher.
bool MultithreadCpuUpdateManager::AddProbeSet(CpuProbeSet* probeSet)
{
    if (probeSet == nullptr || m_AddedProbeSets.count(probeSet->GetProbeSetId()) != 0)
        return false;
    m_AddedProbeSets[probeSet->GetProbeSetId()] = true;
    Enqueue([this, probeSet] { m_ProbeSets[probeSet->GetProbeSetId()] = probeSet; });
    return true;
}

// Releases the set as well, so the caller's pointer is dead once the command has run. An unknown
// identifier is ignored.
void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& probeSetId)
{
    if (m_AddedProbeSets.erase(probeSetId) == 0)
        return;
    Enqueue(
        [this, probeSetId]
        {
            auto found = m_ProbeSets.find(probeSetId);
            if (found == m_ProbeSets.end())
                return;
            found->second->Release();
            m_ProbeSets.erase(found);
            m_ProbeSetNewOutput.erase(probeSetId);
        });
}

// If the set is no longer there when the command runs, nothing happens.
void MultithreadCpuUpdateManager::SetProbeSetEnvironment(const Geo::GeoGuid& probeSetId, const Geo::GeoGuid& environmentId)
{
    Enqueue(
        [this, probeSetId, environmentId]
        {
            auto found = m_ProbeSets.find(probeSetId);
            if (found == m_ProbeSets.end())
                return;
            found->second->m_EnvironmentId = environmentId;
            found->second->m_InputsChanged = true;
        });
}

// Speaks of the latest solve only, which sets the flag anew. False for a set that has not been
// through a solve.
bool MultithreadCpuUpdateManager::ProbeSetHasNewOutput(const Geo::GeoGuid& probeSetId) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_ProbeSetNewOutput.find(probeSetId);
    return found != m_ProbeSetNewOutput.end() && found->second;
}

// texels holds 6 x resolution x resolution x 4 floats and is read when the command runs. Null
// texels or a resolution below 1 switch the sky off. Systems are not marked as changed by this, so
// converged ones take up the new sky when something else marks them.
void MultithreadCpuUpdateManager::SetEnvironment(const Geo::GeoGuid& environmentId, int32_t resolution, const float* texels)
{
    Enqueue(
        [this, environmentId, resolution, texels]
        {
            m_EnvironmentId = environmentId;
            m_EnvironmentResolution = texels != nullptr && resolution > 0 ? resolution : 0;
            m_EnvironmentTexels = m_EnvironmentResolution > 0 ? texels : nullptr;
            ProjectEnvironment();
        });
}

void MultithreadCpuUpdateManager::RemoveEnvironment(const Geo::GeoGuid& environmentId)
{
    Enqueue(
        [this, environmentId]
        {
            // Another environment may have been set in the meantime; it must not be switched off
            // by the removal of an older one.
            if (!(m_EnvironmentId == environmentId))
                return;
            m_EnvironmentResolution = 0;
            m_EnvironmentTexels = nullptr;
            ProjectEnvironment();
        });
}

void MultithreadCpuUpdateManager::ProjectEnvironment()
{
    // Cleared first, so that a missing environment leaves zeros and not the previous sky.
    std::fill(std::begin(m_EnvironmentSh), std::end(m_EnvironmentSh), 0.0f);
    const int32_t r = m_EnvironmentResolution;
    if (m_EnvironmentTexels == nullptr || r <= 0)
        return;
    // Each texel weighs its solid angle; the weights are normalised to the
    // sphere so that a constant sky projects exactly.
    double sh[27] = {};
    double total = 0;
    for (int face = 0; face < 6; ++face)
    {
        for (int j = 0; j < r; ++j)
        {
            for (int i = 0; i < r; ++i)
            {
                // Texel centres: with a resolution of 2 they lie at -0.5 and 0.5.
                const float u = 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(r) - 1.0f;
                const float v = 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(r) - 1.0f;
                float d[3];
                CubeTexelDirection(face, u, v, d);
                // Taken before the vector is normalised, because the weight below needs the length
                // on the cube.
                const float lengthSquared = Dot3(d, d);
                const float length = std::sqrt(lengthSquared);
                for (float& c : d)
                    c /= length;
                // A texel's solid angle falls with the cube of its distance: 1 at a face's centre,
                // about 0.19 towards a corner, where the length is close to 1.73.
                const double weight = 1.0 / (lengthSquared * length);
                float y[9];
                ShBasis(d, y);
                // Faces follow one another, each in rows of r texels with four floats; the fourth
                // is not used.
                const float* texel = m_EnvironmentTexels + ((static_cast<size_t>(face) * r + j) * r + i) * 4;
                for (int channel = 0; channel < 3; ++channel)
                {
                    for (int k = 0; k < 9; ++k)
                        sh[channel * 9 + k] += weight * texel[channel] * y[k];
                }
                total += weight;
            }
        }
    }
    // Scales the weights to a sum of 4 pi. A constant sky of 1 then has 0.282095 x 4 pi = 3.5449
    // as its first coefficient.
    for (int k = 0; k < 27; ++k)
        m_EnvironmentSh[k] = static_cast<float>(sh[k] * 4.0 * 3.14159265358979 / total);
}

// Adds the light or replaces the one with this identifier. The light is copied, but its falloff
// table only by pointer, so the table must outlive the light.
void MultithreadCpuUpdateManager::UpdateSpotLight(const Geo::GeoGuid& lightId, const SpotLight& light)
{
    Enqueue(
        [this, lightId, light]
        {
            Light& entry = m_Lights[lightId];
            // Reset first, as the identifier may have belonged to a light of another kind. Kind 0
            // is a spot, 1 directional, 2 a point light.
            entry = {};
            entry.kind = 0;
            entry.spot = light;
            MarkAllChangedNow();
        });
}

// Works as for a spot light. It has no position or falloff, so it reaches every cluster that faces
// it.
void MultithreadCpuUpdateManager::UpdateDirectionalLight(const Geo::GeoGuid& lightId, const DirectionalLight& light)
{
    Enqueue(
        [this, lightId, light]
        {
            Light& entry = m_Lights[lightId];
            entry = {};
            entry.kind = 1;
            entry.directional = light;
            MarkAllChangedNow();
        });
}

void MultithreadCpuUpdateManager::UpdatePointLight(const Geo::GeoGuid& lightId, const PointLight& light)
{
    Enqueue(
        [this, lightId, light]
        {
            Light& entry = m_Lights[lightId];
            entry = {};
            entry.kind = 2;
            entry.point = light;
            MarkAllChangedNow();
        });
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& lightId)
{
    Enqueue(
        [this, lightId]
        {
            // Systems are solved again only if a light was really removed.
            if (m_Lights.erase(lightId) != 0)
                MarkAllChangedNow();
        });
}

// Lights reach all systems and probe sets, so a change wakes converged ones as well. Must run on
// the dispatcher, from within a command.
void MultithreadCpuUpdateManager::MarkAllChangedNow()
{
    for (auto& entry : m_Systems)
        entry.second->m_InputsChanged = true;
    for (auto& entry : m_ProbeSets)
        entry.second->m_InputsChanged = true;
}

void MultithreadCpuUpdateManager::MarkAllChanged()
{
    Enqueue([this] { MarkAllChangedNow(); });
}

// Sets how many more solves systems and probe sets take part in: 0 stops them, a negative number
// sets no limit.
void MultithreadCpuUpdateManager::SetUpdateCounters(int32_t systems, int32_t probeSets, int32_t cubeMaps)
{
    Enqueue(
        [this, systems, probeSets, cubeMaps]
        {
            for (auto& entry : m_Systems)
                entry.second->m_UpdateCounter = systems;
            for (auto& entry : m_ProbeSets)
                entry.second->m_UpdateCounter = probeSets;
            m_ProbeSetCounter = probeSets;
            m_CubeMapCounter = cubeMaps;
        });
}

// Starts from 0, so systems without a limit, whose counters are negative, do not show in the
// answer.
int32_t MultithreadCpuUpdateManager::GetMaxSystemUpdateCounter() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int32_t largest = 0;
    for (const auto& entry : m_Systems)
        largest = std::max(largest, entry.second->m_UpdateCounter);
    return largest;
}

// The bounce scale enters the solve itself, so converged systems have to be solved again.
void MultithreadCpuUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    Enqueue(
        [this, properties]
        {
            m_WorkerProperties = properties;
            MarkAllChangedNow();
        });
}

// ---- Solver ----------------------------------------------------------------

void MultithreadCpuUpdateManager::RunParallel(uint32_t itemCount, const std::function<void(uint32_t)>& item)
{
    if (itemCount == 0)
        return;
    // Lives on this stack frame and points to item, so Execute must not return before its tasks
    // are done.
    ThreadGroupWork context;
    context.count = itemCount;
    context.piece = &item;
    const int32_t workers = m_ThreadGroup != nullptr ? m_ThreadGroup->GetThreadCount() : 0;
    // The same loop serves here without any worker; the order of the items is then ascending.
    if (workers <= 0 || itemCount < kFewestItemsForWorkers)
    {
        while (context.RunNext())
        {
        }
        return;
    }
    // One task per worker, all drawing from the same context, so no split of the items has to be
    // chosen beforehand.
    std::vector<ThreadGroupTask> tasks(static_cast<size_t>(workers));
    for (int32_t i = 0; i < workers; ++i)
        tasks[static_cast<size_t>(i)] = {&context, m_Limiter, static_cast<uint32_t>(i)};
    m_ThreadGroup->Execute(tasks.data(), workers);
    // A limiter may have stopped the workers early; what is left runs here.
    while (context.RunNext())
    {
    }
}

// Answers the light's strength at a position, before the surface's angle is considered, and sets
// toLight to the unit vector towards the light. When it answers 0, toLight may not be normalised
// and must not be used.
float MultithreadCpuUpdateManager::LightStrength(const Light& light, const float* position, float* toLight)
{
    if (light.kind == 1)
    {
        for (int k = 0; k < 3; ++k)
            toLight[k] = -light.directional.direction[k];
        const float length = std::sqrt(Dot3(toLight, toLight));
        // A zero direction cannot be normalised, so such a light gives nothing.
        if (!(length > 0))
            return 0;
        for (int k = 0; k < 3; ++k)
            toLight[k] /= length;
        return 1.0f;
    }
    const float* lightPosition = light.kind == 0 ? light.spot.position : light.point.position;
    const float radius = light.kind == 0 ? light.spot.radius : light.point.radius;
    const FalloffTable* falloff = light.kind == 0 ? light.spot.falloff : light.point.falloff;
    for (int k = 0; k < 3; ++k)
        toLight[k] = lightPosition[k] - position[k];
    const float distance = std::sqrt(Dot3(toLight, toLight));
    // At the light's own position there is no direction to divide out, and from the radius on the
    // light ends.
    if (!(distance > 0) || !(distance < radius))
        return 0;
    for (int k = 0; k < 3; ++k)
        toLight[k] /= distance;
    const float t = distance / radius;
    // Without a table the falloff is 1 - t^2: half the radius gives 0.75.
    float strength = falloff != nullptr ? EvaluateFalloff(*falloff, t) : 1.0f - t * t;
    if (light.kind == 0)
    {
        // toLight runs against the beam, hence the minus sign. The spot's direction must have unit
        // length for this to be a cosine.
        const float cosAngle = -Dot3(toLight, light.spot.direction);
        // The angles are those of the full cone in radians, so half of each is measured from the
        // axis.
        const float cosOuter = std::cos(light.spot.outerAngle * 0.5f);
        const float cosInner = std::cos(light.spot.innerAngle * 0.5f);
        const float span = cosInner - cosOuter;
        // Fades from the inner cone to the outer one. With 60 and 90 degrees the cosines are 0.866
        // and 0.707, and a cosine of 0.8 gives about 0.58. Equal angles leave no span, and the
        // edge is then hard.
        strength *= span > 0 ? std::clamp((cosAngle - cosOuter) / span, 0.0f, 1.0f) : (cosAngle >= cosOuter ? 1.0f : 0.0f);
    }
    return strength;
}

const float* MultithreadCpuUpdateManager::LightColour(const Light& light)
{
    return light.kind == 0 ? light.spot.colour : light.kind == 1 ? light.directional.colour : light.point.colour;
}

// Adds to colour and direction without clearing them, so the caller must set both to zero first.
void MultithreadCpuUpdateManager::DirectLight(const float* position, const float* normal, float* colour, float* direction) const
{
    for (const auto& entry : m_Lights)
    {
        float toLight[3];
        // A light behind the surface has a negative cosine, which is cut to 0 and skipped below.
        const float weight = LightStrength(entry.second, position, toLight) * std::max(0.0f, Dot3(normal, toLight));
        if (!(weight > 0))
            continue;
        const float* lightColour = LightColour(entry.second);
        // Each light pulls the direction by its brightness, here the plain sum of its channels, so
        // the strongest one dominates.
        const float luminance = (lightColour[0] + lightColour[1] + lightColour[2]) * weight;
        for (int k = 0; k < 3; ++k)
        {
            colour[k] += lightColour[k] * weight;
            direction[k] += toLight[k] * luminance;
        }
    }
}

// Computes one cluster's target from lights, sky, bounce and emission. It writes only this
// cluster's slots and reads m_Irradiance, which stays unchanged during the step, so clusters can
// be solved on several threads at once.
void MultithreadCpuUpdateManager::SolveCluster(CpuSystem& system, uint32_t cluster)
{
    SystemSolutionSpace& space = *system.m_SolutionSpace;
    const InputCluster& input = system.m_Workspace->clusters[cluster];
    float colour[3] = {0, 0, 0};
    float* direction = &space.m_Direction[cluster * 3];
    direction[0] = direction[1] = direction[2] = 0;
    DirectLight(input.position, input.normal, colour, direction);

    // The sky counts only for systems bound to the current environment, weighted by the share of
    // it this cluster sees.
    if (m_EnvironmentTexels != nullptr && system.m_EnvironmentId == m_EnvironmentId)
    {
        float sky[3];
        ShIrradiance(m_EnvironmentSh, input.normal, sky);
        const float visibility = system.m_Visibility->SkyVisibility()[cluster];
        for (int k = 0; k < 3; ++k)
            colour[k] += sky[k] * visibility;
    }

    // One bounce of the previous update's light off the other clusters.
    const uint32_t count = space.GetClusterCount();
    // Row "cluster" of the matrix: entry j is the share of cluster j's light that arrives here.
    const float* transfer = space.m_Core->transfer + static_cast<size_t>(cluster) * count;
    for (uint32_t j = 0; j < count; ++j)
    {
        if (transfer[j] == 0)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            // A system without an albedo buffer reflects as if every surface had kDefaultAlbedo.
            const float albedo = system.m_AlbedoBuffer != nullptr ? system.m_AlbedoBuffer[j * 4 + k] : kDefaultAlbedo;
            colour[k] += transfer[j] * albedo * space.m_Irradiance[j * 4 + k] * m_WorkerProperties.bounceScale;
        }
    }
    // Emission: the cluster's own, and what reaches it from the others.
    if (!system.m_Emission.empty())
    {
        for (int k = 0; k < 3; ++k)
            colour[k] += system.m_Emission[cluster * 4 + k];
        // Emitted light arrives as it is: unlike the bounce it is multiplied neither by albedo nor
        // by bounceScale.
        for (uint32_t j = 0; j < count; ++j)
            for (int k = 0; transfer[j] != 0 && k < 3; ++k)
                colour[k] += transfer[j] * system.m_Emission[j * 4 + k];
    }
    for (int k = 0; k < 3; ++k)
        space.m_Target[cluster * 4 + k] = colour[k];
    // The fourth value is blended like the colours and so climbs from 0 to 1 over the first
    // updates of a space.
    space.m_Target[cluster * 4 + 3] = 1.0f;
}

// Builds one probe's harmonics from sky, lights and bounced light in a local array, then stores
// them only if they differ from the last ones.
void MultithreadCpuUpdateManager::SolveProbe(CpuProbeSet& probeSet, uint32_t probe)
{
    // sqrt(4 pi): the constant coefficient of a uniform radiance of 1.
    constexpr float kUniformSh = 3.5449077f;
    // Four floats per probe, of which LightStrength reads the first three.
    const float* position = probeSet.m_Positions + static_cast<size_t>(probe) * 4;
    float sh[kProbeOutputFloats] = {};
    if (m_EnvironmentTexels != nullptr && probeSet.m_EnvironmentId == m_EnvironmentId)
        std::copy(std::begin(m_EnvironmentSh), std::end(m_EnvironmentSh), sh);
    // Each light arrives from one direction: its harmonics there.
    for (const auto& entry : m_Lights)
    {
        float toLight[3];
        const float strength = LightStrength(entry.second, position, toLight);
        if (!(strength > 0))
            continue;
        // A light from a single direction has the basis values there as its coefficients, scaled
        // by colour and strength.
        float y[9];
        ShBasis(toLight, y);
        const float* colour = LightColour(entry.second);
        for (int channel = 0; channel < 3; ++channel)
        {
            for (int k = 0; k < 9; ++k)
                sh[channel * 9 + k] += colour[channel] * strength * y[k];
        }
    }
    // Bounced light, uniform: the probe set's clusters are those of the kit's
    // systems one after another in identifier order.
    const RadProbeSetCore& core = *probeSet.m_Core;
    const float* transfer = core.probeTransfer + static_cast<size_t>(probe) * core.clusterCount;
    // Where the current system's clusters begin within the probe's row. With systems of 5 and 3
    // clusters the second one starts at 5.
    uint32_t base = 0;
    for (const auto& entry : m_Systems)
    {
        const CpuSystem& system = *entry.second;
        const uint32_t count = system.m_Workspace->clusterCount;
        if (system.m_SolutionSpace != nullptr)
        {
            const SystemSolutionSpace& space = *system.m_SolutionSpace;
            // The second test stops at the core's own cluster count, in case the added systems
            // have more clusters than the probe set was made for.
            for (uint32_t c = 0; c < count && base + c < core.clusterCount; ++c)
            {
                for (int channel = 0; channel < 3; ++channel)
                {
                    const float albedo = system.m_AlbedoBuffer != nullptr ? system.m_AlbedoBuffer[c * 4 + channel] : kDefaultAlbedo;
                    // Only the constant coefficient of each channel grows, since the bounce is
                    // treated as equal from all sides.
                    sh[channel * 9] += transfer[base + c] * albedo * space.m_Irradiance[c * 4 + channel] * kUniformSh;
                }
            }
        }
        // Advanced for systems without a solution space too; otherwise all later systems would
        // read the wrong shares.
        base += count;
    }
    float* out = probeSet.m_Output + static_cast<size_t>(probe) * kProbeOutputFloats;
    // Compared byte for byte. Several workers may set the flag of one set at the same time, hence
    // the atomic; relaxed order is enough because it is read after the parallel step.
    if (std::memcmp(out, sh, sizeof(sh)) != 0)
    {
        std::memcpy(out, sh, sizeof(sh));
        probeSet.m_Changed.store(true, std::memory_order_relaxed);
    }
}

// Writes one row of output 0, the irradiance, or output 1, the direction. Rows do not overlap, so
// each can be a separate work item.
void MultithreadCpuUpdateManager::WriteOutputRow(const CpuSystem& system, int32_t output, int32_t row)
{
    const SystemSolutionSpace& space = *system.m_SolutionSpace;
    IGpuTextureUpdater* updater = UpdaterOf(space.m_Textures[output]);
    auto* texels = static_cast<uint8_t*>(updater->GetTexelData(0));
    if (texels == nullptr)
        return;
    const RadSystemCore& core = *space.m_Core;
    // The pitch is in bytes and may exceed width x 4. The cast keeps the product from being taken
    // in 32 bits where pointers are 64 bits wide.
    uint8_t* out = texels + static_cast<ptrdiff_t>(row) * updater->GetRowPitch();
    for (int32_t x = 0; x < core.outputWidth; ++x)
    {
        const TexelClusterWeights& links = core.texelWeights[static_cast<size_t>(row) * core.outputWidth + x];
        float value[3] = {0, 0, 0};
        for (int l = 0; l < kTexelClusterLinks; ++l)
        {
            // More than a shortcut: the reader checks the cluster index only of links with a
            // weight, so the index of an unused link must not be followed.
            if (links.weight[l] == 0)
                continue;
            // Irradiance has four floats per cluster and direction three, so the two strides
            // differ.
            const float* source = output == 0 ? &space.m_Irradiance[links.cluster[l] * 4] : &space.m_Direction[links.cluster[l] * 3];
            for (int k = 0; k < 3; ++k)
                value[k] += links.weight[l] * source[k];
        }
        uint8_t* texel = out + x * 4;
        if (output == 0)
        {
            // The output scale is applied to the texel only, so it does not feed back into the
            // next bounce.
            for (float& v : value)
                v *= m_WorkerProperties.indirectOutputScale;
            EncodeRgbm(value, texel);
            continue;
        }
        // Output 1: the dominant direction of the direct light, as 0.5 + d / 2.
        const float length = std::sqrt(Dot3(value, value));
        // Without direct light there is no direction; four zero bytes, alpha included, tell such a
        // texel from a real one.
        if (!(length > 0))
        {
            std::memset(texel, 0, 4);
            continue;
        }
        // Normalised, then moved from -1..1 to 0..1: straight up (0, 1, 0) is stored as 128, 255,
        // 128.
        for (int k = 0; k < 3; ++k)
            texel[k] = ToByte(0.5f + 0.5f * value[k] / length);
        texel[3] = 255;
    }
}

// One update: pick the systems that need work, compute the targets in parallel, blend them in on
// this thread, write rows and probes in parallel, then run the output steps and counters. Each
// parallel step must finish before the next stage starts, because that stage reads what it wrote.
void MultithreadCpuUpdateManager::Solve()
{
    struct ClusterItem
    {
        CpuSystem* system;
        uint32_t cluster;
    };
    std::vector<CpuSystem*> solving;
    std::vector<ClusterItem> clusters;
    for (auto& entry : m_Systems)
    {
        CpuSystem* system = entry.second;
        // A system without a space has nowhere to store results, and a counter of 0 has used up
        // its updates.
        if (system->m_SolutionSpace == nullptr || system->m_UpdateCounter == 0)
            continue;
        // Converged systems cost nothing until an input changes. Their counters do not move
        // either.
        if (system->m_SolutionSpace->m_Converged && !system->m_InputsChanged)
            continue;
        solving.push_back(system);
        // The clusters of all systems form one list, so that small systems are shared among the
        // workers together.
        for (uint32_t c = 0; c < system->m_SolutionSpace->GetClusterCount(); ++c)
            clusters.push_back({system, c});
    }

    // Targets from the previous irradiance of every cluster (Jacobi order: the
    // result does not depend on which worker takes which cluster).
    RunParallel(static_cast<uint32_t>(clusters.size()), [&](uint32_t i) { SolveCluster(*clusters[i].system, clusters[i].cluster); });

    for (CpuSystem* system : solving)
    {
        SystemSolutionSpace& space = *system->m_SolutionSpace;
        float largest = 0;
        for (size_t i = 0; i < space.m_Irradiance.size(); ++i)
        {
            const float before = space.m_Irradiance[i];
            // Moves half of the way to the target. A value going from 0 to 1 passes 0.5, 0.75 and
            // 0.875, so a change of light fades in over several updates.
            space.m_Irradiance[i] = before + (space.m_Target[i] - before) * 0.5f;
            largest = std::max(largest, std::fabs(space.m_Irradiance[i] - before));
        }
        // The fourth value takes part too. In a fresh space it moves by 1/2, 1/4 and so on and
        // reaches 1/256 at the eighth update, so convergence takes at least eight.
        space.m_Converged = !(largest > kConvergedChange);
        // A flag not yet committed is carried over, so output that nobody has taken is not
        // forgotten. m_InputsChanged must be read here before it is cleared below.
        space.m_HasNewOutput = space.m_HasNewOutput || largest > 0 || system->m_InputsChanged;
        system->m_InputsChanged = false;
        // Only positive counters run down; a negative one stays as it is and never ends.
        if (system->m_UpdateCounter > 0)
            --system->m_UpdateCounter;
    }

    // The output rows and the probes read only the new irradiance: one step
    // for both, so the workers are woken once for them.
    struct OutputItem
    {
        // Exactly one of the two pointers is set, and it decides how the item is run.
        CpuSystem* system;
        CpuProbeSet* probeSet;
        int32_t output;
        int32_t row; // the probe's index for a probe set
    };
    std::vector<OutputItem> items;
    for (CpuSystem* system : solving)
    {
        // A solve that moved nothing and has nothing left to deliver skips the rows.
        if (!system->m_SolutionSpace->m_HasNewOutput)
            continue;
        for (int32_t output = 0; output < 2; ++output)
        {
            for (int32_t row = 0; row < system->m_SolutionSpace->m_Core->outputHeight; ++row)
                items.push_back({system, nullptr, output, row});
        }
    }
    std::vector<CpuProbeSet*> probeSets;
    for (auto& entry : m_ProbeSets)
    {
        CpuProbeSet* probeSet = entry.second;
        // Lowered for every set, including those skipped next, so the flag cannot report an older
        // solve.
        m_ProbeSetNewOutput[entry.first] = false;
        if (probeSet->m_UpdateCounter == 0)
            continue;
        // Reset before the parallel step, in which any of the set's probes may raise it.
        probeSet->m_Changed.store(false, std::memory_order_relaxed);
        probeSets.push_back(probeSet);
        for (uint32_t p = 0; p < probeSet->m_Core->probeCount; ++p)
            items.push_back({nullptr, probeSet, 0, static_cast<int32_t>(p)});
    }
    RunParallel(static_cast<uint32_t>(items.size()),
                [&](uint32_t i)
                {
                    const OutputItem& item = items[i];
                    if (item.system != nullptr)
                        WriteOutputRow(*item.system, item.output, item.row);
                    else
                        SolveProbe(*item.probeSet, static_cast<uint32_t>(item.row));
                });
    // The output steps run here, one after another: the holder's step may
    // touch state its systems share.
    for (CpuSystem* system : solving)
        system->UpdateOutput();
    for (CpuProbeSet* probeSet : probeSets)
    {
        // Changed inputs count as new output even if all coefficients came out the same, so the
        // holder gets an answer to its change.
        m_ProbeSetNewOutput[probeSet->GetProbeSetId()] = probeSet->m_Changed.load(std::memory_order_relaxed) || probeSet->m_InputsChanged;
        probeSet->m_InputsChanged = false;
        if (probeSet->m_UpdateCounter > 0)
            --probeSet->m_UpdateCounter;
    }
    if (m_CubeMapCounter > 0)
        --m_CubeMapCounter;
    {
        // Locked because GetSolvedUpdateCount reads the number from other threads. It rises last,
        // so whoever sees the new count finds this update's outputs written.
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_SolvedUpdates;
    }
}
} // namespace Enlighten
