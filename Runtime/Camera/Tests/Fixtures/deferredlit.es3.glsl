#version 300 es
// The deferred test surface facing the camera (normal -z), coloured by its
// vertex colour: albedo, a grey specular of "_Specular", the normal and the
// emission ("_Emission" of the colour) into the four G-buffer targets; the
// emission encoded as exp2(-emission) for the LDR light buffer unless the
// camera is HDR. A lightmapped surface adds the colour times its lightmap's
// light at the offset of its lightmap scale-offset (the test quads carry no
// lightmap coordinates) to the emission.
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
uniform highp float _Emission;
uniform highp float _Specular;
#if defined(LIGHTMAP_ON)
uniform lowp sampler2D korva_Lightmap;
uniform highp vec4 korva_LightmapST;
#endif
layout(location = 0) out highp vec4 SV_Target0;
layout(location = 1) out highp vec4 SV_Target1;
layout(location = 2) out highp vec4 SV_Target2;
layout(location = 3) out highp vec4 SV_Target3;
void main()
{
    highp vec3 emission = vs_COLOR0.rgb * _Emission;
#if defined(LIGHTMAP_ON)
    emission += vs_COLOR0.rgb * texture(korva_Lightmap, korva_LightmapST.zw).rgb;
#endif
    SV_Target0 = vec4(vs_COLOR0.rgb, 1.0);
    SV_Target1 = vec4(vec3(_Specular), 0.0);
    SV_Target2 = vec4(0.5, 0.5, 0.0, 1.0);
#if defined(KORVA_HDR_ON)
    SV_Target3 = vec4(emission, 1.0);
#else
    SV_Target3 = vec4(exp2(-emission), 1.0);
#endif
}
#endif
