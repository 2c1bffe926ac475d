/*
 * Compares shader states, collects the parameters of a sub-program, and translates between the
 * names a pass uses and the numbers it stores for them. The Add methods of a sub-program depend on
 * call order, since vector and matrix parameters go to the constant buffer added last.
 * BuildNameIndices gives each distinct name of a pass a number in m_NameIndices, and ResolveNames
 * goes the other way, filling in names and keyword sets from those numbers. Both use the same walk
 * over the named records and skip the stages whose bit in m_ProgramMask is clear.
 */
#include "Runtime/Shaders/Serialized/SerializedShader.h"

#include <cstdio>
#include <cstring>

// The name, tags and LOD take part too, so two states with the same render settings but different
// names are unequal.
bool SerializedShaderState::operator==(const SerializedShaderState& o) const
{
    for (int i = 0; i < kRenderTargetCount; ++i)
    {
        if (!(rtBlend[i] == o.rtBlend[i]))
            return false;
    }
    return m_Name == o.m_Name && rtSeparateBlend == o.rtSeparateBlend && zTest == o.zTest && zWrite == o.zWrite && culling == o.culling &&
           offsetFactor == o.offsetFactor && offsetUnits == o.offsetUnits && alphaToMask == o.alphaToMask && stencilOp == o.stencilOp &&
           stencilOpFront == o.stencilOpFront && stencilOpBack == o.stencilOpBack && stencilReadMask == o.stencilReadMask &&
           stencilWriteMask == o.stencilWriteMask && stencilRef == o.stencilRef && fogStart == o.fogStart && fogEnd == o.fogEnd &&
           fogDensity == o.fogDensity && fogColor == o.fogColor && fogMode == o.fogMode && gpuProgramID == o.gpuProgramID &&
           m_Tags == o.m_Tags && m_LOD == o.m_LOD && lighting == o.lighting;
}

// The table is filled on the first call and lives until the program ends, so callers may keep the
// pointer. The target must lie in 0 to kRenderTargetCount - 1; target 0 gives "rtBlend0".
const char* SerializedShaderState::GetBlendFieldName(int target)
{
    static const struct Names
    {
        Names()
        {
            for (int i = 0; i < kRenderTargetCount; ++i)
                snprintf(text[i], sizeof(text[i]), "rtBlend%d", i);
        }
        char text[kRenderTargetCount][16];
    } s_Names;
    return s_Names.text[target];
}

// Keeps at most one channel per target: binding a target again replaces its source. A target of -1
// adds no channel but still marks the source as used. Starting empty, Bind(0, 3) then Bind(2, 3)
// leaves the single channel {2, 3} and a source map of 5, as the bit of source 0 stays set.
void ParserBindChannels::Bind(int32_t source, int32_t target)
{
    if (target != -1)
    {
        bool bound = false;
        for (ShaderBindChannel& channel : m_Channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                bound = true;
                break;
            }
        }
        if (!bound)
            m_Channels.push_back(ShaderBindChannel{source, target});
    }
    // A shift by a negative or large source would be undefined.
    m_SourceMap |= 1u << (static_cast<uint32_t>(source) % 32u);
}

SerializedSubProgram::SerializedSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

// The new buffer becomes the one that later vector and matrix parameters are added to; there is no
// call to close it.
void SerializedSubProgram::AddConstantBuffer(const char* name, int32_t size)
{
    ConstantBuffer buffer;
    buffer.m_Name = name;
    buffer.m_Size = size;
    m_ConstantBuffers.push_back(std::move(buffer));
}

// Kept in a list apart from the buffers themselves, so adding a binding does not change where
// later parameters go.
void SerializedSubProgram::AddConstantBufferBinding(const char* name, int32_t index)
{
    BufferBinding binding;
    binding.m_Name = name;
    binding.m_Index = index;
    m_ConstantBufferBindings.push_back(std::move(binding));
}

// Before the first AddConstantBuffer the parameter joins the program's own list, afterwards the
// list of the newest buffer. Adding vector "a", buffer "B" and vector "b" in that order leaves "a"
// in the program and "b" in "B". Parameters outside any buffer must therefore be added first.
void SerializedSubProgram::AddVectorParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t dimension)
{
    VectorParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    // Stored in one signed byte, so the dimension has to fit in -128 to 127.
    parameter.m_Dim = static_cast<int8_t>(dimension);
    (m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams).push_back(std::move(parameter));
}

// Chooses its list by the same rule as AddVectorParam, so the two kinds of parameter can be mixed
// freely while one buffer is being filled.
void SerializedSubProgram::AddMatrixParam(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rowCount)
{
    MatrixParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_ArraySize = arraySize;
    parameter.m_Type = type;
    parameter.m_RowCount = static_cast<int8_t>(rowCount);
    (m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams).push_back(std::move(parameter));
}

// Textures go to the program's own list even when a constant buffer has been added; the same holds
// for random-write and buffer parameters.
void SerializedSubProgram::AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension)
{
    TextureParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_SamplerIndex = samplerIndex;
    parameter.m_Dim = dimension;
    m_TextureParams.push_back(std::move(parameter));
}

