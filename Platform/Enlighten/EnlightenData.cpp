/*
 * Turns the kit's precomputed blocks from bytes into objects and back. A reader takes the whole
 * stream into memory, checks the magic and the fixed fields into a header on the stack, allocates
 * the object from it, and lets ReadSections hand each wanted payload to a lambda that checks its
 * length and copies it. After the object exists, a failure goes through the matching Free
 * function, which also copes with a half-filled object. The writers put out the same fields in the
 * same order, so a change to one side needs the same change to the other. Visibility data is the
 * exception: it is checked and used in place, with no copy.
 */
#include "Platform/Enlighten/EnlightenData.h"

#include <cstring>

#include "Platform/Enlighten/Internal/BlockFormat.h"

namespace Enlighten
{
namespace
{
using Geo::BlockFormat::Magic;
using Geo::BlockFormat::SizeMatches;

// One magic per kind of block, shared by its reader and its writer, so that a block of one kind is
// refused by the reader of another.
constexpr uint32_t kInputWorkspaceMagic = Magic('K', 'I', 'W', 'S');
constexpr uint32_t kVisibilityMagic = Magic('K', 'V', 'I', 'S');
constexpr uint32_t kMaterialDataMagic = Magic('K', 'C', 'A', 'W');
constexpr uint32_t kSystemCoreMagic = Magic('K', 'R', 'S', 'C');
constexpr uint32_t kProbeSetCoreMagic = Magic('K', 'R', 'P', 'C');

// Section bits of the material data. Its reader asks for all sections, so both must be present.
constexpr int32_t kMaterialDataIds = 1;
constexpr int32_t kMaterialDataInstances = 2;

// These structs are copied byte for byte between payloads and memory, so their sizes are part of
// the format: padding or a new field would break existing blocks.
static_assert(sizeof(InputPoint) == 28 && sizeof(InputCluster) == 28 && sizeof(TexelClusterWeights) == 32);
// The sky visibility floats start directly behind the struct, at byte 16 of the block.
static_assert(sizeof(VisibilityData) == 16);

// A copy of a section's payload in kit memory; a zero-length payload still
// gets a block, so that "read" and "not read" stay apart.
template <class T> T* CopyPayload(const uint8_t* payload, uint32_t length, const char* tag)
{
    // The tag names the allocation; the Free functions pass the same string for the same array.
    void* block = Geo::GeoAlignedMalloc(length == 0 ? 16 : length, 16, tag);
    if (block != nullptr && length > 0)
        std::memcpy(block, payload, length);
    return static_cast<T*>(block);
}

// The rest of the stream as one block, read in pieces.
bool ReadBlock(Geo::IGeoStream& stream, std::vector<uint8_t>& bytes)
{
    return stream.ReadToEnd(bytes);
}

// Walks the sections: a selected known section must come once, with the
// expected length; the others are skipped. fill answers false for a bad one.
template <class Fill> bool ReadSections(Geo::BlockFormat::Reader& reader, int32_t selected, int32_t known, Fill fill)
{
    // Bits of the sections filled so far, to catch duplicates and missing ones.
    int32_t seen = 0;
    uint32_t bit = 0, length = 0;
    const uint8_t* payload = nullptr;
    while (reader.NextSection(bit, payload, length))
    {
        const int32_t section = static_cast<int32_t>(bit);
        // A section counts only if it is exactly one bit, known and selected. With known 3, a
        // section numbered 3 fails the single-bit test and one numbered 8 fails the known test;
        // both are skipped, not treated as errors.
        if ((section & known) == 0 || (section & (section - 1)) != 0 || (section & selected) == 0)
            continue;
        // The duplicate test comes before fill: a second copy would overwrite the pointer to the
        // first block and leak it.
        if ((seen & section) != 0 || !fill(section, payload, length))
            return false;
        seen |= section;
    }
    // Every section that was both asked for and known must have been filled: a mask of -1 with
    // known 3 requires 3, a mask of 0 requires none. Ok() must hold as well, since the loop ending
    // is not proof of an intact block.
    return reader.Ok() && seen == (selected & known);
}

// Two 64-bit words in index order; ReadGuid takes them back in the same order.
void WriteGuid(Geo::BlockFormat::Writer& writer, const Geo::GeoGuid& id)
{
    writer.U64(id.words[0]);
    writer.U64(id.words[1]);
}

bool ReadGuid(Geo::BlockFormat::Reader& reader, Geo::GeoGuid& id)
{
    return reader.U64(id.words[0]) && reader.U64(id.words[1]);
}
} // namespace

// Answers a new workspace that the caller frees with FreeInputWorkspace, or null. Arrays whose
// section bit is not in the mask stay null while the counts are still set.
InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t sections)
{
    std::vector<uint8_t> bytes;
    if (!ReadBlock(stream, bytes))
        return nullptr;
    Geo::BlockFormat::Reader reader(bytes);
    // Filled on the stack first, so a short or foreign block is refused before anything is
    // allocated for the object.
    InputWorkspace header;
    if (!reader.Header(kInputWorkspaceMagic) || !ReadGuid(reader, header.systemId) || !reader.U32(header.pointCount) ||
        !reader.U32(header.clusterCount))
        return nullptr;
    // From here on the object exists, so a failure has to reach FreeInputWorkspace below instead
    // of returning directly.
    InputWorkspace* workspace = Geo::GeoNew<InputWorkspace>("InputWorkspace", header);
    if (workspace == nullptr)
        return nullptr;
    const bool read = ReadSections(reader, sections, kInputWorkspacePoints | kInputWorkspaceClusters,
                                   [&](int32_t section, const uint8_t* payload, uint32_t length)
                                   {
                                       if (section == kInputWorkspacePoints)
                                       {
                                           // The payload must be exactly count x 28 bytes, checked
                                           // before the copy: 10 points need 280 bytes.
                                           if (!SizeMatches(workspace->pointCount, sizeof(InputPoint), length))
                                               return false;
                                           workspace->points = CopyPayload<InputPoint>(payload, length, "InputWorkspace points");
                                           return workspace->points != nullptr;
                                       }
                                       if (!SizeMatches(workspace->clusterCount, sizeof(InputCluster), length))
                                           return false;
                                       workspace->clusters = CopyPayload<InputCluster>(payload, length, "InputWorkspace clusters");
                                       return workspace->clusters != nullptr;
                                   });
    // A point must name a cluster of the workspace.
    bool valid = read;
    // Compared with the count from the header, so the check also works when the clusters
    // themselves were not selected. Without points there is nothing to check.
    for (uint32_t i = 0; valid && workspace->points != nullptr && i < workspace->pointCount; ++i)
        valid = workspace->points[i].cluster < workspace->clusterCount;
    if (!valid)
    {
        FreeInputWorkspace(workspace);
        return nullptr;
    }
    return workspace;
}

