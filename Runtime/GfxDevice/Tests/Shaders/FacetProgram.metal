#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct In { float4 position [[attribute(0)]]; };
struct Out { float4 position [[position]]; float3 p; };
vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(0)]])
{ Out o; o.position = globals.glstate_matrix_mvp * input.position; o.p = input.position.xyz; return o; }
fragment float4 frag(Out input [[stage_in]])
{
  float3 a = abs(input.p);
  float3 axis = step(max(a.yzx, a.zxy), a);
  float lit = dot(axis, input.p) > 0.0 ? 1.0 : 0.55;
  return float4((0.2 + 0.8 * axis) * lit, 1.0);
}
