/*
 * Turns type records into runtime classes, answers cast and subclass questions about them, and
 * finds or iterates their members. Pointer and generic parameter classes are built here on first
 * request, under the class lock, and cached so that one element or parameter keeps one class;
 * class identity is pointer identity throughout. Type tests try a cheap lookup in the hierarchy or
 * the interface offsets first and then a longer walk, whose interface answers are remembered per
 * thread. Member lists are filled lazily, so a lookup calls the matching setup function before it
 * reads the published array and its count.
 */
#include "libtarvic/include/vm/Class.h"

#include <array>
#include <cstring>
#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/vm/Internal/ClassInternals.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
// Hashes the record's address, not its contents: two parameters that are both called T remain
// separate keys.
struct PointerHash
{
    size_t operator()(const TarvicGenericParameter* parameter) const { return std::hash<const void*>()(parameter); }
};

using GenericParameterClassMap = TaggedDenseMap<const TarvicGenericParameter*, TarvicClass*, PointerHash, std::equal_to<>>;

// Under the class lock.
GenericParameterClassMap& GenericParameterClasses()
{
    // Built on first use and never freed, so the classes it holds can be found for as long as the
    // process runs.
    static GenericParameterClassMap* s_Map = []
    {
        auto* map = new GenericParameterClassMap();
        PrepareTaggedContainer(*map);
        return map;
    }();
    return *s_Map;
}

// Var is a parameter of a type and MVar a parameter of a method.
bool IsGenericParameterCode(TarvicTypeEnum code)
{
    return code == TarvicTypeEnum::Var || code == TarvicTypeEnum::MVar;
}

// Interface attribute, or a generic parameter's synthetic class.
bool IsInterfaceLike(const TarvicClass* klass)
{
    return (klass->flags & kTypeAttributeInterface) != 0 || IsGenericParameterCode(klass->byvalType->type);
}

// Tests ancestry with one array read instead of a climb through the parents. Depths count from 1,
// so an ancestor of depth 3 can only stand at entry 2 of the hierarchy, and a class of depth 2 is
// turned down before the array is read. A depth of 0 or an unpublished hierarchy gives false, so
// callers must have set up both classes for a dependable no.
bool HasHierarchyEntry(const TarvicClass* klass, const TarvicClass* ancestor)
{
    const uint8_t depth = ancestor->typeHierarchyDepth;
    if (depth == 0 || klass->typeHierarchyDepth < depth)
        return false;
    TarvicClass** hierarchy = LoadPublished(klass->typeHierarchy);
    return hierarchy != nullptr && hierarchy[depth - 1] == ancestor;
}

// Looks only at the class's own list, not at its parents or at the bases of the interfaces. The
// setup call has to come first, since both the list and its count are read after it.
bool ImplementsDirectly(TarvicClass* klass, const TarvicClass* interface)
{
    Class::SetupInterfaces(klass);
    TarvicClass** interfaces = LoadPublished(klass->implementedInterfaces);
    for (uint16_t i = 0; interfaces != nullptr && i < klass->interfacesCount; ++i)
        if (interfaces[i] == interface)
            return true;
    return false;
}

// Declared by the class or by one of the interfaces it declares, at any depth:
// declarations name only an interface's own bases.
bool ImplementsThroughBases(TarvicClass* klass, const TarvicClass* interface)
{
    if (ImplementsDirectly(klass, interface))
        return true;
    // The list was already set up by the direct test above, so it only has to be loaded here.
    TarvicClass** interfaces = LoadPublished(klass->implementedInterfaces);
    for (uint16_t i = 0; interfaces != nullptr && i < klass->interfacesCount; ++i)
        if (ImplementsThroughBases(interfaces[i], interface))
            return true;
    return false;
}

// Starts no setup: a class whose offsets are not published yet gives false, which here means "not
// known" as much as "no". Callers go on to a fuller test after a miss.
bool HasInterfaceOffset(const TarvicClass* klass, const TarvicClass* interface)
{
    const TarvicRuntimeInterfaceOffsetPair* offsets = LoadPublished(klass->interfaceOffsets);
    for (uint16_t i = 0; offsets != nullptr && i < klass->interfaceOffsetsCount; ++i)
        if (offsets[i].interfaceType == interface)
            return true;
    return false;
}

// Interface tests of initialised classes, remembered per thread: within one
// metadata generation the answer never changes once both classes are set up,
// and dispatch code asks the same few pairs for every handler and component,
// each answer otherwise a walk over the source's ancestors and their
// interface lists.
struct InterfaceAnswer
{
    // Both pointers are compared on a lookup, since different pairs can share a slot. A fresh
    // entry holds nulls and so matches no real pair.
    const TarvicClass* target = nullptr;
    const TarvicClass* source = nullptr;
    // An answer counts only while this equals the current metadata generation, so entries of an
    // earlier generation lapse without the tables being cleared.
    uint32_t generation = 0;
    bool assignable = false;
};

