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
uniform highp samplerCube _MainTex;
varying highp vec3 vs_TEXCOORD0;
void main()
{
    gl_FragColor = textureCube(_MainTex, vs_TEXCOORD0);
}
#endif
