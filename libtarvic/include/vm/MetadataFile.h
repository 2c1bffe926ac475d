/*
 * Turns table indices into typed pointers straight into one mapped metadata file, without copying
 * or parsing. The typed accessors each fix a table and its record struct and go through RecordAt,
 * while strings, literal bytes and default-value bytes are addressed by byte offset. The header at
 * the start of the mapping supplies a table's offset and size on each call, so the base pointer is
 * the only state. The remaining methods go the other way, from a record's address to its index, or
 * scan a table for a matching record.
 */
#pragma once

// Record accessors over a mapped metadata file: base + table offset + index x
// record size. Indices are trusted (the generator checks what it writes), so
// only debug builds assert them.

#include <cassert>
#include <cstdint>

#include "libtarvic/include/vm/GlobalMetadataFile.h"

namespace tarvic::vm
{
// A non-owning view: copies share one mapping and nothing here unmaps it, so the pointers it hands
// out hold only while that mapping stays in place.
class MetadataFile
{
public:
    // Leaves the base null. Almost every accessor reads the header through it, so a real view must
    // be assigned before use.
    MetadataFile() = default;
    // Checks neither magic nor build id; the base must point at the header's first byte, since
    // table offsets count from there.
    explicit MetadataFile(const void* base) : m_Base(static_cast<const uint8_t*>(base)) {}

    const TarvicGlobalMetadataHeader& Header() const { return *reinterpret_cast<const TarvicGlobalMetadataHeader*>(m_Base); }
    const uint8_t* Base() const { return m_Base; }

    // Records in a table: its size over the record size.
    uint32_t Count(MetadataTable table) const
    {
        // Size 0 marks byte tables and unread ones; testing for it avoids a division by zero and
        // makes the count a byte count. A methods table of 560 bytes gives 560 / 56 = 10, a
        // strings table of 560 bytes gives 560.
        const uint32_t recordSize = kMetadataRecordSizes[uint32_t(table)];
        return recordSize == 0 ? Header().tables[uint32_t(table)].size : Header().tables[uint32_t(table)].size / recordSize;
    }

    // The stride is sizeof(Record) while Count divides by kMetadataRecordSizes, so Record must be
    // the struct listed for the table; the compiler does not check the pairing. With the methods
    // table at offset 4096, index 3 lands at 4096 + 3 x 56 = 4264.
    template <typename Record> const Record* RecordAt(MetadataTable table, int32_t index) const
    {
        // Index -1 (none) stops here in debug builds only; elsewhere it would address memory
        // outside the table, so callers test for none first.
        assert(index >= 0 && uint32_t(index) < Count(table));
        return reinterpret_cast<const Record*>(m_Base + Header().tables[uint32_t(table)].offset + uint32_t(index) * sizeof(Record));
    }

    const char* String(int32_t index) const
    {
        // The index is a byte offset into the string table, not the ordinal of a string.
        assert(index >= 0 && uint32_t(index) < Header().tables[uint32_t(MetadataTable::Strings)].size);
        return reinterpret_cast<const char*>(m_Base + Header().tables[uint32_t(MetadataTable::Strings)].offset + uint32_t(index));
    }

