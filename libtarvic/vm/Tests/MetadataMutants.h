#pragma once

// Damaged copies of a program's own metadata file, each with the line the
// runtime's start-up check gives for it: what a host must refuse before it
// reads a table. Made from the file alone, so that a test can run them through
// any host.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "libtarvic/vm/Tests/MetadataLookups.h"

namespace tarvic::vm::testing
{
struct MetadataMutant
{
    std::string name;
    std::vector<uint8_t> bytes;
    // The whole line, or after "Fatal error in the managed runtime: <path>: ".
    std::string line;
    bool wholeLine = false;
};

inline uint32_t HeaderBuildId(const std::vector<uint8_t>& bytes)
{
    uint32_t id;
    std::memcpy(&id, bytes.data() + 4, sizeof(id));
    return id;
}

inline std::string OtherProgramLine(const std::string& path, uint32_t fileId, uint32_t programId)
{
    char ids[96];
    std::snprintf(ids, sizeof(ids), "' was made for another program (build id 0x%08x, this player's is 0x%08x).", fileId, programId);
    return "The metadata file '" + path + ids;
}

// own: the program's file; other: another program's file. The program's build
// id is its file's.
inline std::vector<MetadataMutant> MakeMetadataMutants(const std::vector<uint8_t>& own, const std::vector<uint8_t>& other,
                                                       const std::string& path)
{
    const MetadataFile file(own.data());
    const TarvicGlobalMetadataHeader& header = file.Header();
    const auto tableAt = [&](MetadataTable table, uint32_t index)
    { return size_t(header.tables[uint32_t(table)].offset) + size_t(index) * kMetadataRecordSizes[uint32_t(table)]; };
    const auto put = [](std::vector<uint8_t>& bytes, size_t at, auto value) { std::memcpy(bytes.data() + at, &value, sizeof(value)); };
    std::vector<MetadataMutant> mutants;
    const auto add = [&](const std::string& name, const std::string& line, auto&& change)
    {
        MetadataMutant mutant{name, own, line};
        change(mutant.bytes);
        mutants.push_back(std::move(mutant));
    };

    add("table moved out of range",
        "table at header offset " + std::to_string(HeaderOffsetOf(MetadataTable::Methods)) + " lies outside the file",
        [&](auto& b) { put(b, HeaderOffsetOf(MetadataTable::Methods), uint32_t(own.size())); });
    add("string length near 4 G", "string literal 0 lies outside the literal data",
        [&](auto& b) { put(b, tableAt(MetadataTable::StringLiterals, 0), uint32_t(0xFFFFFFF0u)); });
    add("no mscorlib.dll", "no image is named \"mscorlib.dll\": the core library is missing",
        [&](auto& b)
        {
            const int32_t name = file.Image(0)->nameIndex;
            b[header.tables[uint32_t(MetadataTable::Strings)].offset + uint32_t(name)] = 'n';
        });
    add("core class missing", "the core library \"mscorlib.dll\" lacks the class System.String",
        [&](auto& b)
        {
            const int32_t string = FindType(file, "System", "String");
            const int32_t object = FindType(file, "System", "Object");
            put(b, tableAt(MetadataTable::TypeDefinitions, uint32_t(string)), file.TypeDefinition(object)->nameIndex);
        });
    // A static method of two arguments given the invoker of an instance
    // method without arguments.
    int32_t target = -1, donor = -1;
    for (uint32_t m = 1; m < file.Count(MetadataTable::Methods) && (target < 0 || donor < 0); ++m)
    {
        const TarvicMethodDefinition* method = file.Method(int32_t(m));
        const bool isStatic = (method->flags & 0x10) != 0;
        if (method->invokerIndex < 0)
            continue;
        if (target < 0 && isStatic && method->parameterCount == 2)
            target = int32_t(m);
        else if (donor < 0 && !isStatic && method->parameterCount == 0)
            donor = int32_t(m);
    }
    if (target > 0 && donor > 0)
    {
        const int32_t invoker = file.Method(donor)->invokerIndex;
        add("invoker of another signature",
            "method " + std::to_string(target) + " refers to invoker " + std::to_string(invoker) + ", made for another kind of signature",
            [&](auto& b)
            { put(b, tableAt(MetadataTable::Methods, uint32_t(target)) + offsetof(TarvicMethodDefinition, invokerIndex), invoker); });
    }
    // Found by the start entry: a class whose own type names another class,
    // and a class that is its own parent.
    const int32_t calc = FindType(file, "Mini", "Calc") >= 0 ? FindType(file, "Mini", "Calc") : FindType(file, "System", "String");
    const int32_t object = FindType(file, "System", "Object");
    add("own type of another class", "type definition " + std::to_string(calc) + "'s own types name another definition",
        [&](auto& b)
        {
            put(b, tableAt(MetadataTable::TypeDefinitions, uint32_t(calc)) + offsetof(TarvicTypeDefinition, byvalTypeIndex),
                file.TypeDefinition(object)->byvalTypeIndex);
        });
    add("a class its own parent", "type definition " + std::to_string(object) + " is its own ancestor",
        [&](auto& b)
        {
            put(b, tableAt(MetadataTable::TypeDefinitions, uint32_t(object)) + offsetof(TarvicTypeDefinition, parentIndex),
                file.TypeDefinition(object)->byvalTypeIndex);
        });
    // A byte that no check reads but the id covers.
    add("a literal's byte changed", "the build id does not match the file's contents",
        [&](auto& b) { b[header.tables[uint32_t(MetadataTable::StringLiteralData)].offset] ^= 0x20; });
    // Damage whose id was made to match again: only the program's id tells.
    MetadataMutant rehashed{"id made to match the damage", own, "", true};
    rehashed.bytes[header.tables[uint32_t(MetadataTable::Strings)].offset + uint32_t(file.Image(0)->nameIndex)] = 'n';
    const uint32_t rehashedId = ComputeMetadataBuildId(rehashed.bytes.data(), rehashed.bytes.size());
    std::memcpy(rehashed.bytes.data() + 4, &rehashedId, sizeof(rehashedId));
    rehashed.line = OtherProgramLine(path, rehashedId, HeaderBuildId(own));
    mutants.push_back(std::move(rehashed));
    mutants.push_back({"another program's file", other, OtherProgramLine(path, HeaderBuildId(other), HeaderBuildId(own)), true});
    return mutants;
}

inline std::string ExpectedStartLine(const MetadataMutant& mutant, const std::string& path)
{
    return mutant.wholeLine ? mutant.line : "Fatal error in the managed runtime: " + path + ": " + mutant.line;
}
} // namespace tarvic::vm::testing
