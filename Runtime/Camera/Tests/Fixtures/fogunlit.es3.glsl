#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 korva_FogParams;
out lowp vec4 vs_COLOR0;
out highp float vs_FOG;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    // The view depth, positive in front of the camera.
    highp float z = -(glstate_matrix_modelview0 * in_POSITION0).z;
#if defined(FOG_LINEAR)
    highp float fog = z * korva_FogParams.z + korva_FogParams.w;
#elif defined(FOG_EXP)
    highp float fog = exp2(-korva_FogParams.y * z);
#elif defined(FOG_EXP2)
    highp float fog = exp2(-(korva_FogParams.x * z) * (korva_FogParams.x * z));
#else
    highp float fog = 1.0;
#endif
    vs_FOG = clamp(fog, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform highp vec4 korva_FogColor;
in lowp vec4 vs_COLOR0;
in highp float vs_FOG;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(mix(korva_FogColor.rgb, vs_COLOR0.rgb, vs_FOG), 1.0);
}
#endif
