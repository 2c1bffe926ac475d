/*
 * Fills and edits the list of paths that makes up a 2D polygon: a default square, a single
 * replaced path, a sprite outline or a sampled ellipse. Sprite outlines come from a function
 * pointer that every polygon shares, so it has to be installed before GenerateFromSprite can yield
 * paths. The other operations work on the polygon's own list alone.
 */
#include "Runtime/Geometry/Polygon2D.h"

#include "Runtime/Logging/LogAssert.h"

#include <cmath>

namespace
{
SpriteOutlineGenerator s_SpriteOutlineGenerator = nullptr;

Polygon2D::Path MakePath()
{
    return Polygon2D::Path(MemLabel::Physics2D);
}
} // namespace

void SetSpriteOutlineGenerator(SpriteOutlineGenerator generator)
{
    s_SpriteOutlineGenerator = generator;
}

Polygon2D::Polygon2D() : m_Paths(MemLabel::Physics2D)
{
    Default();
}

void Polygon2D::Default()
{
    m_Paths.clear();
    Path square = MakePath();
    // The corners run clockwise from the lower left, the same sense in which SetEllipse runs for
    // positive radii.
    square.push_back(Vector2f(-1.0f, -1.0f));
    square.push_back(Vector2f(-1.0f, 1.0f));
    square.push_back(Vector2f(1.0f, 1.0f));
    square.push_back(Vector2f(1.0f, -1.0f));
    m_Paths.push_back(std::move(square));
}

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index == 0 && m_Paths.empty())
    {
        m_Paths.push_back(MakePath());
        m_Paths[0] = points;
        return;
    }
    if (index < 0 || index >= GetPathCount())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    // The argument may be this polygon's own path, as GetPath returns a reference into the list;
    // copying it onto itself is skipped.
    if (&m_Paths[index] != &points)
        m_Paths[index] = points;
}

void Polygon2D::GenerateFromSprite(const SpriteRenderData& sprite, const SpriteOutlineParameters& parameters, const Vector2f& offset)
{
    m_Paths.clear();
    if (s_SpriteOutlineGenerator != nullptr)
        s_SpriteOutlineGenerator(sprite, parameters, m_Paths);
    // Only a shortcut: adding a zero offset would leave the points where they are.
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
    {
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
    }
}

void Polygon2D::SetEllipse(int pointCount, const Vector2f& radius, const Vector2f& center)
{
    m_Paths.clear();
    // The path is added before the count is checked, so a count of 0 leaves one empty path rather
    // than no path.
    m_Paths.push_back(MakePath());
    if (pointCount <= 0)
        return;
    Path& path = m_Paths[0];
    path.reserve(static_cast<size_t>(pointCount));
    // Summed in float steps rather than i * step: the point positions depend on it.
    const float step = 6.2831855f / static_cast<float>(pointCount);
    float angle = 0.0f;
    for (int i = 0; i < pointCount; ++i)
    {
        // Sine on x and cosine on y put angle 0 at the top. Four points with radius (1, 1) around
        // (0, 0) come out near (0, 1), (1, 0), (0, -1), (-1, 0).
        path.push_back(Vector2f(center.x + radius.x * std::sin(angle), center.y + radius.y * std::cos(angle)));
        angle += step;
    }
}

void Polygon2D::ZeroInvalidPoints()
{
    for (Path& path : m_Paths)
    {
        for (Vector2f& point : path)
        {
            // One bad coordinate resets both, so (NaN, 5) becomes (0, 0). The point is kept, which
            // leaves the path's point count unchanged.
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                point = Vector2f(0.0f, 0.0f);
        }
    }
}
