#include "libtarvic/include/vm/MetadataVerifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/Registration.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace tarvic::vm
{
uint32_t ComputeMetadataBuildId(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= i >= 4 && i < 8 ? 0 : bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

namespace
{
class Verifier
{
public:
    Verifier(const void* data, size_t size, const MetadataRegistrationCounts& counts, bool checkContentId = true)
        : m_Base(static_cast<const uint8_t*>(data)), m_Size(size), m_Counts(counts), m_CheckContentId(checkContentId)
    {
    }

    std::string Run()
    {
        const std::string bounds = MetadataLoader::CheckBounds(m_Base, m_Size);
        if (!bounds.empty())
            return bounds;
        std::memcpy(&m_Header, m_Base, sizeof(m_Header));
        if (std::memcmp(m_Header.magic, "TVMD", 4) != 0)
            return "the header does not begin with \"TVMD\"";
        if (m_CheckContentId && ComputeMetadataBuildId(m_Base, m_Size) != m_Header.buildId)
            return "the build id does not match the file's contents";
        for (uint32_t t = 0; t < kMetadataTableCount; ++t)
        {
            const uint32_t recordSize = kMetadataRecordSizes[t];
            if (recordSize == 0)
                continue;
            if (m_Header.tables[t].offset % 4 != 0)
                return Where(t) + " is not aligned to 4 bytes";
            if (m_Header.tables[t].size % recordSize != 0)
                return Where(t) + " does not hold whole records";
        }
        if (Size(MetadataTable::Strings) == 0 || Byte(MetadataTable::Strings, Size(MetadataTable::Strings) - 1) != 0)
            return "the string table does not end with a NUL";
        if (!Literals() || !TypeDefinitions() || !Methods() || !Members() || !Defaults() || !Generics() || !Images() || !Usages() ||
            !Attributes() || !Unresolved())
            return m_Error;
        return "";
    }

private:
    static std::string Where(uint32_t table)
    {
        return std::string("table at header offset ") + std::to_string(HeaderOffsetOf(MetadataTable(table))) + " (" +
               kMetadataTableNames[table] + ")";
    }

    uint32_t Size(MetadataTable t) const { return m_Header.tables[uint32_t(t)].size; }
    int64_t Count(MetadataTable t) const
    {
        const uint32_t recordSize = kMetadataRecordSizes[uint32_t(t)];
        return recordSize == 0 ? Size(t) : Size(t) / recordSize;
    }
    uint8_t Byte(MetadataTable t, uint32_t at) const { return m_Base[m_Header.tables[uint32_t(t)].offset + at]; }

    template <typename Record> Record Get(MetadataTable t, int64_t index) const
    {
        Record record;
        std::memcpy(&record, m_Base + m_Header.tables[uint32_t(t)].offset + uint64_t(index) * sizeof(Record), sizeof(Record));
        return record;
    }

    bool Fail(const std::string& message)
    {
        if (m_Error.empty())
            m_Error = message;
        return false;
    }

    bool StringOk(int32_t index) const { return index >= 0 && uint32_t(index) < Size(MetadataTable::Strings); }
    bool TypeOk(int32_t index) const { return index >= 0 && (m_Counts.types < 0 || index < m_Counts.types); }
    bool OptionalTypeOk(int32_t index) const { return index == -1 || TypeOk(index); }
    bool AttributeOk(int32_t index) const { return index >= 0 && index < Count(MetadataTable::AttributeTypeRanges); }
    static bool OptionalIndexOk(int32_t index, int64_t count) { return index >= -1 && (count < 0 || index < count); }
    // Static methods take no target; a value type's instance methods take the
    // value behind the box. The declaring type is already checked.
    uint32_t KindOf(const TarvicMethodDefinition& m) const
    {
        InvokerTarget target = InvokerTarget::Static;
        if ((m.flags & kMethodAttributeStatic) == 0)
            target = (Get<TarvicTypeDefinition>(MetadataTable::TypeDefinitions, m.declaringType).bitfield & kTypeBitValueType) != 0
                         ? InvokerTarget::ValueType
                         : InvokerTarget::Reference;
        return MakeInvokerKind(target, m.parameterCount);
    }
    bool RangeOk(int64_t start, int64_t count, MetadataTable t) const
    {
        return count >= 0 && (count == 0 || (start >= 0 && start + count <= Count(t)));
    }

    bool Literals()
    {
        for (int64_t i = 0; i < Count(MetadataTable::StringLiterals); ++i)
        {
            const auto literal = Get<TarvicStringLiteral>(MetadataTable::StringLiterals, i);
            if (literal.dataIndex < 0 || uint64_t(literal.dataIndex) + literal.length > Size(MetadataTable::StringLiteralData))
                return Fail("string literal " + std::to_string(i) + " lies outside the literal data");
        }
        return true;
    }

    // Contiguous ranges: each type's start is the previous type's end.
    struct Cursor
    {
        int64_t next;
    };

    bool TypeDefinitions()
    {
        const int64_t types = Count(MetadataTable::TypeDefinitions);
        if (m_Counts.typeDefinitions >= 0 && types != m_Counts.typeDefinitions)
            return Fail("the file has " + std::to_string(types) + " type definitions, the program " +
                        std::to_string(m_Counts.typeDefinitions));
        int64_t fields = 0, methods = 1, events = 0, properties = 0, nested = 0, interfaces = 0, vtable = 0, offsets = 0;
        m_MethodOwner.assign(size_t(Count(MetadataTable::Methods)), -1);
        m_PropertyOwner.assign(size_t(Count(MetadataTable::Properties)), -1);
        m_EventOwner.assign(size_t(Count(MetadataTable::Events)), -1);
        m_FieldCount = 0;
        for (int64_t i = 0; i < types; ++i)
        {
            const auto t = Get<TarvicTypeDefinition>(MetadataTable::TypeDefinitions, i);
            const std::string name = "type definition " + std::to_string(i);
            if (!StringOk(t.nameIndex) || !StringOk(t.namespaceIndex))
                return Fail(name + " has a name outside the string table");
            if (!AttributeOk(t.customAttributeIndex))
                return Fail(name + " refers to no attribute range");
            if (!TypeOk(t.byvalTypeIndex) || !TypeOk(t.byrefTypeIndex) || !OptionalTypeOk(t.declaringTypeIndex) ||
                !OptionalTypeOk(t.parentIndex) || !OptionalTypeOk(t.elementTypeIndex))
                return Fail(name + " refers to a type index out of range");
            if (t.genericContainerIndex < -1 || t.genericContainerIndex >= Count(MetadataTable::GenericContainers))
                return Fail(name + " refers to no generic container");
            if (!OptionalIndexOk(t.delegateWrapperFromManagedToNativeIndex, m_Counts.delegateWrappers) ||
                !OptionalIndexOk(t.ccwFunctionIndex, m_Counts.ccwFunctions))
                return Fail(name + " refers to no delegate wrapper or wrapper factory");
            if (!(t.rgctxCount == 0 || RangeOk(t.rgctxStartIndex, t.rgctxCount, MetadataTable::RgctxEntries)))
                return Fail(name + " has runtime generic context entries out of range");
            struct Range
            {
                int32_t start;
                uint16_t count;
                int64_t* cursor;
                MetadataTable table;
                const char* what;
            };
            const Range ranges[] = {
                {t.fieldStart, t.fieldCount, &fields, MetadataTable::Fields, "fields"},
                {t.methodStart, t.methodCount, &methods, MetadataTable::Methods, "methods"},
                {t.eventStart, t.eventCount, &events, MetadataTable::Events, "events"},
                {t.propertyStart, t.propertyCount, &properties, MetadataTable::Properties, "properties"},
                {t.nestedTypesStart, t.nestedTypeCount, &nested, MetadataTable::NestedTypes, "nested types"},
                {t.interfacesStart, t.interfacesCount, &interfaces, MetadataTable::Interfaces, "interfaces"},
                {t.vtableStart, t.vtableCount, &vtable, MetadataTable::VTableMethods, "vtable methods"},
                {t.interfaceOffsetsStart, t.interfaceOffsetsCount, &offsets, MetadataTable::InterfaceOffsets, "interface offsets"},
            };
            for (const Range& range : ranges)
            {
                if (range.start != *range.cursor)
                    return Fail(name + "'s " + range.what + " do not follow the previous type's");
                if (!RangeOk(range.start, range.count, range.table))
                    return Fail(name + "'s " + range.what + " run past their table");
                *range.cursor += range.count;
            }
            for (int64_t m = t.methodStart; m < t.methodStart + t.methodCount; ++m)
                m_MethodOwner[size_t(m)] = int32_t(i);
            for (int64_t p = t.propertyStart; p < t.propertyStart + t.propertyCount; ++p)
                m_PropertyOwner[size_t(p)] = int32_t(i);
            for (int64_t e = t.eventStart; e < t.eventStart + t.eventCount; ++e)
                m_EventOwner[size_t(e)] = int32_t(i);
            for (int64_t n = t.nestedTypesStart; n < t.nestedTypesStart + t.nestedTypeCount; ++n)
            {
                const int32_t nestedType = Get<int32_t>(MetadataTable::NestedTypes, n);
                // Nested types follow their declaring type, so nesting has no cycle.
                if (nestedType <= i || nestedType >= types)
                    return Fail(name + " nests a type definition out of range");
            }
            for (int64_t n = t.interfacesStart; n < t.interfacesStart + t.interfacesCount; ++n)
                if (!TypeOk(Get<int32_t>(MetadataTable::Interfaces, n)))
                    return Fail(name + " implements a type index out of range");
            for (int64_t v = t.vtableStart; v < t.vtableStart + t.vtableCount; ++v)
                if (!EncodedMethodOk(Get<uint32_t>(MetadataTable::VTableMethods, v), true))
                    return Fail(name + "'s vtable refers to no method: " + m_Detail);
            for (int64_t o = t.interfaceOffsetsStart; o < t.interfaceOffsetsStart + t.interfaceOffsetsCount; ++o)
            {
                const auto pair = Get<TarvicInterfaceOffsetPair>(MetadataTable::InterfaceOffsets, o);
                if (!TypeOk(pair.interfaceTypeIndex) || pair.offset < 0 || pair.offset > t.vtableCount)
                    return Fail(name + " has an interface offset out of range");
            }
        }
        const std::pair<int64_t, MetadataTable> totals[] = {
            {fields, MetadataTable::Fields},         {methods, MetadataTable::Methods},          {events, MetadataTable::Events},
            {properties, MetadataTable::Properties}, {nested, MetadataTable::NestedTypes},       {interfaces, MetadataTable::Interfaces},
            {vtable, MetadataTable::VTableMethods},  {offsets, MetadataTable::InterfaceOffsets},
        };
        for (const auto& [total, table] : totals)
            if (total != Count(table) && !(table == MetadataTable::Methods && Count(table) == 0 && total == 1))
                return Fail(Where(uint32_t(table)) + " holds records that belong to no type");
        m_FieldCount = fields;
        return true;
    }

    // Method definition 0 and generic-method instance 0 cannot be referred to.
    bool EncodedMethodOk(uint32_t token, bool allowNone)
    {
        const MetadataUsageKind kind = GetUsageKind(token);
        const uint32_t index = GetUsageIndex(token);
        if (token == 0 && allowNone)
            return true;
        if (index == 0)
            return m_Detail = "method index 0", false;
        if (kind == MetadataUsageKind::MethodRef)
        {
            if (m_Counts.methodSpecs >= 0 && index >= m_Counts.methodSpecs)
                return m_Detail = "generic method instance " + std::to_string(index), false;
            return true;
        }
        if (kind != MetadataUsageKind::MethodDef || index >= Count(MetadataTable::Methods))
            return m_Detail = "method " + std::to_string(index), false;
        return true;
    }

    bool Methods()
    {
        const int64_t count = Count(MetadataTable::Methods);
        for (int64_t i = 1; i < count; ++i)
        {
            const auto m = Get<TarvicMethodDefinition>(MetadataTable::Methods, i);
            const std::string name = "method " + std::to_string(i);
            if (m.declaringType != m_MethodOwner[size_t(i)])
                return Fail(name + " lies outside its declaring type's methods");
            if (!StringOk(m.nameIndex) || !TypeOk(m.returnType) || !AttributeOk(m.customAttributeIndex))
                return Fail(name + " refers to a name, type or attribute range out of range");
            if (!RangeOk(m.parameterStart, m.parameterCount, MetadataTable::Parameters))
                return Fail(name + "'s parameters run past their table");
            if (m.genericContainerIndex < -1 || m.genericContainerIndex >= Count(MetadataTable::GenericContainers))
                return Fail(name + " refers to no generic container");
            if (m.methodIndex < -1 || (m_Counts.methodPointers >= 0 && m.methodIndex >= m_Counts.methodPointers))
                return Fail(name + " refers to no method pointer");
            if (m.invokerIndex < -1 || (m_Counts.invokers >= 0 && m.invokerIndex >= m_Counts.invokers))
                return Fail(name + " refers to no invoker");
            if (m.invokerIndex >= 0 && m_Counts.invokers >= 0 && m_Counts.invokerKinds != nullptr &&
                m_Counts.invokerKinds[m.invokerIndex] != KindOf(m))
                return Fail(name + " refers to invoker " + std::to_string(m.invokerIndex) + ", made for another kind of signature");
            if (!OptionalIndexOk(m.reversePInvokeWrapperIndex, m_Counts.reversePInvokeWrappers))
                return Fail(name + " refers to no reverse platform-invoke wrapper");
            if (!(m.rgctxCount == 0 || RangeOk(m.rgctxStartIndex, m.rgctxCount, MetadataTable::RgctxEntries)))
                return Fail(name + " has runtime generic context entries out of range");
        }
        if (count > 0)
        {
            const auto placeholder = Get<TarvicMethodDefinition>(MetadataTable::Methods, 0);
            if (placeholder.declaringType != -1)
                return Fail("method 0 belongs to a type; it must be the placeholder no index refers to");
        }
        return true;
    }

    bool Members()
    {
        for (int64_t i = 0; i < Count(MetadataTable::Parameters); ++i)
        {
            const auto p = Get<TarvicParameterDefinition>(MetadataTable::Parameters, i);
            if (!StringOk(p.nameIndex) || !TypeOk(p.typeIndex) || !AttributeOk(p.customAttributeIndex))
                return Fail("parameter " + std::to_string(i) + " refers to a name, type or attribute range out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::Fields); ++i)
        {
            const auto f = Get<TarvicFieldDefinition>(MetadataTable::Fields, i);
            if (!StringOk(f.nameIndex) || !TypeOk(f.typeIndex) || !AttributeOk(f.customAttributeIndex))
                return Fail("field " + std::to_string(i) + " refers to a name, type or attribute range out of range");
        }
        auto methodsOf = [&](int32_t owner)
        { return owner < 0 ? 0 : int32_t(Get<TarvicTypeDefinition>(MetadataTable::TypeDefinitions, owner).methodCount); };
        for (int64_t i = 0; i < Count(MetadataTable::Properties); ++i)
        {
            const auto p = Get<TarvicPropertyDefinition>(MetadataTable::Properties, i);
            const int32_t methods = methodsOf(m_PropertyOwner[size_t(i)]);
            if (!StringOk(p.nameIndex) || !AttributeOk(p.customAttributeIndex) || p.get < -1 || p.get >= methods || p.set < -1 ||
                p.set >= methods)
                return Fail("property " + std::to_string(i) + " refers to an accessor or name out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::Events); ++i)
        {
            const auto e = Get<TarvicEventDefinition>(MetadataTable::Events, i);
            const int32_t methods = methodsOf(m_EventOwner[size_t(i)]);
            if (!StringOk(e.nameIndex) || !TypeOk(e.typeIndex) || !AttributeOk(e.customAttributeIndex) || e.add < -1 || e.add >= methods ||
                e.remove < -1 || e.remove >= methods || e.raise < -1 || e.raise >= methods)
                return Fail("event " + std::to_string(i) + " refers to an accessor, type or name out of range");
        }
        return true;
    }

    bool Defaults()
    {
        const uint32_t data = Size(MetadataTable::DefaultValueData);
        for (int64_t i = 0; i < Count(MetadataTable::FieldDefaultValues); ++i)
        {
            const auto v = Get<TarvicFieldDefaultValue>(MetadataTable::FieldDefaultValues, i);
            if (v.fieldIndex < 0 || v.fieldIndex >= Count(MetadataTable::Fields) || !TypeOk(v.typeIndex) || v.dataIndex < -1 ||
                (v.dataIndex >= 0 && uint32_t(v.dataIndex) >= data))
                return Fail("field default value " + std::to_string(i) + " is out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::ParameterDefaultValues); ++i)
        {
            const auto v = Get<TarvicParameterDefaultValue>(MetadataTable::ParameterDefaultValues, i);
            if (v.parameterIndex < 0 || v.parameterIndex >= Count(MetadataTable::Parameters) || !TypeOk(v.typeIndex) || v.dataIndex < -1 ||
                (v.dataIndex >= 0 && uint32_t(v.dataIndex) >= data))
                return Fail("parameter default value " + std::to_string(i) + " is out of range");
        }
        return true;
    }

    bool Generics()
    {
        const int64_t containers = Count(MetadataTable::GenericContainers);
        for (int64_t i = 0; i < containers; ++i)
        {
            const auto c = Get<TarvicGenericContainer>(MetadataTable::GenericContainers, i);
            const int64_t owners = c.isMethod != 0 ? Count(MetadataTable::Methods) : Count(MetadataTable::TypeDefinitions);
            if (c.ownerIndex < (c.isMethod != 0 ? 1 : 0) || c.ownerIndex >= owners || c.typeArgc < 1 ||
                !RangeOk(c.genericParameterStart, c.typeArgc, MetadataTable::GenericParameters))
                return Fail("generic container " + std::to_string(i) + " is out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::GenericParameters); ++i)
        {
            const auto p = Get<TarvicGenericParameter>(MetadataTable::GenericParameters, i);
            if (p.ownerIndex < 0 || p.ownerIndex >= containers || !StringOk(p.nameIndex) ||
                p.num >= Get<TarvicGenericContainer>(MetadataTable::GenericContainers, p.ownerIndex).typeArgc)
                return Fail("generic parameter " + std::to_string(i) + " is out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::RgctxEntries); ++i)
        {
            const auto r = Get<TarvicRgctxDefinition>(MetadataTable::RgctxEntries, i);
            if (r.type < 1 || r.type > 4 || r.data < 0)
                return Fail("runtime generic context entry " + std::to_string(i) + " is out of range");
        }
        return true;
    }

    bool Images()
    {
        const int64_t images = Count(MetadataTable::Images);
        const int64_t assemblies = Count(MetadataTable::Assemblies);
        int64_t next = 0;
        for (int64_t i = 0; i < images; ++i)
        {
            const auto image = Get<TarvicImageDefinition>(MetadataTable::Images, i);
            if (!StringOk(image.nameIndex) || image.assemblyIndex < 0 || image.assemblyIndex >= assemblies)
                return Fail("image " + std::to_string(i) + " refers to a name or assembly out of range");
            if (image.typeStart != next)
                return Fail("image " + std::to_string(i) + "'s types do not follow the previous image's");
            next += image.typeCount;
        }
        if (next != Count(MetadataTable::TypeDefinitions))
            return Fail("the images' type ranges do not cover the type definitions");
        for (int64_t i = 0; i < assemblies; ++i)
        {
            const auto a = Get<TarvicAssemblyDefinition>(MetadataTable::Assemblies, i);
            if (a.imageIndex < 0 || a.imageIndex >= images || !StringOk(a.aname.nameIndex) ||
                (a.aname.cultureIndex != -1 && !StringOk(a.aname.cultureIndex)) || !AttributeOk(a.customAttributeIndex))
                return Fail("assembly " + std::to_string(i) + " refers to an image or name out of range");
        }
        return true;
    }

    bool Usages()
    {
        for (int64_t i = 0; i < Count(MetadataTable::UsageLists); ++i)
        {
            const auto list = Get<TarvicUsageList>(MetadataTable::UsageLists, i);
            if (!RangeOk(list.start, list.count, MetadataTable::UsagePairs))
                return Fail("usage list " + std::to_string(i) + " runs past the usage pairs");
        }
        for (int64_t i = 0; i < Count(MetadataTable::UsagePairs); ++i)
        {
            const auto pair = Get<TarvicUsagePair>(MetadataTable::UsagePairs, i);
            const std::string name = "usage pair " + std::to_string(i);
            if (m_Counts.usageSlots >= 0 && pair.destinationIndex >= m_Counts.usageSlots)
                return Fail(name + " fills no usage slot");
            const uint32_t index = GetUsageIndex(pair.token);
            switch (GetUsageKind(pair.token))
            {
            case MetadataUsageKind::Class:
            case MetadataUsageKind::Type:
                if (!TypeOk(int32_t(index)))
                    return Fail(name + " refers to a type index out of range");
                break;
            case MetadataUsageKind::MethodDef:
            case MetadataUsageKind::MethodRef:
                if (!EncodedMethodOk(pair.token, false))
                    return Fail(name + " refers to no method: " + m_Detail);
                break;
            case MetadataUsageKind::Field:
                if (index >= Count(MetadataTable::FieldReferences))
                    return Fail(name + " refers to no field reference");
                break;
            case MetadataUsageKind::StringLiteral:
                if (index >= Count(MetadataTable::StringLiterals))
                    return Fail(name + " refers to no string literal");
                break;
            default:
                break;
            }
        }
        for (int64_t i = 0; i < Count(MetadataTable::FieldReferences); ++i)
        {
            const auto ref = Get<TarvicFieldReference>(MetadataTable::FieldReferences, i);
            if (!TypeOk(ref.typeIndex) || ref.fieldIndex < 0)
                return Fail("field reference " + std::to_string(i) + " is out of range");
        }
        return true;
    }

    bool Attributes()
    {
        const int64_t ranges = Count(MetadataTable::AttributeTypeRanges);
        for (int64_t i = 0; i < ranges; ++i)
        {
            const auto range = Get<TarvicAttributeTypeRange>(MetadataTable::AttributeTypeRanges, i);
            if (i == 0 && range.count != 0)
                return Fail("attribute range 0 is not empty: index 0 means no attributes");
            if (!RangeOk(range.start, range.count, MetadataTable::AttributeTypes))
                return Fail("attribute range " + std::to_string(i) + " runs past the attribute types");
        }
        for (int64_t i = 0; i < Count(MetadataTable::AttributeTypes); ++i)
            if (!TypeOk(Get<int32_t>(MetadataTable::AttributeTypes, i)))
                return Fail("attribute type " + std::to_string(i) + " is out of range");
        if (m_Counts.customAttributeGenerators >= 0 && ranges != m_Counts.customAttributeGenerators)
            return Fail("the attribute ranges and the attribute generators differ in number");
        return true;
    }

    bool Unresolved()
    {
        const int64_t ranges = Count(MetadataTable::UnresolvedCallParameterRanges);
        for (int64_t i = 0; i < ranges; ++i)
        {
            const auto range = Get<TarvicUnresolvedCallRange>(MetadataTable::UnresolvedCallParameterRanges, i);
            if (range.count < 1 || !RangeOk(range.start, range.count, MetadataTable::UnresolvedCallParameterTypes))
                return Fail("unresolved-call range " + std::to_string(i) + " is out of range");
        }
        for (int64_t i = 0; i < Count(MetadataTable::UnresolvedCallParameterTypes); ++i)
            if (!TypeOk(Get<int32_t>(MetadataTable::UnresolvedCallParameterTypes, i)))
                return Fail("unresolved-call type " + std::to_string(i) + " is out of range");
        if (m_Counts.unresolvedCalls >= 0 && ranges != m_Counts.unresolvedCalls)
            return Fail("the unresolved-call ranges and stubs differ in number");
        return true;
    }

    const uint8_t* m_Base;
    size_t m_Size;
    MetadataRegistrationCounts m_Counts;
    bool m_CheckContentId;
    TarvicGlobalMetadataHeader m_Header{};
    std::string m_Error;
    std::string m_Detail;
    std::vector<int32_t> m_MethodOwner;
    std::vector<int32_t> m_PropertyOwner;
    std::vector<int32_t> m_EventOwner;
    int64_t m_FieldCount = 0;
};
} // namespace

std::string VerifyMetadata(const void* data, size_t size, const MetadataRegistrationCounts& counts)
{
    return Verifier(data, size, counts).Run();
}

MetadataRegistrationCounts CountsOfProgram(const TarvicCodeRegistration& code, const TarvicMetadataRegistration& metadata)
{
    MetadataRegistrationCounts counts;
    counts.types = metadata.typesCount;
    counts.methodPointers = code.methodPointersCount;
    counts.invokers = code.invokerPointersCount;
    counts.methodSpecs = metadata.methodSpecsCount;
    counts.usageSlots = metadata.metadataUsagesCount;
    counts.customAttributeGenerators = code.customAttributeCount;
    counts.unresolvedCalls = code.unresolvedCallCount;
    counts.typeDefinitions = std::min(metadata.typeDefinitionsSizesCount, metadata.fieldOffsetsCount);
    counts.reversePInvokeWrappers = code.reversePInvokeWrapperCount;
    counts.delegateWrappers = code.delegateWrappersFromManagedToNativeCount;
    counts.ccwFunctions = code.ccwMarshalingFunctionsCount;
    if (code.invokerKindsCount == code.invokerPointersCount)
        counts.invokerKinds = code.invokerKinds;
    return counts;
}

std::string FindMissingCoreLibraryPart(const void* data, size_t /*size*/)
{
    const MetadataFile file(data);
    const TarvicImageDefinition* corlib = nullptr;
    for (uint32_t i = 0; i < file.Count(MetadataTable::Images) && corlib == nullptr; ++i)
        if (std::strcmp(file.String(file.Image(int32_t(i))->nameIndex), "mscorlib.dll") == 0)
            corlib = file.Image(int32_t(i));
    if (corlib == nullptr)
        return "no image is named \"mscorlib.dll\": the core library is missing";
    const auto has = [&](const char* namespaze, const char* name)
    {
        for (int64_t t = corlib->typeStart; t < int64_t(corlib->typeStart) + corlib->typeCount; ++t)
        {
            const TarvicTypeDefinition* type = file.TypeDefinition(int32_t(t));
            if (type->declaringTypeIndex == -1 && std::strcmp(file.String(type->nameIndex), name) == 0 &&
                std::strcmp(file.String(type->namespaceIndex), namespaze) == 0)
                return true;
        }
        return false;
    };
#define TARVIC_CHECK_CORE_CLASS(field, namespaze, name)                                                                                    \
    if (!has(namespaze, name))                                                                                                             \
        return std::string("the core library \"mscorlib.dll\" lacks the class ") + namespaze + "." + name;
    TARVIC_CORE_CLASSES(TARVIC_CHECK_CORE_CLASS)
#undef TARVIC_CHECK_CORE_CLASS
    return "";
}

namespace
{
// The program's type records, which the indices of a verified file stay
// within, name the definition of each class type: a definition's own types
// must name it back, and a parent chain must not come back to a type (class
// initialisation would recurse for ever).
std::string FindTypeRecordMismatch(const MetadataFile& file, const TarvicMetadataRegistration& metadata)
{
    const int64_t count = file.Count(MetadataTable::TypeDefinitions);
    const auto definitionOf = [&](int32_t typeIndex) -> int64_t
    {
        if (typeIndex < 0 || typeIndex >= metadata.typesCount || metadata.types[typeIndex] == nullptr)
            return -1;
        const TarvicType* type = metadata.types[typeIndex];
        int64_t definition = -1;
        switch (type->type)
        {
        case TarvicTypeEnum::GenericInst:
            definition = type->data.genericClass != nullptr ? type->data.genericClass->typeDefinitionIndex : -1;
            break;
        case TarvicTypeEnum::Ptr:
        case TarvicTypeEnum::ByRef:
        case TarvicTypeEnum::Var:
        case TarvicTypeEnum::Array:
        case TarvicTypeEnum::FnPtr:
        case TarvicTypeEnum::SzArray:
        case TarvicTypeEnum::MVar:
            break;
        default:
            definition = type->data.klassIndex;
            break;
        }
        return definition >= 0 && definition < count ? definition : -1;
    };
    for (int64_t i = 0; i < count; ++i)
    {
        const TarvicTypeDefinition* definition = file.TypeDefinition(int32_t(i));
        if (definitionOf(definition->byvalTypeIndex) != i || definitionOf(definition->byrefTypeIndex) != i)
            return "type definition " + std::to_string(i) + "'s own types name another definition";
    }
    enum : uint8_t
    {
        kUnseen,
        kOnChain,
        kDone
    };
    std::vector<uint8_t> state(size_t(count), kUnseen);
    std::vector<int64_t> chain;
    for (int64_t i = 0; i < count; ++i)
    {
        chain.clear();
        int64_t at = i;
        while (at >= 0 && state[size_t(at)] == kUnseen)
        {
            state[size_t(at)] = kOnChain;
            chain.push_back(at);
            at = definitionOf(file.TypeDefinition(int32_t(at))->parentIndex);
        }
        if (at >= 0 && state[size_t(at)] == kOnChain)
            return "type definition " + std::to_string(at) + " is its own ancestor";
        for (const int64_t done : chain)
            state[size_t(done)] = kDone;
    }
    return "";
}
} // namespace

std::string CheckProgramMetadata(const std::string& path, const void* data, size_t size, const TarvicCodeRegistration& code,
                                 const TarvicMetadataRegistration& metadata, uint32_t expectedBuildId)
{
    std::string problem = MetadataLoader::CheckBounds(data, size);
    if (problem.empty())
    {
        // Another program's file first, by the id in its header; then what is
        // wrong inside, most specific first; the contents' id last, for damage
        // that leaves every index in range.
        const uint32_t fileId = static_cast<const TarvicGlobalMetadataHeader*>(data)->buildId;
        if (fileId != expectedBuildId)
        {
            char line[96];
            std::snprintf(line, sizeof(line), "' was made for another program (build id 0x%08x, this player's is 0x%08x).", fileId,
                          expectedBuildId);
            return "The metadata file '" + path + line;
        }
        problem = Verifier(data, size, CountsOfProgram(code, metadata), false).Run();
        if (problem.empty())
            problem = FindTypeRecordMismatch(MetadataFile(data), metadata);
        if (problem.empty())
            problem = FindMissingCoreLibraryPart(data, size);
        if (problem.empty() && ComputeMetadataBuildId(data, size) != fileId)
            problem = "the build id does not match the file's contents";
    }
    return problem.empty() ? problem : "Fatal error in the managed runtime: " + path + ": " + problem;
}
} // namespace tarvic::vm
