#include "Runtime/JSON/JsonReadTransfer.h"

#include <atomic>
#include <cstdio>
#include <cstring>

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

// A surrogate code point as UTF-8 (ED A0..BF ..): only an escape can make one,
// since the raw text is validated.
bool HasEncodedSurrogate(const char* text, rapidjson::SizeType length)
{
    const char* const end = text + length;
    for (const char* p = text; (p = static_cast<const char*>(memchr(p, '\xED', static_cast<size_t>(end - p)))) != nullptr; ++p)
    {
        if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0)
            return true;
    }
    return false;
}

// Hands the parser's events to the document, refusing nesting past the limit
// and strings that hold surrogates.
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
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return !HasEncodedSurrogate(text, length) && m_Document.String(text, length, copy);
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
// space after the value; UTF-8 checked; an explicit stack instead of recursion.
constexpr unsigned kJsonParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

struct JsonParseRun
{
    const char* text;
    bool inPlace;
    JsonAllocator* allocator;
    bool parsed = false;

    bool operator()(JsonDocument& document)
    {
        rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> reader(allocator);
        JsonLimitedHandler handler(document);
        if (inPlace)
        {
            rapidjson::GenericInsituStringStream<rapidjson::UTF8<>> stream(const_cast<char*>(text));
            parsed = !reader.Parse<kJsonParseFlags | rapidjson::kParseInsituFlag>(stream, handler).IsError();
        }
        else
        {
            rapidjson::GenericStringStream<rapidjson::UTF8<>> stream(text);
            parsed = !reader.Parse<kJsonParseFlags>(stream, handler).IsError();
        }
        return parsed;
    }
};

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
    : m_Flags(flags), m_ArrayLabel(arrayLabel), m_Version(0), m_CurrentTypeName(nullptr), m_DidReadLastProperty(false),
      m_CurrentNode(nullptr), m_MetaFlags(MemLabel::TempAlloc), m_IndexStack(MemLabel::TempAlloc), m_OwnRenames(nullptr),
      m_Document(&m_Allocator, kJsonParseStackBytes, &m_Allocator)
{
    m_MetaFlags.reserve(kJsonMetaFlagReserve);
    m_MetaFlags.push_back(MetaFlagEntry{-1, 0});
    m_IndexStack.push_back(0);
    Parse(text, inPlace);
    m_CurrentNode = &m_Document;
}

void JsonReadTransfer::Parse(const char* text, bool inPlace)
{
    if (text != nullptr)
    {
        JsonParseRun run{text, inPlace, &m_Allocator};
        m_Document.Populate(run);
        if (run.parsed)
            return;
    }
    m_Document.SetNull();
    s_JsonRefusedTexts.fetch_add(1, std::memory_order_relaxed);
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
            if (member.name.GetStringLength() == length && memcmp(member.name.GetString(), name, length) == 0)
                return &member.value;
        }
        return nullptr;
    }
    if (node->IsArray())
    {
        // Past the last element nothing is handed out and the cursor stays.
        uint32_t& cursor = m_IndexStack.back();
        if (cursor >= node->Size())
            return nullptr;
        return &(*node)[cursor++];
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
    if (node.IsString())
        return StrICmp(node.GetString(), "true") == 0;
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
