#pragma once

#include <cstdint>

// A colour of four float channels, nominally 0 to 1.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // Defined per transfer kind where that kind's form is built (Runtime/JSON).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    friend constexpr bool operator==(const ColorRGBAf& x, const ColorRGBAf& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// A colour of four bytes in the memory order red, green, blue, alpha; stored as one
// unsigned 32-bit "rgba" (little-endian, so red is the low byte).
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Defined per transfer kind where that kind's form is built (Runtime/JSON).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    friend constexpr bool operator==(const ColorRGBA32& x, const ColorRGBA32& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};
static_assert(sizeof(ColorRGBA32) == 4, "stored as one 32-bit word");

// Parses a colour name (ASCII case-insensitive) or "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA" (hexadecimal digits of either case). out is first set to opaque
// white and keeps that when the text is rejected; a null text is rejected.
bool ParseHtmlColor(const char* text, ColorRGBA32& out);
