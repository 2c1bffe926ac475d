#include "tools/TarvicMetaDump/MetadataDump.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "libtarvic/include/vm/MetadataFile.h"

namespace tvmeta
{
using namespace tarvic::vm;

namespace
{
// The declaring type of a nested type, from the nested-type ranges (its
// declaring-type field is a type index, which only the registration resolves).
int32_t DeclaringTypeOf(const MetadataFile& file, int32_t index)
{
    for (uint32_t t = 0; t < file.Count(MetadataTable::TypeDefinitions); ++t)
    {
        const TarvicTypeDefinition* outer = file.TypeDefinition(int32_t(t));
        for (int32_t n = 0; n < outer->nestedTypeCount; ++n)
            if (file.NestedType(outer->nestedTypesStart + n) == index)
                return int32_t(t);
    }
    return -1;
}

std::string TypeName(const MetadataFile& file, int32_t index)
{
    const TarvicTypeDefinition* type = file.TypeDefinition(index);
    if (type->declaringTypeIndex != -1)
    {
        const int32_t outer = DeclaringTypeOf(file, index);
        if (outer >= 0 && outer != index)
            return TypeName(file, outer) + "+" + file.String(type->nameIndex);
    }
    const std::string ns = file.String(type->namespaceIndex);
    return ns.empty() ? file.String(type->nameIndex) : ns + "." + file.String(type->nameIndex);
}

const char* Kind(const TarvicTypeDefinition* type)
{
    if ((type->bitfield & kTypeBitEnum) != 0)
        return "enum";
    if ((type->bitfield & kTypeBitValueType) != 0)
        return "struct";
    if ((type->flags & 0x20) != 0)
        return "interface";
    return "class";
}

std::string Token(uint32_t encoded)
{
    char text[48];
    const uint32_t index = GetUsageIndex(encoded);
    switch (GetUsageKind(encoded))
    {
    case MetadataUsageKind::Class:
        std::snprintf(text, sizeof(text), "class type#%u", index);
        break;
    case MetadataUsageKind::Type:
        std::snprintf(text, sizeof(text), "type#%u", index);
        break;
    case MetadataUsageKind::MethodDef:
        std::snprintf(text, sizeof(text), "method#%u", index);
        break;
    case MetadataUsageKind::Field:
        std::snprintf(text, sizeof(text), "field-reference#%u", index);
        break;
    case MetadataUsageKind::StringLiteral:
        std::snprintf(text, sizeof(text), "literal#%u", index);
        break;
    case MetadataUsageKind::MethodRef:
        std::snprintf(text, sizeof(text), "generic-method#%u", index);
        break;
    default:
        std::snprintf(text, sizeof(text), "none");
        break;
    }
    return text;
}

void ListType(std::ostringstream& out, const MetadataFile& file, int32_t index, bool members)
{
    const TarvicTypeDefinition* type = file.TypeDefinition(index);
    out << "  " << TypeName(file, index) << ": " << Kind(type) << ", " << type->fieldCount << " fields, " << type->methodCount
        << " methods, " << type->propertyCount << " properties, " << type->eventCount << " events, " << type->nestedTypeCount << " nested, "
        << type->interfacesCount << " interfaces, vtable " << type->vtableCount << "\n";
    if (!members)
        return;
    for (int32_t n = 0; n < type->nestedTypeCount; ++n)
        out << "    nested " << TypeName(file, file.NestedType(type->nestedTypesStart + n)) << "\n";
    for (int32_t f = 0; f < type->fieldCount; ++f)
    {
        const TarvicFieldDefinition* field = file.Field(type->fieldStart + f);
        out << "    field " << file.String(field->nameIndex) << " type#" << field->typeIndex;
        if (const TarvicFieldDefaultValue* value = file.FindFieldDefaultValue(type->fieldStart + f))
            out << " default type#" << value->typeIndex << (value->dataIndex < 0 ? " null" : "");
        out << "\n";
    }
    for (int32_t m = 0; m < type->methodCount; ++m)
    {
        const TarvicMethodDefinition* method = file.Method(type->methodStart + m);
        out << "    method " << file.String(method->nameIndex) << "(";
        for (int32_t p = 0; p < method->parameterCount; ++p)
        {
            const TarvicParameterDefinition* param = file.Parameter(method->parameterStart + p);
            out << (p == 0 ? "" : ", ") << "type#" << param->typeIndex << " " << file.String(param->nameIndex);
        }
        char flags[64];
        std::snprintf(flags, sizeof(flags), ") flags 0x%04x iflags 0x%04x", method->flags, method->iflags);
        out << flags;
        if (method->slot != 0xFFFF)
            out << " slot " << method->slot;
        out << " code#" << method->methodIndex << " invoker#" << method->invokerIndex << "\n";
    }
    for (int32_t p = 0; p < type->propertyCount; ++p)
    {
        const TarvicPropertyDefinition* property = file.Property(type->propertyStart + p);
        out << "    property " << file.String(property->nameIndex) << " get " << property->get << " set " << property->set << "\n";
    }
    for (int32_t e = 0; e < type->eventCount; ++e)
    {
        const TarvicEventDefinition* event = file.Event(type->eventStart + e);
        out << "    event " << file.String(event->nameIndex) << " add " << event->add << " remove " << event->remove << "\n";
    }
    for (int32_t i = 0; i < type->interfacesCount; ++i)
        out << "    implements type#" << file.Interface(type->interfacesStart + i) << "\n";
    for (int32_t i = 0; i < type->interfaceOffsetsCount; ++i)
    {
        const TarvicInterfaceOffsetPair* pair = file.InterfaceOffset(type->interfaceOffsetsStart + i);
        out << "    interface type#" << pair->interfaceTypeIndex << " at slot " << pair->offset << "\n";
    }
    for (int32_t v = 0; v < type->vtableCount; ++v)
        out << "    slot " << v << ": " << Token(file.VTableMethod(type->vtableStart + v)) << "\n";
}

void ListAssemblies(std::ostringstream& out, const MetadataFile& file)
{
    out << "assemblies:\n";
    for (uint32_t a = 0; a < file.Count(MetadataTable::Assemblies); ++a)
    {
        const TarvicAssemblyDefinition* assembly = file.Assembly(int32_t(a));
        const TarvicImageDefinition* image = file.Image(assembly->imageIndex);
        out << "  " << file.String(assembly->aname.nameIndex) << " " << assembly->aname.major << "." << assembly->aname.minor << "."
            << assembly->aname.build << "." << assembly->aname.revision << ": image " << file.String(image->nameIndex) << ", "
            << image->typeCount << " types from " << image->typeStart << "\n";
    }
}
} // namespace

std::string Summary(const MetadataFile& file)
{
    std::ostringstream out;
    out << "tables:\n";
    for (uint32_t t = 0; t < kMetadataTableCount; ++t)
    {
        if (t == uint32_t(MetadataTable::Unused80) || t == uint32_t(MetadataTable::Unused112) || t == uint32_t(MetadataTable::Unused216))
            continue;
        out << "  " << kMetadataTableNames[t] << ": " << file.Count(MetadataTable(t)) << (kMetadataRecordSizes[t] == 0 ? " bytes" : "")
            << "\n";
    }
    ListAssemblies(out, file);
    for (uint32_t i = 0; i < file.Count(MetadataTable::Images); ++i)
    {
        const TarvicImageDefinition* image = file.Image(int32_t(i));
        if (std::string(file.String(image->nameIndex)) == "mscorlib.dll")
            continue;
        out << "types of " << file.String(image->nameIndex) << ":\n";
        for (uint32_t t = 0; t < image->typeCount; ++t)
            ListType(out, file, image->typeStart + int32_t(t), false);
    }
    out << "string literals:\n";
    for (uint32_t i = 0; i < file.Count(MetadataTable::StringLiterals); ++i)
    {
        const TarvicStringLiteral* literal = file.StringLiteral(int32_t(i));
        out << "  \"" << std::string(file.StringLiteralData(literal), literal->length) << "\"\n";
    }
    return out.str();
}

std::string FullListing(const MetadataFile& file)
{
    std::ostringstream out;
    ListAssemblies(out, file);
    for (uint32_t i = 0; i < file.Count(MetadataTable::Images); ++i)
    {
        const TarvicImageDefinition* image = file.Image(int32_t(i));
        out << "types of " << file.String(image->nameIndex) << ":\n";
        for (uint32_t t = 0; t < image->typeCount; ++t)
            ListType(out, file, image->typeStart + int32_t(t), true);
    }
    out << "usage lists:\n";
    for (uint32_t i = 0; i < file.Count(MetadataTable::UsageLists); ++i)
    {
        const TarvicUsageList* list = file.UsageList(int32_t(i));
        out << "  " << i << ":";
        for (uint32_t p = 0; p < list->count; ++p)
        {
            const TarvicUsagePair* pair = file.UsagePair(list->start + int32_t(p));
            out << " slot " << pair->destinationIndex << " <- " << Token(pair->token) << ";";
        }
        out << "\n";
    }
    return out.str();
}
} // namespace tvmeta
