#pragma once

// The null check converted code makes before it uses a reference.

#include "libtarvic/include/vm/Exception.h"

namespace game_code
{
// A reference used by a member access or a call: null raises the managed
// NullReferenceException, as converted code does.
template <class T> T* Checked(T* reference)
{
    if (reference == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return reference;
}
} // namespace game_code
