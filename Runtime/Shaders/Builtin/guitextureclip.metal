#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; float4x4 glstate_matrix_modelview0; float4x4 korva_GUIClipTextureMatrix; };
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; float2 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float4 color; float2 uv; float2 clipUV; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.color = input.color;
    output.uv = input.texcoord0;
    output.clipUV = (vglobals.korva_GUIClipTextureMatrix * (vglobals.glstate_matrix_modelview0 * input.position)).xy;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                             texture2d<float> _GUIClipTexture [[texture(1)]], sampler sampler_GUIClipTexture [[sampler(1)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.uv) * input.color;
    texel.a *= _GUIClipTexture.sample(sampler_GUIClipTexture, input.clipUV).a;
    return texel;
}
