/*
 * Answers reflection queries by turning a managed type object into its runtime type or class,
 * reading the records there and wrapping the results as managed objects again. Field, method,
 * property and event queries share one path: WalkHierarchy visits the start class and then its
 * parents, Admits applies the binding flags, and NameMatches tests the name. As the walk runs from
 * the nearest class outwards, the first member met wins, both in single lookups and where
 * overridden methods and repeated properties are left out. Those queries find no members on a
 * by-reference type and answer null or an empty array.
 */
#include "libtarvic/icalls/mscorlib/System/Type.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "libtarvic/icalls/mscorlib/Internal/ReflectionSupport.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/include/vm/TypeNameParser.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
using detail::ClassOfTypeObject;
using detail::ObjectArray;
using detail::TypeObjectOf;
using detail::TypeOf;
using Kind = TarvicTypeEnum;

// Marks a method without a virtual-table slot. It is also the size of the SeenSlots table, whose
// valid indexes end one below it, so it must be ruled out before a slot is looked up there.
constexpr uint16_t kNoSlot = 0xFFFF;

using detail::As;
using detail::Obj;

// Access is a small number held in the masked bits, not a flag of its own, so the whole field is
// compared.
bool IsPublic(uint32_t attributes)
{
    return (attributes & vm::kMemberAccessMask) == vm::kMemberAccessPublic;
}

bool IsPrivate(uint32_t attributes)
{
    return (attributes & vm::kMemberAccessMask) == vm::kMemberAccessPrivate;
}

// A missing accessor counts as not public, which lets property and event queries pass their
// accessors without testing them first.
bool IsPublic(const TarvicMethodInfo* method)
{
    return method != nullptr && IsPublic(method->flags);
}

// Missing and private are treated alike because neither makes a parent's property or event visible
// from a derived class.
bool MissingOrPrivate(const TarvicMethodInfo* method)
{
    return method == nullptr || IsPrivate(method->flags);
}

// The common rules of every member query: visibility, parents' private
// members, and static members of parents only with flatten-hierarchy.
bool Admits(int32_t flags, bool isPublic, bool isPrivate, bool isStatic, bool inParent)
{
    // Visibility picks the one flag that must be present: a public member needs the public flag,
    // and any other member the non-public one.
    if (!(flags & (isPublic ? kBindingPublic : kBindingNonPublic)))
        return false;
    // A private member is still found on the start class itself if non-public members are asked
    // for.
    if (inParent && isPrivate)
        return false;
    // A public static method of a parent, asked for with public and static, is refused until
    // flatten-hierarchy is added as well; on the start class the first two are enough.
    if (isStatic)
        return (flags & kBindingStatic) && (!inParent || (flags & kBindingFlattenHierarchy));
    return (flags & kBindingInstance) != 0;
}

bool NameMatches(const char* memberName, const char* name, bool ignoreCase)
{
    // Null stands for no name filter. An empty name is a real name and matches just a member whose
    // name is empty.
    if (name == nullptr)
        return true;
    return ignoreCase ? utils::StringUtils::CaseInsensitiveEquals(memberName, name) : std::strcmp(memberName, name) == 0;
}

// The start class and, unless declared-only, each parent nearest first.
template <typename Visit> void WalkHierarchy(TarvicClass* start, int32_t flags, Visit visit)
{
    // The visitor receives the class and whether it is a parent of the start class, and returns
    // false to end the walk. The declared-only test comes after the visit, so the start class is
    // seen in any case.
    for (TarvicClass* klass = start; klass != nullptr; klass = vm::Class::GetParent(klass))
    {
        if (!visit(klass, klass != start))
            return;
        if (flags & kBindingDeclaredOnly)
            return;
    }
}

// The first member of the walk that the rules admit and whose name matches.
template <typename Member, typename Next, typename Admitted>
const Member* FirstMatch(TarvicClass* start, int32_t flags, const std::string& name, Next next, Admitted admitted)
{
    const Member* found = nullptr;
    WalkHierarchy(start, flags,
                  [&](TarvicClass* klass, bool inParent)
                  {
                      // The iterator belongs to one class, so each step of the walk begins with a
                      // new null one.
                      void* iterator = nullptr;
                      while (const Member* member = next(klass, &iterator))
                          if (admitted(member, inParent) && NameMatches(member->name, name.c_str(), flags & kBindingIgnoreCase))
                          {
                              // Returning false stops the whole walk, so a match in a derived
                              // class hides one of the same name in its parents.
                              found = member;
                              return false;
                          }
                      return true;
                  });
    return found;
}

