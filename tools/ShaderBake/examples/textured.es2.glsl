#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 korva_MatrixVP;
uniform mat4 korva_ObjectToWorld;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    gl_Position = korva_MatrixVP * (korva_ObjectToWorld * _glesVertex);
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
varying highp vec2 xlv_TEXCOORD0;
void main()
{
    lowp vec4 color = texture2D(_MainTex, xlv_TEXCOORD0) * _Color;
#ifdef KORVA_TEST_RED
    color.r = 1.0;
#endif
    gl_FragColor = color;
}
#endif