// Matches the 9 bits that the slot hash keeps: 2 to the 9th is 512. A larger table would need a
// smaller shift there, or its upper slots would stay empty.
constexpr size_t kInterfaceAnswerCount = 512;

// One table per kind of test: assignability reads the interface offsets,
// the subclass test the interfaces' own bases.
enum class InterfaceTest
{
    Assignable,
    Subclass,
};

// Picks the single slot a pair may use; a new pair that lands on it replaces the old one. The
// array is thread-local, so no lock is needed, and each value of Test instantiates its own array,
// which keeps the two kinds of answer apart.
template <InterfaceTest Test> InterfaceAnswer& InterfaceAnswerSlot(const TarvicClass* target, const TarvicClass* source)
{
    thread_local std::array<InterfaceAnswer, kInterfaceAnswerCount> answers;
    // Only the target is multiplied before the two are combined, so that swapping target and
    // source gives a different key; a plain exclusive or would give the same one.
    const uint64_t key =
        (uint64_t(reinterpret_cast<uintptr_t>(target)) * 0x9E3779B97F4A7C15ull) ^ uint64_t(reinterpret_cast<uintptr_t>(source));
    // Shifting a 64-bit product right by 55 leaves its top 9 bits, a number from 0 to 511.
    return answers[size_t((key * 0xC2B2AE3D27D4EB4Full) >> 55) % kInterfaceAnswerCount];
}

// An interface is assignable from a class that it, or an ancestor, declares
// or has a slot offset for.
bool WalkAssignable(TarvicClass* target, TarvicClass* source)
{
    // Each ancestor is asked in turn because a class's own list does not repeat what its parent
    // declares. The declared list is tried before the offsets, and trying it also sets it up.
    for (TarvicClass* current = source; current != nullptr; current = current->parent)
        if (ImplementsDirectly(current, target) || HasInterfaceOffset(current, target))
            return true;
    return false;
}

// A class derives from an interface that it, an ancestor or an interface of
// theirs declares.
bool WalkSubclass(TarvicClass* base, TarvicClass* klass)
{
    // An interface or generic parameter class is judged by its own declarations and their bases;
    // the parent chain is climbed for other classes only.
    if (IsInterfaceLike(klass))
        return ImplementsThroughBases(klass, base);
    for (TarvicClass* current = klass; current != nullptr; current = current->parent)
        if (ImplementsThroughBases(current, base))
            return true;
    return false;
}

// Looks in the thread's table and walks on a miss. Only answers about two initialised classes are
// looked up or stored, as an answer given before that could still change.
template <InterfaceTest Test> bool RememberedInterfaceTest(TarvicClass* target, TarvicClass* source)
{
    const bool settled = HasClassFlag(target, ClassFlag::Initialized) && HasClassFlag(source, ClassFlag::Initialized);
    InterfaceAnswer* slot = nullptr;
    // Read before the walk: should the generation move on meanwhile, the answer is stored under
    // the earlier number and later lookups miss it.
    const uint32_t generation = MetadataGeneration();
    if (settled)
    {
        slot = &InterfaceAnswerSlot<Test>(target, source);
        if (slot->target == target && slot->source == source && slot->generation == generation)
            return slot->assignable;
    }
    const bool assignable = Test == InterfaceTest::Assignable ? WalkAssignable(target, source) : WalkSubclass(target, source);
    if (slot != nullptr)
        *slot = {target, source, generation, assignable};
    return assignable;
}

// Primitive classes that array assignability treats as one.
TarvicClass* AssignabilityClass(TarvicClass* klass)
{
    // Signed and unsigned integers of one width map to the signed class, so Byte and SByte compare
    // equal, as do UInt32 and Int32. Boolean, Char and the floating-point types are not merged
    // with anything and stay themselves.
    switch (klass->byvalType->type)
    {
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
        return g_CoreClasses.sbyteClass;
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
        return g_CoreClasses.int16Class;
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
        return g_CoreClasses.int32Class;
    case TarvicTypeEnum::I8:
    case TarvicTypeEnum::U8:
        return g_CoreClasses.int64Class;
    case TarvicTypeEnum::I:
    case TarvicTypeEnum::U:
        return g_CoreClasses.intPtrClass;
    default:
        return klass;
    }
}

// The record comes zeroed from metadata memory; the caller still has to fill in the data member
// that goes with the code.
TarvicType* NewType(TarvicTypeEnum code, bool byref)
{
    auto* type = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
    type->type = code;
    type->byref = byref ? 1 : 0;
    return type;
}

