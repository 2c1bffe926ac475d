#include <metal_stdlib>
using namespace metal;

struct Params
{
    uint base;
    uint step;
};

// Values from a constant buffer bound at index 2.
kernel void computeMain(device uint* values [[buffer(0)]], constant Params& params [[buffer(2)]], uint3 id [[thread_position_in_grid]])
{
    values[id.x] = params.base + id.x * params.step;
}
