#version 300 es
// A renderer's lightmap UVs as positions over the debug texture (its rows top
// first): the static set when "_StaticUV1" is set, else the real-time one.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD1;
in highp vec2 in_TEXCOORD2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 korva_LightmapST;
uniform highp vec4 korva_DynamicLightmapST;
uniform highp float _StaticUV1;
void main()
{
    highp vec2 uv = _StaticUV1 > 0.0 ? in_TEXCOORD1 * korva_LightmapST.xy + korva_LightmapST.zw
                                     : in_TEXCOORD2 * korva_DynamicLightmapST.xy + korva_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv.x, 1.0 - uv.y, in_POSITION0.z * 1e-6, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = _Color;
}
#endif
