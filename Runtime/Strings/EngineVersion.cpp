/*
 * Parses version text such as "5.5.1p1" into five integers and orders the resulting records.
 * ParseEngineVersion clears the record and drives a VersionReader over the text, which must be a
 * terminated string; the reader keeps only a position in it. A failed step logs one error and ends
 * the parse with the earlier fields kept. Release letters become 0 to 4, so plain integer
 * comparison ranks them.
 */
#include "Runtime/Strings/EngineVersion.h"

#include <climits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
class VersionReader
{
public:
    explicit VersionReader(const char* text) : m_Position(text) {}

    bool AtEnd() const { return *m_Position == '\0'; }
    char Current() const { return *m_Position; }
    // Has no end check of its own: call it only when AtEnd is false, or the position leaves the
    // text.
    void Advance() { ++m_Position; }

    // A run of decimal digits; 0 at the end of the text. Saturates instead of
    // overflowing on absurdly long runs.
    bool ReadNumber(int32_t& value)
    {
        if (AtEnd())
        {
            value = 0;
            return true;
        }
        if (!IsDigit(Current()))
            return Fail("number digit(0 - 9)");
        // 64 bits wide so that a clamped value can take one more digit without overflow:
        // 2147483647 * 10 + 9 still fits. "2147483648" therefore reads as 2147483647.
        int64_t result = 0;
        for (; IsDigit(Current()); Advance())
        {
            result = result * 10 + (Current() - '0');
            if (result > INT_MAX)
                result = INT_MAX;
        }
        value = static_cast<int32_t>(result);
        return true;
    }

    bool Fail(const char* expected)
    {
        ErrorString(Format("Invalid version provided - %s or end of string expected, got %c", expected, Current()));
        return false;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    const char* m_Position;
};
} // namespace

bool operator<(const EngineVersion& a, const EngineVersion& b)
{
    const int32_t left[5] = {a.major, a.minor, a.fix, a.releaseType, a.releaseNumber};
    const int32_t right[5] = {b.major, b.minor, b.fix, b.releaseType, b.releaseNumber};
    for (int i = 0; i < 5; ++i)
    {
        // For 5.5.1f1 and 5.5.1p1 the first three fields match and the release types 2 and 3
        // decide, whatever the release numbers are.
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}

void ParseEngineVersion(EngineVersion& version, const char* text)
{
    version = EngineVersion();
    VersionReader reader(text);
    if (!reader.ReadNumber(version.major))
        return;

    int32_t* const dottedFields[2] = {&version.minor, &version.fix};
    for (int32_t* field : dottedFields)
    {
        if (reader.AtEnd())
            continue; // the field stays 0
        if (reader.Current() != '.')
        {
            reader.Fail("separator (.)");
            return;
        }
        reader.Advance();
        if (!reader.ReadNumber(*field))
            return;
    }

    if (reader.AtEnd())
    {
        // A text without a letter counts as final: "5.5" gives 5, 5, 0, type 2, number 0, and an
        // empty text gives zeros with type 2.
        version.releaseType = 2;
        return; // the release number stays 0
    }
    switch (ToLowerASCII(reader.Current()))
    {
    case 'a':
        version.releaseType = 0;
        break;
    case 'b':
        version.releaseType = 1;
        break;
    case 'f':
        version.releaseType = 2;
        break;
    case 'p':
        version.releaseType = 3;
        break;
    case 'x':
        version.releaseType = 4;
        return;
    default:
        reader.Fail("release type(a|b|f|p|x)");
        return;
    }
    reader.Advance();
    // The result is not needed, as nothing follows. "5.5.1f" leaves the number 0, and bytes after
    // the last digit are not looked at.
    reader.ReadNumber(version.releaseNumber);
}
