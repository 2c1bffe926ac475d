#include <metal_stdlib>
using namespace metal;

struct Globals_Type
{
    float4x4 glstate_matrix_mvp;
};

struct Mtl_VertexIn
{
    float4 POSITION0 [[attribute(0)]];
    half4 COLOR0 [[attribute(1)]];
};

struct Mtl_VertexOut
{
    float4 mtl_Position [[position]];
    half4 COLOR0 [[user(COLOR0)]];
};

vertex Mtl_VertexOut mtlClearVertexShader(constant Globals_Type& Globals [[buffer(0)]], Mtl_VertexIn input [[stage_in]])
{
    Mtl_VertexOut output;
    output.mtl_Position = Globals.glstate_matrix_mvp[0] * input.POSITION0.x + Globals.glstate_matrix_mvp[1] * input.POSITION0.y +
                          Globals.glstate_matrix_mvp[2] * input.POSITION0.z + Globals.glstate_matrix_mvp[3];
    output.COLOR0 = input.COLOR0;
    return output;
}

struct Mtl_FragmentIn
{
    half4 COLOR0 [[user(COLOR0)]];
};

struct Mtl_FragmentOut
{
    half4 SV_Target0 [[color(0)]];
};

fragment Mtl_FragmentOut mtlClearFragmentShader(Mtl_FragmentIn input [[stage_in]])
{
    Mtl_FragmentOut output;
    output.SV_Target0 = input.COLOR0;
    return output;
}
