#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float4 _Color; };
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; float2 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float4 color; float2 uv; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.color = input.color;
    output.uv = input.texcoord0;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.uv);
    return float4(input.color.rgb * fglobals._Color.rgb, input.color.a * fglobals._Color.a * texel.a);
}
