#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
