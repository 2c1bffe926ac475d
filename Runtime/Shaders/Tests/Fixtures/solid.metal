#include <metal_stdlib>
using namespace metal;
vertex float4 vertexMain(const device float4* positions [[buffer(0)]], uint id [[vertex_id]]) { return positions[id]; }
fragment half4 fragmentMain() { return half4(1.0h); }