// All fields start as zero or null, so the builders below set only those for which zero would be
// wrong.
TarvicClass* NewSyntheticClass()
{
    return static_cast<TarvicClass*>(MetadataCalloc(1, sizeof(TarvicClass)));
}

// The iterator holds the address of the element returned last, and null means "start". For three
// elements the calls return entries 0, 1 and 2 and then null. The iterator then still points at
// entry 2, so a further call returns null again instead of starting over.
template <typename Element> Element* NextInArray(Element* array, uint32_t count, void** iterator)
{
    if (array == nullptr || count == 0)
        return nullptr;
    if (*iterator == nullptr)
    {
        *iterator = const_cast<void*>(static_cast<const void*>(array));
        return array;
    }
    Element* next = static_cast<Element*>(*iterator) + 1;
    if (next >= array + count)
        return nullptr;
    *iterator = const_cast<void*>(static_cast<const void*>(next));
    return next;
}

// For arrays of pointers: the iterator remembers the place in the array, not the record, so the
// step of one moves to the next entry. A null entry would look like the end to the caller.
template <typename Record> const Record* NextRecord(const Record* const* array, uint32_t count, void** iterator)
{
    const Record* const* entry = NextInArray(array, count, iterator);
    return entry != nullptr ? *entry : nullptr;
}

template <typename Record> Record* NextRecord(Record* const* array, uint32_t count, void** iterator)
{
    Record* const* entry = NextInArray(array, count, iterator);
    return entry != nullptr ? *entry : nullptr;
}
} // namespace

// Creation and lookup ------------------------------------------------------------

TarvicClass* Class::FromType(const TarvicType* type)
{
    // A null type gives a null class, which lets the nested cases below pass a failed lookup on.
    // The byref flag is not consulted: a type and its by-reference form give the same class.
    if (type == nullptr)
        return nullptr;
    // Classes and value types, the kinds nearly every lookup asks for, come
    // before the table jump.
    if (type->type == TarvicTypeEnum::Class || type->type == TarvicTypeEnum::ValueType)
        return MetadataCache::ClassFromTypeDefinitionIndex(type->data.klassIndex);
    switch (type->type)
    {
    case TarvicTypeEnum::Void:
        return g_CoreClasses.voidClass;
    case TarvicTypeEnum::Boolean:
        return g_CoreClasses.booleanClass;
    case TarvicTypeEnum::Char:
        return g_CoreClasses.charClass;
    case TarvicTypeEnum::I1:
        return g_CoreClasses.sbyteClass;
    case TarvicTypeEnum::U1:
        return g_CoreClasses.byteClass;
    case TarvicTypeEnum::I2:
        return g_CoreClasses.int16Class;
    case TarvicTypeEnum::U2:
        return g_CoreClasses.uint16Class;
    case TarvicTypeEnum::I4:
        return g_CoreClasses.int32Class;
    case TarvicTypeEnum::U4:
        return g_CoreClasses.uint32Class;
    case TarvicTypeEnum::I8:
        return g_CoreClasses.int64Class;
    case TarvicTypeEnum::U8:
        return g_CoreClasses.uint64Class;
    case TarvicTypeEnum::R4:
        return g_CoreClasses.singleClass;
    case TarvicTypeEnum::R8:
        return g_CoreClasses.doubleClass;
    case TarvicTypeEnum::String:
        return g_CoreClasses.stringClass;
    case TarvicTypeEnum::I:
        return g_CoreClasses.intPtrClass;
    case TarvicTypeEnum::U:
        return g_CoreClasses.uintPtrClass;
    case TarvicTypeEnum::Object:
        return g_CoreClasses.objectClass;
    case TarvicTypeEnum::TypedByRef:
        return g_CoreClasses.typedReferenceClass;
    case TarvicTypeEnum::Ptr:
    {
        // Resolves the pointed-to type first, so a pointer to a pointer to Int32 recurses twice
        // and builds its classes from the inside out. An element without a class makes the whole
        // type null.
        TarvicClass* element = FromType(type->data.type);
        return element != nullptr ? GetPtrClass(element) : nullptr;
    }
    case TarvicTypeEnum::ValueType:
    case TarvicTypeEnum::Class:
        return MetadataCache::ClassFromTypeDefinitionIndex(type->data.klassIndex);
    case TarvicTypeEnum::Var:
    case TarvicTypeEnum::MVar:
        return FromGenericParameter(MetadataCache::GenericParameterFromIndex(type->data.genericParameterIndex));
    case TarvicTypeEnum::Array:
    {
        TarvicClass* element = FromType(type->data.array->etype);
        // The last argument keeps a general array of rank 1 apart from the plain vector of the
        // SzArray case, which passes rank 1 and false.
        return element != nullptr ? GetBoundedArrayClass(element, type->data.array->rank, true) : nullptr;
    }
    case TarvicTypeEnum::SzArray:
    {
        TarvicClass* element = FromType(type->data.type);
        return element != nullptr ? GetBoundedArrayClass(element, 1, false) : nullptr;
    }
    case TarvicTypeEnum::GenericInst:
        return GenericClass::GetClass(type->data.genericClass);
    // Codes with no class of their own, such as a function pointer, end here; callers must be
    // ready for null.
    default:
        return nullptr;
    }
}

