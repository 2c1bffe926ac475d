#include "Runtime/JSON/JsonReadTransfer.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <locale.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <rapidjson/reader.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/NumberConversion.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
std::atomic<uint64_t> s_JsonRefusedTexts{0};

constexpr size_t kJsonParseStackBytes = 1024;
constexpr size_t kJsonMetaFlagReserve = 64;
constexpr size_t kJsonHexDigits = 16;
constexpr size_t kJsonShortIntegerDigits = 18;
// Number texts at least this long, or with an exponent of three digits or
// more, may be refused by the library as too big.
constexpr size_t kOverlongRunLength = 300;

// Eight bytes of text in one word, in whatever byte order: the tests below
// only ask whether any byte matches.
uint64_t LoadWord(const char* p)
{
    uint64_t word;
    memcpy(&word, p, sizeof(word));
    return word;
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of the word is below n (n at most 128).
constexpr uint64_t HasByteBelow(uint64_t word, uint8_t n)
{
    return (word - kEveryByte * n) & ~word & kHighBits;
}

// The text as a stream of exactly its length: past the end it answers '\0' and
// reads nothing, so neither the encoding check (which reads the bytes a lead
// byte announces) nor anything else looks beyond the text. Parsing in place
// writes strings back into the text through the put side.
class JsonTextStream
{
public:
    using Ch = char;

    JsonTextStream(const char* text, size_t length) : m_Begin(text), m_Cursor(text), m_End(text + length) {}

    Ch Peek() const { return m_Cursor < m_End ? *m_Cursor : '\0'; }
    Ch Take() { return m_Cursor < m_End ? *m_Cursor++ : '\0'; }
    size_t Tell() const { return static_cast<size_t>(m_Cursor - m_Begin); }
    // True once the whole text was taken: a NUL byte inside it stops the parser
    // early, as if the text ended there.
    bool AtEnd() const { return m_Cursor == m_End; }

    Ch* PutBegin() { return m_Put = const_cast<Ch*>(m_Cursor); }
    // Nothing lands past the end, whatever the parser puts.
    void Put(Ch c)
    {
        if (m_Put < m_End)
            *m_Put = c;
        ++m_Put;
    }
    void Flush() {}
    size_t PutEnd(Ch* begin) { return static_cast<size_t>(m_Put - begin); }

    // The bytes from the cursor that a string holds as they are: up to the next
    // quote, backslash, control byte or the end of the text, eight at a time
    // while no byte ends the run.
    size_t UnescapedRunLength() const
    {
        const char* p = m_Cursor;
        while (m_End - p >= 8)
        {
            const uint64_t word = LoadWord(p);
            if ((HasByteBelow(word ^ (kEveryByte * '"'), 1) | HasByteBelow(word ^ (kEveryByte * '\\'), 1) | HasByteBelow(word, 0x20)) != 0)
                break;
            p += 8;
        }
        while (p < m_End && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
            ++p;
        return static_cast<size_t>(p - m_Cursor);
    }
    // Takes count bytes and puts them back in one move: in place they shift
    // down only once an escape has made the string shorter than its text.
    void TakeAndPut(size_t count)
    {
        if (m_Put != m_Cursor)
            memmove(m_Put, m_Cursor, count);
        m_Put += count;
        m_Cursor += count;
    }

private:
    const Ch* m_Begin;
    const Ch* m_Cursor;
    const Ch* m_End;
    Ch* m_Put = nullptr;
};

struct JsonDiscardStream
{
    void Put(char) {}
};

// Strict UTF-8 by the library's own check: no overlong forms, no surrogates
// (nor those an escape makes), nothing past U+10FFFF, no character cut off.
// ASCII passes eight bytes at a time.
bool IsValidUtf8(const char* text, size_t length)
{
    size_t i = 0;
    for (;;)
    {
        while (length - i >= 8 && (LoadWord(text + i) & kHighBits) == 0)
            i += 8;
        while (i < length && static_cast<unsigned char>(text[i]) < 0x80)
            ++i;
        if (i == length)
            return true;
        JsonTextStream character(text + i, length - i);
        JsonDiscardStream discard;
        if (!rapidjson::UTF8<>::Validate(character, discard))
            return false;
        i += character.Tell();
    }
}

} // namespace

// Copied by the parser's number and string loops, as its own string streams are.
template <> struct rapidjson::StreamTraits<JsonTextStream>
{
    enum
    {
        copyOptimization = 1
    };
};

// The parser's hook for the run of a string before its next escape or its
// closing quote, for our stream in place: the run in one piece instead of byte
// by byte. The library has it for its own streams only, and only without its
// encoding check, so strings are checked once they are whole
// (JsonLimitedHandler).
template <>
template <>
inline void rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator>::ScanCopyUnescapedString(JsonTextStream& is,
                                                                                                                   JsonTextStream& os)
{
    os.TakeAndPut(is.UnescapedRunLength());
}

namespace
{
// Numbers are read from their text, correctly rounded, in the C locale
// whatever the process's (the scripting runtime sets the user's).
double JsonTextToDouble(const char* text)
{
    static const locale_t s_CLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, nullptr, s_CLocale);
}

// A number's text into the document: an integer that fits 64 bits as one (the
// document records which narrower kinds also hold it), anything else as the
// correctly rounded double, beyond the double range the infinity of its sign.
// from_chars reads the text in place and rounds correctly; where its answer is
// out of range, strtod (on a terminated copy) says which infinity or zero.
bool JsonNumberToDocument(const char* text, size_t length, JsonDocument& document)
{
    const char* const end = text + length;
    // The usual case in one pass: an integer of up to 18 digits, which cannot
    // overflow.
    const bool negative = text[0] == '-';
    if (length - negative <= kJsonShortIntegerDigits)
    {
        uint64_t value = 0;
        const char* p = text + negative;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
            value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (p == end)
            return negative ? document.Int64(-static_cast<int64_t>(value)) : document.Uint64(value);
    }
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end)
    {
        if (text[0] == '-')
        {
            int64_t value = 0;
            if (std::from_chars(text, end, value).ec == std::errc())
                return document.Int64(value);
        }
        else
        {
            uint64_t value = 0;
            if (std::from_chars(text, end, value).ec == std::errc())
                return document.Uint64(value);
        }
    }
    double value = 0.0;
    if (std::from_chars(text, end, value).ec == std::errc())
        return document.Double(value);
    return document.Double(JsonTextToDouble(std::string(text, length).c_str()));
}

