#include <metal_stdlib>
using namespace metal;
// The stand-in rasteriser's tests: positions and colours as given.
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };
struct Varyings { float4 position [[position]]; float4 color; };
vertex Varyings vertexMain(VertexInput input [[stage_in]])
{
    Varyings output;
    output.position = input.position;
    output.color = input.color;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]])
{
    return input.color;
}
// The colour's first two channels as texture coordinates.
fragment float4 texturedMain(Varyings input [[stage_in]], texture2d<float> tex [[texture(0)]], sampler bound [[sampler(0)]])
{
    return tex.sample(bound, input.color.xy);
}
