#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
#ifdef GL_FRAGMENT_PRECISION_HIGH
varying highp vec2 xlv_CANVASPOSITION;
#else
varying mediump vec2 xlv_CANVASPOSITION;
#endif
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
    xlv_COLOR = _glesColor * _Color;
    xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;
    // The clip rectangle is in the canvas's space, as the vertices are.
    xlv_CANVASPOSITION = _glesVertex.xy;
}
#endif
#ifdef FRAGMENT
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define CLIP_PRECISION highp
#else
#define CLIP_PRECISION mediump
#endif
uniform lowp sampler2D _MainTex;
#ifdef KORVA_UI_ETC1
uniform lowp sampler2D _AlphaTex;
#endif
uniform lowp vec4 _TextureSampleAdd;
uniform mediump float _UseClipRect;
uniform CLIP_PRECISION vec4 _ClipRect;
varying lowp vec4 xlv_COLOR;
varying mediump vec2 xlv_TEXCOORD0;
varying CLIP_PRECISION vec2 xlv_CANVASPOSITION;
void main()
{
    lowp vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0);
#ifdef KORVA_UI_ETC1
    texel.a = texture2D(_AlphaTex, xlv_TEXCOORD0).r;
#endif
    // An alpha-only texture samples black: the add makes its colour white.
    lowp vec4 color = (texel + _TextureSampleAdd) * xlv_COLOR;
    if (_UseClipRect > 0.5)
    {
        CLIP_PRECISION vec2 inside = step(_ClipRect.xy, xlv_CANVASPOSITION) * step(xlv_CANVASPOSITION, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
#ifdef KORVA_UI_ALPHACLIP
    // A stencil-writing mask leaves its transparent pixels out of the stencil.
    if (color.a < 0.001)
        discard;
#endif
    gl_FragColor = color;
}
#endif
