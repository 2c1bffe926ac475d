// The light pre-pass test surface of prepasslit.es3.glsl for OpenGL ES 2:
// the base pass writes the normal facing the camera with no specular power;
// the final pass its colour times the light buffer's light (decoded from
// exp2(-light) unless the camera is HDR), plus "_Emission" of the colour and,
// when lightmapped, its lightmap's light at the offset of its lightmap
// scale-offset.
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
varying lowp vec4 xlv_COLOR;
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
    highp vec3 light = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if !defined(KORVA_HDR_ON)
    light = -log2(max(light, vec3(0.0001)));
#endif
#if defined(LIGHTMAP_ON)
    light += texture2D(korva_Lightmap, korva_LightmapST.zw).rgb;
#endif
    gl_FragColor = vec4(xlv_COLOR.rgb * (light + _Emission), 1.0);
#else
    gl_FragColor = vec4(0.5, 0.5, 0.0, 0.0);
#endif
}
#endif
