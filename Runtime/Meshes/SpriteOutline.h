#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"

struct SpriteVertex;

// Closed polygons in sprite units about the pivot; what the 2D polygon
// collider takes from a sprite.
using SpriteOutlinePath = dynamic_array<Vector2f>;
using SpriteOutlinePaths = dynamic_array<SpriteOutlinePath>;

// One path of the tracer: the contour after corner reduction, simplified
// toward a point budget without ever cutting into the solid region.
class OutlinePath
{
public:
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
        float nx = 0.0f;
        float ny = 0.0f;
        // +1 when the point lies inside the chord of its neighbours.
        int convexity = 1;
        float error = 0.0f;
        // -1: not removable.
        float cost = -1.0f;
        float displacement = 0.0f;
    };

    OutlinePath(const std::vector<Vector2f>& contour, int width, int height, char kind, float area, float offsetDistance);

    char GetKind() const { return m_Kind; }
    float GetArea() const { return m_Area; }
    size_t GetSavedCount() const { return m_Saved.size(); }
    const std::vector<Point>& GetPoints() const { return m_Points; }

    // Restarts from the saved points and removes the cheapest points until
    // (1 - detail) of them are left (at least 5); outer paths are then
    // clipped to the traced bounds.
    void Simplify(float detail);
    // Removes the point of least cost + error whose removal crosses no edge;
    // false when none can go (or fewer than 5 points are left).
    bool RemoveCheapestPoint();
    // True when a to b properly crosses an edge of the path that shares no
    // endpoint with it.
    bool SegmentIntersectsOutline(const Vector2f& a, const Vector2f& b) const;
    void Round();

private:
    Vector2f Pos(size_t i) const { return Vector2f(m_Points[i].x, m_Points[i].y); }
    size_t Wrap(ptrdiff_t i) const;
    void RefreshNormalAndConvexity(size_t i);
    void RefreshCost(size_t i);
    void ClipToBounds();

    std::vector<Point> m_Points;
    std::vector<Point> m_Saved;
    std::vector<size_t> m_Refresh;
    char m_Kind;
    float m_Area;
    float m_MinX, m_MinY, m_MaxX, m_MaxY;
};

class OutlineTracer
{
public:
    // Traces the alpha of a w x h RGBA32 image (rows bottom first): pixels
    // above alphaTolerance are solid, grown by extrusion (at least 1). A
    // negative detail is chosen from the traced area. Points are in pixel
    // corner units, rounded; areas, when asked, the traced contours' areas.
    static void Trace(const ColorRGBA32* image, int w, int h, int alphaTolerance, bool holeDetection, uint32_t extrusion,
                      int simplificationMode, float detail, float offsetDistance, std::vector<std::vector<Vector2f>>& paths,
                      std::vector<float>* areas = nullptr);
};

// Drops points within 1e-4 of the segment joining their neighbours, the
// closing ones included, while at least 3 remain.
void RemoveCollinearPoints(std::vector<Vector2f>& points);

// The boundary edges of a triangle list chained into one path of positions.
void GetSpriteMeshOutline(const dynamic_array<uint16_t>& indices, const dynamic_array<SpriteVertex>& vertices, SpriteOutlinePath& path);

// The pixel rectangle of rect in a W x H image; true when it lies outside
// the texture (or is empty).
bool GetSpritePixelBounds(int W, int H, const Rectf& rect, int& x0, int& y0, int& x1, int& y1);

// True when rect is outside the texture; false otherwise, with the paths in
// pixels about the pivot (unscaled).
bool GenerateOutlineFromTexture(int32_t textureID, const Rectf& rect, const Vector2f& offset, int alphaTolerance, bool holeDetection,
                                uint32_t extrusion, int simplificationMode, bool useExistingPaths, float pixelsPerUnit, float detail,
                                SpriteOutlinePaths& paths);
