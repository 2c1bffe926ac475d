#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Settings/StoredHash128.h"

// Stored forms of values the settings managers keep, for every transfer kind.
namespace StoredSettings
{
// A class by its class identifier, one 4-byte node of type "Type*"; -1 for none.
struct ClassIdentifier
{
    static const char* GetTypeString() { return "Type*"; }

    int32_t classID = -1;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferBasicData(classID); }
};

// A map entry whose value is a hash: "first" the key, "second" the hash.
template <class Key> struct HashPair
{
    static const char* GetTypeString() { return "pair"; }

    Key first;
    Hash128Bytes second;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
using ClassHashPair = HashPair<ClassIdentifier>;
using HashHashPair = HashPair<Hash128Bytes>;

// A sorted map kept as a vector of pairs, stored as a "map": a count, then the pairs.
template <class Pair> struct PairMap
{
    static const char* GetTypeString() { return "map"; }

    std::vector<Pair> pairs;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, kNoTransferMetaFlags);
    }
};

struct Vector2fFields
{
    static const char* GetTypeString() { return "Vector2f"; }

    Vector2f value;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};
} // namespace StoredSettings

// Stored counts of pairs are checked against the bytes each pair takes: the
// key's (4 for a class identifier, 16 for a hash) and the hash's 16.
template <class Key> struct SerializeTraits<StoredSettings::HashPair<Key>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = (std::is_same_v<Key, StoredSettings::ClassIdentifier> ? 4 : 16) + 16;

    template <class TransferFunction> static void Transfer(StoredSettings::HashPair<Key>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
