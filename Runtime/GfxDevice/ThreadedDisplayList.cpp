/*
 * Lets a recorded command list be played again with fresh shader values. Recording turns each
 * collected value into a patch, which says where the value sits in the recorded bytes and where
 * its current value comes from. For a call, WriteDisplayListPatchValues gathers one table's values
 * back to back, and ApplyPatchValues copies them over the recorded bytes. No offsets travel with
 * the values, so both must walk the patches in the same order and with the same sizes.
 */
#include "Runtime/GfxDevice/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderValueLookups.h"

namespace
{
// Bytes of one element of each table: float, vector, 4x4 matrix, texture binding, buffer handle.
constexpr size_t kPatchElementBytes[kDisplayListPatchTableCount] = {4, 16, 64, 12, 4};
const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Relies on the order of the enum: floats, vectors and matrices come before textures and buffers.
bool IsValueTable(int32_t table)
{
    return table <= kDisplayListMatrixPatches;
}

// A texture or buffer patch stands for one element whatever its count says. A vector patch with
// count 3 takes 3 * 16 = 48 bytes, a texture patch 12.
size_t PatchElements(int32_t table, const DisplayListPatch& patch)
{
    return IsValueTable(table) ? patch.count : 1;
}

// -1 (no name) counts as an ordinary name.
bool IsBuiltinName(int32_t name)
{
    return name != FastPropertyName::kNone && (static_cast<uint32_t>(name) & FastPropertyName::kTagMask) != 0;
}

int32_t BuiltinIndex(int32_t name)
{
    return static_cast<int32_t>(static_cast<uint32_t>(name) & FastPropertyName::kIndexMask);
}

// The sheet's property for a value patch, or -1. A position that does not
// name the property in this sheet (another sheet's layout) is looked up by name.
int32_t FindPatchProperty(const ShaderPropertySheet& sheet, int32_t type, const DisplayListPatch& patch)
{
    // The stored position is only a shortcut and is trusted only if the name found there matches.
    if (patch.index >= 0)
    {
        // Added in 64 bits so that a large index cannot overflow before the range check, which in
        // turn must come before the name is read.
        const int64_t at = static_cast<int64_t>(sheet.GetRangeBegin(type)) + patch.index;
        if (at < sheet.GetRangeEnd(type) && sheet.GetNameAt(static_cast<int32_t>(at)) == patch.name)
            return static_cast<int32_t>(at);
    }
    return sheet.FindInType(patch.name, type);
}

// Elements copied from the built-in values into out.
size_t CopyBuiltinValues(int32_t table, int32_t index, size_t count, GfxDevice& device, uint8_t* out)
{
    // Floats have no built-in table of their own and are bounded by the vector table.
    const int32_t tableSize = table == kDisplayListMatrixPatches ? kBuiltinMatrixCount : kBuiltinVectorCount;
    if (index >= tableSize || count == 0)
        return 0;
    // A built-in float is the x of the vector at that index, so at most one element is copied and
    // the caller fills the others.
    if (table == kDisplayListFloatPatches)
    {
        std::memcpy(out, &device.GetBuiltinVector(index).x, sizeof(float));
        return 1;
    }
    // An array patch reads on into the following built-in values, which relies on the device
    // keeping them contiguous. It stops at the table's end: a count of 4 starting two before the
    // end copies 2.
    const size_t copied = std::min(count, static_cast<size_t>(tableSize - index));
    const void* from = table == kDisplayListMatrixPatches ? static_cast<const void*>(&device.GetBuiltinMatrix(index))
                                                          : static_cast<const void*>(&device.GetBuiltinVector(index));
    std::memcpy(out, from, copied * kPatchElementBytes[table]);
    return copied;
}

// Elements copied from the sheet into out.
size_t CopySheetValues(int32_t table, const DisplayListPatch& patch, const ShaderPropertySheet& sheet, uint8_t* out)
{
    const int32_t at = FindPatchProperty(sheet, table, patch);
    if (at < 0)
        return 0;
    const size_t element = kPatchElementBytes[table];
    const size_t offset = static_cast<size_t>(sheet.GetValueOffsetAt(at));
    // Whole elements left between the value and the end of the sheet's bytes: a vector at offset
    // 96 of 120 bytes leaves 24 / 16 = 1.
    const size_t available = offset < sheet.GetValueByteCount() ? (sheet.GetValueByteCount() - offset) / element : 0;
    // The smallest of three limits wins: the property's array size (a non-array counts as 1), the
    // room in the recording and the bytes in the sheet. An array of 8 recorded with count 4 copies
    // 4.
    const size_t copied = std::min({static_cast<size_t>(std::max(sheet.GetArrayCountAt(at), 1)), size_t(patch.count), available});
    std::memcpy(out, sheet.GetValueBytes() + offset, copied * element);
    return copied;
}

// Fills all patch.count elements in every case, so no part of the output is left undefined, even
// without a sheet or a matching name.
void WriteValuePatch(int32_t table, const DisplayListPatch& patch, const ShaderPropertySheet* sheet, GfxDevice& device, uint8_t* out)
{
    size_t copied = 0;
    if (IsBuiltinName(patch.name))
        copied = CopyBuiltinValues(table, BuiltinIndex(patch.name), patch.count, device, out);
    else if (sheet != nullptr)
        copied = CopySheetValues(table, patch, *sheet, out);
    // What the sheet does not hold: zeros, or identities for matrices.
    const size_t element = kPatchElementBytes[table];
    // Continues where the copy stopped: with a count of 4 and 2 copied, elements 2 and 3 get the
    // default.
    for (size_t i = copied; i < patch.count; ++i)
    {
        if (table == kDisplayListMatrixPatches)
            std::memcpy(out + i * element, kIdentityMatrix, element);
        else
            std::memset(out + i * element, 0, element);
    }
}

// Joins two sources: the texture comes from the built-in values or the sheet at call time, while
// the binding words were saved at recording time.
void WriteTexturePatch(const DisplayListPatch& patch, const ShaderPropertySheet* sheet, GfxDevice& device, uint8_t* out)
{
    ShaderTexEnv source = {};
    bool found = false;
    if (IsBuiltinName(patch.name))
    {
        const int32_t index = BuiltinIndex(patch.name);
        if (index < kBuiltinTextureCount)
        {
            const GfxDevice::BuiltinTexture& builtin = device.GetBuiltinTexture(index);
            source = {static_cast<int32_t>(builtin.textureID), builtin.dimension};
            found = true;
        }
    }
    else if (patch.index >= 0 && sheet != nullptr && static_cast<size_t>(patch.index) + sizeof(source) <= sheet->GetValueByteCount())
    {
        std::memcpy(&source, sheet->GetValueBytes() + patch.index, sizeof(source));
        found = true;
    }
    // Starts zeroed and is written out even if no texture was found, so the patch still fills its
    // 12 bytes.
    ShaderTextureBinding binding = {};
    if (found)
        GetShaderValueLookups().ResolveTextureID(source, static_cast<int32_t>(patch.bindingWord1), patch.bindingWord2, binding);
    std::memcpy(out, &binding, sizeof(binding));
}

void WriteBufferPatch(const DisplayListPatch& patch, const ShaderPropertySheet* sheet, uint8_t* out)
{
    // A handle of 0 is sent when there is no sheet, the name is not found or the offset would read
    // past the sheet's bytes.
    uint32_t handle = 0;
    if (sheet != nullptr)
    {
        const int32_t offset = patch.index >= 0 ? patch.index : sheet->FindBuffer(patch.name);
        if (offset >= 0 && static_cast<size_t>(offset) + sizeof(handle) <= sheet->GetValueByteCount())
            std::memcpy(&handle, sheet->GetValueBytes() + offset, sizeof(handle));
    }
    std::memcpy(out, &handle, sizeof(handle));
}
} // namespace

