#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/JSON/JsonNode.h"
#include "Runtime/JSON/JsonTypeNames.h"
#include "Runtime/JSON/JsonValueForms.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/FieldRenames.h"

// Reads values out of a JSON text by member name. The text is parsed once at
// construction (strict JSON in UTF-8, iteratively, at most kJsonMaxNesting levels
// deep); a text that does not parse reads as an empty document: every member read
// finds nothing and leaves its destination unchanged. Nothing is logged for it.
//
// Every member read follows one protocol (TransferMember): the member is looked up
// in the current node by its name, then by the old names registered for it under
// the current type name; when found, its node becomes the current node and its
// type name the current one, a meta-flag entry (flags ORed with the enclosing
// entry's) is pushed, the node is converted into the destination, and all of it is
// restored afterwards. The found flag tells whether the last member existed. The
// cloud services run the protocol themselves for their own records, so the current
// node, type name, found flag, meta-flag stack and flags are open to them.
//
// One thread at a time; the transfer lives for one pass over one text.
class JsonReadTransfer
{
public:
    struct MetaFlagEntry
    {
        // -1 until GetSerializedVersion looked the member's version up.
        int32_t version;
        uint32_t metaFlags;
    };

    // With inPlace the text must be writable and outlive the transfer: the
    // document's strings point into it (unless it may hold a number past the
    // double range, which is parsed in a copy). Otherwise the transfer parses a
    // copy of its own, made in one piece. The caller caps the text's size (it is
    // outside input). The text is its length's bytes: a NUL byte among them
    // makes it invalid JSON, and nothing past them is read.
    JsonReadTransfer(const char* text, size_t length, uint32_t flags, MemoryLabel arrayLabel, bool inPlace);
    // A NUL-terminated text.
    JsonReadTransfer(const char* text, uint32_t flags, MemoryLabel arrayLabel, bool inPlace);
    ~JsonReadTransfer() = default;
    JsonReadTransfer(const JsonReadTransfer&) = delete;
    JsonReadTransfer& operator=(const JsonReadTransfer&) = delete;

    // The member's node: the name, then the old names of the current type name
    // (own table first, then the global one). In an array node the next element.
    JsonNode* FindMember(JsonNode* node, const char* name);
    // The name alone, in the current node.
    JsonNode* GetMember(const char* name) { return Lookup(m_CurrentNode, name); }

    // The current member's "serializedVersion" (1 without one), looked up once
    // per member.
    int32_t GetSerializedVersion();
    void SetVersion(int32_t version) { m_Version = version; }
    int32_t GetExpectedVersion() const { return m_Version; }

