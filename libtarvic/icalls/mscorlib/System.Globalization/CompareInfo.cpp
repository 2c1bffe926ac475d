/*
 * Adapts managed strings to the raw unit buffers that CultureData compares and searches, and
 * builds sort keys itself. Null strings are read as empty throughout. InternalCompare cuts its
 * ranges to the strings first, because Compare does no bounds checks, while InternalIndex relies
 * on the checks inside IndexOf.
 */
#include "icalls/mscorlib/System.Globalization/CompareInfo.h"

#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "icalls/mscorlib/System.Globalization/CultureData.h"
#include "utils/StringUtils.h"
#include "vm/Array.h"
#include "vm/CoreClassTable.h"
#include "vm/String.h"

namespace tarvic::icalls::mscorlib::System::Globalization::CompareInfo
{
namespace
{
const TarvicString* AsString(const System_String* string)
{
    return reinterpret_cast<const TarvicString*>(string);
}

int32_t LengthOf(const System_String* string)
{
    return string != nullptr ? vm::String::GetLength(AsString(string)) : 0;
}

// Null gives a real empty buffer instead of a null pointer, so adding the clamped offset 0 to it
// stays valid.
const char16_t* CharsOf(const System_String* string)
{
    return string != nullptr ? vm::String::GetChars(AsString(string)) : u"";
}

// A range that leaves its string is cut to it, so no unit outside is read.
void ClampRange(const System_String* string, int32_t& offset, int32_t& length, const char* call)
{
    const int64_t size = LengthOf(string);
    if (offset >= 0 && length >= 0 && int64_t(offset) + length <= size)
        return;
    ErrorString((std::string("CompareInfo::") + call + ": the range [" + std::to_string(offset) + ", +" + std::to_string(length) +
                 ") leaves a string of " + std::to_string(size) + " units; it is cut to the string")
                    .c_str());
    const int64_t start = offset < 0 ? 0 : (offset > size ? size : offset);
    // The end comes from the offset as passed, not the clamped start. In a string of 5, offset 3
    // with length 4 becomes 3 and 2, and offset -2 with length 4 becomes 0 and 2. A negative
    // length gives an empty range.
    const int64_t end = length < 0 ? start : (int64_t(offset) + length > size ? size : int64_t(offset) + length);
    offset = int32_t(start);
    length = int32_t(end > start ? end - start : 0);
}
} // namespace

// The calls here ignore their CompareInfo argument, so there is no native state to set up or, in
// FreeInternalCollator, to release.
void ConstructCompareInfo(System_Globalization_CompareInfo*, System_Globalization_CultureInfo*)
{
}

void FreeInternalCollator(System_Globalization_CompareInfo*)
{
}

int32_t InternalCompare(System_Globalization_CompareInfo*, System_String* str1, int32_t offset1, int32_t length1, System_String* str2,
                        int32_t offset2, int32_t length2, int32_t options)
{
    ClampRange(str1, offset1, length1, "InternalCompare");
    ClampRange(str2, offset2, length2, "InternalCompare");
    return CultureData::Compare(CharsOf(str1) + offset1, length1, CharsOf(str2) + offset2, length2, options);
}

int32_t InternalIndex(System_Globalization_CompareInfo*, System_String* source, int32_t sindex, int32_t count, System_String* value,
                      int32_t, bool first)
{
    // The range goes in uncut: IndexOf tests each candidate position against the source length
    // before reading it.
    return CultureData::IndexOf(CharsOf(source), LengthOf(source), sindex, count, CharsOf(value), LengthOf(value), first);
}

void AssignSortKey(System_Globalization_CompareInfo*, System_Globalization_SortKey* key, System_String* source, int32_t options)
{
    if (key == nullptr)
    {
        ErrorString("CompareInfo::AssignSortKey: no sort key to assign");
        return;
    }
    const int32_t length = LengthOf(source);
    const char16_t* units = CharsOf(source);
    const bool lower = (options & (kCompareIgnoreCase | kCompareOrdinalIgnoreCase)) != 0;
    // Two bytes per UTF-16 unit; a null source gives an empty key array, not a null one.
    TarvicArray* bytes = vm::Array::New(vm::g_CoreClasses.byteClass, length * 2);
    uint8_t* out = vm::Array::GetFirstElementAddress(bytes);
    for (int32_t i = 0; i < length; ++i)
    {
        const char16_t unit = lower ? utils::StringUtils::ToLowerUtf16Unit(units[i]) : units[i];
        // Low byte first: "A" with an ignore-case option becomes 0x61, 0x00.
        out[2 * i] = uint8_t(unit & 0xFF);
        out[2 * i + 1] = uint8_t(unit >> 8);
    }
    reinterpret_cast<SortKeyObject*>(key)->key = bytes;
}
} // namespace tarvic::icalls::mscorlib::System::Globalization::CompareInfo
