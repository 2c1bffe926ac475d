#version 300 es
// A halo disc: the vertex colour, fading with the distance from the centre
// of its texture coordinates.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    highp float falloff = max(1.0 - 2.0 * length(vs_TEXCOORD0 - vec2(0.5)), 0.0);
    SV_Target0 = vec4(vs_COLOR0.rgb * falloff, 1.0);
}
#endif