void DisplayListPatchTables::Add(DisplayListPatchTable table, const DisplayListPatch& patch)
{
    tables[table].push_back(patch);
    // Keeps the total that GetValueBytes multiplies: float patches with counts 4 and 1 give 5
    // elements, so 20 bytes. Patches pushed without this would make the size too small.
    counters[table] += PatchElements(table, patch);
}

void DisplayListPatchTables::Clear()
{
    for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
    {
        tables[table].clear();
        counters[table] = 0;
    }
}

size_t DisplayListPatchTables::GetValueBytes(int32_t table) const
{
    return static_cast<size_t>(static_cast<uint32_t>(counters[table])) * kPatchElementBytes[table];
}

// Values that cannot be patched are skipped, and they then keep the bytes they were recorded with
// on every call.
void DisplayListPatchTables::AddCollected(const GpuProgramParameters::Collector& collected, const uint8_t* recorded, size_t recordedSize)
{
    for (const GpuProgramParameters::CollectedValue& value : collected)
    {
        if (value.type < 0 || value.type >= kDisplayListPatchTableCount || value.position < 0)
            continue;
        const auto table = static_cast<DisplayListPatchTable>(value.type);
        DisplayListPatch patch = {};
        // Positions hold only for the sheet they were found in; the client
        // packs without a global sheet, so its values are found by name.
        patch.index = value.source == kShaderValueFromGlobal ? value.index : -1;
        patch.name = value.propertyID;
        patch.offset = static_cast<uint64_t>(value.position);
        // Clamped to what the 16-bit field can hold; a plain cast would turn 65536 into 0.
        patch.count = static_cast<uint16_t>(std::clamp(value.count, 0, 0xFFFF));
        const size_t bytes = PatchElements(table, patch) * kPatchElementBytes[table];
        // ApplyPatchValues does not check offsets, so this test is what keeps its writes inside
        // the recorded bytes. It also has to come before the binding is read below.
        if (patch.offset + bytes > recordedSize)
            continue;
        if (table == kDisplayListTexturePatches)
        {
            ShaderTextureBinding binding;
            std::memcpy(&binding, recorded + patch.offset, sizeof(binding));
            patch.bindingWord1 = static_cast<uint32_t>(binding.unitIndex);
            patch.bindingWord2 = static_cast<uint16_t>(binding.samplerIndex);
        }
        Add(table, patch);
    }
}

