#ifdef VERTEX
attribute highp vec4 in_POSITION0;
attribute highp vec3 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    gl_FragColor = mix(textureCube(_TexA, vs_TEXCOORD0), textureCube(_TexB, vs_TEXCOORD0), _value);
}
#endif