// Hands the parser's events to the document, refusing nesting past the limit
// and strings (keys too) that are not strict UTF-8.
class JsonLimitedHandler
{
public:
    explicit JsonLimitedHandler(JsonDocument& document) : m_Document(document) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool value) { return m_Document.Bool(value); }
    bool Int(int value) { return m_Document.Int(value); }
    bool Uint(unsigned value) { return m_Document.Uint(value); }
    bool Int64(int64_t value) { return m_Document.Int64(value); }
    bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
    bool Double(double value) { return m_Document.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) { return JsonNumberToDocument(text, length, m_Document); }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return IsValidUtf8(text, length) && m_Document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject() { return ++m_Depth <= kJsonMaxNesting && m_Document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_Depth;
        return m_Document.EndObject(count);
    }
    bool StartArray() { return ++m_Depth <= kJsonMaxNesting && m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_Depth;
        return m_Document.EndArray(count);
    }

private:
    JsonDocument& m_Document;
    int m_Depth = 0;
};

// Strict JSON: no comments, trailing commas, NaN or infinities; nothing but white
// space after the value; an explicit stack instead of recursion. UTF-8 is
// checked per string by the handler rather than per byte by the library, which
// skips its fast path for unescaped runs when it checks. Numbers come as their
// text (JsonNumberToDocument): the library's own conversion is off by an ulp or
// two, and wrong past the double range. Every parse is in place: a copying one
// works on a copy of the text in the document's arena, so that strings stay in
// it rather than taking a block each and numbers are read where they stand
// rather than gathered byte by byte.
constexpr unsigned kJsonParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;

struct JsonParseRun
{
    char* text;
    size_t length;
    JsonAllocator* allocator;
    bool parsed = false;
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;

