/*
 * Turns runs of mesh nodes, or a command's list of world matrices, into instanced draws whose
 * per-instance values travel in property sheets. InstancingLayout::Build first derives from a
 * pass's program parameters which arrays the programs declare and how many instances one draw may
 * hold, and both draw functions cut their input into chunks of at most that many. For each chunk
 * they reserve the arrays in an InstanceSheet, fill them, apply the sheet to the device and only
 * then draw. A value comes from the renderer's sheet or the property block first, then from the
 * material, then from a default.
 */
#include "Runtime/GfxDevice/GpuInstancing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
struct InstancingPropertyIDsHolder
{
    InstancingPropertyIDs ids;
    InstancingPropertyIDsHolder()
    {
        ids.drawCallInfo.Init("KorvaDrawCallInfo");
        ids.objectToWorldArray.Init("korva_ObjectToWorldArray");
        ids.worldToObjectArray.Init("korva_WorldToObjectArray");
        ids.baseInstanceID.Init("korva_BaseInstanceID");
        ids.lodFadeArray.Init("korva_LODFadeArray");
        ids.identity.SetIdentity();
    }
};

// A function-local static is built on the first call, so another static initialiser that asks for
// the names before s_MakeIDs is reached still gets a finished holder.
InstancingPropertyIDsHolder& IDsHolder()
{
    static InstancingPropertyIDsHolder holder;
    return holder;
}

// Made during static initialisation, so the names are queued before the
// registry is made and resolved whenever it is made again.
[[maybe_unused]] const InstancingPropertyIDsHolder& s_MakeIDs = IDsHolder();

// False until the caps have been read and report instancing, and false again after cleanup.
bool s_InstancingAvailable = false;

const InitCleanupRegistration s_InstancingRegistration([](void*) { InitializeGpuInstancing(); }, [](void*) { CleanupGpuInstancing(); });

// Bytes of one element, indexed by InstancingPropertyKind: a matrix is 16 floats, so 64, and a
// property that is not instanced takes no room in a per-instance sheet.
constexpr size_t kKindBytes[4] = {0, 4, 16, 64};

// Whatever is neither float nor vector maps to the matrix type, so kInstancingNotInstanced must
// not be passed; ForEachInstancedProperty filters those entries out before they get here.
int32_t SheetTypeOf(uint8_t kind)
{
    return kind == kInstancingFloat ? kShaderPropertyFloat : kind == kInstancingVector ? kShaderPropertyVector : kShaderPropertyMatrix;
}

// Leaves the list ordered by id with one entry for each id, which the binary search in FindKind
// depends on. Build relies on the first-added entry winning: if id 7 is listed as an instanced
// float and is then appended as not instanced, the float entry survives.
void SortUnique(dynamic_array<InstancingProperty>& list)
{
    // Stable, so that of equal ids the one added first stays.
    std::stable_sort(list.begin(), list.end(), [](const InstancingProperty& a, const InstancingProperty& b) { return a.id < b.id; });
    auto* end =
        std::unique(list.begin(), list.end(), [](const InstancingProperty& a, const InstancingProperty& b) { return a.id == b.id; });
    list.resize(static_cast<size_t>(end - list.begin()));
}

void AddNotInstanced(dynamic_array<InstancingProperty>& list, const GpuProgramParameters::ValueList& values)
{
    for (const GpuProgramParameters::ValueParameter& parameter : values.params)
    {
        if (parameter.name != FastPropertyName::kNone)
            list.push_back({parameter.name, kInstancingNotInstanced});
    }
}

// One element of a property's value: the bytes the sheet holds at that index
// (as they reach the program), else the default (0, or identity for matrices).
void ReadValue(const ShaderPropertySheet* sheet, int32_t index, uint8_t kind, uint8_t* out)
{
    // A missing property arrives as index -1 and falls through to the default. One element of the
    // kind's size is copied, so the index must come from a lookup with that same kind, and out
    // must have room for up to 64 bytes.
    if (sheet != nullptr && index >= 0)
        std::memcpy(out, sheet->GetValueBytes() + sheet->GetValueOffsetAt(index), kKindBytes[kind]);
    else if (kind == kInstancingMatrix)
        std::memcpy(out, GetInstancingPropertyIDs().identity.m_Data, 64);
    else
        std::memset(out, 0, kKindBytes[kind]);
}

