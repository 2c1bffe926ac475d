#pragma once

// Accessors of runtime method records.

#include <cstdint>
#include <string>

struct TarvicClass;
struct TarvicType;
struct TarvicMethodInfo;
struct TarvicPropertyInfo;

namespace tarvic::vm
{
class Method
{
public:
    static const char* GetName(const TarvicMethodInfo* method);
    // The declaring class's full name, "::" and the method's name.
    static std::string GetFullName(const TarvicMethodInfo* method);
    static const TarvicType* GetReturnType(const TarvicMethodInfo* method);
    static TarvicClass* GetClass(const TarvicMethodInfo* method);
    static uint8_t GetParamCount(const TarvicMethodInfo* method);
    // Null when the index is not below the parameter count.
    static const TarvicType* GetParam(const TarvicMethodInfo* method, uint32_t index);
    static bool IsInstance(const TarvicMethodInfo* method);
    static bool IsGeneric(const TarvicMethodInfo* method);
    static bool IsInflated(const TarvicMethodInfo* method);
    // Pointer to the default-value data of a parameter and the constant's
    // type; a record without data sets isNull and gives null.
    static const uint8_t* GetParameterDefaultValue(const TarvicMethodInfo* method, int32_t parameterPosition, const TarvicType** type,
                                                   bool* isNull);
    // Same number of index parameters, each pair agreeing in by-reference
    // flag and class.
    static bool IsSamePropertySignature(const TarvicPropertyInfo* a, const TarvicPropertyInfo* b);
};
} // namespace tarvic::vm
