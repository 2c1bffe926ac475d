/*
 * Turns the indices used by converted code and the metadata file into classes, methods, strings
 * and other runtime records, and remembers the results in one shared cache. Register stores the
 * program's compiled-in tables, Initialize then checks the metadata file and builds the lookup
 * arrays, and InitializeGCDependentTables adds the parts that need the collector; they must run in
 * that order. Later lookups first read a cache slot without a lock, and on a miss build the record
 * and publish it. Generic instances and generic methods are interned under their own locks, so
 * equal contents share one record.
 */
#include "libtarvic/include/vm/MetadataCache.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/os/FastMutex.h"
#include "Runtime/Threads/LockRank.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/vm/Internal/FatalError.h"
#include "libtarvic/vm/Internal/GenericKeys.h"
#include "libtarvic/vm/Internal/GenericSharing.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
// A signature as a list of type records (return type first).
struct TypeList
{
    // The list borrows this array. A key kept in the unresolved-call map points at metadata
    // memory, while a lookup may point at a local vector, because that key is needed only during
    // the find.
    const TarvicType* const* types;
    uint32_t count;
};
struct TypeListKeyHash
{
    uint64_t operator()(const TypeList& list) const { return TypeListHash(list.types, list.count); }
};
struct TypeListKeyEqual
{
    bool operator()(const TypeList& a, const TypeList& b) const { return TypeListEquals(a.types, a.count, b.types, b.count); }
};

using GenericInstSet = TaggedDenseSet<const TarvicGenericInst*, GenericInstKeyHash, GenericInstKeyEqual>;
using GenericMethodSet = TaggedDenseSet<const TarvicGenericMethod*, GenericMethodKeyHash, GenericMethodKeyEqual>;
using GenericMethodTableMap =
    TaggedDenseMap<TarvicGenericMethod, const TarvicGenericMethodFunctionsDefinitions*, GenericMethodKeyHash, GenericMethodKeyEqual>;
using UnresolvedCallMap = TaggedDenseMap<TypeList, TarvicMethodPointer, TypeListKeyHash, TypeListKeyEqual>;

// The raw arrays are allocated during start-up, and a null slot means that the record has not been
// made yet. The sets and maps are held by pointer and stay null until their start-up step creates
// them, which some lookups test for.
struct CacheState
{
    const TarvicCodeRegistration* code = nullptr;
    const TarvicMetadataRegistration* metadata = nullptr;
    const TarvicCodeGenOptions* options = nullptr;
    MetadataFile file;

    // One array is indexed by position in the registration's type table, the other by
    // type-definition index. The two numberings are unrelated, so an index for one must not be
    // used on the other.
    TarvicClass** classesByTypeIndex = nullptr;
    TarvicClass** classesByDefinition = nullptr;
    const TarvicMethodInfo** methodsByDefinition = nullptr;
    const TarvicGenericMethod** genericMethodsByIndex = nullptr;
    TarvicImage* images = nullptr;
    uint32_t imageCount = 0;
    uint32_t typeDefinitionCount = 0;
    // One slot per literal, in fixed collector memory.
    TarvicString** stringLiterals = nullptr;

    GenericInstSet* genericInsts = nullptr;
    GenericMethodSet* genericMethods = nullptr;
    GenericMethodTableMap* genericMethodTable = nullptr;
    UnresolvedCallMap* unresolvedCalls = nullptr;

    // Set only after both attribute arrays are in place. A thread that reads true with acquire
    // order may therefore use the two pointers without the lock.
    std::atomic<bool> attributeCachesCreated{false};
    TarvicCustomAttributesCache** attributeObjects = nullptr;
    TarvicCustomAttributeTypeCache** attributeTypes = nullptr;

    std::map<TarvicClass*, TarvicClass*> pointerClasses;
    std::map<void*, void*> delegates;
    // Sorted by address once Initialize is done. Addresses are multiples of 4, and a method index
    // of -1 marks the end of the converted code instead of a method.
    std::vector<MethodAddressEntry> methodAddresses;
};

CacheState s_Cache;
// Zero means no override, so Initialize then expects the build id of the registered program.
uint32_t s_ExpectedBuildIdForTesting = 0;

// Guards the generic-instance set, the pointer-class map and the delegate map.
os::FastMutex& MetadataLock()
{
    static os::FastMutex s_Lock(LockRank::kMetadata);
    return s_Lock;
}

// Guards only the set of interned generic methods. GetGenericMethod receives its instances ready
// made, so it does not need the metadata lock while it holds this one.
os::FastMutex& GenericMethodLock()
{
    static os::FastMutex s_Lock(LockRank::kGenericMethod);
    return s_Lock;
}

os::FastMutex& CustomAttributeLock()
{
    static os::FastMutex s_Lock(LockRank::kCustomAttribute);
    return s_Lock;
}

[[noreturn]] void Fatal(const char* reason)
{
    FatalError(reason);
}

// Returns zeroed memory, so pointer arrays start with empty slots. A count of 0 still asks for one
// element; a null result can then only mean that memory ran out, which ends the program.
template <typename T> T* AllocateZeroed(size_t count)
{
    void* block = utils::Memory::Calloc(count == 0 ? 1 : count, sizeof(T));
    if (block == nullptr)
        Fatal("out of memory while building the metadata tables");
    return static_cast<T*>(block);
}

// Created on first use because Register adds instances before Initialize has run. It takes no lock
// itself: GetGenericInst holds the metadata lock around the call, and the other callers belong to
// start-up.
GenericInstSet& GenericInsts()
{
    if (s_Cache.genericInsts == nullptr)
    {
        s_Cache.genericInsts = new GenericInstSet();
        PrepareTaggedContainer(*s_Cache.genericInsts);
    }
    return *s_Cache.genericInsts;
}

// Cache slots written without a lock: two threads may build the same entry
// and the later store wins (both build the same record through locked paths).
template <typename T> T LoadSlot(T* const& slotArray, size_t index)
{
    // The acquire pairs with the release in StoreSlot, so a thread that sees a record's pointer
    // also sees the fields written before it was stored.
    return std::atomic_ref<T>(slotArray[index]).load(std::memory_order_acquire);
}

template <typename T> void StoreSlot(T* slotArray, size_t index, T value)
{
    std::atomic_ref<T>(slotArray[index]).store(value, std::memory_order_release);
}

// Publishes a record into an empty slot; the record another thread published
// first wins and is returned.
template <typename T> T* PublishOnce(T** slot, T* record, bool& won)
{
    // A failed exchange writes the slot's current value into expected, which is how the winner's
    // record gets returned. If the slot already holds A and this thread offers B, won becomes
    // false and A comes back; B is then the caller's to dispose of.
    T* expected = nullptr;
    won = std::atomic_ref<T*>(*slot).compare_exchange_strong(expected, record, std::memory_order_acq_rel, std::memory_order_acquire);
    return won ? record : expected;
}