// Elements [first, end) of an array set to one value; nothing for an array
// the sheet could not hold.
void FillElements(uint8_t* elements, int32_t first, int32_t end, const uint8_t* value, uint8_t kind)
{
    if (elements == nullptr)
        return;
    const size_t bytes = kKindBytes[kind];
    for (int32_t i = first; i < end; ++i)
        std::memcpy(elements + static_cast<size_t>(i) * bytes, value, bytes);
}

int32_t FindIn(const ShaderPropertySheet* sheet, int32_t id, uint8_t kind)
{
    // A null sheet reads as one that lacks the property, so an absent block, renderer sheet or
    // material needs no check at the call.
    return sheet != nullptr ? sheet->FindInType(id, SheetTypeOf(kind)) : -1;
}

// A sheet of per-instance arrays, each reserved for count elements and written in place.
class InstanceSheet
{
public:
    InstanceSheet(const InstancingLayout& layout, int32_t count)
        : m_Sheet(new ShaderPropertySheet(MemLabel::Shader)), m_Count(static_cast<size_t>(count))
    {
        // The extra property and the 16 extra bytes leave room for the base instance value, which
        // DrawMeshInstancedCommand stores in the same sheet as its arrays.
        m_Sheet->ReserveProperties(static_cast<size_t>(layout.instancedPropertyCount) + 1);
        m_Sheet->ReserveValueBytes(static_cast<size_t>(layout.bytesPerInstance) * m_Count + 16);
    }
    // The sheet is given up through Release and not deleted directly; copying is disabled so that
    // two objects cannot release the same sheet.
    ~InstanceSheet() { m_Sheet->Release(); }
    InstanceSheet(const InstanceSheet&) = delete;
    InstanceSheet& operator=(const InstanceSheet&) = delete;

    void Reserve(int32_t id, uint8_t kind) { m_Sheet->ReserveArray(id, SheetTypeOf(kind), m_Count); }
    // The first element of a reserved array; valid until the next Reserve.
    uint8_t* Elements(int32_t id, uint8_t kind)
    {
        // Null means the array was not found in the sheet, and the code that fills arrays skips it
        // then.
        const int32_t index = m_Sheet->FindInType(id, SheetTypeOf(kind));
        return index >= 0 ? m_Sheet->GetValueBytes() + m_Sheet->GetValueOffsetAt(index) : nullptr;
    }
    ShaderPropertySheet& Sheet() { return *m_Sheet; }

private:
    ShaderPropertySheet* m_Sheet;
    size_t m_Count;
};

template <class Visit> void ForEachInstancedProperty(const InstancingLayout& layout, Visit&& visit)
{
    for (const InstancingProperty& property : layout.properties)
    {
        if (property.kind != kInstancingNotInstanced)
            visit(property);
    }
}

// Reserves only the built-in arrays the programs declare. Command draws pass false for lodFade,
// because their fade array already sits in the sheet that serves all chunks.
void ReserveSpecialArrays(InstanceSheet& sheet, const InstancingLayout& layout, bool lodFade)
{
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    if (layout.hasObjectToWorld)
        sheet.Reserve(ids.objectToWorldArray.index, kInstancingMatrix);
    if (layout.hasWorldToObject)
        sheet.Reserve(ids.worldToObjectArray.index, kInstancingMatrix);
    if (lodFade && layout.hasLODFade)
        sheet.Reserve(ids.lodFadeArray.index, layout.lodFadeKind);
}

// The world matrices (matrixAt(i) for each instance) and their inverses.
template <class MatrixAt> void WriteMatrices(InstanceSheet& sheet, const InstancingLayout& layout, int32_t count, MatrixAt&& matrixAt)
{
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    // Either pointer may be null, and that array is then left out, so the inverse is computed only
    // for programs that declare it.
    uint8_t* worlds = layout.hasObjectToWorld ? sheet.Elements(ids.objectToWorldArray.index, kInstancingMatrix) : nullptr;
    uint8_t* inverses = layout.hasWorldToObject ? sheet.Elements(ids.worldToObjectArray.index, kInstancingMatrix) : nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const Matrix4x4f& world = matrixAt(i);
        if (worlds != nullptr)
            std::memcpy(worlds + static_cast<size_t>(i) * 64, world.m_Data, 64);
        if (inverses != nullptr)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_Full(world, inverse);
            std::memcpy(inverses + static_cast<size_t>(i) * 64, inverse.m_Data, 64);
        }
    }
}