TarvicClass* ConstructorInfoClass()
{
    // Looked up on the first call and kept for the later ones.
    static TarvicClass* s_Class = detail::CoreClass("System.Reflection", "ConstructorInfo");
    return s_Class;
}

bool NoInstanceOrStatic(int32_t flags)
{
    // With neither flag Admits refuses every member, so callers use this test to return early
    // without changing the result.
    return (flags & (kBindingInstance | kBindingStatic)) == 0;
}

// The seen-flags of the virtual-table slots, one byte per slot, kept per
// thread on the heap: too large for a caller's stack. The table is clear
// between calls; a call clears the slots it marked when it ends, however it
// ends, which costs less than clearing the whole table. It comes from the C
// heap: the main thread's copy is freed at exit, after the engine's
// allocators are gone.
class SeenSlots
{
public:
    // The table is created on the thread's first use and shared by later instances on that thread.
    // Two instances alive at once on one thread would see each other's marks, so their lifetimes
    // must not overlap.
    SeenSlots()
    {
        thread_local std::unique_ptr<uint8_t, decltype(&std::free)> s_Table(static_cast<uint8_t*>(std::calloc(kNoSlot, 1)), &std::free);
        if (s_Table == nullptr)
            std::abort();
        m_Table = s_Table.get();
    }
    // Only the slots this instance marked are reset. The destructor also runs when a C++ exception
    // leaves the caller, which keeps the table clear for the next call.
    ~SeenSlots()
    {
        for (uint16_t slot : m_Marked)
            m_Table[slot] = 0;
    }
    SeenSlots(const SeenSlots&) = delete;
    SeenSlots& operator=(const SeenSlots&) = delete;

    // True when the slot was marked before; marks it.
    bool TestAndMark(uint16_t slot)
    {
        // The slot must be below kNoSlot, since the table has exactly that many bytes. A slot
        // enters the list once, on its first marking.
        if (m_Table[slot])
            return true;
        m_Table[slot] = 1;
        m_Marked.push_back(slot);
        return false;
    }

private:
    uint8_t* m_Table;
    std::vector<uint16_t> m_Marked;
};

int32_t TypeCodeOf(const TarvicType* type)
{
    // A by-reference type is an object whatever it refers to, so this test comes before the kind
    // is looked at.
    if (type->byref)
        return 1;
    switch (type->type)
    {
    case Kind::Boolean:
        return 3;
    case Kind::Char:
        return 4;
    case Kind::I1:
    case Kind::U1:
    case Kind::I2:
    case Kind::U2:
    case Kind::I4:
    case Kind::U4:
    case Kind::I8:
    case Kind::U8:
        // Relies on these eight kinds having consecutive numbers in the order of the cases. I1
        // gives 5, I4 stands four places later and gives 9, and U8 gives 12.
        return 5 + (int32_t(type->type) - int32_t(Kind::I1));
    case Kind::R4:
        return 13;
    case Kind::R8:
        return 14;
    case Kind::String:
        return 18;
    case Kind::ValueType:
    {
        TarvicClass* klass = vm::Class::FromType(type);
        if (vm::Class::IsEnum(klass))
        {
            // An enum reports the code of its underlying type, found by calling this function
            // again: one based on I4 gives 9. Without a base type it counts as an object.
            const TarvicType* base = vm::Class::GetEnumBaseType(klass);
            return base == nullptr ? 1 : TypeCodeOf(base);
        }
        if (vm::Type::IsSystemDecimal(type))
            return 15;
        if (vm::Type::IsSystemDateTime(type))
            return 16;
        return 1;
    }
    case Kind::Class:
        // DBNull is the one class with a code of its own besides String, which has its own kind
        // above.
        return vm::Type::IsSystemDBNull(type) ? 2 : 1;
    default:
        // Every other code, those outside the table included, is an object.
        return 1;
    }
}