const TarvicType* ObjectType()
{
    return g_CoreClasses.objectClass != nullptr ? g_CoreClasses.objectClass->byvalType : nullptr;
}

// An index below 0 or past the type-definition table gives null. Before Initialize sets the count,
// that holds for every index.
const TarvicTypeDefinition* DefinitionOfType(const TarvicType* type)
{
    return type->data.klassIndex >= 0 && uint32_t(type->data.klassIndex) < s_Cache.typeDefinitionCount
               ? s_Cache.file.TypeDefinition(type->data.klassIndex)
               : nullptr;
}

bool IsEnumType(const TarvicType* type)
{
    if (type->type != TarvicTypeEnum::ValueType)
        return false;
    const TarvicTypeDefinition* definition = DefinitionOfType(type);
    return definition != nullptr && (definition->bitfield & kTypeBitEnum) != 0;
}

// Call this only after IsEnumType has returned true for the same type. That check proves that the
// definition exists, and it is read here without another test.
const TarvicType* EnumUnderlyingType(const TarvicType* type)
{
    return s_Cache.metadata->types[DefinitionOfType(type)->elementTypeIndex];
}

// Valid only for a GenericInst type, whose data holds a generic class. One whose definition index
// is negative counts as a reference type.
bool IsValueTypeGenericInstance(const TarvicType* type)
{
    const int32_t index = type->data.genericClass->typeDefinitionIndex;
    return index >= 0 && (s_Cache.file.TypeDefinition(index)->bitfield & kTypeBitValueType) != 0;
}

} // namespace
} // namespace tarvic::vm

// Made by the linker when converted code (TV_NOINLINE) is linked in.
extern "C" char __stop_tarvic_code __attribute__((weak));

namespace tarvic::vm
{
namespace
{
// Clears the two low bits so that entries are multiples of 4: a pointer of 0x1001 is entered as
// 0x1000.
void AddMethodAddress(TarvicMethodPointer pointer, int32_t methodDefinitionIndex)
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(pointer)) & ~uint64_t(3);
    s_Cache.methodAddresses.push_back(MethodAddressEntry{address, methodDefinitionIndex});
}

// Collects the code addresses in three steps: methods of the registered assemblies, generic
// instances from the registration, and the end of the code section. It needs the assemblies
// registered and the images filled in, since it reaches the type definitions through them.
void BuildMethodAddressTable()
{
    const TarvicCodeRegistration* code = s_Cache.code;
    for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
    {
        const TarvicImage* image = Assembly::GetImage(assembly);
        if (image == nullptr)
            continue;
        for (uint32_t t = 0; t < image->typeCount; ++t)
        {
            const TarvicTypeDefinition* type = s_Cache.file.TypeDefinition(image->typeStart + int32_t(t));
            for (int32_t m = 0; m < type->methodCount; ++m)
            {
                const int32_t methodIndex = type->methodStart + m;
                const TarvicMethodDefinition* method = s_Cache.file.Method(methodIndex);
                // An index of -1 means that the method has no code of its own. An index past the
                // pointer table is skipped too, as there is no pointer to read.
                if (method->methodIndex == -1 || uint32_t(method->methodIndex) >= code->methodPointersCount)
                    continue;
                const TarvicMethodPointer pointer = code->methodPointers[method->methodIndex];
                if (pointer != nullptr)
                    AddMethodAddress(pointer, methodIndex);
            }
        }
    }
    const TarvicMetadataRegistration* metadata = s_Cache.metadata;
    // A generic instance is entered under the index of its method definition, found through its
    // method spec. Several instances may therefore name the same definition at different
    // addresses, or share one address.
    for (int32_t i = 0; i < metadata->genericMethodTableCount; ++i)
    {
        const TarvicGenericMethodFunctionsDefinitions& entry = metadata->genericMethodTable[i];
        const int32_t pointerIndex = entry.indices.methodIndex;
        const TarvicMethodPointer pointer = pointerIndex >= 0 && uint32_t(pointerIndex) < code->genericMethodPointersCount
                                                ? code->genericMethodPointers[pointerIndex]
                                                : nullptr;
        // An instance without code has no address to find it by.
        if (pointer != nullptr)
            AddMethodAddress(pointer, metadata->methodSpecs[entry.genericMethodIndex].methodDefinitionIndex);
    }
    // The end of the section that holds every method's code marks where the
    // last of them ends: without it, no frame of that method would be found.
    // The section need not end on a multiple of 4 (clang pads no function's
    // end), so the mark is rounded up, never down into the last method.
    if (&__stop_tarvic_code != nullptr)
    {
        // Adding 3 before clearing the low bits rounds up: an end of 0x1001 gives 0x1004, while
        // 0x1004 stays as it is.
        const uint64_t end = uint64_t(reinterpret_cast<uintptr_t>(&__stop_tarvic_code));
        s_Cache.methodAddresses.push_back(MethodAddressEntry{(end + 3) & ~uint64_t(3), -1});
    }
    // Instances that share code give equal addresses. The stable sort keeps those in the order
    // they were added, so ordinary methods come before generic instances, and the end mark comes
    // last among its equals.
    std::stable_sort(s_Cache.methodAddresses.begin(), s_Cache.methodAddresses.end(),
                     [](const MethodAddressEntry& a, const MethodAddressEntry& b) { return a.address < b.address; });
}

// Maps a call signature to the stub at the same position in the code registration. Types go in as
// the file gives them; only GetUnresolvedCallStub normalizes, so the file's lists match only if
// they are already in the normalized form.
void BuildUnresolvedCallMap()
{
    s_Cache.unresolvedCalls = new UnresolvedCallMap();
    PrepareTaggedContainer(*s_Cache.unresolvedCalls);
    const uint32_t ranges = s_Cache.file.Count(MetadataTable::UnresolvedCallParameterRanges);
    // Range i belongs to pointer i, so only positions present in both tables are used. With 10
    // pointers and 8 ranges, the last two pointers get no entry.
    const uint32_t count = std::min(s_Cache.code->unresolvedCallCount, ranges);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TarvicUnresolvedCallRange* range = s_Cache.file.UnresolvedCallRange(int32_t(i));
        const uint32_t length = range->count < 0 ? 0 : uint32_t(range->count);
        // The map key keeps this pointer, so the array comes from metadata memory and is not freed
        // here. An empty signature still gets one element.
        auto** types = static_cast<const TarvicType**>(MetadataCalloc(length == 0 ? 1 : length, sizeof(TarvicType*)));
        for (uint32_t j = 0; j < length; ++j)
            types[j] = MetadataCache::TypeFromIndex(s_Cache.file.UnresolvedCallParameterType(range->start + int32_t(j)));
        s_Cache.unresolvedCalls->insert(
            std::make_pair(UnresolvedCallMap::key_type::Of(TypeList{types, length}), s_Cache.code->unresolvedCallPointers[i]));
    }
}

