#version 300 es
// A lens-flare element: the flare texture tinted by the vertex colour.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
uniform lowp sampler2D _FlareTexture;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(texture(_FlareTexture, vs_TEXCOORD0).rgb * vs_COLOR0.rgb, 1.0);
}
#endif
