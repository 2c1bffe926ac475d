#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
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
fragment float4 fragmentMain(Varyings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]
#ifdef ETC1_EXTERNAL_ALPHA
                             , texture2d<float> _AlphaTex [[texture(1)]], sampler sampler_AlphaTex [[sampler(1)]]
#endif
)
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.uv);
#ifdef ETC1_EXTERNAL_ALPHA
    texel.a = _AlphaTex.sample(sampler_AlphaTex, input.uv).r;
#endif
    return texel * input.color;
}
