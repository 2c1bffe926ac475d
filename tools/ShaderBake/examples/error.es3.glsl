#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 korva_MatrixVP;
uniform highp mat4 korva_ObjectToWorld;
void main()
{
    gl_Position = korva_MatrixVP * (korva_ObjectToWorld * in_POSITION0);
}
#endif
#ifdef FRAGMENT
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
