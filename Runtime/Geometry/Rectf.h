#pragma once

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    // Defined per transfer kind where that kind's form is built (Runtime/JSON).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    friend constexpr bool operator==(const Rectf& a, const Rectf& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};
