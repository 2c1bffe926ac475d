#version 300 es
// The screen-space shadow collector: each pixel's camera depth back to a
// world position, the cascade that holds it, and the light's map compared
// there. The mask is 1 where lit, 1 - strength where shadowed, faded out
// towards the shadow distance. KORVA_SHADOWS_PCF filters 5 x 5 texels;
// KORVA_SHADOWS_INV_PROJECTION rebuilds the position through the inverse
// projection, which a custom (oblique) projection needs: its far-plane ray
// is not linear in depth.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
in highp vec3 in_NORMAL0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 vs_TEXCOORD0;
out highp vec3 vs_RAY;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = in_TEXCOORD0.xy;
    // The view-space ray to the far plane, z forward.
    vs_RAY = in_NORMAL0;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 korva_CameraToWorld;
uniform highp mat4 korva_CameraInvProjection;
uniform highp mat4 korva_WorldToShadow0;
uniform highp mat4 korva_WorldToShadow1;
uniform highp mat4 korva_WorldToShadow2;
uniform highp mat4 korva_WorldToShadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 korva_ShadowSplitSpheres0;
uniform highp vec4 korva_ShadowSplitSpheres1;
uniform highp vec4 korva_ShadowSplitSpheres2;
uniform highp vec4 korva_ShadowSplitSpheres3;
uniform highp vec4 korva_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 korva_ShadowFadeCenterAndType;
in highp vec2 vs_TEXCOORD0;
in highp vec3 vs_RAY;
layout(location = 0) out highp vec4 SV_Target0;

highp vec3 ViewPosition(highp float depth)
{
#if defined(KORVA_SHADOWS_INV_PROJECTION)
    highp vec4 clip = vec4(vs_TEXCOORD0 * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec4 view = korva_CameraInvProjection * clip;
    view.xyz /= view.w;
    // The projection's view space looks down -z; the ray's space down +z.
    return vec3(view.xy, -view.z);
#else
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    return vs_RAY * linear01;
#endif
}

// The cascade's weights: one component set, or none beyond the last.
highp vec4 CascadeWeights(highp vec3 world, highp float viewDepth)
{
#if defined(SHADOWS_SINGLE_CASCADE)
    return vec4(viewDepth < _LightSplitsFar.x ? 1.0 : 0.0, 0.0, 0.0, 0.0);
#elif defined(SHADOWS_SPLIT_SPHERES)
    highp vec3 d0 = world - korva_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = world - korva_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = world - korva_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = world - korva_ShadowSplitSpheres3.xyz;
    highp vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    highp vec4 inside = vec4(lessThan(distances, korva_ShadowSplitSqRadii));
    inside.yzw = clamp(inside.yzw - inside.xyz, 0.0, 1.0);
    return inside;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}

highp float SampleShadow(highp vec3 coord)
{
#if defined(KORVA_SHADOWS_PCF)
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    highp float sum = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            sum += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    return sum / 25.0;
#else
    return texture(_ShadowMapTexture, coord);
#endif
}

void main()
{
    highp float depth = texture(_CameraDepthTexture, vs_TEXCOORD0).r;
    highp vec3 view = ViewPosition(depth);
    highp vec3 world = (korva_CameraToWorld * vec4(view, 1.0)).xyz;
    highp vec4 weights = CascadeWeights(world, view.z);
    highp vec4 position = vec4(world, 1.0);
#if defined(SHADOWS_SINGLE_CASCADE)
    // The other cascades' matrices are not read, so the program keeps none of them.
    highp vec4 coord = (korva_WorldToShadow0 * position) * weights.x;
#else
    highp vec4 coord = (korva_WorldToShadow0 * position) * weights.x + (korva_WorldToShadow1 * position) * weights.y +
                       (korva_WorldToShadow2 * position) * weights.z + (korva_WorldToShadow3 * position) * weights.w;
#endif
    highp float covered = dot(weights, vec4(1.0));
    highp float lit = covered > 0.0 ? SampleShadow(coord.xyz / max(coord.w, 0.000001)) : 1.0;
    highp float shadow = mix(_LightShadowData.x, 1.0, lit);
#if defined(SHADOWS_SPLIT_SPHERES)
    // The stable fit fades by the distance from the shadow sphere's centre.
    highp float distance = length(world - korva_ShadowFadeCenterAndType.xyz);
#else
    highp float distance = view.z;
#endif
    shadow = clamp(shadow + clamp(distance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
    SV_Target0 = vec4(shadow);
}
#endif
