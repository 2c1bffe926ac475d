#include "Runtime/Curves/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
// [0, 1]; not a number becomes 0 so the byte conversion below stays defined.
float Clamp01(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

uint16_t ToTime(float t)
{
    return static_cast<uint16_t>(Clamp01(t) * 65535.0f + 0.5f);
}

// Stable exchange sort: neighbours swap when the right time is smaller, and the
// walk steps back after each swap. At most 8 keys, so quadratic is fine.
template <class Swap> void SortByTime(uint16_t* times, int count, Swap swapPayload)
{
    int i = 0;
    while (i + 1 < count)
    {
        if (times[i + 1] < times[i])
        {
            std::swap(times[i], times[i + 1]);
            swapPayload(i, i + 1);
            if (i > 0)
                --i;
        }
        else
            ++i;
    }
}
} // namespace

Gradient::Gradient() : m_Keys(), m_ColorTimes(), m_AlphaTimes(), m_NumColorKeys(2), m_NumAlphaKeys(2), m_Mode(0)
{
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

void Gradient::SetColorKeys(const GradientColorKey* keys, int count)
{
    const int taken = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < taken; ++i)
    {
        m_Keys[i].r = ToByte(keys[i].color.r);
        m_Keys[i].g = ToByte(keys[i].color.g);
        m_Keys[i].b = ToByte(keys[i].color.b);
        m_ColorTimes[i] = ToTime(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(taken);
    if (taken >= 2)
    {
        SortByTime(m_ColorTimes, taken,
                   [this](int a, int b)
                   {
                       std::swap(m_Keys[a].r, m_Keys[b].r);
                       std::swap(m_Keys[a].g, m_Keys[b].g);
                       std::swap(m_Keys[a].b, m_Keys[b].b);
                   });
    }
    else
        ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const GradientAlphaKey* keys, int count)
{
    const int taken = count < 0 ? 0 : (count > kMaxKeys ? kMaxKeys : count);
    for (int i = 0; i < taken; ++i)
    {
        m_Keys[i].a = ToByte(keys[i].alpha);
        m_AlphaTimes[i] = ToTime(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(taken);
    if (taken >= 2)
        SortByTime(m_AlphaTimes, taken, [this](int a, int b) { std::swap(m_Keys[a].a, m_Keys[b].a); });
    else
        ValidateAlphaKeys();
}

void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
    m_NumColorKeys = 2;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
    m_NumAlphaKeys = 2;
}

namespace
{
uint32_t PackGradientKey(const ColorRGBA32& color)
{
    return uint32_t(color.r) | (uint32_t(color.g) << 8) | (uint32_t(color.b) << 16) | (uint32_t(color.a) << 24);
}

// The first key from 1 whose time is at or above s, s clamped to the keys'
// range first (so the last key ends every search).
int GradientSegment(const uint16_t* times, int count, float& s)
{
    // Not a number takes the first key, as no comparison holds for it.
    if (!(s >= float(times[0])))
        s = float(times[0]);
    s = std::min(s, float(times[count - 1]));
    for (int j = 1; j < count - 1; ++j)
    {
        if (float(times[j]) >= s)
            return j;
    }
    return count - 1;
}

// Every byte a + (((b - a) w + 128) >> 8): the low byte is what 16-bit lanes give.
uint32_t BlendGradientKeys(uint32_t a, uint32_t b, int32_t w)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t x = int32_t((a >> shift) & 0xFF);
        const int32_t y = int32_t((b >> shift) & 0xFF);
        out |= uint32_t((x + (((y - x) * w + 128) >> 8)) & 0xFF) << shift;
    }
    return out;
}

template <bool kBlend> uint32_t EvaluateGradientKeys(const ColorRGBA32* keys, const uint16_t* times, int count, float s)
{
    const int j = GradientSegment(times, count, s);
    const uint32_t b = PackGradientKey(keys[j]);
    if constexpr (!kBlend)
        return b;
    const float span = std::max(float(times[j]) - float(times[j - 1]), 0.00001f);
    const int32_t w = int32_t(std::min((s - float(times[j - 1])) / span, 1.0f) * 255.0f);
    return BlendGradientKeys(PackGradientKey(keys[j - 1]), b, w);
}
} // namespace

template <bool kBlend> void Gradient::EvaluateFour(const float t[4], uint32_t out[4]) const
{
    // Lane by lane over the eight keys: the loop bodies are the same for every
    // lane, so the compiler keeps the four together.
    for (int lane = 0; lane < 4; ++lane)
    {
        const float s = t[lane] * 65535.0f + 0.5f;
        uint32_t color = 0xFFFFFFFFu;
        if (m_NumColorKeys >= 2)
            color = EvaluateGradientKeys<kBlend>(m_Keys, m_ColorTimes, m_NumColorKeys, s);
        if (m_NumAlphaKeys >= 2)
            color = (color & 0x00FFFFFFu) | (EvaluateGradientKeys<kBlend>(m_Keys, m_AlphaTimes, m_NumAlphaKeys, s) & 0xFF000000u);
        out[lane] = color;
    }
}

void Gradient::EvaluateBlend(const float t[4], uint32_t out[4]) const
{
    EvaluateFour<true>(t, out);
}

void Gradient::EvaluateFixed(const float t[4], uint32_t out[4]) const
{
    EvaluateFour<false>(t, out);
}

uint32_t Gradient::Evaluate(float t) const
{
    const float times[4] = {t, t, t, t};
    uint32_t out[4];
    if (m_Mode == 1)
        EvaluateFixed(times, out);
    else
        EvaluateBlend(times, out);
    return out[0];
}
