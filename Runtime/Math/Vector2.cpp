#include "Runtime/Math/Vector2.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
// Maps a float's bit pattern onto a line where neighbouring floats are
// neighbouring integers: negative values count down from 0x80000000.
int64_t OrderedBits(float value)
{
    const int32_t bits = std::bit_cast<int32_t>(value);
    if (bits < 0)
        return int64_t(0x80000000u) - int64_t(uint32_t(bits));
    return bits;
}
} // namespace

bool CompareApproximatelyULP(float a, float b, int maxUlps)
{
    if (std::isnan(a) || std::isnan(b))
        return false;
    if (std::signbit(a) != std::signbit(b))
        return a == b;
    int64_t difference = OrderedBits(a) - OrderedBits(b);
    if (difference < 0)
        difference = -difference;
    return difference <= maxUlps;
}

bool CompareApproximatelyULP(const Vector2f& a, const Vector2f& b, int maxUlps)
{
    return CompareApproximatelyULP(a.x, b.x, maxUlps) && CompareApproximatelyULP(a.y, b.y, maxUlps);
}
