/*
 * Turns parsed Unicode records into flat lookup tables and prints them as C++ source.
 * BuildCharTables fills the tables and must succeed before WriteCharTablesSource is given them.
 * Each distinct numeric value is kept once, and code points refer to it by a one-byte index; the
 * case maps cover a low range and a separate high one. The records must stay in their file order,
 * because a range is recognized by its first line and the record right after it.
 */
#include "tools/CharTableGen/CharTables.h"

#include <algorithm>
#include <cstdio>

namespace korva::chartablegen
{
namespace
{
// The category of code points that no record covers.
constexpr uint8_t kOtherNotAssigned = 29;

// Starts with each code mapped to itself, so a character without a case partner comes back
// unchanged. With first at 0, a record for 0x41 whose lower is 0x61 sets map[0x41] to 0x61.
std::vector<uint16_t> CaseMap(const std::vector<UnicodeRecord>& records, uint32_t first, uint32_t count, bool upper)
{
    std::vector<uint16_t> map(count);
    for (uint32_t i = 0; i < count; ++i)
        map[i] = static_cast<uint16_t>(first + i);
    for (const UnicodeRecord& record : records)
    {
        const uint32_t target = upper ? record.upper : record.lower;
        // The test against first comes before the unsigned subtraction, which would wrap for a
        // smaller code. A target of 0 means no mapping, and one above 0xFFFF doesn't fit an entry,
        // so both leave the character as itself.
        if (record.code >= first && record.code - first < count && target != 0 && target <= 0xFFFF)
            map[record.code - first] = static_cast<uint16_t>(target);
    }
    return map;
}

template <typename T> void WriteArray(std::string& out, const char* type, const char* name, const std::vector<T>& values)
{
    out += "const " + std::string(type) + " " + name + "[" + std::to_string(values.size()) + "] = {";
    for (size_t i = 0; i < values.size(); ++i)
    {
        out += i % 16 == 0 ? "\n    " : " ";
        // 17 significant digits are enough to read back the same double. The byte tables take the
        // other branch, where to_string prints a number and not a character.
        if constexpr (std::is_same_v<T, double>)
        {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", values[i]);
            out += text;
        }
        else
            out += std::to_string(values[i]);
        out += ",";
    }
    out += "\n};\n";
}
} // namespace

// Returns false only when there are too many numeric values. The tables are then partly filled,
// without the numeric index and the case maps, and must not be used.
bool BuildCharTables(const std::vector<UnicodeRecord>& records, CharTables& tables, std::string& error)
{
    tables = CharTables{};
    tables.category.assign(kCategoryCount, kOtherNotAssigned);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const UnicodeRecord& record = records[i];
        // A range's first line covers every code point up to its last line.
        const bool rangeStart = record.name.size() > 8 && record.name.ends_with(", First>") && i + 1 < records.size();
        // For a range this is the code of the next record: lines for 0x3400 and 0x4DBF give
        // everything from one to the other the same category. Otherwise it equals the record's own
        // code and the loop runs once.
        const uint32_t last = rangeStart ? records[i + 1].code : record.code;
        const auto category = static_cast<uint8_t>(CategoryNumber(record.category));
        for (uint32_t code = record.code; code <= last && code < kCategoryCount; ++code)
            tables.category[code] = category;
    }

    std::vector<double> others;
    std::vector<std::pair<uint32_t, double>> numbered;
    for (const UnicodeRecord& record : records)
    {
        double value = 0;
        if (record.code >= kNumericCount || record.numeric.empty() || !ParseNumericValue(record.numeric, value))
            continue;
        numbered.emplace_back(record.code, value);
        // The bounds are tested before the cast, since converting a double that doesn't fit an int
        // is undefined. 7 counts as a digit; 0.5 becomes 0 when cast, differs, and goes to the
        // others.
        const bool digit = value >= 0 && value <= 9 && value == static_cast<double>(static_cast<int>(value));
        if (!digit)
            others.push_back(value);
    }
    // unique removes only neighbouring duplicates, so the values must be sorted first.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    // The digits come first, so for them index and value are the same number.
    for (int digit = 0; digit <= 9; ++digit)
        tables.numericValues.push_back(digit);
    tables.numericValues.insert(tables.numericValues.end(), others.begin(), others.end());
    tables.numericValues.push_back(-1);
    // An index byte reaches 255, so 256 entries fit: ten digits, the closing -1 and up to 245
    // other values.
    if (tables.numericValues.size() > 256)
    {
        error = std::to_string(tables.numericValues.size() - 1) + " distinct numeric values do not fit an index byte";
        return false;
    }
    const auto none = static_cast<uint8_t>(tables.numericValues.size() - 1);
    // Every code starts at the last entry, -1, which stands for no numeric value.
    tables.numericIndex.assign(kNumericCount, none);
    for (const auto& [code, value] : numbered)
    {
        // The search leaves out that last entry. It always finds a match, because each value here
        // is a digit or was put among the others above.
        const auto found = std::find(tables.numericValues.begin(), tables.numericValues.end() - 1, value);
        tables.numericIndex[code] = static_cast<uint8_t>(found - tables.numericValues.begin());
    }

    tables.lowerLow = CaseMap(records, 0, kLowerLowCount, false);
    // Entry 0 of a high map belongs to kCaseHighFirst, so a reader has to subtract that base
    // before indexing.
    tables.lowerHigh = CaseMap(records, kCaseHighFirst, kCaseHighCount, false);
    tables.upperLow = CaseMap(records, 0, kUpperLowCount, true);
    tables.upperHigh = CaseMap(records, kCaseHighFirst, kCaseHighCount, true);
    return true;
}

// firstLine has to be a single line, since only its start gets a comment mark.
std::string WriteCharTablesSource(const CharTables& tables, const std::string& firstLine)
{
    std::string out = "// " + firstLine + "\n";
    out += "// Character properties: category, numeric index and values, and the\n";
    out += "// low and high lower- and upper-case maps.\n\n";
    out += "#include <cstdint>\n\nnamespace tarvic::chartables\n{\n";
    // Written into the output so that code using the tables subtracts the same base they were
    // built with.
    out += "constexpr uint32_t kCaseHighFirst = " + std::to_string(kCaseHighFirst) + ";\n\n";
    WriteArray(out, "uint8_t", "kCategory", tables.category);
    WriteArray(out, "uint8_t", "kNumericIndex", tables.numericIndex);
    WriteArray(out, "double", "kNumericValues", tables.numericValues);
    WriteArray(out, "uint16_t", "kLowerLow", tables.lowerLow);
    WriteArray(out, "uint16_t", "kLowerHigh", tables.lowerHigh);
    WriteArray(out, "uint16_t", "kUpperLow", tables.upperLow);
    WriteArray(out, "uint16_t", "kUpperHigh", tables.upperHigh);
    out += "} // namespace tarvic::chartables\n";
    return out;
}
} // namespace korva::chartablegen
