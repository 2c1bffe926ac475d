#include <metal_stdlib>
using namespace metal;
// The forward-loop goldens' vertex-lit pass: the built-in colored pass's
// colour (the vertex colour times "_Color") in grey, so a frame shows which
// path's pass drew each quad.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float4 _Color; };
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; };
struct Varyings { float4 position [[position]]; float4 color; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.color = input.color;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]])
{
    float4 color = input.color * fglobals._Color;
    return float4(float3(dot(color.rgb, float3(0.299, 0.587, 0.114))), color.a);
}
