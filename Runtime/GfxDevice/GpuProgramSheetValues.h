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
    const uint8_t* values = sheet.GetValueBytes();
    for (size_t i = first; i < last; ++i)
    {
        const int32_t index = FindIndex(sheet, begin, end, params[i].name);
        if (index < 0)
            continue;
        const int32_t elements = std::min(std::max(params[i].arraySize, 1), std::max(sheet.GetArrayCountAt(index), 1));
        visit(std::integral_constant<int, Kind>(), static_cast<uint32_t>(i), elements, values + sheet.GetValueOffsetAt(index));
    }
}

// visit(kind, index, elements, bytes) for each parameter of the list the sheet
// holds: kind a std::integral_constant, elements at most the parameter's array
// size, bytes the sheet's first element. The list is sorted by kind and the
// sheet holds each type in one range.
template <class Visit>
[[gnu::always_inline]] inline void ForEach(const GpuProgramParameters::ValueList& list, const ShaderPropertySheet& sheet, Visit&& visit)
{
    const size_t count = list.params.size();
    if (count == 0)
        return;
    const GpuProgramParameters::ValueParameter* params = list.params.data();
    const size_t scalars = std::min(static_cast<size_t>(list.scalarCount), count);
    const size_t vectors = std::max(std::min(static_cast<size_t>(list.scalarCount + list.vectorCount), count), scalars);
    ForEachOfKind<0>(params, 0, scalars, sheet, visit);
    ForEachOfKind<1>(params, scalars, vectors, sheet, visit);
    ForEachOfKind<2>(params, vectors, count, sheet, visit);
}
} // namespace GpuProgramSheetValues
