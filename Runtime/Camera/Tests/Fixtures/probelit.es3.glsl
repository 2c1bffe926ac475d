#version 300 es
// The probe-lit test surface facing the camera (normal -z), coloured by its
// vertex colour and lit by nothing but its SH, all nine terms evaluated at
// that normal: the deferred pass writes the colour times the SH as the
// G-buffer's emission, encoded as exp2(-emission) for the LDR light buffer
// unless the camera is HDR; the light pre-pass's base pass the normal with
// no specular power, its final pass the colour times the light buffer's
// light (decoded likewise) plus the SH.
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
uniform highp vec4 korva_SHAr;
uniform highp vec4 korva_SHAg;
uniform highp vec4 korva_SHAb;
uniform highp vec4 korva_SHBr;
uniform highp vec4 korva_SHBg;
uniform highp vec4 korva_SHBb;
uniform highp vec4 korva_SHC;
#if defined(KORVA_TEST_FINAL)
uniform highp vec4 _ScreenParams;
uniform highp sampler2D _LightBuffer;
#endif
#if defined(KORVA_TEST_DEFERRED)
layout(location = 0) out highp vec4 SV_Target0;
layout(location = 1) out highp vec4 SV_Target1;
layout(location = 2) out highp vec4 SV_Target2;
layout(location = 3) out highp vec4 SV_Target3;
#else
layout(location = 0) out highp vec4 SV_Target0;
#endif
highp vec3 ProbeLight()
{
    highp vec4 n = vec4(0.0, 0.0, -1.0, 1.0);
    highp vec4 quadratic = n.xyzz * n.yzzx;
    return vec3(dot(korva_SHAr, n), dot(korva_SHAg, n), dot(korva_SHAb, n)) +
           vec3(dot(korva_SHBr, quadratic), dot(korva_SHBg, quadratic), dot(korva_SHBb, quadratic)) +
           korva_SHC.rgb * (n.x * n.x - n.y * n.y);
}
void main()
{
#if defined(KORVA_TEST_DEFERRED)
    highp vec3 emission = vs_COLOR0.rgb * ProbeLight();
    SV_Target0 = vec4(vs_COLOR0.rgb, 1.0);
    SV_Target1 = vec4(0.0);
    SV_Target2 = vec4(0.5, 0.5, 0.0, 1.0);
#if defined(KORVA_HDR_ON)
    SV_Target3 = vec4(emission, 1.0);
#else
    SV_Target3 = vec4(exp2(-emission), 1.0);
#endif
#elif defined(KORVA_TEST_FINAL)
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if !defined(KORVA_HDR_ON)
    light = -log2(max(light, vec3(0.0001)));
#endif
    SV_Target0 = vec4(vs_COLOR0.rgb * (light + ProbeLight()), 1.0);
#else
    SV_Target0 = vec4(0.5, 0.5, 0.0, 0.0);
#endif
}
#endif
