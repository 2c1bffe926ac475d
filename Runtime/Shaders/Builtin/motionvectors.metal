#include <metal_stdlib>
using namespace metal;
// Motion vectors as the change of viewport position since the last frame,
// this frame's minus the last (x, y in the red and green channels), as the
// OpenGL ES text computes them. The matrices are the device's: clip depth 0
// to w, reversed, and y inverted for the render texture, whose texture
// coordinates then run the other way from its clip-space y.
#ifdef KORVA_MOTION_OBJECT
struct VGlobals
{
    float4x4 glstate_matrix_mvp;
    float4x4 korva_ObjectToWorld;
    float4x4 _NonJitteredVP;
    float4x4 _PreviousVP;
    float4x4 _PreviousM;
    float _MotionVectorDepthBias;
};
struct FGlobals { float _ForceNoMotion; };
#else
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float4x4 _NonJitteredVP; float4x4 _PreviousVP; };
#endif
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; float4 current; float4 previous; };
struct FragmentOutput
{
    float4 color [[color(0)]];
#ifdef KORVA_MOTION_CAMERA_DEPTH
    float depth [[depth(any)]];
#endif
};
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
#ifdef KORVA_MOTION_OBJECT
    output.current = vglobals._NonJitteredVP * (vglobals.korva_ObjectToWorld * input.position);
    output.previous = vglobals._PreviousVP * (vglobals._PreviousM * input.position);
    // The OpenGL ES offset through the device's depth mapping: halved, and
    // reversed (nearer is larger).
    output.position.z -= 0.5 * vglobals._MotionVectorDepthBias * output.position.w;
#else
    // The full-screen quad's vertices are viewport positions.
    output.current = float4(input.position.xy, 0.0, 1.0);
    output.previous = float4(0.0);
#endif
    return output;
}
#ifndef KORVA_MOTION_OBJECT
// Metal's library has no matrix inverse: the adjugate over the determinant,
// from the 2 x 2 minors of the first two and last two columns.
float4x4 Inverse4x4(float4x4 m)
{
    const float4 a = m[0], b = m[1], c = m[2], d = m[3];
    const float s0 = a.x * b.y - b.x * a.y, s1 = a.x * b.z - b.x * a.z, s2 = a.x * b.w - b.x * a.w;
    const float s3 = a.y * b.z - b.y * a.z, s4 = a.y * b.w - b.y * a.w, s5 = a.z * b.w - b.z * a.w;
    const float c5 = c.z * d.w - d.z * c.w, c4 = c.y * d.w - d.y * c.w, c3 = c.y * d.z - d.y * c.z;
    const float c2 = c.x * d.w - d.x * c.w, c1 = c.x * d.z - d.x * c.z, c0 = c.x * d.y - d.x * c.y;
    const float scale = 1.0 / (s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
    float4x4 r;
    r[0] = float4(b.y * c5 - b.z * c4 + b.w * c3, -a.y * c5 + a.z * c4 - a.w * c3, d.y * s5 - d.z * s4 + d.w * s3, -c.y * s5 + c.z * s4 - c.w * s3);
    r[1] = float4(-b.x * c5 + b.z * c2 - b.w * c1, a.x * c5 - a.z * c2 + a.w * c1, -d.x * s5 + d.z * s2 - d.w * s1, c.x * s5 - c.z * s2 + c.w * s1);
    r[2] = float4(b.x * c4 - b.y * c2 + b.w * c0, -a.x * c4 + a.y * c2 - a.w * c0, d.x * s4 - d.y * s2 + d.w * s0, -c.x * s4 + c.y * s2 - c.w * s0);
    r[3] = float4(-b.x * c3 + b.y * c1 - b.z * c0, a.x * c3 - a.y * c1 + a.z * c0, -d.x * s3 + d.y * s1 - d.z * s0, c.x * s3 - c.y * s1 + c.z * s0);
    return r * scale;
}
#endif
fragment FragmentOutput fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]]
#ifndef KORVA_MOTION_OBJECT
                                     , texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]]
#endif
)
{
    FragmentOutput output;
#ifdef KORVA_MOTION_OBJECT
    // Clip-space y runs against the texture's y.
    const float2 current = input.current.xy / input.current.w * float2(0.5, -0.5);
    const float2 previous = input.previous.xy / input.previous.w * float2(0.5, -0.5);
    const float2 motion = fglobals._ForceNoMotion > 0.5 ? float2(0.0) : current - previous;
#else
    const float2 uv = input.current.xy;
    const float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    const float4 clip = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0);
    const float4 world = Inverse4x4(fglobals._NonJitteredVP) * clip;
    const float4 previousClip = fglobals._PreviousVP * float4(world.xyz / world.w, 1.0);
    const float2 motion = uv - (previousClip.xy / previousClip.w * float2(0.5, -0.5) + 0.5);
#ifdef KORVA_MOTION_CAMERA_DEPTH
    output.depth = depth;
#endif
#endif
    output.color = float4(motion, 0.0, 1.0);
    return output;
}
