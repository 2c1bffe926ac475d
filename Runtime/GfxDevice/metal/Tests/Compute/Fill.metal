#include <metal_stdlib>
using namespace metal;

// Each thread writes its value after the counter word and counts itself.
kernel void computeMain(device uint* values [[buffer(0)]], uint3 id [[thread_position_in_grid]])
{
    values[1 + id.x] = id.x * 3 + 7;
    values[0] = values[0] + 1;
}
