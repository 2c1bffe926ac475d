#pragma once

#include <cstdint>

// Our own decoders of the published block formats, into RGBA32 rows of
// destinationWidth pixels. The ETC family writes whole 4x4 blocks when the
// image is a multiple of 4 on both sides, else only the pixels inside the
// destination; PVRTC writes width x height pixels.
void DecodeETCImage(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                    int32_t destinationHeight, uint8_t* destination);
void DecodePVRTCImage(bool twoBitsPerPixel, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                      int32_t destinationHeight, uint8_t* destination);
// astc-encoder's decode of whole ASTC blocks; false with the library's error
// reported.
bool DecodeASTCImage(int32_t blockSide, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                     int32_t destinationHeight, uint8_t* destination);
// The bytes one PVRTC level reads: at least a 2 x 2 grid of 8-byte blocks.
int64_t PVRTCLevelBytes(bool twoBitsPerPixel, int32_t width, int32_t height);
