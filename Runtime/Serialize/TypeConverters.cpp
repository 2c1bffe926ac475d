/*
 * Fills and queries the table that lets a converting read turn a stored value of one type into
 * another type. Registration pairs a stored and a wanted type name with an instantiated function
 * template, and a lookup with the same two names returns that function or null. A converter pulls
 * its value from the transfer in the stored width and copies the result to the destination.
 * Clearing the table drops later additions along with the defaults.
 */
#include "Runtime/Serialize/TypeConverters.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/Internal/SerializationMaps.h"

namespace
{
// Stored "bool" is one byte read as an unsigned value.
template <class Stored> using StoredRepresentation = std::conditional_t<std::is_same_v<Stored, bool>, uint8_t, Stored>;

// Signed stored types sign-extend, unsigned ones zero-extend; a narrower wanted
// type keeps the low bits; a wanted bool is "not zero".
template <class Stored, class Wanted> bool ConvertNumber(void* destination, ConvertingReadTransfer& transfer)
{
    // A stored bool goes through uint8_t, so a byte of 2 is read as the number 2: it converts to
    // the int 2 and to the bool true.
    const StoredRepresentation<Stored> stored = transfer.ReadStoredValue<StoredRepresentation<Stored>>();
    Wanted wanted;
    if constexpr (std::is_same_v<Wanted, bool>)
        wanted = stored != 0;
    else
        wanted = static_cast<Wanted>(stored);
    memcpy(destination, &wanted, sizeof(Wanted));
    return true;
}

// A stored class identifier: all bits set means none; an identifier no class
// registered gets the registry's placeholder.
template <class Stored> bool ConvertClassIDToType(void* destination, ConvertingReadTransfer& transfer)
{
    const Stored stored = transfer.ReadStoredValue<Stored>();
    const ClassRecord* record = nullptr;
    // The ~ works on a promoted int, so for uint16_t it gives -1; the cast back makes that 65535,
    // which a stored 0xFFFF can equal. Without the cast the marker would be looked up as class
    // 65535.
    if (stored != static_cast<Stored>(~Stored(0)))
    {
        const int32_t classID = static_cast<int32_t>(stored);
        record = FindClassByClassID(classID);
        if (record == nullptr)
            record = FindOrCreateUnregisteredClass(classID);
    }
    memcpy(destination, &record, sizeof(record));
    return true;
}

// The stored and wanted integer types, by position in these lists.
template <int Kind> struct IntegerOfKind;
template <> struct IntegerOfKind<0>
{
    using Type = uint64_t;
};
template <> struct IntegerOfKind<1>
{
    using Type = int64_t;
};
template <> struct IntegerOfKind<2>
{
    using Type = int32_t;
};
template <> struct IntegerOfKind<3>
{
    using Type = uint32_t;
};
template <> struct IntegerOfKind<4>
{
    using Type = uint16_t;
};
template <> struct IntegerOfKind<5>
{
    using Type = int16_t;
};
template <> struct IntegerOfKind<6>
{
    using Type = uint8_t;
};
template <> struct IntegerOfKind<7>
{
    using Type = int8_t;
};
template <> struct IntegerOfKind<8>
{
    using Type = bool;
};

// Position ties a name to IntegerOfKind: entry 3, "unsigned int", goes with uint32_t. Reordering
// one list alone registers converters that read the wrong width or sign.
constexpr const char* kIntegerNames[] = {"UInt64", "SInt64", "int", "unsigned int", "UInt16", "SInt16", "UInt8", "SInt8", "bool"};

// The fold registers one converter per wanted position, the stored type's own included, so "int"
// to "int" also has an entry.
template <int Stored, int... Wanted> void RegisterFromStored(std::integer_sequence<int, Wanted...>)
{
    (RegisterTypeConverter(kIntegerNames[Stored], kIntegerNames[Wanted],
                           &ConvertNumber<typename IntegerOfKind<Stored>::Type, typename IntegerOfKind<Wanted>::Type>),
     ...);
}
} // namespace

void RegisterTypeConverter(const char* storedTypeName, const char* wantedTypeName, TypeConverter converter)
{
    SerializationMaps::Converters()[SerializationMaps::ConverterKey{storedTypeName, wantedTypeName}] = converter;
}

TypeConverter FindTypeConverter(const char* storedTypeName, const char* wantedTypeName)
{
    const SerializationMaps::ConverterMap& converters = SerializationMaps::Converters();
    const auto found = converters.find(SerializationMaps::ConverterKey{storedTypeName, wantedTypeName});
    return found != converters.end() ? found->second : nullptr;
}

void RegisterDefaultTypeConverters()
{
    RegisterTypeConverter("float", "double", &ConvertNumber<float, double>);
    RegisterTypeConverter("double", "float", &ConvertNumber<double, float>);
    // A float holds 24 significant bits, so larger integers may be rounded: 16777217 becomes
    // 16777216.
    RegisterTypeConverter("int", "float", &ConvertNumber<int32_t, float>);

    // Every stored integer type but "SInt64" to every integer type and "bool".
    using AllWanted = std::make_integer_sequence<int, 9>;
    // Position 1 is skipped as a stored type but stays in AllWanted, so "UInt8" to "SInt64" is
    // registered.
    RegisterFromStored<0>(AllWanted());
    RegisterFromStored<2>(AllWanted());
    RegisterFromStored<3>(AllWanted());
    RegisterFromStored<4>(AllWanted());
    RegisterFromStored<5>(AllWanted());
    RegisterFromStored<6>(AllWanted());
    RegisterFromStored<7>(AllWanted());
    RegisterFromStored<8>(AllWanted());

    // The stored width decides the marker for none: 0xFFFF for the 16-bit types, 0xFFFFFFFF for
    // the 32-bit ones.
    RegisterTypeConverter("SInt16", "Type*", &ConvertClassIDToType<int16_t>);
    RegisterTypeConverter("UInt16", "Type*", &ConvertClassIDToType<uint16_t>);
    RegisterTypeConverter("int", "Type*", &ConvertClassIDToType<int32_t>);
    RegisterTypeConverter("unsigned int", "Type*", &ConvertClassIDToType<uint32_t>);
}

void ClearTypeConverters()
{
    SerializationMaps::Converters().clear();
}
