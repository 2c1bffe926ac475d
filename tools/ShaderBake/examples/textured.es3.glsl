#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 korva_MatrixVP;
uniform highp mat4 korva_ObjectToWorld;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = korva_MatrixVP * (korva_ObjectToWorld * in_POSITION0);
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    lowp vec4 color = texture(_MainTex, vs_TEXCOORD0) * _Color;
#ifdef KORVA_TEST_RED
    color.r = 1.0;
#endif
    SV_Target0 = color;
}
#endif
