/*
 * Keeps arrays of renderers, systems, atlases and terrain chunks that refer to one another by
 * position, and answers lookups by renderer identifier, system index or input hash. Each scene
 * owns a contiguous range of systems: appending one offsets its positions past the existing
 * entries, and removing one closes the gaps and moves later positions down. Lookups by renderer
 * identifier use a sorted index that has to be rebuilt whenever the renderer array changes.
 * Appending and removing do this themselves, while code that fills the arrays directly must call
 * the build afterwards. Returned pointers lead into the arrays and hold only until these change.
 */
#include "Runtime/LightingSettings/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Both values are widened to 64 bits, so a negative 32-bit index is compared as negative rather
// than wrapping to a large unsigned one. A count of zero rejects every value.
bool InRange(int64_t value, int64_t count)
{
    return value >= 0 && value < count;
}

// Removes [first, last), clamped to the array, closing the gap.
template <class T> void EraseRange(dynamic_array<T>& array, size_t first, size_t last)
{
    // The start is clamped first because the end is then bounded by it. For five elements, the
    // range [3, 9) becomes [3, 5) and two elements go.
    first = std::min(first, array.size());
    last = std::min(std::max(last, first), array.size());
    std::move(array.begin() + last, array.end(), array.begin() + first);
    array.resize(array.size() - (last - first));
}

template <class T> void AppendAll(dynamic_array<T>& array, const dynamic_array<T>& other)
{
    array.reserve(array.size() + other.size());
    for (const T& element : other)
        array.push_back(element);
}
} // namespace

