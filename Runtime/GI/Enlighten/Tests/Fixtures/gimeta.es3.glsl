#version 300 es
// The meta pass: each vertex at its real-time lightmap UV in the system's
// square; albedo ("_Color" over the boost) or emission ("_EmissionColor" in
// texels of range 97), as the fragment control asks.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD2;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 korva_DynamicLightmapST;
uniform highp vec4 korva_MetaVertexControl;
void main()
{
    highp vec2 uv = in_TEXCOORD2 * korva_DynamicLightmapST.xy + korva_DynamicLightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(uv, in_POSITION0.z * 1e-6 * korva_MetaVertexControl.y, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform highp vec4 _EmissionColor;
uniform highp vec4 korva_MetaFragmentControl;
uniform highp float korva_OneOverOutputBoost;
uniform highp float korva_MaxOutputValue;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    if (korva_MetaFragmentControl.x > 0.0)
        SV_Target0 = vec4(clamp(_Color.rgb * korva_OneOverOutputBoost, 0.0, korva_MaxOutputValue), 1.0);
    else
        SV_Target0 = vec4(clamp(_EmissionColor.rgb / 97.0, 0.0, 1.0), 1.0);
}
#endif
