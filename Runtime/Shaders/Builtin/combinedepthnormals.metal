#include <metal_stdlib>
using namespace metal;
// The deferred paths' depth-normals texture from the G-buffer: the world
// normal of "_CameraGBufferTexture2" turned into the view space of the
// depth-normals shader (looking down -z) and folded into red and green, the
// camera depth's linear 0..1 value into two 8-bit halves in blue and alpha,
// as the depth-normals shader writes them. Background pixels keep the
// clear's value. The device's depth is reversed: 1 - depth is OpenGL ES's.
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals
{
    float4 _ScreenParams;
    float4 _ProjectionParams;
    float4x4 korva_CameraInvProjection;
    float4x4 korva_CameraToWorld;
};
struct VertexInput { float4 position [[attribute(0)]]; };
struct Varyings { float4 position [[position]]; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    return output;
}
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]],
                             texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                             texture2d<float> _CameraGBufferTexture2 [[texture(1)]], sampler sampler_CameraGBufferTexture2 [[sampler(1)]])
{
    const float2 uv = input.position.xy / fglobals._ScreenParams.xy;
    const float depth = 1.0 - _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    if (depth >= 1.0)
        discard_fragment();
    const float4 view = fglobals.korva_CameraInvProjection * float4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    const float linear = -view.z / view.w * fglobals._ProjectionParams.w;
    const float3 world = normalize(_CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    // The camera's rotation is orthonormal: its transpose takes the normal
    // back; the camera looks along +z, the depth-normals' view along -z.
    const float4x4 m = fglobals.korva_CameraToWorld;
    float3 n = transpose(float3x3(m[0].xyz, m[1].xyz, m[2].xyz)) * world;
    n.z = -n.z;
    const float2 folded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    float2 halves = fract(float2(1.0, 255.0) * clamp(linear, 0.0, 0.999));
    halves.x -= halves.y / 255.0;
    return float4(folded, halves);
}
