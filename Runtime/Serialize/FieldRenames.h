#pragma once

#include <map>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"

// Renamed fields: (type name, new field name) -> the old names the field was
// stored under. The strings are kept as given and must stay alive (they are
// normally literals). Keys and names compare byte by byte.
struct CStringLess
{
    bool operator()(const char* a, const char* b) const;
};

struct FieldRenameKey
{
    const char* typeName;
    const char* fieldName;
};

struct FieldRenameKeyLess
{
    bool operator()(const FieldRenameKey& a, const FieldRenameKey& b) const;
};

using OldFieldNameSet = std::set<const char*, CStringLess, stl_allocator<const char*, MemLabel::Serialization>>;
using FieldRenameMap = std::map<FieldRenameKey, OldFieldNameSet, FieldRenameKeyLess,
                                stl_allocator<std::pair<const FieldRenameKey, OldFieldNameSet>, MemLabel::Serialization>>;

// Adds the old name to the renames of (type name, new name), for example
// ("PolygonCollider2D", "m_Poly", "m_Points"). Registered during start-up, read by
// loads; no lock.
void RegisterFieldRename(const char* typeName, const char* oldFieldName, const char* newFieldName);
// The process-wide map.
const FieldRenameMap& GetFieldRenames();
// The old names of a field, or null.
const OldFieldNameSet* FindFieldRenames(const FieldRenameMap& map, const char* typeName, const char* fieldName);

// The same map under the names the JSON readers use: the table, and its old names
// of a field (null for a null table or when none are registered).
inline const FieldRenameMap* GetFieldRenameTable()
{
    return &GetFieldRenames();
}
struct FieldRenameTable
{
    static const OldFieldNameSet* FindOldNames(const FieldRenameMap* table, const char* typeName, const char* fieldName)
    {
        return table != nullptr ? FindFieldRenames(*table, typeName, fieldName) : nullptr;
    }
};
