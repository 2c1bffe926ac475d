#include <metal_stdlib>
using namespace metal;
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]])
{
    Varyings output;
    output.position = input.position;
    return output;
}
fragment half4 fragmentMain() { return half4(1.0h); }