TarvicClass* Class::FromName(const TarvicImage* image, const char* namespaze, const char* name)
{
    return Image::ClassFromName(image, namespaze, name);
}

TarvicClass* Class::FromSystemType(const TarvicObject* systemType)
{
    const TarvicType* type = nullptr;
    // The type pointer is read from directly behind the object header. The object must not be
    // null, as it is read without a check.
    std::memcpy(&type, reinterpret_cast<const uint8_t*>(systemType) + sizeof(TarvicObject), sizeof(type));
    return FromType(type);
}

TarvicClass* Class::GetArrayClass(TarvicClass* elementClass, uint32_t rank)
{
    // Passing false asks for the vector form when the rank is 1.
    return GetBoundedArrayClass(elementClass, rank, false);
}

TarvicClass* Class::GetPtrClass(TarvicClass* elementClass)
{
    // Held from the lookup to the insertion. Otherwise two threads could both miss and each build
    // a class for the same element, and the pointer comparisons in the type tests would then tell
    // them apart.
    os::FastAutoLock lock(&ClassLock());
    if (TarvicClass* existing = MetadataCache::GetPointerClass(elementClass))
        return existing;
    TarvicClass* klass = NewSyntheticClass();
    klass->namespaze = elementClass->namespaze;
    klass->image = elementClass->image;
    const size_t length = std::strlen(elementClass->name);
    // Two bytes more than the element's name, for the star and the terminator: "Int32" has 5
    // characters and takes 7 bytes for "Int32*".
    auto* name = static_cast<char*>(MetadataMalloc(length + 2));
    std::memcpy(name, elementClass->name, length);
    name[length] = '*';
    name[length + 1] = '\0';
    klass->name = name;
    // Only the visibility is taken over; bits such as interface or abstract describe the element
    // and would make the pointer class answer the type tests wrongly.
    klass->flags = elementClass->flags & kTypeAttributeVisibilityMask;
    klass->instanceSize = 8;
    TarvicType* byval = NewType(TarvicTypeEnum::Ptr, false);
    byval->data.type = elementClass->byvalType;
    TarvicType* byref = NewType(TarvicTypeEnum::Ptr, true);
    byref->data.type = elementClass->byvalType;
    klass->byvalType = byval;
    klass->thisType = byref;
    klass->elementClass = elementClass;
    klass->castClass = elementClass;
    // Set to -1 because the zero left by the allocation would read as an index.
    klass->genericContainerIndex = -1;
    klass->threadStaticFieldsOffset = -1;
    SetClassFlag(klass, ClassFlag::Initialized);
    // Entered in the cache last, when the record is complete and marked as initialised.
    MetadataCache::AddPointerClass(elementClass, klass);
    return klass;
}