    bool operator()(JsonDocument& document)
    {
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> reader(allocator);
        JsonLimitedHandler handler(document);
        JsonTextStream stream(text, length);
        const rapidjson::ParseResult result = reader.Parse<kJsonParseFlags>(stream, handler);
        error = result.Code();
        parsed = !result.IsError() && stream.AtEnd();
        return parsed;
    }
};

// The JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumberText(const char* text, size_t length)
{
    const char* p = text;
    const char* const end = text + length;
    const auto digits = [&]
    {
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9')
            ++p;
        return p > start;
    };
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p == '0')
        ++p;
    else if (!digits())
        return false;
    if (p < end && *p == '.' && (++p, !digits()))
        return false;
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!digits())
            return false;
    }
    return p == end;
}

// True when the library refuses the number text alone as too big: an exponent
// past 308 (less the fraction's digits) or more than 308 integer digits, which
// it will not hand over even as text. Only long texts and exponents of three
// digits or more are asked about.
bool IsNumberTooBigForTheParser(const char* text, size_t length, JsonAllocator& allocator)
{
    const char* exponent = static_cast<const char*>(memchr(text, 'e', length));
    if (exponent == nullptr)
        exponent = static_cast<const char*>(memchr(text, 'E', length));
    const size_t exponentLength = exponent != nullptr ? length - static_cast<size_t>(exponent - text) : 0;
    if ((length < kOverlongRunLength && exponentLength < 4) || !IsJsonNumberText(text, length))
        return false;
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> reader(&allocator);
    rapidjson::BaseReaderHandler<rapidjson::UTF8<>> ignore;
    JsonTextStream stream(text, length);
    return reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, ignore).Code() == rapidjson::kParseErrorNumberTooBig;
}

// Which of 16 bytes are number characters (digits, signs, points and exponent
// marks) and which are exponent marks, one bit each, the first byte lowest.
#if defined(__SSE2__)
void NumberCharMasks(const char* block, uint32_t& numbers, uint32_t& exponents)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
    const __m128i marks = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'));
    const __m128i signs = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
    numbers = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(digits, marks), signs)));
    exponents = static_cast<uint32_t>(_mm_movemask_epi8(marks));
}
#else
void NumberCharMasks(const char* block, uint32_t& numbers, uint32_t& exponents)
{
    numbers = 0;
    exponents = 0;
    for (uint32_t i = 0; i < 16; ++i)
    {
        const char c = block[i];
        const bool mark = c == 'e' || c == 'E';
        if (mark || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
            numbers |= 1u << i;
        if (mark)
            exponents |= 1u << i;
    }
}
#endif

// A quick look, before a parse in the caller's text, for what could be a number
// the library refuses: a run of kOverlongRunLength number characters, or an
// exponent mark followed by three of them (every number SpellOverlongNumbers
// asks the library about has one or the other). Strings are not skipped, so a
// match inside one only costs a copy of the text. Sixteen bytes at a time.
bool MayHoldOverlongNumber(const char* text, size_t length)
{
    size_t run = 0;
    uint32_t numbers = 0;
    uint32_t exponents = 0;
    for (size_t at = 0; at < length; at += 16)
    {
        uint32_t nextNumbers;
        uint32_t nextExponents;
        if (length - at >= 16)
            NumberCharMasks(text + at, nextNumbers, nextExponents);
        else
        {
            // The tail padded with bytes that are no number characters.
            char tail[16] = {};
            memcpy(tail, text + at, length - at);
            NumberCharMasks(tail, nextNumbers, nextExponents);
        }
        // The previous block's marks, with the first bytes of this one.
        const uint32_t following = numbers | (nextNumbers << 16);
        if ((exponents & (following >> 1) & (following >> 2) & (following >> 3)) != 0)
            return true;
        // A run from the previous blocks goes on through this one's first bytes.
        const uint16_t block = static_cast<uint16_t>(nextNumbers);
        run += static_cast<size_t>(std::countr_one(block));
        if (run >= kOverlongRunLength)
            return true;
        if (block != 0xFFFF)
            run = static_cast<size_t>(std::countl_one(block));
        numbers = nextNumbers;
        exponents = nextExponents;
    }
    return (exponents & (numbers >> 1) & (numbers >> 2) & (numbers >> 3)) != 0;
}

// Every number the library refuses as too big, spelled so that it takes it
// and JsonNumberToDocument reads the same value: the shortest text of the
// correctly rounded double, or 10e308 (still infinite) beyond the range. False
// when there is none.
bool SpellOverlongNumbers(const char* text, size_t length, JsonAllocator& allocator, std::string& out)
{
    const auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; };
    bool found = false;
    size_t copied = 0;
    for (size_t i = 0; i < length;)
    {
        const char c = text[i++];
        if (c == '"')
        {
            // To the closing quote: the next one behind an even run of backslashes.
            for (;;)
            {
                const char* quote = static_cast<const char*>(memchr(text + i, '"', length - i));
                if (quote == nullptr)
                {
                    i = length;
                    break;
                }
                size_t backslashes = 0;
                while (quote - backslashes > text + i && quote[-1 - static_cast<ptrdiff_t>(backslashes)] == '\\')
                    ++backslashes;
                i = static_cast<size_t>(quote - text) + 1;
                if (backslashes % 2 == 0)
                    break;
            }
            continue;
        }
        if (c != '-' && (c < '0' || c > '9'))
            continue;
        const size_t start = i - 1;
        while (i < length && isNumberChar(text[i]))
            ++i;
        if (!IsNumberTooBigForTheParser(text + start, i - start, allocator))
            continue;
        found = true;
        out.append(text + copied, start - copied);
        copied = i;
        const double value = JsonTextToDouble(std::string(text + start, i - start).c_str());
        if (std::isinf(value))
        {
            out.append(value < 0 ? "-10e308" : "10e308");
            continue;
        }
        char shortest[32];
        const std::to_chars_result written = std::to_chars(shortest, shortest + sizeof(shortest), value);
        out.append(shortest, written.ptr);
    }
    if (found)
        out.append(text + copied, length - copied);
    return found;
}

