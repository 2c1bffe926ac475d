#pragma once

// The kit's sound bank: a small header listing sub-sounds, each a WAV or Ogg
// Vorbis payload. Layout, little-endian: "KSBK", version 1 (uint32), count
// (uint32), then per sub-sound its offset from the bank's start and its
// length (two uint32), then the payloads.

#include <cstdint>
#include <vector>

namespace FMOD
{
constexpr uint32_t kSoundBankVersion = 1;
constexpr uint32_t kSoundBankMaxSounds = 4096;

std::vector<uint8_t> WriteSoundBank(const std::vector<std::vector<uint8_t>>& payloads);
} // namespace FMOD
