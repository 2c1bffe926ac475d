/*
 * Turns one entry point of an MSL text into a program blob and parameter tables, and checks apart
 * from that whether the device can bind them. BuildMetalProgramRecord parses the source, packs the
 * blob, then walks the entry's parameters once, with the helpers above it sizing members, mapping
 * names to channels and sorting textures by dimension. Constant buffers, buffers and textures each
 * go both into the engine's parameters and into the record's named lists.
 * CheckMetalProgramBindings reads only those lists, so it belongs after a build that returned
 * true; a failed build can leave the record partly filled.
 */
#include "tools/ShaderBake/MetalProgramRecord.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/Metal/MetalShaderReader.h"

namespace
{
// A member type by Metal's layout: scalar kind (value type 0 float, 1 int,
// 2 bool, 3 half, 4 short), columns and rows (vectors have one column).
struct MslType
{
    int32_t valueType = -1;
    int32_t scalarBytes = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t size = 0;
    int32_t alignment = 1;
};

// Takes the text by value because it strips prefixes from it. On false the type is left as it was
// passed.
bool ParseType(std::string text, MslType& type)
{
    // Qualifiers and the packed prefix do not change the scalar.
    for (const char* prefix : {"const ", "metal::"})
        if (text.rfind(prefix, 0) == 0)
            text = text.substr(std::strlen(prefix));
    struct Scalar
    {
        const char* name;
        int32_t valueType;
        int32_t bytes;
    };
    const Scalar scalars[] = {{"float", 0, 4}, {"int", 1, 4},   {"uint", 1, 4},  {"bool", 2, 1},
                              {"half", 3, 2},  {"short", 4, 2}, {"ushort", 4, 2}};
    // No scalar name is the start of another, so at most one entry gets past the comparison; a bad
    // suffix such as float5 then runs out of entries and gives false.
    for (const Scalar& scalar : scalars)
    {
        const size_t length = std::strlen(scalar.name);
        if (text.compare(0, length, scalar.name) != 0)
            continue;
        const std::string rest = text.substr(length);
        // The first digit goes to a and the second to b; b stays 0 for scalars and vectors, which
        // is how the code below tells them from matrices.
        int32_t a = 1, b = 0;
        if (rest.empty())
            a = 1;
        else if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
            a = rest[0] - '0';
        else if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' && rest[2] <= '4' &&
                 (scalar.valueType == 0 || scalar.valueType == 3))
        {
            // MSL names columns first: float2x3 has 2 columns of 3 rows.
            a = rest[0] - '0';
            b = rest[2] - '0';
        }
        else
            continue;
        type.valueType = scalar.valueType;
        type.scalarBytes = scalar.bytes;
        // A vector of 3 takes the room and alignment of 4.
        const int32_t vectorLength = b != 0 ? b : a;
        // For float3 this gives 4 * 4 = 16 bytes. A float3x3 is three such columns, 48 bytes,
        // still aligned to 16.
        const int32_t vectorBytes = scalar.bytes * (vectorLength == 3 ? 4 : vectorLength);
        type.columns = b != 0 ? a : 1;
        type.rows = vectorLength;
        type.size = vectorBytes * type.columns;
        type.alignment = vectorBytes;
        return true;
    }
    return false;
}

// The channel of a stage-input member's name; -1 for none.
int32_t ChannelOfName(const std::string& name)
{
    struct Entry
    {
        const char* upper;
        const char* lower;
        int32_t channel;
    };
    // The channel indexes vertexInputs, which has 8 elements, so it must stay within 0 to 7. Names
    // match whole and by exact case: "COLOR0" and "color" give 2, "Color" gives -1.
    const Entry entries[] = {{"POSITION0", "position", 0},  {"NORMAL0", "normal", 1},      {"COLOR0", "color", 2},
                             {"TEXCOORD0", "texcoord0", 3}, {"TEXCOORD1", "texcoord1", 4}, {"TEXCOORD2", "texcoord2", 5},
                             {"TEXCOORD3", "texcoord3", 6}, {"TANGENT0", "tangent", 7}};
    for (const Entry& entry : entries)
        if (name == entry.upper || name == entry.lower)
            return entry.channel;
    return -1;
}

