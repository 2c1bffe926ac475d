// Writes the program-text entry's seed corpus: combined GLSL sources of the
// kinds the back end builds (the test scene's program, cross-compiled names,
// uniform blocks, every stage block, nested conditionals, directive heads)
// and compute kernels.
#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Holds whole GLSL texts and turns each into one seed, in array order. Adjacent literals join into
// one text and a comma ends it, so a lost comma would silently merge two seeds. Besides complete
// programs there are broken ones: a fragment block without its #endif, a lone "#ifdef VERTEX" and
// a compute layout cut off in the middle. The program entry derives its capability bits and forced
// failures from the input's size, so editing a text also changes which paths it reaches.
const char* const kGlesProgramSeeds[] = {
    "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "out highp vec2 uv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform vec4 _Color;\nin highp vec2 uv;\nout vec4 color;\n"
    "void main() { color = texture(_MainTex, uv) * _Color; }\n#endif\n",
    "#version 310 es\n#extension GL_EXT_shader_io_blocks : enable\n#ifdef VERTEX\nin highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\n"
    "in highp vec4 in_TANGENT0;\nin highp vec2 in_TEXCOORD0;\nin highp vec2 in_TEXCOORD1;\nin mediump vec4 in_COLOR0;\n"
    "uniform vec4 hlslcc_mtx4x4korva_ObjectToWorld[4];\nuniform vec4 hlslcc_mtx4x4_Bones[8];\nuniform vec4 hlslcc_mtx3x3_Normal[3];\n"
    "layout(std140) uniform KorvaInstancingProps { vec4 _InstA[2]; };\nlayout(std140) uniform KorvaDrawCallInfo { int "
    "korva_BaseInstanceID; };\n"
    "void main() { gl_Position = hlslcc_mtx4x4korva_ObjectToWorld[0] * in_POSITION0.x; }\n#endif\n"
    "#ifdef FRAGMENT\nprecision mediump float;\nuniform lowp sampler2DShadow hlslcc_zcmp_ShadowMap;\nuniform vec4 _Ten[10];\n"
    "layout(std430, binding = 0) buffer _Particles { vec4 p[]; };\nlayout(binding = 0) uniform atomic_uint _Particles_counter;\n"
    "out vec4 color;\nvoid main() { color = _Ten[3]; }\n#endif\n",
    "#version 320 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
    "#ifdef HULL\nlayout(vertices = 3) out;\nvoid main() {}\n#endif\n#ifdef DOMAIN\nlayout(triangles) in;\nvoid main() {}\n#endif\n"
    "#ifdef GEOMETRY\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\nvoid main() {}\n#endif\n"
    "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n",
    "  \t#ifdef VERTEX\n#if defined(SHADOWS)\nattribute vec4 _glesVertex;\n#else\nattribute vec4 _glesColor;\n#endif\n"
    "void main() { gl_Position = texture2DLod(_Noise, vec2(0.0), 0.0); }\n#endif\n#ifdef FRAGMENT\n#extension GL_EXT_shader_texture_lod : "
    "enable\n"
    "uniform samplerCube _Sky;\nvoid main() { gl_FragColor = textureCubeLodEXT(_Sky, vec3(1.0), 0.0) + textureCubeGradEXT(_Sky, vec3(0.0), "
    "vec3(0.0), vec3(0.0)); }\n#endif\n#ifdef VERTEXCOLOR\nnot a stage\n#endif\n",
    "#ifdef FRAGMENT\nvoid main() {}\n",
    "#ifdef VERTEX",
    // Compute kernels: a buffer fill, every resource kind the reflection
    // lists, an append buffer with its counter, and a cut-off head.
    "#version 310 es\nlayout(local_size_x = 4) in;\nlayout(std430, binding = 0) buffer Out { uint values[]; };\n"
    "void main() { uint i = gl_GlobalInvocationID.x; values[i] = i * 3u + 7u; }\n",
    "#version 310 es\nlayout(local_size_x = 4, local_size_y = 2) in;\nuniform highp vec4 tint;\n"
    "layout(std140, binding = 2) uniform Settings { highp vec4 gain; highp vec4 bias; };\nuniform highp sampler2D source;\n"
    "layout(rgba8, binding = 3) writeonly uniform highp image2D target;\n"
    "layout(std430, binding = 5) buffer Data { highp vec4 values[]; };\n"
    "void main() { highp vec4 v = texture(source, vec2(0.5)) * gain + bias + tint;\n"
    "  values[gl_GlobalInvocationID.x] = v; imageStore(target, ivec2(0), v); }\n",
    "#version 310 es\nlayout(local_size_x = 64) in;\nlayout(std430, binding = 1) buffer _Points { uvec2 points[]; };\n"
    "layout(binding = 0, offset = 8) uniform atomic_uint _Points_counter;\nuniform uint _Limit;\n"
    "void main() { uint slot = atomicCounterIncrement(_Points_counter); if (slot < _Limit) points[slot] = gl_GlobalInvocationID.xy; }\n",
    "#version 310 es\nlayout(local_size_x",
};
} // namespace

// The command-line arguments go to RunSeedWriter, and the callback ignores the list it is given,
// so the seeds are the same on each run.
KORVA_SEED_WRITER(GlesProgramSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus seeds;
                             // Walks the whole array, so a text added to it becomes a seed without
                             // further changes. "#ifdef VERTEX" is 13 bytes: 13 % 7 is 6, so the
                             // program entry lets its compute compile and link succeed. It holds
                             // two words, which gives two scripted uniforms and no uniform block,
                             // as 2 / 3 is 0.
                             for (const char* text : kGlesProgramSeeds)
                             {
                                 // Starts empty, with no selector byte in front, because the
                                 // program entry reads the input from its first byte as GLSL. A
                                 // leading byte would become part of the text and also shift its
                                 // size, and with it the capabilities chosen.
                                 SeedInput input;
                                 AppendText(input, text);
                                 seeds.push_back(input);
                             }
                             return seeds;
                         });
}
