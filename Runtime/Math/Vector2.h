#pragma once

struct Vector2f
{
    float x, y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float x_, float y_) : x(x_), y(y_) {}

    friend constexpr bool operator==(const Vector2f& a, const Vector2f& b) { return a.x == b.x && a.y == b.y; }

    static const char* GetTypeString() { return "Vector2f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// True when the floats are within maxUlps representable steps of each other.
// Values of different sign are equal only when they compare equal (+0 and -0);
// a NaN equals nothing, since its bit pattern sits next to the largest finite
// values and would otherwise pass for one of them.
bool CompareApproximatelyULP(float a, float b, int maxUlps);

// The same per component.
bool CompareApproximatelyULP(const Vector2f& a, const Vector2f& b, int maxUlps);