// The per-instance values of the nodes [first, first + count) in one sheet,
// applied shared.
void ApplyNodeInstanceSheet(GfxDevice& device, const InstancingLayout& layout, MeshNodeBatchSource& nodes, int32_t first, int32_t count)
{
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    InstanceSheet sheet(layout, count);
    // All arrays are reserved before the first is filled, since a later Reserve would invalidate
    // the pointers that Elements returns.
    ForEachInstancedProperty(layout, [&](const InstancingProperty& property) { sheet.Reserve(property.id, property.kind); });
    ReserveSpecialArrays(sheet, layout, true);

    // Consecutive nodes with the same own values look them up once.
    int32_t group = 0;
    // Splits the nodes into groups by comparing sheet pointers, not contents. With five nodes of
    // which the first three share both sheets, the loop fills elements [0, 3) and then [3, 5),
    // with one lookup per property for each group.
    while (group < count)
    {
        const MeshBatchNode& head = nodes.GetNode(first + group);
        int32_t groupEnd = group + 1;
        while (groupEnd < count)
        {
            const MeshBatchNode& next = nodes.GetNode(first + groupEnd);
            if (next.properties != head.properties || next.material != head.material)
                break;
            ++groupEnd;
        }
        ForEachInstancedProperty(layout,
                                 [&](const InstancingProperty& property)
                                 {
                                     uint8_t value[64];
                                     // The renderer's own value wins over the material's; when
                                     // neither sheet has the property, index -1 makes ReadValue
                                     // supply the default.
                                     const int32_t own = FindIn(head.properties, property.id, property.kind);
                                     if (own >= 0)
                                         ReadValue(head.properties, own, property.kind, value);
                                     else
                                         ReadValue(head.material, FindIn(head.material, property.id, property.kind), property.kind, value);
                                     FillElements(sheet.Elements(property.id, property.kind), group, groupEnd, value, property.kind);
                                 });
        group = groupEnd;
    }

    WriteMatrices(sheet, layout, count, [&](int32_t i) -> const Matrix4x4f& { return nodes.GetNode(first + i).worldMatrix; });
    if (uint8_t* fades = layout.hasLODFade ? sheet.Elements(ids.lodFadeArray.index, layout.lodFadeKind) : nullptr)
    {
        const size_t bytes = kKindBytes[layout.lodFadeKind];
        // Clears whole elements first, because a vector element is 16 bytes and the loop below
        // writes just its first 4, leaving the other three components at 0.
        std::memset(fades, 0, bytes * static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const float value = PackLODFade(nodes.GetNode(first + i).lodFade);
            std::memcpy(fades + static_cast<size_t>(i) * bytes, &value, 4);
        }
    }
    device.SetShaderPropertiesShared(sheet.Sheet());
}

// Quads never reach the device: they draw through the submesh's triangle copy.
DrawBuffersRange SubMeshRange(const MeshBatchSubMesh& sub, int32_t instances)
{
    DrawBuffersRange range = {
        sub.topology, sub.firstIndexByte, sub.indexCount, 0, sub.firstVertex, sub.vertexCount, static_cast<uint32_t>(instances)};
    // The triangle copy has its own start and index count, so both are replaced along with the
    // topology; the vertex range stays the same.
    if (sub.topology == kPrimitiveQuads)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndex = sub.triangleFirstIndexByte;
        range.indexCount = sub.triangleIndexCount;
    }
    return range;
}
} // namespace

const InstancingPropertyIDs& GetInstancingPropertyIDs()
{
    return IDsHolder().ids;
}

void InstancingLayout::Reset()
{
    instanceLimit = 0;
    hasObjectToWorld = 0;
    hasWorldToObject = 0;
    hasLODFade = 0;
    lodFadeKind = kInstancingFloat;
    properties.clear();
    instancedPropertyCount = 0;
    bytesPerInstance = 0;
}

