#pragma once

// Reflection objects as the runtime and converted code ask for them: the type
// objects (attribute generators need those of typeof arguments, the embedding
// interface hands them out) and the custom-attribute tests of records.

struct TarvicClass;
struct TarvicFieldInfo;
struct TarvicMethodInfo;
struct TarvicObject;
struct TarvicType;

namespace tarvic::vm
{
class Reflection
{
public:
    // Creates the caches; once, at start-up, before the core classes are bound.
    static void Initialize();
    // The one System.MonoType object of a type (types equal by TypeEquals
    // share it); it stays alive for the life of the process.
    static TarvicObject* GetTypeObject(const TarvicType* type);
    // True when an attribute of the class, or of a class derived from it (or
    // implementing it, for an interface), is applied to the record.
    static bool HasAttribute(const TarvicClass* klass, TarvicClass* attributeClass);
    static bool HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass);
    static bool HasAttribute(const TarvicMethodInfo* method, TarvicClass* attributeClass);
};
} // namespace tarvic::vm
