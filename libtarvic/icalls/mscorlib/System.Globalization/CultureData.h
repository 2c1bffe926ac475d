#pragma once

// Lookups in the built-in culture tables and the ordinal string comparison the
// culture calls share; none of them allocates managed memory.

#include <cstdint>
#include <string>
#include <string_view>

#include "icalls/mscorlib/System.Globalization/CultureTables.h"

namespace tarvic::icalls::mscorlib::System::Globalization
{
constexpr int32_t kCompareIgnoreCase = 0x1;
constexpr int32_t kCompareOrdinalIgnoreCase = 0x10000000;
constexpr int32_t kCompareOrdinal = 0x40000000;

struct CultureData
{
    // Null when no record has the id.
    static const CultureRecord* FindById(int32_t id);
    // The exact name (the index holds lower-case names); null when absent.
    static const CultureRecord* FindByName(std::string_view name);
    // A process locale name ("de_DE.UTF-8", "sr_RS@latin") as a culture name:
    // codeset and modifier cut, the first "_" made "-", all lower case.
    static std::string NormaliseLocaleName(std::string_view locale);
    // The record of a process locale: its specific culture for a neutral one;
    // null when the name or its specific culture is not in the tables.
    static const CultureRecord* FindForLocale(std::string_view locale);

    // Units compared up to the shorter length; the ordinal option gives the
    // difference of the first differing units (or of the last pair compared),
    // else -1, 0 or 1, lower-cased first with the ignore-case option. A
    // prefix is smaller than the whole.
    static int32_t Compare(const char16_t* a, int32_t lengthA, const char16_t* b, int32_t lengthB, int32_t options);
    // The first (forward) or last start of the value inside the source's range
    // [start, start + count) forward, or (start - count, start] backward; -1
    // when there is none.
    static int32_t IndexOf(const char16_t* source, int32_t sourceLength, int32_t start, int32_t count, const char16_t* value,
                           int32_t valueLength, bool forward);
};
} // namespace tarvic::icalls::mscorlib::System::Globalization
