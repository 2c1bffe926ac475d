// Type objects and the custom-attribute tests of records. The type-object
// cache holds normal GC handles, so the objects stay alive; entries are only
// ever added.

#include "libtarvic/include/vm/Reflection.h"

#include <cstring>
#include <unordered_map>

#include "gc/GCHandle.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/os/FastMutex.h"

namespace tarvic::vm
{
namespace
{
struct TypeKeyHash
{
    size_t operator()(const TarvicType* type) const { return size_t(TypeHash(type)); }
};

struct TypeKeyEquals
{
    bool operator()(const TarvicType* a, const TarvicType* b) const { return TypeEquals(a, b); }
};

// Type record to a normal GC handle of its type object.
using TypeObjectCache = std::unordered_map<const TarvicType*, uint32_t, TypeKeyHash, TypeKeyEquals>;

// Entered again on the same thread when making one object makes others.
os::FastMutex& ReflectionLock()
{
    static os::FastMutex* s_Lock = new os::FastMutex();
    return *s_Lock;
}

TypeObjectCache* s_TypeObjects = nullptr;

bool ListHasAttribute(int32_t customAttributeIndex, TarvicClass* attributeClass)
{
    const TarvicCustomAttributeTypeCache* list = MetadataCache::GetCustomAttributeTypes(customAttributeIndex);
    if (list == nullptr)
        return false;
    const bool byInterface = Class::IsInterface(attributeClass);
    for (int32_t i = 0; i < list->count; ++i)
    {
        TarvicClass* klass = list->attributeTypes[i];
        if (klass == nullptr)
            continue;
        if (klass == attributeClass || Class::HasParent(klass, attributeClass))
            return true;
        if (byInterface && Class::IsAssignableFrom(attributeClass, klass))
            return true;
    }
    return false;
}
} // namespace

void Reflection::Initialize()
{
    os::FastAutoLock lock(&ReflectionLock());
    if (s_TypeObjects == nullptr)
        s_TypeObjects = new TypeObjectCache();
}

TarvicObject* Reflection::GetTypeObject(const TarvicType* type)
{
    os::FastAutoLock lock(&ReflectionLock());
    if (s_TypeObjects == nullptr)
        s_TypeObjects = new TypeObjectCache();
    auto found = s_TypeObjects->find(type);
    if (found != s_TypeObjects->end())
        return gc::GCHandle::GetTarget(found->second);
    TarvicObject* object = Object::New(g_CoreClasses.monoTypeClass);
    std::memcpy(reinterpret_cast<uint8_t*>(object) + sizeof(TarvicObject), &type, sizeof(type));
    s_TypeObjects->emplace(type, gc::GCHandle::New(object, false));
    return object;
}

bool Reflection::HasAttribute(const TarvicClass* klass, TarvicClass* attributeClass)
{
    return ListHasAttribute(klass->customAttributeIndex, attributeClass);
}

bool Reflection::HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass)
{
    return ListHasAttribute(field->customAttributeIndex, attributeClass);
}

bool Reflection::HasAttribute(const TarvicMethodInfo* method, TarvicClass* attributeClass)
{
    return ListHasAttribute(method->customAttributeIndex, attributeClass);
}
} // namespace tarvic::vm