// Answers the block itself, so ownership stays as it was and the bytes must outlive the use of the
// result. The fields are read directly from memory, with no conversion of byte order.
VisibilityData* SetupVisibilityData(void* block, uint64_t length)
{
    if (block == nullptr || length < sizeof(VisibilityData))
        return nullptr;
    auto* data = static_cast<VisibilityData*>(block);
    if (data->magic != kVisibilityMagic || data->version != Geo::BlockFormat::kVersion)
        return nullptr;
    // The length test above keeps this subtraction from wrapping, and the 64-bit product cannot
    // overflow. Three clusters need 16 + 12 = 28 bytes; a longer block is refused too.
    if (length - sizeof(VisibilityData) != uint64_t(data->clusterCount) * sizeof(float))
        return nullptr;
    return data;
}

// This block carries no identifier, only the cluster count. Both arrays are needed for success,
// because the mask -1 selects both known sections.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
{
    std::vector<uint8_t> bytes;
    if (!ReadBlock(stream, bytes))
        return nullptr;
    Geo::BlockFormat::Reader reader(bytes);
    uint32_t clusterCount = 0;
    if (!reader.Header(kMaterialDataMagic) || !reader.U32(clusterCount))
        return nullptr;
    auto* data = Geo::GeoNew<ClusterAlbedoWorkspaceMaterialData>("ClusterAlbedoWorkspaceMaterialData");
    if (data == nullptr)
        return nullptr;
    data->clusterCount = clusterCount;
    const bool read = ReadSections(reader, -1, kMaterialDataIds | kMaterialDataInstances,
                                   [&](int32_t section, const uint8_t* payload, uint32_t length)
                                   {
                                       if (section == kMaterialDataIds)
                                       {
                                           if (!SizeMatches(clusterCount, sizeof(ClusterMaterialId), length))
                                               return false;
                                           data->materialIds = CopyPayload<ClusterMaterialId>(payload, length, "MaterialData ids");
                                           return data->materialIds != nullptr;
                                       }
                                       // The other known section: one 32-bit renderer instance per
                                       // cluster, against 16 bytes per cluster for the material
                                       // identifiers.
                                       if (!SizeMatches(clusterCount, sizeof(int32_t), length))
                                           return false;
                                       data->instanceIds = CopyPayload<int32_t>(payload, length, "MaterialData instances");
                                       return data->instanceIds != nullptr;
                                   });
    if (!read)
    {
        FreeClusterAlbedoWorkspaceMaterialData(data);
        return nullptr;
    }
    return data;
}

