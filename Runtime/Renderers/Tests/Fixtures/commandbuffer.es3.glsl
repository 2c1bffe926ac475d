#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    // The quads span -1..1 in object space: texture coordinates from the position.
    vs_TEXCOORD0 = in_POSITION0.xy * 0.5 + 0.5;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _CommandTex;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
#if defined(KORVA_TEST_SAMPLE)
    SV_Target0 = vec4(texture(_CommandTex, vs_TEXCOORD0).rgb, 1.0);
#else
    SV_Target0 = vs_COLOR0;
#endif
}
#endif