// Most documents fit the first block: their nodes, the two parse stacks and
// the copy of a text parsed copying.
size_t JsonArenaSizeFor(size_t textLength)
{
    return 2 * textLength + 2 * kJsonParseStackBytes;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

uint64_t GetJsonRefusedTextCount()
{
    return s_JsonRefusedTexts.load(std::memory_order_relaxed);
}

JsonReadTransfer::JsonReadTransfer(const char* text, uint32_t flags, MemoryLabel arrayLabel, bool inPlace)
    : JsonReadTransfer(text, text != nullptr ? strlen(text) : 0, flags, arrayLabel, inPlace)
{
}

JsonReadTransfer::JsonReadTransfer(const char* text, size_t length, uint32_t flags, MemoryLabel arrayLabel, bool inPlace)
    : m_Flags(flags), m_ArrayLabel(arrayLabel), m_Version(0), m_CurrentTypeName(nullptr), m_DidReadLastProperty(false),
      m_CurrentNode(nullptr), m_MetaFlags(MemLabel::TempAlloc), m_ArrayCursor(0), m_OwnRenames(nullptr), m_Arena(JsonArenaSizeFor(length)),
      m_Allocator(&m_Arena), m_Document(&m_Allocator, kJsonParseStackBytes, &m_Allocator)
{
    // The meta-flag stack starts in the arena's block, as memory the array does
    // not own: it takes a block of its own only when reads nest deeper.
    auto* const entries = static_cast<MetaFlagEntry*>(m_Arena.Allocate(kJsonMetaFlagReserve * sizeof(MetaFlagEntry)));
    m_MetaFlags.assign_external(entries, entries + kJsonMetaFlagReserve);
    m_MetaFlags.resize(0);
    m_MetaFlags.push_back(MetaFlagEntry{-1, 0});
    Parse(text, length, inPlace);
    m_CurrentNode = &m_Document;
}

void JsonReadTransfer::Parse(const char* text, size_t length, bool inPlace)
{
    if (text != nullptr && ParseText(text, length, inPlace))
        return;
    m_Document.SetNull();
    s_JsonRefusedTexts.fetch_add(1, std::memory_order_relaxed);
}

bool JsonReadTransfer::ParseText(const char* text, size_t length, bool inPlace)
{
    // Numbers past the double range (or with more digits than it) are valid
    // JSON that the library refuses: spelled in its range, the text is parsed
    // again. A parse in the caller's text has changed it by then, so a text
    // that may hold such a number is parsed in a copy instead.
    const bool inCallersText = inPlace && !MayHoldOverlongNumber(text, length);
    JsonParseRun run{inCallersText ? const_cast<char*>(text) : CopyToArena(text, length), length, &m_Allocator};
    m_Document.Populate(run);
    if (run.parsed)
        return true;
    if (run.error != rapidjson::kParseErrorNumberTooBig || inCallersText)
        return false;
    std::string spelled;
    if (!SpellOverlongNumbers(text, length, m_Allocator, spelled))
        return false;
    JsonParseRun again{CopyToArena(spelled.data(), spelled.size()), spelled.size(), &m_Allocator};
    m_Document.Populate(again);
    return again.parsed;
}

char* JsonReadTransfer::CopyToArena(const char* text, size_t length)
{
    char* const copy = static_cast<char*>(m_Arena.Allocate(length));
    memcpy(copy, text, length);
    return copy;
}

JsonNode* JsonReadTransfer::Lookup(JsonNode* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        const size_t length = strlen(name);
        // Indexed rather than iterator-compared: the library's iterator comparisons are ambiguous under C++20.
        for (rapidjson::SizeType i = 0, count = node->MemberCount(); i < count; ++i)
        {
            auto& member = node->MemberBegin()[i];
            if (member.name.GetStringLength() != length)
                continue;
            // The last byte first: the names of one record often share their beginnings.
            const char* const memberName = member.name.GetString();
            if (length == 0 || (memberName[length - 1] == name[length - 1] && memcmp(memberName, name, length - 1) == 0))
                return &member.value;
        }
        return nullptr;
    }
    if (node->IsArray())
    {
        // Past the last element nothing is handed out and the cursor stays.
        if (m_ArrayCursor >= node->Size())
            return nullptr;
        return &(*node)[m_ArrayCursor++];
    }
    return nullptr;
}

