#include <metal_stdlib>
using namespace metal;
// The grab scene's background pass: "_Color" over the whole target.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float4 _Color; };
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]])
{
    return fglobals._Color;
}
