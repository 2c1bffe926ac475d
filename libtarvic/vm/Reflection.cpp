// Reflection objects and their caches. One recursive lock serialises every
// cache and every creation; making one object may make others (a field object
// needs its type's object, a parameter array its method's object), so the lock
// is entered again on the same thread. It is held while objects are allocated
// and, when a value array grows, while the collector's allocation lock is
// taken for the copy: the reflection lock comes first, never the reverse.
// Cached objects live in fixed collector memory and are never released.

#include "libtarvic/include/vm/Reflection.h"

#include <cstring>
#include <mutex>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/LockRank.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/vm/Internal/ReflectionObjectMap.h"

namespace tarvic::vm
{
namespace
{
// Hands out the managed objects that stand for native metadata records, and answers whether a
// record carries a given attribute. The getters share one path: they form a key, and
// LookupOrCreate returns the cached object or runs a lambda that allocates one and writes its
// fields at fixed byte offsets. AttributeIndexOf later reads the record pointers back from those
// offsets, so a layout change must be made on both sides. Parameter arrays build on method and
// type objects and on two sentinel values prepared before the lock is taken. The attribute queries
// need no cached object when the caller already holds the native record.
constexpr uint16_t kParameterAttributeOptional = 0x10;
constexpr uint16_t kParameterAttributeHasDefault = 0x1000;

// Type keys are hashed and compared through TypeHash and TypeEquals, not by address, so two
// separate records that TypeEquals accepts share one type object. The two functions must agree:
// equal types with different hashes would get two objects for one type.
struct TypeKeyHash
{
    size_t operator()(const TarvicType* type) const { return size_t(TypeHash(type)); }
};

struct TypeKeyEqual
{
    bool operator()(const TarvicType* a, const TarvicType* b) const { return TypeEquals(a, b); }
};

using TypeObjectMap = ReflectionObjectMap<const TarvicType*, TypeKeyHash, TypeKeyEqual>;
using MemberObjectMap = ReflectionObjectMap<MemberKey, MemberKeyHash, MemberKeyEqual>;

// The second half of a MemberKey is the class through which the member was reached, so one field
// reached through two classes has two objects. Assemblies and modules have no such class and leave
// that half null.
struct Caches
{
    MemberObjectMap assemblies;
    MemberObjectMap modules;
    TypeObjectMap types;
    MemberObjectMap fields;
    MemberObjectMap methods;
    MemberObjectMap properties;
    MemberObjectMap events;
    MemberObjectMap parameterArrays;
};

// Exists from process start, before any cache.
os::FastMutex& ReflectionLock()
{
    // Allocated once and never deleted, so no destructor runs at process exit while another thread
    // may still use the lock.
    static os::FastMutex* s_Lock = new os::FastMutex(LockRank::kReflection);
    return *s_Lock;
}

// Holds the reflection lock for a scope. The collector's allocation lock may
// be taken inside it, never the reverse: debug builds check that here.
class ReflectionLockScope
{
public:
    ReflectionLockScope()
    {
        // Checked before Lock is called, because a thread with the locks in the wrong order could
        // block there and never reach a later check.
        KORVA_ASSERT_MSG(!gc::GarbageCollector::HoldsAllocLock(), "the reflection lock is taken inside the collector's allocation lock");
        ReflectionLock().Lock();
    }
    ~ReflectionLockScope() { ReflectionLock().Unlock(); }
    ReflectionLockScope(const ReflectionLockScope&) = delete;
    ReflectionLockScope& operator=(const ReflectionLockScope&) = delete;
};

// Written once under the reflection lock, read under it.
Caches* s_Caches = nullptr;

Caches& CachesLocked()
{
    // A plain null test is enough because both callers, Initialize and LookupOrCreate, already
    // hold the reflection lock.
    if (s_Caches == nullptr)
        s_Caches = new Caches();
    return *s_Caches;
}

// Core-library classes looked up by name on first use, under the reflection lock.
struct LookedUpClasses
{
    TarvicClass* module = nullptr;
    TarvicClass* monoField = nullptr;
    TarvicClass* monoMethod = nullptr;
    TarvicClass* monoCMethod = nullptr;
    TarvicClass* monoGenericMethod = nullptr;
    TarvicClass* monoGenericCMethod = nullptr;
    TarvicClass* monoProperty = nullptr;
    TarvicClass* parameterInfoArray = nullptr;
};

LookedUpClasses s_Classes;

// The slot is taken by reference so that the result is remembered for later calls. If the lookup
// gives null the slot stays null and the next call looks again. Callers must hold the reflection
// lock, since the slot is read and written without any other guard.
TarvicClass* CoreClassLocked(TarvicClass*& slot, const char* namespaze, const char* name)
{
    if (slot == nullptr)
        slot = Class::FromName(g_CoreClasses.corlib, namespaze, name);
    return slot;
}

// MonoEvent is bound under a one-time guard of its own.
TarvicClass* MonoEventClass()
{
    static std::once_flag s_Once;
    static TarvicClass* s_Class = nullptr;
    // Unlike CoreClassLocked, this keeps whatever the first lookup gave, a null included, and
    // needs no reflection lock.
    std::call_once(s_Once, [] { s_Class = Class::FromName(g_CoreClasses.corlib, "System.Reflection", "MonoEvent"); });
    return s_Class;
}

// Accepts both instance and static constructors. The test of the first character turns away
// ordinary names such as "Start" before either string comparison.
bool IsConstructorName(const char* name)
{
    return name != nullptr && name[0] == '.' && (std::strcmp(name, ".ctor") == 0 || std::strcmp(name, ".cctor") == 0);
}

// The number of bytes written is the size of the deduced type T, so the argument's type decides
// the field's width. That is why attribute words are cast to uint32_t at the call sites: a wider
// type at offset 48 would run into the field at 52.
template <typename T> void WriteAt(TarvicObject* object, size_t offset, T value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(object) + offset, &value, sizeof(value));
}

// The type named by the caller must match what WriteAt stored at the same offset, as nothing in
// the object records it.
template <typename T> T ReadAt(const TarvicObject* object, size_t offset)
{
    T value{};
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

// Lookup or create, under the reflection lock: the object made is stored
// only once all its fields are written. Should a nested creation have stored
// one under the same key meanwhile, that one stays and is returned.
template <typename Map, typename Key, typename Make> TarvicObject* LookupOrCreate(Map Caches::*cache, const Key& key, Make make)
{
    ReflectionLockScope lock;
    // The reference stays valid across make because the Caches record is not replaced once
    // created. Nothing found inside the map is held across that call, since a nested creation may
    // add entries to the same map.
    Map& map = CachesLocked().*cache;
    if (TarvicObject* found = map.Find(key))
        return found;
    // Runs with the lock held, so anything make calls must be able to run under it. The lambdas in
    // this file call other getters, which enter the lock again.
    TarvicObject* object = make();
    // Add refuses a key that is already present, in which case the object just made is dropped and
    // the stored one is looked up. Callers therefore see one object per key.
    return map.Add(key, object) ? object : map.Find(key);
}

// The two static "Value" fields that stand for a parameter without a stored
// default, and their classes' type initialisers, made ready before the
// reflection lock is taken so that no managed code runs under it.
struct SentinelFields
{
    const TarvicFieldInfo* missing = nullptr;
    const TarvicFieldInfo* dbNull = nullptr;
};

// Works in two steps: the fields are found once, then the initialisers of their classes are
// requested on each call. GetParamObjects calls it before locking, so the later call made from
// GetParameterDefaultSentinel under the lock finds the work done.
const SentinelFields& PrepareSentinels()
{
    static std::once_flag s_Once;
    static SentinelFields s_Fields;
    std::call_once(s_Once,
                   []
                   {
                       TarvicClass* missing = Class::FromName(g_CoreClasses.corlib, "System.Reflection", "Missing");
                       TarvicClass* dbNull = Class::FromName(g_CoreClasses.corlib, "System", "DBNull");
                       if (missing != nullptr)
                       {
                           Class::Init(missing);
                           s_Fields.missing = Class::GetFieldFromName(missing, "Value");
                       }
                       if (dbNull != nullptr)
                       {
                           Class::Init(dbNull);
                           s_Fields.dbNull = Class::GetFieldFromName(dbNull, "Value");
                       }
                   });
    // Kept outside the once block because a type initialiser runs managed code: if that came back
    // to this function, it would wait on a flag its own thread holds. A field that was not found
    // stays null and is skipped.
    for (const TarvicFieldInfo* field : {s_Fields.missing, s_Fields.dbNull})
        if (field != nullptr)
            Runtime::ClassInit(field->parent);
    return s_Fields;
}

// A stored default wins over a sentinel. With attributes 0x1010 both flags are set, so the stored
// value is tried first, and only if there is none does the optional flag select the Missing
// sentinel. With 0 the lookup is skipped and the DBNull sentinel is returned.
TarvicObject* ParameterDefaultValue(const TarvicMethodInfo* method, const TarvicParameterInfo* parameter)
{
    const uint16_t attributes = uint16_t(parameter->parameterType->attrs);
    if ((attributes & kParameterAttributeHasDefault) != 0)
    {
        bool isNull = false;
        TarvicObject* value = Parameter::GetDefaultValue(method, parameter, &isNull);
        // A null value has two meanings: with isNull set the stored default really is null and is
        // returned as such, otherwise no default was found and the sentinel takes its place.
        if (value != nullptr || isNull)
            return value;
    }
    return Reflection::GetParameterDefaultSentinel(attributes);
}

// The position must lie between 0 and parametersCount - 1; it is not checked here, and
// GetParamObjects keeps to that range. AttributeIndexOf depends on the member at offset 32 and the
// position at offset 48.
TarvicObject* NewParameterObject(const TarvicMethodInfo* method, int32_t position, TarvicObject* member)
{
    const TarvicParameterInfo* parameter = &method->parameters[position];
    TarvicObject* object = Object::New(g_CoreClasses.parameterInfoClass);
    WriteAt(object, 16, Reflection::GetTypeObject(parameter->parameterType));
    WriteAt(object, 24, ParameterDefaultValue(method, parameter));
    WriteAt(object, 32, member);
    // A parameter without a name keeps a null reference here, not an empty string.
    WriteAt(object, 40, parameter->name != nullptr ? String::New(parameter->name) : nullptr);
    WriteAt(object, 48, position);
    WriteAt(object, 52, uint32_t(parameter->parameterType->attrs));
    return object;
}

// An entry matches if it is the class asked for, descends from it, or implements it when it is an
// interface. Asking for a base attribute class thus also finds attributes of its derived classes.
// A null list means no attributes, and null entries are passed over.
bool ListHasAttribute(const TarvicCustomAttributeTypeCache* list, TarvicClass* attributeClass)
{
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

// Compares names because the slots in s_Classes may still be null: they are filled on first use
// and may only be read under the reflection lock, which this path does not take.
bool IsReflectionClass(const TarvicClass* klass, const char* name)
{
    return std::strcmp(klass->namespaze, "System.Reflection") == 0 && std::strcmp(klass->name, name) == 0;
}

// The custom-attribute index that belongs to an object, by its class.
int32_t AttributeIndexOf(const TarvicObject* object)
{
    const TarvicClass* klass = object->klass;
    // An object whose class is outside the core library answers with the attributes of that class,
    // even if it derives from a reflection class. The fixed offsets below are read only from
    // classes the core library itself defines.
    if (klass->image != g_CoreClasses.corlib)
        return klass->customAttributeIndex;
    // The method getter writes the method record at offset 16 for all four classes, while
    // properties and fields hold their record at 24 and events at 32.
    if (IsReflectionClass(klass, "MonoMethod") || IsReflectionClass(klass, "MonoCMethod") ||
        IsReflectionClass(klass, "MonoGenericMethod") || IsReflectionClass(klass, "MonoGenericCMethod"))
        return ReadAt<const TarvicMethodInfo*>(object, 16)->customAttributeIndex;
    if (IsReflectionClass(klass, "MonoProperty"))
        return ReadAt<const TarvicPropertyInfo*>(object, 24)->customAttributeIndex;
    if (IsReflectionClass(klass, "MonoField"))
        return ReadAt<const TarvicFieldInfo*>(object, 24)->customAttributeIndex;
    if (IsReflectionClass(klass, "MonoEvent"))
        return ReadAt<const TarvicEventInfo*>(object, 32)->customAttributeIndex;
    if (klass == g_CoreClasses.parameterInfoClass)
    {
        // A parameter made by managed code may have no member, and the
        // return value's has position -1: neither has attributes here.
        const auto* member = ReadAt<const TarvicObject*>(object, 32);
        const int32_t position = ReadAt<int32_t>(object, 48);
        if (member == nullptr || position < 0)
            return 0;
        // The member is a method object, which holds its method record at offset 16.
        const auto* method = ReadAt<const TarvicMethodInfo*>(member, 16);
        // The position comes from a managed object and is checked against the record before it is
        // used as an index. A method with two parameters accepts 0 and 1; position 2 gives 0, the
        // answer for no attributes.
        if (method == nullptr || method->parameters == nullptr || position >= int32_t(method->parametersCount))
            return 0;
        return method->parameters[position].customAttributeIndex;
    }
    if (klass == g_CoreClasses.assemblyClass)
        return ReadAt<const TarvicAssemblyDefinition*>(object, 16)->customAttributeIndex;
    if (klass == g_CoreClasses.monoTypeClass)
    {
        // A type object stands for a class, so the answer is that class's attributes, not those of
        // the type object's own class.
        const TarvicClass* typeClass = Class::FromSystemType(object);
        return typeClass != nullptr ? typeClass->customAttributeIndex : 0;
    }
    return klass->customAttributeIndex;
}
} // namespace

// Creates the caches during start-up. Runtime::Init calls it once the collector is initialised;
// CachesLocked would otherwise create them at the first lookup.
void Reflection::Initialize()
{
    ReflectionLockScope lock;
    CachesLocked();
}

// The object stores the type record passed by whichever caller came first. A later caller with an
// equal but separate record gets that same object, so the pointer inside need not be the one it
// passed.
TarvicObject* Reflection::GetTypeObject(const TarvicType* type)
{
    return LookupOrCreate(&Caches::types, type,
                          [&]
                          {
                              TarvicObject* object = Object::New(g_CoreClasses.monoTypeClass);
                              WriteAt(object, 16, type);
                              return object;
                          });
}

// Once the class has its type object published, this returns it without taking the reflection
// lock. Only the first callers go through the cache.
TarvicObject* Reflection::GetClassTypeObject(TarvicClass* klass)
{
    if (TarvicObject* known = LoadPublished(klass->typeObject))
        return known;
    // The cache hands every caller the one object, so racing publishers
    // store the same pointer.
    TarvicObject* object = GetTypeObject(klass->byvalType);
    Publish(klass->typeObject, object);
    return object;
}

TarvicObject* Reflection::GetAssemblyObject(const TarvicAssemblyDefinition* assembly)
{
    return LookupOrCreate(&Caches::assemblies, MemberKey{assembly, nullptr},
                          [&]
                          {
                              TarvicObject* object = Object::New(g_CoreClasses.assemblyClass);
                              WriteAt(object, 16, assembly);
                              return object;
                          });
}

TarvicObject* Reflection::GetModuleObject(const TarvicImage* image)
{
    return LookupOrCreate(&Caches::modules, MemberKey{image, nullptr},
                          [&]
                          {
                              TarvicObject* object = Object::New(CoreClassLocked(s_Classes.module, "System.Reflection", "Module"));
                              WriteAt(object, 16, image);
                              // Enters the reflection lock a second time and may add to the
                              // assemblies cache while the module is being made.
                              WriteAt(object, 24, GetAssemblyObject(MetadataCache::AssemblyFromIndex(image->assemblyIndex)));
                              TarvicString* name = String::New(image->name);
                              WriteAt(object, 32, name);
                              // The same string object is stored in both name fields, so it is
                              // allocated once.
                              WriteAt(object, 40, name);
                              return object;
                          });
}

// The reflected class is part of the key. A field declared in a base class and asked for through
// that base and through a derived class yields two objects with the same record at offset 24 but
// different classes at offset 16.
TarvicObject* Reflection::GetFieldObject(TarvicClass* reflectedClass, const TarvicFieldInfo* field)
{
    return LookupOrCreate(&Caches::fields, MemberKey{field, reflectedClass},
                          [&]
                          {
                              TarvicObject* object = Object::New(CoreClassLocked(s_Classes.monoField, "System.Reflection", "MonoField"));
                              WriteAt(object, 16, reflectedClass);
                              WriteAt(object, 24, field);
                              WriteAt(object, 32, String::New(field->name));
                              WriteAt(object, 40, GetTypeObject(field->type));
                              WriteAt(object, 48, uint32_t(field->type->attrs));
                              return object;
                          });
}

TarvicObject* Reflection::GetMethodObject(const TarvicMethodInfo* method, TarvicClass* reflectedClass)
{
    const bool genericInstance = Method::IsInflated(method);
    // The class is settled before the key is formed, so passing null and passing the declaring
    // class reach the same entry. For an inflated method the caller's class is ignored.
    if (genericInstance || reflectedClass == nullptr)
        reflectedClass = method->klass;
    return LookupOrCreate(
        &Caches::methods, MemberKey{method, reflectedClass},
        [&]
        {
            const bool constructor = IsConstructorName(method->name);
            TarvicObject* object = nullptr;
            if (genericInstance)
            {
                object = Object::New(constructor ? CoreClassLocked(s_Classes.monoGenericCMethod, "System.Reflection", "MonoGenericCMethod")
                                                 : CoreClassLocked(s_Classes.monoGenericMethod, "System.Reflection", "MonoGenericMethod"));
                // Only objects for inflated methods get their name written here; the plain method
                // and constructor objects leave offset 24 as allocated.
                WriteAt(object, 24, String::New(method->name));
            }
            else
            {
                object = Object::New(constructor ? CoreClassLocked(s_Classes.monoCMethod, "System.Reflection", "MonoCMethod")
                                                 : CoreClassLocked(s_Classes.monoMethod, "System.Reflection", "MonoMethod"));
            }
            WriteAt(object, 16, method);
            WriteAt(object, 32, GetTypeObject(reflectedClass->byvalType));
            return object;
        });
}

TarvicObject* Reflection::GetPropertyObject(TarvicClass* reflectedClass, const TarvicPropertyInfo* property)
{
    return LookupOrCreate(&Caches::properties, MemberKey{property, reflectedClass},
                          [&]
                          {
                              TarvicObject* object =
                                  Object::New(CoreClassLocked(s_Classes.monoProperty, "System.Reflection", "MonoProperty"));
                              WriteAt(object, 16, reflectedClass);
                              WriteAt(object, 24, property);
                              return object;
                          });
}

// Differs from the field and property objects in its layout: offset 24 holds the type object of
// the reflected class, not the native class pointer, and the event record moves to 32.
TarvicObject* Reflection::GetEventObject(TarvicClass* reflectedClass, const TarvicEventInfo* event)
{
    return LookupOrCreate(&Caches::events, MemberKey{event, reflectedClass},
                          [&]
                          {
                              TarvicObject* object = Object::New(MonoEventClass());
                              WriteAt(object, 24, GetTypeObject(reflectedClass->byvalType));
                              WriteAt(object, 32, event);
                              return object;
                          });
}

// Callers with the same method and class receive the same cached array, so an element overwritten
// by one is seen by the others. The class enters the key as given: null and the declaring class
// make two arrays, although their elements refer to the same method object.
TarvicArray* Reflection::GetParamObjects(const TarvicMethodInfo* method, TarvicClass* reflectedClass)
{
    const int32_t count = method->parametersCount;
    if (count > 0)
        PrepareSentinels();
    // Taken here as well as inside LookupOrCreate because the array class slot is read and filled
    // under the lock.
    ReflectionLockScope lock;
    TarvicClass* arrayClass = s_Classes.parameterInfoArray;
    if (arrayClass == nullptr)
        arrayClass = s_Classes.parameterInfoArray = Class::GetArrayClass(g_CoreClasses.parameterInfoClass, 1);
    // An empty array is made afresh on each call and does not enter the cache.
    if (count == 0)
        return Array::NewSpecific(arrayClass, 0);
    TarvicObject* array = LookupOrCreate(&Caches::parameterArrays, MemberKey{method, reflectedClass},
                                         [&]
                                         {
                                             // Fetched once before the loop so that all the
                                             // parameters point to the same method object.
                                             TarvicObject* member = GetMethodObject(method, reflectedClass);
                                             TarvicArray* parameters = Array::NewSpecific(arrayClass, count);
                                             auto* elements = reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(parameters));
                                             for (int32_t j = 0; j < count; ++j)
                                                 elements[j] = NewParameterObject(method, j, member);
                                             return reinterpret_cast<TarvicObject*>(parameters);
                                         });
    return reinterpret_cast<TarvicArray*>(array);
}

// Attributes with 0x10 set give the value of Missing, others that of DBNull. The result is null if
// the class or its "Value" field could not be found.
TarvicObject* Reflection::GetParameterDefaultSentinel(uint16_t parameterAttributes)
{
    const SentinelFields& fields = PrepareSentinels();
    const TarvicFieldInfo* field = (parameterAttributes & kParameterAttributeOptional) != 0 ? fields.missing : fields.dbNull;
    if (field == nullptr)
        return nullptr;
    TarvicObject* value = nullptr;
    // The field holds a reference, so the call fills value with the object itself.
    Field::StaticGetValue(field, &value);
    return value;
}

TarvicCustomAttributesCache* Reflection::GetAttributeObjectsFor(const TarvicObject* object)
{
    return MetadataCache::GetCustomAttributes(AttributeIndexOf(object));
}

TarvicCustomAttributeTypeCache* Reflection::GetAttributeTypesFor(const TarvicObject* object)
{
    return MetadataCache::GetCustomAttributeTypes(AttributeIndexOf(object));
}

// Works from the list of attribute classes, not from the attribute objects that
// GetAttributeObjectsFor returns.
bool Reflection::HasAttribute(const TarvicObject* reflectionObject, TarvicClass* attributeClass)
{
    return ListHasAttribute(GetAttributeTypesFor(reflectionObject), attributeClass);
}

// Asks about the class itself through its own index, without going through a type object. Parent
// classes are not walked here.
bool Reflection::HasAttribute(const TarvicClass* klass, TarvicClass* attributeClass)
{
    return ListHasAttribute(MetadataCache::GetCustomAttributeTypes(klass->customAttributeIndex), attributeClass);
}

bool Reflection::HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass)
{
    return ListHasAttribute(MetadataCache::GetCustomAttributeTypes(field->customAttributeIndex), attributeClass);
}

// Reads the index straight from the method record, so no method object has to be made or cached
// for the question.
bool Reflection::HasAttribute(const TarvicMethodInfo* method, TarvicClass* attributeClass)
{
    return ListHasAttribute(MetadataCache::GetCustomAttributeTypes(method->customAttributeIndex), attributeClass);
}
} // namespace tarvic::vm
