#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
// The source's depth into the target's depth, and as grey into its colour
// when it has one.
void main()
{
    highp float depth = texture(_MainTex, vs_TEXCOORD0).r;
    gl_FragDepth = depth;
    SV_Target0 = vec4(depth, depth, depth, 1.0);
}
#endif