void InstancingLayout::Build(const GpuProgramParameters* const stages[kShaderStageCount])
{
    Reset();
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    // INT32_MAX stands for no instanced array found so far; each array can only lower it, so
    // arrays of 500 and 250 elements give a limit of 250.
    int32_t limit = INT32_MAX;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        for (const GpuProgramParameters::ConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.kind != GpuProgramParameters::kConstantBufferInstancing)
                continue;
            for (const GpuProgramParameters::ValueParameter& parameter : buffer.values.params)
            {
                // Parameters that are not arrays cannot be indexed by instance, so they neither
                // lower the limit nor enter the list.
                if (parameter.arraySize <= 0)
                    continue;
                limit = std::min(limit, parameter.arraySize);
                if ((parameter.flags & GpuProgramParameters::kValueMatrix) != 0)
                {
                    if (parameter.name == ids.objectToWorldArray.index)
                        hasObjectToWorld = 1;
                    else if (parameter.name == ids.worldToObjectArray.index)
                        hasWorldToObject = 1;
                    else
                        properties.push_back({parameter.name, kInstancingMatrix});
                }
                else if (parameter.name == ids.lodFadeArray.index)
                {
                    hasLODFade = 1;
                    // One column is a float; any other column count is treated as a vector. The
                    // kind decides both the sheet type and the element size used when the fades
                    // are written.
                    lodFadeKind = parameter.columnCount == 1 ? kInstancingFloat : kInstancingVector;
                }
                else
                    properties.push_back({parameter.name, parameter.columnCount == 1 ? kInstancingFloat : kInstancingVector});
            }
        }
    }
    // Without an instanced array the layout keeps its reset state, whose instanceLimit of 0 makes
    // IsInstanced false and both draw functions return at once.
    if (limit == INT32_MAX)
        return;
    // Several stages may declare the same arrays, so duplicates go before anything is counted. The
    // count and the byte total must also be taken before the entries that are not instanced are
    // appended, as they cover the per-instance sheet only.
    SortUnique(properties);
    instancedPropertyCount = static_cast<int32_t>(properties.size()) + hasObjectToWorld + hasWorldToObject + hasLODFade;
    // The has flags are 0 or 1 and act as factors here. Both matrix arrays and one vector property
    // give 64 + 64 + 16 = 144 bytes per instance.
    int32_t bytes = 64 * hasObjectToWorld + 64 * hasWorldToObject + 4 * hasLODFade;
    for (const InstancingProperty& property : properties)
        bytes += static_cast<int32_t>(kKindBytes[property.kind]);
    bytesPerInstance = bytes;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (stages[stage] == nullptr)
            continue;
        AddNotInstanced(properties, stages[stage]->GetValueList());
        for (const GpuProgramParameters::ConstantBuffer& buffer : stages[stage]->GetConstantBuffers())
        {
            if (buffer.kind != GpuProgramParameters::kConstantBufferInstancing)
                AddNotInstanced(properties, buffer.values);
        }
    }
    // Restores the order and drops an appended entry whose id is already listed, so a property
    // that is instanced in one stage and plain in another stays instanced.
    SortUnique(properties);
    // A per-instance sheet holds at most this many elements an array and
    // 1 MiB of values in all (less the base instance); a larger limit would
    // draw instances whose values were never written.
    const int32_t bytesLimit =
        static_cast<int32_t>((kShaderPropertyMaxValueBytes - 16) / static_cast<size_t>(std::max(bytesPerInstance, 1)));
    // At 144 bytes per instance the byte limit is 1048560 / 144 = 7281 instances. The floor of 1
    // keeps an instanced pass from ending up with 0, which would read as not instanced.
    instanceLimit = std::max(std::min({limit, kShaderPropertyMaxArraySize, bytesLimit}), 1);
}

int32_t InstancingLayout::FindKind(int32_t id) const
{
    // Needs the order by id that Build leaves. A property that is read but not instanced returns
    // 0, so callers must tell that apart from the -1 of an unread one.
    const auto* found = std::lower_bound(properties.begin(), properties.end(), id,
                                         [](const InstancingProperty& property, int32_t value) { return property.id < value; });
    return found != properties.end() && found->id == id ? found->kind : -1;
}

bool IsInstancingCompatibleSheet(const InstancingLayout& layout, const ShaderPropertySheet& sheet)
{
    // Textures and buffers follow the matrices.
    if (sheet.GetRangeEnd(kShaderPropertyMatrix) != sheet.GetPropertyCount())
        return false;
    for (int32_t type = kShaderPropertyFloat; type <= kShaderPropertyMatrix; ++type)
    {
        for (int32_t index = sheet.GetRangeBegin(type); index < sheet.GetRangeEnd(type); ++index)
        {
            // A nonzero array count marks an array value, which cannot serve as the single value
            // of one instance.
            if (sheet.GetArrayCountAt(index) != 0)
                return false;
            const int32_t kind = layout.FindKind(sheet.GetNameAt(index));
            // Relies on each instanced kind being its sheet type plus one, so a float supplied for
            // a vector array is refused. A property read outside the instanced buffers has kind 0
            // and never matches: it is one value for the whole draw and cannot differ between
            // renderers.
            if (kind >= 0 && kind != type + 1)
                return false;
        }
    }
    return true;
}

