#version 300 es
// The light pre-pass test surface facing the camera (normal -z), coloured by
// its vertex colour: the base pass writes that normal with no specular
// power; the final pass its colour times the light buffer's light, decoded
// from exp2(-light) unless the camera is HDR, plus "_Emission" of the
// colour (0 unless set) so that unlit quads still show; a lightmapped one
// adds its lightmap's light at the offset of its lightmap scale-offset (the
// test quads carry no lightmap coordinates).
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 vs_COLOR0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
layout(location = 0) out highp vec4 SV_Target0;
#if defined(KORVA_TEST_FINAL)
uniform highp vec4 _ScreenParams;
uniform highp sampler2D _LightBuffer;
uniform highp float _Emission;
#if defined(LIGHTMAP_ON)
uniform lowp sampler2D korva_Lightmap;
uniform highp vec4 korva_LightmapST;
#endif
#endif
void main()
{
#if defined(KORVA_TEST_FINAL)
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if !defined(KORVA_HDR_ON)
    light = -log2(max(light, vec3(0.0001)));
#endif
#if defined(LIGHTMAP_ON)
    light += texture(korva_Lightmap, korva_LightmapST.zw).rgb;
#endif
    SV_Target0 = vec4(vs_COLOR0.rgb * (light + _Emission), 1.0);
#else
    SV_Target0 = vec4(0.5, 0.5, 0.0, 0.0);
#endif
}
#endif
