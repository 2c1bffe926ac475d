#pragma once

struct Vector3f;

// Order-2 spherical harmonics for ambient light: three colour channels (red,
// green, blue) of 9 coefficients each, channel after channel; within a channel
// 1 coefficient of band 0, 3 of band 1, 5 of band 2.
class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficientCount = 9;
    static constexpr int kChannelCount = 3;

    float m_Coefficients[kChannelCount * kCoefficientCount];

    float& Get(int channel, int coefficient) { return m_Coefficients[channel * kCoefficientCount + coefficient]; }
    float Get(int channel, int coefficient) const { return m_Coefficients[channel * kCoefficientCount + coefficient]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds each channel's value to its band-0 coefficient, unscaled.
    void AddAmbient(float red, float green, float blue);
    // Adds a directional light shining from the unit direction, pre-convolved so
    // that evaluating the result gives irradiance.
    void AddDirectionalLight(const Vector3f& direction, float red, float green, float blue);
};
