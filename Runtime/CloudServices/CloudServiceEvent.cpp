#include "Runtime/CloudServices/CloudServiceEvent.h"

#include <rapidjson/allocators.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Runtime/JSON/JsonWriteTransfer.h"

namespace KorvaEngine::CloudWebService
{
namespace
{
// An event's document: two objects' member arrays and its strings.
constexpr size_t kJsonEventArenaSize = 2048;
// "prefix.name.vN", or "name.vN" without a prefix, each part up to its first
// NUL; built on the stack, as events are serialized one by one as they come.
void TransferVersionedType(JsonWriteTransfer& transfer, const char* prefix, const EngineString& name, uint32_t version)
{
    char digits[10];
    const size_t digitCount = static_cast<size_t>(std::to_chars(digits, digits + sizeof(digits), version).ptr - digits);
    const size_t prefixLength = prefix != nullptr ? strlen(prefix) : 0;
    const size_t nameLength = strlen(name.c_str());
    const size_t length = (prefix != nullptr ? prefixLength + 1 : 0) + nameLength + 2 + digitCount;
    char local[128];
    EngineString longer;
    char* text = local;
    if (length > sizeof(local))
    {
        longer.resize(length);
        text = longer.data();
    }
    char* at = text;
    if (prefix != nullptr)
    {
        at = std::copy_n(prefix, prefixLength, at);
        *at++ = '.';
    }
    at = std::copy_n(name.c_str(), nameLength, at);
    *at++ = '.';
    *at++ = 'v';
    std::copy_n(digits, digitCount, at);
    transfer.TransferMember(
        "type", 0, [&](JsonNode& node) { node.SetString(text, static_cast<rapidjson::SizeType>(length), transfer.GetAllocator()); });
}
} // namespace

void CloudServiceEvent::Transfer(JsonWriteTransfer& transfer)
{
    transfer.TransferSInt64(m_Timestamp, "ts");
}

void CloudServiceEvent::ToJson(EngineString& out, uint32_t version, const char* prefix)
{
    // The document's pieces come from one arena block, given back at once.
    JsonArena arena(kJsonEventArenaSize);
    JsonWriteTransfer transfer(0, nullptr, &arena);
    if (version != 0)
    {
        TransferVersionedType(transfer, prefix, m_Name, version);
        transfer.TransferMember("msg", 0, [&](JsonNode&) { Transfer(transfer); });
    }
    else
    {
        transfer.TransferString(m_Name, "type");
        Transfer(transfer);
    }
    // The transfer's compact print, with the text and the writer's nesting
    // stack on this stack while they fit (an event's line does).
    using Pool = rapidjson::MemoryPoolAllocator<JsonAllocator>;
    JsonAllocator overflow;
    alignas(16) char scratch[2048];
    Pool pool(scratch, sizeof(scratch), sizeof(scratch), &overflow);
    rapidjson::GenericStringBuffer<rapidjson::UTF8<>, Pool> text(&pool);
    rapidjson::Writer<decltype(text), rapidjson::UTF8<>, rapidjson::UTF8<>, Pool> writer(text, &pool);
    transfer.GetRoot().Accept(writer);
    out.assign(text.GetString(), text.GetSize());
}
} // namespace KorvaEngine::CloudWebService
