#include "Runtime/Curves/Gradient.h"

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