int32_t TextureDimension(const std::string& type)
{
    // Cube is tested first, so a cube array also counts as a cube. Types that match no test,
    // depth2d among them, end as 2.
    if (type.find("texturecube") != std::string::npos || type.find("depthcube") != std::string::npos)
        return 4;
    if (type.find("2d_array") != std::string::npos)
        return 5;
    if (type.find("texture3d") != std::string::npos)
        return 3;
    return 2;
}

// The struct named by a parameter type such as "constant Globals&".
std::string TypeName(const std::string& type)
{
    std::string name;
    std::string word;
    // The added space ends the last word. The last word that is no qualifier wins, so "constant
    // metal::Globals&" gives "Globals".
    for (char c : type + " ")
    {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_')
            word += c;
        else
        {
            if (!word.empty() && word != "constant" && word != "const" && word != "device" && word != "thread")
                name = word;
            word.clear();
        }
    }
    return name;
}
} // namespace

bool BuildMetalProgramRecord(const std::string& source, const std::string& entryName, MetalProgramRecord& out, std::string& error)
{
    MslInterface shaderInterface;
    int64_t line = 0;
    if (!ReadMslInterface(source, shaderInterface, error, line))
    {
        error = "line " + std::to_string(line) + ": " + error;
        return false;
    }
    const MslEntryPoint* entry = shaderInterface.FindEntryPoint(entryName);
    if (entry == nullptr)
    {
        error = "no entry point '" + entryName + "'";
        return false;
    }

    out.blob.clear();
    // The source starts after the 4-byte offset, the name and its zero byte: for "frag" at 4 + 4 +
    // 1 = 9. The source has no terminator and runs to the end of the blob.
    const uint32_t sourceOffset = static_cast<uint32_t>(4 + entryName.size() + 1);
    out.blob.resize(4);
    std::memcpy(out.blob.data(), &sourceOffset, 4);
    out.blob.insert(out.blob.end(), entryName.begin(), entryName.end());
    out.blob.push_back(0);
    out.blob.insert(out.blob.end(), source.begin(), source.end());

    // The caller may pass a record used before, so every field is reset before it is filled.
    for (int32_t& input : out.vertexInputs)
        input = -1;
    out.parameters = GpuProgramParameters();
    out.constantBuffers.clear();
    out.textures.clear();
    out.buffers.clear();
    for (const MslParameter& parameter : entry->parameters)
    {
        if (parameter.attribute == "stage_in")
        {
            // Kind 0 is a vertex entry; only its stage input comes from vertex streams.
            if (entry->kind != 0)
                continue;
            const MslStruct* record = shaderInterface.FindStruct(TypeName(parameter.type));
            if (record == nullptr)
            {
                error = "unknown stage_in type '" + parameter.type + "'";
                return false;
            }
            for (const MslMember& member : record->members)
            {
                if (member.attribute.rfind("attribute(", 0) != 0)
                    continue;
                const int32_t channel = ChannelOfName(member.name);
                if (channel < 0)
                {
                    error = "vertex input '" + member.name + "' names no vertex channel";
                    return false;
                }
                // Skips the 10 characters of "attribute("; atoi stops at the closing bracket, so
                // "attribute(3)" gives 3. If two members name the same channel, the later one
                // wins.
                out.vertexInputs[channel] = std::atoi(member.attribute.c_str() + 10);
            }
        }
        else if (parameter.attribute == "buffer" && parameter.type.find("constant") != std::string::npos &&
                 parameter.type.find('&') != std::string::npos)
        {
            // Only references get here; a `constant T*` has no fixed length to lay out and falls
            // to the plain buffer branch.
            const MslStruct* record = shaderInterface.FindStruct(TypeName(parameter.type));
            if (record == nullptr)
            {
                error = "constant buffer '" + parameter.name + "' of unknown type '" + parameter.type + "'";
                return false;
            }
            MetalProgramRecord::ConstantBuffer laid;
            laid.name = parameter.name;
            laid.bindIndex = parameter.index;
            int32_t offset = 0, alignment = 1;
            for (const MslMember& member : record->members)
            {
                MslType type;
                if (!ParseType(member.type, type))
                {
                    error = "constant buffer member '" + member.name + "' of unknown type '" + member.type + "'";
                    return false;
                }
                // Rounds up to the member's alignment: a float4 after a single float moves from
                // offset 4 to 16 and ends at 32.
                offset = (offset + type.alignment - 1) / type.alignment * type.alignment;
                laid.members.push_back({member.name, offset, type.valueType, type.columns, type.rows});
                offset += type.size;
                alignment = std::max(alignment, type.alignment);
            }
            // The size is rounded to the largest member alignment: a float4 and then a float end
            // at 20, which becomes 32. A struct without members gets 0.
            laid.size = (offset + alignment - 1) / alignment * alignment;
            // The buffer is added before its members because they refer to it by the returned
            // index.
            const int32_t index = out.parameters.AddConstantBuffer(laid.name.c_str(), laid.size, laid.bindIndex, 0);
            for (const MetalProgramRecord::Member& member : laid.members)
            {
                // AddMatrixParam gets the rows but not the columns; CheckMetalProgramBindings
                // later refuses matrices that are not 4 by 4.
                if (member.columns > 1)
                    out.parameters.AddMatrixParam(member.name.c_str(), member.offset, 0, member.valueType, member.rows, index);
                else
                    out.parameters.AddVectorParam(member.name.c_str(), member.offset, 0, member.valueType, member.rows, index);
            }
            // The move comes last, since the calls above read the names out of laid.
            out.constantBuffers.push_back(std::move(laid));
        }
        else if (parameter.attribute == "buffer")
        {
            out.parameters.AddBufferParam(parameter.name.c_str(), parameter.index);
            out.buffers.push_back({parameter.name, parameter.index});
        }
        else if (parameter.attribute == "texture")
        {
            // A texture uses the sampler at its own index unless a parameter is named "sampler"
            // plus the texture's name, as sampler_MainTex is for _MainTex. The search covers the
            // whole parameter list, so their order does not matter.
            int32_t sampler = parameter.index;
            for (const MslParameter& other : entry->parameters)
                if (other.attribute == "sampler" && other.name == "sampler" + parameter.name)
                    sampler = other.index;
            out.parameters.AddTextureParam(parameter.name.c_str(), parameter.index, sampler, TextureDimension(parameter.type));
            out.textures.push_back({parameter.name, parameter.index, sampler, TextureDimension(parameter.type)});
        }
    }
    return true;
}

