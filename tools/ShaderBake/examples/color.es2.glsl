#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 korva_MatrixVP;
varying lowp vec4 xlv_COLOR;
void main()
{
    gl_Position = korva_MatrixVP * _glesVertex;
    xlv_COLOR = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
void main()
{
#ifdef KORVA_TEST_RED
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
#else
    gl_FragColor = xlv_COLOR * _Color;
#endif
}
#endif
