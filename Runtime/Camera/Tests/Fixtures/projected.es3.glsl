#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 korva_Projector;
uniform highp mat4 korva_ProjectorClip;
out highp vec4 vs_TEXCOORD0;
out highp float vs_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = korva_Projector * in_POSITION0;
    vs_TEXCOORD1 = (korva_ProjectorClip * in_POSITION0).x;
}
#endif
#ifdef FRAGMENT
in highp vec4 vs_TEXCOORD0;
in highp float vs_TEXCOORD1;
layout(location = 0) out lowp vec4 SV_Target0;
// A 4 x 4 checker over the projector's texture square, between its clip
// planes; nothing outside.
void main()
{
    if (vs_TEXCOORD0.w <= 0.0)
        discard;
    highp vec2 uv = vs_TEXCOORD0.xy / vs_TEXCOORD0.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || vs_TEXCOORD1 < 0.0 || vs_TEXCOORD1 > 1.0)
        discard;
    highp vec2 cell = floor(uv * 4.0);
    bool dark = mod(cell.x + cell.y, 2.0) > 0.5;
    SV_Target0 = dark ? vec4(0.1, 0.1, 0.5, 1.0) : vec4(1.0, 0.9, 0.4, 1.0);
}
#endif
