// Writes the MSL reader's seed corpus: our own small sources with structs,
// entry points of each kind, samplers and conditionals.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeMetalLibrarySeeds()
{
    // Neighbouring literals join into one string, so the parentheses mark where one source ends;
    // without a comma between them two sources would merge into one seed. The array holds three
    // sources: a vertex and fragment pair, a kernel behind a preprocessor conditional, and a lone
    // vertex function.
    const char* const sources[] = {
        ("#include <metal_stdlib>\nusing namespace metal;\n"
         "struct Globals { float4x4 mvp; float4 color; };\n"
         "struct In { float4 position [[attribute(0)]]; float2 uv [[attribute(3)]]; };\n"
         "struct Out { float4 position [[position]]; float2 uv; };\n"
         "vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(1)]]) { Out o; o.position = globals.mvp * "
         "input.position; o.uv = input.uv; return o; }\n"
         "fragment half4 frag(Out input [[stage_in]], texture2d<half> tex [[texture(0)]], sampler samplertex [[sampler(0)]]) { return "
         "tex.sample(samplertex, input.uv); }\n"),
        ("#define USE_FOG\n#ifdef USE_FOG\nconstexpr sampler fogSampler(filter::linear);\n#else\n#endif\n"
         "kernel void clear(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]]) { data[id] = 0; }\n"),
        "struct V { float3 normal [[attribute(1)]]; };\nvertex float4 v(V input [[stage_in]]) { return float4(input.normal, 1); }\n",
    };
    SeedCorpus seeds;
    // Each source becomes a seed of its own, in array order, with its text as the input's bytes.
    for (const char* source : sources)
    {
        SeedInput input;
        AppendText(input, source);
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MetalLibrarySeedWriter)(int argc, char** argv)
{
    // The seeds are fixed, so the arguments handed to the callback are ignored.
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMetalLibrarySeeds(); });
}
