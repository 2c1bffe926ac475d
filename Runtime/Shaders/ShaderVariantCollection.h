#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

class DynamicVBO;
struct DynamicVBOChunkHandle;

namespace Quenlar
{
class Pass;
}

// Shader variants to create at start-up rather than at their first draw: per
// shader, keyword sets with the light mode of the pass to use. Each variant is
// applied once and draws three zero vertices, so that its program and state
// objects exist before the first frame. A collection warms up once. Built in
// memory: the player has no stored form of it. Main thread.
class ShaderVariantCollection
{
public:
    struct Variant
    {
        ShaderKeywordSet keywords;
        // 0-12; a higher one is skipped.
        int32_t lightMode = 0;
    };
    using VariantPassFunction = void (*)(Shader& shader, int32_t subShaderIndex, Quenlar::Pass& pass, const Variant& variant,
                                         DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk, ShaderPassContext& context);

    void WarmUp();
    // Calls the function with the first pass of each variant's light mode in
    // the first sub-shader (within the global maximum LOD, with passes) that
    // has one; a grab pass found there ends the search without a call.
    void ForEachVariantPass(VariantPassFunction function, DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk) const;

    std::map<PPtr<Shader>, std::vector<Variant>, ShaderReferenceLess> m_Shaders;
    bool m_WarmedUp = false;
};

// A chunk of three zero vertices of the warm-up format (mask 159, 60 bytes);
// null on the null device or when the dynamic buffer refuses the chunk.
DynamicVBO* PrepareWarmUpTriangle(DynamicVBOChunkHandle& chunk);
// Applies the pass with the variant's keywords and draws the chunk with the
// channels it gives.
void WarmUpVariantPass(Shader& shader, int32_t subShaderIndex, Quenlar::Pass& pass, const ShaderVariantCollection::Variant& variant,
                       DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk, ShaderPassContext& context);
