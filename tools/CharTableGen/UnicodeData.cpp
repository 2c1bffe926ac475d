/*
 * Turns the text of the Unicode data file into records, and a record back into a line. The reader
 * takes one line at a time off the front of the text, splits it at the semicolons and checks the
 * fields it keeps with the small parsers before it. Two things carry over between lines: the last
 * record, for the ascending order, and whether a range is open. The first bad line ends the
 * reading with a message. A range stays as its two end records and is not expanded here.
 */
#include "tools/CharTableGen/UnicodeData.h"

#include <array>
#include <charconv>

namespace korva::chartablegen
{
namespace
{
// The position is the number CategoryNumber returns, so the order is fixed by the enumeration:
// "Lu" is 0, "Nd" 8 and "Cn" 29.
constexpr std::array<std::string_view, 30> kCategories = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                                          "No", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Pc", "Pd",
                                                          "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Cn"};
constexpr uint32_t kMaxCode = 0x10FFFF;
constexpr size_t kFieldCount = 15;

// At most six hexadecimal digits fit easily in 32 bits, so only the range check is needed against
// large codes: 110000 parses but is refused. The end check refuses text with a tail, such as
// "00G1", where the conversion stops early.
bool ParseCode(std::string_view text, uint32_t& code)
{
    if (text.size() < 4 || text.size() > 6)
        return false;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), code, 16);
    return status == std::errc() && end == text.data() + text.size() && code <= kMaxCode;
}

bool ParseInteger(std::string_view text, int64_t& value)
{
    // Eighteen characters can't overflow a signed 64-bit integer, whose largest value has 19
    // digits.
    if (text.empty() || text.size() > 18)
        return false;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return status == std::errc() && end == text.data() + text.size();
}

bool ParseMapping(std::string_view text, uint32_t& code)
{
    code = 0;
    return text.empty() || ParseCode(text, code);
}

bool EndsWith(std::string_view text, std::string_view tail)
{
    // The length is compared first, because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string Hex(uint32_t code)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Puts the lowest digit in first and each higher one before it, and goes on to four digits:
    // 0x41 gives "0041", 0x10FFFF gives six digits. ParseCode accepts exactly these lengths.
    for (; code != 0 || text.size() < 4; code >>= 4)
        text.insert(text.begin(), kDigits[code & 15]);
    return text;
}
} // namespace

int CategoryNumber(std::string_view category)
{
    for (size_t i = 0; i < kCategories.size(); ++i)
        if (kCategories[i] == category)
            return static_cast<int>(i);
    return -1;
}

// For "-1/2" the parts are -1 and 2, giving -0.5. Without a slash the first part is the whole text
// and the denominator stays 1. The value is left untouched on failure.
bool ParseNumericValue(std::string_view text, double& value)
{
    const size_t slash = text.find('/');
    int64_t numerator = 0;
    int64_t denominator = 1;
    if (!ParseInteger(text.substr(0, slash), numerator))
        return false;
    if (slash != std::string_view::npos && (!ParseInteger(text.substr(slash + 1), denominator) || denominator <= 0))
        return false;
    value = static_cast<double>(numerator) / static_cast<double>(denominator);
    return true;
}

bool ParseUnicodeData(std::string_view text, std::vector<UnicodeRecord>& records, std::string& error)
{
    // Old contents are dropped at once; after a failure the vector holds the records read before
    // the bad line.
    records.clear();
    size_t lineNumber = 0;
    bool rangeOpen = false;
    auto fail = [&](const std::string& what)
    {
        error = "line " + std::to_string(lineNumber) + ": " + what;
        return false;
    };
    while (!text.empty())
    {
        // Counted before blank lines are skipped, so the number in a message is the line's place
        // in the file.
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;

        std::array<std::string_view, kFieldCount> fields;
        size_t count = 0;
        // Counts the semicolons and keeps going past the fifteenth field without storing it, so
        // the message can give the true number of fields.
        for (size_t start = 0;; ++count)
        {
            const size_t semicolon = line.find(';', start);
            if (count < kFieldCount)
                fields[count] = line.substr(start, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - start);
            if (semicolon == std::string_view::npos)
                break;
            start = semicolon + 1;
        }
        if (count + 1 != kFieldCount)
            return fail("expected 15 fields separated by ';', found " + std::to_string(count + 1));

        UnicodeRecord record;
        if (!ParseCode(fields[0], record.code))
            return fail("expected a code point of 4 to 6 hexadecimal digits up to 10FFFF, found '" + std::string(fields[0]) + "'");
        // Equal codes are refused too, so each code appears once.
        if (!records.empty() && record.code <= records.back().code)
            return fail("code point " + std::string(fields[0]) + " does not follow " + Hex(records.back().code));
        record.name = fields[1];
        record.category = fields[2];
        if (CategoryNumber(record.category) < 0)
            return fail("unknown general category '" + record.category + "'");
        record.numeric = fields[8];
        double value = 0;
        // The value is only checked and then dropped; the record keeps the text, so the writer can
        // give back "1/2" unchanged.
        if (!record.numeric.empty() && !ParseNumericValue(record.numeric, value))
            return fail("expected a numeric value such as 7 or -1/2, found '" + record.numeric + "'");
        if (!ParseMapping(fields[12], record.upper) || !ParseMapping(fields[13], record.lower))
            return fail("expected an empty or hexadecimal case mapping");

        const bool first = EndsWith(record.name, ", First>");
        const bool last = EndsWith(record.name, ", Last>");
        // The two must agree: an open range needs its end on the next record, and an end needs an
        // open range. Past this check, an end line therefore has a record before it to compare
        // categories with.
        if (rangeOpen != last)
            return fail(rangeOpen ? "expected the end of the range begun on the line before" : "a range end without its start");
        if (last && record.category != records.back().category)
            return fail("the range ends with another category than it began with");
        rangeOpen = first;
        records.push_back(std::move(record));
    }
    if (rangeOpen)
        return fail("the text ends inside a range");
    return true;
}

// Fields the record doesn't hold get fixed text, and the last one repeats the upper mapping. The
// reader takes the number from field 8 and the mappings from 12 and 13, so those must keep their
// places for the record to read back the same.
std::string FormatUnicodeDataLine(const UnicodeRecord& record)
{
    std::string line = Hex(record.code) + ";" + record.name + ";" + record.category + ";0;L;;";
    line += record.category == "Nd" ? record.numeric : "";
    line += ";";
    line += record.category == "Nd" || record.category == "No" ? record.numeric : "";
    line += ";" + record.numeric + ";N;;;";
    line += (record.upper != 0 ? Hex(record.upper) : "") + ";" + (record.lower != 0 ? Hex(record.lower) : "") + ";";
    line += record.upper != 0 ? Hex(record.upper) : "";
    return line + "\n";
}
} // namespace korva::chartablegen
