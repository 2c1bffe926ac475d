#version 300 es
// The shadow goldens' caster pass: depth only into the 2D maps, and into a
// point light's cube faces its distance from the light over the light's
// range, which the receivers compare with their own.
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 korva_ObjectToWorld;
out highp vec3 vs_WORLD;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_WORLD = (korva_ObjectToWorld * in_POSITION0).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
in highp vec3 vs_WORLD;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
#if defined(SHADOWS_CUBE)
    SV_Target0 = vec4(length(vs_WORLD - _LightPositionRange.xyz) * _LightPositionRange.w);
#else
    SV_Target0 = vec4(1.0);
#endif
}
#endif
