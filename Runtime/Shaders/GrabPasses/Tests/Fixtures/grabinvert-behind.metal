#include <metal_stdlib>
using namespace metal;
// The grab scene's inverting pass: 1 - the texel of "_Behind" under the
// fragment's pixel centre, opaque.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], texture2d<float> _Behind [[texture(0)]], sampler sampler_Behind [[sampler(0)]])
{
    return float4(float3(1.0) - _Behind.sample(sampler_Behind, input.position.xy / 64.0).rgb, 1.0);
}