// The type an argument of shared generic code stands for.
const TarvicType* SharedArgument(const TarvicType* type, bool valueTypeSharing);

// Replaces each argument by its shared form and interns the result. A list of String and Int32
// becomes Object and Int32. A null instance, which stands for no arguments at that level, stays
// null. The caller must hold the class lock, because a nested value-type instance may need a new
// generic class.
const TarvicGenericInst* SharedInst(const TarvicGenericInst* inst, bool valueTypeSharing)
{
    if (inst == nullptr)
        return nullptr;
    // A local vector is enough: GetGenericInst copies the arguments when it has to make a new
    // record.
    std::vector<const TarvicType*> shared(inst->typeArgc);
    for (uint32_t i = 0; i < inst->typeArgc; ++i)
        shared[i] = SharedArgument(inst->typeArgv[i], valueTypeSharing);
    return MetadataCache::GetGenericInst(shared.data(), uint32_t(shared.size()));
}

// Reference types share one form, the object type, whichever flag is passed. A generic value type
// keeps its definition but gets shared arguments, by recursion through SharedInst. Other types
// change only when value-type sharing is on.
const TarvicType* SharedArgument(const TarvicType* type, bool valueTypeSharing)
{
    switch (type->type)
    {
    case TarvicTypeEnum::String:
    case TarvicTypeEnum::Class:
    case TarvicTypeEnum::Array:
    case TarvicTypeEnum::Object:
    case TarvicTypeEnum::SzArray:
        return ObjectType();
    case TarvicTypeEnum::GenericInst:
    {
        if (!IsValueTypeGenericInstance(type))
            return ObjectType();
        // The same generic type over the shared form of its own arguments.
        const TarvicGenericClass* genericClass = type->data.genericClass;
        // For a value-type generic over String, the arguments become Object and the type is
        // rebuilt around them. It cannot turn into Object as a whole, since its values are stored
        // in place and not behind a reference.
        const TarvicGenericInst* arguments = SharedInst(genericClass->context.classInst, valueTypeSharing);
        // The original type record may be in use elsewhere, so a copy is changed. The copy keeps
        // the other fields and differs only in its generic class.
        auto* sharedType = static_cast<TarvicType*>(MetadataCalloc(1, sizeof(TarvicType)));
        *sharedType = *type;
        sharedType->data.genericClass = Generics::GetGenericClassByIndex(genericClass->typeDefinitionIndex, arguments);
        return sharedType;
    }
    default:
        break;
    }
    if (!valueTypeSharing)
        return type;
    // The enum step must come first, because the underlying type may itself be folded below. An
    // enum over Char becomes Char here and then UInt16; an enum over Int32 stops at Int32.
    if (IsEnumType(type))
        type = EnumUnderlyingType(type);
    // The shared forms are the unsigned types Byte and UInt16. NormalizedForUnresolvedCall picks
    // the signed ones, so the two normal forms are not interchangeable.
    if (type->type == TarvicTypeEnum::Boolean && g_CoreClasses.byteClass != nullptr)
        return g_CoreClasses.byteClass->byvalType;
    if (type->type == TarvicTypeEnum::Char && g_CoreClasses.uint16Class != nullptr)
        return g_CoreClasses.uint16Class->byvalType;
    return type;
}

// Looks for a row with the exact arguments first, and only then for one with the shared arguments.
// A method over String that has no row of its own is thus found under Object. Null means that
// neither form is in the table.
const TarvicGenericMethodFunctionsDefinitions* FindGenericMethodTableEntry(const TarvicMethodInfo* methodDefinition,
                                                                           const TarvicGenericInst* classInst,
                                                                           const TarvicGenericInst* methodInst)
{
    // The table does not exist until InitializeGCDependentTables has run. After that it is only
    // read, so both finds can do without a lock of its own.
    if (s_Cache.genericMethodTable == nullptr)
        return nullptr;
    TarvicGenericMethod key{methodDefinition, {classInst, methodInst}};
    auto it = s_Cache.genericMethodTable->find(GenericMethodTableMap::key_type::Of(key));
    if (it != s_Cache.genericMethodTable->end())
        return it->second;
    // The shared forms of both instantiations make interned lists and generic
    // class records from metadata memory, built under the class lock.
    os::FastAutoLock lock(&ClassLock());
    // The option must agree with how the program's table was made: with sharing off, a method over
    // Boolean is looked up only under Boolean; with it on, the second find uses Byte.
    const bool valueTypeSharing = s_Cache.options != nullptr && s_Cache.options->enablePrimitiveValueTypeGenericSharing != 0;
    key.context.classInst = SharedInst(classInst, valueTypeSharing);
    key.context.methodInst = SharedInst(methodInst, valueTypeSharing);
    it = s_Cache.genericMethodTable->find(GenericMethodTableMap::key_type::Of(key));
    return it != s_Cache.genericMethodTable->end() ? it->second : nullptr;
}

// Brings a parameter or return type to the form used as a key for call stubs. Reference types
// become Object, enums their underlying type, Boolean SByte and Char Int16. Null stays null.
const TarvicType* NormalizedForUnresolvedCall(const TarvicType* type)
{
    if (type == nullptr)
        return nullptr;
    // Tested before the type switch, because a by-reference Int32 still has Int32 as its type. It
    // must match as Object and not as a plain integer.
    if (type->byref)
        return ObjectType();
    switch (type->type)
    {
    case TarvicTypeEnum::String:
    case TarvicTypeEnum::Class:
    case TarvicTypeEnum::Array:
    case TarvicTypeEnum::SzArray:
    case TarvicTypeEnum::Object:
        return ObjectType();
    case TarvicTypeEnum::GenericInst:
        // A generic value type keeps its exact arguments here, unlike in SharedArgument.
        return IsValueTypeGenericInstance(type) ? type : ObjectType();
    default:
        break;
    }
    if (IsEnumType(type))
        type = EnumUnderlyingType(type);
    if (type->type == TarvicTypeEnum::Boolean && g_CoreClasses.sbyteClass != nullptr)
        return g_CoreClasses.sbyteClass->byvalType;
    if (type->type == TarvicTypeEnum::Char && g_CoreClasses.int16Class != nullptr)
        return g_CoreClasses.int16Class->byvalType;
    return type;
}

// Creates both arrays on the first attribute lookup. The flag is tested again under the lock,
// since another thread may have finished while this one waited; without that, its arrays and the
// records in them would be replaced.
void EnsureCustomAttributeCaches()
{
    if (s_Cache.attributeCachesCreated.load(std::memory_order_acquire))
        return;
    os::FastAutoLock lock(&CustomAttributeLock());
    if (s_Cache.attributeCachesCreated.load(std::memory_order_relaxed))
        return;
    const uint32_t count = s_Cache.code->customAttributeCount;
    s_Cache.attributeObjects = AllocateZeroed<TarvicCustomAttributesCache*>(count);
    s_Cache.attributeTypes = AllocateZeroed<TarvicCustomAttributeTypeCache*>(count);
    s_Cache.attributeCachesCreated.store(true, std::memory_order_release);
}

