#version 300 es
// Motion vectors as the change of viewport position since the last frame,
// this frame's minus the last (x, y in the red and green channels). The
// object pass moves the object's vertices by this frame's and the last
// frame's matrices; the camera passes rebuild each pixel's world position
// from the camera depth texture under this frame's view-projection and
// project it with the last, and with the texture's own depth buffer also
// write that depth so the object pass tests against it.
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec4 vs_CURRENT;
out highp vec4 vs_PREVIOUS;
#if defined(KORVA_MOTION_OBJECT)
uniform highp mat4 korva_ObjectToWorld;
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
uniform highp mat4 _PreviousM;
uniform highp float _MotionVectorDepthBias;
#endif
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
#if defined(KORVA_MOTION_OBJECT)
    vs_CURRENT = _NonJitteredVP * (korva_ObjectToWorld * in_POSITION0);
    vs_PREVIOUS = _PreviousVP * (_PreviousM * in_POSITION0);
    gl_Position.z += _MotionVectorDepthBias * gl_Position.w;
#else
    // The full-screen quad's vertices are viewport positions.
    vs_CURRENT = vec4(in_POSITION0.xy, 0.0, 1.0);
    vs_PREVIOUS = vec4(0.0);
#endif
}
#endif
#ifdef FRAGMENT
in highp vec4 vs_CURRENT;
in highp vec4 vs_PREVIOUS;
#if defined(KORVA_MOTION_OBJECT)
uniform highp float _ForceNoMotion;
#else
uniform highp mat4 _NonJitteredVP;
uniform highp mat4 _PreviousVP;
uniform highp sampler2D _CameraDepthTexture;
#endif
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
#if defined(KORVA_MOTION_OBJECT)
    highp vec2 current = vs_CURRENT.xy / vs_CURRENT.w * 0.5;
    highp vec2 previous = vs_PREVIOUS.xy / vs_PREVIOUS.w * 0.5;
    highp vec2 motion = _ForceNoMotion > 0.5 ? vec2(0.0) : current - previous;
#else
    highp vec2 uv = vs_CURRENT.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 world = inverse(_NonJitteredVP) * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp vec4 previousClip = _PreviousVP * vec4(world.xyz / world.w, 1.0);
    highp vec2 motion = uv - (previousClip.xy / previousClip.w * 0.5 + 0.5);
#if defined(KORVA_MOTION_CAMERA_DEPTH)
    gl_FragDepth = depth;
#endif
#endif
    SV_Target0 = vec4(motion, 0.0, 1.0);
}
#endif
