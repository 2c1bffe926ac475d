#version 300 es
// A forward pass lit by the real-time lightmap alone: "_Color" times the
// decoded RGBM texel (range 5) at the renderer's real-time lightmap UV.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 korva_DynamicLightmapST;
out highp vec2 vs_TEXCOORD2;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD2 = in_TEXCOORD2 * korva_DynamicLightmapST.xy + korva_DynamicLightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D korva_DynamicLightmap;
uniform lowp vec4 _Color;
in highp vec2 vs_TEXCOORD2;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    lowp vec4 rgbm = texture(korva_DynamicLightmap, vs_TEXCOORD2);
    SV_Target0 = vec4(_Color.rgb * rgbm.rgb * rgbm.a * 5.0, 1.0);
}
#endif
