#version 300 es
// A GI texture over the quad: RGBM texels decoded by "_Decode_HDR" (range in
// x, used when w is set), then to linear when asked.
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
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    highp vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    highp vec3 colour = _Decode_HDR.w > 0.0 ? texel.rgb * texel.a * _Decode_HDR.x : texel.rgb;
    if (_ConvertToLinearSpace > 0.0)
        colour = pow(colour, vec3(2.2));
    SV_Target0 = vec4(colour, 1.0);
}
#endif
