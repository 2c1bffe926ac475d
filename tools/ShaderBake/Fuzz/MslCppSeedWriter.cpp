// Writes msl-cpp's seed corpus: our own small MSL texts with entry points of
// each kind, their parameters and outputs, samplers and a variant's keyword.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Builds one seed for each text, in array order; no seed depends on anything outside this
// function.
SeedCorpus MakeMslCppSeeds()
{
    // Adjacent literals join into one text, so only the commas between elements part the seeds.
    // The three are a vertex and fragment pair passing structs, a kernel, and a pair that returns
    // bare vectors, which reaches the writer's branch for a return type that is no struct.
    const char* const sources[] = {
        ("#include <metal_stdlib>\nusing namespace metal;\n"
         "struct Globals { float4x4 mvp; float4 color; };\n"
         "struct In { float4 position [[attribute(0)]]; float2 uv [[attribute(3)]]; };\n"
         "struct Out { float4 position [[position]]; half4 tint [[user(COLOR0)]]; float2 uv; };\n"
         "vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(0)]], uint id [[vertex_id]]) { Out o; "
         "o.position = globals.mvp * input.position; o.tint = half4(globals.color); o.uv = input.uv; return o; }\n"
         "struct F { half4 color [[color(0)]]; float depth [[depth(any)]]; };\n"
         "fragment F frag(Out input [[stage_in]], texture2d<half> tex [[texture(0)]], sampler s [[sampler(0)]]) { F f; "
         "f.color = tex.sample(s, input.uv) * input.tint; f.depth = input.position.z; return f; }\n"),
        ("#define KORVA_TEST_RED 1\n#include <metal_stdlib>\nusing namespace metal;\n"
         "constexpr sampler pointSampler(address::repeat, filter::nearest);\n"
         "kernel void fill(device uint* data [[buffer(0)]], uint2 id [[thread_position_in_grid]], uint2 size "
         "[[threads_per_threadgroup]]) { data[id.y * size.x + id.x] = 1; }\n"),
        "vertex float4 v(const device float4* p [[buffer(0)]], uint id [[vertex_id]]) { return p[id]; }\n"
        "fragment half4 f() { return half4(1.0h); }\n",
    };
    SeedCorpus seeds;
    for (const char* source : sources)
    {
        SeedInput input;
        // The fuzz entry reads its whole input as the source, so the text is all that goes in.
        AppendText(input, source);
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MslCppSeedWriter)(int argc, char** argv)
{
    // The lambda ignores its arguments: the seeds are built in and read no files.
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMslCppSeeds(); });
}
