/*
 * Packs the current values of a GPU program's parameters into one byte stream and reads parts of
 * it back. The add methods fill the lists, ComputeValuesBufferSize then sorts them and sets the
 * size bound, and PrepareValues or PrepareSheetValues reserves that bound and writes. A stream
 * holds the main value list, one list per constant buffer, a texture count with its bindings,
 * buffer index and handle pairs, and an end word. SkipValueLists and ApplyTextureBindings walk the
 * first parts in the same order, so a layout change must reach the bound, both writers and the
 * readers together.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramSheetValues.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderValueLookups.h"

// The texture bindings are written to the stream as ShaderTextureBinding and handed to the device
// in place as GfxTextureBinding, so both must have the size of 12 that the bound and
// ApplyTextureBindings count with.
static_assert(sizeof(ShaderTextureBinding) == sizeof(GfxTextureBinding) && sizeof(GfxTextureBinding) == 12);

namespace
{
// Closes a value list: a header word with element count 0 and index 0xFFFF.
constexpr uint32_t kPackedListEnd = 0x0000FFFFu;
// Stands where the next buffer index would be, since the buffer pairs have no count in front of
// them.
constexpr uint32_t kPackedStreamEnd = 0xFFFFFFFFu;
constexpr uint32_t kPackedBuiltinTextureBits = 0xC0000000u;

// The order matters: the values index kPackedElementBytes and are cast to ShaderPropertyType for
// the collector.
enum class PackedValueKind
{
    Scalar,
    Vector,
    Matrix,
};

// Fixed per kind, whatever the declared shape: a vector of 3 components still takes 16 bytes and a
// matrix of 3 rows still takes 64.
constexpr size_t kPackedElementBytes[] = {4, 16, 64};

int32_t PackedPropertyID(const char* name)
{
    // Without the registry a name has no id (a queued request would outlive
    // the caller's target).
    if (name == nullptr || !FastPropertyName::IsRegistryInitialized())
        return FastPropertyName::kNone;
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// Adds an id once, by a linear search, so a name read by several parameters is listed a single
// time. A null list means the caller wants no ids.
void NotePropertyID(GpuProgramPropertyIDs* ids, int32_t id)
{
    if (ids == nullptr || id == FastPropertyName::kNone || FastPropertyName(id).IsBuiltin())
        return;
    if (std::find(ids->begin(), ids->end(), id) == ids->end())
        ids->push_back(id);
}

// Works from the group counts, so the list must have been through SortValueList. Before that the
// counts are 0 and each index would read as a matrix.
PackedValueKind KindAt(const GpuProgramParameters::ValueList& list, size_t index)
{
    if (index < static_cast<size_t>(list.scalarCount))
        return PackedValueKind::Scalar;
    if (index < static_cast<size_t>(list.scalarCount + list.vectorCount))
        return PackedValueKind::Vector;
    return PackedValueKind::Matrix;
}

// Sizing, packing and the float offsets all take their count from here. An array size of 0 or
// below becomes 1, which matches the one element that gets written for a plain value.
int32_t PackedElementCount(const GpuProgramParameters::ValueParameter& parameter)
{
    return std::max(parameter.arraySize, 1);
}

// Writes words and bytes into the room grown for the stream.
class PackedStreamWriter
{
public:
    // Every byte up to the finished size is written, so the bound's room
    // needs no fill.
    PackedStreamWriter(dynamic_array<uint8_t>& output, size_t bound) : m_Output(output), m_Start(output.size())
    {
        // Grows the output once for the whole stream, so the writes below do no bounds checks and
        // rely on the bound covering them.
        static_cast<void>(m_Output.resize_uninitialized(m_Start + bound));
    }
    void Word(uint32_t word) { Bytes(&word, sizeof(word)); }
    void Bytes(const void* data, size_t size)
    {
        uint8_t* to = m_Output.data() + m_Start + m_Position;
        // A vector, the common value, copied by a known size rather than a call.
        if (size == 16)
            std::memcpy(to, data, 16);
        else
            std::memcpy(to, data, size);
        m_Position += size;
    }
    void Zeros(size_t size)
    {
        std::memset(m_Output.data() + m_Start + m_Position, 0, size);
        m_Position += size;
    }
    void PatchWord(size_t position, uint32_t word) { std::memcpy(m_Output.data() + m_Start + position, &word, sizeof(word)); }
    size_t Position() const { return m_Position; }
    // The output keeps what was written.
    void Finish() { m_Output.resize(m_Start + m_Position); }

private:
    // May already hold earlier data, which stays untouched in front of the stream.
    dynamic_array<uint8_t>& m_Output;
    size_t m_Start;
    // Counted from the start of this stream, not of the output. Collected positions are built from
    // it.
    size_t m_Position = 0;
};

// Call it when the writer stands at the value itself, after any header or index word, because the
// position is recorded as it is then. With a base offset of 100 and one header word written, the
// first value is recorded at 104. Values from the material are left out.
void CollectPackedValue(GpuProgramParameters::Collector* collector, uint64_t source, int32_t propertyID, size_t position,
                        int32_t baseOffset, int32_t count, ShaderPropertyType type)
{
    const uint32_t kind = GetShaderValueSourceKind(source);
    if (collector == nullptr || kind == kShaderValueFromMaterial)
        return;
    const bool isDefault = kind == kShaderValueNoProperty || kind == kShaderValueDefault;
    collector->push_back({static_cast<int32_t>(kind), isDefault ? -1 : static_cast<int32_t>(GetShaderValueSourcePosition(source)),
                          propertyID, baseOffset + static_cast<int32_t>(position), count, type});
}

void PrepareValueList(const GpuProgramParameters::ValueList& list, const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                      PackedStreamWriter& writer, int32_t baseOffset, GpuProgramParameters::Collector* collector)
{
    const ShaderValueLookups& lookups = GetShaderValueLookups();
    for (size_t i = 0; i < list.params.size(); ++i)
    {
        const GpuProgramParameters::ValueParameter& parameter = list.params[i];
        const PackedValueKind kind = KindAt(list, i);
        const int32_t count = PackedElementCount(parameter);
        uint64_t source = kShaderValueSourceUnset;
        ShaderValueWithCount found{};
        // The kind chooses both the lookup and the element size, so a wrong group count would copy
        // the wrong number of bytes.
        switch (kind)
        {
        case PackedValueKind::Scalar:
            found = lookups.FindFloatValue(material, global, parameter.name, source);
            break;
        case PackedValueKind::Vector:
            found = lookups.FindVectorValue(material, global, parameter.name, source);
            break;
        case PackedValueKind::Matrix:
            found = lookups.FindMatrixValue(material, global, parameter.name, source);
            break;
        }
        // The header gives the declared count, not the found one, so the value's length depends on
        // the parameter alone. The index is the position in the sorted list.
        writer.Word((static_cast<uint32_t>(count) << 16) | static_cast<uint32_t>(i));
        const size_t elementBytes = kPackedElementBytes[static_cast<int>(kind)];
        // Extra elements are dropped and missing ones are zeroed. For a vector array of 4 with 2
        // values found, 32 bytes are copied and 32 zeroed. A found count of 0 still copies one
        // element, so the lookup has to give a readable value.
        const int32_t copied = std::min(count, std::max(found.count, 1));
        CollectPackedValue(collector, source, parameter.name, writer.Position(), baseOffset, count, static_cast<ShaderPropertyType>(kind));
        writer.Bytes(found.value, static_cast<size_t>(copied) * elementBytes);
        writer.Zeros(static_cast<size_t>(count - copied) * elementBytes);
    }
    writer.Word(kPackedListEnd);
}

// Copies the bytes instead of storing through a uint32_t pointer, so the position needs no
// alignment. Returns the position after the word.
uint8_t* PutWord(uint8_t* out, uint32_t word)
{
    std::memcpy(out, &word, sizeof(word));
    return out + sizeof(word);
}

// Writes one list from the sheet at out (the room is reserved) and returns the
// position after it. Through a local cursor, since a byte store could
// otherwise be taken to change any state read afterwards.
[[gnu::always_inline]] inline uint8_t* PrepareSheetValueList(const GpuProgramParameters::ValueList& list, const ShaderPropertySheet& sheet,
                                                             uint8_t* out)
{
    // The kind arrives as a type with a constant value, which lets the element size be known at
    // compile time. The header carries the element count passed in here, and the reserved room
    // covers no more than each parameter's declared count.
    GpuProgramSheetValues::ForEach(list, sheet,
                                   [&out](auto kind, uint32_t index, int32_t elements, const uint8_t* from)
                                   {
                                       out = PutWord(out, (static_cast<uint32_t>(elements) << 16) | index);
                                       // One value, the common case, copied by a known size rather than a call.
                                       constexpr size_t kBytes = GpuProgramSheetValues::kElementBytes[decltype(kind)::value];
                                       if (elements == 1)
                                           std::memcpy(out, from, kBytes);
                                       else
                                           std::memcpy(out, from, static_cast<size_t>(elements) * kBytes);
                                       out += static_cast<size_t>(elements) * kBytes;
                                   });
    return PutWord(out, kPackedListEnd);
}

// Orders by rows, then columns, then the matrix flag, and counts the three groups. For a 4x4
// matrix, a 1x4 vector and a 1x1 scalar the order becomes scalar, vector, matrix with counts 1, 1
// and 1. Stream indices are positions after this sort, so a parameter added later would be neither
// sorted nor sized.
void SortValueList(GpuProgramParameters::ValueList& list)
{
    using Parameter = GpuProgramParameters::ValueParameter;
    std::stable_sort(list.params.begin(), list.params.end(),
                     [](const Parameter& a, const Parameter& b)
                     {
                         if (a.rowCount != b.rowCount)
                             return a.rowCount < b.rowCount;
                         if (a.columnCount != b.columnCount)
                             return a.columnCount < b.columnCount;
                         // Puts a one-row matrix after the vectors of the same shape, since the
                         // vector count stops at the first matrix flag.
                         return (a.flags & GpuProgramParameters::kValueMatrix) < (b.flags & GpuProgramParameters::kValueMatrix);
                     });
    size_t i = 0;
    const size_t count = list.params.size();
    while (i < count && list.params[i].columnCount == 1)
        ++i;
    list.scalarCount = static_cast<int32_t>(i);
    while (i < count && (list.params[i].flags & GpuProgramParameters::kValueMatrix) == 0)
        ++i;
    list.vectorCount = static_cast<int32_t>(i) - list.scalarCount;
    list.matrixCount = static_cast<int32_t>(count - i);
}

// In 64 bits: stored records may give any array size. Also notes the largest array.
int64_t ValueListSizeBound(const GpuProgramParameters::ValueList& list, int32_t& largestArray)
{
    // The list's end word, needed even when the list is empty.
    int64_t bound = 4;
    for (size_t i = 0; i < list.params.size(); ++i)
    {
        const int32_t count = PackedElementCount(list.params[i]);
        largestArray = std::max(largestArray, count);
        // A header word and the elements. One matrix with the largest 32-bit array size asks for
        // about 137 billion bytes, which 32 bits could not hold.
        bound += 4 + static_cast<int64_t>(kPackedElementBytes[static_cast<int>(KindAt(list, i))]) * count;
    }
    return bound;
}

// The counts go to 0 with the entries, so that the groups never describe parameters that are gone.
void ClearValueList(GpuProgramParameters::ValueList& list)
{
    list.params.clear();
    list.scalarCount = list.vectorCount = list.matrixCount = 0;
}
} // namespace

GpuProgramParameters::GpuProgramParameters() = default;

// An index outside the constant buffers, such as -1, selects the main list. The reference must be
// used at once, because adding a constant buffer may move the lists.
GpuProgramParameters::ValueList& GpuProgramParameters::ListFor(int32_t constantBufferIndex)
{
    if (constantBufferIndex < 0 || static_cast<size_t>(constantBufferIndex) >= m_ConstantBuffers.size())
        return m_Values;
    return m_ConstantBuffers[static_cast<size_t>(constantBufferIndex)].values;
}

// Packs the low 16 bits of the name id below the low 16 bits of the size: id 5 and size 64 give
// 0x00400005. An index outside the buffers gives 0.
int32_t GpuProgramParameters::ConstantBufferWord(int32_t constantBufferIndex) const
{
    if (constantBufferIndex < 0 || static_cast<size_t>(constantBufferIndex) >= m_ConstantBuffers.size())
        return 0;
    const ConstantBuffer& buffer = m_ConstantBuffers[static_cast<size_t>(constantBufferIndex)];
    return static_cast<int32_t>((static_cast<uint32_t>(buffer.name) & 0xFFFFu) | (static_cast<uint32_t>(buffer.size) << 16));
}

void GpuProgramParameters::AddValueParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                                         int32_t columnCount, int32_t constantBufferIndex, uint8_t flags, GpuProgramPropertyIDs* ids)
{
    // Must come first: a name taken as a per-draw matrix returns here, so it gets no list entry,
    // no room in the stream and no noted id.
    if (SetBuiltinPerDrawMatrixParam(m_PerDrawMatrices, name, index, rowCount, columnCount, ConstantBufferWord(constantBufferIndex),
                                     (flags & kValuePerDraw) != 0 ? 1 : 0))
        return;
    const int32_t id = PackedPropertyID(name);
    NotePropertyID(ids, id);
    ListFor(constantBufferIndex)
        .params.push_back({id, index, arraySize, type, static_cast<uint8_t>(rowCount), static_cast<uint8_t>(columnCount), flags});
}

// Stored as one row with the dimension as its columns, so a dimension of 1 is grouped with the
// scalars when the list is sorted. Names are not checked against the per-draw matrices here.
void GpuProgramParameters::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension,
                                          int32_t constantBufferIndex, GpuProgramPropertyIDs* ids)
{
    const int32_t id = PackedPropertyID(name);
    NotePropertyID(ids, id);
    ListFor(constantBufferIndex).params.push_back({id, index, arraySize, type, 1, static_cast<uint8_t>(dimension), 0});
}

void GpuProgramParameters::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount,
                                          int32_t constantBufferIndex, GpuProgramPropertyIDs* ids)
{
    // Goes through AddValueParam so that per-draw matrix names are caught. The columns are fixed
    // at 4.
    AddValueParam(name, index, arraySize, type, rowCount, 4, constantBufferIndex, kValueMatrix, ids);
}

void GpuProgramParameters::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                                           GpuProgramPropertyIDs* ids)
{
    const int32_t id = PackedPropertyID(name);
    NotePropertyID(ids, id);
    m_TextureParams.push_back({id, index, samplerIndex, dimension});
}

// These targets are only recorded: they take no room in the bound and neither writer puts them in
// the stream.
void GpuProgramParameters::AddUAVParam(const char* name, int32_t index, int32_t secondIndex, GpuProgramPropertyIDs* ids)
{
    const int32_t id = PackedPropertyID(name);
    NotePropertyID(ids, id);
    m_UAVParams.push_back({id, index, secondIndex});
}

void GpuProgramParameters::AddBufferParam(const char* name, int32_t index, GpuProgramPropertyIDs* ids)
{
    const int32_t id = PackedPropertyID(name);
    NotePropertyID(ids, id);
    m_BufferParams.push_back({id, index, -1, -1});
}

// The order of adding is the order of the lists in the stream. The buffer's own name is not noted
// among the program's property ids.
int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex, uint8_t kind)
{
    ConstantBuffer buffer;
    buffer.name = PackedPropertyID(name);
    buffer.size = size;
    buffer.bindIndex = bindIndex;
    buffer.kind = kind;
    m_ConstantBuffers.push_back(std::move(buffer));
    return static_cast<int32_t>(m_ConstantBuffers.size()) - 1;
}

// Sorting comes before measuring because the size of each entry depends on the group counts. It
// must run after the last add and before any packing that is to include the added parameters.
void GpuProgramParameters::ComputeValuesBufferSize()
{
    SortValueList(m_Values);
    for (ConstantBuffer& buffer : m_ConstantBuffers)
        SortValueList(buffer.values);
    const auto measure = [this](int32_t& largestArray, size_t& longestList)
    {
        // Reset here because ValueListSizeBound only raises it, carrying the maximum from list to
        // list.
        largestArray = 0;
        longestList = m_Values.params.size();
        int64_t bound = ValueListSizeBound(m_Values, largestArray);
        for (const ConstantBuffer& buffer : m_ConstantBuffers)
        {
            bound += ValueListSizeBound(buffer.values, largestArray);
            longestList = std::max(longestList, buffer.values.params.size());
        }
        // The final 8 bytes are the texture count and the stream's end word. One plain vector and
        // one texture without constant buffers give 4 + 4 + 16 + 12 + 8 = 44 bytes.
        return bound + 12 * static_cast<int64_t>(m_TextureParams.size()) + 20 * static_cast<int64_t>(m_BufferParams.size()) + 8;
    };
    size_t longestList = 0;
    m_UnpackedValuesSize = measure(m_LargestValueArray, longestList);
    // A list's positions and an array's count are 16 bits of a packed word.
    m_ValuesFitStream = m_UnpackedValuesSize <= kMaxValuesSizeBound && m_LargestValueArray <= kMaxValueArraySize && longestList <= 0x10000;
    if (!m_ValuesFitStream)
    {
        // Values no draw could pack are dropped, so that no stream is written
        // past its room; the others stay.
        ClearValueList(m_Values);
        for (ConstantBuffer& buffer : m_ConstantBuffers)
            ClearValueList(buffer.values);
        // A throwaway, so that m_LargestValueArray keeps what was asked for before the values were
        // dropped. The constant buffers remain with empty lists, and the textures and buffers
        // still get their room.
        int32_t none = 0;
        m_ValuesSizeBound = static_cast<int32_t>(measure(none, longestList));
        return;
    }
    m_ValuesSizeBound = static_cast<int32_t>(m_UnpackedValuesSize);
}

// Offsets count floats of the declared shape, unlike the stream's fixed element sizes. A scalar,
// an array of 2 four-component vectors and a 4x4 matrix start at 0, 1 and 9, with a cache of 25.
// They follow the sorted order, so the lists must be sorted first.
void GpuProgramParameters::ComputeParamOffsets(ParamOffsets& output) const
{
    output.offsets.clear();
    int32_t total = 0;
    auto addList = [&](const ValueList& list)
    {
        for (const ValueParameter& parameter : list.params)
        {
            output.offsets.push_back(total);
            total += parameter.columnCount * parameter.rowCount * PackedElementCount(parameter);
        }
    };
    addList(m_Values);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        addList(buffer.values);
    output.cache.resize(static_cast<size_t>(total));
    const uint32_t nan = 0x7FC00000u;
    for (float& value : output.cache)
        std::memcpy(&value, &nan, sizeof(value));
}

bool GpuProgramParameters::PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                         dynamic_array<uint8_t>& output, int32_t baseOffset, Collector* collector) const
{
    // Reserves the bound from the last sizing, which also counts the values of constant buffers
    // that are passed over below.
    PackedStreamWriter writer(output, static_cast<size_t>(m_ValuesSizeBound));
    PrepareValueList(m_Values, material, global, writer, baseOffset, collector);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // A passed-over buffer still writes its end word, because SkipValueLists expects one list
        // per constant buffer.
        if (buffer.kind == kConstantBufferInstancing || buffer.kind == kConstantBufferLeftOut)
            writer.Word(kPackedListEnd);
        else
            PrepareValueList(buffer.values, material, global, writer, baseOffset, collector);
    }

    const ShaderValueLookups& lookups = GetShaderValueLookups();
    bool textureFellBack = false;
    // Each texture parameter gets a binding here, even one that fell back, so the count is known
    // before the loop.
    writer.Word(static_cast<uint32_t>(m_TextureParams.size()));
    for (const TextureParameter& parameter : m_TextureParams)
    {
        uint64_t source = kShaderValueSourceUnset;
        const ShaderTexEnv* record = lookups.FindTextureValue(material, global, parameter.name, parameter.dimension, source);
        ShaderTextureBinding binding{};
        lookups.ResolveTextureID(*record, parameter.index, parameter.samplerIndex, binding);
        const uint32_t kind = GetShaderValueSourceKind(source);
        // Only the default kind counts as a fallback; a source of no property does not set the
        // flag.
        textureFellBack |= kind == kShaderValueDefault;
        // A built-in texture is recorded by its index instead of its name: index 3 becomes
        // 0xC0000003.
        const int32_t id = kind == kShaderValueFromBuiltin
                               ? static_cast<int32_t>(GetShaderValueSourcePosition(source) | kPackedBuiltinTextureBits)
                               : parameter.name;
        CollectPackedValue(collector, source, id, writer.Position(), baseOffset, 1, kShaderPropertyTexture);
        writer.Bytes(&binding, sizeof(binding));
    }
    for (size_t i = 0; i < m_BufferParams.size(); ++i)
    {
        uint64_t source = kShaderValueSourceUnset;
        const int32_t* handle = lookups.FindBufferValue(material, global, m_BufferParams[i].name, source);
        writer.Word(static_cast<uint32_t>(i));
        // Taken between the two words, so the recorded position is that of the handle and not of
        // the parameter index.
        CollectPackedValue(collector, source, m_BufferParams[i].name, writer.Position(), baseOffset, 1, kShaderPropertyBuffer);
        writer.Word(static_cast<uint32_t>(*handle));
    }
    writer.Word(kPackedStreamEnd);
    writer.Finish();
    return textureFellBack;
}

// Parameters the sheet lacks are left out instead of filled with defaults, so the stream is often
// shorter than the bound. The walk through the lists stays the same, as each still ends with its
// end word.
void GpuProgramParameters::PrepareSheetValues(const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& output) const
{
    const size_t start = output.size();
    // When the room cannot be had, nothing is appended and the caller finds no stream.
    if (!output.resize_uninitialized(start + static_cast<size_t>(m_ValuesSizeBound)))
        return;
    uint8_t* const first = output.data() + start;
    uint8_t* out = PrepareSheetValueList(m_Values, sheet, first);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
    {
        // Only left-out buffers are passed over here. Instancing buffers do get the sheet's
        // values, unlike in PrepareValues.
        if (buffer.kind == kConstantBufferLeftOut)
            out = PutWord(out, kPackedListEnd);
        else
            out = PrepareSheetValueList(buffer.values, sheet, out);
    }

    // Keeps the count's place free, since the number of textures that pass the tests is known only
    // after the loop.
    uint8_t* const countAt = out;
    out += sizeof(uint32_t);
    uint32_t textureCount = 0;
    // Per-object sheets seldom hold textures or buffers: their searches are
    // passed over then.
    const auto holds = [&sheet](int32_t type) { return sheet.GetRangeBegin(type) != sheet.GetRangeEnd(type); };
    for (size_t t = 0; holds(kShaderPropertyTexture) && t < m_TextureParams.size(); ++t)
    {
        const TextureParameter& parameter = m_TextureParams[t];
        const int32_t offset = sheet.FindTextureProperty(parameter.name);
        if (offset < 0)
            continue;
        const ShaderTextureProperty& record = sheet.GetTextureAtOffset(offset);
        // A record without a texture, or of another dimension than the parameter asks for, is
        // skipped. A parameter dimension of 1 takes a record of any dimension.
        if (record.textureID == 0 || (parameter.dimension != 1 && record.dimension != parameter.dimension))
            continue;
        ShaderTextureBinding binding{};
        GetShaderValueLookups().ResolveTextureID(*reinterpret_cast<const ShaderTexEnv*>(&record), parameter.index, parameter.samplerIndex,
                                                 binding);
        std::memcpy(out, &binding, sizeof(binding));
        out += sizeof(binding);
        ++textureCount;
    }
    PutWord(countAt, textureCount);
    for (size_t i = 0; holds(kShaderPropertyBuffer) && i < m_BufferParams.size(); ++i)
    {
        const int32_t offset = sheet.FindBuffer(m_BufferParams[i].name);
        if (offset < 0)
            continue;
        int32_t handle = 0;
        std::memcpy(&handle, sheet.GetValueBytes() + offset, sizeof(handle));
        // The index tells which parameter the handle belongs to, as absent buffers leave gaps.
        out = PutWord(out, static_cast<uint32_t>(i));
        out = PutWord(out, static_cast<uint32_t>(handle));
    }
    out = PutWord(out, kPackedStreamEnd);
    // The output keeps what was written (less than the room reserved).
    static_cast<void>(output.resize_uninitialized(start + static_cast<size_t>(out - first)));
}

size_t GpuProgramParameters::PackedElementBytes(const ValueList& list, size_t index)
{
    return kPackedElementBytes[static_cast<int>(KindAt(list, index))];
}

// Must be given the start of a stream written by these same parameters, because the length of each
// value is worked out from this object's sorted lists.
const uint8_t* GpuProgramParameters::SkipValueLists(const uint8_t* stream) const
{
    auto skipList = [&stream](const ValueList& list)
    {
        for (;;)
        {
            uint32_t header;
            std::memcpy(&header, stream, sizeof(header));
            stream += sizeof(header);
            const uint32_t index = header & 0xFFFFu;
            // The range test comes before the kind is looked up, so an index past the list also
            // ends it.
            if (index == 0xFFFFu || index >= list.params.size())
                return;
            // For a header of 0x00020003 where entry 3 is a vector, this moves on by 2 * 16 = 32
            // bytes.
            stream += (header >> 16) * kPackedElementBytes[static_cast<int>(KindAt(list, index))];
        }
    };
    skipList(m_Values);
    for (const ConstantBuffer& buffer : m_ConstantBuffers)
        skipList(buffer.values);
    return stream;
}

// Expects the position SkipValueLists returns. With 3 textures it reads the count and moves on by
// 4 + 36 bytes, to the buffer pairs or the end word.
const uint8_t* ApplyTextureBindings(const uint8_t* stream, GfxDevice& device, ShaderStage stage)
{
    uint32_t count;
    std::memcpy(&count, stream, sizeof(count));
    stream += sizeof(count);
    // The device gets a pointer into the stream itself, so the stream must stay in place during
    // the call.
    if (count != 0)
        device.SetTextures(stage, static_cast<int32_t>(count), reinterpret_cast<const GfxTextureBinding*>(stream));
    return stream + 12 * static_cast<size_t>(count);
}
