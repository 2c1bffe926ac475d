#include <metal_stdlib>
using namespace metal;
// What the prelude gives the texts: MSL's constant-buffer layout, swizzles
// read and written (also with a scalar), vector comparisons, constexpr and
// bound samplers, several colours with depth, discard, and a kernel.
struct Globals
{
    float4x4 mvp;
    float _Scale;
    float4 _Tint;
    float3 _Offset;
    float2 _Pair;
};
struct VertexInput { float4 position [[attribute(0)]]; half4 color [[attribute(2)]]; float2 uv [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; half4 color [[user(COLOR0)]]; float2 uv; };
constexpr sampler pointSampler(address::repeat, filter::nearest);

vertex Varyings vertexMain(VertexInput input [[stage_in]], constant Globals& globals [[buffer(0)]], uint id [[vertex_id]])
{
    Varyings output;
    output.position = globals.mvp * input.position;
    output.position.xyz /= 2.0;
    output.color = input.color * globals._Tint;
    output.uv = input.uv * globals._Scale + float(id);
    return output;
}

struct FragmentOutput
{
    half4 color [[color(0)]];
    float4 second [[color(1)]];
    float depth [[depth(any)]];
};

fragment FragmentOutput fragmentMain(Varyings input [[stage_in]], constant Globals& globals [[buffer(0)]], texture2d<half> tex [[texture(0)]],
                                     sampler bound [[sampler(0)]])
{
    FragmentOutput output;
    float4 inside = float4(input.uv < float2(0.5), input.uv < globals._Pair);
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    output.color = tex.sample(bound, input.uv) + tex.sample(pointSampler, input.uv.yx) * 2.0h;
    output.second = float4(inside.yzw, step(0.5, input.uv.x) + dot(globals._Offset, float3(1.0)));
    output.depth = input.position.z;
    if (input.color.a < 0.001)
        discard_fragment();
    return output;
}

kernel void kernelMain(device uint* values [[buffer(0)]], constant Globals& globals [[buffer(1)]], uint2 id [[thread_position_in_grid]],
                       uint2 size [[threads_per_threadgroup]])
{
    values[id.y * size.x + id.x] = id.x + id.y * 100 + uint(globals._Scale);
}