void SerializedSubProgram::AddRandomWriteParam(const char* name, int32_t index, int32_t originalIndex)
{
    UAVParameter parameter;
    parameter.m_Name = name;
    parameter.m_Index = index;
    parameter.m_OriginalIndex = originalIndex;
    m_UAVParams.push_back(std::move(parameter));
}

void SerializedSubProgram::AddBufferParam(const char* name, int32_t index)
{
    BufferBinding binding;
    binding.m_Name = name;
    binding.m_Index = index;
    m_BufferParams.push_back(std::move(binding));
}

namespace
{
// Every named record of a sub-program, in the order both walks visit them.
template <class Visit> void VisitNamedRecords(SerializedSubProgram& program, Visit&& visit)
{
    for (VectorParameter& parameter : program.m_VectorParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (MatrixParameter& parameter : program.m_MatrixParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (TextureParameter& parameter : program.m_TextureParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (UAVParameter& parameter : program.m_UAVParams)
        visit(parameter.m_Name, parameter.m_NameIndex);
    for (ConstantBuffer& buffer : program.m_ConstantBuffers)
        visit(buffer.m_Name, buffer.m_NameIndex);
    // A second loop, so that all buffer names come before any buffer's members. The order decides
    // the numbers BuildNameIndices hands out: buffers A with x and B with y, in an otherwise empty
    // program, are numbered A 0, B 1, x 2, y 3.
    for (ConstantBuffer& buffer : program.m_ConstantBuffers)
    {
        for (VectorParameter& parameter : buffer.m_VectorParams)
            visit(parameter.m_Name, parameter.m_NameIndex);
        for (MatrixParameter& parameter : buffer.m_MatrixParams)
            visit(parameter.m_Name, parameter.m_NameIndex);
    }
    for (BufferBinding& binding : program.m_ConstantBufferBindings)
        visit(binding.m_Name, binding.m_NameIndex);
    for (BufferBinding& binding : program.m_BufferParams)
        visit(binding.m_Name, binding.m_NameIndex);
}
} // namespace

void SerializedPass::ResolveNames()
{
    // The name table turned round, from number to name. It points at the keys inside
    // m_NameIndices, which must not change during the walk. If two names carry the same number,
    // emplace keeps the first one met.
    std::map<int32_t, const EngineString*> names;
    for (const auto& [name, index] : m_NameIndices)
        names.emplace(index, &name);
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        // Bit n stands for stage n: a mask of 5 visits stages 0 and 2.
        if ((m_ProgramMask & (1u << stage)) == 0)
            continue;
        for (SerializedSubProgram& program : m_Programs[stage].m_SubPrograms)
        {
            VisitNamedRecords(program,
                              [&](EngineString& name, int32_t& index)
                              {
                                  // -1 means the record has no number, so its present name stays.
                                  // A number missing from the table leaves the name alone as well.
                                  if (index == -1)
                                      return;
                                  const auto found = names.find(index);
                                  if (found != names.end())
                                      name = *found->second;
                              });
            // Emptied first, so that the set ends up holding only keywords found through the
            // stored indices.
            program.m_KeywordSet.Reset();
            for (const uint16_t index : program.m_KeywordIndices)
            {
                const auto found = names.find(index);
                if (found == names.end())
                    continue;
                // The stored index is a place in this pass's name table, not a keyword number, so
                // the keyword is looked up by its text. A result outside the set's range is
                // dropped, since the set has no bit for it.
                const int32_t keyword = ShaderKeywordMap::Create(found->second->c_str());
                if (keyword >= 0 && keyword < ShaderKeywordSet::kMaxKeywords)
                    program.m_KeywordSet.Enable(keyword);
            }
        }
    }
}

// A new name gets the table's current size as its number. From an empty table "a", "b", "a" give
// 0, 1, 0. The numbers are sure to be distinct only when the table was filled from empty by this
// method, as BuildNameIndices does.
int32_t SerializedPass::GetNameIndex(const EngineString& name)
{
    const auto found = m_NameIndices.find(name);
    if (found != m_NameIndices.end())
        return found->second;
    const int32_t index = static_cast<int32_t>(m_NameIndices.size());
    m_NameIndices.emplace(name, index);
    return index;
}

void SerializedPass::BuildNameIndices()
{
    m_NameIndices.clear();
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        if ((m_ProgramMask & (1u << stage)) == 0)
            continue;
        for (SerializedSubProgram& program : m_Programs[stage].m_SubPrograms)
        {
            // Every visited record gets a number here, even one with an empty name, so none is
            // left at -1.
            VisitNamedRecords(program, [&](EngineString& name, int32_t& index) { index = GetNameIndex(name); });
            program.m_KeywordIndices.clear();
            for (int32_t bit = 0; bit < ShaderKeywordSet::kMaxKeywords; ++bit)
            {
                // Keywords share the number table with the parameter names and are written in
                // ascending bit order. Their numbers are stored in 16 bits, so they must not
                // exceed 65535.
                if (program.m_KeywordSet.IsEnabled(bit))
                    program.m_KeywordIndices.push_back(static_cast<uint16_t>(GetNameIndex(EngineString(ShaderKeywordMap::GetName(bit)))));
            }
        }
    }
}
