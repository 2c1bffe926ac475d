/*
 * Computes a specular highlight table with the cosine-like term n along the columns and roughness
 * r down the rows. RowTerms and ColumnN turn a pixel position into inputs, SpecularTableValue
 * shapes and sRGB-encodes the result, and MakeSpecularTableBytes stores it row by row.
 */
#include "Runtime/Textures/RoughnessTable.h"

#include <algorithm>
#include <cmath>

namespace
{
float ColumnN(int32_t x)
{
    // The fourth root crowds columns towards n = 1, where highlights change fastest: column 16
    // already stands for n of about 0.5.
    return std::pow(static_cast<float>(x) / 255.0f, 0.25f);
}

void RowTerms(int32_t y, float& r, float& p)
{
    r = static_cast<float>(y) / 63.5f;
    // For r from 0 to 1 the argument runs from 0.998 to 0.03, so the logarithm stays below zero
    // and the division finite; p falls from about 3 million to about 1.
    const float e = std::log2((1.0f - r) * 0.968f + 0.03f);
    p = (10.0f / e) * (10.0f / e) * 0.25f;
}

bool StoresAsZero(int32_t format, float value)
{
    // Starts non-zero, so a zero found afterwards was written by the call.
    uint8_t stored[2] = {1, 1};
    WriteTableValue(format, stored, value);
    return stored[0] == 0 && (format != kTexFormatR16 || stored[1] == 0);
}
} // namespace

float SpecularTableValue(float n, float r, float p, bool lastColumn)
{
    float s = std::clamp(std::pow(n, p) * (p + 2.0f) / 6.2831855f / 445.72195f, 0.0f, 1.0f);
    if (s > 0.0f && s <= 0.0031308f)
        s *= 12.92f;
    else if (s > 0.0031308f && s < 1.0f)
        s = 1.055f * std::pow(s, 0.4166667f) - 0.055f;
    // Fades the highlight's peak on the smoothest rows: r = 0.025 halves it and r = 0 removes it.
    if (lastColumn && r <= 0.05f)
        s *= r / 0.05f;
    return s;
}

float SpecularTablePixelValue(int32_t x, int32_t y)
{
    float r = 0.0f;
    float p = 0.0f;
    RowTerms(y, r, p);
    return SpecularTableValue(ColumnN(x), r, p, x == kSpecularTableWidth - 1);
}

void MakeSpecularRow(int32_t format, int32_t y, float* values)
{
    float r = 0.0f;
    float p = 0.0f;
    RowTerms(y, r, p);
    // Computed outside the scan because the fade makes it 0 in row 0, which would stop the scan at
    // once and blank the row.
    values[kSpecularTableWidth - 1] = SpecularTableValue(ColumnN(kSpecularTableWidth - 1), r, p, true);
    int32_t column = kSpecularTableWidth - 2;
    for (; column >= 0; --column)
    {
        values[column] = SpecularTableValue(ColumnN(column), r, p, false);
        if (StoresAsZero(format, values[column]))
            break;
    }
    // Values shrink with n, so everything left of the first stored zero is zero too and needs no
    // pow.
    for (--column; column >= 0; --column)
        values[column] = 0.0f;
}

void MakeSpecularTableBytes(int32_t format, uint8_t* bytes)
{
    const int32_t step = format == kTexFormatR16 ? 2 : 1;
    float values[kSpecularTableWidth];
    for (int32_t y = 0; y < kSpecularTableHeight; ++y)
    {
        MakeSpecularRow(format, y, values);
        for (int32_t x = 0; x < kSpecularTableWidth; ++x, bytes += step)
            WriteTableValue(format, bytes, values[x]);
    }
}
