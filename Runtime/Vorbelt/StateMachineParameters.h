#pragma once

#include <cstdint>

namespace vorbelt
{
struct ValueArray;
struct ValueArrayConstant;
struct ValueConstant;

// The controller parameter with the ID and its entry, when the constant holds
// it and its index lies inside the values of its kind; else null.
const ValueConstant* FindParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id);
// A float parameter's value; false (out untouched) when it is missing or of
// another type.
bool FindFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, float& out);
// A bool or trigger parameter's value.
bool FindBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, uint32_t id, bool& out);
} // namespace vorbelt
