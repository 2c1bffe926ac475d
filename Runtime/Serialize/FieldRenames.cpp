/*
 * Maps a type name and new field name to the field's old names, comparing string contents rather
 * than pointers, so a lookup succeeds with equal text held at another address.
 */
#include "Runtime/Serialize/FieldRenames.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/Internal/SerializationMaps.h"
#include "Runtime/Strings/StringUtility.h"

bool CStringLess::operator()(const char* a, const char* b) const
{
    return StrCmp(a, b) < 0;
}

bool FieldRenameKeyLess::operator()(const FieldRenameKey& a, const FieldRenameKey& b) const
{
    const int type = StrCmp(a.typeName, b.typeName);
    if (type != 0)
        return type < 0;
    return StrCmp(a.fieldName, b.fieldName) < 0;
}

void RegisterFieldRename(const char* typeName, const char* oldFieldName, const char* newFieldName)
{
    // The first rename of a field creates its empty set here; registering the same old name again
    // changes nothing.
    SerializationMaps::Renames()[FieldRenameKey{typeName, newFieldName}].insert(oldFieldName);
}

const FieldRenameMap& GetFieldRenames()
{
    return SerializationMaps::Renames();
}

const OldFieldNameSet* FindFieldRenames(const FieldRenameMap& map, const char* typeName, const char* fieldName)
{
    const auto found = map.find(FieldRenameKey{typeName, fieldName});
    return found != map.end() ? &found->second : nullptr;
}