// Answers a new core for FreeRadSystemCore, or null. Without the solve bit in the mask the core
// holds sizes and identifier only, which is enough for GetTextureSize.
RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t sections)
{
    std::vector<uint8_t> bytes;
    if (!ReadBlock(stream, bytes))
        return nullptr;
    Geo::BlockFormat::Reader reader(bytes);
    RadSystemCore header;
    if (!reader.Header(kSystemCoreMagic) || !ReadGuid(reader, header.systemId) || !reader.I32(header.outputWidth) ||
        !reader.I32(header.outputHeight) || !reader.I32(header.albedoWidth) || !reader.I32(header.albedoHeight) ||
        !reader.U32(header.clusterCount))
        return nullptr;
    // Refused before the casts to unsigned below, where a negative side would turn into a huge
    // one.
    if (header.outputWidth < 0 || header.outputHeight < 0 || header.albedoWidth < 0 || header.albedoHeight < 0)
        return nullptr;
    RadSystemCore* core = Geo::GeoNew<RadSystemCore>("RadSystemCore", header);
    if (core == nullptr)
        return nullptr;
    // Two non-negative 32-bit sides multiply to less than 2^62, so this product cannot overflow;
    // the later multiplications by element size are checked.
    const uint64_t texels = uint64_t(header.outputWidth) * uint64_t(header.outputHeight);
    const bool read = ReadSections(
        reader, sections, kRadSystemCoreSolveData,
        [&](int32_t, const uint8_t* payload, uint32_t length)
        {
            // The texel weights, then the transfer.
            uint64_t weightBytes = 0, transferBytes = 0;
            // A 2 x 1 output with 3 clusters needs 2 x 32 = 64 bytes of weights and 9 x 4 = 36 of
            // transfer, so the length must be 100. Testing weightBytes against length first keeps
            // the subtraction from wrapping, and since both parts fit the 32-bit length, the casts
            // below lose nothing.
            if (__builtin_mul_overflow(texels, sizeof(TexelClusterWeights), &weightBytes) ||
                __builtin_mul_overflow(uint64_t(core->clusterCount) * core->clusterCount, sizeof(float), &transferBytes) ||
                weightBytes > length || uint64_t(length) - weightBytes != transferBytes)
                return false;
            core->texelWeights = CopyPayload<TexelClusterWeights>(payload, static_cast<uint32_t>(weightBytes), "RadSystemCore weights");
            core->transfer = CopyPayload<float>(payload + weightBytes, static_cast<uint32_t>(transferBytes), "RadSystemCore transfer");
            // If just one copy succeeded, the core already points to it and FreeRadSystemCore
            // releases it.
            if (core->texelWeights == nullptr || core->transfer == nullptr)
                return false;
            // A link that carries light must name a cluster of the core.
            for (uint64_t t = 0; t < texels; ++t)
                for (int link = 0; link < kTexelClusterLinks; ++link)
                    if (core->texelWeights[t].weight[link] != 0.0f && core->texelWeights[t].cluster[link] >= core->clusterCount)
                        return false;
            return true;
        });
    if (!read)
    {
        FreeRadSystemCore(core);
        return nullptr;
    }
    return core;
}

