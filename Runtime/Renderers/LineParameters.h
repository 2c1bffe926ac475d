#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

// The style of a line-shaped renderer: a width multiplier over a width curve,
// a colour gradient along the line, the extra vertices of corners and caps,
// how it faces and how its texture runs. Geometry jobs read it while the main
// thread may replace its reference, so it is shared and copied on write:
// every writer calls Clone first and keeps what it returns.
class LineParameters : public ThreadSharedObject
{
public:
    explicit LineParameters(MemoryLabel label);
    ~LineParameters() override = default;

    // Width 1 over one key (0, 1), white opaque from start to end, no
    // corner or cap vertices, facing the camera, stretched once.
    void ResetToDefaults();
    // This object when only the caller holds it; otherwise a copy of every
    // field with count 1, the caller's reference to this one released.
    LineParameters* Clone();

    MemoryLabel GetMemoryLabel() const { return m_Label; }

    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve;
    Gradient colorGradient;
    int32_t numCornerVertices = 0;
    int32_t numCapVertices = 0;
    int32_t alignment = 0;
    int32_t textureMode = 0;

    static const char* GetTypeString() { return "LineParameters"; }
    // Stored form, version 2: "widthMultiplier", "widthCurve",
    // "colorGradient", "numCornerVertices", "numCapVertices", "alignment",
    // "textureMode". A converting read of version 1 turns "startWidth",
    // "endWidth", "m_StartColor" and "m_EndColor" into the curve and gradient.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The version 1 fields as the current ones.
    void ConvertVersion1(float startWidth, float endWidth, const ColorRGBA32& startColor, const ColorRGBA32& endColor);

private:
    LineParameters(const LineParameters& source);

    MemoryLabel m_Label;
};

template <class TransferFunction> void LineParameters::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(widthMultiplier, "widthMultiplier");
    transfer.Transfer(widthCurve, "widthCurve");
    transfer.Transfer(colorGradient, "colorGradient");
    transfer.Transfer(numCornerVertices, "numCornerVertices");
    transfer.Transfer(numCapVertices, "numCapVertices");
    transfer.Transfer(alignment, "alignment");
    transfer.Transfer(textureMode, "textureMode");
    if constexpr (requires {
                      transfer.IsVersionAtMost(1);
                      transfer.TransferIfStored(widthMultiplier, "");
                  })
    {
        if (transfer.IsVersionAtMost(1))
        {
            float startWidth = 1.0f;
            float endWidth = 1.0f;
            ColorRGBA32 startColor(255, 255, 255, 255);
            ColorRGBA32 endColor(255, 255, 255, 255);
            transfer.TransferIfStored(startWidth, "startWidth");
            transfer.TransferIfStored(endWidth, "endWidth");
            transfer.TransferIfStored(startColor, "m_StartColor");
            transfer.TransferIfStored(endColor, "m_EndColor");
            ConvertVersion1(startWidth, endWidth, startColor, endColor);
        }
    }
}
