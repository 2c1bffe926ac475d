#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float _value; float _Level; };
struct VertexInput { float4 position [[attribute(0)]]; float3 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float3 direction; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.direction = input.texcoord0;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texturecube<float> _TexA [[texture(0)]],
                             sampler sampler_TexA [[sampler(0)]], texturecube<float> _TexB [[texture(1)]], sampler sampler_TexB [[sampler(1)]])
{
    const float4 a = _TexA.sample(sampler_TexA, input.direction, level(fglobals._Level));
    const float4 b = _TexB.sample(sampler_TexB, input.direction, level(fglobals._Level));
    return mix(a, b, fglobals._value);
}
