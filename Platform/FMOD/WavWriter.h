#pragma once

// RIFF WAVE bytes from float frames, in any PCM format the kit reads; the WAV
// output, the tests and the seed corpus write with it.

#include <cstdint>
#include <vector>

#include "Platform/FMOD/FMOD.h"

namespace FMOD
{
// The sample as the format stores it; floats outside [-1, 1] are clamped for
// the integer formats. 16-bit is round(x * 32768) clamped, so a 16-bit sound
// read back as x / 32768 writes its own bytes again.
int32_t QuantizeSample(float value, FMOD_SOUND_FORMAT format);

// A whole file: the 44-byte header (format tag 1, or 3 for floats) and the
// interleaved samples.
std::vector<uint8_t> EncodeWav(const std::vector<float>& interleaved, int channels, int rate, FMOD_SOUND_FORMAT format);

// The header alone for a data chunk of dataBytes bytes.
std::vector<uint8_t> WavHeader(uint32_t dataBytes, int channels, int rate, FMOD_SOUND_FORMAT format);
} // namespace FMOD