TarvicClass* Class::FromGenericParameter(const TarvicGenericParameter* parameter)
{
    if (parameter == nullptr)
        return nullptr;
    // Covers the search and the insertion, so that one parameter record gets exactly one class.
    os::FastAutoLock lock(&ClassLock());
    GenericParameterClassMap& cache = GenericParameterClasses();
    auto it = cache.find(GenericParameterClassMap::key_type::Of(parameter));
    if (it != cache.end())
        return it->second;

    const MetadataFile& file = MetadataCache::File();
    const TarvicGenericContainer* container = MetadataCache::GenericContainerFromIndex(parameter->ownerIndex);
    // Decides how ownerIndex is read below: as a method index, whose declaring type is then the
    // owner, or directly as a type definition index.
    const bool ownedByMethod = container != nullptr && container->isMethod != 0;
    TarvicClass* owner = nullptr;
    if (container != nullptr)
        owner = ownedByMethod ? MetadataCache::ClassFromTypeDefinitionIndex(file.Method(container->ownerIndex)->declaringType)
                              : MetadataCache::ClassFromTypeDefinitionIndex(container->ownerIndex);

    TarvicClass* klass = NewSyntheticClass();
    klass->name = file.String(parameter->nameIndex);
    klass->namespaze = "";
    // A parameter whose container is not found still gets a class, only without an image;
    // GetAssemblyName returns null for it.
    klass->image = owner != nullptr ? owner->image : nullptr;
    klass->parent = g_CoreClasses.objectClass;
    // Pointing at itself means "no separate element", which GetEnumBaseType relies on to return
    // null here.
    klass->elementClass = klass;
    klass->castClass = klass;
    klass->flags = 1; // public
    klass->instanceSize = 8;
    klass->nativeSize = -1;
    klass->genericContainerIndex = -1;
    klass->threadStaticFieldsOffset = -1;
    const TarvicTypeEnum code = ownedByMethod ? TarvicTypeEnum::MVar : TarvicTypeEnum::Var;
    TarvicType* byval = NewType(code, false);
    // Stores the index that FromType reads for Var and MVar, so resolving this class's own type
    // leads back through the cache to the same class.
    byval->data.genericParameterIndex = MetadataCache::GenericParameterIndexOf(parameter);
    TarvicType* byref = NewType(code, true);
    byref->data.genericParameterIndex = byval->data.genericParameterIndex;
    klass->byvalType = byval;
    klass->thisType = byref;
    // With both flags set, GetFields does not ask for field setup and the type tests do not call
    // Init on a class that has no definition of its own to set up.
    SetClassFlag(klass, ClassFlag::SizeInited);
    SetClassFlag(klass, ClassFlag::Initialized);
    cache.insert(std::make_pair(GenericParameterClassMap::key_type::Of(parameter), klass));
    return klass;
}

// Type tests ----------------------------------------------------------------------

namespace
{
// Decides the cases in a fixed order, replacing target and source and going round again when the
// question becomes one about an element or argument. For Object[] from String[], with equal ranks
// and cast classes Object and String, the second round ends at the Object test with true.
[[gnu::noinline]] bool AssignableByWalk(TarvicClass* target, TarvicClass* source)
{
    bool initialise = true;
    for (;;)
    {
        // Comes before the null test, so two nulls count as assignable while a single null does
        // not.
        if (target == source)
            return true;
        if (source == nullptr || target == nullptr)
            return false;
        if (initialise)
        {
            // Asked for every cast and type test: set-up classes skip the call.
            if (!HasClassFlag(target, ClassFlag::Initialized)) [[unlikely]]
                Class::Init(target);
            if (!HasClassFlag(source, ClassFlag::Initialized)) [[unlikely]]
                Class::Init(source);
        }
        initialise = true;

        if (IsInterfaceLike(target))
        {
            // The source's offsets list every interface it dispatches: a hit
            // there is the common answer of dispatch code, found without the
            // remembered table.
            if (HasInterfaceOffset(source, target))
                return true;
            return RememberedInterfaceTest<InterfaceTest::Assignable>(target, source);
        }
        if (target->rank != 0)
        {
            // Covers sources that are no arrays as well, since their rank is 0.
            if (source->rank != target->rank)
                return false;
            target = target->castClass;
            source = source->castClass;
            // Arrays of value types hold the values themselves, so the elements must be the same
            // class or integers of one width: UInt32[] accepts Int32[], but Object[] does not,
            // because Object and Int32 stay different.
            if (HasClassFlag(source, ClassFlag::ValueType))
                return AssignabilityClass(target) == AssignabilityClass(source);
            // Skips initialisation for the next round only, so comparing two array types does not
            // initialise their element classes.
            initialise = false;
            continue;
        }
        // Has to come before the hierarchy test, as a source interface need not have Object among
        // its ancestors.
        if (target == g_CoreClasses.objectClass)
            return true;
        if (Class::IsNullable(target))
        {
            // Nullable<Int32> accepts Int32: the target becomes Int32 and equals the source. For
            // any other source the next round asks about the argument, and a null argument ends
            // there as false.
            target = Class::GetNullableArgument(target);
            if (target == source)
                return true;
            continue;
        }
        return HasHierarchyEntry(source, target);
    }
}
} // namespace

bool Class::IsAssignableFrom(TarvicClass* target, TarvicClass* source)
{
    if (target == source)
        return true;
    // Asked for every cast and type test. For set-up classes an interface is
    // answered as the walk answers it, and the common yes for a class, one
    // among the source's ancestors, here too; every other answer is the walk's.
    if (source != nullptr && target != nullptr && HasClassFlag(target, ClassFlag::Initialized) &&
        HasClassFlag(source, ClassFlag::Initialized))
    {
        // Reads the interface attribute alone; a generic parameter's class as target is left to
        // the walk.
        if ((target->flags & kTypeAttributeInterface) != 0)
            return HasInterfaceOffset(source, target) || RememberedInterfaceTest<InterfaceTest::Assignable>(target, source);
        // Only a yes is final here. A miss may still be assignable through the Object or nullable
        // rules, and arrays need their elements compared.
        if (target->rank == 0 && HasHierarchyEntry(source, target))
            return true;
    }
    return AssignableByWalk(target, source);
}

