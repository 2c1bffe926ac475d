#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Level;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
// A tent kernel of _Radius texels in the plane across the direction; a face
// spans two units, so a texel is 2 * _Texel along the face.
void main()
{
    highp vec3 direction = normalize(vs_TEXCOORD0);
    highp vec3 helper = abs(direction.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 across = normalize(cross(helper, direction));
    highp vec3 along = cross(direction, across);
    highp float step = 2.0 * _Texel * _Scale;
    highp vec4 sum = vec4(0.0);
    highp float weights = 0.0;
    for (int i = -3; i <= 3; ++i)
    {
        for (int j = -3; j <= 3; ++j)
        {
            highp float u = float(i);
            highp float v = float(j);
            highp float w = max(_Radius + 1.0 - max(abs(u), abs(v)), 0.0);
            highp vec3 tap = direction + (across * u + along * v) * step;
            sum += w * textureLod(_MainTex, tap, _Level);
            weights += w;
        }
    }
    SV_Target0 = sum / weights;
}
#endif
