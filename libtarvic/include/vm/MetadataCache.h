#pragma once

// The metadata cache: the converted code's registration records meet the
// metadata file here. Indices become runtime records on first use and stay:
// classes by type-definition and type index, methods by definition index,
// generic instances and generic methods interned by their arguments, string
// literals as managed strings, custom-attribute records. Lookups give null
// for index -1 and for what is absent; upper bounds are not checked (the
// indices come from the converted code and the file).

#include <cstddef>
#include <cstdint>

struct TarvicCodeRegistration;
struct TarvicMetadataRegistration;
struct TarvicCodeGenOptions;
struct TarvicClass;
struct TarvicType;
struct TarvicImage;
struct TarvicMethodInfo;
struct TarvicGenericInst;
struct TarvicGenericMethod;
struct TarvicCustomAttributesCache;
struct TarvicString;
using TarvicMethodPointer = void (*)();
using TarvicInvokerMethod = void* (*)(const TarvicMethodInfo* method, void* target, void** args);

namespace tarvic::vm
{
class MetadataFile;
struct TarvicAssemblyDefinition;
struct TarvicGenericParameter;
struct TarvicGenericContainer;
struct TarvicTypeDefinition;
struct TarvicMethodDefinition;

// Attribute classes of one custom-attribute index.
struct TarvicCustomAttributeTypeCache
{
    int32_t count;
    TarvicClass** attributeTypes;
};

// An entry of the method address table: code addresses with the low two bits
// cleared, sorted.
// A method's first address; an entry with index -1 only marks where the
// method below it ends.
struct MethodAddressEntry
{
    uint64_t address;
    int32_t methodDefinitionIndex;
};

class MetadataCache
{
public:
    // Called once by the converted code's registration function at start-up
    // (runtime-initialize callbacks).
    static void Register(const TarvicCodeRegistration* codeRegistration, const TarvicMetadataRegistration* metadataRegistration,
                         const TarvicCodeGenOptions* options);
    // Maps the metadata file, registers the assemblies and builds the tables.
    static void Initialize();
    // The string-literal slots (fixed collector memory) and the generic method
    // table map; needs the collector.
    static void InitializeGCDependentTables();

    // Fills the usage slots of one usage list; converted code calls it once per
    // method before the method's first run. Kinds 0 and 7 leave their slot.
    static void InitializeMethodMetadata(uint32_t usageListIndex);

    // Lookups by index.
    static const char* StringFromIndex(int32_t index);
    static const TarvicType* TypeFromIndex(int32_t index);
    static TarvicClass* ClassFromTypeDefinitionIndex(int32_t index);
    // Kind-1 usage: the class of a type index, cached, initialised on a miss.
    static TarvicClass* ClassFromTypeIndex(int32_t index);
    static const TarvicMethodInfo* MethodFromDefinitionIndex(int32_t index);
    static const TarvicMethodInfo* MethodFromEncodedIndex(uint32_t encodedIndex);
    static const TarvicGenericMethod* GenericMethodFromIndex(int32_t index);
    static const TarvicImage* ImageFromIndex(int32_t index);
    static const TarvicAssemblyDefinition* AssemblyFromIndex(int32_t index);
    static TarvicString* StringLiteralFromIndex(int32_t index);
    static const TarvicGenericInst* GenericInstFromIndex(int32_t index);

    static TarvicMethodPointer GetMethodPointer(int32_t index);
    static TarvicInvokerMethod GetInvoker(int32_t index);
    static TarvicMethodPointer GetReversePInvokeWrapper(int32_t index);
    static TarvicMethodPointer GetDelegateWrapperFromManagedToNative(int32_t index);
    static TarvicMethodPointer GetCcwFactory(int32_t index);

    // Records of the file and index computations.
    static const MetadataFile& File();
    static const TarvicTypeDefinition* TypeDefinitionFromIndex(int32_t index);
    static const TarvicGenericParameter* GenericParameterFromIndex(int32_t index);
    static const TarvicGenericContainer* GenericContainerFromIndex(int32_t index);
    static int32_t FieldOffset(int32_t typeDefinitionIndex, int32_t fieldPosition);
    static int32_t TypeDefinitionIndexOf(const TarvicClass* klass);
    static int32_t GenericParameterIndexOf(const TarvicGenericParameter* parameter);
    static uint32_t TypeDefinitionCount();
    static uint32_t ImageCount();

    // Pointer classes and delegates by native function pointer, under the
    // metadata lock.
    static TarvicClass* GetPointerClass(TarvicClass* elementClass);
    static void AddPointerClass(TarvicClass* elementClass, TarvicClass* pointerClass);
    static void* GetDelegateForFunctionPointer(void* functionPointer);
    static void AddDelegateForFunctionPointer(void* functionPointer, void* record);

    // Interning of argument lists and generic-method instances.
    static const TarvicGenericInst* GetGenericInst(const TarvicType* const* types, uint32_t count);
    static const TarvicGenericMethod* GetGenericMethod(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                       const TarvicGenericInst* methodInst);
    static const TarvicMethodInfo* GetGenericMethodForTypes(const TarvicMethodInfo* method, const TarvicType* const* types, uint32_t count);
    // Code and invoker of a generic-method instance, with the shared form as
    // fallback; null when neither has an entry.
    static TarvicMethodPointer GetGenericMethodPointer(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                       const TarvicGenericInst* methodInst);
    static TarvicInvokerMethod GetGenericMethodInvoker(const TarvicMethodInfo* methodDefinition, const TarvicGenericInst* classInst,
                                                       const TarvicGenericInst* methodInst);
    static TarvicMethodPointer GetUnresolvedCallStub(const TarvicMethodInfo* method);
    // What virtual slots and delegates call a method through, taking its
    // target and every pointer as void*: a static or a class's method's erased
    // entry, a value type's entry taking the box. The code pointer itself for
    // a method without one (an unresolved-call stub, hand-written code).
    static TarvicMethodPointer GetObjectEntry(const TarvicMethodInfo* method);
    // What a delegate over the method calls: its entry taking every pointer as
    // void* (GetObjectEntry), but the code itself for a value type's instance
    // method opened over its first argument, which is the value's address.
    static TarvicMethodPointer GetDelegateEntry(const TarvicMethodInfo* method, bool boundToObject);

    // Custom attributes of an index; null for index 0. Published by
    // compare-and-swap: every caller sees the one record.
    static TarvicCustomAttributesCache* GetCustomAttributes(int32_t index);
    static TarvicCustomAttributeTypeCache* GetCustomAttributeTypes(int32_t index);

    // The method address table (built by Initialize).
    static const MethodAddressEntry* GetMethodAddressTable(size_t* count);

    static const TarvicCodeRegistration* GetCodeRegistration();
    static const TarvicMetadataRegistration* GetMetadataRegistration();

    // For tests that start the runtime on a deliberately changed copy of their
    // program's file, its id made to match its contents again: the build id
    // Initialize expects instead of the program's (0: the program's). The file
    // is verified as any other.
    static void SetExpectedBuildIdForTesting(uint32_t buildId);
};
} // namespace tarvic::vm
