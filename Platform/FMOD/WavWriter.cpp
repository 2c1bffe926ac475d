/*
 * Turns float samples into WAV bytes in memory. EncodeWav takes the sample width from
 * Kit::SampleBytes, starts the buffer with WavHeader, then appends each sample through
 * QuantizeSample and PutLittle. The header works out its width from the same format, so both must
 * be given the same one. No state is kept between calls.
 */
#include "Platform/FMOD/WavWriter.h"

#include <cmath>

#include "Platform/FMOD/Internal/Decoders.h"

namespace
{
void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

namespace FMOD
{
int32_t QuantizeSample(float value, FMOD_SOUND_FORMAT format)
{
    const double clamped = value < -1.0f ? -1.0 : (value > 1.0f ? 1.0 : static_cast<double>(value));
    const auto scaled = [clamped](double full, double top)
    {
        // The top limit matters only at the positive end: at 16 bits 1.0 scales to 32768 and is
        // cut to 32767, while -1.0 gives -32768, which fits. Doubles are needed because a float
        // cannot hold 2147483647 exactly.
        const double v = std::nearbyint(clamped * full);
        return static_cast<int32_t>(v > top ? top : v);
    };
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        // 8-bit WAV samples are unsigned, so the range is shifted: -1.0 is stored as 0, silence as
        // 128 and 1.0 as 255.
        return scaled(128.0, 127.0) + 128;
    case FMOD_SOUND_FORMAT_PCM16:
        return scaled(32768.0, 32767.0);
    case FMOD_SOUND_FORMAT_PCM24:
        return scaled(8388608.0, 8388607.0);
    case FMOD_SOUND_FORMAT_PCM32:
        return scaled(2147483648.0, 2147483647.0);
    default:
    {
        int32_t bits = 0;
        static_assert(sizeof(bits) == sizeof(value));
        __builtin_memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    }
}

std::vector<uint8_t> WavHeader(uint32_t dataBytes, int channels, int rate, FMOD_SOUND_FORMAT format)
{
    const int bytes = Kit::SampleBytes(format);
    std::vector<uint8_t> out;
    out.reserve(44);
    PutTag(out, "RIFF");
    PutLittle(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLittle(out, 16, 4);
    PutLittle(out, format == FMOD_SOUND_FORMAT_PCMFLOAT ? 3 : 1, 2);
    PutLittle(out, static_cast<uint32_t>(channels), 2);
    PutLittle(out, static_cast<uint32_t>(rate), 4);
    PutLittle(out, static_cast<uint32_t>(rate * channels * bytes), 4);
    PutLittle(out, static_cast<uint32_t>(channels * bytes), 2);
    PutLittle(out, static_cast<uint32_t>(bytes * 8), 2);
    PutTag(out, "data");
    PutLittle(out, dataBytes, 4);
    return out;
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& interleaved, int channels, int rate, FMOD_SOUND_FORMAT format)
{
    const int bytes = Kit::SampleBytes(format);
    std::vector<uint8_t> out = WavHeader(static_cast<uint32_t>(interleaved.size() * bytes), channels, rate, format);
    // PutLittle keeps only the low bytes, which preserves two's complement: -2 at 16 bits is
    // written as FE FF.
    for (float sample : interleaved)
        PutLittle(out, static_cast<uint32_t>(QuantizeSample(sample, format)), bytes);
    return out;
}
} // namespace FMOD