// Follows ReadRadSystemCore with a single transfer matrix, one row of clusterCount floats per
// probe.
RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t sections)
{
    std::vector<uint8_t> bytes;
    if (!ReadBlock(stream, bytes))
        return nullptr;
    Geo::BlockFormat::Reader reader(bytes);
    RadProbeSetCore header;
    if (!reader.Header(kProbeSetCoreMagic) || !ReadGuid(reader, header.probeSetId) || !reader.U32(header.probeCount) ||
        !reader.U32(header.clusterCount))
        return nullptr;
    RadProbeSetCore* core = Geo::GeoNew<RadProbeSetCore>("RadProbeSetCore", header);
    if (core == nullptr)
        return nullptr;
    const bool read = ReadSections(reader, sections, kRadProbeSetCoreTransfer,
                                   [&](int32_t, const uint8_t* payload, uint32_t length)
                                   {
                                       // The first factor is widened before multiplying, so two
                                       // large 32-bit counts cannot wrap into a small product that
                                       // happens to match.
                                       if (!SizeMatches(uint64_t(core->probeCount) * core->clusterCount, sizeof(float), length))
                                           return false;
                                       core->probeTransfer = CopyPayload<float>(payload, length, "RadProbeSetCore transfer");
                                       return core->probeTransfer != nullptr;
                                   });
    if (!read)
    {
        FreeRadProbeSetCore(core);
        return nullptr;
    }
    return core;
}

void FreeInputWorkspace(InputWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    // The arrays go before the object, which holds the pointers to them.
    Geo::GeoAlignedFree(workspace->points, "InputWorkspace points");
    Geo::GeoAlignedFree(workspace->clusters, "InputWorkspace clusters");
    Geo::GeoDelete(workspace, "InputWorkspace");
}

void FreeVisibilityData(VisibilityData* data)
{
    // Header and floats are one allocation, so there is nothing else to release.
    Geo::GeoAlignedFree(data, "VisibilityData");
}

void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data)
{
    if (data == nullptr)
        return;
    Geo::GeoAlignedFree(data->materialIds, "MaterialData ids");
    Geo::GeoAlignedFree(data->instanceIds, "MaterialData instances");
    Geo::GeoDelete(data, "ClusterAlbedoWorkspaceMaterialData");
}

void FreeRadSystemCore(RadSystemCore* core)
{
    if (core == nullptr)
        return;
    Geo::GeoAlignedFree(core->texelWeights, "RadSystemCore weights");
    Geo::GeoAlignedFree(core->transfer, "RadSystemCore transfer");
    Geo::GeoDelete(core, "RadSystemCore");
}

void FreeRadProbeSetCore(RadProbeSetCore* core)
{
    if (core == nullptr)
        return;
    Geo::GeoAlignedFree(core->probeTransfer, "RadProbeSetCore transfer");
    Geo::GeoDelete(core, "RadProbeSetCore");
}

