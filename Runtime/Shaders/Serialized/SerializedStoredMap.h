#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Shaders/Serialized/SerializedRecordTraits.h"
#include "Runtime/Strings/EngineString.h"

class PPtrRemapTransfer;

// A property name stored as its text: "FastPropertyName" of one "name" string.
KORVA_SERIALIZED_RECORD_TRAITS(FastPropertyName, 4);
template <class TransferFunction> void FastPropertyName::Transfer(TransferFunction& transfer)
{
    SerializedShaderDetail::TransferPropertyName(transfer, *this, kStoredFieldName);
}

// The stored form of the engine's maps: "map" > "Array" > "data" of type
// "pair" with "first" and "second", the elements in the order they are
// written. Reads keep the stored order; a converting read marks an element
// whose "first" or "second" is not stored, and the maps built from it skip
// that element.
template <class Key, class Value> struct StoredMapPair
{
    Key first{};
    Value second{};
    bool complete = true;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        {
            const bool hasFirst = transfer.TransferIfStored(first, "first");
            const bool hasSecond = transfer.TransferIfStored(second, "second");
            complete = hasFirst && hasSecond;
        }
        else
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    }
};

template <class Key, class Value> struct SerializeTraits<StoredMapPair<Key, Value>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = SerializeTraits<Key>::kMinimumStoredSize + SerializeTraits<Value>::kMinimumStoredSize;

    template <class TransferFunction> static void Transfer(StoredMapPair<Key, Value>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class Key, class Value> struct StoredMap
{
    std::vector<StoredMapPair<Key, Value>> elements;

    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Remapping goes through the maps' own values, never this copy.
        if constexpr (!std::is_same_v<TransferFunction, PPtrRemapTransfer>)
            transfer.TransferSTLStyleMap(elements, kNoTransferMetaFlags);
    }
};

template <class Key, class Value> struct SerializeTraits<StoredMap<Key, Value>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(StoredMap<Key, Value>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace SerializedShaderDetail
{
// The stored map field; false only when a converting read finds no such field,
// which leaves the caller's map as it was.
template <class TransferFunction, class Key, class Value>
bool TransferStoredMap(TransferFunction& transfer, StoredMap<Key, Value>& stored, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        return transfer.TransferIfStored(stored, name);
    else
    {
        transfer.Transfer(stored, name);
        return true;
    }
}
} // namespace SerializedShaderDetail

// A map of strings in the stored map form: written in the map's (byte-wise)
// key order; a read empties the map first and keeps the first of two equal
// keys. False when a converting read finds no such field (map untouched).
template <class TransferFunction>
bool TransferStringMap(TransferFunction& transfer, std::map<EngineString, EngineString>& map, const char* name)
{
    StoredMap<EngineString, EngineString> stored;
    if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
    {
        stored.elements.reserve(map.size());
        for (const auto& [key, value] : map)
            stored.elements.push_back({key, value, true});
    }
    if (!SerializedShaderDetail::TransferStoredMap(transfer, stored, name))
        return false;
    if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
    {
        map.clear();
        for (StoredMapPair<EngineString, EngineString>& element : stored.elements)
        {
            if (element.complete)
                map.emplace(std::move(element.first), std::move(element.second));
        }
    }
    return true;
}
