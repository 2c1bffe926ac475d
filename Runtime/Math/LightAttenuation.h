#pragma once

// The lights' falloff over d = squared distance / squared range: 1 / (1 + 25 d),
// faded linearly to 0 from d = 0.64000005 to d = 1, and 0 beyond. The two
// constants are the single-precision values the falloff has always used (the
// float above 0.64 and two floats below 0.36), not 0.64 and 0.36.
inline float LightAttenuateNormalized(float d)
{
    constexpr float kFadeStart = 0.64000005f;
    constexpr float kFadeLength = 0.35999995f;
    if (d > 1.0f)
        return 0.0f;
    const float falloff = 1.0f / (1.0f + 25.0f * d);
    if (d < kFadeStart)
        return falloff;
    return falloff * (1.0f - (d - kFadeStart) / kFadeLength);
}
