/*
 * Computes the pixel bytes of the random rotation, halo and attenuation textures into buffers the
 * caller owns and has sized. The code holds no state of its own: the rotation's generator state is
 * passed in and advanced once per pixel, so its pixels must be made in order from the first.
 */
#include "Runtime/Textures/BuiltinPixelBytes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Math/LightAttenuation.h"
#include "Runtime/Textures/RoughnessTable.h"

namespace
{
// Truncation of the clamped value scaled to 0..255, rounded.
uint8_t QuantizeByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Shifts the four words down by one and puts the new word in state[3], the one the caller reads.
void StepXorshift(uint32_t state[4])
{
    const uint32_t t = state[0] ^ (state[0] << 11);
    state[0] = state[1];
    state[1] = state[2];
    state[2] = state[3];
    state[3] = state[3] ^ (state[3] >> 19) ^ t ^ (t >> 8);
}
} // namespace

void ComputeRandomRotationPixel(uint32_t state[4], uint8_t out[4])
{
    StepXorshift(state);
    // The low 23 bits times 2^-23 give a fraction of a turn: 0x400000 is 0.5, an angle of pi, and
    // stores the bytes 0, 128, 128, 0.
    const float angle = static_cast<float>(state[3] & 0x7FFFFFu) * 1.192093e-7f * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out[0] = QuantizeByte(c * 0.5f + 0.5f);
    out[1] = QuantizeByte(0.5f - s * 0.5f);
    out[2] = QuantizeByte(s * 0.5f + 0.5f);
    out[3] = out[0];
}

void MakeRandomRotationBytes(uint32_t state[4], uint8_t* bytes)
{
    for (int32_t i = 0; i < kRandomRotationSide * kRandomRotationSide; ++i)
        ComputeRandomRotationPixel(state, bytes + 4 * i);
}

void MakeHaloBytes(uint8_t* bytes)
{
    for (int32_t y = 0; y < kHaloSide; ++y)
    {
        for (int32_t x = 0; x < kHaloSide; ++x)
        {
            const float u = (static_cast<float>(x) - 32.0f + 0.5f) / 32.0f;
            const float v = (static_cast<float>(y) - 32.0f + 0.5f) / 32.0f;
            // Truncated without rounding: the centre pixels hold 254, as they always have.
            bytes[y * kHaloSide + x] = static_cast<uint8_t>((1.0f - std::min(u * u + v * v, 1.0f)) * 255.0f);
        }
    }
}

void MakeAttenuationBytes(int32_t format, uint8_t* bytes)
{
    const int32_t step = format == kTexFormatR16 ? 2 : 1;
    for (int32_t x = 0; x < kAttenuationWidth; ++x)
        WriteTableValue(format, bytes + x * step, LightAttenuateNormalized(static_cast<float>(x) / 1024.0f));
}