    void TransferSInt8(int8_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt8(uint8_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt16(int16_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt16(uint16_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt32(int32_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt32(uint32_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferSInt64(int64_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferUInt64(uint64_t& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferFloat(float& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferDouble(double& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferBool(bool& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    template <class String> void TransferString(String& data, const char* name, uint32_t metaFlags = 0)
    {
        static_assert(JsonDetail::IsString<String>::value);
        Transfer(data, name, metaFlags);
    }
    void TransferColorRGBA(ColorRGBA32& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    void TransferVector3(Vector3f& data, const char* name, uint32_t metaFlags = 0) { Transfer(data, name, metaFlags); }
    // A dynamic_array or vector of any element Transfer takes. Null empties it, an
    // array node resizes it to its length (an array without storage first takes
    // the array label); another node logs "Unexpected node type." and leaves it.
    template <class Array> void TransferArray(Array& data, const char* name, uint32_t metaFlags = 0)
    {
        static_assert(JsonDetail::IsArray<Array>::value);
        Transfer(data, name, metaFlags);
    }
    // An object {"instanceID": n}: n, or 0 when the member has no "instanceID".
    void TransferInstanceIDReference(InstanceID& data, const char* name, const char* typeName, uint32_t metaFlags = 0);

    // Any value: numbers, strings, arrays, references and classes with a Transfer.
    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferMember(name, metaFlags, JsonDetail::TypeNameOf<T>(), [&](JsonNode& node) { ReadNode(node, data); });
    }

    // The member read protocol; body(node) converts the found node.
    template <class Body> void TransferMember(const char* name, uint32_t metaFlags, const char* typeName, Body&& body)
    {
        m_DidReadLastProperty = false;
        if ((metaFlags & kJsonMetaFlagSkip) != 0 && (m_Flags & kJsonTransferSkipFlagged) != 0)
            return;
        if (name != nullptr && (m_CurrentNode == nullptr || !m_CurrentNode->IsObject()))
            return;
        JsonNode* const keptNode = m_CurrentNode;
        const char* const keptTypeName = m_CurrentTypeName;
        JsonNode* const node = FindMember(m_CurrentNode, name);
        m_CurrentNode = node;
        m_CurrentTypeName = typeName;
        if (node != nullptr)
        {
            PushMetaFlag(metaFlags);
            body(*node);
            PopMetaFlag();
            m_DidReadLastProperty = true;
        }
        m_CurrentNode = keptNode;
        m_CurrentTypeName = keptTypeName;
    }

    // The conversion of one node into a value (the member's own conversion, as
    // for an array element: no meta-flag entry of its own).
    template <class T> void ReadNode(JsonNode& node, T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
            data = ReadBool(node);
        else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
            data = static_cast<T>(ReadIntegerBits(node, std::is_unsigned_v<T>, sizeof(T) == 1 && std::is_unsigned_v<T>));
        else if constexpr (std::is_integral_v<T>)
            ReadInt64(node, &data, std::is_unsigned_v<T>);
        else if constexpr (std::is_same_v<T, float>)
            data = ReadFloat(node);
        else if constexpr (std::is_same_v<T, double>)
            data = ReadDouble(node);
        else if constexpr (JsonDetail::IsString<T>::value)
        {
            const char* text;
            size_t length;
            char buffer[kNumberTextCapacity];
            ReadText(node, buffer, text, length);
            data.assign(text, length);
        }
        else if constexpr (JsonDetail::IsArray<T>::value)
            ReadArrayNode(node, data, true);
        else if constexpr (JsonDetail::IsPPtr<T>::value)
        {
            InstanceID instanceID = 0;
            ReadReference(instanceID);
            data.SetInstanceID(instanceID);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    // The elements of an array node; adoptLabel gives an array without storage
    // the transfer's array label first.
    template <class Array> void ReadArrayNode(JsonNode& node, Array& data, bool adoptLabel)
    {
        using Element = typename Array::value_type;
        if (node.IsNull())
        {
            data.resize(0);
            return;
        }
        if (!node.IsArray())
        {
            LogUnexpectedNodeType();
            return;
        }
        const size_t count = node.Size();
        if constexpr (JsonDetail::IsDynamicArray<Array>::value)
        {
            if (adoptLabel && data.capacity() == 0)
                data = Array(m_ArrayLabel);
        }
        data.resize(count);
        if (data.size() != count)
            return;
        JsonNode* const keptNode = m_CurrentNode;
        const char* const keptTypeName = m_CurrentTypeName;
        for (size_t i = 0; i < count; ++i)
        {
            JsonNode& element = node[static_cast<rapidjson::SizeType>(i)];
            m_CurrentNode = &element;
            m_CurrentTypeName = JsonDetail::TypeNameOf<Element>();
            ReadNode(element, data[i]);
        }
        m_CurrentNode = keptNode;
        m_CurrentTypeName = keptTypeName;
    }

    bool DidReadLastProperty() const { return m_DidReadLastProperty; }
    void SetDidReadLastProperty(bool found) { m_DidReadLastProperty = found; }
    JsonNode* GetCurrentNode() const { return m_CurrentNode; }
    void SetCurrentNode(JsonNode* node) { m_CurrentNode = node; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    void SetCurrentTypeName(const char* typeName) { m_CurrentTypeName = typeName; }
    uint32_t GetFlags() const { return m_Flags; }
    MemoryLabel GetArrayLabel() const { return m_ArrayLabel; }
    // The meta flags in effect: the member's own and those of every enclosing one.
    uint32_t GetMetaFlags() const { return m_MetaFlags.back().metaFlags; }
    void PushMetaFlag(uint32_t metaFlags) { m_MetaFlags.push_back(MetaFlagEntry{-1, metaFlags | GetMetaFlags()}); }
    void PopMetaFlag() { m_MetaFlags.pop_back(); }
    // Old names searched before the global table's; the table must outlive the reads.
    void SetOwnRenameTable(const FieldRenameMap* table) { m_OwnRenames = table; }
    // Null when the text did not parse.
    const JsonNode& GetRoot() const { return m_Document; }

private:
    // "%f" of the largest double is 316 characters.
    static constexpr size_t kNumberTextCapacity = 400;

    void Parse(const char* text, size_t length, bool inPlace);
    bool ParseText(const char* text, size_t length, bool inPlace);
    char* CopyToArena(const char* text, size_t length);
    JsonNode* Lookup(JsonNode* node, const char* name);
    static void LogUnexpectedNodeType();

    bool ReadBool(const JsonNode& node) const;
    uint32_t ReadIntegerBits(const JsonNode& node, bool isUnsigned, bool isByte) const;
    void ReadInt64(const JsonNode& node, void* data, bool isUnsigned) const;
    float ReadFloat(const JsonNode& node) const;
    double ReadDouble(const JsonNode& node) const;
    void ReadText(const JsonNode& node, char (&buffer)[kNumberTextCapacity], const char*& text, size_t& length) const;
    void ReadReference(InstanceID& instanceID);

    uint32_t m_Flags;
    MemoryLabel m_ArrayLabel;
    int32_t m_Version;
    const char* m_CurrentTypeName;
    bool m_DidReadLastProperty;
    JsonNode* m_CurrentNode;
    dynamic_array<MetaFlagEntry> m_MetaFlags;
    // The running position of lookups in array nodes; one for the transfer, never reset.
    uint32_t m_ArrayCursor;
    const FieldRenameMap* m_OwnRenames;
    // The document, its parse stacks and a copied text live in the arena, which
    // outlives them.
    JsonArena m_Arena;
    JsonAllocator m_Allocator;
    JsonDocument m_Document;
};

// Texts refused by a JsonReadTransfer since the process started (they read as
// empty documents and log nothing): for tests and debugging.
uint64_t GetJsonRefusedTextCount();
