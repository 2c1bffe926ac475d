#version 300 es
// A lit test surface facing the camera (normal -z), coloured by its vertex
// colour: the base pass adds the main light, up to four vertex lights and
// the SH ambient; the add pass one pixel light through the light texture.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 korva_ObjectToWorld;
#if defined(KORVA_TEST_BASE)
uniform highp vec4 korva_4LightPosX0;
uniform highp vec4 korva_4LightPosY0;
uniform highp vec4 korva_4LightPosZ0;
uniform highp vec4 korva_4LightAtten0;
uniform highp vec4 korva_LightColor0;
uniform highp vec4 korva_LightColor1;
uniform highp vec4 korva_LightColor2;
uniform highp vec4 korva_LightColor3;
uniform highp vec4 korva_SHAr;
uniform highp vec4 korva_SHAg;
uniform highp vec4 korva_SHAb;
#endif
out lowp vec4 vs_COLOR0;
out highp vec3 vs_WORLD;
out highp vec3 vs_VERTEXLIGHT;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    highp vec3 world = (korva_ObjectToWorld * in_POSITION0).xyz;
    vs_WORLD = world;
    highp vec3 lighting = vec3(0.0);
#if defined(KORVA_TEST_BASE)
    highp vec4 n = vec4(0.0, 0.0, -1.0, 1.0);
    lighting = vec3(dot(korva_SHAr, n), dot(korva_SHAg, n), dot(korva_SHAb, n));
#if defined(VERTEXLIGHT_ON)
    highp vec4 dx = korva_4LightPosX0 - world.x;
    highp vec4 dy = korva_4LightPosY0 - world.y;
    highp vec4 dz = korva_4LightPosZ0 - world.z;
    highp vec4 lengthSq = max(dx * dx + dy * dy + dz * dz, vec4(0.000001));
    highp vec4 ndotl = max(vec4(0.0), -dz * inversesqrt(lengthSq));
    highp vec4 atten = ndotl / (1.0 + lengthSq * korva_4LightAtten0);
    lighting += korva_LightColor0.rgb * atten.x + korva_LightColor1.rgb * atten.y + korva_LightColor2.rgb * atten.z +
                korva_LightColor3.rgb * atten.w;
#endif
#endif
    vs_VERTEXLIGHT = lighting;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 _LightColor0;
#if defined(KORVA_TEST_ADD)
uniform highp mat4 korva_WorldToLight;
uniform highp sampler2D _LightTexture0;
#endif
#if defined(KORVA_TEST_MASK) && defined(SHADOWS_SCREEN)
// The screen-space mask at the fragment's pixel.
uniform highp vec4 _ScreenParams;
uniform highp sampler2D _ShadowMapTexture;
#elif defined(KORVA_TEST_DEPTH) && defined(SHADOWS_SCREEN)
// A plain depth map, without native shadow maps: compared here.
uniform highp mat4 korva_WorldToShadow0;
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH)
// The light's map sampled directly with its depth comparison.
uniform highp mat4 korva_WorldToShadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
// The point light's distances over its range, per direction from it.
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp samplerCube _ShadowMapTexture;
#endif
in lowp vec4 vs_COLOR0;
in highp vec3 vs_WORLD;
in highp vec3 vs_VERTEXLIGHT;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    // w = 0 for a directional light (a direction), 1 for a position.
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - vs_WORLD * _WorldSpaceLightPos0.w;
    highp float ndotl = max(0.0, -normalize(toLight).z);
    highp float atten = 1.0;
#if defined(KORVA_TEST_ADD)
#if defined(POINT)
    highp vec3 lightCoord = (korva_WorldToLight * vec4(vs_WORLD, 1.0)).xyz;
#if defined(SHADOWS_CUBE)
    // The shadow goldens' point light has no cookie: its falloff computed.
    atten = clamp(1.0 - dot(lightCoord, lightCoord), 0.0, 1.0);
#else
    atten = texture(_LightTexture0, vec2(dot(lightCoord, lightCoord))).r;
#endif
#elif defined(SPOT)
    highp vec4 lightCoord = korva_WorldToLight * vec4(vs_WORLD, 1.0);
    highp vec2 cookie = lightCoord.xy / max(lightCoord.w, 0.0001) + 0.5;
    atten = lightCoord.z > 0.0 ? texture(_LightTexture0, cookie).a : 0.0;
#endif
#endif
#if defined(KORVA_TEST_MASK) && defined(SHADOWS_SCREEN)
    atten *= texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
#elif defined(KORVA_TEST_DEPTH) && defined(SHADOWS_SCREEN)
    highp vec4 depthCoord = korva_WorldToShadow0 * vec4(vs_WORLD, 1.0);
    highp vec3 inMap = depthCoord.xyz / depthCoord.w;
    atten *= inMap.z > texture(_ShadowMapTexture, inMap.xy).r ? 0.0 : 1.0;
#elif defined(SHADOWS_SCREEN) || defined(SHADOWS_DEPTH)
    highp vec4 shadowCoord = korva_WorldToShadow0 * vec4(vs_WORLD, 1.0);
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
#endif
#if defined(SHADOWS_CUBE)
    highp vec3 fromLight = vs_WORLD - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    atten *= stored + 0.01 < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor0.rgb * ndotl * atten;
#if defined(KORVA_TEST_BASE)
    light += vs_VERTEXLIGHT;
#endif
    SV_Target0 = vec4(vs_COLOR0.rgb * light, 1.0);
}
#endif
