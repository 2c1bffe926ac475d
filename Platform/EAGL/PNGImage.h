#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/EAGL/EAGL.h"

// A small RGBA8 PNG writer and reader over libpng for presented frames and test
// goldens, with text chunks (key, value) for what made the image.
namespace EAGL
{
using PNGText = std::vector<std::pair<std::string, std::string>>;

// The largest side the reader accepts; bigger images are refused before any
// pixel memory is taken.
constexpr uint32_t kPNGMaxSide = 16384;

// Encodes the image (its pixel count must match its size). False with the reason.
bool EncodePNG(const Image& image, const PNGText& text, std::vector<uint8_t>& out, std::string& error);
// Decodes any PNG libpng reads into RGBA8, with its text chunks. False with the
// reason for damaged or oversized input.
bool DecodePNG(const uint8_t* data, size_t size, Image& image, PNGText& text, std::string& error);

// The same through a file; the writer replaces the file only after encoding.
bool WritePNGFile(const std::string& path, const Image& image, const PNGText& text, std::string& error);
bool ReadPNGFile(const std::string& path, Image& image, PNGText& text, std::string& error);
} // namespace EAGL
