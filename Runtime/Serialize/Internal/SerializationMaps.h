#pragma once

#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/TypeConverters.h"

// The process-wide rename and converter maps (label Serialization). Made on first
// use, so registrations during start-up find them, and destroyed by the start-up
// registry's clean-up. Written during start-up and shutdown only; no lock.
namespace SerializationMaps
{
struct ConverterKey
{
    const char* storedType;
    const char* wantedType;
};

struct ConverterKeyLess
{
    bool operator()(const ConverterKey& a, const ConverterKey& b) const;
};

using ConverterMap = std::map<ConverterKey, TypeConverter, ConverterKeyLess,
                              stl_allocator<std::pair<const ConverterKey, TypeConverter>, MemLabel::Serialization>>;

FieldRenameMap& Renames();
ConverterMap& Converters();
} // namespace SerializationMaps
