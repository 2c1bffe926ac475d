#include <metal_stdlib>
using namespace metal;

struct Out
{
    float4 position [[position]];
};

// A triangle over the whole target from the vertex index alone.
vertex Out vert(uint id [[vertex_id]])
{
    Out o;
    o.position = float4(id == 1 ? 3.0 : -1.0, id == 2 ? 3.0 : -1.0, 0.5, 1.0);
    return o;
}

fragment half4 frag(Out input [[stage_in]])
{
    return half4(0.0, 1.0, 0.0, 1.0);
}