std::string NameOf(const System_String* name)
{
    // A null name turns into empty text, which NameMatches compares like any other name. Queries
    // in which null means every member must therefore test for null before calling this.
    return name == nullptr ? std::string() : detail::ToUtf8(reinterpret_cast<const TarvicString*>(name));
}
} // namespace

namespace MonoType
{
System_String* get_Name(System_MonoType* self)
{
    const TarvicType* type = TypeOf(self);
    TarvicClass* klass = vm::Class::FromType(type);
    // The class does not record that the type is a by-reference one, so the mark is added here: a
    // class named Int32 yields "Int32&".
    if (type->byref)
        return As<System_String>(Obj(vm::String::New(utils::StringUtils::Printf("%s&", klass->name).c_str())));
    return As<System_String>(Obj(vm::String::New(klass->name)));
}

System_String* get_Namespace(System_MonoType* self)
{
    TarvicClass* klass = ClassOfTypeObject(self);
    // A nested type reports the namespace of its outermost declaring type, so the loop climbs
    // until no outer class is left.
    while (TarvicClass* outer = vm::Class::GetDeclaringType(klass))
        klass = outer;
    // The global namespace is reported as null, not as an empty string.
    if (klass->namespaze == nullptr || klass->namespaze[0] == '\0')
        return nullptr;
    return As<System_String>(Obj(vm::String::New(klass->namespaze)));
}

System_Type* get_BaseType(System_MonoType* self)
{
    TarvicClass* parent = vm::Class::GetParent(ClassOfTypeObject(self));
    // A class without a parent has no base type, and the answer is null.
    return parent == nullptr ? nullptr : As<System_Type>(TypeObjectOf(parent));
}

System_Type* GetElementType(System_MonoType* self)
{
    const TarvicType* type = TypeOf(self);
    TarvicClass* klass = vm::Class::FromType(type);
    // For a by-reference type the class already is the element, so it is returned before the array
    // and pointer test.
    if (type->byref)
        return As<System_Type>(TypeObjectOf(klass));
    // The element class counts just for arrays, whose rank is not 0, and for pointers; other types
    // answer null even if that field is set.
    if (klass->elementClass != nullptr && (klass->rank != 0 || type->type == Kind::Ptr))
        return As<System_Type>(TypeObjectOf(klass->elementClass));
    return nullptr;
}

System_String* GetFullName(System_MonoType* self, bool fullName, bool assemblyQualified)
{
    const TarvicType* type = TypeOf(self);
    // A generic parameter has no full name. Its short name is still given when fullName is false.
    if (fullName && (type->type == Kind::Var || type->type == Kind::MVar))
        return nullptr;
    // assemblyQualified matters only together with fullName; without that the reflection format is
    // used whatever the second flag says.
    const vm::TypeNameFormat format = !fullName           ? vm::TypeNameFormat::Reflection
                                      : assemblyQualified ? vm::TypeNameFormat::AssemblyQualified
                                                          : vm::TypeNameFormat::FullName;
    const std::string name = vm::Type::GetName(type, format);
    return name.empty() ? nullptr : As<System_String>(Obj(vm::String::New(name.c_str())));
}

TarvicArray* GetGenericArguments(System_MonoType* self)
{
    return vm::Type::GetGenericArgumentObjects(TypeOf(self));
}

bool IsByRefImpl(System_MonoType* self)
{
    return TypeOf(self)->byref;
}

bool IsPointerImpl(System_MonoType* self)
{
    return TypeOf(self)->type == Kind::Ptr;
}

bool IsPrimitiveImpl(System_MonoType* self)
{
    const TarvicType* type = TypeOf(self);
    if (type->byref)
        return false;
    return (type->type >= Kind::Boolean && type->type <= Kind::R8) || type->type == Kind::I || type->type == Kind::U;
}

TarvicArray* GetInterfaces(System_MonoType* self)
{
    TarvicClass* klass = ClassOfTypeObject(self);
    // The set removes repeats, such as an interface listed by both a class and its parent. It is
    // ordered by class address, so the order of the result means nothing and can differ between
    // runs.
    std::set<TarvicClass*> interfaces;
    // The parents' interfaces are gathered as well, since each class is asked for its own list.
    for (TarvicClass* current = klass; current != nullptr; current = vm::Class::GetParent(current))
    {
        void* iterator = nullptr;
        while (TarvicClass* implemented = vm::Class::GetInterfaces(current, &iterator))
            interfaces.insert(implemented);
    }
    std::vector<TarvicObject*> objects;
    for (TarvicClass* implemented : interfaces)
        objects.push_back(TypeObjectOf(implemented));
    return ObjectArray(vm::g_CoreClasses.typeClass, objects);
}

System_Reflection_FieldInfo* GetField(System_MonoType* self, System_String* name, int32_t bindingAttr)
{
    const TarvicType* type = TypeOf(self);
    if (type->byref)
        return nullptr;
    TarvicClass* start = vm::Class::FromType(type);
    const TarvicFieldInfo* field = FirstMatch<TarvicFieldInfo>(start, bindingAttr, NameOf(name), vm::Class::GetFields,
                                                               [&](const TarvicFieldInfo* candidate, bool inParent)
                                                               {
                                                                   const uint32_t attributes = candidate->type->attrs;
                                                                   return Admits(bindingAttr, IsPublic(attributes), IsPrivate(attributes),
                                                                                 attributes & vm::kFieldAttributeStatic, inParent);
                                                               });
    // The start class is passed as the reflected one, even if the field was found in a parent.
    return field == nullptr ? nullptr : As<System_Reflection_FieldInfo>(vm::Reflection::GetFieldObject(start, field));
}

// The query runs on reflectedType; the first argument is not used. The same holds for the method
// and property lists below.
TarvicArray* GetFields(System_MonoType*, int32_t bindingAttr, System_Type* reflectedType)
{
    const TarvicType* type = TypeOf(reflectedType);
    std::vector<TarvicObject*> fields;
    if (!NoInstanceOrStatic(bindingAttr) && !type->byref)
    {
        TarvicClass* start = vm::Class::FromType(type);
        WalkHierarchy(
            start, bindingAttr,
            [&](TarvicClass* klass, bool inParent)
            {
                void* iterator = nullptr;
                while (TarvicFieldInfo* field = vm::Class::GetFields(klass, &iterator))
                {
                    const uint32_t attributes = field->type->attrs;
                    // Nothing is dropped for having a name already met: a parent's field hidden by
                    // a derived one is listed too, after it.
                    if (Admits(bindingAttr, IsPublic(attributes), IsPrivate(attributes), attributes & vm::kFieldAttributeStatic, inParent))
                        fields.push_back(vm::Reflection::GetFieldObject(start, field));
                }
                return true;
            });
    }
    return ObjectArray(vm::g_CoreClasses.fieldInfoClass, fields);
}

TarvicArray* GetConstructorsInternal(System_MonoType* self, int32_t bindingAttr, System_Type* reflectedType)
{
    const TarvicType* type = TypeOf(self);
    std::vector<TarvicObject*> constructors;
    if (!type->byref)
    {
        // Constructors are not inherited, so one class is read and the hierarchy is not walked.
        // That class comes from self, while reflectedType supplies just the reflected class of the
        // resulting objects.
        TarvicClass* klass = vm::Class::FromType(type);
        TarvicClass* reflected = ClassOfTypeObject(reflectedType);
        void* iterator = nullptr;
        while (const TarvicMethodInfo* method = vm::Class::GetMethods(klass, &iterator))
        {
            if (std::strcmp(method->name, ".ctor") != 0 && std::strcmp(method->name, ".cctor") != 0)
                continue;
            // The last argument is false because no parent is involved, so private constructors
            // are admitted with the non-public flag. A static constructor needs the static flag.
            if (Admits(bindingAttr, IsPublic(method->flags), IsPrivate(method->flags), method->flags & vm::kMethodAttributeStatic, false))
                constructors.push_back(vm::Reflection::GetMethodObject(method, reflected));
        }
    }
    return ObjectArray(ConstructorInfoClass(), constructors);
}

TarvicArray* GetMethodsByName(System_MonoType*, System_String* name, int32_t bindingAttr, bool ignoreCase, System_Type* reflectedType)
{
    const TarvicType* type = TypeOf(reflectedType);
    std::vector<TarvicObject*> methods;
    if (!NoInstanceOrStatic(bindingAttr) && !type->byref)
    {
        TarvicClass* start = vm::Class::FromType(type);
        // Keeps a null name, which asks for all methods, apart from an empty one, which as text
        // would look the same.
        const bool named = name != nullptr;
        const std::string wanted = named ? NameOf(name) : std::string();
        // Lives for the whole walk, so that marks set for a derived class are still there when its
        // parents are visited.
        SeenSlots seen;
        WalkHierarchy(start, bindingAttr,
                      [&](TarvicClass* klass, bool inParent)
                      {
                          void* iterator = nullptr;
                          while (const TarvicMethodInfo* method = vm::Class::GetMethods(klass, &iterator))
                          {
                              // Constructors are left out here and have their own query. Both the
                              // flag and the name are needed, so a plain method that happens to
                              // have such a name is not lost.
                              if ((method->flags & vm::kMethodAttributeRuntimeSpecialName) &&
                                  (std::strcmp(method->name, ".ctor") == 0 || std::strcmp(method->name, ".cctor") == 0))
                                  continue;
                              if (!Admits(bindingAttr, IsPublic(method->flags), IsPrivate(method->flags),
                                          method->flags & vm::kMethodAttributeStatic, inParent))
                                  continue;
                              if (!NameMatches(method->name, named ? wanted.c_str() : nullptr, ignoreCase))
                                  continue;
                              // An override shares its slot with the method it overrides. The
                              // derived one comes first and marks the slot, and the parent's is
                              // then skipped. Marking is the last test, so a method refused for
                              // its flags or name does not hide another. Non-virtual methods and
                              // those without a slot are all kept.
                              if ((method->flags & vm::kMethodAttributeVirtual) && method->slot != kNoSlot &&
                                  seen.TestAndMark(method->slot))
                                  continue;
                              methods.push_back(vm::Reflection::GetMethodObject(method, start));
                          }
                          return true;
                      });
    }
    return ObjectArray(vm::g_CoreClasses.methodInfoClass, methods);
}

TarvicArray* GetPropertiesByName(System_MonoType*, System_String* name, int32_t bindingAttr, bool ignoreCase, System_Type* reflectedType)
{
    const TarvicType* type = TypeOf(reflectedType);
    std::vector<TarvicObject*> objects;
    if (!NoInstanceOrStatic(bindingAttr) && !type->byref)
    {
        TarvicClass* start = vm::Class::FromType(type);
        const bool named = name != nullptr;
        const std::string wanted = named ? NameOf(name) : std::string();
        std::vector<const TarvicPropertyInfo*> collected;
        WalkHierarchy(start, bindingAttr,
                      [&](TarvicClass* klass, bool inParent)
                      {
                          void* iterator = nullptr;
                          while (const TarvicPropertyInfo* property = vm::Class::GetProperties(klass, &iterator))
                          {
                              // One public accessor makes the property public: a public getter
                              // with a private setter is found with the public flag.
                              const bool isPublic = IsPublic(property->get) || IsPublic(property->set);
                              // Stands in for the private-member rule of Admits, which receives
                              // false below: a parent's property is dropped when neither accessor
                              // is visible to derived classes.
                              if (inParent && MissingOrPrivate(property->get) && MissingOrPrivate(property->set))
                                  continue;
                              bool isStatic = false;
                              // The getter decides whether the property is static, and the setter
                              // is asked only when there is no getter.
                              if (property->get != nullptr)
                                  isStatic = property->get->flags & vm::kMethodAttributeStatic;
                              else if (property->set != nullptr)
                                  isStatic = property->set->flags & vm::kMethodAttributeStatic;
                              if (!Admits(bindingAttr, isPublic, false, isStatic, inParent))
                                  continue;
                              if (!NameMatches(property->name, named ? wanted.c_str() : nullptr, ignoreCase))
                                  continue;
                              bool hidden = false;
                              // Drops a parent's property that repeats one already collected. The
                              // signature is compared as well as the name, so indexers with
                              // different parameters are all kept. The name comparison respects
                              // case even when the search ignores it.
                              for (const TarvicPropertyInfo* earlier : collected)
                                  if (std::strcmp(earlier->name, property->name) == 0 &&
                                      vm::Method::IsSamePropertySignature(earlier, property))
                                  {
                                      hidden = true;
                                      break;
                                  }
                              if (hidden)
                                  continue;
                              // Both lists grow together: the records serve the comparison above,
                              // and the objects form the result.
                              collected.push_back(property);
                              objects.push_back(vm::Reflection::GetPropertyObject(start, property));
                          }
                          return true;
                      });
    }
    return ObjectArray(vm::g_CoreClasses.propertyInfoClass, objects);
}

System_Reflection_EventInfo* GetEvent(System_MonoType* self, System_String* name, int32_t bindingAttr)
{
    const TarvicType* type = TypeOf(self);
    if (NoInstanceOrStatic(bindingAttr) || type->byref)
        return nullptr;
    TarvicClass* start = vm::Class::FromType(type);
    const TarvicEventInfo* event = FirstMatch<TarvicEventInfo>(
        start, bindingAttr, NameOf(name), vm::Class::GetEvents,
        [&](const TarvicEventInfo* candidate, bool inParent)
        {
            // As with properties, one public accessor is enough to make the event public.
            const bool isPublic = IsPublic(candidate->add) || IsPublic(candidate->remove) || IsPublic(candidate->raise);
            // In a parent, at least one of the three accessors must exist and not be private.
            // Admits then receives false for private, as that case is settled here.
            if (inParent && MissingOrPrivate(candidate->add) && MissingOrPrivate(candidate->remove) && MissingOrPrivate(candidate->raise))
                return false;
            // The first accessor of add, remove and raise decides static-ness.
            const TarvicMethodInfo* decider = candidate->add != nullptr      ? candidate->add
                                              : candidate->remove != nullptr ? candidate->remove
                                                                             : candidate->raise;
            const bool isStatic = decider != nullptr && (decider->flags & vm::kMethodAttributeStatic);
            return Admits(bindingAttr, isPublic, false, isStatic, inParent);
        });
    return event == nullptr ? nullptr : As<System_Reflection_EventInfo>(vm::Reflection::GetEventObject(start, event));
}

System_Type* MakeGenericType(System_Type* genericDefinition, TarvicArray* typeArguments)
{
    TarvicClass* definition = ClassOfTypeObject(genericDefinition);
    const uint32_t count = vm::Array::GetLength(typeArguments);
    auto** elements = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(typeArguments));
    std::vector<const TarvicType*> types;
    // The types keep the order of the arguments, which decides which generic parameter each one
    // fills.
    for (uint32_t i = 0; i < count; ++i)
        types.push_back(TypeOf(elements[i]));
    const TarvicGenericInst* inst = vm::MetadataCache::GetGenericInst(types.data(), count);
    TarvicGenericClass* genericClass = vm::Generics::GetGenericClass(definition, inst);
    // Either step can yield null, for the generic class or for its runtime class, and both cases
    // lead to the same exception.
    TarvicClass* klass = genericClass == nullptr ? nullptr : vm::GenericClass::GetClass(genericClass);
    if (klass == nullptr)
    {
        std::string message = "Failed to construct generic type '" +
                              vm::Type::GetName(TypeOf(genericDefinition), vm::TypeNameFormat::FullName) + "' with generic arguments [";
        // The separator goes before each name but the first, so the arguments A.X and A.Y read
        // "[A.X, A.Y] at runtime."
        for (uint32_t i = 0; i < count; ++i)
            message += (i == 0 ? "" : ", ") + vm::Type::GetName(types[i], vm::TypeNameFormat::FullName);
        message += "] at runtime.";
        vm::Exception::Raise(vm::Exception::GetNotSupportedException(message.c_str()));
    }
    return As<System_Type>(TypeObjectOf(klass));
}
} // namespace MonoType