    const TarvicStringLiteral* StringLiteral(int32_t i) const { return RecordAt<TarvicStringLiteral>(MetadataTable::StringLiterals, i); }
    // The caller takes the length from the same record: dataIndex 12 with length 5 covers bytes 12
    // to 16.
    const char* StringLiteralData(const TarvicStringLiteral* literal) const
    {
        return reinterpret_cast<const char*>(m_Base + Header().tables[uint32_t(MetadataTable::StringLiteralData)].offset +
                                             uint32_t(literal->dataIndex));
    }
    const TarvicEventDefinition* Event(int32_t i) const { return RecordAt<TarvicEventDefinition>(MetadataTable::Events, i); }
    const TarvicPropertyDefinition* Property(int32_t i) const { return RecordAt<TarvicPropertyDefinition>(MetadataTable::Properties, i); }
    const TarvicMethodDefinition* Method(int32_t i) const { return RecordAt<TarvicMethodDefinition>(MetadataTable::Methods, i); }
    const TarvicParameterDefaultValue* ParameterDefaultValue(int32_t i) const
    {
        return RecordAt<TarvicParameterDefaultValue>(MetadataTable::ParameterDefaultValues, i);
    }
    const TarvicFieldDefaultValue* FieldDefaultValue(int32_t i) const
    {
        return RecordAt<TarvicFieldDefaultValue>(MetadataTable::FieldDefaultValues, i);
    }
    const uint8_t* DefaultValueData(int32_t offset) const
    {
        // A negative offset gives null instead of asserting, and 0 is the valid first byte. The
        // upper bound is not asserted even in debug builds.
        return offset < 0 ? nullptr : m_Base + Header().tables[uint32_t(MetadataTable::DefaultValueData)].offset + uint32_t(offset);
    }
    const TarvicParameterDefinition* Parameter(int32_t i) const
    {
        return RecordAt<TarvicParameterDefinition>(MetadataTable::Parameters, i);
    }
    const TarvicFieldDefinition* Field(int32_t i) const { return RecordAt<TarvicFieldDefinition>(MetadataTable::Fields, i); }
    const TarvicGenericParameter* GenericParameter(int32_t i) const
    {
        return RecordAt<TarvicGenericParameter>(MetadataTable::GenericParameters, i);
    }
    const TarvicGenericContainer* GenericContainer(int32_t i) const
    {
        return RecordAt<TarvicGenericContainer>(MetadataTable::GenericContainers, i);
    }
    int32_t NestedType(int32_t i) const { return *RecordAt<int32_t>(MetadataTable::NestedTypes, i); }
    int32_t Interface(int32_t i) const { return *RecordAt<int32_t>(MetadataTable::Interfaces, i); }
    // Unsigned because the top three bits hold the kind: 0x60000005 is kind 3 (MethodDef), index
    // 5.
    uint32_t VTableMethod(int32_t i) const { return *RecordAt<uint32_t>(MetadataTable::VTableMethods, i); }
    const TarvicInterfaceOffsetPair* InterfaceOffset(int32_t i) const
    {
        return RecordAt<TarvicInterfaceOffsetPair>(MetadataTable::InterfaceOffsets, i);
    }
    const TarvicTypeDefinition* TypeDefinition(int32_t i) const
    {
        return RecordAt<TarvicTypeDefinition>(MetadataTable::TypeDefinitions, i);
    }
    const TarvicRgctxDefinition* RgctxEntry(int32_t i) const { return RecordAt<TarvicRgctxDefinition>(MetadataTable::RgctxEntries, i); }
    const TarvicImageDefinition* Image(int32_t i) const { return RecordAt<TarvicImageDefinition>(MetadataTable::Images, i); }
    const TarvicAssemblyDefinition* Assembly(int32_t i) const { return RecordAt<TarvicAssemblyDefinition>(MetadataTable::Assemblies, i); }
    const TarvicUsageList* UsageList(int32_t i) const { return RecordAt<TarvicUsageList>(MetadataTable::UsageLists, i); }
    const TarvicUsagePair* UsagePair(int32_t i) const { return RecordAt<TarvicUsagePair>(MetadataTable::UsagePairs, i); }
    const TarvicFieldReference* FieldReference(int32_t i) const
    {
        return RecordAt<TarvicFieldReference>(MetadataTable::FieldReferences, i);
    }
    const TarvicAttributeTypeRange* AttributeTypeRange(int32_t i) const
    {
        return RecordAt<TarvicAttributeTypeRange>(MetadataTable::AttributeTypeRanges, i);
    }
    int32_t AttributeType(int32_t i) const { return *RecordAt<int32_t>(MetadataTable::AttributeTypes, i); }
    int32_t UnresolvedCallParameterType(int32_t i) const { return *RecordAt<int32_t>(MetadataTable::UnresolvedCallParameterTypes, i); }
    const TarvicUnresolvedCallRange* UnresolvedCallRange(int32_t i) const
    {
        return RecordAt<TarvicUnresolvedCallRange>(MetadataTable::UnresolvedCallParameterRanges, i);
    }

    // Index of a record from its address in its table.
    int32_t TypeDefinitionIndex(const TarvicTypeDefinition* definition) const
    {
        // The inverse of TypeDefinition. The pointer must lie inside this mapping's table, as a
        // copied record has an unrelated address. A distance of 360 bytes gives 360 / 120 = 3.
        return int32_t(
            (reinterpret_cast<const uint8_t*>(definition) - (m_Base + Header().tables[uint32_t(MetadataTable::TypeDefinitions)].offset)) /
            sizeof(TarvicTypeDefinition));
    }
    int32_t GenericParameterIndex(const TarvicGenericParameter* parameter) const
    {
        return int32_t(
            (reinterpret_cast<const uint8_t*>(parameter) - (m_Base + Header().tables[uint32_t(MetadataTable::GenericParameters)].offset)) /
            sizeof(TarvicGenericParameter));
    }

    // The first image whose type range holds the index; -1 for none.
    int32_t ImageOfTypeDefinition(int32_t typeIndex) const
    {
        for (uint32_t i = 0; i < Count(MetadataTable::Images); ++i)
        {
            const TarvicImageDefinition* image = Image(int32_t(i));
            // The range is half-open: start 100 and count 50 hold 100 to 149, and an empty image
            // holds nothing. The sum is taken in 64 bits because a signed start plus an unsigned
            // count would otherwise wrap at 32 bits.
            if (typeIndex >= image->typeStart && int64_t(typeIndex) < int64_t(image->typeStart) + image->typeCount)
                return int32_t(i);
        }
        return -1;
    }

    // Linear scans for a field's or a parameter's default value; null when the
    // table has no record for it.
    const TarvicFieldDefaultValue* FindFieldDefaultValue(int32_t fieldIndex) const
    {
        // Matches the key stored in the record, not its position in this table; should a key occur
        // twice, the first record wins. The cost grows with the whole table, on each call.
        for (uint32_t i = 0; i < Count(MetadataTable::FieldDefaultValues); ++i)
            if (FieldDefaultValue(int32_t(i))->fieldIndex == fieldIndex)
                return FieldDefaultValue(int32_t(i));
        return nullptr;
    }
    const TarvicParameterDefaultValue* FindParameterDefaultValue(int32_t parameterIndex) const
    {
        for (uint32_t i = 0; i < Count(MetadataTable::ParameterDefaultValues); ++i)
            if (ParameterDefaultValue(int32_t(i))->parameterIndex == parameterIndex)
                return ParameterDefaultValue(int32_t(i));
        return nullptr;
    }

private:
    // Null until a view over a real mapping is constructed or assigned.
    const uint8_t* m_Base = nullptr;
};
} // namespace tarvic::vm
