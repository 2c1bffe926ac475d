#version 300 es
// A mirror facing the camera (normal -z): the view ray reflected off it
// samples the node's two reflection probes, mixed by the blend factor (the
// first probe's box minimum w), times the vertex colour.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 korva_ObjectToWorld;
out lowp vec4 vs_COLOR0;
out highp vec3 vs_WORLD;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_WORLD = (korva_ObjectToWorld * in_POSITION0).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube korva_SpecCube0;
uniform highp samplerCube korva_SpecCube1;
uniform highp vec4 korva_SpecCube0_BoxMin;
in lowp vec4 vs_COLOR0;
in highp vec3 vs_WORLD;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    highp vec3 view = normalize(vs_WORLD - vec3(0.0, 0.0, -2.0));
    highp vec3 direction = reflect(view, vec3(0.0, 0.0, -1.0));
    highp vec4 first = texture(korva_SpecCube0, direction);
    highp vec4 second = texture(korva_SpecCube1, direction);
    SV_Target0 = vec4(vs_COLOR0.rgb * mix(second.rgb, first.rgb, korva_SpecCube0_BoxMin.w), 1.0);
}
#endif
