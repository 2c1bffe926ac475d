#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct VertexInput { float4 position [[attribute(0)]]; float2 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float2 uv; };
struct FragmentOutput { float4 color [[color(0)]]; float depth [[depth(any)]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.uv = input.texcoord0;
    return output;
}
// The source's depth into the target's depth, and as grey into its colour
// when it has one.
fragment FragmentOutput fragmentMain(Varyings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                                     sampler sampler_MainTex [[sampler(0)]])
{
    const float depth = _MainTex.sample(sampler_MainTex, input.uv).r;
    FragmentOutput output;
    output.depth = depth;
    output.color = float4(depth, depth, depth, 1.0);
    return output;
}
