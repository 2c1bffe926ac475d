#include <metal_stdlib>
using namespace metal;
struct VertexInput { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; };
struct Varyings { float4 position [[position]]; float4 color; };
vertex Varyings vertexMain(VertexInput input [[stage_in]]) { Varyings output; output.position = input.position; output.color = input.color; return output; }
fragment float4 fragmentMain(Varyings input [[stage_in]])
{
#ifdef KORVA_TEST_RED
    return float4(1.0, 0.0, 0.0, 1.0);
#else
    return input.color;
#endif
}
