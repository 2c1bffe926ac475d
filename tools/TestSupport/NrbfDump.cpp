// nrbf-dump: prints each record of a binary-format stream (the published
// .NET Remoting Binary Format), one line a record. Written apart from the core
// library's formatter, from the format's description, so that the tests
// compare the formatter's files with an independent reading of them.
//
// Records read: 0 header, 4 system class and 5 class with members and types,
// 6 string, 8 typed primitive, 9 reference, 10 null and 11 end. Any other
// record, a bad length or a stream cut short prints the offset and exits 1.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/ToolVersion/ToolVersion.h"

namespace
{
constexpr int kUsageError = 2;

const char* const kUsage = "usage: nrbf-dump FILE\n"
                           "       nrbf-dump --help | --version\n"
                           "\n"
                           "Prints each record of FILE, a stream in the .NET Remoting Binary Format:\n"
                           "  header root 1 headers -1 version 1.0\n"
                           "  library 2 'Name, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null'\n"
                           "  class 1 'Ns.Class' library 2: a Int32 3, b Int32 7\n"
                           "  end\n"
                           "A record it does not read, a bad length or a file cut short prints the offset\n"
                           "on standard error and exits 1; a usage error exits 2.\n";

// Thrown by value from any depth of the reading and caught in one place, Dump, which turns it into
// the error line and exit status 1. The offset counts bytes from the start of the file.
struct Failure
{
    size_t offset;
    std::string what;
};

// A cursor over the file's bytes. Each read goes through Take, which checks the bounds, so m_At
// never passes the end and the subtraction in Left cannot wrap.
class Reader
{
public:
    explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}

    size_t Offset() const { return m_At; }
    bool AtEnd() const { return m_At >= m_Bytes.size(); }
    size_t Left() const { return m_Bytes.size() - m_At; }

    // Returns a pointer into the file's bytes, not a copy, and moves past them. When fewer than
    // count bytes are left it throws before moving, and the failure names the end of the file, not
    // the start of the value.
    const char* Take(size_t count)
    {
        if (m_Bytes.size() - m_At < count)
            throw Failure{m_Bytes.size(), "the file ends"};
        const char* at = m_Bytes.data() + m_At;
        m_At += count;
        return at;
    }

    uint8_t Byte() { return uint8_t(*Take(1)); }

    // Little-endian, for sizes up to 8: the bytes 34 12 give 0x1234. The cast to uint8_t comes
    // first because a plain char may be signed, and a byte such as 0x80 would then fill the higher
    // bits with ones.
    uint64_t Unsigned(size_t size)
    {
        const char* at = Take(size);
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value |= uint64_t(uint8_t(at[i])) << (8 * i);
        return value;
    }

    // Goes through the unsigned value to keep the bit pattern: FF FF FF FF reads as -1.
    int32_t Int32() { return int32_t(uint32_t(Unsigned(4))); }

    // A 7-bit encoded length of at most five bytes, then that many bytes.
    std::string String()
    {
        const size_t start = m_At;
        // Five groups of 7 bits can make 35 bits, so the sum is kept in 64 bits and checked
        // against the 31-bit limit afterwards.
        uint64_t length = 0;
        for (int i = 0;; ++i)
        {
            if (i == 5)
                throw Failure{start, "a length of more than 5 bytes"};
            const uint8_t part = Byte();
            // The lowest group comes first and a set top bit means another byte follows: E5 02 is
            // 0x65 + (2 << 7) = 101 + 256 = 357.
            length |= uint64_t(part & 0x7F) << (7 * i);
            if ((part & 0x80) == 0)
                break;
        }
        if (length > 0x7FFFFFFF)
            throw Failure{start, "a length beyond 2^31 - 1"};
        const char* text = Take(size_t(length));
        return std::string(text, size_t(length));
    }

private:
    // A reference, so the string must outlive the reader, as the parameter of Dump does.
    const std::string& m_Bytes;
    size_t m_At = 0;
};

// Null for codes without a name: 0, 4 and those past the table. Codes 17 and 18 do have names but
// PrimitiveValue reads no value for them, so the callers turn them away as well.
const char* PrimitiveName(uint8_t code)
{
    static const char* const kNames[] = {nullptr,  "Boolean", "Byte",   "Char",  nullptr,  "Decimal",  "Double",
                                         "Int16",  "Int32",   "Int64",  "SByte", "Single", "TimeSpan", "DateTime",
                                         "UInt16", "UInt32",  "UInt64", "Null",  "String"};
    return code < std::size(kNames) ? kNames[code] : nullptr;
}

