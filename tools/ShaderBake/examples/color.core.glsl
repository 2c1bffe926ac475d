#version 330
#ifdef VERTEX
in vec4 in_POSITION0;
in vec4 in_COLOR0;
uniform mat4 korva_MatrixVP;
out vec4 vs_COLOR0;
void main()
{
    gl_Position = korva_MatrixVP * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
}
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
in vec4 vs_COLOR0;
out vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0 * _Color;
}
#endif
