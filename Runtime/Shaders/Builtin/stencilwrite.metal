#include <metal_stdlib>
using namespace metal;
// The stencil volumes' pass: positions only; the loops set every state and
// switch colour writes off.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]])
{
    return float4(0.0);
}