// Shortest text that reads back as the same value of type T, whatever the locale. A float
// therefore has to stay a float: 0.1f prints as 0.1, while widened to double it would print many
// more digits.
template <typename T> std::string Number(T value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Consumes just the bytes of one value, with no record byte before it. The code must have been
// checked by the caller: an unknown one reads nothing and gives an empty string.
std::string PrimitiveValue(Reader& in, uint8_t code)
{
    switch (code)
    {
    case 1:
        return in.Byte() != 0 ? "True" : "False";
    case 2:
        return Number(unsigned(in.Byte()));
    case 3:
    {
        // One UTF-8 character.
        const uint8_t first = in.Byte();
        std::string text(1, char(first));
        // The lead byte tells how many bytes follow: 0x41 none, 0xC3 one, 0xE2 two, 0xF0 three.
        const size_t more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
        text.append(in.Take(more), more);
        return Quoted(text);
    }
    // A Decimal is stored as length-prefixed text, so it is printed as it stands, without quotes.
    case 5:
        return in.String();
    case 6:
    {
        const uint64_t bits = in.Unsigned(8);
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return Number(value);
    }
    case 7:
        return Number(int16_t(uint16_t(in.Unsigned(2))));
    case 8:
        return Number(in.Int32());
    // TimeSpan and DateTime are printed as their raw signed 64 bits, not as a duration or a date.
    case 9:
    case 12:
    case 13:
        return Number(int64_t(in.Unsigned(8)));
    case 10:
        return Number(int(int8_t(in.Byte())));
    case 11:
    {
        const uint32_t bits = uint32_t(in.Unsigned(4));
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return Number(value);
    }
    case 14:
        return Number(uint16_t(in.Unsigned(2)));
    case 15:
        return Number(uint32_t(in.Unsigned(4)));
    case 16:
        return Number(in.Unsigned(8));
    default:
        return std::string();
    }
}

struct Member
{
    std::string name;
    uint8_t kind = 0;
    // Set only for kinds 0 and 7; the other kinds carry no primitive code.
    uint8_t primitive = 0;
    std::string typeName;
};

// A member value that is a record of its own: a string, a reference or null.
std::string InlineValue(Reader& in)
{
    const size_t at = in.Offset();
    const uint8_t record = in.Byte();
    switch (record)
    {
    case 6:
    {
        // Read into a variable first: the operands of + may be evaluated in either order, so two
        // reads within one expression could swap the id and the text.
        const int32_t id = in.Int32();
        return "string " + Number(id) + " " + Quoted(in.String());
    }
    case 9:
        return "reference " + Number(in.Int32());
    case 10:
        return "null";
    default:
        throw Failure{at, "record " + Number(unsigned(record)) + " as a member value, which is not read"};
    }
}

// Record 4 (system) or 5: names, kinds, their additional infos, then values.
std::string ClassRecord(Reader& in, bool system)
{
    const int32_t id = in.Int32();
    const std::string name = in.String();
    const size_t countAt = in.Offset();
    const int32_t count = in.Int32();
    // Each member takes at least a byte, so a count beyond the bytes left is wrong.
    if (count < 0 || size_t(count) > in.Left())
        throw Failure{countAt, "a member count of " + Number(count)};
    // Allocated only after the count has been checked, so a damaged count cannot ask for more
    // elements than the file has bytes left.
    std::vector<Member> members(static_cast<size_t>(count));
    for (Member& member : members)
        member.name = in.String();
    // The stream holds all the names, then all the kinds, then all the additional infos, hence a
    // separate loop for each. Merging them would read the wrong bytes.
    for (Member& member : members)
    {
        const size_t at = in.Offset();
        member.kind = in.Byte();
        if (member.kind > 7)
            throw Failure{at, "member kind " + Number(unsigned(member.kind))};
    }
    // Indexed by kind, which the check above keeps within 0 to 7. The blank entries are kinds
    // whose type name comes from the stream instead.
    static const char* const kKindNames[] = {"", "String", "Object", "", "", "Object[]", "String[]", ""};
    for (Member& member : members)
    {
        const size_t at = in.Offset();
        if (member.kind == 0 || member.kind == 7)
        {
            member.primitive = in.Byte();
            const char* primitive = PrimitiveName(member.primitive);
            if (primitive == nullptr || member.primitive == 17 || member.primitive == 18)
                throw Failure{at, "primitive type " + Number(unsigned(member.primitive))};
            // With primitive code 8, kind 0 gives "Int32" and kind 7 gives "Int32[]".
            member.typeName = member.kind == 0 ? primitive : std::string(primitive) + "[]";
        }
        else if (member.kind == 3)
            member.typeName = in.String();
        else if (member.kind == 4)
        {
            member.typeName = in.String();
            // The id of the library that holds the member's class. It is not printed, but must be
            // read to reach the next member's info.
            in.Int32();
        }
        else
            member.typeName = kKindNames[member.kind];
    }
    std::string line = (system ? "system class " : "class ") + Number(id) + " " + Quoted(name);
    // The library id stands between the member types and the values, and only in record 5, so it
    // has to be read here, before the first value.
    if (!system)
        line += " library " + Number(in.Int32());
    line += ":";
    for (size_t i = 0; i < members.size(); ++i)
    {
        const Member& member = members[i];
        // Only kind 0 has its bare value in place. Every other kind, primitive arrays included,
        // starts with a record byte and must be a string, a reference or null.
        const std::string value = member.kind == 0 ? PrimitiveValue(in, member.primitive) : InlineValue(in);
        line += (i == 0 ? " " : ", ") + member.name + " " + member.typeName + " " + value;
    }
    return line;
}

// The records of the stream, printed as they are read; 1 when reading stops
// before the end record.
int Dump(const std::string& bytes)
{
    Reader in(bytes);
    try
    {
        for (;;)
        {
            // Tells a stream that stops between two records from one cut inside a record, which
            // Take reports.
            if (in.AtEnd())
                throw Failure{in.Offset(), "the file ends before the end record"};
            // Taken before the record byte, so that a failure points at that byte and not past it.
            const size_t at = in.Offset();
            const uint8_t record = in.Byte();
            std::string line;
            switch (record)
            {
            case 0:
            {
                const int32_t root = in.Int32();
                const int32_t headers = in.Int32();
                const int32_t major = in.Int32();
                const int32_t minor = in.Int32();
                line = "header root " + Number(root) + " headers " + Number(headers) + " version " + Number(major) + "." + Number(minor);
                break;
            }
            case 4:
            case 5:
                line = ClassRecord(in, record == 4);
                break;
            case 6:
            {
                const int32_t id = in.Int32();
                line = "string " + Number(id) + " " + Quoted(in.String());
                break;
            }
            case 8:
            {
                const size_t typeAt = in.Offset();
                const uint8_t code = in.Byte();
                const char* name = PrimitiveName(code);
                if (name == nullptr || code == 17 || code == 18)
                    throw Failure{typeAt, "primitive type " + Number(unsigned(code))};
                line = std::string("primitive ") + name + " " + PrimitiveValue(in, code);
                break;
            }
            case 9:
                line = "reference " + Number(in.Int32());
                break;
            case 10:
                line = "null";
                break;
            // Reading stops here with success; bytes after the end record are not looked at.
            case 11:
                std::puts("end");
                return 0;
            case 12:
            {
                const int32_t id = in.Int32();
                line = "library " + Number(id) + " " + Quoted(in.String());
                break;
            }
            default:
                throw Failure{at, "record " + Number(unsigned(record)) + ", which is not read"};
            }
            // Printed only once the whole record has been read, so a record that fails leaves no
            // partial line.
            std::puts(line.c_str());
        }
    }
    catch (const Failure& failure)
    {
        // Standard output may be buffered, so it is flushed to put the records already read ahead
        // of the error when both go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "nrbf-dump: offset %zu: %s\n", failure.offset, failure.what.c_str());
        return 1;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version")
    {
        std::printf("%s\n", GetToolVersionLine("nrbf-dump").c_str());
        return 0;
    }
    // rfind from position 0 matches only at the start, so this catches unknown long options, while
    // a name with "--" further in is still a file.
    if (argc != 2 || std::string(argv[1]).rfind("--", 0) == 0)
    {
        std::fprintf(stderr, "nrbf-dump: expected one file\n\n%s", kUsage);
        return kUsageError;
    }
    // Binary mode keeps line-end bytes untranslated, which the values and the printed offsets
    // depend on.
    std::ifstream file(argv[1], std::ios::binary);
    if (!file)
    {
        std::fprintf(stderr, "nrbf-dump: cannot open %s\n", argv[1]);
        return 1;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Dump(bytes);
}
