#pragma once

// Internal calls of System.Globalization.CompareInfo: comparison, search and
// sort keys are ordinal whatever the culture.

#include <cstdint>

#include "icalls/mscorlib/System.Globalization/CultureObjects.h"

namespace tarvic::icalls::mscorlib::System::Globalization::CompareInfo
{
void ConstructCompareInfo(System_Globalization_CompareInfo* self, System_Globalization_CultureInfo* locale);
void FreeInternalCollator(System_Globalization_CompareInfo* self);
int32_t InternalCompare(System_Globalization_CompareInfo* self, System_String* str1, int32_t offset1, int32_t length1, System_String* str2,
                        int32_t offset2, int32_t length2, int32_t options);
// Options are ignored: the search is ordinal.
int32_t InternalIndex(System_Globalization_CompareInfo* self, System_String* source, int32_t sindex, int32_t count, System_String* value,
                      int32_t options, bool first);
// The key: the source's UTF-16 units little-endian, lower-cased with the
// ignore-case options.
void AssignSortKey(System_Globalization_CompareInfo* self, System_Globalization_SortKey* key, System_String* source, int32_t options);
} // namespace tarvic::icalls::mscorlib::System::Globalization::CompareInfo
