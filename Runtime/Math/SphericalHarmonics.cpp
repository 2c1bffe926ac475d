/*
 * Accumulates lighting into one set of coefficients per colour channel: every method except
 * SetZero adds to what is already there, so ambient, directional and blended contributions can be
 * summed in turn.
 */
#include "Runtime/Math/SphericalHarmonics.h"

#include "Runtime/Math/Vector3.h"

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : m_Coefficients)
        c = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kChannelCount * kCoefficientCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kChannelCount * kCoefficientCount; ++i)
        m_Coefficients[i] += other.m_Coefficients[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(float red, float green, float blue)
{
    // Only coefficient 0, the direction-independent term, changes, and the colour goes in without
    // a basis factor or weight.
    Get(0, 0) += red;
    Get(1, 0) += green;
    Get(2, 0) += blue;
}

// d is used as given, not normalised; the constant 1/3 in basis[6] holds only for unit length.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, float red, float green, float blue)
{
    // 16 pi / 17 keeps the ringing of the band-limited clamped cosine at bay.
    const float kColourScale = 2.956793f;
    const float basis[kCoefficientCount] = {
        0.2820948f,
        -0.48860252f * d.y,
        0.48860252f * d.z,
        -0.48860252f * d.x,
        1.0925485f * d.x * d.y,
        -1.0925485f * d.y * d.z,
        0.9461747f * (d.z * d.z - 0.33333334f),
        -1.0925485f * d.x * d.z,
        0.54627424f * (d.x * d.x - d.y * d.y),
    };
    // Each entry is the basis constant times a per-band factor of 1, 2/3 or 1/4. The minus signs
    // match those in basis and cancel: red 1 along (0, 1, 0) adds about 0.235 to coefficient 0 and
    // +0.471 to coefficient 1.
    const float weight[kCoefficientCount] = {
        0.2820948f, -0.32573497f, 0.32573497f, -0.32573497f, 0.2731371f, -0.2731371f, 0.07884789f, -0.2731371f, 0.13656855f,
    };
    const float colour[kChannelCount] = {red * kColourScale, green * kColourScale, blue * kColourScale};
    for (int channel = 0; channel < kChannelCount; ++channel)
        for (int k = 0; k < kCoefficientCount; ++k)
            Get(channel, k) += colour[channel] * basis[k] * weight[k];
}