// Index 0 stands for no attributes, as negative values do. With a count of 5, the accepted indices
// are 1 to 4.
bool IsCustomAttributeIndex(int32_t index)
{
    return index > 0 && uint32_t(index) < s_Cache.code->customAttributeCount;
}
} // namespace

// The entry for callers that do not hold the class lock. FindGenericMethodTableEntry already holds
// it and calls SharedInst directly.
const TarvicGenericInst* SharedGenericInst(const TarvicGenericInst* inst, bool valueTypeSharing)
{
    os::FastAutoLock lock(&ClassLock());
    return SharedInst(inst, valueTypeSharing);
}

// Keeps the pointers without copying the tables, so they must outlive the cache. It runs before
// the metadata file is loaded and may therefore use only what is compiled into the program.
void MetadataCache::Register(const TarvicCodeRegistration* codeRegistration, const TarvicMetadataRegistration* metadataRegistration,
                             const TarvicCodeGenOptions* options)
{
    s_Cache.code = codeRegistration;
    s_Cache.metadata = metadataRegistration;
    s_Cache.options = options;
    // Entries with a definition index of -1 name no type and are left out.
    for (int32_t i = 0; i < metadataRegistration->genericClassesCount; ++i)
        if (metadataRegistration->genericClasses[i]->typeDefinitionIndex != -1)
            Generics::RegisterGenericClass(metadataRegistration->genericClasses[i]);
    GenericInstSet& insts = GenericInsts();
    // Seeding the set makes GetGenericInst return the registered record for a known argument list.
    // An instance found by index and one found by its types are then the same pointer.
    for (int32_t i = 0; i < metadataRegistration->genericInstsCount; ++i)
        insts.insert(GenericInstSet::key_type::Of(metadataRegistration->genericInsts[i]));
}

// Checks the file first, then registers assemblies, allocates the arrays and fills in the images.
// The call map and address table come last because they read what the earlier steps set up.
void MetadataCache::Initialize()
{
    if (s_Cache.code == nullptr || s_Cache.metadata == nullptr)
        Fatal("no converted program registered its records before the metadata was loaded");
    // The file comes from outside the executable: every host gets the full
    // check against its own program before a table is read. What a verified
    // file says is trusted from here on.
    const void* data = MetadataLoader::LoadMetadataFile("global-metadata.dat");
    const uint32_t expectedId = s_ExpectedBuildIdForTesting != 0 ? s_ExpectedBuildIdForTesting : s_Cache.code->buildId;
    // An empty string means that the file was accepted. Otherwise it holds the text to show, and
    // the process exits with status 1 before the file is used for lookups.
    const std::string refusal = CheckProgramMetadata(MetadataLoader::GetLoadedPath(), data, MetadataLoader::GetMappedSize(), *s_Cache.code,
                                                     *s_Cache.metadata, expectedId);
    if (!refusal.empty())
    {
        PrintConsoleError("%s\n", refusal.c_str());
        std::exit(1);
    }
    s_Cache.file = MetadataFile(data);
    const MetadataFile& file = s_Cache.file;

    // Must come before BuildMethodAddressTable, which finds methods by walking the registered
    // assemblies.
    for (uint32_t i = 0; i < file.Count(MetadataTable::Assemblies); ++i)
        Assembly::Register(file.Assembly(int32_t(i)));

    // DefinitionOfType checks indices against this count, so enum tests give false for every type
    // until it is set.
    s_Cache.typeDefinitionCount = file.Count(MetadataTable::TypeDefinitions);
    // A negative count is treated as 0, so it cannot turn into a huge size when converted to
    // size_t.
    s_Cache.classesByTypeIndex = AllocateZeroed<TarvicClass*>(size_t(std::max(s_Cache.metadata->typesCount, 0)));
    s_Cache.classesByDefinition = AllocateZeroed<TarvicClass*>(s_Cache.typeDefinitionCount);
    s_Cache.methodsByDefinition = AllocateZeroed<const TarvicMethodInfo*>(file.Count(MetadataTable::Methods));
    s_Cache.genericMethodsByIndex = AllocateZeroed<const TarvicGenericMethod*>(size_t(std::max(s_Cache.metadata->methodSpecsCount, 0)));
    GenericInsts();
    s_Cache.genericMethods = new GenericMethodSet();
    PrepareTaggedContainer(*s_Cache.genericMethods);

    s_Cache.imageCount = file.Count(MetadataTable::Images);
    // Class records keep pointers into this array, so it is allocated once at full size and must
    // not be moved.
    s_Cache.images = AllocateZeroed<TarvicImage>(s_Cache.imageCount);
    for (uint32_t i = 0; i < s_Cache.imageCount; ++i)
    {
        const TarvicImageDefinition* definition = file.Image(int32_t(i));
        TarvicImage& image = s_Cache.images[i];
        image.name = file.String(definition->nameIndex);
        image.assemblyIndex = definition->assemblyIndex;
        image.typeStart = definition->typeStart;
        image.typeCount = definition->typeCount;
        image.token = definition->token;
    }

    BuildUnresolvedCallMap();
    BuildMethodAddressTable();
}

// Run this after Initialize, once the collector can allocate and classes can be set up. It makes
// the string-literal slots and the map from a generic method to its row of code indices.
void MetadataCache::InitializeGCDependentTables()
{
    const uint32_t literals = s_Cache.file.Count(MetadataTable::StringLiterals);
    // StringLiteralFromIndex takes a null slot as a string not made yet. An empty literal table
    // still gets one slot, so null from the allocator means failure.
    s_Cache.stringLiterals =
        static_cast<TarvicString**>(gc::GarbageCollector::AllocateFixed((literals == 0 ? 1 : literals) * sizeof(TarvicString*), 0));
    if (s_Cache.stringLiterals == nullptr)
        Fatal("out of memory while building the string-literal table");

    s_Cache.genericMethodTable = new GenericMethodTableMap();
    PrepareTaggedContainer(*s_Cache.genericMethodTable);
    const TarvicMetadataRegistration* metadata = s_Cache.metadata;
    for (int32_t i = 0; i < metadata->genericMethodTableCount; ++i)
    {
        const TarvicGenericMethodFunctionsDefinitions* entry = &metadata->genericMethodTable[i];
        // Resolving the index also sets up the methods of the declaring class and fills the slot
        // in genericMethodsByIndex, so this loop does real class work at start-up.
        const TarvicGenericMethod* genericMethod = GenericMethodFromIndex(entry->genericMethodIndex);
        if (genericMethod != nullptr)
            s_Cache.genericMethodTable->insert(std::make_pair(GenericMethodTableMap::key_type::Of(*genericMethod), entry));
    }
}

