#version 300 es
// The forward-loop goldens' vertex-lit pass: the built-in colored pass's
// colour (the vertex colour times "_Color") in grey, so a frame shows which
// path's pass drew each quad.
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
uniform lowp vec4 _Color;
in lowp vec4 vs_COLOR0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    lowp vec4 color = vs_COLOR0 * _Color;
    SV_Target0 = vec4(vec3(dot(color.rgb, vec3(0.299, 0.587, 0.114))), color.a);
}
#endif
