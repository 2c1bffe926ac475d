#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
out lowp vec4 vs_COLOR0;
out mediump vec2 vs_TEXCOORD0;
out highp vec2 vs_CANVASPOSITION;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0;
    // The clip rectangle is in the canvas's space, as the vertices are.
    vs_CANVASPOSITION = in_POSITION0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
#ifdef KORVA_UI_ETC1
uniform lowp sampler2D _AlphaTex;
#endif
uniform lowp vec4 _TextureSampleAdd;
uniform mediump float _UseClipRect;
uniform highp vec4 _ClipRect;
in lowp vec4 vs_COLOR0;
in mediump vec2 vs_TEXCOORD0;
in highp vec2 vs_CANVASPOSITION;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    lowp vec4 texel = texture(_MainTex, vs_TEXCOORD0);
#ifdef KORVA_UI_ETC1
    texel.a = texture(_AlphaTex, vs_TEXCOORD0).r;
#endif
    // An alpha-only texture samples black: the add makes its colour white.
    lowp vec4 color = (texel + _TextureSampleAdd) * vs_COLOR0;
    if (_UseClipRect > 0.5)
    {
        highp vec2 inside = step(_ClipRect.xy, vs_CANVASPOSITION) * step(vs_CANVASPOSITION, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
#ifdef KORVA_UI_ALPHACLIP
    // A stencil-writing mask leaves its transparent pixels out of the stencil.
    if (color.a < 0.001)
        discard;
#endif
    SV_Target0 = color;
}
#endif
