#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include <rapidjson/stringbuffer.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/JSON/JsonNode.h"
#include "Runtime/JSON/JsonTypeNames.h"
#include "Runtime/JSON/JsonValueForms.h"
#include "Runtime/Objects/Object.h"

// Builds a JSON document value by value and prints it. The root is an empty
// object; every member write (TransferMember) adds one member to the node current
// at the time: it pushes the member's meta flags (ORed with the enclosing
// entry's), makes a fresh empty object current, lets the value fill it (a number,
// string or boolean replaces it; a composite adds its own members), adds it under
// the name (an array node appends it) and restores the current node and flags.
// A value that is not finite is written as null: the text stays valid JSON.
//
// One thread at a time.
class JsonWriteTransfer
{
public:
    // With an arena, the document's nodes, arrays and strings are cut from it
    // and go with it at once; it must outlive the transfer.
    explicit JsonWriteTransfer(uint32_t flags, void* userData = nullptr, JsonArena* arena = nullptr);
    ~JsonWriteTransfer() = default;
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    void TransferSInt8(const int8_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt8(const uint8_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt16(const int16_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt16(const uint16_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt32(const int32_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt32(const uint32_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt64(const int64_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt64(const uint64_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferFloat(const float& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferDouble(const double& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    // A byte: true when not 0.
    void TransferBool(const uint8_t& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferMember(name, metaFlags, [&](JsonNode& node) { node.SetBool(data != 0); });
    }
    void TransferBool(const bool& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    // Copied up to its first NUL.
    template <class String> void TransferString(const String& data, const char* name, uint32_t metaFlags = 0)
    {
        static_assert(JsonDetail::IsString<String>::value);
        Transfer(data, name, metaFlags);
    }
    void TransferColorRGBA(ColorRGBA32& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    // Elements in index order, each as a member "data" with meta flags 0.
    template <class Array> void TransferArray(Array& data, const char* name, uint32_t metaFlags = 0)
    {
        static_assert(JsonDetail::IsArray<Array>::value);
        Transfer(data, name, metaFlags);
    }
    // An object {"instanceID": n}.
    void TransferInstanceIDReference(InstanceID data, const char* name, uint32_t metaFlags = 0);

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferMember(name, metaFlags, [&](JsonNode& node) { WriteNode(node, data); });
    }

    // The member write protocol; fill(node) makes the fresh node the value.
    template <class Fill> void TransferMember(const char* name, uint32_t metaFlags, Fill&& fill)
    {
        if ((metaFlags & kJsonMetaFlagSkip) != 0 && (m_Flags & kJsonTransferSkipFlagged) != 0)
            return;
        m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
        JsonNode* const parent = m_CurrentNode;
        JsonNode node(rapidjson::kObjectType);
        m_CurrentNode = &node;
        fill(node);
        AddValue(*parent, name, node);
        m_MetaFlags.pop_back();
        m_CurrentNode = parent;
    }

    // Moves node into parent (node becomes null): appended to an array, added
    // after the existing members of an object (a member of the same name stays);
    // into anything else it is dropped with "Unexpected node type.".
    void AddValue(JsonNode& parent, const char* name, JsonNode& node);
    // The member "serializedVersion" as a decimal string, in the current node.
    void SetVersion(int32_t version);
    // The current node becomes a copy of the text.
    void SetStringValue(const char* text);

    // The whole document, compact (no white space) or pretty (4 spaces a level),
    // assigned to out, whose memory label stays.
    template <class String> void OutputToString(String& out, bool pretty) const
    {
        JsonAllocator allocator;
        JsonTextBuffer buffer(&allocator);
        Print(buffer, pretty);
        out.assign(buffer.GetString(), buffer.GetSize());
    }

    uint32_t GetFlags() const { return m_Flags; }
    void* GetUserData() const { return m_UserData; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    void PushMetaFlag(uint32_t metaFlags) { m_MetaFlags.push_back(metaFlags | GetMetaFlags()); }
    void PopMetaFlag() { m_MetaFlags.pop_back(); }
    JsonNode* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(JsonNode* node) { m_CurrentNode = node; }
    JsonAllocator& GetAllocator() { return m_Allocator; }
    const JsonNode& GetRoot() const { return m_Document; }

    template <class T> void WriteNode(JsonNode& node, T& data)
    {
        using Value = std::remove_const_t<T>;
        if constexpr (std::is_same_v<Value, bool>)
            node.SetBool(data);
        else if constexpr (std::is_same_v<Value, uint8_t>)
        {
            if ((GetMetaFlags() & kJsonMetaFlagBool) != 0)
                node.SetBool(data != 0);
            else
                node.SetUint(data);
        }
        else if constexpr (std::is_integral_v<Value> && sizeof(Value) <= 4 && std::is_signed_v<Value>)
            node.SetInt(data);
        else if constexpr (std::is_integral_v<Value> && sizeof(Value) <= 4)
            node.SetUint(data);
        else if constexpr (std::is_integral_v<Value>)
            WriteInt64(node, &data, std::is_signed_v<Value>);
        else if constexpr (std::is_floating_point_v<Value>)
            WriteDouble(node, data);
        else if constexpr (JsonDetail::IsString<Value>::value)
            node.SetString(data.c_str(), static_cast<rapidjson::SizeType>(strlen(data.c_str())), m_Allocator);
        else if constexpr (JsonDetail::IsArray<Value>::value)
        {
            node.SetArray();
            for (auto& element : data)
                Transfer(element, "data", 0);
        }
        else if constexpr (JsonDetail::IsPPtr<Value>::value)
            WriteReference(data.GetInstanceID());
        else
            SerializeTraits<Value>::Transfer(const_cast<Value&>(data), *this);
    }

private:
    using JsonTextBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonAllocator>;

    void Print(JsonTextBuffer& buffer, bool pretty) const;
    void WriteInt64(JsonNode& node, const void* data, bool isSigned);
    static void WriteDouble(JsonNode& node, double value);
    void WriteReference(InstanceID instanceID);

    uint32_t m_Flags;
    dynamic_array<uint32_t> m_MetaFlags;
    JsonNode* m_CurrentNode;
    void* m_UserData;
    JsonAllocator m_Allocator;
    JsonDocument m_Document;
};
