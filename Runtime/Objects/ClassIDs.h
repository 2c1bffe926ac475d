#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassRegistrationList.h"

// The class IDs by class name, one enumerator for each class of the registered
// class list and one for Object: ClassID::kMonoBehaviour is 114. An unscoped
// enumeration of int32_t inside a namespace, so that an enumerator is a class ID
// wherever an int32_t one is asked for.
namespace ClassID
{
#define KORVA_CLASS_ID_ENUMERATOR(classID, Type, name, ...) k##name = classID,
enum Value : int32_t
{
    kObject = 0,
    KORVA_REGISTERED_CLASS_LIST(KORVA_CLASS_ID_ENUMERATOR)
};
#undef KORVA_CLASS_ID_ENUMERATOR
} // namespace ClassID
