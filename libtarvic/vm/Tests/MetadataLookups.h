/*
 * Scans records from the front, compares names with strcmp and gives the first match's index, or
 * -1. FindType's result is the type argument of FindMethod and FindField, which walk just the run
 * of records that type owns. Neither tests for -1, so callers pass an index that was found.
 */
#pragma once

// Linear lookups of a metadata file's records by name, for tests.

#include <cstring>

#include "libtarvic/include/vm/MetadataFile.h"

namespace tarvic::vm::testing
{
inline int32_t FindType(const MetadataFile& file, const char* ns, const char* name)
{
    for (uint32_t i = 0; i < file.Count(MetadataTable::TypeDefinitions); ++i)
    {
        const TarvicTypeDefinition* type = file.TypeDefinition(int32_t(i));
        if (std::strcmp(file.String(type->namespaceIndex), ns) == 0 && std::strcmp(file.String(type->nameIndex), name) == 0)
            return int32_t(i);
    }
    return -1;
}

// Parameters are not compared, so of several overloads the first wins. The result indexes the
// whole method table: methodStart 40 with a match at m = 2 gives 42.
inline int32_t FindMethod(const MetadataFile& file, int32_t type, const char* name)
{
    const TarvicTypeDefinition* definition = file.TypeDefinition(type);
    for (int32_t m = 0; m < definition->methodCount; ++m)
        if (std::strcmp(file.String(file.Method(definition->methodStart + m)->nameIndex), name) == 0)
            return definition->methodStart + m;
    return -1;
}

inline int32_t FindField(const MetadataFile& file, int32_t type, const char* name)
{
    const TarvicTypeDefinition* definition = file.TypeDefinition(type);
    for (int32_t f = 0; f < definition->fieldCount; ++f)
        if (std::strcmp(file.String(file.Field(definition->fieldStart + f)->nameIndex), name) == 0)
            return definition->fieldStart + f;
    return -1;
}
} // namespace tarvic::vm::testing
