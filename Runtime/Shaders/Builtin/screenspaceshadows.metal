#include <metal_stdlib>
using namespace metal;
// The screen-space shadow collector: each pixel's camera depth back to a
// world position, the cascade that holds it, and the light's map compared
// there. The mask is 1 where lit, 1 - strength where shadowed, faded out
// towards the shadow distance. KORVA_SHADOWS_PCF filters 5 x 5 texels;
// KORVA_SHADOWS_INV_PROJECTION rebuilds the position through the inverse
// projection, which a custom (oblique) projection needs: its far-plane ray
// is not linear in depth. The device's depth is reversed: 1 - depth is
// OpenGL ES's.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals
{
    float4 _ZBufferParams;
    float4x4 korva_CameraToWorld;
    float4x4 korva_CameraInvProjection;
    float4x4 korva_WorldToShadow0;
    float4x4 korva_WorldToShadow1;
    float4x4 korva_WorldToShadow2;
    float4x4 korva_WorldToShadow3;
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
    float4 korva_ShadowSplitSpheres0;
    float4 korva_ShadowSplitSpheres1;
    float4 korva_ShadowSplitSpheres2;
    float4 korva_ShadowSplitSpheres3;
    float4 korva_ShadowSplitSqRadii;
    float4 _LightShadowData;
    float4 korva_ShadowFadeCenterAndType;
};
struct VertexInput { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; float3 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float2 uv; float3 ray; };
// Nearer is larger in the reversed depth: a texel at or behind the
// reference lights it.
constexpr sampler shadowSampler(coord::normalized, filter::linear, address::clamp_to_edge, compare_func::greater_equal);

vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.uv = input.texcoord0.xy;
    // The view-space ray to the far plane, z forward.
    output.ray = input.normal;
    return output;
}

float3 ViewPosition(constant FGlobals& fglobals, float2 uv, float3 ray, float depth)
{
#ifdef KORVA_SHADOWS_INV_PROJECTION
    const float4 clip = float4(uv * 2.0 - 1.0, (1.0 - depth) * 2.0 - 1.0, 1.0);
    float4 view = fglobals.korva_CameraInvProjection * clip;
    view.xyz /= view.w;
    // The projection's view space looks down -z; the ray's space down +z.
    return float3(view.xy, -view.z);
#else
    const float linear01 = 1.0 / (fglobals._ZBufferParams.x * depth + fglobals._ZBufferParams.y);
    return ray * linear01;
#endif
}

// The cascade's weights: one component set, or none beyond the last.
float4 CascadeWeights(constant FGlobals& fglobals, float3 world, float viewDepth)
{
#ifdef SHADOWS_SINGLE_CASCADE
    return float4(viewDepth < fglobals._LightSplitsFar.x ? 1.0 : 0.0, 0.0, 0.0, 0.0);
#else
#ifdef SHADOWS_SPLIT_SPHERES
    const float3 d0 = world - fglobals.korva_ShadowSplitSpheres0.xyz;
    const float3 d1 = world - fglobals.korva_ShadowSplitSpheres1.xyz;
    const float3 d2 = world - fglobals.korva_ShadowSplitSpheres2.xyz;
    const float3 d3 = world - fglobals.korva_ShadowSplitSpheres3.xyz;
    const float4 distances = float4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    float4 inside = float4(distances < fglobals.korva_ShadowSplitSqRadii);
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    return inside;
#else
    return float4(float4(viewDepth) >= fglobals._LightSplitsNear) * float4(float4(viewDepth) < fglobals._LightSplitsFar);
#endif
#endif
}

float SampleShadow(depth2d<float> shadowMap, float3 coord)
{
#ifdef KORVA_SHADOWS_PCF
    const float2 texel = 1.0 / float2(shadowMap.get_width(), shadowMap.get_height());
    float sum = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += shadowMap.sample_compare(shadowSampler, coord.xy + float2(float(x), float(y)) * texel, coord.z);
    return sum / 25.0;
#else
    return shadowMap.sample_compare(shadowSampler, coord.xy, coord.z);
#endif
}

fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                             depth2d<float> _ShadowMapTexture [[texture(1)]])
{
    const float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, input.uv).r;
    const float3 view = ViewPosition(fglobals, input.uv, input.ray, depth);
    const float3 world = (fglobals.korva_CameraToWorld * float4(view, 1.0)).xyz;
    const float4 weights = CascadeWeights(fglobals, world, view.z);
    const float4 position = float4(world, 1.0);
#ifdef SHADOWS_SINGLE_CASCADE
    const float4 coord = (fglobals.korva_WorldToShadow0 * position) * weights.x;
#else
    const float4 coord = (fglobals.korva_WorldToShadow0 * position) * weights.x + (fglobals.korva_WorldToShadow1 * position) * weights.y +
                         (fglobals.korva_WorldToShadow2 * position) * weights.z + (fglobals.korva_WorldToShadow3 * position) * weights.w;
#endif
    const float covered = dot(weights, float4(1.0));
    const float lit = covered > 0.0 ? SampleShadow(_ShadowMapTexture, coord.xyz / max(coord.w, 0.000001)) : 1.0;
    float shadow = mix(fglobals._LightShadowData.x, 1.0, lit);
#ifdef SHADOWS_SPLIT_SPHERES
    // The stable fit fades by the distance from the shadow sphere's centre.
    const float distance = length(world - fglobals.korva_ShadowFadeCenterAndType.xyz);
#else
    const float distance = view.z;
#endif
    shadow = clamp(shadow + clamp(distance * fglobals._LightShadowData.z + fglobals._LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    return float4(shadow);
}
