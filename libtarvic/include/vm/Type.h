#pragma once

// Names of runtime types in the four formats, the small questions other parts
// ask of a type, and the filling of delegate objects.

#include <cstdint>
#include <string>

#include "libtarvic/include/vm/MethodRecords.h"

struct TarvicClass;
struct TarvicType;
struct TarvicObject;
struct TarvicArray;
struct TarvicString;

namespace tarvic::vm
{
enum class TypeNameFormat : int32_t
{
    IlDisplay = 0,
    Reflection = 1,
    FullName = 2,
    AssemblyQualified = 3,
};

class Type
{
public:
    static std::string GetName(const TarvicType* type, TypeNameFormat format);
    // Appends the name; nested is set only while writing the declaring type of
    // a nested type. Initialises the type's class first.
    static void WriteName(std::string& out, const TarvicType* type, TypeNameFormat format, bool nested);
    // The input qualified with ", <assembly name>" when it parses and names no
    // assembly; otherwise the input itself. Null gives null.
    static TarvicString* AppendAssemblyNameIfNecessary(TarvicString* typeName, const char* assemblyName);

    static uint8_t GetTypeCode(const TarvicType* type);
    static bool IsGenericInstance(const TarvicType* type);
    static bool IsReference(const TarvicType* type);
    static bool IsStruct(const TarvicType* type);
    static bool IsEnum(const TarvicType* type);
    static bool GenericInstIsValueType(const TarvicType* type);
    static bool IsEmptyType(const TarvicType* type);
    static const TarvicType* GetUnderlyingType(const TarvicType* type);
    static TarvicClass* GetDefinitionClass(const TarvicType* type);
    static TarvicClass* GetClassOrElementClass(const TarvicType* type);
    // The reflection type object of the declaring class, or of the owner of a
    // generic parameter; null for by-reference types and when there is none.
    static TarvicObject* GetDeclaringType(const TarvicType* type);
    // System.Type[] of a generic definition's parameters or an instance's
    // arguments; empty for any other type.
    static TarvicArray* GetGenericArgumentObjects(const TarvicType* type);
    static bool IsSystemDBNull(const TarvicType* type);
    static bool IsSystemDateTime(const TarvicType* type);
    static bool IsSystemDecimal(const TarvicType* type);

    // Writes code pointer, invoker, target (only when not null) and method
    // into the delegate's first four fields.
    static void ConstructDelegate(TarvicObject* delegate, TarvicObject* target, TarvicMethodPointer code, const TarvicMethodInfo* method);
};
} // namespace tarvic::vm
