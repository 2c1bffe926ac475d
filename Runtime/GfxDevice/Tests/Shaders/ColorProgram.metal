#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct In { float4 position [[attribute(0)]]; float4 color [[attribute(2)]]; };
struct Out { float4 position [[position]]; float4 tint; };
vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(0)]])
{ Out o; o.position = globals.glstate_matrix_mvp * input.position; o.tint = input.color; return o; }
fragment float4 frag(Out input [[stage_in]]) { return input.tint; }