// Fills the pointer slots that a piece of converted code reads, as named by one usage list. Each
// pair gives a token, holding a kind and an index, and the position of the slot that receives the
// result.
void MetadataCache::InitializeMethodMetadata(uint32_t usageListIndex)
{
    const TarvicUsageList* list = s_Cache.file.UsageList(int32_t(usageListIndex));
    if (list->count == 0)
        return;
    for (uint32_t i = 0; i < list->count; ++i)
    {
        const TarvicUsagePair* pair = s_Cache.file.UsagePair(list->start + int32_t(i));
        const uint32_t token = pair->token;
        const int32_t index = int32_t(GetUsageIndex(token));
        void* value = nullptr;
        switch (GetUsageKind(token))
        {
        case MetadataUsageKind::Class:
            value = ClassFromTypeIndex(index);
            break;
        case MetadataUsageKind::Type:
            value = const_cast<TarvicType*>(TypeFromIndex(index));
            break;
        case MetadataUsageKind::MethodDef:
        // The whole token is passed on instead of the index, because MethodFromEncodedIndex needs
        // the kind to choose between a definition and a generic instance.
        case MetadataUsageKind::MethodRef:
            value = const_cast<TarvicMethodInfo*>(MethodFromEncodedIndex(token));
            break;
        case MetadataUsageKind::Field:
        {
            const TarvicFieldReference* reference = s_Cache.file.FieldReference(index);
            TarvicClass* klass = ClassFromTypeIndex(reference->typeIndex);
            if (klass != nullptr)
            {
                // The value is the address of an entry in the class's field array, so the array
                // must exist first. The index counts within that class: 2 means its third field.
                Class::SetupFields(klass);
                TarvicFieldInfo* fields = LoadPublished(klass->fields);
                value = fields != nullptr ? &fields[reference->fieldIndex] : nullptr;
            }
            break;
        }
        case MetadataUsageKind::StringLiteral:
            value = StringLiteralFromIndex(index);
            break;
        case MetadataUsageKind::Invalid:
        case MetadataUsageKind::Invalid7:
            // This continues the outer loop, so the destination slot keeps its old value. A valid
            // kind whose lookup fails does store null.
            continue;
        }
        *s_Cache.metadata->metadataUsages[pair->destinationIndex] = value;
    }
}

// Here and in the index lookups below, -1 means none and gives null. Other indices go to the
// tables unchecked, so the caller must pass one that is in range.
const char* MetadataCache::StringFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.file.String(index);
}

const TarvicType* MetadataCache::TypeFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.metadata->types[index];
}

// Finds the class of a type record and initializes it on the first request. A failed lookup is not
// remembered, so the next call tries again.
TarvicClass* MetadataCache::ClassFromTypeIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    TarvicClass* klass = LoadSlot(s_Cache.classesByTypeIndex, size_t(index));
    if (klass != nullptr)
        return klass;
    klass = Class::FromType(s_Cache.metadata->types[index]);
    if (klass == nullptr)
        return nullptr;
    // The slot is filled before Init, so a lookup made while Init runs finds the class at once. A
    // class taken from the slot may therefore still be in the middle of Init.
    StoreSlot(s_Cache.classesByTypeIndex, size_t(index), klass);
    Class::Init(klass);
    return klass;
}

// Builds the class record for a type definition, with its sizes, counts, flags and links to other
// classes. Fields and methods are not made here; the set-up functions in Class add them when
// needed. Unlike ClassFromTypeIndex, it does not call Init.
TarvicClass* MetadataCache::ClassFromTypeDefinitionIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    TarvicClass* klass = LoadSlot(s_Cache.classesByDefinition, size_t(index));
    if (klass != nullptr)
        return klass;

    os::FastAutoLock lock(&ClassLock());
    // Another thread may have built the class while this one waited for the lock. Without the
    // second look there would be two records for one definition, and comparing classes by pointer
    // would fail.
    klass = LoadSlot(s_Cache.classesByDefinition, size_t(index));
    if (klass != nullptr)
        return klass;

    const MetadataFile& file = s_Cache.file;
    const TarvicTypeDefinition* definition = file.TypeDefinition(index);
    // Sizes come from the registration and not from the metadata file, as they depend on how the
    // program was compiled.
    const TarvicTypeDefinitionSizes* sizes = s_Cache.metadata->typeDefinitionsSizes[index];
    // The vtable entries follow the record in the same block: a definition with 5 of them adds 5
    // times the entry size. The block is zeroed, so members not set below start as null or 0.
    klass = static_cast<TarvicClass*>(MetadataCalloc(1, sizeof(TarvicClass) + definition->vtableCount * sizeof(TarvicVirtualInvokeData)));
    if (klass == nullptr)
        Fatal("out of memory while making a class record");

    const int32_t imageIndex = file.ImageOfTypeDefinition(index);
    klass->image = imageIndex == -1 ? nullptr : &s_Cache.images[imageIndex];
    klass->name = file.String(definition->nameIndex);
    klass->namespaze = file.String(definition->namespaceIndex);
    klass->customAttributeIndex = definition->customAttributeIndex;
    klass->byvalType = TypeFromIndex(definition->byvalTypeIndex);
    klass->thisType = TypeFromIndex(definition->byrefTypeIndex);
    klass->typeDefinition = definition;
    klass->genericContainerIndex = definition->genericContainerIndex;
    klass->instanceSize = sizes->instanceSize;
    klass->actualSize = sizes->instanceSize;
    klass->nativeSize = sizes->nativeSize;
    klass->staticFieldsSize = sizes->staticFieldsSize;
    klass->threadStaticFieldsSize = sizes->threadStaticFieldsSize;
    // Set explicitly because the zeroed block would give 0, which could be read as a real offset.
    klass->threadStaticFieldsOffset = -1;
    klass->flags = definition->flags;
    klass->methodCount = definition->methodCount;
    klass->propertyCount = definition->propertyCount;
    klass->fieldCount = definition->fieldCount;
    klass->eventCount = definition->eventCount;
    klass->nestedTypeCount = definition->nestedTypeCount;
    klass->vtableCount = definition->vtableCount;
    klass->interfacesCount = definition->interfacesCount;
    klass->interfaceOffsetsCount = definition->interfaceOffsetsCount;
    klass->token = definition->token;

    const uint32_t bits = definition->bitfield;
    SetClassFlag(klass, ClassFlag::ValueType, (bits & kTypeBitValueType) != 0);
    SetClassFlag(klass, ClassFlag::Enum, (bits & kTypeBitEnum) != 0);
    SetClassFlag(klass, ClassFlag::GenericTypeDefinition, definition->genericContainerIndex != -1);
    SetClassFlag(klass, ClassFlag::HasFinalizer, (bits & kTypeBitHasFinalizer) != 0);
    SetClassFlag(klass, ClassFlag::HasCctor, (bits & kTypeBitHasCctor) != 0);
    SetClassFlag(klass, ClassFlag::Blittable, (bits & kTypeBitBlittable) != 0);
    SetClassFlag(klass, ClassFlag::ComImportOrWindowsRuntime, (bits & kTypeBitImported) != 0);
    // The definition stores a four-bit code from 0 to 15 and not the size itself, so it is
    // converted before it is kept.
    klass->packingSize = uint8_t(PackingSizeFromCode((bits >> kTypeBitPackingShift) & 0xF));

    // The parent is given as a type and not as a definition index, since it may be a generic
    // instance. Class::FromType handles both.
    if (definition->parentIndex != -1)
        klass->parent = Class::FromType(TypeFromIndex(definition->parentIndex));
    if (definition->declaringTypeIndex != -1)
        klass->declaringType = Class::FromType(TypeFromIndex(definition->declaringTypeIndex));
    // A class is its own element and cast class unless it is an enum, which takes its underlying
    // type for both. An enum over Int32 thus has the Int32 class in these two members.
    klass->elementClass = klass;
    klass->castClass = klass;
    if ((bits & kTypeBitEnum) != 0 && definition->elementTypeIndex != -1)
    {
        TarvicClass* underlying = Class::FromType(TypeFromIndex(definition->elementTypeIndex));
        klass->elementClass = underlying;
        klass->castClass = underlying;
    }

    // Stored last: once the pointer is in the slot, other threads can read the record without the
    // lock, so it must be filled in by then.
    StoreSlot(s_Cache.classesByDefinition, size_t(index), klass);
    return klass;
}

