#pragma once

// List<T> reads of the graphics bodies without a call, as List<T>'s own
// members give them: a null list raises NullReferenceException, an index
// outside the list ArgumentOutOfRangeException naming "index".

#include <cstdint>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"

namespace ui_graphics
{
template <typename L> L* CheckedList(L* list)
{
    if (list == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return list;
}

template <typename E, typename L> E& CheckedListItem(L* list, int32_t index)
{
    if (uint32_t(index) >= uint32_t(CheckedList(list)->size))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentOutOfRangeException("index"));
    return reinterpret_cast<E*>(tarvic::vm::Array::GetElementAddress(list->items, sizeof(E), 0))[index];
}
} // namespace ui_graphics
