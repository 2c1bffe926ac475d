#pragma once

#include <cstdint>

// Software decoding of block-compressed texture levels into RGBA32, for
// devices that cannot sample the stored format and for CPU pixel reads. Safe
// on any thread: the only shared state is astc-encoder's contexts, made once
// under a process-wide mutex.

// A block-compressed format that the device's support table lacks.
bool NeedsSoftwareDecompression(int32_t format);
// One line through PrintConsole naming the format's family.
void PrintSoftwareDecompressionWarning(int32_t format);
// Decodes a level of width x height into RGBA32 rows of destinationWidth
// pixels (sized at least to the sides rounded up to 4). True for ETC1, ETC2,
// PVRTC and ASTC; false, writing nothing, for every other format.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                   int32_t destinationHeight, uint8_t* destination);
// The same decode for the asynchronous upload's preparation.
bool DecompressNativeTextureFormatForUpload(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                                            int32_t destinationHeight, uint8_t* destination);
// Makes the ASTC decoding contexts' lock; later calls do nothing.
void AstcCodecInitOnce();
// The report of a failed astc-encoder call, with the file and line of ours.
void ReportAstcInternalError(const char* file, int line);