const TarvicMethodInfo* MetadataCache::MethodFromDefinitionIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    const TarvicMethodInfo* method = LoadSlot(s_Cache.methodsByDefinition, size_t(index));
    if (method != nullptr)
        return method;
    const TarvicMethodDefinition* definition = s_Cache.file.Method(index);
    TarvicClass* klass = ClassFromTypeDefinitionIndex(definition->declaringType);
    if (klass == nullptr)
        return nullptr;
    // The declaring class makes the records for its methods together, and the lookup then picks
    // one. This keeps a single record per method, whether it is reached by index or through its
    // class.
    Class::SetupMethods(klass);
    const TarvicMethodInfo** methods = LoadPublished(klass->methods);
    if (methods == nullptr)
        return nullptr;
    // Method indices run through the whole file, while the array starts at the class's first
    // method. With a methodStart of 200, index 203 is entry 3.
    method = methods[index - klass->typeDefinition->methodStart];
    StoreSlot(s_Cache.methodsByDefinition, size_t(index), method);
    return method;
}

// For a MethodRef the index is a position in the method specs; for other kinds it is a method
// definition. Index 0 means no method for both, so entry 0 of either table cannot be reached this
// way.
const TarvicMethodInfo* MetadataCache::MethodFromEncodedIndex(uint32_t encodedIndex)
{
    const uint32_t index = GetUsageIndex(encodedIndex);
    if (index == 0)
        return nullptr;
    if (GetUsageKind(encodedIndex) == MetadataUsageKind::MethodRef)
        return Generics::MethodFromGenericMethod(GenericMethodFromIndex(int32_t(index)));
    return MethodFromDefinitionIndex(int32_t(index));
}

const TarvicGenericMethod* MetadataCache::GenericMethodFromIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    const TarvicGenericMethod* cached = LoadSlot(s_Cache.genericMethodsByIndex, size_t(index));
    if (cached != nullptr)
        return cached;
    const TarvicMethodSpec& genericMethod = s_Cache.metadata->methodSpecs[index];
    const TarvicMethodInfo* definition = MethodFromDefinitionIndex(genericMethod.methodDefinitionIndex);
    const TarvicGenericMethod* method = GetGenericMethod(definition, GenericInstFromIndex(genericMethod.classIndexIndex),
                                                         GenericInstFromIndex(genericMethod.methodIndexIndex));
    // The result can be ignored. GetGenericMethod interns, so two racing threads hold the same
    // pointer and the loser has nothing to free.
    bool won = false;
    return PublishOnce(&s_Cache.genericMethodsByIndex[index], method, won);
}

const TarvicGenericInst* MetadataCache::GenericInstFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.metadata->genericInsts[index];
}

const TarvicImage* MetadataCache::ImageFromIndex(int32_t index)
{
    return index == -1 ? nullptr : &s_Cache.images[index];
}

const TarvicAssemblyDefinition* MetadataCache::AssemblyFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.file.Assembly(index);
}

// Makes the string on first use. Callers that ask for the same index get the same object, even
// when two threads make it at once, so literals can be compared by reference.
TarvicString* MetadataCache::StringLiteralFromIndex(int32_t index)
{
    if (index == -1)
        return nullptr;
    TarvicString** slot = &s_Cache.stringLiterals[index];
    TarvicString* literal = std::atomic_ref<TarvicString*>(*slot).load(std::memory_order_acquire);
    if (literal != nullptr)
        return literal;
    const TarvicStringLiteral* record = s_Cache.file.StringLiteral(index);
    TarvicString* made = String::NewLen(s_Cache.file.StringLiteralData(record), record->length);
    // The string of a thread that loses the race is dropped to the collector.
    bool won = false;
    return PublishOnce(slot, made, won);
}

TarvicMethodPointer MetadataCache::GetMethodPointer(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.code->methodPointers[index];
}

TarvicInvokerMethod MetadataCache::GetInvoker(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.code->invokerPointers[index];
}

TarvicMethodPointer MetadataCache::GetReversePInvokeWrapper(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.code->reversePInvokeWrappers[index];
}

TarvicMethodPointer MetadataCache::GetDelegateWrapperFromManagedToNative(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.code->delegateWrappersFromManagedToNative[index];
}

TarvicMethodPointer MetadataCache::GetCcwFactory(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.code->ccwMarshalingFunctions[index];
}

const MetadataFile& MetadataCache::File()
{
    return s_Cache.file;
}

const TarvicTypeDefinition* MetadataCache::TypeDefinitionFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.file.TypeDefinition(index);
}

const TarvicGenericParameter* MetadataCache::GenericParameterFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.file.GenericParameter(index);
}

const TarvicGenericContainer* MetadataCache::GenericContainerFromIndex(int32_t index)
{
    return index == -1 ? nullptr : s_Cache.file.GenericContainer(index);
}

// The position counts within the type and not through the file's field table: position 2 is the
// type's third field.
int32_t MetadataCache::FieldOffset(int32_t typeDefinitionIndex, int32_t fieldPosition)
{
    return s_Cache.metadata->fieldOffsets[typeDefinitionIndex][fieldPosition];
}

int32_t MetadataCache::TypeDefinitionIndexOf(const TarvicClass* klass)
{
    return s_Cache.file.TypeDefinitionIndex(klass->typeDefinition);
}

int32_t MetadataCache::GenericParameterIndexOf(const TarvicGenericParameter* parameter)
{
    return s_Cache.file.GenericParameterIndex(parameter);
}

