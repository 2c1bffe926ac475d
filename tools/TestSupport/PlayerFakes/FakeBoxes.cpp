/*
 * Computes the axis-aligned world bounds of a flat box by pushing its four corners through a
 * matrix and widening a running minimum and maximum.
 */
#include "tools/TestSupport/PlayerFakes/FakeBoxes.h"

#include <algorithm>
#include <limits>

#include "Runtime/Math/Vector3.h"

void FakeMatrixBox(const Matrix4x4f& localToWorld, const Vector2f& offset, const Vector2f& size, Vector2f& min, Vector2f& max, float& z)
{
    const Vector2f half(size.x * 0.5f, size.y * 0.5f);
    // Starting from the opposite extremes lets the first corner set both bounds.
    min = Vector2f(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    max = Vector2f(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 4; ++corner)
    {
        // Bit 0 picks the x side and bit 1 the y side: corner 2 is left and top.
        const Vector3f local(offset.x + ((corner & 1) != 0 ? half.x : -half.x), offset.y + ((corner & 2) != 0 ? half.y : -half.y), 0.0f);
        const Vector3f world = localToWorld.MultiplyPoint3(local);
        min = Vector2f(std::min(min.x, world.x), std::min(min.y, world.y));
        max = Vector2f(std::max(max.x, world.x), std::max(max.y, world.y));
    }
    z = localToWorld.MultiplyPoint3(Vector3f(offset.x, offset.y, 0.0f)).z;
}