JsonNode* JsonReadTransfer::FindMember(JsonNode* node, const char* name)
{
    if (JsonNode* found = Lookup(node, name))
        return found;
    if (m_CurrentTypeName == nullptr || name == nullptr)
        return nullptr;
    const FieldRenameMap* const tables[] = {m_OwnRenames, GetFieldRenameTable()};
    for (const FieldRenameMap* table : tables)
    {
        if (const OldFieldNameSet* oldNames = FieldRenameTable::FindOldNames(table, m_CurrentTypeName, name))
        {
            for (const char* oldName : *oldNames)
            {
                if (JsonNode* found = Lookup(node, oldName))
                    return found;
            }
        }
    }
    return nullptr;
}

int32_t JsonReadTransfer::GetSerializedVersion()
{
    MetaFlagEntry& entry = m_MetaFlags.back();
    if (entry.version != -1)
        return entry.version;
    const JsonNode* node = Lookup(m_CurrentNode, "serializedVersion");
    entry.version = node != nullptr ? static_cast<int32_t>(ReadIntegerBits(*node, false, false)) : 1;
    return entry.version;
}

void JsonReadTransfer::LogUnexpectedNodeType()
{
    LogMessage("Unexpected node type.", 0, "", 0, kLogModeError);
}

bool JsonReadTransfer::ReadBool(const JsonNode& node) const
{
    if (node.IsBool())
        return node.GetBool();
    // The whole string: "true" followed by a NUL and more is not "true".
    if (node.IsString())
        return node.GetStringLength() == 4 && StrNICmp(node.GetString(), "true", 4) == 0;
    if (node.IsNumber())
        return node.GetDouble() != 0.0;
    return false;
}

