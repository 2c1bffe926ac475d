#version 300 es
// A motion-vector pass of its own that writes the two per-object flags the
// loop sets: red "_HasLastPositionData", green "_ForceNoMotion".
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp float _HasLastPositionData;
uniform highp float _ForceNoMotion;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    SV_Target0 = vec4(_HasLastPositionData, _ForceNoMotion, 0.0, 1.0);
}
#endif