uint32_t MetadataCache::TypeDefinitionCount()
{
    return s_Cache.typeDefinitionCount;
}

uint32_t MetadataCache::ImageCount()
{
    return s_Cache.imageCount;
}

// Null means that no pointer class has been added yet. The caller then makes one and hands it to
// AddPointerClass; the lock is not held between the two calls.
TarvicClass* MetadataCache::GetPointerClass(TarvicClass* elementClass)
{
    os::FastAutoLock lock(&MetadataLock());
    auto it = s_Cache.pointerClasses.find(elementClass);
    return it == s_Cache.pointerClasses.end() ? nullptr : it->second;
}

// A second call for the same element class replaces the earlier entry.
void MetadataCache::AddPointerClass(TarvicClass* elementClass, TarvicClass* pointerClass)
{
    os::FastAutoLock lock(&MetadataLock());
    s_Cache.pointerClasses[elementClass] = pointerClass;
}

// Null means that no record was added for this pointer. As with the pointer classes, lookup and
// adding are separate steps, and a later add replaces the earlier record.
void* MetadataCache::GetDelegateForFunctionPointer(void* functionPointer)
{
    os::FastAutoLock lock(&MetadataLock());
    auto it = s_Cache.delegates.find(functionPointer);
    return it == s_Cache.delegates.end() ? nullptr : it->second;
}

void MetadataCache::AddDelegateForFunctionPointer(void* functionPointer, void* record)
{
    os::FastAutoLock lock(&MetadataLock());
    s_Cache.delegates[functionPointer] = record;
}

// Returns the one record for a list of argument types, making it if needed. Search and insertion
// happen under one hold of the lock, so two threads cannot both add the same list.
const TarvicGenericInst* MetadataCache::GetGenericInst(const TarvicType* const* types, uint32_t count)
{
    // A temporary key that borrows the caller's array. It is used only for the search and does not
    // go into the set.
    const TarvicGenericInst candidate{count, types};
    os::FastAutoLock lock(&MetadataLock());
    GenericInstSet& insts = GenericInsts();
    auto it = insts.find(GenericInstSet::key_type::Of(&candidate));
    if (it != insts.end())
        return it->value;
    auto* inst = static_cast<TarvicGenericInst*>(utils::Memory::Malloc(sizeof(TarvicGenericInst)));
    auto** arguments = static_cast<const TarvicType**>(utils::Memory::Malloc((count == 0 ? 1 : count) * sizeof(TarvicType*)));
    if (inst == nullptr || arguments == nullptr)
        Fatal("out of memory while interning a generic instance");
    // The caller's array may be a local one, as in SharedInst, so the record that stays in the set
    // needs its own copy.
    std::copy(types, types + count, arguments);
    inst->typeArgc = count;
    inst->typeArgv = arguments;
    insts.insert(GenericInstSet::key_type::Of(inst));
    return inst;
}

// Interns the combination of a definition, its class arguments and its method arguments. Either
// instance may be null when that level has no arguments. As in GetGenericInst, one hold of the
// lock covers both search and insertion.
const TarvicGenericMethod* MetadataCache::GetGenericMethod(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                           const TarvicGenericInst* methodInst)
{
    const TarvicGenericMethod candidate{methodDefinition, {classInst, methodInst}};
    os::FastAutoLock lock(&GenericMethodLock());
    auto it = s_Cache.genericMethods->find(GenericMethodSet::key_type::Of(&candidate));
    if (it != s_Cache.genericMethods->end())
        return it->value;
    auto* method = static_cast<TarvicGenericMethod*>(MetadataAllocGenericMethod());
    if (method == nullptr)
        Fatal("out of memory while interning a generic method");
    *method = candidate;
    s_Cache.genericMethods->insert(GenericMethodSet::key_type::Of(method));
    return method;
}

// Applies new method arguments to a generic method. If the method is already an instance, its
// class arguments are kept and its old method arguments replaced: Convert<String> on List<Int32>,
// given Object, becomes Convert<Object> on List<Int32>.
const TarvicMethodInfo* MetadataCache::GetGenericMethodForTypes(const TarvicMethodInfo* method, const TarvicType* const* types,
                                                                uint32_t count)
{
    const TarvicGenericInst* classInst = nullptr;
    if (method->isInflated)
    {
        classInst = method->genericMethod->context.classInst;
        method = method->genericMethod->methodDefinition;
    }
    const TarvicGenericInst* methodInst = GetGenericInst(types, count);
    return Generics::MethodFromGenericMethod(GetGenericMethod(method, classInst, methodInst));
}

// Null means that the program has no code for this instance, either because no table row matches,
// even in shared form, or because the row's index lies outside the pointer table.
TarvicMethodPointer MetadataCache::GetGenericMethodPointer(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                           const TarvicGenericInst* methodInst)
{
    const TarvicGenericMethodFunctionsDefinitions* entry = FindGenericMethodTableEntry(methodDefinition, classInst, methodInst);
    if (entry == nullptr)
        return nullptr;
    const int32_t index = entry->indices.methodIndex;
    return index >= 0 && uint32_t(index) < s_Cache.code->genericMethodPointersCount ? s_Cache.code->genericMethodPointers[index] : nullptr;
}

TarvicInvokerMethod MetadataCache::GetGenericMethodInvoker(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                           const TarvicGenericInst* methodInst)
{
    const TarvicGenericMethodFunctionsDefinitions* entry = FindGenericMethodTableEntry(methodDefinition, classInst, methodInst);
    if (entry == nullptr)
        return nullptr;
    // Invokers of generic instances are in the same table that GetInvoker reads, whereas their
    // code pointers have a table of their own.
    const int32_t index = entry->indices.invokerIndex;
    return index >= 0 && uint32_t(index) < s_Cache.code->invokerPointersCount ? s_Cache.code->invokerPointers[index] : nullptr;
}

namespace
{
// The method's entry of the tables beside the code pointers, null for none.
TarvicMethodPointer FindObjectEntry(const TarvicMethodInfo* method)
{
    const TarvicCodeRegistration* code = s_Cache.code;
    if (code == nullptr)
        return nullptr;
    // The unboxing tables use the same index as the code pointers. An instance with method index 7
    // has its code in genericMethodPointers[7] and its entry, if any, in
    // genericUnboxingPointers[7].
    if (method->isInflated)
    {
        const TarvicGenericMethod* generic = method->genericMethod;
        const TarvicGenericMethodFunctionsDefinitions* entry =
            generic != nullptr
                ? FindGenericMethodTableEntry(generic->methodDefinition, generic->context.classInst, generic->context.methodInst)
                : nullptr;
        const int32_t index = entry != nullptr ? entry->indices.methodIndex : -1;
        return index >= 0 && uint32_t(index) < code->genericUnboxingPointersCount ? code->genericUnboxingPointers[index] : nullptr;
    }
    const TarvicMethodDefinition* definition = method->methodDefinition;
    const int32_t index = definition != nullptr ? definition->methodIndex : -1;
    // The table may be shorter than the code table or hold null at this index. Both mean that the
    // method has no separate entry.
    return index >= 0 && uint32_t(index) < code->unboxingPointersCount ? code->unboxingPointers[index] : nullptr;
}
} // namespace

