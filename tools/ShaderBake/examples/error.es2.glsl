#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 korva_MatrixVP;
uniform mat4 korva_ObjectToWorld;
void main()
{
    gl_Position = korva_MatrixVP * (korva_ObjectToWorld * _glesVertex);
}
#endif
#ifdef FRAGMENT
void main()
{
    gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0);
}
#endif
