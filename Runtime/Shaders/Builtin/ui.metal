#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; float4 _Color; };
struct FGlobals { float4 _TextureSampleAdd; float _UseClipRect; float4 _ClipRect; };
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; float2 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float4 color; float2 uv; float2 canvasPosition; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.color = input.color * vglobals._Color;
    output.uv = input.texcoord0;
    // The clip rectangle is in the canvas's space, as the vertices are.
    output.canvasPosition = input.position.xy;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]]
#ifdef KORVA_UI_ETC1
                             , texture2d<float> _AlphaTex [[texture(1)]], sampler sampler_AlphaTex [[sampler(1)]]
#endif
)
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.uv);
#ifdef KORVA_UI_ETC1
    texel.a = _AlphaTex.sample(sampler_AlphaTex, input.uv).r;
#endif
    // An alpha-only texture samples black: the add makes its colour white.
    float4 color = (texel + fglobals._TextureSampleAdd) * input.color;
    if (fglobals._UseClipRect > 0.5)
    {
        const float2 inside = step(fglobals._ClipRect.xy, input.canvasPosition) * step(input.canvasPosition, fglobals._ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
#ifdef KORVA_UI_ALPHACLIP
    // A stencil-writing mask leaves its transparent pixels out of the stencil.
    if (color.a < 0.001)
        discard_fragment();
#endif
    return color;
}