float PackLODFade(float fade)
{
    // Examples: 0.3 gives floor(4.8) / 16 = 0.25, and 1.0 would give 16 / 16 but is held at 15 /
    // 16 = 0.9375. A fade of -0.3 becomes 0.3 without being rounded to a step.
    if (fade > 0.0f)
        return std::min(std::floor(fade * 16.0f), 15.0f) * (1.0f / 16.0f);
    return -fade;
}

void RenderInstancedNodes(GfxDevice& device, const InstancingLayout& layout, MeshNodeBatchSource& nodes, int32_t first, int32_t count,
                          uint32_t channels)
{
    // A limit of 0 has to be stopped here, because the outer loop would otherwise never advance.
    if (count <= 0 || layout.instanceLimit <= 0)
        return;
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    // The winding is set once, from the first node, so the caller must pass a range in which all
    // nodes agree on mirrored.
    device.SetOddNegativeScale(nodes.GetNode(first).mirrored);
    ShaderPropertySheet base(MemLabel::Shader);
    MeshBuffers buffers;
    uint32_t available = 0;
    bool haveBuffers = false;
    uint32_t boundBatch = 0;
    int32_t boundSubMesh = 0;
    const int32_t end = first + count;
    int32_t node = first;
    while (node < end)
    {
        const int32_t sheetStart = node;
        // One sheet serves all draws up to sheetEnd, even when the static batch or submesh changes
        // in between, so such a change costs a draw but no new arrays.
        const int32_t sheetEnd = node + std::min(layout.instanceLimit, end - node);
        ApplyNodeInstanceSheet(device, layout, nodes, sheetStart, sheetEnd - sheetStart);
        while (node < sheetEnd)
        {
            const MeshBatchNode& info = nodes.GetNode(node);
            const uint32_t staticBatch = info.staticBatch;
            const int32_t subMesh = info.subMesh;
            int32_t drawEnd = node + 1;
            while (drawEnd < sheetEnd)
            {
                const MeshBatchNode& next = nodes.GetNode(drawEnd);
                if (next.staticBatch != staticBatch || next.subMesh != subMesh)
                    break;
                ++drawEnd;
            }
            // The buffers are kept across draws and across sheets while batch and submesh stay the
            // same. A failed setup leaves haveBuffers false, so the next run tries again even if
            // it has the same keys.
            if (!haveBuffers || staticBatch != boundBatch || subMesh != boundSubMesh)
            {
                haveBuffers = nodes.SetupMeshBuffers(node, channels, buffers, available);
                boundBatch = staticBatch;
                boundSubMesh = subMesh;
            }
            if (haveBuffers)
            {
                // Tells the program where this run starts in the sheet's arrays: with a sheet
                // starting at node 100 and a run at node 103 the value is 3.5. The half keeps
                // truncation to an integer at 3 despite small rounding errors.
                base.SetFloat(ids.baseInstanceID.index, 0, static_cast<float>(node - sheetStart) + 0.5f);
                // The same base sheet is overwritten for the next run, so it is applied as a copy,
                // unlike the per-instance sheets.
                device.SetShaderPropertiesCopied(base);
                const DrawBuffersRange range = SubMeshRange(nodes.GetSubMesh(node), drawEnd - node);
                device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                                   buffers.vertexDeclaration, channels);
            }
            // Moves on even when the buffers could not be set up, so that run is skipped and the
            // rest are still drawn.
            node = drawEnd;
        }
    }
}

