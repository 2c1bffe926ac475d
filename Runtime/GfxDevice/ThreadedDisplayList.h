#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class GfxDevice;
class GfxDeviceClient;
class ShaderPropertySheet;

// A recorded sequence of device calls that can be played again and again.
class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list with the sheet's current values. Main thread only.
    virtual void Call(const ShaderPropertySheet* properties) = 0;
};

// Where one shader value sits in a list's recorded bytes and where a call
// takes its current value from.
struct DisplayListPatch
{
    // Float, vector and matrix patches: the position within the sheet's range
    // of the type; texture and buffer patches: the byte offset of the value in
    // the sheet's value bytes; -1: look the name up at call time.
    int32_t index;
    // A name with either top bit set is a built-in value (its low 30 bits the index).
    int32_t name;
    uint64_t offset;
    uint32_t bindingWord1;
    // Elements the recorded value holds.
    uint16_t count;
    uint16_t bindingWord2;
};
static_assert(sizeof(DisplayListPatch) == 24);

enum DisplayListPatchTable : int32_t
{
    kDisplayListFloatPatches = 0,
    kDisplayListVectorPatches = 1,
    kDisplayListMatrixPatches = 2,
    kDisplayListTexturePatches = 3,
    kDisplayListBufferPatches = 4,
    kDisplayListPatchTableCount = 5,
};

// The five tables and their counters: the first three hold the element totals
// of the float, vector and matrix tables, the last two the patch counts.
struct DisplayListPatchTables
{
    dynamic_array<DisplayListPatch> tables[kDisplayListPatchTableCount] = {
        dynamic_array<DisplayListPatch>(MemLabel::DynamicArray), dynamic_array<DisplayListPatch>(MemLabel::DynamicArray),
        dynamic_array<DisplayListPatch>(MemLabel::DynamicArray), dynamic_array<DisplayListPatch>(MemLabel::DynamicArray),
        dynamic_array<DisplayListPatch>(MemLabel::DynamicArray)};
    uint64_t counters[kDisplayListPatchTableCount] = {};

    void Add(DisplayListPatchTable table, const DisplayListPatch& patch);
    void Clear();
    // Bytes of the table's values as a call sends them.
    size_t GetValueBytes(int32_t table) const;
    // The tables for the values a recording's packing collected, the binding
    // words of textures read from the recorded bytes.
    void AddCollected(const GpuProgramParameters::Collector& collected, const uint8_t* recorded, size_t recordedSize);
};

// The deepest nesting of lists the worker plays.
constexpr int32_t kDisplayListMaxDepth = 4;

// The current values of one table's patches, one after another in out
// (GetValueBytes of room): ordinary names from the sheet, built-in names
// from the device's built-in values.
void WriteDisplayListPatchValues(const DisplayListPatchTables& patches, int32_t table, const ShaderPropertySheet* properties,
                                 GfxDevice& device, uint8_t* out);

// A list of the threaded client: its recorded commands in the stream's byte
// format, ending with the end-of-list command, the patch tables over them and
// the shader state the recording left.
class ThreadedDisplayList final : public GfxDisplayList
{
public:
    // A copy of the recorded bytes, with patches for the values the packing collected.
    ThreadedDisplayList(GfxDeviceClient& client, const void* recorded, size_t size, const GpuProgramParameters::Collector& collected);
    ~ThreadedDisplayList() override;

    void Call(const ShaderPropertySheet* properties) override;

    const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(m_Recorded.data()); }
    size_t GetSize() const { return m_Size; }
    const DisplayListPatchTables& GetPatches() const { return m_Patches; }
    // The lists its recording called, with the reference each recorded call
    // holds; released with this list.
    void TakeCalledLists(dynamic_array<ThreadedDisplayList*>& called);
    // Copies a call's values (each table's as WriteDisplayListPatchValues
    // wrote them, null for an empty table) into the recorded bytes. Only the
    // thread that plays the list.
    void ApplyPatchValues(const uint8_t* const units[kDisplayListPatchTableCount]);

    bool m_ShadersSet = false;
    bool m_ShaderActive[kShaderStageCount] = {};
    int32_t m_StencilRefBits = 0;
    // Levels the worker enters to play it: 1 plus the deepest list it calls.
    int32_t m_Depth = 1;

private:
    GfxDeviceClient& m_Client;
    // 8-byte words, so that the stream's 8-aligned units are aligned in memory.
    dynamic_array<uint64_t> m_Recorded{MemLabel::DynamicArray};
    size_t m_Size = 0;
    DisplayListPatchTables m_Patches;
    dynamic_array<ThreadedDisplayList*> m_CalledLists{MemLabel::DynamicArray};
};
