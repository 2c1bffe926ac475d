#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the raw video container the media stand-in plays
// (Platform/AVFoundation/RawVideo.h): test fixtures and the fuzz seeds.
struct RawVideoLayout
{
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t timescale = 1;
    int64_t duration = 0;
    bool audioTrack = false;
    // Each frame's presentation time value; the pixels are made by Pixel.
    std::vector<int64_t> times;
};

// Frame i's pixel (x, y) as B, G, R, A: frame i's number in the blue byte,
// x and y in green and red, opaque; a test tells the frames apart by it.
uint32_t RawVideoTestPixel(size_t frame, uint32_t x, uint32_t y);

std::vector<uint8_t> MakeRawVideo(const RawVideoLayout& layout);
bool WriteRawVideoFile(const std::string& path, const RawVideoLayout& layout);
