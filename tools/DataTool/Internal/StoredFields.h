#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TypeTree;

// What SetStoredField did.
enum class StoredFieldResult
{
    kSet,
    // No field of that name.
    kNoSuchField,
    // The field holds a record or an array, not one value.
    kNotAValue,
    // The value text does not fit the field's type; the expectation says what would.
    kBadValue,
    // The bytes do not follow the tree.
    kCorrupt,
};

// Gives one stored field of an object a new value: the object's stream bytes (in
// the platform's byte order) are walked with the tree that describes them and
// written again with the field's value replaced, later fields moving and
// alignment kept. The field is named by its path below the root, nested names
// joined with "." ("m_SupportedAspectRatios.4:3"), an array's elements by their
// index ("m_QualitySettings.2.shadowDistance"); "<array>.size N" keeps the
// first N elements, or appends empty ones up to N (every value zero, false or
// empty; at most 1,048,576 elements). Basic values
// (bool, integers, float, double) and strings can be set.
StoredFieldResult SetStoredField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& path, const std::string& value,
                                 std::string& expectation);
// The same with values: one for a basic or string field; for an array of
// basic values or strings, its new elements (the stored ones are dropped).
StoredFieldResult SetStoredField(const TypeTree& tree, std::vector<uint8_t>& bytes, const std::string& path,
                                 const std::vector<std::string>& values, std::string& expectation);
