#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4 _Color; };
struct In { float4 position [[attribute(0)]]; float4 texcoord0 [[attribute(3)]]; };
struct Out { float4 position [[position]]; float2 uv; };
vertex Out vert(In input [[stage_in]], constant Globals& globals [[buffer(0)]])
{ Out o; o.position = globals.glstate_matrix_mvp * input.position; o.uv = input.texcoord0.xy; return o; }
fragment float4 frag(Out input [[stage_in]], constant Globals& globals [[buffer(0)]],
                     texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{ return _MainTex.sample(sampler_MainTex, input.uv) * globals._Color; }
