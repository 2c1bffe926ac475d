// Writes the Metal program fuzzer's seeds: a type byte, then the blobs that
// BuildMetalProgramRecord makes of our own MSL texts (the back end's blit and
// clear sources and a small textured program), one per entry point.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalShaderSources.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/ShaderBake/MetalProgramRecord.h"

namespace
{
// The variety lies in the declarations: a constant struct at buffer 1, vertex attributes 0 and 3,
// and a texture with its sampler. The bodies do almost nothing.
const char* const kTexturedSource = "struct Globals { float4x4 glstate_matrix_mvp; float4 _Color; };\n"
                                    "struct In { float4 position [[attribute(0)]]; float2 texcoord0 [[attribute(3)]]; };\n"
                                    "struct Out { float4 position [[position]]; float2 uv; };\n"
                                    "vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(1)]]) { Out o; return o; }\n"
                                    "fragment half4 frag(Out input [[stage_in]], texture2d<half> _MainTex [[texture(0)]], "
                                    "sampler sampler_MainTex [[sampler(0)]]) { return half4(1); }\n";

SeedCorpus MakeMetalProgramSeeds()
{
    struct Entry
    {
        const char* source;
        const char* name;
        // The fuzzer looks at the lowest bit only: 0 gives program type 23, the vertex stage, and
        // 1 gives type 24, the fragment stage.
        uint8_t type;
    };
    // Each source is listed twice, once per entry point, and the type has to match the kind of
    // function named.
    const Entry entries[] = {{kMetalBlitSource, "vprog", 0},
                             {kMetalBlitSource, "fshader", 1},
                             {kMetalClearSource, "mtlClearVertexShader", 0},
                             {kMetalClearSource, "mtlClearFragmentShader", 1},
                             {kTexturedSource, "vert", 0},
                             {kTexturedSource, "frag", 1}};
    SeedCorpus seeds;
    for (const Entry& entry : entries)
    {
        MetalProgramRecord record;
        std::string error;
        // A text that does not build is left out without a message, so the corpus can hold fewer
        // than six seeds.
        if (!BuildMetalProgramRecord(entry.source, entry.name, record, error))
            continue;
        // The type byte must come first, because the fuzzer takes byte 0 as the type and passes
        // the rest on as the blob.
        SeedInput input{entry.type};
        input.insert(input.end(), record.blob.begin(), record.blob.end());
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MetalProgramSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMetalProgramSeeds(); });
}
