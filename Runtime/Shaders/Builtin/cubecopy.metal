#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float _Level; };
struct VertexInput { float4 position [[attribute(0)]]; float3 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float3 direction; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.direction = input.texcoord0;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texturecube<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, input.direction, level(fglobals._Level));
}
