#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Our reader of the interface of Metal shading language sources: structs and
// their members' attributes, the entry points (vertex, fragment, kernel) with
// their parameters' attributes, constexpr samplers, and the preprocessor's
// #define, #undef, #ifdef, #ifndef, #else and #endif. Function bodies are
// skipped by their braces; nothing executes MSL here. Any thread.

struct MslMember
{
    std::string type;
    std::string name;
    // The attribute's text ("attribute(3)", "position"), empty when none.
    std::string attribute;
    int32_t line = 0;
};

struct MslStruct
{
    std::string name;
    std::vector<MslMember> members;
};

struct MslParameter
{
    // The declaration without the name and attribute ("constant Globals&").
    std::string type;
    std::string name;
    // "buffer", "texture", "sampler", "stage_in" or another attribute name;
    // index is its number in parentheses, -1 without one.
    std::string attribute;
    int32_t index = -1;
};

struct MslEntryPoint
{
    std::string name;
    // 0 vertex, 1 fragment, 2 kernel.
    uint32_t kind = 0;
    std::string returnType;
    std::vector<MslParameter> parameters;
    // The attribute(n) numbers of the stage-input struct's members.
    std::vector<uint32_t> attributes;
    int32_t line = 0;
};

struct MslSampler
{
    std::string name;
    std::string arguments;
};

struct MslInterface
{
    std::vector<MslStruct> structs;
    std::vector<MslEntryPoint> entryPoints;
    std::vector<MslSampler> samplers;

    const MslStruct* FindStruct(const std::string& name) const;
    const MslEntryPoint* FindEntryPoint(const std::string& name) const;
};

// False with the reason and the 1-based line when the source cannot be read.
bool ReadMslInterface(const std::string& source, MslInterface& out, std::string& reason, int64_t& line);
