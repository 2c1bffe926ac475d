#include "Runtime/Camera/Shadows/ShadowRendering.h"

#include <algorithm>
#include <utility>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace
{
constexpr ptrdiff_t kInsertionSortRun = 31;

bool KeyLess(const ShadowCasterSortEntry& a, const ShadowCasterSortEntry& b)
{
    return a.key < b.key;
}

void InsertionSort(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last)
{
    for (ShadowCasterSortEntry* i = first + 1; i < last; ++i)
    {
        const ShadowCasterSortEntry value = *i;
        ShadowCasterSortEntry* j = i;
        for (; j > first && value.key < (j - 1)->key; --j)
            *j = *(j - 1);
        *j = value;
    }
}

// The median of three keys, moved to first as the pivot.
void MoveMedianToFirst(ShadowCasterSortEntry* first, ShadowCasterSortEntry* middle, ShadowCasterSortEntry* last)
{
    ShadowCasterSortEntry* a = first + 1;
    ShadowCasterSortEntry* median = middle;
    if (a->key < middle->key)
    {
        if (middle->key < last->key)
            median = middle;
        else
            median = a->key < last->key ? last : a;
    }
    else
    {
        if (a->key < last->key)
            median = a;
        else
            median = middle->key < last->key ? last : middle;
    }
    std::swap(*first, *median);
}

void IntroSort(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last, int32_t depth)
{
    while (last - first > kInsertionSortRun)
    {
        if (depth == 0)
        {
            std::make_heap(first, last, KeyLess);
            std::sort_heap(first, last, KeyLess);
            return;
        }
        --depth;
        MoveMedianToFirst(first, first + (last - first) / 2, last - 1);
        const uint64_t pivot = first->key;
        ShadowCasterSortEntry* left = first + 1;
        ShadowCasterSortEntry* right = last;
        for (;;)
        {
            while (left->key < pivot)
                ++left;
            --right;
            while (pivot < right->key)
                --right;
            if (!(left < right))
                break;
            std::swap(*left, *right);
            ++left;
        }
        IntroSort(left, last, depth);
        last = left;
    }
    InsertionSort(first, last);
}
} // namespace

uint64_t CalculateShadowCasterSortKey(const ShadowCullData& camera, const ShadowCasterRecord& caster, const ShadowCasterEntry& entry,
                                      const RenderNode& node)
{
    const bool staticBatch = node.data.staticBatchSubMeshCount != 0;
    uint64_t low;
    if (staticBatch)
    {
        low = node.data.staticBatchFirstSubMesh;
    }
    else
    {
        const Vector3f& c = caster.bounds->m_Center;
        const Matrix4x4f& m = camera.worldToClip;
        const float z = m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
        const float w = m.Get(3, 0) * c.x + m.Get(3, 1) * c.y + m.Get(3, 2) * c.z + m.Get(3, 3);
        const float depth = std::min(w != 0.0f ? z / w : 0.0f, 1.0f);
        low = depth > 0.0f ? uint64_t(int32_t(depth * 16383.0f)) : 0;
    }
    const uint64_t submesh = staticBatch ? 0 : uint64_t(uint32_t(entry.submesh) & 0xFFu);
    const uint64_t perClass = uint64_t(uint32_t(node.perClassValue) & 0xFFFFu);
    const uint32_t sortValue = entry.material != nullptr ? entry.material->shadowCasterHash : 0u;
    const uint64_t material = uint64_t(sortValue & 0x7FFFFFu);
    const uint64_t forcedCull = (node.data.flags & kRendererCastShadowsMask) == 0x80 ? 1u : 0u;
    return (low & 0x3FFFu) | (submesh << 16) | (perClass << 24) | (material << 40) | (forcedCull << 63);
}

void BuildShadowCasterSortEntries(int32_t split, const ShadowCullData& camera, const ShadowCasterRecord* casters, size_t casterCount,
                                  const ShadowCasterEntry* entries, const RenderNode* nodes, dynamic_array<ShadowCasterSortEntry>& out)
{
    for (size_t i = 0; i < casterCount; ++i)
    {
        const ShadowCasterRecord& caster = casters[i];
        if ((caster.cascadeMask & (1 << split)) == 0)
            continue;
        const RenderNode& node = nodes[caster.nodeIndex];
        for (int64_t e = caster.firstEntry; e < caster.endEntry; ++e)
            out.push_back(ShadowCasterSortEntry{CalculateShadowCasterSortKey(camera, caster, entries[e], node), uint32_t(i), uint32_t(e)});
    }
}

void SortShadowCasterEntries(ShadowCasterSortEntry* entries, size_t count)
{
    if (count < 2)
        return;
    int32_t depth = 0;
    for (size_t n = count; n > 1; n >>= 1)
        depth += 2;
    IntroSort(entries, entries + count, depth);
}

int32_t CalculateShadowMapJobCount(int32_t lightType, int32_t threads, int32_t casterCount)
{
    if (lightType == kLightPoint)
    {
        if (threads >= 6 && casterCount > 768)
            return 6;
        if (threads >= 3 && casterCount > 384)
            return 3;
        if (threads >= 2 && casterCount > 256)
            return 2;
        return 1;
    }
    return std::max(1, std::min(threads, casterCount / 128 + 1));
}

void SetupShadowCascadeBuiltins(const Matrix4x4f worldToShadow[4], int32_t cascadeCount, const float* splitDistances,
                                const Vector4f* splitSpheres, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    static const char* const kMatrices[3] = {"korva_WorldToShadow1", "korva_WorldToShadow2", "korva_WorldToShadow3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const int32_t index = FindBuiltinMatrixIndex(kMatrices[i]);
        if (index >= 0)
            device.GetBuiltinMatrix(index) = worldToShadow[i + 1];
    }
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightSplitsNear"), splitDistances[0], splitDistances[1], splitDistances[2],
                          splitDistances[3]);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightSplitsFar"), splitDistances[1], splitDistances[2], splitDistances[3],
                          splitDistances[4]);
    static const char* const kSpheres[4] = {"korva_ShadowSplitSpheres0", "korva_ShadowSplitSpheres1", "korva_ShadowSplitSpheres2",
                                            "korva_ShadowSplitSpheres3"};
    for (int32_t i = 0; i < 4; ++i)
        SetBuiltinVectorValue(FindBuiltinVectorIndex(kSpheres[i]), splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z,
                              splitSpheres[i].w);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_ShadowSplitSqRadii"), splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w,
                          splitSpheres[3].w);
    float scales[4];
    for (int32_t i = 0; i < 4; ++i)
        scales[i] = Magnitude(worldToShadow[i].GetAxisX()) + 1e-6f;
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_ShadowCascadeScales"), 1.0f, scales[0] / scales[1], scales[0] / scales[2],
                          scales[0] / scales[3]);
    constexpr uint64_t kSingleCascade = uint64_t(1) << 10;
    if (cascadeCount < 2)
        passContext.keywords.words[0] |= kSingleCascade;
    else
        passContext.keywords.words[0] &= ~kSingleCascade;
}
