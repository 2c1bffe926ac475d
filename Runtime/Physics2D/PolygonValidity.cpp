/*
 * Decides whether a small set of points would survive Box2D's polygon set-up by going through the
 * same kind of steps: weld close points, wrap a convex hull, then check edge lengths and area. The
 * input order does not matter because the hull is built afresh, and the points themselves are not
 * changed.
 */
#include "Runtime/Physics2D/PolygonValidity.h"

#include <cmath>

namespace
{
constexpr int32_t kPolygonMaxVertices = 8;
// The same value as kPathWeldSquared in PolygonCollider2D.cpp, 0.0025 squared.
constexpr float kPolygonWeldSquared = 6.25e-6f;
// The float epsilon squared, since it is compared with squared edge lengths.
constexpr float kPolygonMinEdgeSquared = 1.4210855e-14f;
constexpr float kPolygonMinArea = 1.1920929e-7f;

// Positive when b lies counterclockwise of a: (1, 0) and (0, 1) give 1.
float PolygonCross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

float PolygonDistanceSquared(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
} // namespace

bool IsValidPolygon(const Vector2f* points, int32_t count)
{
    if (count < 3 || count > kPolygonMaxVertices)
        return false;

    Vector2f kept[kPolygonMaxVertices];
    int32_t keptCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each point is compared with every point kept so far, not just its neighbour, so a piece
        // that comes back close to an earlier corner loses that corner.
        bool unique = true;
        for (int32_t k = 0; k < keptCount; ++k)
        {
            if (PolygonDistanceSquared(points[i], kept[k]) < kPolygonWeldSquared)
            {
                unique = false;
                break;
            }
        }
        if (unique)
            kept[keptCount++] = points[i];
    }
    if (keptCount < 3)
        return false;

    // Gift wrapping from the rightmost point (the lower one on equal x).
    int32_t start = 0;
    for (int32_t i = 1; i < keptCount; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }
    Vector2f hull[kPolygonMaxVertices];
    int32_t hullCount = 0;
    int32_t current = start;
    for (;;)
    {
        // Rounding could keep the walk from returning to its start; this limit ends the loop and
        // guards the array.
        if (hullCount == kPolygonMaxVertices)
            return false;
        hull[hullCount++] = kept[current];
        int32_t choice = 0;
        for (int32_t candidate = 1; candidate < keptCount; ++candidate)
        {
            // The first choice may be the current point itself, which has no direction, so the
            // next candidate replaces it.
            if (choice == current)
            {
                choice = candidate;
                continue;
            }
            const Vector2f toChoice(kept[choice].x - kept[current].x, kept[choice].y - kept[current].y);
            const Vector2f toCandidate(kept[candidate].x - kept[current].x, kept[candidate].y - kept[current].y);
            // A negative cross means the candidate lies clockwise of the choice, so taking it
            // leaves the other points on the left and the hull runs counterclockwise. In a unit
            // square, from (1, 0), the choice (0, 0) against candidate (1, 1) gives -1 and the
            // candidate wins. On a tie the farther point wins, which leaves out points in the
            // middle of an edge.
            const float cross = PolygonCross(toChoice, toCandidate);
            if (cross < 0.0f || (cross == 0.0f && PolygonDistanceSquared(kept[candidate], kept[current]) >
                                                      PolygonDistanceSquared(kept[choice], kept[current])))
                choice = candidate;
        }
        current = choice;
        if (choice == start)
            break;
    }
    // Points on one line give a hull of two: out to the far end and back.
    if (hullCount < 3)
        return false;

    // Summing triangles about the mean keeps the products small for a piece far from the origin. A
    // unit square gives four triangles of 0.25.
    Vector2f mean(0.0f, 0.0f);
    for (int32_t i = 0; i < hullCount; ++i)
    {
        mean.x += hull[i].x;
        mean.y += hull[i].y;
    }
    mean.x /= static_cast<float>(hullCount);
    mean.y /= static_cast<float>(hullCount);
    float area = 0.0f;
    for (int32_t i = 0; i < hullCount; ++i)
    {
        const Vector2f& a = hull[i];
        const Vector2f& b = hull[(i + 1) % hullCount];
        if (PolygonDistanceSquared(a, b) <= kPolygonMinEdgeSquared)
            return false;
        area += 0.5f * PolygonCross(Vector2f(a.x - mean.x, a.y - mean.y), Vector2f(b.x - mean.x, b.y - mean.y));
    }
    if (!std::isfinite(area) || !(area > kPolygonMinArea))
        return false;
    // The library's set-up and mass sum their triangles about the first hull
    // point instead and assert on that area: for a nearly collinear piece the
    // two roundings differ, so both must pass.
    float libraryArea = 0.0f;
    // A fan from the first hull point has two triangles fewer than corners: a square is summed as
    // two halves of 0.5.
    for (int32_t i = 1; i + 1 < hullCount; ++i)
    {
        const Vector2f e1(hull[i].x - hull[0].x, hull[i].y - hull[0].y);
        const Vector2f e2(hull[i + 1].x - hull[0].x, hull[i + 1].y - hull[0].y);
        libraryArea += 0.5f * PolygonCross(e1, e2);
    }
    return libraryArea > kPolygonMinArea;
}
