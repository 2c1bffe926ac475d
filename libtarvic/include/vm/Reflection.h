#pragma once

// The managed reflection objects of runtime records, one per record and
// reflected class for the life of the process, and the custom-attribute
// questions asked of them and of records. Any thread may call in; one
// recursive lock serialises every cache and every creation.

#include <cstdint>

struct TarvicArray;
struct TarvicClass;
struct TarvicCustomAttributesCache;
struct TarvicEventInfo;
struct TarvicFieldInfo;
struct TarvicImage;
struct TarvicMethodInfo;
struct TarvicObject;
struct TarvicPropertyInfo;
struct TarvicType;

namespace tarvic::vm
{
struct TarvicAssemblyDefinition;
struct TarvicCustomAttributeTypeCache;

class Reflection
{
public:
    // Creates the caches; once, at start-up, before the core classes are bound.
    static void Initialize();

    // The one System.MonoType object of a type (types equal by TypeEquals
    // share it); offset 16 holds the type record, the handle the bridge reads.
    static TarvicObject* GetTypeObject(const TarvicType* type);
    // The same object for the class's byval type, kept on the class: a hit
    // takes no lock, as every component query by type asks for it.
    static TarvicObject* GetClassTypeObject(TarvicClass* klass);
    static TarvicObject* GetAssemblyObject(const TarvicAssemblyDefinition* assembly);
    static TarvicObject* GetModuleObject(const TarvicImage* image);
    static TarvicObject* GetFieldObject(TarvicClass* reflectedClass, const TarvicFieldInfo* field);
    // A null reflected class means the method's declaring class; a generic
    // method instance is always seen from its declaring class.
    static TarvicObject* GetMethodObject(const TarvicMethodInfo* method, TarvicClass* reflectedClass);
    static TarvicObject* GetPropertyObject(TarvicClass* reflectedClass, const TarvicPropertyInfo* property);
    static TarvicObject* GetEventObject(TarvicClass* reflectedClass, const TarvicEventInfo* event);
    // The ParameterInfo array of a method: the same array for the same
    // (method, reflected class) pair, null included as a key of its own; a
    // method without parameters gets a new empty array on every call.
    static TarvicArray* GetParamObjects(const TarvicMethodInfo* method, TarvicClass* reflectedClass);
    // The default value of a parameter without a stored default: Missing.Value
    // for an optional parameter (attribute bit 0x10), DBNull.Value otherwise.
    static TarvicObject* GetParameterDefaultSentinel(uint16_t parameterAttributes);

    // The custom-attribute objects and attribute classes that belong to a
    // reflection object (or to the class of any other object), or null.
    static TarvicCustomAttributesCache* GetAttributeObjectsFor(const TarvicObject* object);
    static TarvicCustomAttributeTypeCache* GetAttributeTypesFor(const TarvicObject* object);

    // True when an attribute of the class, or of a class derived from it (or
    // implementing it, for an interface), is applied to the member.
    static bool HasAttribute(const TarvicObject* reflectionObject, TarvicClass* attributeClass);
    static bool HasAttribute(const TarvicClass* klass, TarvicClass* attributeClass);
    static bool HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass);
    static bool HasAttribute(const TarvicMethodInfo* method, TarvicClass* attributeClass);
};
} // namespace tarvic::vm
