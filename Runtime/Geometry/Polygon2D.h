#pragma once

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Math/Vector2.h"

struct SpriteRenderData;
struct SpriteOutlineParameters;

// A list of 2D paths, the shape 2D colliders are made from. A new polygon has one
// path, the square (-1, -1), (-1, 1), (1, 1), (1, -1). Changes touch only the
// polygon; one thread at a time.
class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;
    using Paths = dynamic_array<Path>;

    Polygon2D();

    // Back to the default square.
    void Default();

    // Replaces path index with a copy of points. Index 0 on a polygon without paths
    // creates the path; any other index outside the paths logs
    // "Failed setting path. Index is out of bounds." and changes nothing.
    void SetPath(int index, const Path& points);

    // No paths at all.
    void Clear() { m_Paths.clear(); }
    // The paths become these.
    void SetPaths(const Paths& paths) { m_Paths = paths; }

    int GetPathCount() const { return static_cast<int>(m_Paths.size()); }
    const Path& GetPath(int index) const { return m_Paths[index]; }

    // Clears the paths, lets the sprite outline generator fill them and moves every
    // point by offset. Without an installed generator the polygon stays empty.
    void GenerateFromSprite(const SpriteRenderData& sprite, const SpriteOutlineParameters& parameters, const Vector2f& offset);

    // One path of pointCount points (none for 0 or less) on the ellipse: it starts at
    // the top, (centre.x, centre.y + radius.y), and runs clockwise.
    void SetEllipse(int pointCount, const Vector2f& radius, const Vector2f& center);

    // Every point with an infinite or not-a-number coordinate becomes (0, 0).
    void ZeroInvalidPoints();

    // Stored form: "m_Paths", each path an array of points.
    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Paths, "m_Paths"); }

private:
    Paths m_Paths;
};

// The sprite module's outline generator, which fills the paths with the outline of
// the sprite's render data. Installed by that module at start-up (main thread).
using SpriteOutlineGenerator = void (*)(const SpriteRenderData& sprite, const SpriteOutlineParameters& parameters, Polygon2D::Paths& paths);
void SetSpriteOutlineGenerator(SpriteOutlineGenerator generator);