// Writes both sections whatever the reader will later select. The order of identifier, pointCount
// and clusterCount is the one ReadInputWorkspace expects.
std::vector<uint8_t> WriteInputWorkspace(const InputWorkspace& workspace)
{
    Geo::BlockFormat::Writer writer(kInputWorkspaceMagic);
    WriteGuid(writer, workspace.systemId);
    writer.U32(workspace.pointCount);
    writer.U32(workspace.clusterCount);
    writer.Section(kInputWorkspacePoints, workspace.points, workspace.pointCount * sizeof(InputPoint));
    writer.Section(kInputWorkspaceClusters, workspace.clusters, workspace.clusterCount * sizeof(InputCluster));
    // Moves the finished bytes out of the writer, which is not used again.
    return std::move(writer.Result());
}

// Lays the block out by hand as SetupVisibilityData reads it: the 16-byte header, then the floats.
// Three values give 28 bytes.
std::vector<uint8_t> WriteVisibilityData(const std::vector<float>& skyVisibility)
{
    const VisibilityData header = {kVisibilityMagic, Geo::BlockFormat::kVersion, static_cast<uint32_t>(skyVisibility.size()), 0};
    std::vector<uint8_t> bytes(sizeof(header) + skyVisibility.size() * sizeof(float));
    std::memcpy(bytes.data(), &header, sizeof(header));
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!skyVisibility.empty())
        std::memcpy(bytes.data() + sizeof(header), skyVisibility.data(), skyVisibility.size() * sizeof(float));
    return bytes;
}

// Both arrays must hold clusterCount entries; the lengths written come from that count alone.
std::vector<uint8_t> WriteClusterAlbedoWorkspaceMaterialData(const ClusterAlbedoWorkspaceMaterialData& data)
{
    Geo::BlockFormat::Writer writer(kMaterialDataMagic);
    writer.U32(data.clusterCount);
    writer.Section(kMaterialDataIds, data.materialIds, data.clusterCount * sizeof(ClusterMaterialId));
    writer.Section(kMaterialDataInstances, data.instanceIds, data.clusterCount * sizeof(int32_t));
    return std::move(writer.Result());
}

std::vector<uint8_t> WriteRadSystemCore(const RadSystemCore& core)
{
    Geo::BlockFormat::Writer writer(kSystemCoreMagic);
    WriteGuid(writer, core.systemId);
    writer.I32(core.outputWidth);
    writer.I32(core.outputHeight);
    writer.I32(core.albedoWidth);
    writer.I32(core.albedoHeight);
    writer.U32(core.clusterCount);
    const size_t weightBytes = size_t(core.outputWidth) * size_t(core.outputHeight) * sizeof(TexelClusterWeights);
    const size_t transferBytes = size_t(core.clusterCount) * core.clusterCount * sizeof(float);
    // The section's bit and length are written by hand because its payload comes from two arrays.
    // The length must equal the sum of the two Bytes calls below, and the weights must come first,
    // as the reader splits the payload at weightBytes.
    writer.U32(kRadSystemCoreSolveData);
    writer.U32(static_cast<uint32_t>(weightBytes + transferBytes));
    writer.Bytes(core.texelWeights, weightBytes);
    writer.Bytes(core.transfer, transferBytes);
    return std::move(writer.Result());
}

// The reader accepts the block only if the payload is exactly probeCount x clusterCount floats, so
// the counts must describe the array.
std::vector<uint8_t> WriteRadProbeSetCore(const RadProbeSetCore& core)
{
    Geo::BlockFormat::Writer writer(kProbeSetCoreMagic);
    WriteGuid(writer, core.probeSetId);
    writer.U32(core.probeCount);
    writer.U32(core.clusterCount);
    writer.Section(kRadProbeSetCoreTransfer, core.probeTransfer, size_t(core.probeCount) * core.clusterCount * sizeof(float));
    return std::move(writer.Result());
}
} // namespace Enlighten
