#include <metal_stdlib>
using namespace metal;
struct VGlobals { float4x4 glstate_matrix_mvp; };
struct FGlobals { float _Level; float _Texel; float _Scale; float _Radius; };
struct VertexInput { float4 position [[attribute(0)]]; float3 texcoord0 [[attribute(3)]]; };
struct Varyings { float4 position [[position]]; float3 direction; };
vertex Varyings vertexMain(VertexInput input [[stage_in]], constant VGlobals& vglobals [[buffer(0)]])
{
    Varyings output;
    output.position = vglobals.glstate_matrix_mvp * input.position;
    output.direction = input.texcoord0;
    return output;
}
// A tent kernel of _Radius texels in the plane across the direction; a face
// spans two units, so a texel is 2 * _Texel along the face.
fragment float4 fragmentMain(Varyings input [[stage_in]], constant FGlobals& fglobals [[buffer(0)]], texturecube<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    const float3 direction = normalize(input.direction);
    const float3 helper = abs(direction.y) < 0.999 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
    const float3 across = normalize(cross(helper, direction));
    const float3 along = cross(direction, across);
    const float texelStep = 2.0 * fglobals._Texel * fglobals._Scale;
    float4 sum = float4(0.0);
    float weights = 0.0;
    for (int i = -3; i <= 3; ++i)
    {
        for (int j = -3; j <= 3; ++j)
        {
            const float u = float(i);
            const float v = float(j);
            const float w = max(fglobals._Radius + 1.0 - max(abs(u), abs(v)), 0.0);
            const float3 tap = direction + (across * u + along * v) * texelStep;
            sum += w * _MainTex.sample(sampler_MainTex, tap, level(fglobals._Level));
            weights += w;
        }
    }
    return sum / weights;
}
