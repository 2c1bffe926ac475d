#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp float korva_BaseInstanceID;
layout(std140) uniform KorvaInstancingColors {
    vec4 hlslcc_mtx4x4korva_ObjectToWorldArray[512];
    lowp vec4 _Color[128];
};
out lowp vec4 vs_COLOR0;
void main()
{
    int i = int(korva_BaseInstanceID) + gl_InstanceID;
    mat4 world = mat4(hlslcc_mtx4x4korva_ObjectToWorldArray[i * 4], hlslcc_mtx4x4korva_ObjectToWorldArray[i * 4 + 1],
                      hlslcc_mtx4x4korva_ObjectToWorldArray[i * 4 + 2], hlslcc_mtx4x4korva_ObjectToWorldArray[i * 4 + 3]);
    gl_Position = world * in_POSITION0;
    vs_COLOR0 = _Color[i];
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
layout(location = 0) out lowp vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
