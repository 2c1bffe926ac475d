#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 glstate_matrix_invtrans_modelview0;
uniform highp vec4 _ProjectionParams;
out highp vec4 vs_TEXCOORD0;
out highp vec2 vs_TEXCOORD1;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0.xyz = normalize(mat3(glstate_matrix_invtrans_modelview0) * in_NORMAL0);
    vs_TEXCOORD0.w = -(glstate_matrix_modelview0 * in_POSITION0).z * _ProjectionParams.w;
    vs_TEXCOORD1 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp float _Cutoff;
in highp vec4 vs_TEXCOORD0;
in highp vec2 vs_TEXCOORD1;
layout(location = 0) out highp vec4 SV_Target0;
// The view normal folded into two values, the linear 0..1 depth into two
// 8-bit halves.
void main()
{
#if defined(KORVA_DEPTHNORMALS_CUTOUT)
    if (texture(_MainTex, vs_TEXCOORD1).a * _Color.a < _Cutoff)
        discard;
#endif
    highp vec3 n = normalize(vs_TEXCOORD0.xyz);
    highp vec2 folded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(vs_TEXCOORD0.w, 0.0, 0.999));
    depth.x -= depth.y / 255.0;
    SV_Target0 = vec4(folded, depth);
}
#endif
