#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/GUID.h"

// How each type is transferred, by every transfer kind. A serialisable class or
// struct declares a static GetTypeString and a Transfer template:
//
//     static const char* GetTypeString() { return "MyStruct"; }
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
//
// and visits its fields in code order with transfer.Transfer(field, "m_Name").
// The field order, names, type names, meta flags and explicit Align calls are the
// stored format; streams never align by themselves.
//
// Each trait gives the type name used in type trees, whether the type is a basic
// value (one node with a byte size), whether arrays of it may be copied as raw
// bytes, and the fewest bytes one stored value takes (a stored element count is
// checked against it before anything is allocated).
template <class T, class Enable = void> struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 1;

    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

namespace SerializeDetail
{
template <class T> struct BasicTypeName;
template <> struct BasicTypeName<bool>
{
    static const char* Get() { return "bool"; }
};
template <> struct BasicTypeName<char>
{
    static const char* Get() { return "char"; }
};
template <> struct BasicTypeName<int8_t>
{
    static const char* Get() { return "SInt8"; }
};
template <> struct BasicTypeName<uint8_t>
{
    static const char* Get() { return "UInt8"; }
};
template <> struct BasicTypeName<int16_t>
{
    static const char* Get() { return "SInt16"; }
};
template <> struct BasicTypeName<uint16_t>
{
    static const char* Get() { return "UInt16"; }
};
template <> struct BasicTypeName<int32_t>
{
    static const char* Get() { return "int"; }
};
template <> struct BasicTypeName<uint32_t>
{
    static const char* Get() { return "unsigned int"; }
};
template <> struct BasicTypeName<int64_t>
{
    static const char* Get() { return "SInt64"; }
};
template <> struct BasicTypeName<uint64_t>
{
    static const char* Get() { return "UInt64"; }
};
template <> struct BasicTypeName<float>
{
    static const char* Get() { return "float"; }
};
template <> struct BasicTypeName<double>
{
    static const char* Get() { return "double"; }
};

template <class T, class = void> struct HasBasicTypeName : std::false_type
{
};
template <class T> struct HasBasicTypeName<T, std::void_t<decltype(BasicTypeName<T>::Get())>> : std::true_type
{
};

// The element of an associative container as a transfer visits it (keys not const).
template <class C, class = void> struct StoredElement
{
    using Type = typename C::value_type;
};
template <class C> struct StoredElement<C, std::void_t<typename C::mapped_type>>
{
    using Type = std::pair<typename C::key_type, typename C::mapped_type>;
};
} // namespace SerializeDetail

// Basic values: one node, stored in their own width. bool is stored as one byte
// and read back as "not zero", so no stored byte can make an invalid bool.
template <class T> struct SerializeTraits<T, std::enable_if_t<SerializeDetail::HasBasicTypeName<T>::value>>
{
    static const char* GetTypeString() { return SerializeDetail::BasicTypeName<T>::Get(); }
    static constexpr bool kIsBasicType = true;
    static constexpr bool kIsPlainBytes = !std::is_same_v<T, bool>;
    static constexpr uint64_t kMinimumStoredSize = sizeof(T);

    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

// Arrays: "vector" > "Array" > "size" and "data".
template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
{
    static_assert(!std::is_same_v<T, bool>, "vector<bool> has no element storage to transfer");
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};

template <class T> struct SerializeTraits<dynamic_array<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(dynamic_array<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};

// Strings: "string" > "Array" (hidden) > "size" and "data" ("char"), aligned after.
template <class Traits, class Allocator> struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(std::basic_string<char, Traits, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaFlagHidden);
        transfer.Align();
    }
};

template <class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = SerializeTraits<First>::kMinimumStoredSize + SerializeTraits<Second>::kMinimumStoredSize;

    template <class TransferFunction> static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Maps and sets: "map" or "set" > "Array" > "size" and "data" (a "pair" for maps),
// in the container's order.
template <class Key, class Value, class Compare, class Allocator> struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(std::map<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

// Equal keys are stored in container order, and a read appends each pair after
// those with an equal key, so their order survives a round trip.
template <class Key, class Value, class Compare, class Allocator> struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(std::multimap<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

template <class Key, class Compare, class Allocator> struct SerializeTraits<std::set<Key, Compare, Allocator>>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;

    template <class TransferFunction> static void Transfer(std::set<Key, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

// Object references: "PPtr<" class name ">" > "m_FileID" ("int") and "m_PathID"
// ("SInt64"), 12 bytes.
template <class T> struct SerializeTraits<PPtr<T>>
{
    // The class name is known once the class registered; each thread keeps the
    // text of each reference type in its own buffer.
    static const char* GetTypeString()
    {
        static thread_local char s_Name[128];
        snprintf(s_Name, sizeof(s_Name), "PPtr<%s>", T::GetClassRecordStatic().className);
        return s_Name;
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 12;

    template <class TransferFunction> static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        InstanceID instanceID = data.GetInstanceID();
        transfer.TransferPPtr(instanceID);
        data.SetInstanceID(instanceID);
    }
};

// A reference stored under the type name of its class, which may not be built
// yet: Named::kTypeName ("PPtr<" name ">") with the two parts every reference
// has, 12 bytes, so stored counts of them are checked against that.
template <class Named> struct StoredReference
{
    InstanceID instanceID = 0;

    static const char* GetTypeString() { return Named::kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

template <class Named> struct SerializeTraits<StoredReference<Named>>
{
    static const char* GetTypeString() { return Named::kTypeName; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 12;

    template <class TransferFunction> static void Transfer(StoredReference<Named>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// GUIDs: four "unsigned int", data[0] first.
template <> struct SerializeTraits<GUID>
{
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 16;

    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

// Transfers a member under its own name: KORVA_TRANSFER(m_Speed).
#define KORVA_TRANSFER(field) transfer.Transfer(field, #field)
#define KORVA_TRANSFER_WITH_FLAGS(field, metaFlags) transfer.Transfer(field, #field, metaFlags)
