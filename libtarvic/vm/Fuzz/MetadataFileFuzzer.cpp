/*
 * Copies the input into aligned storage, puts it through the bounds check and the verifier, and
 * reads every record of a file that passes. The order matters: the walk has no range checks of its
 * own and relies on the verifier having accepted the same bytes just before. The walk's sum ends
 * in a volatile variable, so the reads have a visible result.
 */
#include "libtarvic/vm/Fuzz/MetadataFileFuzzer.h"

#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
using namespace tarvic::vm;

// Reads everything a verified file lets the runtime read; the sum keeps the
// reads from being optimised away.
uint64_t Walk(const MetadataFile& file)
{
    // Unsigned, so a sum that overflows wraps around; its value carries no meaning.
    uint64_t sum = 0;
    for (uint32_t t = 0; t < file.Count(MetadataTable::TypeDefinitions); ++t)
    {
        const TarvicTypeDefinition* type = file.TypeDefinition(int32_t(t));
        sum += std::strlen(file.String(type->nameIndex)) + std::strlen(file.String(type->namespaceIndex));
        // Adding 1 before the cast turns an index of -1 into 0 instead of a huge unsigned value.
        sum += uint64_t(file.ImageOfTypeDefinition(int32_t(t)) + 1);
        // Each type owns a run of the shared field table: with fieldStart 5 and fieldCount 3 this
        // reads fields 5, 6 and 7, and a count of zero reads none. The loops below use their start
        // and count the same way.
        for (int32_t f = 0; f < type->fieldCount; ++f)
        {
            const TarvicFieldDefinition* field = file.Field(type->fieldStart + f);
            sum += std::strlen(file.String(field->nameIndex));
            // A field may have no default value record, and a record with a negative dataIndex has
            // no data to read; otherwise the first data byte is read.
            if (const TarvicFieldDefaultValue* value = file.FindFieldDefaultValue(type->fieldStart + f))
                sum += value->dataIndex < 0 ? 0 : *file.DefaultValueData(value->dataIndex);
        }
        for (int32_t m = 0; m < type->methodCount; ++m)
        {
            const TarvicMethodDefinition* method = file.Method(type->methodStart + m);
            sum += std::strlen(file.String(method->nameIndex)) + method->flags;
            for (int32_t p = 0; p < method->parameterCount; ++p)
                sum += std::strlen(file.String(file.Parameter(method->parameterStart + p)->nameIndex));
        }
        for (int32_t p = 0; p < type->propertyCount; ++p)
            sum += std::strlen(file.String(file.Property(type->propertyStart + p)->nameIndex));
        for (int32_t e = 0; e < type->eventCount; ++e)
            sum += std::strlen(file.String(file.Event(type->eventStart + e)->nameIndex));
        for (int32_t n = 0; n < type->nestedTypeCount; ++n)
            sum += uint64_t(file.NestedType(type->nestedTypesStart + n));
        for (int32_t v = 0; v < type->vtableCount; ++v)
            sum += file.VTableMethod(type->vtableStart + v);
    }
    for (uint32_t i = 0; i < file.Count(MetadataTable::StringLiterals); ++i)
    {
        // Literals carry a length, so the bytes are counted rather than searched for a terminator,
        // and a zero byte inside one does not end the read.
        const TarvicStringLiteral* literal = file.StringLiteral(int32_t(i));
        const char* text = file.StringLiteralData(literal);
        for (uint32_t c = 0; c < literal->length; ++c)
            sum += uint8_t(text[c]);
    }
    for (uint32_t i = 0; i < file.Count(MetadataTable::UsageLists); ++i)
    {
        const TarvicUsageList* list = file.UsageList(int32_t(i));
        for (uint32_t p = 0; p < list->count; ++p)
            sum += file.UsagePair(list->start + int32_t(p))->token;
    }
    for (uint32_t i = 0; i < file.Count(MetadataTable::GenericParameters); ++i)
        sum += std::strlen(file.String(file.GenericParameter(int32_t(i))->nameIndex));
    for (uint32_t i = 0; i < file.Count(MetadataTable::Assemblies); ++i)
        sum += std::strlen(file.String(file.Assembly(int32_t(i))->aname.nameIndex));
    for (uint32_t i = 0; i < file.Count(MetadataTable::Images); ++i)
        sum += std::strlen(file.String(file.Image(int32_t(i))->nameIndex));
    return sum;
}

volatile uint64_t s_Sink;
} // namespace

KORVA_FUZZ_ENTRY(MetadataFileFuzzer)(const uint8_t* data, size_t size)
{
    // The runtime maps files page-aligned; give the bytes the same alignment.
    std::vector<uint64_t> storage((size + 7) / 8 + 1);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(storage.data());
    // With an empty input data may be null, which memcpy must not be given even for zero bytes.
    if (size != 0)
        std::memcpy(bytes, data, size);
    if (!MetadataLoader::CheckBounds(bytes, size).empty())
        return 0;
    // The result is dropped on purpose: this run only exercises the verifier on the id as it came.
    VerifyMetadata(bytes, size);
    const uint32_t buildId = ComputeMetadataBuildId(bytes, size);
    // The id is the four bytes at offset 4. The storage holds at least one 8-byte word, even for
    // size 0, so the write stays inside it.
    std::memcpy(bytes + 4, &buildId, 4);
    if (VerifyMetadata(bytes, size).empty())
        s_Sink = Walk(MetadataFile(bytes));
    return 0;
}