bool Class::IsSubclassOf(TarvicClass* klass, TarvicClass* base, bool checkInterfaces)
{
    // Both hierarchies are needed before any comparison, since an unset depth reads as "not an
    // ancestor".
    SetupTypeHierarchy(klass);
    SetupTypeHierarchy(base);
    SetupInterfaces(klass);
    // When interfaces are checked and the base is one, only declarations count and the hierarchy
    // is not tried. Without checkInterfaces an interface base goes to the hierarchy test instead.
    if (checkInterfaces && IsInterfaceLike(base))
    {
        if (RememberedInterfaceTest<InterfaceTest::Subclass>(base, klass))
            return true;
    }
    else if (!IsInterfaceLike(klass) && HasHierarchyEntry(klass, base))
    {
        return true;
    }
    // Everything derives from Object, including interfaces, which the branches above do not find
    // there.
    return base == g_CoreClasses.objectClass;
}

// Follows the class hierarchy alone; interfaces the class declares are not considered.
bool Class::HasParent(TarvicClass* klass, TarvicClass* parent)
{
    SetupTypeHierarchy(klass);
    SetupTypeHierarchy(parent);
    return HasHierarchyEntry(klass, parent);
}

bool Class::IsInterface(const TarvicClass* klass)
{
    return IsInterfaceLike(klass);
}

bool Class::IsNullable(const TarvicClass* klass)
{
    // Compares definitions, so every instance such as Nullable<Int32> matches whatever its
    // argument is. The answer is false as long as the core class table has no nullable class.
    return klass->genericClass != nullptr && g_CoreClasses.genericNullableClass != nullptr &&
           klass->genericClass->typeDefinitionIndex == MetadataCache::TypeDefinitionIndexOf(g_CoreClasses.genericNullableClass);
}

// The class must be a generic instance, because genericClass is read without a check; ask
// IsNullable first.
TarvicClass* Class::GetNullableArgument(const TarvicClass* klass)
{
    const TarvicGenericInst* arguments = klass->genericClass->context.classInst;
    return arguments != nullptr && arguments->typeArgc != 0 ? FromType(arguments->typeArgv[0]) : nullptr;
}

// Member lookup -------------------------------------------------------------------

const TarvicMethodInfo* Class::GetMethodFromName(TarvicClass* klass, const char* name, int32_t parameterCount)
{
    return GetMethodFromNameFlags(klass, name, parameterCount, 0);
}

// Searches from the class up to its ancestors, so a method of the derived class is found before
// one of the same name in a base. A parameterCount of -1 accepts any number. Every bit in flags
// must be set on the method, and flags of 0 accept all methods.
const TarvicMethodInfo* Class::GetMethodFromNameFlags(TarvicClass* klass, const char* name, int32_t parameterCount, int32_t flags)
{
    Init(klass);
    for (TarvicClass* current = klass; current != nullptr; current = current->parent)
    {
        SetupMethods(current);
        const TarvicMethodInfo** methods = LoadPublished(current->methods);
        for (uint16_t i = 0; methods != nullptr && i < current->methodCount; ++i)
        {
            const TarvicMethodInfo* method = methods[i];
            // Comparing the first character spares most string comparisons; for an empty name it
            // compares the terminator, which is still valid.
            if (method->name[0] != name[0] || std::strcmp(method->name, name) != 0)
                continue;
            if (parameterCount != -1 && method->parametersCount != parameterCount)
                continue;
            if ((method->flags & flags) == flags)
                return method;
        }
    }
    return nullptr;
}

const TarvicMethodInfo* Class::GetCCtor(TarvicClass* klass)
{
    // The flag must be tested first: the lookup below climbs to the parents and would return an
    // ancestor's static constructor for a class that has none.
    if (!HasClassFlag(klass, ClassFlag::HasCctor))
        return nullptr;
    return GetMethodFromNameFlags(klass, ".cctor", -1, kMethodAttributeSpecialName);
}

// Sets up the fields of one class at a time and stops at the first match, so a derived field hides
// a base field of the same name and further ancestors are left untouched.
TarvicFieldInfo* Class::GetFieldFromName(TarvicClass* klass, const char* name)
{
    for (TarvicClass* current = klass; current != nullptr; current = current->parent)
    {
        SetupFields(current);
        TarvicFieldInfo* fields = LoadPublished(current->fields);
        for (uint16_t i = 0; fields != nullptr && i < current->fieldCount; ++i)
            if (std::strcmp(fields[i].name, name) == 0)
                return &fields[i];
    }
    return nullptr;
}