void WriteDisplayListPatchValues(const DisplayListPatchTables& patches, int32_t table, const ShaderPropertySheet* properties,
                                 GfxDevice& device, uint8_t* out)
{
    for (const DisplayListPatch& patch : patches.tables[table])
    {
        if (IsValueTable(table))
            WriteValuePatch(table, patch, properties, device, out);
        else if (table == kDisplayListTexturePatches)
            WriteTexturePatch(patch, properties, device, out);
        else
            WriteBufferPatch(patch, properties, out);
        // Advances by the patch's full size even if its value was missing, so later patches keep
        // their places. Float patches with counts 2 and 1 start at bytes 0 and 8.
        out += PatchElements(table, patch) * kPatchElementBytes[table];
    }
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* recorded, size_t size,
                                         const GpuProgramParameters::Collector& collected)
    : m_Client(client), m_Size(size)
{
    // Rounded up to whole 8-byte words: 20 bytes take 3 words, while m_Size stays 20.
    m_Recorded.resize((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    if (size != 0)
        std::memcpy(m_Recorded.data(), recorded, size);
    // Reads the texture bindings from this object's own copy, so the copy must be filled first.
    m_Patches.AddCollected(collected, GetBytes(), size);
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    // Gives back the one reference held for each recorded call; a list called twice is in the
    // array twice.
    for (ThreadedDisplayList* called : m_CalledLists)
        called->Release();
}

void ThreadedDisplayList::TakeCalledLists(dynamic_array<ThreadedDisplayList*>& called)
{
    // The references move along with the pointers: no count is raised, and the caller's array is
    // emptied so that they are not released twice.
    m_CalledLists = called;
    called.clear();
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* properties)
{
    m_Client.CallDisplayList(*this, properties);
}

void ThreadedDisplayList::ApplyPatchValues(const uint8_t* const units[kDisplayListPatchTableCount])
{
    // Patches in place, so the bytes hold the values of the latest call until the next one
    // overwrites them.
    auto* bytes = reinterpret_cast<uint8_t*>(m_Recorded.data());
    for (int32_t table = 0; table < kDisplayListPatchTableCount; ++table)
    {
        const uint8_t* from = units[table];
        if (from == nullptr)
            continue;
        for (const DisplayListPatch& patch : m_Patches.tables[table])
        {
            const size_t size = PatchElements(table, patch) * kPatchElementBytes[table];
            std::memcpy(bytes + patch.offset, from, size);
            from += size;
        }
    }
}