// Produces pairs of identifier and position in m_Renderers, sorted by identifier with one entry
// for each. Where an identifier repeats, the earliest record wins: identifiers 7, -2, 7 give (-2,
// 1), (7, 0).
void EnlightenSceneMapping::BuildRendererIndex()
{
    // A stable least-significant-byte-first radix sort on the identifiers
    // (sign bit flipped so negative ones come first): four counting passes
    // instead of comparisons, and a pass every identifier agrees on is skipped.
    const size_t count = m_Renderers.size();
    m_RendererIndex.clear();
    m_RendererIndex.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_RendererIndex[i] = {m_Renderers[i].renderer.GetInstanceID(), static_cast<int32_t>(i)};
    RendererIndex scratch(MemLabel::TempAlloc);
    scratch.resize(count);
    auto* from = m_RendererIndex.data();
    auto* to = scratch.data();
    for (uint32_t shift = 0; shift < 32; shift += 8)
    {
        size_t offsets[256] = {};
        // With the sign bit flipped, -1 becomes 0x7FFFFFFF and 0 becomes 0x80000000, so unsigned
        // bytes sort in the signed order that the binary search in GetRendererInformation compares
        // by.
        for (size_t i = 0; i < count; ++i)
            ++offsets[((static_cast<uint32_t>(from[i].first) ^ 0x80000000u) >> shift) & 0xFFu];
        // The test for zero has to come first, since from[0] doesn't exist in an empty mapping. If
        // the first element's bucket holds everything, this pass couldn't change the order.
        if (count == 0 || offsets[((static_cast<uint32_t>(from[0].first) ^ 0x80000000u) >> shift) & 0xFFu] == count)
            continue;
        size_t total = 0;
        // Turns the counts into the position where each bucket starts: counts 2, 0, 3 become 0, 2,
        // 2.
        for (size_t& offset : offsets)
        {
            const size_t bucket = offset;
            offset = total;
            total += bucket;
        }
        // Going forwards and advancing the bucket's offset after each write keeps elements with
        // equal bytes in their previous order. Later passes rely on that, and so does the rule
        // that the earliest duplicate wins.
        for (size_t i = 0; i < count; ++i)
            to[offsets[((static_cast<uint32_t>(from[i].first) ^ 0x80000000u) >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    // Skipped passes don't swap, so the result may be in either buffer. After an odd number of
    // executed passes it is in the scratch array and must be copied back before that is released.
    if (from != m_RendererIndex.data())
        std::copy(from, from + count, m_RendererIndex.data());
    // Duplicates are adjacent after the sort, and unique keeps the first of each run, which has
    // the lowest position.
    const auto last =
        std::unique(m_RendererIndex.begin(), m_RendererIndex.end(),
                    [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first == b.first; });
    m_RendererIndex.resize(static_cast<size_t>(last - m_RendererIndex.begin()));
}

// Checks the positions that the arrays hold into one another, and empties the whole mapping if one
// is out of bounds. An empty mapping passes.
bool EnlightenSceneMapping::CheckConsistency()
{
    const int64_t systems = static_cast<int64_t>(m_Systems.size());
    const int64_t renderers = static_cast<int64_t>(m_Renderers.size());
    const int64_t atlases = static_cast<int64_t>(m_SystemAtlases.size());
    bool consistent = true;
    for (const EnlightenRendererInformation& renderer : m_Renderers)
        consistent = consistent && InRange(renderer.systemId, systems);
    for (const EnlightenSystemInformation& system : m_Systems)
    {
        // The sum is formed in 64 bits: an index of 0xFFFFFFFF with a size of 1 would wrap to 0 in
        // 32 bits and pass.
        consistent =
            consistent && int64_t(system.rendererIndex) + int64_t(system.rendererSize) <= renderers && InRange(system.atlasIndex, atlases);
    }
    for (const EnlightenSystemAtlasInformation& atlas : m_SystemAtlases)
        consistent = consistent && InRange(atlas.firstSystemId, systems);
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const int64_t chunks = int64_t(terrain.numChunksInX) * int64_t(terrain.numChunksInY);
        // The counts are tested for their sign separately, because two negative counts would
        // multiply to a positive number of chunks.
        consistent = consistent && InRange(terrain.firstSystemId, systems) && terrain.numChunksInX >= 0 && terrain.numChunksInY >= 0 &&
                     terrain.firstSystemId + chunks <= systems;
    }
    if (consistent)
        return true;
    ErrorString("Dropped an inconsistent real-time GI scene mapping.");
    Clear();
    return false;
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SceneRanges.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    // The index holds positions in the renderer array and must not outlast its contents.
    m_RendererIndex.clear();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetRendererInformation(int32_t rendererInstanceID) const
{
    const auto found = std::lower_bound(m_RendererIndex.begin(), m_RendererIndex.end(), rendererInstanceID,
                                        [](const std::pair<int32_t, int32_t>& entry, int32_t id) { return entry.first < id; });
    // The search stops at the first entry not below the identifier, which may belong to a larger
    // one, so equality still has to be checked.
    if (found == m_RendererIndex.end() || found->first != rendererInstanceID)
        return nullptr;
    return &m_Renderers[static_cast<size_t>(found->second)];
}

// An unknown renderer, or one whose system is out of range, gives a default-constructed hash.
Hash128 EnlightenSceneMapping::GetInputSystemHash(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* information = GetRendererInformation(rendererInstanceID);
    if (information == nullptr || !InRange(information->systemId, static_cast<int64_t>(m_Systems.size())))
        return Hash128();
    return m_Systems[static_cast<size_t>(information->systemId)].inputSystemHash;
}

// Points to the first of the system's renderers, which lie next to each other. A system of size
// zero can still give a pointer, so the number to read must come from GetRendererSize.
const EnlightenRendererInformation* EnlightenSceneMapping::GetRenderers(int32_t systemIndex) const
{
    if (!InRange(systemIndex, static_cast<int64_t>(m_Systems.size())))
        return nullptr;
    const uint32_t first = m_Systems[static_cast<size_t>(systemIndex)].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

int32_t EnlightenSceneMapping::GetRendererSize(int32_t systemIndex) const
{
    if (!InRange(systemIndex, static_cast<int64_t>(m_Systems.size())))
        return 0;
    return static_cast<int32_t>(m_Systems[static_cast<size_t>(systemIndex)].rendererSize);
}

// A linear search in which the first match wins. Appending a scene doesn't look for equal hashes,
// so with duplicates the system added earlier is found.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    return index < 0 ? nullptr : &m_Systems[static_cast<size_t>(index)];
}

// Accepts null, so FindSystemAtlas can pass on a failed search without a check of its own.
const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || !InRange(system->atlasIndex, static_cast<int64_t>(m_SystemAtlases.size())))
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

// The output is resized to fit, and the hash at position i belongs to system i.
void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::GetProbesetHashes(dynamic_array<Hash128>& hashes) const
{
    hashes.assign(m_Probesets.begin(), m_Probesets.end());
}

// A terrain is recognised by the first renderer of its first system. The outputs are written only
// on success, and either chunk count may be null if it isn't wanted.
bool EnlightenSceneMapping::GetTerrainChunks(int32_t terrainInstanceID, int32_t& firstSystem, int32_t* chunksInX, int32_t* chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetRenderers(terrain.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        firstSystem = terrain.firstSystemId;
        if (chunksInX != nullptr)
            *chunksInX = terrain.numChunksInX;
        if (chunksInY != nullptr)
            *chunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkUVST(int32_t terrainInstanceID, const Hash128& inputSystemHash, Vector4f& uvst) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetRenderers(terrain.firstSystemId);
        // Both counts must be positive before they are used as divisors below.
        if (first == nullptr || first->renderer.GetInstanceID() != terrainInstanceID || terrain.numChunksInX <= 0 ||
            terrain.numChunksInY <= 0)
            continue;
        const int64_t chunks = int64_t(terrain.numChunksInX) * terrain.numChunksInY;
        for (int64_t j = 0; j < chunks; ++j)
        {
            const int64_t system = terrain.firstSystemId + j;
            if (!InRange(system, static_cast<int64_t>(m_Systems.size())) ||
                !(m_Systems[static_cast<size_t>(system)].inputSystemHash == inputSystemHash))
                continue;
            const float x = static_cast<float>(terrain.numChunksInX);
            const float y = static_cast<float>(terrain.numChunksInY);
            // Scale in x and y, offset in z and w. The chunks' systems run along X first: in a
            // terrain of 4 by 2 chunks, chunk 6 is column 2 of row 1 and gets (0.25, 0.5, 0.5,
            // 0.5).
            uvst = Vector4f(1.0f / x, 1.0f / y, static_cast<float>(j % terrain.numChunksInX) / x,
                            static_cast<float>(j / terrain.numChunksInX) / y);
            return true;
        }
    }
    return false;
}

// Compares the hash with the first system of each terrain only, so the hash of a later chunk
// doesn't match.
bool EnlightenSceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int32_t& chunksInX, int32_t& chunksInY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        if (!InRange(terrain.firstSystemId, static_cast<int64_t>(m_Systems.size())) ||
            !(m_Systems[static_cast<size_t>(terrain.firstSystemId)].inputSystemHash == inputSystemHash))
            continue;
        chunksInX = terrain.numChunksInX;
        chunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Returns a position as RemoveSceneRange takes it, or -1. Removing an earlier range shifts it, so
// it shouldn't be kept across removals.
int32_t EnlightenSceneMapping::FindSceneRange(int32_t sceneHandle) const
{
    for (size_t i = 0; i < m_SceneRanges.size(); ++i)
    {
        if (m_SceneRanges[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void EnlightenSceneMapping::AssignAllToScene(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    // An empty mapping gets no range at all, whereas AppendScene records one of count zero for an
    // empty scene.
    if (!m_Systems.empty())
        m_SceneRanges.push_back(SceneRange{sceneHandle, 0, static_cast<int32_t>(m_Systems.size())});
}

void EnlightenSceneMapping::AppendScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The sizes before appending serve twice: they mark where the new entries begin and are the
    // offsets added to the positions these hold. With ten systems present, a new renderer's system
    // 3 becomes 13.
    const size_t r0 = m_Renderers.size();
    const size_t s0 = m_Systems.size();
    const size_t a0 = m_SystemAtlases.size();
    const size_t t0 = m_TerrainChunks.size();
    m_SceneRanges.push_back(SceneRange{sceneHandle, static_cast<int32_t>(s0), static_cast<int32_t>(other.m_Systems.size())});
    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(s0);
    for (size_t i = s0; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(r0);
        m_Systems[i].atlasIndex += static_cast<int32_t>(a0);
    }
    for (size_t i = a0; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(s0);
    for (size_t i = t0; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(s0);
    BuildRendererIndex();
}

// Assumes that the range's renderers lie together, from the first system's start to the last
// system's end. The result tells how later atlases moved, or is kNothingMoved when the range is
// invalid, covers no usable systems or was the last.
uint64_t EnlightenSceneMapping::RemoveSceneRange(int32_t rangeIndex)
{
    if (!InRange(rangeIndex, static_cast<int64_t>(m_SceneRanges.size())))
        return kNothingMoved;
    const SceneRange range = m_SceneRanges[static_cast<size_t>(rangeIndex)];
    const bool wasLast = static_cast<size_t>(rangeIndex) + 1 == m_SceneRanges.size();
    const int64_t first = range.firstIndex;
    const int64_t n = range.count;
    // A range that is empty or reaches outside the systems loses only its own entry; the other
    // arrays stay as they are.
    if (n <= 0 || first < 0 || first + n > static_cast<int64_t>(m_Systems.size()))
    {
        EraseRange(m_SceneRanges, size_t(rangeIndex), size_t(rangeIndex) + 1);
        return kNothingMoved;
    }
    // These refer into the array that is erased from below, so everything needed from them is
    // worked out beforehand.
    const EnlightenSystemInformation& firstSystem = m_Systems[static_cast<size_t>(first)];
    const EnlightenSystemInformation& lastSystem = m_Systems[static_cast<size_t>(first + n - 1)];
    const size_t renderersBegin = firstSystem.rendererIndex;
    const size_t renderersEnd = std::max<size_t>(renderersBegin, size_t(lastSystem.rendererIndex) + lastSystem.rendererSize);
    // Counts what is really in the array after clamping, so that the shift of later systems
    // matches what EraseRange takes out.
    const uint32_t removedRenderers =
        static_cast<uint32_t>(std::min(renderersEnd, m_Renderers.size()) - std::min(renderersBegin, m_Renderers.size()));
    int32_t smallestAtlas = INT32_MAX;
    int32_t largestAtlas = INT32_MIN;
    // The systems needn't be ordered by atlas, so the range is found from the smallest and largest
    // index. Everything between them is removed with the scene.
    for (int64_t i = first; i < first + n; ++i)
    {
        smallestAtlas = std::min(smallestAtlas, m_Systems[static_cast<size_t>(i)].atlasIndex);
        largestAtlas = std::max(largestAtlas, m_Systems[static_cast<size_t>(i)].atlasIndex);
    }
    const int32_t atlasBegin = std::min(smallestAtlas, static_cast<int32_t>(m_SystemAtlases.size()));
    const int32_t atlasEnd = std::max(std::max(largestAtlas, 0) + 1, atlasBegin);
    const int32_t removedAtlases = static_cast<int32_t>(std::min<size_t>(size_t(atlasEnd), m_SystemAtlases.size())) - atlasBegin;

    EraseRange(m_Renderers, renderersBegin, renderersEnd);
    EraseRange(m_Systems, size_t(first), size_t(first + n));
    EraseRange(m_SceneRanges, size_t(rangeIndex), size_t(rangeIndex) + 1);
    EraseRange(m_SystemAtlases, size_t(atlasBegin), size_t(atlasEnd));

    // After the erasure, the renderers that followed the removed ones start at the old beginning.
    // Only these referred to later systems, so only their positions move down.
    for (size_t i = std::min(renderersBegin, m_Renderers.size()); i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId -= static_cast<int32_t>(n);
    for (size_t i = size_t(first); i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex -= removedRenderers;
        m_Systems[i].atlasIndex -= removedAtlases;
    }
    // With ranges of 10, 5 and 8 systems, removing the middle one moves the third one's start from
    // 15 to 10.
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
        m_SceneRanges[i].firstIndex -= static_cast<int32_t>(n);
    for (size_t i = size_t(atlasBegin); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId -= static_cast<int32_t>(n);
    // Terrains are matched by their first system. The index doesn't advance after an erasure,
    // because the next terrain has moved into the same slot; terrains before the removed range
    // keep their position.
    for (size_t i = 0; i < m_TerrainChunks.size();)
    {
        EnlightenTerrainChunksInformation& terrain = m_TerrainChunks[i];
        if (terrain.firstSystemId >= first && terrain.firstSystemId < first + n)
        {
            EraseRange(m_TerrainChunks, i, i + 1);
            continue;
        }
        if (terrain.firstSystemId >= first + n)
            terrain.firstSystemId -= static_cast<int32_t>(n);
        ++i;
    }
    BuildRendererIndex();
    if (wasLast)
        return kNothingMoved;
    // The low half holds the old end of the removed atlases and the high half the negative shift,
    // as 32-bit two's complement. Removing atlases 2 to 4 gives 5 and -3: the atlas once at 5 is
    // now at 2.
    return uint64_t(uint32_t(atlasEnd)) | (uint64_t(uint32_t(-(atlasEnd - atlasBegin))) << 32);
}

// For a batched renderer, whose coordinates already carry the scale and offset d, the result
// undoes d and then applies s. With s.x 0.5, s.z 0.25, d.x 0.25 and d.z 0.5 it has scale 2 and
// offset -0.75: coordinate 1 arrives as 0.75 and maps to 0.75, the same as 1 * 0.5 + 0.25. Both
// d.x and d.y must be non-zero.
Vector4f GetDynamicLightmapSTInSystem(bool staticallyBatched, const Vector4f& d, const EnlightenRendererInformation& information)
{
    const Vector4f& s = information.dynamicLightmapSTInSystem;
    if (!staticallyBatched)
        return s;
    return Vector4f(s.x / d.x, s.y / d.y, s.z - d.z / d.x * s.x, s.w - d.w / d.y * s.y);
}