const TarvicMethodInfo* Class::GetFinalizer(TarvicClass* klass)
{
    Init(klass);
    if (!HasClassFlag(klass, ClassFlag::HasFinalizer))
        return nullptr;
    const int32_t slot = FinalizerSlot();
    // The slot must lie within this class's own vtable; a negative slot means there is none to
    // read.
    if (slot < 0 || slot >= klass->vtableCount)
        return nullptr;
    return VTableOf(klass)[slot].method;
}

// Iterators -----------------------------------------------------------------------

TarvicFieldInfo* Class::GetFields(TarvicClass* klass, void** iterator)
{
    // Setup is considered only at the start of an iteration. Later calls must find the same array,
    // because the iterator points into it.
    if (*iterator == nullptr && !HasClassFlag(klass, ClassFlag::SizeInited))
        SetupFields(klass);
    return NextInArray(LoadPublished(klass->fields), klass->fieldCount, iterator);
}

const TarvicMethodInfo* Class::GetMethods(TarvicClass* klass, void** iterator)
{
    // A count of 0 ends the matter for ordinary classes only; an array class goes through setup
    // even then.
    if (*iterator == nullptr && !(klass->methodCount == 0 && klass->rank == 0))
        SetupMethods(klass);
    return NextRecord(LoadPublished(klass->methods), klass->methodCount, iterator);
}

const TarvicEventInfo* Class::GetEvents(TarvicClass* klass, void** iterator)
{
    // Sets up only when the list is missing although the count says there are events; properties
    // follow the same rule.
    if (*iterator == nullptr && LoadPublished(klass->events) == nullptr && klass->eventCount != 0)
        SetupEvents(klass);
    return NextInArray(LoadPublished(klass->events), klass->eventCount, iterator);
}

const TarvicPropertyInfo* Class::GetProperties(TarvicClass* klass, void** iterator)
{
    if (*iterator == nullptr && LoadPublished(klass->properties) == nullptr && klass->propertyCount != 0)
        SetupProperties(klass);
    return NextInArray(LoadPublished(klass->properties), klass->propertyCount, iterator);
}

TarvicClass* Class::GetNestedTypes(TarvicClass* klass, void** iterator)
{
    // A generic instance reports no nested types.
    if (klass->genericClass != nullptr)
        return nullptr;
    if (*iterator == nullptr)
        SetupNestedTypes(klass);
    return NextRecord(LoadPublished(klass->nestedTypes), klass->nestedTypeCount, iterator);
}

TarvicClass* Class::GetInterfaces(TarvicClass* klass, void** iterator)
{
    if (*iterator == nullptr)
        SetupInterfaces(klass);
    return NextRecord(LoadPublished(klass->implementedInterfaces), klass->interfacesCount, iterator);
}

// Accessors -----------------------------------------------------------------------

const char* Class::GetName(const TarvicClass* klass)
{
    return klass->name;
}

const char* Class::GetNamespace(const TarvicClass* klass)
{
    return klass->namespaze;
}

const TarvicImage* Class::GetImage(const TarvicClass* klass)
{
    return klass->image;
}

TarvicClass* Class::GetParent(const TarvicClass* klass)
{
    return klass->parent;
}

TarvicClass* Class::GetDeclaringType(const TarvicClass* klass)
{
    return klass->declaringType;
}

TarvicClass* Class::GetElementClass(const TarvicClass* klass)
{
    return klass->elementClass;
}

uint32_t Class::GetFlags(const TarvicClass* klass)
{
    return klass->flags;
}

const TarvicType* Class::GetType(const TarvicClass* klass)
{
    return klass->byvalType;
}

uint16_t Class::GetNumFields(const TarvicClass* klass)
{
    return klass->fieldCount;
}

const char* Class::GetAssemblyName(const TarvicClass* klass)
{
    return klass->image != nullptr ? klass->image->name : nullptr;
}

uint32_t Class::GetInstanceSize(const TarvicClass* klass)
{
    return klass->instanceSize;
}

int32_t Class::GetValueSize(TarvicClass* klass, uint32_t* alignment)
{
    // While the class is still being initialised, Init is not called again and the sizes are read
    // as they stand. The alignment is written after this step, as initialisation may determine it.
    if (!HasClassFlag(klass, ClassFlag::InitPending))
        Init(klass);
    if (alignment != nullptr)
        *alignment = klass->minimumAlignment;
    // Leaves out the object header, which a boxed value has and a stored one lacks: with a 16-byte
    // header, an instance of 32 bytes holds a value of 16.
    return int32_t(klass->instanceSize) - int32_t(sizeof(TarvicObject));
}