bool CheckMetalProgramBindings(const MetalProgramRecord& record, std::string& error)
{
    // The index comes first in the pair so that sorting orders by index; the name serves the
    // messages.
    std::vector<std::pair<int32_t, std::string>> bound;
    for (const MetalProgramRecord::ConstantBuffer& buffer : record.constantBuffers)
    {
        for (const MetalProgramRecord::Member& member : buffer.members)
        {
            if (member.columns > 1 && (member.valueType != 0 || member.columns != 4 || member.rows != 4))
            {
                error = "constant buffer member '" + member.name + "' is a matrix other than float4x4";
                return false;
            }
        }
        bound.emplace_back(buffer.bindIndex, buffer.name);
    }
    for (const MetalProgramRecord::Buffer& buffer : record.buffers)
        bound.emplace_back(buffer.index, buffer.name);
    for (const auto& [index, name] : bound)
    {
        // Both kinds of buffer share this one index range, so they are checked together.
        if (index < 0 || index > 30)
        {
            error = "buffer '" + name + "' has bind index " + std::to_string(index) + "; the device binds 0 to 30";
            return false;
        }
    }
    std::sort(bound.begin(), bound.end());
    for (size_t i = 0; i < bound.size(); ++i)
    {
        // After sorting, each index must equal its position, which catches gaps and duplicates
        // alike: 0, 2 fails on the 2 and 0, 0 on the second 0. With no buffers the loop does not
        // run and the record passes.
        if (bound[i].first != static_cast<int32_t>(i))
        {
            error = "buffer '" + bound[i].second + "' has bind index " + std::to_string(bound[i].first) + " where " + std::to_string(i) +
                    " comes next: constant buffers and buffers take indices 0 to " + std::to_string(bound.size() - 1);
            return false;
        }
    }
    return true;
}