void DrawMeshInstancedCommand(GfxDevice& device, const InstancingLayout& layout, const InstancedMeshDraw& draw, const Matrix4x4f* matrices,
                              int32_t instanceCount, const ShaderPropertySheet* block, uint32_t channels)
{
    if (instanceCount <= 0 || layout.instanceLimit <= 0 || matrices == nullptr)
        return;
    const InstancingPropertyIDs& ids = GetInstancingPropertyIDs();
    // The result of looking one property up in both sheets, kept so that the chunks need not
    // search again; an index of -1 means that sheet lacks it.
    struct Match
    {
        int32_t id;
        uint8_t kind;
        int32_t blockIndex;
        int32_t materialIndex;
    };
    dynamic_array<Match> fromBlock(MemLabel::TempAlloc);
    dynamic_array<Match> fromMaterial(MemLabel::TempAlloc);
    ForEachInstancedProperty(layout,
                             [&](const InstancingProperty& property)
                             {
                                 // A property the block holds goes to fromBlock and is rewritten
                                 // for each chunk; the others go to fromMaterial. With a null
                                 // block fromBlock stays empty, so the block is not dereferenced
                                 // below.
                                 const Match match = {property.id, property.kind, FindIn(block, property.id, property.kind),
                                                      FindIn(draw.material, property.id, property.kind)};
                                 (match.blockIndex >= 0 ? fromBlock : fromMaterial).push_back(match);
                             });
    // The shared arrays are sized for a full chunk, which also covers a shorter last one: 250
    // instances at a limit of 100 draw as 100, 100 and 50.
    const int32_t chunk = std::min(layout.instanceLimit, instanceCount);

    // What the block does not vary is written once for every chunk. Each
    // chunk's arrays start at instance 0, and a command draw has no LOD fade;
    // both are set here so that no earlier draw's values remain.
    {
        InstanceSheet shared(layout, chunk);
        for (const Match& match : fromMaterial)
            shared.Reserve(match.id, match.kind);
        if (layout.hasLODFade)
            shared.Reserve(ids.lodFadeArray.index, layout.lodFadeKind);
        for (const Match& match : fromMaterial)
        {
            uint8_t value[64];
            ReadValue(draw.material, match.materialIndex, match.kind, value);
            FillElements(shared.Elements(match.id, match.kind), 0, chunk, value, match.kind);
        }
        if (uint8_t* fades = layout.hasLODFade ? shared.Elements(ids.lodFadeArray.index, layout.lodFadeKind) : nullptr)
            std::memset(fades, 0, kKindBytes[layout.lodFadeKind] * static_cast<size_t>(chunk));
        // Index 0 plus the half that RenderInstancedNodes also adds.
        shared.Sheet().SetFloat(ids.baseInstanceID.index, 0, 0.5f);
        device.SetShaderPropertiesShared(shared.Sheet());
    }

    for (int32_t start = 0; start < instanceCount; start += chunk)
    {
        const int32_t instances = std::min(chunk, instanceCount - start);
        InstanceSheet sheet(layout, instances);
        for (const Match& match : fromBlock)
            sheet.Reserve(match.id, match.kind);
        ReserveSpecialArrays(sheet, layout, false);
        for (const Match& match : fromBlock)
        {
            const size_t bytes = kKindBytes[match.kind];
            // A plain value has array count 0 but still holds one element, so it counts as 1:
            // instance 0 takes it and the later ones take the material's value.
            const int32_t held = std::max(block->GetArrayCountAt(match.blockIndex), 1);
            const uint8_t* source = block->GetValueBytes() + block->GetValueOffsetAt(match.blockIndex);
            uint8_t fallback[64];
            ReadValue(draw.material, match.materialIndex, match.kind, fallback);
            uint8_t* elements = sheet.Elements(match.id, match.kind);
            if (elements == nullptr)
                continue;
            for (int32_t i = 0; i < instances; ++i)
            {
                // The block is indexed by the instance's place in the whole command, not in the
                // chunk. With 150 values held and chunks of 100, the second chunk reads values 100
                // to 149 from the block and fills its remaining elements with the fallback.
                const int32_t instance = start + i;
                uint8_t* out = elements + static_cast<size_t>(i) * bytes;
                std::memcpy(out, instance < held ? source + static_cast<size_t>(instance) * bytes : fallback, bytes);
            }
        }
        WriteMatrices(sheet, layout, instances, [&](int32_t i) -> const Matrix4x4f& { return matrices[start + i]; });
        device.SetShaderPropertiesShared(sheet.Sheet());
        const DrawBuffersRange range = SubMeshRange(draw.subMesh, instances);
        device.DrawBuffers(draw.buffers.indexBuffer, draw.buffers.vertexStreams, draw.buffers.vertexStreamCount, &range, 1,
                           draw.buffers.vertexDeclaration, channels);
    }
}

bool IsGpuInstancingAvailable()
{
    return s_InstancingAvailable;
}

void RefreshGpuInstancingAvailable()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Null caps count as no instancing.
    s_InstancingAvailable = caps != nullptr && caps->hasInstancing;
}

void InitializeGpuInstancing()
{
    // Reads the caps once directly, since the callback covers only later changes.
    RefreshGpuInstancingAvailable();
    GetGlobalCallbacks().graphicsCapsChanged.Register(&RefreshGpuInstancingAvailable);
}

void CleanupGpuInstancing()
{
    GetGlobalCallbacks().graphicsCapsChanged.Unregister(&RefreshGpuInstancingAvailable);
    // Cleared so that the answer from the old caps does not outlast the callback that kept it
    // current.
    s_InstancingAvailable = false;
}