// Integers of 32 bits or fewer: the value's bits, cut by the caller to its width.
uint32_t JsonReadTransfer::ReadIntegerBits(const JsonNode& node, bool isUnsigned, bool isByte) const
{
    if (isByte && node.IsBool() && (GetMetaFlags() & kJsonMetaFlagBool) != 0)
        return node.GetBool() ? 1 : 0;
    if (isUnsigned ? node.IsUint() : node.IsInt())
        return isUnsigned ? node.GetUint() : static_cast<uint32_t>(node.GetInt());
    if (node.IsNumber())
        return korva::SaturateToUInt32(node.GetDouble());
    if (node.IsString())
        return static_cast<uint32_t>(static_cast<uint64_t>(StringToInt64(node.GetString())));
    return 0;
}

// A node of another kind (or a malformed hexadecimal text) leaves the value.
void JsonReadTransfer::ReadInt64(const JsonNode& node, void* data, bool isUnsigned) const
{
    if ((GetMetaFlags() & kJsonMetaFlagHex64) != 0)
    {
        if (!node.IsString() || node.GetStringLength() < kJsonHexDigits)
            return;
        const char* text = node.GetString();
        for (size_t i = 0; i < kJsonHexDigits; ++i)
        {
            if (!IsHexDigit(text[i]))
                return;
        }
        HexStringToBytes(text, sizeof(uint64_t), data);
        return;
    }
    if (isUnsigned && node.IsUint64())
    {
        const uint64_t value = node.GetUint64();
        memcpy(data, &value, sizeof(value));
    }
    else if (!isUnsigned && node.IsInt64())
    {
        const int64_t value = node.GetInt64();
        memcpy(data, &value, sizeof(value));
    }
}

float JsonReadTransfer::ReadFloat(const JsonNode& node) const
{
    if (node.IsNumber())
        return korva::NarrowToFloat(node.GetDouble());
    if (node.IsString())
        return StringToFloatSimple(node.GetString());
    return 0.0f;
}

double JsonReadTransfer::ReadDouble(const JsonNode& node) const
{
    if (node.IsNumber())
        return node.GetDouble();
    if (node.IsString())
        return StringToFloatSimple(node.GetString());
    return 0.0;
}

void JsonReadTransfer::ReadText(const JsonNode& node, char (&buffer)[kNumberTextCapacity], const char*& text, size_t& length) const
{
    text = buffer;
    int written = 0;
    if (node.IsString())
    {
        text = node.GetString();
        length = node.GetStringLength();
        return;
    }
    if (node.IsBool())
        written = snprintf(buffer, sizeof(buffer), "%s", node.GetBool() ? "true" : "false");
    else if (node.IsInt())
        written = snprintf(buffer, sizeof(buffer), "%i", node.GetInt());
    else if (node.IsUint())
        written = snprintf(buffer, sizeof(buffer), "%u", node.GetUint());
    else if (node.IsInt64())
        written = snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(node.GetInt64()));
    else if (node.IsUint64())
        written = snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node.GetUint64()));
    else if (node.IsNumber())
        written = snprintf(buffer, sizeof(buffer), "%f", node.GetDouble());
    length = written > 0 ? static_cast<size_t>(written) : 0;
}

// "m_FileID" and "m_PathID" of the current node: the instance ID and a dropped
// path, or with file identifiers the pair the persistent manager resolves.
void JsonReadTransfer::ReadReference(InstanceID& instanceID)
{
    FileIDAndPathID reference;
    TransferSInt32(reference.fileID, "m_FileID", kMetaFlagHidden);
    TransferSInt64(reference.pathID, "m_PathID", kMetaFlagHidden);
    if ((m_Flags & kTransferFileIdentifiers) != 0)
        FileIDAndPathIDToInstanceID(reference, instanceID);
    else
        instanceID = reference.fileID;
}

void JsonReadTransfer::TransferInstanceIDReference(InstanceID& data, const char* name, const char* typeName, uint32_t metaFlags)
{
    TransferMember(name, metaFlags, typeName,
                   [&](JsonNode&)
                   {
                       InstanceID instanceID = 0;
                       TransferSInt32(instanceID, "instanceID");
                       data = instanceID;
                   });
}