// Gives the bytes one element takes in an array: the value's size for value types, 8 for
// references and pointers, and -1 for types that cannot be elements. It loops because some types
// are answered by way of another class.
int32_t Class::GetArrayElementSize(const TarvicClass* klass)
{
    const TarvicType* type = klass->byvalType;
    for (;;)
    {
        switch (type->type)
        {
        case TarvicTypeEnum::Void:
            return 0;
        case TarvicTypeEnum::Boolean:
        case TarvicTypeEnum::I1:
        case TarvicTypeEnum::U1:
            return 1;
        case TarvicTypeEnum::Char:
        case TarvicTypeEnum::I2:
        case TarvicTypeEnum::U2:
            return 2;
        case TarvicTypeEnum::I4:
        case TarvicTypeEnum::U4:
        case TarvicTypeEnum::R4:
            return 4;
        case TarvicTypeEnum::ValueType:
            // An enum is as large as its underlying type, so one based on Byte goes round again
            // and returns 1. The comparison with itself prevents an endless loop when no
            // underlying class is set.
            if (HasClassFlag(klass, ClassFlag::Enum) && klass->elementClass != klass)
            {
                klass = klass->elementClass;
                type = klass->byvalType;
                continue;
            }
            return int32_t(klass->instanceSize) - int32_t(sizeof(TarvicObject));
        case TarvicTypeEnum::GenericInst:
        {
            klass = GenericClass::GetTypeDefinition(type->data.genericClass);
            if (klass == nullptr)
                return -1;
            type = klass->byvalType;
            continue;
        }
        case TarvicTypeEnum::End:
        case TarvicTypeEnum::ByRef:
        case TarvicTypeEnum::TypedByRef:
        case TarvicTypeEnum::FnPtr:
            return -1;
        default:
            if (uint8_t(type->type) == 0x17 || uint8_t(type->type) == 0x1a || uint8_t(type->type) > uint8_t(TarvicTypeEnum::MVar))
                return -1;
            return 8;
        }
    }
}

const TarvicType* Class::GetEnumBaseType(const TarvicClass* klass)
{
    // The enum flag is not tested: a pointer class, whose element class also differs from itself,
    // returns the type it points to. Callers that mean enums ask IsEnum first.
    return klass->elementClass != klass && klass->elementClass != nullptr ? klass->elementClass->byvalType : nullptr;
}

bool Class::IsGeneric(const TarvicClass* klass)
{
    return HasClassFlag(klass, ClassFlag::GenericTypeDefinition);
}

bool Class::IsInflated(const TarvicClass* klass)
{
    return klass->genericClass != nullptr;
}

bool Class::IsValuetype(const TarvicClass* klass)
{
    return HasClassFlag(klass, ClassFlag::ValueType);
}

bool Class::IsEnum(const TarvicClass* klass)
{
    return HasClassFlag(klass, ClassFlag::Enum);
}

bool Class::IsAbstract(const TarvicClass* klass)
{
    return (klass->flags & kTypeAttributeAbstract) != 0;
}

const TarvicGenericContainer* Class::GetGenericContainer(const TarvicClass* klass)
{
    return MetadataCache::GenericContainerFromIndex(klass->genericContainerIndex);
}

const uint8_t* Class::GetFieldDefaultValue(const TarvicFieldInfo* field, const TarvicType** type)
{
    *type = nullptr;
    // An instance's fields are copies of its definition's, in the same order.
    const TarvicClass* owner = field->parent;
    const TarvicFieldInfo* fields = LoadPublished(owner->fields);
    // Makes sure the field lies in its owner's published array, as the subtraction below has a
    // meaning only there.
    if (fields == nullptr || field < fields || field >= fields + owner->fieldCount)
        return nullptr;
    const ptrdiff_t position = field - fields;
    // Default values are filed under the definition's fields, so an instance is exchanged for its
    // definition while the position stays the same.
    if (owner->genericClass != nullptr)
        owner = GenericClass::GetTypeDefinition(owner->genericClass);
    // Classes built at run time, such as pointer classes, have no definition record and so no
    // defaults.
    if (owner == nullptr || owner->typeDefinition == nullptr)
        return nullptr;
    const MetadataFile& file = MetadataCache::File();
    // The position is added to the definition's first field index: the third field has position 2,
    // and with a fieldStart of 40 the search is for field 42.
    const TarvicFieldDefaultValue* value = file.FindFieldDefaultValue(owner->typeDefinition->fieldStart + int32_t(position));
    if (value == nullptr)
        return nullptr;
    *type = MetadataCache::TypeFromIndex(value->typeIndex);
    // The type is written only once a value is found, so on every null return above it stays null
    // as well.
    return file.DefaultValueData(value->dataIndex);
}
} // namespace tarvic::vm
