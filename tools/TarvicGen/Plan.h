#pragma once

// Everything the writers need, numbered: the runtime type records, generic
// records, method code and invokers, usage slots and lists, and the tables of
// the metadata file. Built once from the model and the scanned bodies, so the
// metadata file and the registration code agree by construction.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "tools/TarvicGen/BodyScanner.h"
#include "tools/TarvicGen/Model.h"

namespace tvgen
{
// A method that converted code exists or is declared for: a method of a
// non-generic type, a method of an instantiated generic class, or a generic
// method instance.
struct CodeMethod
{
    const Method* method = nullptr;
    const TypeSig* owner = nullptr; // Def, or a closed GenericInst
    std::vector<const TypeSig*> methodArgs;
    std::string symbol;
    MethodCode code = MethodCode::Body;
    SourceLocation where; // the declaration, or the instantiate line
    const ScannedBody* body = nullptr;
    bool fromTemplate = false; // body is the generic definition's TV_GENERIC_BODY
    int usageList = -1;
    int invoker = -1;
    bool isInstance = false; // a generic method instance (owner generic or method generic)
    int genericMethodPointer = -1;
    int methodSpec = -1;
    bool unboxing = false;           // a value type's virtual method: has an entry taking the box
    bool erasedEntry = false;        // a static or a class's instance method: has an entry taking pointers as void*
    std::vector<uint32_t> stubSlots; // slots a generated body reads
};

// A TV_GENERIC_BODY: one template of a generic definition's method from
// which every instance without a body of its own gets its code.
struct TemplateBody
{
    const Method* method = nullptr;
    std::string symbol;     // GenericBodySymbol
    std::string typeSymbol; // GenericTypeSymbol of the owner
    std::string part;       // symbol after the type's, names the method in the instances' type lists
    const ScannedBody* body = nullptr;
    int usageList = -1;
};

struct TypeRecord
{
    TarvicTypeEnum code = TarvicTypeEnum::End;
    uint16_t attrs = 0;
    bool byref = false;
    int32_t data = 0; // type-definition index, element type index, array type, generic class or generic parameter index
};

struct ArrayTypeRecord
{
    int32_t elementType;
    int32_t rank;
};

struct GenericClassRecord
{
    int32_t typeDefinitionIndex;
    int32_t classInst;
};

struct MethodSpecRecord
{
    int32_t methodDefinition;
    int32_t classInst;
    int32_t methodInst;
};

struct GenericMethodTableEntry
{
    int32_t methodSpec;
    int32_t pointer;
    int32_t invoker;
};

// A TV_GENERIC_CLASS name of a generic type's or generic method's bodies and
// its index in the runtime generic data of that type's or method's instances.
struct GenericDataUsage
{
    uint64_t scopeKey; // hash of GenericDataScope of the method
    uint64_t nameKey;  // hash of the name the bodies spell
    int32_t index;
    bool ofMethod = false; // the generic method instance's own data
    bool callee = false;   // a method and, next, its erased entry (TV_GENERIC_METHOD)
};

// An entry of a generic definition's runtime generic data: its kind (2 class,
// 3 method, 4 the erased entry of the method before it) and its type or
// method instance index.
struct GenericDataEntry
{
    int32_t kind;
    int32_t data;
    bool operator==(const GenericDataEntry&) const = default;
};

struct UsageSlot
{
    ScannedUsage::Kind kind;
    uint32_t token;
    uint64_t key = 0;      // NameKey or LiteralKey of the spelling bodies use
    bool fromBody = false; // bodies name it; generated code uses the slot index
};

struct UsageList
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs; // slot, token
};

struct InvokerSignature
{
    enum class Target
    {
        Static,
        Reference,
        ValueType
    };
    Target target = Target::Static;
    std::string selfType;                // C++ type of the target; empty when static
    std::string returnType;              // C++ type; "void" for none
    bool returnsReference = false;       // a pointer-sized reference, returned as is
    std::vector<std::string> paramTypes; // C++ types
    std::vector<bool> paramByValue;      // read through the argument pointer
    std::string key;                     // the function type the invoker calls
};

struct AttributeGenerator
{
    int customAttributeIndex = 0;
    const std::vector<CustomAttribute>* attributes = nullptr;
    int usageList = -1;
    std::vector<uint32_t> slots; // per attribute: constructor slot, then argument slots in order
};

struct UnresolvedStub
{
    std::vector<int32_t> types; // return type first
    std::string returnType;
    std::vector<std::string> paramTypes;
};

struct Plan
{
    ProgramModel* model = nullptr;
    std::vector<ScannedBody> bodies;

    // Code.
    std::vector<CodeMethod> methods;
    std::map<const Method*, size_t> codeByDefinition; // non-generic methods of non-generic types
    std::vector<std::string> methodPointers;          // symbols, "" for null
    std::vector<std::string> genericMethodPointers;
    // Beside methodPointers: the entries taking every pointer as void* (a value
    // type's take the box), "" for none.
    std::vector<std::string> unboxingPointers;
    std::vector<std::string> genericUnboxingPointers;
    std::vector<InvokerSignature> invokers;
    std::map<std::string, int> invokerByKey;
    std::vector<UnresolvedStub> unresolved;
    std::vector<TemplateBody> templateBodies;

    // Runtime records.
    std::vector<TypeRecord> types;
    std::map<std::string, int32_t> typeByKey;
    std::vector<ArrayTypeRecord> arrayTypes;
    std::vector<std::vector<int32_t>> genericInsts;
    std::map<std::string, int32_t> genericInstByKey;
    std::vector<GenericClassRecord> genericClasses;
    std::map<const TypeSig*, int32_t> genericClassBySig;
    std::vector<MethodSpecRecord> methodSpecs;
    std::map<std::string, int32_t> methodSpecByKey;
    std::vector<GenericMethodTableEntry> genericMethodTable;
    std::map<const TypeDef*, std::vector<GenericDataEntry>> typeGenericData;  // entries of generic type definitions
    std::map<const Method*, std::vector<GenericDataEntry>> methodGenericData; // entries of generic method definitions
    std::vector<GenericDataUsage> genericDataUsages;

    // Usages.
    std::vector<UsageSlot> slots;
    std::map<uint32_t, uint32_t> slotByToken;
    std::vector<UsageList> usageLists;
    std::vector<std::pair<int32_t, int32_t>> fieldRefs;
    std::map<std::pair<int32_t, int32_t>, int32_t> fieldRefByKey;
    std::vector<std::string> literals;
    std::map<std::string, int32_t> literalByText;

    // Custom attributes, by custom-attribute index (0 unused).
    std::vector<const std::vector<CustomAttribute>*> attributeSets;
    std::vector<AttributeGenerator> attributeGenerators;

    // Indices of the metadata file.
    std::map<const Method*, int32_t> methodIndex;
    std::map<const Field*, int32_t> fieldIndex;
    std::map<const TypeDef*, int32_t> typeContainer;
    std::map<const Method*, int32_t> methodContainer;
    std::map<const TypeDef*, int32_t> typeGenericParamStart;
    std::map<const Method*, int32_t> methodGenericParamStart;

    // Marshalling wrappers (Marshalling.cpp).
    std::vector<size_t> reversePInvokeWrappers; // into methods
    std::map<const Method*, int32_t> reversePInvokeWrapperIndex;
    std::vector<const TypeDef*> delegateWrappers;
    std::map<const TypeDef*, int32_t> delegateWrapperIndex;

    std::vector<uint8_t> metadata;
    uint32_t buildId = 0;
};
} // namespace tvgen
