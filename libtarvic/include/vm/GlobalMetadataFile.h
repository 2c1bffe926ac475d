#pragma once

// The layout of "global-metadata.dat": a 256-byte header of 31 (offset, size)
// pairs and the fixed-size records of its tables. The runtime reads the file in
// place and the generator writes it through these same structs, so the two
// cannot drift apart. All integers are little-endian; index fields are signed
// and -1 means none unless a comment says otherwise.

#include <cstddef>
#include <cstdint>

namespace tarvic::vm
{
// Tables in header order; table t's pair sits at header byte 8 + 8 t.
enum class MetadataTable : uint32_t
{
    StringLiterals,                // 8: TarvicStringLiteral
    StringLiteralData,             // 16: bytes
    Strings,                       // 24: NUL-terminated UTF-8
    Events,                        // 32: TarvicEventDefinition
    Properties,                    // 40: TarvicPropertyDefinition
    Methods,                       // 48: TarvicMethodDefinition
    ParameterDefaultValues,        // 56: TarvicParameterDefaultValue
    FieldDefaultValues,            // 64: TarvicFieldDefaultValue
    DefaultValueData,              // 72: bytes
    Unused80,                      // 80: not read
    Parameters,                    // 88: TarvicParameterDefinition
    Fields,                        // 96: TarvicFieldDefinition
    GenericParameters,             // 104: TarvicGenericParameter
    Unused112,                     // 112: not read
    GenericContainers,             // 120: TarvicGenericContainer
    NestedTypes,                   // 128: int32 type-definition index
    Interfaces,                    // 136: int32 type index
    VTableMethods,                 // 144: uint32 encoded method index
    InterfaceOffsets,              // 152: TarvicInterfaceOffsetPair
    TypeDefinitions,               // 160: TarvicTypeDefinition
    RgctxEntries,                  // 168: TarvicRgctxDefinition
    Images,                        // 176: TarvicImageDefinition
    Assemblies,                    // 184: TarvicAssemblyDefinition
    UsageLists,                    // 192: TarvicUsageList
    UsagePairs,                    // 200: TarvicUsagePair
    FieldReferences,               // 208: TarvicFieldReference
    Unused216,                     // 216: not read
    AttributeTypeRanges,           // 224: TarvicAttributeTypeRange
    AttributeTypes,                // 232: int32 type index
    UnresolvedCallParameterTypes,  // 240: int32 type index
    UnresolvedCallParameterRanges, // 248: TarvicUnresolvedCallRange
    Count
};

constexpr uint32_t kMetadataTableCount = uint32_t(MetadataTable::Count);
constexpr uint32_t kMetadataHeaderSize = 256;

constexpr uint32_t HeaderOffsetOf(MetadataTable table)
{
    return 8 + 8 * uint32_t(table);
}

struct TarvicMetadataTableLocation
{
    uint32_t offset;
    uint32_t size;
};

// Bytes 0-3 "TVMD" and 4-7 the build id are read only by the dump tool's check.
struct TarvicGlobalMetadataHeader
{
    char magic[4];
    uint32_t buildId;
    TarvicMetadataTableLocation tables[kMetadataTableCount];
};

struct TarvicStringLiteral
{
    uint32_t length;   // bytes of UTF-8, no terminator
    int32_t dataIndex; // offset into the literal data
};

struct TarvicEventDefinition
{
    int32_t nameIndex;
    int32_t typeIndex;
    int32_t add; // index into the declaring class's methods
    int32_t remove;
    int32_t raise;
    int32_t customAttributeIndex;
    uint32_t token;
};

struct TarvicPropertyDefinition
{
    int32_t nameIndex;
    int32_t get; // index into the declaring class's methods
    int32_t set;
    uint32_t attrs;
    int32_t customAttributeIndex;
    uint32_t token;
};

struct TarvicMethodDefinition
{
    int32_t nameIndex;
    int32_t declaringType;
    int32_t returnType;
    int32_t parameterStart;
    int32_t customAttributeIndex;
    int32_t genericContainerIndex;
    int32_t methodIndex;  // into the code registration's method pointers
    int32_t invokerIndex; // into the code registration's invokers
    int32_t reversePInvokeWrapperIndex;
    int32_t rgctxStartIndex;
    int32_t rgctxCount;
    uint32_t token;
    uint16_t flags;
    uint16_t iflags;
    uint16_t slot;
    uint16_t parameterCount;
};

struct TarvicParameterDefaultValue
{
    int32_t parameterIndex;
    int32_t typeIndex;
    int32_t dataIndex;
};

struct TarvicFieldDefaultValue
{
    int32_t fieldIndex;
    int32_t typeIndex;
    int32_t dataIndex;
};

struct TarvicParameterDefinition
{
    int32_t nameIndex;
    uint32_t token;
    int32_t customAttributeIndex;
    int32_t typeIndex;
};

struct TarvicFieldDefinition
{
    int32_t nameIndex;
    int32_t typeIndex;
    int32_t customAttributeIndex;
    uint32_t token; // not read by the runtime
};

struct TarvicGenericParameter
{
    int32_t ownerIndex; // generic container
    int32_t nameIndex;
    int16_t constraintsStart; // not read
    int16_t constraintsCount; // not read
    uint16_t num;             // position within the container
    uint16_t flags;           // not read
};

struct TarvicGenericContainer
{
    int32_t ownerIndex; // type-definition or method-definition index
    int32_t typeArgc;
    int32_t isMethod;
    int32_t genericParameterStart;
};

struct TarvicInterfaceOffsetPair
{
    int32_t interfaceTypeIndex;
    int32_t offset;
};

// Bits of TarvicTypeDefinition::bitfield.
constexpr uint32_t kTypeBitValueType = 1u << 0;
constexpr uint32_t kTypeBitEnum = 1u << 1;
constexpr uint32_t kTypeBitHasFinalizer = 1u << 2;
constexpr uint32_t kTypeBitHasCctor = 1u << 3;
constexpr uint32_t kTypeBitBlittable = 1u << 4;
constexpr uint32_t kTypeBitImported = 1u << 5;
constexpr uint32_t kTypeBitPackingShift = 6; // four bits: 1 to 8 give 1 << (code - 1) bytes

struct TarvicTypeDefinition
{
    int32_t nameIndex;
    int32_t namespaceIndex;
    int32_t customAttributeIndex;
    int32_t byvalTypeIndex;
    int32_t byrefTypeIndex;
    int32_t declaringTypeIndex;
    int32_t parentIndex;
    int32_t elementTypeIndex;
    int32_t rgctxStartIndex;
    int32_t rgctxCount;
    int32_t genericContainerIndex;
    int32_t delegateWrapperFromManagedToNativeIndex;
    int32_t marshalingFunctionsIndex; // not read
    int32_t ccwFunctionIndex;
    int32_t guidIndex;
    uint32_t flags;
    int32_t fieldStart;
    int32_t methodStart;
    int32_t eventStart;
    int32_t propertyStart;
    int32_t nestedTypesStart;
    int32_t interfacesStart;
    int32_t vtableStart;
    int32_t interfaceOffsetsStart;
    uint16_t methodCount;
    uint16_t propertyCount;
    uint16_t fieldCount;
    uint16_t eventCount;
    uint16_t nestedTypeCount;
    uint16_t vtableCount;
    uint16_t interfacesCount;
    uint16_t interfaceOffsetsCount;
    uint32_t bitfield;
    uint32_t token;
};

struct TarvicRgctxDefinition
{
    int32_t type; // 1 type, 2 class, 3 method, 4 the erased entry of the method before it
    int32_t data;
};

struct TarvicImageDefinition
{
    int32_t nameIndex;
    int32_t assemblyIndex;
    int32_t typeStart;
    uint32_t typeCount;
    int32_t entryPointIndex; // copied, not used
    uint32_t token;
};

struct TarvicAssemblyNameDefinition
{
    int32_t nameIndex;
    int32_t cultureIndex;
    int32_t hashValueIndex; // not read
    int32_t publicKeyIndex; // not read
    uint32_t hashAlg;
    int32_t hashLen; // not read
    uint32_t flags;
    int32_t major;
    int32_t minor;
    int32_t build;
    int32_t revision;
    uint8_t publicKeyToken[8];
};

struct TarvicAssemblyDefinition
{
    int32_t imageIndex;
    int32_t customAttributeIndex;
    int32_t referencedAssemblyStart; // not read
    int32_t referencedAssemblyCount; // not read
    TarvicAssemblyNameDefinition aname;
};

struct TarvicUsageList
{
    int32_t start;
    uint32_t count;
};

struct TarvicUsagePair
{
    uint32_t destinationIndex;
    uint32_t token; // MetadataUsageToken
};

struct TarvicFieldReference
{
    int32_t typeIndex;
    int32_t fieldIndex; // position within that type's fields
};

struct TarvicAttributeTypeRange
{
    int32_t start;
    int32_t count;
};

struct TarvicUnresolvedCallRange
{
    int32_t start; // return type first, then the parameter types
    int32_t count;
};

static_assert(sizeof(TarvicGlobalMetadataHeader) == kMetadataHeaderSize);
static_assert(offsetof(TarvicGlobalMetadataHeader, tables) == 8);
static_assert(sizeof(TarvicStringLiteral) == 8);
static_assert(sizeof(TarvicEventDefinition) == 28);
static_assert(sizeof(TarvicPropertyDefinition) == 24);
static_assert(sizeof(TarvicMethodDefinition) == 56);
static_assert(sizeof(TarvicParameterDefaultValue) == 12);
static_assert(sizeof(TarvicFieldDefaultValue) == 12);
static_assert(sizeof(TarvicParameterDefinition) == 16);
static_assert(sizeof(TarvicFieldDefinition) == 16);
static_assert(sizeof(TarvicGenericParameter) == 16);
static_assert(sizeof(TarvicGenericContainer) == 16);
static_assert(sizeof(TarvicInterfaceOffsetPair) == 8);
static_assert(sizeof(TarvicTypeDefinition) == 120);
static_assert(sizeof(TarvicRgctxDefinition) == 8);
static_assert(sizeof(TarvicImageDefinition) == 24);
static_assert(sizeof(TarvicAssemblyDefinition) == 68);
static_assert(sizeof(TarvicUsageList) == 8);
static_assert(sizeof(TarvicUsagePair) == 8);
static_assert(sizeof(TarvicFieldReference) == 8);
static_assert(sizeof(TarvicAttributeTypeRange) == 8);
static_assert(sizeof(TarvicUnresolvedCallRange) == 8);

// Record size of each table, 0 for tables of bytes and for tables not read.
constexpr uint32_t kMetadataRecordSizes[kMetadataTableCount] = {
    sizeof(TarvicStringLiteral),
    0,
    0,
    sizeof(TarvicEventDefinition),
    sizeof(TarvicPropertyDefinition),
    sizeof(TarvicMethodDefinition),
    sizeof(TarvicParameterDefaultValue),
    sizeof(TarvicFieldDefaultValue),
    0,
    0,
    sizeof(TarvicParameterDefinition),
    sizeof(TarvicFieldDefinition),
    sizeof(TarvicGenericParameter),
    0,
    sizeof(TarvicGenericContainer),
    4,
    4,
    4,
    sizeof(TarvicInterfaceOffsetPair),
    sizeof(TarvicTypeDefinition),
    sizeof(TarvicRgctxDefinition),
    sizeof(TarvicImageDefinition),
    sizeof(TarvicAssemblyDefinition),
    sizeof(TarvicUsageList),
    sizeof(TarvicUsagePair),
    sizeof(TarvicFieldReference),
    0,
    sizeof(TarvicAttributeTypeRange),
    4,
    4,
    sizeof(TarvicUnresolvedCallRange),
};

// Names of the tables as the dump tool prints them.
constexpr const char* kMetadataTableNames[kMetadataTableCount] = {
    "string literals",
    "string literal data",
    "strings",
    "events",
    "properties",
    "methods",
    "parameter default values",
    "field default values",
    "default value data",
    "unused 80",
    "parameters",
    "fields",
    "generic parameters",
    "unused 112",
    "generic containers",
    "nested types",
    "interfaces",
    "vtable methods",
    "interface offsets",
    "type definitions",
    "rgctx entries",
    "images",
    "assemblies",
    "usage lists",
    "usage pairs",
    "field references",
    "unused 216",
    "attribute type ranges",
    "attribute types",
    "unresolved call parameter types",
    "unresolved call parameter ranges",
};

// MetadataUsageToken and encoded method index: kind in bits 29-31, index below.
enum class MetadataUsageKind : uint32_t
{
    Invalid = 0,
    Class = 1,
    Type = 2,
    MethodDef = 3,
    Field = 4,
    StringLiteral = 5,
    MethodRef = 6, // generic-method instance
    Invalid7 = 7,
};

constexpr uint32_t kUsageIndexMask = 0x1FFFFFFFu;

constexpr MetadataUsageKind GetUsageKind(uint32_t token)
{
    return MetadataUsageKind(token >> 29);
}

constexpr uint32_t GetUsageIndex(uint32_t token)
{
    return token & kUsageIndexMask;
}

constexpr uint32_t MakeUsageToken(MetadataUsageKind kind, uint32_t index)
{
    return (uint32_t(kind) << 29) | (index & kUsageIndexMask);
}

// Packing code of a type definition's bit field: 1 to 8 give 1, 2, 4, ..., 128
// bytes; 0 and 9 to 15 give 0.
constexpr uint32_t PackingSizeFromCode(uint32_t code)
{
    return code >= 1 && code <= 8 ? 1u << (code - 1) : 0u;
}
} // namespace tarvic::vm
