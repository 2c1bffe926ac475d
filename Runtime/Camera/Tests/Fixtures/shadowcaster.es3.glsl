#version 300 es
// An unlit test surface in its vertex colour; the shadow-caster pass writes
// depth alone.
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
void main()
{
#if defined(KORVA_TEST_CASTER)
    SV_Target0 = vec4(0.0);
#else
    SV_Target0 = vs_COLOR0;
#endif
}
#endif
