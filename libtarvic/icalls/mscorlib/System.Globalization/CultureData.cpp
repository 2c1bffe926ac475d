/*
 * Finds culture records by binary search and compares or searches UTF-16 text unit by unit. A
 * process locale is first normalised to the form of the name index, then looked up by name, and a
 * neutral result leads to a second lookup by id. The searches depend on the table order: records
 * ascending by id, names ascending by bytes.
 */
#include "icalls/mscorlib/System.Globalization/CultureData.h"

#include <algorithm>
#include <cstring>

#include "utils/StringUtils.h"

namespace tarvic::icalls::mscorlib::System::Globalization
{
const CultureRecord* CultureData::FindById(int32_t id)
{
    const CultureRecord* end = kCultureRecords + kCultureCount;
    const CultureRecord* found =
        std::lower_bound(kCultureRecords, end, id, [](const CultureRecord& record, int32_t key) { return int32_t(record.id) < key; });
    // The search stops at the first id not below the key, which may be a larger id or the end, so
    // both are ruled out here.
    return found != end && int32_t(found->id) == id ? found : nullptr;
}

const CultureRecord* CultureData::FindByName(std::string_view name)
{
    // Byte order, as the index is sorted.
    auto compare = [](std::string_view a, std::string_view b) { return a.compare(b); };
    size_t low = 0;
    size_t high = kCultureCount;
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        const int order = compare(CultureString(kCultureNames[middle].name), name);
        // The name index is separate from the records and holds a record number, so the two tables
        // can be sorted differently.
        if (order == 0)
            return &kCultureRecords[kCultureNames[middle].record];
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

std::string CultureData::NormaliseLocaleName(std::string_view locale)
{
    std::string name(locale);
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
    {
        name.resize(dot);
        const size_t at = name.find('@');
        if (at != std::string::npos)
            name.resize(at);
    }
    else
    {
        const size_t at = name.rfind('@');
        if (at != std::string::npos)
            name.resize(at);
    }
    const size_t underscore = name.find('_');
    if (underscore != std::string::npos)
        name[underscore] = '-';
    // Only ASCII letters change, whatever the process locale: "de_DE.UTF-8" ends as "de-de".
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

const CultureRecord* CultureData::FindForLocale(std::string_view locale)
{
    const std::string name = NormaliseLocaleName(locale);
    if (name.empty())
        return nullptr;
    const CultureRecord* record = FindByName(name);
    // A record whose specificId is its own id is already specific and needs no second lookup.
    if (record != nullptr && record->specificId != record->id)
        record = FindById(record->specificId);
    return record;
}

int32_t CultureData::Compare(const char16_t* a, int32_t lengthA, const char16_t* b, int32_t lengthB, int32_t options)
{
    const int32_t length = std::min(lengthA, lengthB);
    // The ordinal option wins over ignore-case when both are set.
    const bool ordinal = (options & kCompareOrdinal) != 0;
    int32_t i = 0;
    if (ordinal || (options & kCompareIgnoreCase) == 0)
    {
        // Equal blocks are skipped whole; the first unequal one is scanned.
        constexpr int32_t kBlock = 16;
        // memcmp serves only to test equality; its byte order would not match unit order on a
        // little-endian machine.
        while (i + kBlock <= length && std::memcmp(a + i, b + i, kBlock * sizeof(char16_t)) == 0)
            i += kBlock;
        for (; i < length; ++i)
            if (a[i] != b[i])
                return ordinal ? int32_t(a[i]) - int32_t(b[i]) : (a[i] < b[i] ? -1 : 1);
    }
    else
    {
        for (; i < length; ++i)
        {
            const char16_t x = utils::StringUtils::ToLowerUtf16Unit(a[i]);
            const char16_t y = utils::StringUtils::ToLowerUtf16Unit(b[i]);
            if (x != y)
                return x < y ? -1 : 1;
        }
    }
    if (lengthA == lengthB)
        return 0;
    return lengthA < lengthB ? -1 : 1;
}

int32_t CultureData::IndexOf(const char16_t* source, int32_t sourceLength, int32_t start, int32_t count, const char16_t* value,
                             int32_t valueLength, bool forward)
{
    // Positions are 64-bit so that sums near the int32 limit do not wrap before the bounds test.
    auto matchesAt = [&](int64_t position)
    {
        return position >= 0 && position + valueLength <= sourceLength &&
               std::memcmp(source + position, value, size_t(valueLength) * sizeof(char16_t)) == 0;
    };
    if (forward)
    {
        // Start 2, count 5 and a value of 3 units give last = 4, a match covering units 4 to 6. An
        // empty value matches at once at a start within the source.
        const int64_t last = int64_t(start) + count - valueLength;
        for (int64_t position = start; position <= last; ++position)
            if (matchesAt(position))
                return int32_t(position);
        return -1;
    }
    // Start 6, count 5 and a value of 3 units try positions 4 down to 2, so a match never runs
    // past unit 6.
    const int64_t first = int64_t(start) - count + 1;
    for (int64_t position = int64_t(start) - valueLength + 1; position >= first; --position)
        if (matchesAt(position))
            return int32_t(position);
    return -1;
}
} // namespace tarvic::icalls::mscorlib::System::Globalization