namespace Type
{
bool EqualsByHandle(System_Type* self, System_Type* other)
{
    // Compares the addresses of the runtime types, not their contents: two separate records
    // describing the same type are not equal here.
    return TypeOf(self) == TypeOf(other);
}

bool get_IsGenericType(System_Type* self)
{
    const TarvicType* type = TypeOf(self);
    if (type->byref)
        return false;
    // True for a generic definition and for an instance made from one. By-reference types are
    // refused beforehand, since the class alone would not show the difference.
    return type->type == Kind::GenericInst || vm::Class::IsGeneric(vm::Class::FromType(type));
}

bool get_IsGenericTypeDefinition(System_Type* self)
{
    const TarvicType* type = TypeOf(self);
    // Unlike get_IsGenericType, this leaves out instances such as a list of strings.
    return !type->byref && vm::Class::IsGeneric(vm::Class::FromType(type));
}

System_Type* GetGenericTypeDefinition(System_Type* self)
{
    const TarvicType* type = TypeOf(self);
    if (type->byref)
        return nullptr;
    TarvicClass* klass = vm::Class::FromType(type);
    // A definition is its own definition, so the same object is returned. An instance leads to the
    // definition it was made from, and a type that is not generic gives null.
    if (vm::Class::IsGeneric(klass))
        return self;
    if (type->type == Kind::GenericInst)
        return As<System_Type>(TypeObjectOf(vm::GenericClass::GetTypeDefinition(type->data.genericClass)));
    return nullptr;
}

int32_t GetTypeCode(System_Type* type)
{
    return TypeCodeOf(TypeOf(type));
}

System_Type* GetTypeFromHandle(intptr_t handle)
{
    // The handle is the address of a runtime type record, and the result is the type object of
    // that record's class.
    const auto* type = reinterpret_cast<const TarvicType*>(handle);
    return As<System_Type>(TypeObjectOf(vm::Class::FromType(type)));
}

System_Type* GetTypeFromName(System_String* typeName, bool throwOnError, bool ignoreCase)
{
    const std::string text = detail::ToUtf8(reinterpret_cast<TarvicString*>(typeName));
    vm::TypeNameParseInfo info;
    vm::TypeNameParser parser(text, info, false);
    // There are two ways to fail: text that cannot be parsed raises an argument exception here,
    // while a well-formed name that leads to no type raises a type load exception below. Without
    // throwOnError both give null.
    if (!parser.Parse(true))
    {
        if (throwOnError)
            vm::Exception::Raise(vm::Exception::GetArgumentException("typeName", "Invalid type name"));
        return nullptr;
    }
    const TarvicType* type = detail::TypeFromParseInfo(info, throwOnError, ignoreCase);
    if (type == nullptr)
    {
        if (throwOnError)
            vm::Exception::Raise(vm::Exception::GetTypeLoadException());
        return nullptr;
    }
    // Made from the type record itself and not from its class, which keeps what the record alone
    // holds, such as being by reference.
    return As<System_Type>(vm::Reflection::GetTypeObject(type));
}

bool IsArrayImpl(System_Type* type)
{
    return ClassOfTypeObject(type)->rank != 0;
}

bool IsInstanceOfType(System_Type* self, System_Object* object)
{
    // Null is an instance of no type, and testing it first keeps it away from IsInst.
    return object != nullptr && vm::Object::IsInst(Obj(object), ClassOfTypeObject(self)) != nullptr;
}

bool IsAssignableFromType(System_Type* self, System_Type* other)
{
    // A by-reference target accepts just by-reference sources. This has to be settled before the
    // call below, because the classes it compares do not carry that property.
    if (TypeOf(self)->byref && !TypeOf(other)->byref)
        return false;
    return vm::Class::IsAssignableFrom(ClassOfTypeObject(self), ClassOfTypeObject(other));
}

bool IsSubtypeOf(System_Type* self, System_Type* other, bool checkInterfaces)
{
    // A null type has no subtypes, so the answer is false and no exception is raised.
    if (other == nullptr)
        return false;
    return vm::Class::IsSubclassOf(ClassOfTypeObject(self), ClassOfTypeObject(other), checkInterfaces);
}

System_Type* MakeByRefType(System_Type* self)
{
    // The class already holds its by-reference type record in thisType, so no new one is built.
    return As<System_Type>(vm::Reflection::GetTypeObject(ClassOfTypeObject(self)->thisType));
}
} // namespace Type
} // namespace tarvic::icalls::mscorlib::System
