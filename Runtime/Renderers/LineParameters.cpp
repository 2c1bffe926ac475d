/*
 * Defines the style record of line renderers and how its values are set, copied and converted.
 * Clone gives a writer an object it alone holds, so jobs reading the shared one never see a
 * change. ConvertVersion1 turns two widths and two byte colours into the curve and gradient used
 * now.
 */
#include "Runtime/Renderers/LineParameters.h"

#include <algorithm>

LineParameters::LineParameters(MemoryLabel label) : m_Label(label)
{
    ResetToDefaults();
}

// The base is default-constructed, not copied, so the copy starts with its own reference count.
LineParameters::LineParameters(const LineParameters& source)
    : ThreadSharedObject(), widthMultiplier(source.widthMultiplier), widthCurve(source.widthCurve), colorGradient(source.colorGradient),
      numCornerVertices(source.numCornerVertices), numCapVertices(source.numCapVertices), alignment(source.alignment),
      textureMode(source.textureMode), m_Label(source.m_Label)
{
}

void LineParameters::ResetToDefaults()
{
    widthMultiplier = 1.0f;
    const AnimationCurve::Keyframe key(0.0f, 1.0f);
    widthCurve.Assign(&key, &key + 1);
    const GradientColorKey colors[2] = {{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f}, {ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f}};
    const GradientAlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
}

LineParameters* LineParameters::Clone()
{
    if (GetRefCount() == 1)
        return this;
    LineParameters* copy = new LineParameters(*this);
    // Released after copying: the caller's reference keeps the source alive while its fields are
    // read.
    Release();
    return copy;
}

void LineParameters::ConvertVersion1(float startWidth, float endWidth, const ColorRGBA32& startBytes, const ColorRGBA32& endBytes)
{
    const ColorRGBAf startColor(startBytes.r / 255.0f, startBytes.g / 255.0f, startBytes.b / 255.0f, startBytes.a / 255.0f);
    const ColorRGBAf endColor(endBytes.r / 255.0f, endBytes.g / 255.0f, endBytes.b / 255.0f, endBytes.a / 255.0f);
    const float widest = std::max(startWidth, endWidth);
    // The multiplier is at least 1, so the divisions below are defined even for zero widths.
    // Widths 2 and 0.5 give multiplier 2 with keys 1 and 0.25; widths 0.1 and 0.1 keep multiplier
    // 1 and both keys 0.1.
    widthMultiplier = widest > 1.0f ? widest : 1.0f;
    const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, startWidth / widthMultiplier),
                                              AnimationCurve::Keyframe(1.0f, endWidth / widthMultiplier)};
    widthCurve.Assign(keys, keys + 2);
    const GradientColorKey colors[2] = {{startColor, 0.0f}, {endColor, 1.0f}};
    const GradientAlphaKey alphas[2] = {{startColor.a, 0.0f}, {endColor.a, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
}
