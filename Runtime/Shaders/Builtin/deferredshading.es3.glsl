#version 300 es
// Deferred shading. Pass 0, one light: each pixel's camera depth back to a
// world position through the inverse projection, its normal and albedo from
// the G-buffer, and the light's Lambert term there (a directional light
// along "_LightDir", a point light through the attenuation texture over its
// range, a spot through its cookie) times the albedo. LDR light buffers hold
// exp2(-light), which the lights multiply in; KORVA_HDR_ON adds the light.
// Shadows: a directional light's screen-space mask (SHADOWS_SCREEN) or map,
// a spot's map (hard or 5 x 5 soft), a point light's distance cube.
// Pass 1 (KORVA_DEFERRED_FINAL) decodes the LDR light buffer into the
// camera target.
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _ScreenParams;
layout(location = 0) out highp vec4 SV_Target0;
#if defined(KORVA_DEFERRED_FINAL)
uniform highp sampler2D _LightBuffer;
void main()
{
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
    SV_Target0 = vec4(-log2(max(light, vec3(0.0001))), 1.0);
}
#else
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraGBufferTexture0;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 korva_CameraInvProjection;
uniform highp mat4 korva_CameraToWorld;
uniform highp mat4 korva_WorldToLight;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#if defined(SHADOWS_SCREEN)
// The directional light's screen-space mask at the pixel.
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
// The light's map, compared where the point falls in it.
uniform highp mat4 korva_WorldToShadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
// The point light's distances over its range, per direction from it.
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp samplerCube _ShadowMapTexture;
#endif
// A directional light needs the position only for its map: otherwise its
// depth and matrices stay out of the variant, so what the bake lists is what
// the program uses.
#if !defined(DIRECTIONAL) || (defined(SHADOWS_DEPTH) && !defined(SHADOWS_SCREEN))
#define KORVA_DEFERRED_WORLD 1
#endif
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp float atten = 1.0;
#if defined(KORVA_DEFERRED_WORLD)
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 view = korva_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    view.xyz /= view.w;
    // The projection's view space looks down -z, the camera's along +z.
    highp vec3 world = (korva_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
#endif
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = offset;
#if defined(POINT)
    atten = texture(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).a;
#elif defined(SPOT)
    highp vec4 lightCoord = korva_WorldToLight * vec4(world, 1.0);
    atten = lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / max(lightCoord.w, 0.0001) + 0.5).a : 0.0;
#endif
#endif
#if defined(SHADOWS_SCREEN)
    atten *= texture(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH)
    highp vec4 shadowCoord = korva_WorldToShadow0 * vec4(world, 1.0);
#if defined(SHADOWS_SOFT)
    // Soft: the mean of 5 x 5 comparisons a texel apart.
    highp vec3 coord = shadowCoord.xyz / shadowCoord.w;
    highp vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            lit += texture(_ShadowMapTexture, vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    atten *= lit / 25.0;
#else
    atten *= textureProj(_ShadowMapTexture, shadowCoord);
#endif
#elif defined(SHADOWS_CUBE)
    highp vec3 fromLight = world - _LightPositionRange.xyz;
    atten *= texture(_ShadowMapTexture, fromLight).r + 0.01 < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = albedo * _LightColor.rgb * max(0.0, dot(normal, normalize(toLight))) * atten;
#if defined(KORVA_HDR_ON)
    SV_Target0 = vec4(light, 0.0);
#else
    SV_Target0 = vec4(exp2(-light), 1.0);
#endif
}
#endif
#endif