// Gives the address to call when the target is passed as an object. Methods without an entry of
// their own use their normal code; a method without code gives null, even if a table has an entry
// for it.
TarvicMethodPointer MetadataCache::GetObjectEntry(const TarvicMethodInfo* method)
{
    if (method == nullptr || method->methodPointer == nullptr)
        return nullptr;
    const TarvicMethodPointer entry = FindObjectEntry(method);
    return entry != nullptr ? entry : method->methodPointer;
}

TarvicMethodPointer MetadataCache::GetDelegateEntry(const TarvicMethodInfo* method, bool boundToObject)
{
    if (method == nullptr)
        return nullptr;
    // An instance method of a value type, in a delegate not bound to an object, is called through
    // its plain code. Static methods, methods of reference types and bound delegates go through
    // GetObjectEntry.
    if (!boundToObject && (method->flags & kMethodAttributeStatic) == 0 && Class::IsValuetype(method->klass))
        return method->methodPointer;
    return GetObjectEntry(method);
}

// Builds the method's signature in normalized form and looks up the stub for it. A method that
// returns Boolean and takes String and Char is searched as SByte, Object, Int16. Null means that
// there is no such stub.
TarvicMethodPointer MetadataCache::GetUnresolvedCallStub(const TarvicMethodInfo* method)
{
    if (s_Cache.unresolvedCalls == nullptr)
        return nullptr;
    std::vector<const TarvicType*> signature;
    signature.reserve(size_t(method->parametersCount) + 1);
    // The return type goes first, in the same order as the lists in the map.
    signature.push_back(NormalizedForUnresolvedCall(method->returnType));
    for (uint8_t i = 0; i < method->parametersCount; ++i)
        signature.push_back(NormalizedForUnresolvedCall(method->parameters[i].parameterType));
    auto it = s_Cache.unresolvedCalls->find(UnresolvedCallMap::key_type::Of(TypeList{signature.data(), uint32_t(signature.size())}));
    return it == s_Cache.unresolvedCalls->end() ? nullptr : it->second;
}

// Returns the attribute classes for an index, or null if it stands for no attributes. The record
// is built without a lock, so two threads may do the work at once, but only one result is kept.
TarvicCustomAttributeTypeCache* MetadataCache::GetCustomAttributeTypes(int32_t index)
{
    if (!IsCustomAttributeIndex(index))
        return nullptr;
    EnsureCustomAttributeCaches();
    TarvicCustomAttributeTypeCache** slot = &s_Cache.attributeTypes[index];
    TarvicCustomAttributeTypeCache* cached = std::atomic_ref<TarvicCustomAttributeTypeCache*>(*slot).load(std::memory_order_acquire);
    if (cached != nullptr)
        return cached;

    const TarvicAttributeTypeRange* range = s_Cache.file.AttributeTypeRange(index);
    const int32_t count = range->count < 0 ? 0 : range->count;
    // The record and its class array in one block.
    auto* record = static_cast<TarvicCustomAttributeTypeCache*>(
        utils::Memory::Calloc(1, sizeof(TarvicCustomAttributeTypeCache) + size_t(count) * sizeof(TarvicClass*)));
    if (record == nullptr)
        Fatal("out of memory while building a custom-attribute record");
    record->count = count;
    // The array begins right behind the record, in the space added to the allocation. Freeing the
    // record therefore frees the array too.
    record->attributeTypes = reinterpret_cast<TarvicClass**>(record + 1);
    for (int32_t i = 0; i < count; ++i)
        record->attributeTypes[i] = ClassFromTypeIndex(s_Cache.file.AttributeType(range->start + i));

    bool won = false;
    TarvicCustomAttributeTypeCache* winner = PublishOnce(slot, record, won);
    // The losing record was not seen by another thread, so it can be freed at once.
    if (!won)
        utils::Memory::Free(record);
    return winner;
}

// Makes the attribute objects for an index on first use. The classes come from
// GetCustomAttributeTypes, and the program's generator for that index then completes the objects.
TarvicCustomAttributesCache* MetadataCache::GetCustomAttributes(int32_t index)
{
    if (!IsCustomAttributeIndex(index))
        return nullptr;
    EnsureCustomAttributeCaches();
    TarvicCustomAttributesCache** slot = &s_Cache.attributeObjects[index];
    TarvicCustomAttributesCache* cached = std::atomic_ref<TarvicCustomAttributesCache*>(*slot).load(std::memory_order_acquire);
    if (cached != nullptr)
        return cached;

    const TarvicCustomAttributeTypeCache* types = GetCustomAttributeTypes(index);
    // The record holds the attribute objects, so it lives in fixed memory.
    auto* record = static_cast<TarvicCustomAttributesCache*>(
        gc::GarbageCollector::AllocateFixed(sizeof(TarvicCustomAttributesCache) + size_t(types->count) * sizeof(TarvicObject*), 0));
    if (record == nullptr)
        Fatal("out of memory while building a custom-attribute record");
    record->count = types->count;
    record->attributes = reinterpret_cast<TarvicObject**>(record + 1);
    // A class that could not be found leaves a null at its position, so the other objects keep the
    // positions that the generator works with.
    for (int32_t i = 0; i < types->count; ++i)
        record->attributes[i] = types->attributeTypes[i] != nullptr ? Object::New(types->attributeTypes[i]) : nullptr;
    // Runs before the record is published, so other threads do not see unfinished attributes. When
    // threads race, the generator may run more than once for an index, each time on a different
    // record.
    s_Cache.code->customAttributeGenerators[index](record);

    bool won = false;
    TarvicCustomAttributesCache* winner = PublishOnce(slot, record, won);
    if (!won)
        gc::GarbageCollector::FreeFixed(record);
    return winner;
}

// The table is not changed after Initialize, so the pointer stays valid. An address belongs to the
// last entry that is not above it: with entries at 0x1000 and 0x1040, 0x1010 falls to the first.
const MethodAddressEntry* MetadataCache::GetMethodAddressTable(size_t* count)
{
    *count = s_Cache.methodAddresses.size();
    return s_Cache.methodAddresses.data();
}

// Has an effect only if called before Initialize, which reads the value once. Passing 0 removes
// the override.
void MetadataCache::SetExpectedBuildIdForTesting(uint32_t buildId)
{
    s_ExpectedBuildIdForTesting = buildId;
}

const TarvicCodeRegistration* MetadataCache::GetCodeRegistration()
{
    return s_Cache.code;
}

const TarvicMetadataRegistration* MetadataCache::GetMetadataRegistration()
{
    return s_Cache.metadata;
}
} // namespace tarvic::vm
