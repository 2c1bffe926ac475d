#include <metal_stdlib>
using namespace metal;
struct VGlobals
{
    float4x4 glstate_matrix_mvp;
    float4x4 glstate_matrix_modelview0;
    float4x4 glstate_matrix_invtrans_modelview0;
    float4 _ProjectionParams;
};
struct FGlobals { float4 _Color; float _Cutoff; };
struct VertexInput { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; float2 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float4 normalAndDepth; float2 uv; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    const float4x4 m = vglobals.glstate_matrix_invtrans_modelview0;
    const float3x3 normalMatrix = float3x3(m[0].xyz, m[1].xyz, m[2].xyz);
    output.normalAndDepth.xyz = normalize(normalMatrix * input.normal);
    output.normalAndDepth.w = -(vglobals.glstate_matrix_modelview0 * input.position).z * vglobals._ProjectionParams.w;
    output.uv = input.texcoord0;
    return output;
}
// The view normal folded into two values, the linear 0..1 depth into two
// 8-bit halves.
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
#ifdef KORVA_DEPTHNORMALS_CUTOUT
    if (_MainTex.sample(sampler_MainTex, input.uv).a * fglobals._Color.a < fglobals._Cutoff)
        discard_fragment();
#endif
    const float3 n = normalize(input.normalAndDepth.xyz);
    const float2 folded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    float2 depth = fract(float2(1.0, 255.0) * clamp(input.normalAndDepth.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    return float4(folded, depth);
}
