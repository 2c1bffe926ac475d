#pragma once

#include <cstdint>

// A colour of four float channels, nominally 0 to 1.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr ColorRGBAf(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(const ColorRGBAf& x, const ColorRGBAf& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }

    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

// A colour of four bytes in the memory order red, green, blue, alpha; stored as one
// unsigned 32-bit "rgba" (little-endian, so red is the low byte).
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(const ColorRGBA32& x, const ColorRGBA32& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }

    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        uint32_t rgba =
            static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
        transfer.Transfer(rgba, "rgba");
        r = static_cast<uint8_t>(rgba);
        g = static_cast<uint8_t>(rgba >> 8);
        b = static_cast<uint8_t>(rgba >> 16);
        a = static_cast<uint8_t>(rgba >> 24);
    }
};
static_assert(sizeof(ColorRGBA32) == 4, "stored as one 32-bit word");

// Parses a colour name (ASCII case-insensitive) or "#RGB", "#RGBA", "#RRGGBB",
// "#RRGGBBAA" (hexadecimal digits of either case). out is first set to opaque
// white and keeps that when the text is rejected; a null text is rejected.
bool ParseHtmlColor(const char* text, ColorRGBA32& out);
