/*
 * Builds a JSON document in memory from a series of transfer calls, then prints it as text. The
 * constructor makes the root object the current node, and values are added under the current node
 * as the calls arrive. Nodes and copied strings draw on the transfer's one allocator, so they are
 * valid only as long as it is. Printing leaves the document unchanged and can be repeated.
 */
#include "Runtime/JSON/JsonWriteTransfer.h"

#include <cmath>
#include <cstdio>

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/NumberConversion.h"

namespace
{
constexpr size_t kJsonWriteMetaFlagReserve = 64;
constexpr int kJsonPrettyIndent = 4;
} // namespace

JsonWriteTransfer::JsonWriteTransfer(uint32_t flags, void* userData, JsonArena* arena)
    : m_Flags(flags), m_MetaFlags(MemLabel::TempAlloc), m_CurrentNode(nullptr), m_UserData(userData), m_Allocator(arena),
      m_Document(&m_Allocator, 0, &m_Allocator)
{
    m_MetaFlags.reserve(kJsonWriteMetaFlagReserve);
    m_MetaFlags.push_back(0);
    // A new document is null, and AddValue accepts only arrays and objects, so without this the
    // first member would be refused.
    m_Document.SetObject();
    m_CurrentNode = &m_Document;
}

// Leaves node null on every path, since PushBack and AddMember move the value out; callers must
// not read it afterwards. Names are not checked for duplicates: adding one twice gives two
// members.
void JsonWriteTransfer::AddValue(JsonNode& parent, const char* name, JsonNode& node)
{
    if (parent.IsArray())
        parent.PushBack(node, m_Allocator);
    else if (parent.IsObject())
    {
        const char* key = name != nullptr ? name : "";
        JsonNode keyNode(key, static_cast<rapidjson::SizeType>(strlen(key)), m_Allocator);
        parent.AddMember(keyNode, node, m_Allocator);
    }
    else
    {
        LogMessage("Unexpected node type.", 0, "", 0, kLogModeError);
        node.SetNull();
    }
}

void JsonWriteTransfer::SetVersion(int32_t version)
{
    char text[16];
    const int length = snprintf(text, sizeof(text), "%d", version);
    JsonNode node(text, static_cast<rapidjson::SizeType>(length), m_Allocator);
    AddValue(*m_CurrentNode, "serializedVersion", node);
}

void JsonWriteTransfer::SetStringValue(const char* text)
{
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(strlen(text)), m_Allocator);
}

void JsonWriteTransfer::Print(JsonTextBuffer& buffer, bool pretty) const
{
    JsonAllocator allocator;
    if (pretty)
    {
        rapidjson::PrettyWriter<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> writer(buffer, &allocator);
        writer.SetIndent(' ', kJsonPrettyIndent);
        m_Document.Accept(writer);
    }
    else
    {
        rapidjson::Writer<JsonTextBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator> writer(buffer, &allocator);
        m_Document.Accept(writer);
    }
}

void JsonWriteTransfer::WriteInt64(JsonNode& node, const void* data, bool isSigned)
{
    if ((GetMetaFlags() & kJsonMetaFlagHex64) != 0)
    {
        char digits[2 * sizeof(uint64_t)];
        BytesToHex(data, sizeof(uint64_t), digits);
        // The digits have no terminator and live on the stack, so the length is explicit and the
        // allocator makes a copy.
        node.SetString(digits, sizeof(digits), m_Allocator);
        return;
    }
    if (isSigned)
        node.SetInt64(*static_cast<const int64_t*>(data));
    else
        node.SetUint64(*static_cast<const uint64_t*>(data));
}

// The library's writer stops at a NaN or an infinity and leaves the text cut.
void JsonWriteTransfer::WriteDouble(JsonNode& node, double value)
{
    if (std::isfinite(value))
        node.SetDouble(value);
    else
        node.SetNull();
}

void JsonWriteTransfer::WriteReference(InstanceID instanceID)
{
    FileIDAndPathID reference;
    // Without the flag, the instance ID itself is written as "m_FileID". The text does not say
    // which kind it holds, so the reader has to know.
    if ((m_Flags & kTransferFileIdentifiers) != 0)
        InstanceIDToFileIDAndPathID(instanceID, reference);
    else
        reference.fileID = instanceID;
    TransferSInt32(reference.fileID, "m_FileID", kMetaFlagHidden);
    TransferSInt64(reference.pathID, "m_PathID", kMetaFlagHidden);
}

void JsonWriteTransfer::TransferInstanceIDReference(InstanceID data, const char* name, uint32_t metaFlags)
{
    // Writes a nested object such as {"instanceID": 42}; unlike WriteReference, it ignores the
    // file identifier flag.
    TransferMember(name, metaFlags, [&](JsonNode&) { TransferSInt32(data, "instanceID"); });
}
