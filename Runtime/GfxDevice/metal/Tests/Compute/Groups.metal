#include <metal_stdlib>
using namespace metal;

// Writes the group counts of a later indirect dispatch.
kernel void computeMain(device uint* arguments [[buffer(0)]], uint3 id [[thread_position_in_grid]])
{
    arguments[id.x] = id.x == 0 ? 4 : 1;
}
