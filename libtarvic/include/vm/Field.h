#pragma once

// Field records: accessors, the typed value copy, reads and writes of object
// and static fields, and constants from the metadata's default values. Reads
// and writes are plain memory accesses; the caller orders them.

#include <cstdint>

struct TarvicClass;
struct TarvicType;
struct TarvicFieldInfo;
struct TarvicObject;
struct TarvicArray;

namespace tarvic::vm
{
class Field
{
public:
    static const char* GetName(const TarvicFieldInfo* field);
    static TarvicClass* GetParent(const TarvicFieldInfo* field);
    // The attribute bits of the field's type.
    static uint16_t GetFlags(const TarvicFieldInfo* field);
    static int32_t GetOffset(const TarvicFieldInfo* field);
    static const TarvicType* GetType(const TarvicFieldInfo* field);
    static bool IsDeleted(const TarvicFieldInfo* field);
    static bool HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass);
    static bool IsInstance(const TarvicFieldInfo* field);
    static bool IsNormalStatic(const TarvicFieldInfo* field);
    static bool IsThreadStatic(const TarvicFieldInfo* field);

    // Copies a value of the given type from source to destination. A null
    // source writes zero bytes (or a null reference). With dereference set a
    // reference is read from source; with it clear source is the reference.
    static void SetValueRaw(const TarvicType* type, void* destination, void* source, bool dereference);
    static void GetValue(TarvicObject* object, const TarvicFieldInfo* field, void* destination);
    // For a reference-typed field value is the reference itself.
    static void SetValue(TarvicObject* object, const TarvicFieldInfo* field, void* value);
    // Literal fields read their constant; thread-static fields read zero.
    static void StaticGetValue(const TarvicFieldInfo* field, void* destination);
    // The value as a managed object: value types boxed, references as stored.
    static TarvicObject* GetValueObject(const TarvicFieldInfo* field, TarvicObject* object);
    // Null when the field has neither a default value nor an initial data block.
    static const uint8_t* GetDefaultFieldValue(const TarvicFieldInfo* field);
};

class Enum
{
public:
    // The named values of an enum in declaration order: values as an array of
    // the enum itself, names as a string array.
    static bool GetEnumValuesAndNames(TarvicClass* enumClass, TarvicArray** values, TarvicArray** names);
};
} // namespace tarvic::vm
