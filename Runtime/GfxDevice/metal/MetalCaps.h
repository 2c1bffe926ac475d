#pragma once

#include <cstdint>

class MTLDevice;
struct GraphicsCaps;

// The sample-count mask of every MSAA entry: bit n for n = 2, 4 and 8 unless
// the device answers supportsTextureSampleCount: with false (an unanswered
// query counts as supported).
uint32_t MetalSampleCountMask(const MTLDevice& device);
// Writes what Metal sets of the capability record; every other field keeps
// its value. Logs "Initializing Metal device caps: <name>".
void InitializeMetalCaps(GraphicsCaps& caps, const MTLDevice& device, int32_t graphicsMemoryMB);
