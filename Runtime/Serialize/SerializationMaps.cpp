/*
 * Owns the two serialization maps behind accessors that make each map on its first call. The
 * start-up callback calls both accessors, so a map that an earlier registration made is kept, and
 * the clean-up callback deletes both.
 */
#include "Runtime/Serialize/Internal/SerializationMaps.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
FieldRenameMap* s_Renames = nullptr;
SerializationMaps::ConverterMap* s_Converters = nullptr;

void CreateSerializationMaps(void*)
{
    SerializationMaps::Renames();
    SerializationMaps::Converters();
}

void DestroySerializationMaps(void*)
{
    if (s_Renames != nullptr)
        KORVA_DELETE(s_Renames, MemLabel::Serialization);
    if (s_Converters != nullptr)
        KORVA_DELETE(s_Converters, MemLabel::Serialization);
    // Cleared so that a later accessor call makes a new map instead of returning the deleted one.
    s_Renames = nullptr;
    s_Converters = nullptr;
}

InitCleanupRegistration s_SerializationMapsRegistration(&CreateSerializationMaps, &DestroySerializationMaps);
} // namespace

// Orders by text, stored type first, so equal names at different addresses are one key. The key
// holds only pointers, so both texts must outlive the entry.
bool SerializationMaps::ConverterKeyLess::operator()(const ConverterKey& a, const ConverterKey& b) const
{
    const int stored = StrCmp(a.storedType, b.storedType);
    if (stored != 0)
        return stored < 0;
    return StrCmp(a.wantedType, b.wantedType) < 0;
}

FieldRenameMap& SerializationMaps::Renames()
{
    if (s_Renames == nullptr)
        s_Renames = KORVA_NEW(FieldRenameMap, MemLabel::Serialization);
    return *s_Renames;
}

SerializationMaps::ConverterMap& SerializationMaps::Converters()
{
    if (s_Converters == nullptr)
        s_Converters = KORVA_NEW(ConverterMap, MemLabel::Serialization);
    return *s_Converters;
}
