#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

// The values of one list that PrepareSheetValues packs from a sheet, visited
// in list order: the packing writes them into the stream, and a back end may
// send them from the sheet itself, the same parameters, counts and bytes.
namespace GpuProgramSheetValues
{
// The bytes of one element of each kind (scalar, vector, matrix).
constexpr size_t kElementBytes[] = {4, 16, 64};

// The index of the id among the sheet's properties of one type, or -1.
inline int32_t FindIndex(const ShaderPropertySheet& sheet, int32_t begin, int32_t end, int32_t id)
{
    for (int32_t i = begin; i < end; ++i)
    {
        if (sheet.GetNameAt(i) == id)
            return i;
    }
    return -1;
}

// The parameter's value among the sheet's properties [begin, end) of its
// kind: its elements (at most the parameter's array size) and first byte.
// False when the sheet does not hold it.
[[gnu::always_inline]] inline bool FindValue(const ShaderPropertySheet& sheet, int32_t begin, int32_t end,
                                             const GpuProgramParameters::ValueParameter& parameter, int32_t& elements,
                                             const uint8_t*& bytes)
{
    const int32_t index = FindIndex(sheet, begin, end, parameter.name);
    if (index < 0)
        return false;
    elements = std::min(std::max(parameter.arraySize, 1), std::max(sheet.GetArrayCountAt(index), 1));
    bytes = sheet.GetValueBytes() + sheet.GetValueOffsetAt(index);
    return true;
}

// Where the scalars, vectors and matrices of the list end.
inline void KindEnds(const GpuProgramParameters::ValueList& list, size_t ends[3])
{
    const size_t count = list.params.size();
    ends[0] = std::min(static_cast<size_t>(list.scalarCount), count);
    ends[1] = std::max(std::min(static_cast<size_t>(list.scalarCount + list.vectorCount), count), ends[0]);
    ends[2] = count;
}

// The parameters [first, last) of one kind that the sheet holds.
template <int Kind, class Visit>
[[gnu::always_inline]] inline void ForEachOfKind(const GpuProgramParameters::ValueParameter* params, size_t first, size_t last,
                                                 const ShaderPropertySheet& sheet, Visit& visit)
{
    if (first >= last)
        return;
    const int32_t begin = sheet.GetRangeBegin(Kind);
    const int32_t end = sheet.GetRangeEnd(Kind);
    // A kind the sheet has none of is passed over without a search.
    if (begin == end)
        return;
    for (size_t i = first; i < last; ++i)
    {
        int32_t elements = 0;
        const uint8_t* bytes = nullptr;
        if (FindValue(sheet, begin, end, params[i], elements, bytes))
            visit(std::integral_constant<int, Kind>(), static_cast<uint32_t>(i), elements, bytes);
    }
}

// visit(kind, index, elements, bytes) for each parameter of the list the sheet
// holds: kind a std::integral_constant, elements at most the parameter's array
// size, bytes the sheet's first element. The list is sorted by kind and the
// sheet holds each type in one range.
template <class Visit>
[[gnu::always_inline]] inline void ForEach(const GpuProgramParameters::ValueList& list, const ShaderPropertySheet& sheet, Visit&& visit)
{
    if (list.params.empty())
        return;
    const GpuProgramParameters::ValueParameter* params = list.params.data();
    size_t ends[3];
    KindEnds(list, ends);
    ForEachOfKind<0>(params, 0, ends[0], sheet, visit);
    ForEachOfKind<1>(params, ends[0], ends[1], sheet, visit);
    ForEachOfKind<2>(params, ends[1], ends[2], sheet, visit);
}
} // namespace GpuProgramSheetValues
