/*
 * Turns a sprite's opaque pixels, or the open edges of its mesh, into closed outlines.
 * Sprite::GenerateOutline picks the route: polygon sprites go to GetSpriteMeshOutline, others to
 * GenerateOutlineFromTexture, which cuts out the sprite's rectangle and hands it to
 * OutlineTracer::Trace. Trace marks the corners of solid pixels in a bit grid, walks and erases
 * one contour at a time, then builds, simplifies and rounds an OutlinePath for each contour it
 * keeps. Solid lies to the left along a kept contour, so right-hand normals point away from it,
 * for outer contours and holes alike.
 */
#include "Runtime/Meshes/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The Moore neighbourhood, turning counter-clockwise from the left.
constexpr int kDirectionX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kDirectionY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kNoDirection = -1;

// The direction of a unit step (dx, dy); kNoDirection for (0, 0).
int StepDirection(int dx, int dy)
{
    // Each result is one past the step's own entry in kDirectionX and kDirectionY, modulo 8: (-1,
    // 0) is entry 0 and gives 1, (-1, 1) is entry 7 and gives 0. TraceContour relies on this to
    // start its scan just after the corner it came from. ReduceCorners only compares results with
    // each other, so the constant shift does not matter there.
    static constexpr int kTable[9] = {0, 1, 2, 7, kNoDirection, 3, 6, 5, 4};
    // Maps the sign pair to 0..8. For (1, -1) this is 7 + 1 = 8, for (0, 0) it is 4, the
    // kNoDirection slot.
    const int index = (dx > 0 ? 7 : dx < 0 ? 1 : 4) - (dy > 0 ? 1 : dy < 0 ? -1 : 0);
    return kTable[index];
}

// One bit per pixel corner, row-major over (w + 1) x (h + 1).
class CornerGrid
{
public:
    // m_Bits is sized from m_Stride and m_Rows, so those two members must stay declared before it.
    // The + 63 rounds up to whole words: a 7 x 7 image has 64 corners and takes one word, an 8 x 7
    // image has 72 and takes two.
    CornerGrid(int width, int height)
        : m_Stride(width + 1), m_Rows(height + 1), m_Bits((static_cast<size_t>(m_Stride) * m_Rows + 63) / 64, 0)
    {
    }

    // Corners outside the grid read as clear, so a walk may probe all eight neighbours of a border
    // corner. Set, Clear and Toggle have no such check and need coordinates inside the grid.
    bool Get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_Stride || y >= m_Rows)
            return false;
        const size_t i = Index(x, y);
        return ((m_Bits[i >> 6] >> (i & 63)) & 1u) != 0;
    }
    void Set(int x, int y) { Write(Index(x, y), true); }
    void Clear(int x, int y) { Write(Index(x, y), false); }
    void Toggle(int x, int y)
    {
        const size_t i = Index(x, y);
        m_Bits[i >> 6] ^= uint64_t(1) << (i & 63);
    }
    // The lowest set corner from word `cursor` on; false when empty.
    bool FindFirst(size_t& cursor, int& x, int& y) const
    {
        // The cursor stays on the word it found, since that word may hold more set corners.
        // Resuming there is enough in Trace: a contour starts at the lowest set corner, and
        // erasing it changes no corner before that one.
        for (; cursor < m_Bits.size(); ++cursor)
        {
            // __builtin_ctzll is undefined for zero, so empty words must be skipped before the
            // call.
            if (m_Bits[cursor] == 0)
                continue;
            const size_t i = cursor * 64 + static_cast<size_t>(__builtin_ctzll(m_Bits[cursor]));
            x = static_cast<int>(i % static_cast<size_t>(m_Stride));
            y = static_cast<int>(i / static_cast<size_t>(m_Stride));
            return true;
        }
        return false;
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_Stride); }
    void Write(size_t i, bool value)
    {
        const uint64_t bit = uint64_t(1) << (i & 63);
        m_Bits[i >> 6] = value ? (m_Bits[i >> 6] | bit) : (m_Bits[i >> 6] & ~bit);
    }

    int m_Stride;
    int m_Rows;
    std::vector<uint64_t> m_Bits;
};

// One closed walk over the corners. The start is not repeated at the end of points. The area is
// signed, positive for counter-clockwise with y up, until Trace takes its absolute value.
struct Contour
{
    std::vector<Vector2f> points;
    char kind = '+';
    float area = 0.0f;
};

// Solid pixels, grown by the city-block distance `extrusion`.
std::vector<uint8_t> SolidPixels(const ColorRGBA32* image, int w, int h, int alphaTolerance, uint32_t extrusion)
{
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> solid(count);
    // The comparison is strict: with tolerance 0 a pixel of alpha 1 is solid and one of alpha 0 is
    // not.
    for (size_t i = 0; i < count; ++i)
        solid[i] = static_cast<int>(image[i].a) > alphaTolerance ? 1 : 0;
    if (extrusion == 0)
        return solid;
    // Larger than any real distance in the image, which is at most w + h - 2. It marks pixels that
    // no solid pixel has reached yet.
    const uint32_t far = static_cast<uint32_t>(w) + static_cast<uint32_t>(h);
    std::vector<uint32_t> distance(count);
    for (size_t i = 0; i < count; ++i)
        distance[i] = solid[i] != 0 ? 0 : far;
    // Two sweeps give the exact city-block distance. This one carries distances from the
    // neighbours below and to the left, the next from above and the right. Each sweep must run in
    // its own direction, because it reads neighbours it has already settled.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint32_t& d = distance[static_cast<size_t>(y) * w + x];
            if (y > 0)
                d = std::min(d, distance[static_cast<size_t>(y - 1) * w + x] + 1);
            if (x > 0)
                d = std::min(d, distance[static_cast<size_t>(y) * w + x - 1] + 1);
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
        {
            uint32_t& d = distance[static_cast<size_t>(y) * w + x];
            if (y + 1 < h)
                d = std::min(d, distance[static_cast<size_t>(y + 1) * w + x] + 1);
            if (x + 1 < w)
                d = std::min(d, distance[static_cast<size_t>(y) * w + x + 1] + 1);
        }
    // Growth stops at the image border, since the result has the same w x h size. With extrusion 1
    // a lone inner pixel becomes a plus of five.
    for (size_t i = 0; i < count; ++i)
        solid[i] = distance[i] <= extrusion ? 1 : 0;
    return solid;
}

// Moore-neighbour walk from the start corner over the working grid.
void TraceContour(const CornerGrid& grid, int startX, int startY, size_t maxSteps, Contour& contour)
{
    int cx = startX, cy = startY;
    // The start is the lowest set corner, so its left neighbour is clear or outside the grid and
    // can stand in for the previous corner. The scan then tries the row below, which is clear too,
    // before turning right, and so the walk runs counter-clockwise.
    int px = startX - 1, py = startY;
    double area = 0.0;
    contour.points.push_back(Vector2f(static_cast<float>(cx), static_cast<float>(cy)));
    for (size_t step = 0; step < maxSteps; ++step)
    {
        const int first = StepDirection(px - cx, py - cy);
        if (first == kNoDirection)
            break;
        int nx = 0, ny = 0;
        bool found = false;
        // The previous corner comes last, at k = 7, so the walk turns back only at a dead end. A
        // corner with no set neighbour ends the walk with one point and area 0.
        for (int k = 0; k < 8 && !found; ++k)
        {
            const int d = (first + k) & 7;
            nx = cx + kDirectionX[d];
            ny = cy + kDirectionY[d];
            found = grid.Get(nx, ny);
        }
        if (!found)
            break;
        // Shoelace term of this step. It is added before the test for the start so that the
        // closing edge counts. The four corners of a single pixel give area 1.
        area += (static_cast<double>(cx) * ny - static_cast<double>(cy) * nx) * 0.5;
        if (nx == startX && ny == startY)
            break;
        px = cx;
        py = cy;
        cx = nx;
        cy = ny;
        contour.points.push_back(Vector2f(static_cast<float>(cx), static_cast<float>(cy)));
    }
    contour.area = static_cast<float>(area);
}

// Inverts the corners strictly inside the contour, row by row by the parity
// of the edge crossings (half-open in y, so vertices at turning rows count
// once), then clears the contour's own corners.
void EraseContour(CornerGrid& grid, const std::vector<Vector2f>& points, int width)
{
    // At least one point is needed, which TraceContour ensures by storing the start first.
    const size_t n = points.size();
    float minY = points[0].y, maxY = points[0].y;
    for (const Vector2f& p : points)
    {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    std::vector<float> crossings;
    // The lowest and highest rows of the contour hold no corner strictly inside it, so they are
    // left out.
    for (int y = static_cast<int>(minY) + 1; y < static_cast<int>(maxY); ++y)
    {
        crossings.clear();
        const float fy = static_cast<float>(y);
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f& a = points[i];
            const Vector2f& b = points[(i + 1) % n];
            // Passing this test means a.y and b.y differ, so the division is defined. A closed
            // contour crosses each row an even number of times, which lets the sorted crossings be
            // taken in pairs.
            if ((a.y > fy) != (b.y > fy))
                crossings.push_back(a.x + (fy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        {
            // Both ends are exclusive: crossings at 2 and 5 toggle corners 3 and 4. The upper
            // limit is width itself, because a row has width + 1 corners.
            const int from = std::max(0, static_cast<int>(std::floor(crossings[i])) + 1);
            const int to = std::min(width, static_cast<int>(std::ceil(crossings[i + 1])) - 1);
            for (int x = from; x <= to; ++x)
                grid.Toggle(x, y);
        }
    }
    // This must follow the toggling, which may have flipped contour corners lying between two
    // crossings. Clearing them also removes the start corner, so FindFirst cannot return the same
    // contour again.
    for (const Vector2f& p : points)
        grid.Clear(static_cast<int>(p.x), static_cast<int>(p.y));
}

float Cross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// The unit right-hand perpendicular of the edge from a to b; zero when short.
Vector2f EdgeNormal(const Vector2f& a, const Vector2f& b)
{
    Vector2f n(-(a.y - b.y), a.x - b.x);
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    return length < 1e-5f ? Vector2f(0.0f, 0.0f) : Vector2f(n.x / length, n.y / length);
}

// The normalised sum of both edge normals, so the point moves along the bisector of its corner. If
// the outline folds straight back the normals cancel, the result is zero and the point stays where
// it is.
Vector2f PointNormal(const Vector2f& previous, const Vector2f& current, const Vector2f& next)
{
    const Vector2f a = EdgeNormal(previous, current);
    const Vector2f b = EdgeNormal(current, next);
    Vector2f sum(a.x + b.x, a.y + b.y);
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    return length < 1e-5f ? Vector2f(0.0f, 0.0f) : Vector2f(sum.x / length, sum.y / length);
}

// Keeps, between points first and last (indices into a cyclic contour,
// last > first unwrapped), the points a chord cannot stand for.
void Subdivide(const std::vector<Vector2f>& points, size_t first, size_t last, std::vector<Vector2f>& kept)
{
    const size_t n = points.size();
    const Vector2f& a = points[first % n];
    const Vector2f& b = points[last % n];
    const Vector2f chord(b.x - a.x, b.y - a.y);
    float best = -1.0f;
    size_t bestIndex = last;
    // The last point is included with distance 0, so a span with nothing in between still finds a
    // best index and ends the recursion.
    for (size_t i = first + 1; i <= last; ++i)
    {
        const Vector2f& p = points[i % n];
        const float distance = std::fabs(Cross(chord, Vector2f(p.x - a.x, p.y - a.y)));
        if (distance > best)
        {
            best = distance;
            bestIndex = i;
        }
    }
    // The cross product divided by the chord's longer axis is the offset measured along the
    // shorter axis, so this allows half a pixel. With chord (4, 1) and point (2, 0) the cross
    // product is 2, the limit is 0.5 * 4 = 2, and the point is dropped.
    if (best <= 0.5f * std::max(std::fabs(chord.x), std::fabs(chord.y)) || bestIndex == last)
    {
        // Only the end of a span is stored. Its first point was stored as the end of the span
        // before it, so neighbouring spans do not repeat a point.
        kept.push_back(b);
        return;
    }
    Subdivide(points, first, bestIndex, kept);
    Subdivide(points, bestIndex, last, kept);
}

// Corners where the step directions turn, then the points between them that
// a straight chord would misplace.
std::vector<Vector2f> ReduceCorners(const std::vector<Vector2f>& points)
{
    const size_t n = points.size();
    std::vector<size_t> corners;
    int runFirst = kNoDirection;
    int seen[3] = {kNoDirection, kNoDirection, kNoDirection};
    int seenCount = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % n];
        const int direction = StepDirection(static_cast<int>(b.x - a.x), static_cast<int>(b.y - a.y));
        if (runFirst == kNoDirection)
        {
            runFirst = direction;
            seen[0] = direction;
            seenCount = 1;
            continue;
        }
        // A straight line drawn in unit steps uses at most two directions, 45 degrees apart. A
        // step that is further off, or that would be a third direction, ends the run and makes its
        // starting point a corner.
        const bool near = direction == runFirst || direction == ((runFirst + 1) & 7) || direction == ((runFirst + 7) & 7);
        const bool known = std::find(seen, seen + seenCount, direction) != seen + seenCount;
        if (near && (known || seenCount < 2))
        {
            if (!known)
                seen[seenCount++] = direction;
            continue;
        }
        corners.push_back(i);
        runFirst = kNoDirection;
        seenCount = 0;
    }
    std::vector<Vector2f> kept;
    for (size_t c = 0; c < corners.size(); ++c)
    {
        const size_t first = corners[c];
        size_t last = corners[(c + 1) % corners.size()];
        // Unwraps the span that passes the end of the list: with 20 points and corners 3 and 15
        // the spans are 3 to 15 and 15 to 23. A single corner gives a span around the whole
        // contour.
        if (last <= first)
            last += n;
        Subdivide(points, first, last, kept);
    }
    return kept;
}

bool SharesEndpoint(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& d)
{
    return a == c || a == d || b == c || b == d;
}

// Distance from p to the segment a-b.
float SegmentDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    // Clamping measures to the segment, not to its endless line. The point (5, 0) is 2 away from
    // the segment (0, 0) to (3, 0), so RemoveCollinearPoints keeps such a spike.
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

constexpr float kCollinearDistance = 1e-4f;
} // namespace

OutlinePath::OutlinePath(const std::vector<Vector2f>& contour, int width, int height, char kind, float area, float offsetDistance)
    : m_Kind(kind), m_Area(area)
{
    // Fewer than three points have no turns to reduce and are taken as they are.
    std::vector<Vector2f> reduced = contour.size() < 3 ? contour : ReduceCorners(contour);
    m_Points.resize(reduced.size());
    for (size_t i = 0; i < reduced.size(); ++i)
    {
        m_Points[i].x = reduced[i].x;
        m_Points[i].y = reduced[i].y;
    }
    // All normals are computed before any point moves. Moving points in this loop would feed
    // shifted neighbours into the normals that follow.
    for (size_t i = 0; i < m_Points.size() && m_Points.size() >= 2; ++i)
        RefreshNormalAndConvexity(i);
    m_MinX = m_MinY = std::numeric_limits<float>::max();
    m_MaxX = m_MaxY = -std::numeric_limits<float>::max();
    for (Point& p : m_Points)
    {
        p.x += p.nx * offsetDistance;
        p.y += p.ny * offsetDistance;
        m_MinX = std::min(m_MinX, p.x);
        m_MinY = std::min(m_MinY, p.y);
        m_MaxX = std::max(m_MaxX, p.x);
        m_MaxY = std::max(m_MaxY, p.y);
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The box of the offset outline, limited to the image. ClipToBounds later cuts outer outlines
    // back to it, because simplification can push points outwards.
    m_MinX = std::clamp(m_MinX, 0.0f, w);
    m_MaxX = std::clamp(m_MaxX, 0.0f, w);
    m_MinY = std::clamp(m_MinY, 0.0f, h);
    m_MaxY = std::clamp(m_MaxY, 0.0f, h);
    // Simplify starts from this copy, so it can run again with another detail without building on
    // an earlier result.
    m_Saved = m_Points;
}

// Adding n before the second remainder handles negative indices: with n = 5, -2 becomes 3.
size_t OutlinePath::Wrap(ptrdiff_t i) const
{
    const ptrdiff_t n = static_cast<ptrdiff_t>(m_Points.size());
    return static_cast<size_t>(((i % n) + n) % n);
}

void OutlinePath::RefreshNormalAndConvexity(size_t i)
{
    const ptrdiff_t s = static_cast<ptrdiff_t>(i);
    const Vector2f previous = Pos(Wrap(s - 1)), current = Pos(i), next = Pos(Wrap(s + 1));
    const Vector2f normal = PointNormal(previous, current, next);
    Point& p = m_Points[i];
    p.nx = normal.x;
    p.ny = normal.y;
    const float cross = Cross(Vector2f(next.x - previous.x, next.y - previous.y), Vector2f(current.x - previous.x, current.y - previous.y));
    // Positive means the point lies left of the line from previous to next, which is the solid
    // side, so it is a dent: (2, 1) between (0, 0) and (4, 0) gives 4. Dropping a dent only adds
    // area. Points on the right are bulges, and dropping one would cut into the shape.
    bool convex = cross > 0.0f;
    // A point exactly on the line has no side, so the direction of travel decides: upwards or
    // straight left counts as a dent.
    if (cross == 0.0f)
        convex = (previous.y - next.y) == 0.0f ? (next.x - previous.x) < 0.0f : (previous.y - next.y) < 0.0f;
    p.convexity = convex ? 1 : -1;
}

// The cost is twice the area that removing the point would add, and -1 bars the removal. It reads
// the neighbours' normals, so those must be refreshed first.
void OutlinePath::RefreshCost(size_t i)
{
    const ptrdiff_t s = static_cast<ptrdiff_t>(i);
    Point& point = m_Points[i];
    const Vector2f q = Pos(i);
    const Point& previous = m_Points[Wrap(s - 1)];
    const Point& next = m_Points[Wrap(s + 1)];
    const Vector2f P(previous.x, previous.y), N(next.x, next.y);
    point.displacement = 0.0f;
    if (point.convexity > 0)
    {
        const float cross = Cross(Vector2f(N.x - P.x, N.y - P.y), Vector2f(q.x - P.x, q.y - P.y));
        point.cost = cross < 0.0f ? -1.0f : cross;
        return;
    }
    point.cost = -1.0f;
    const float a1 = previous.nx, b1 = previous.ny, a2 = next.nx, b2 = next.ny;
    const float dot = a1 * a2 + b1 * b2;
    // The neighbours of a bulge can take over only if their normals differ by less than 90 degrees
    // and are not parallel. A zero normal gives dot 0 and is refused here as well.
    if (dot < 0.0f || CompareApproximatelyULP(dot, 0.0f, 10) || CompareApproximatelyULP(dot, 1.0f, 10))
        return;
    // To replace a bulge q, P and N both slide by J along their normals until the line between
    // them passes through q, which gives F * J^2 - G * J + H = 0. For P (0, 0), q (2, -1), N (4,
    // 0) and normals (-0.6, -0.8) and (0.6, -0.8), F is -0.96, G is 2 and H is 4, so J is 1.25.
    const float F = b1 * a2 - b2 * a1;
    const float G = b1 * (P.x - N.x) - (P.y - N.y) * a1 + ((a2 - a1) * (q.y - P.y) - (b2 - b1) * (q.x - P.x));
    const float H = (P.x - N.x) * (q.y - P.y) - (P.y - N.y) * (q.x - P.x);
    float J = 0.0f;
    // With F near zero the equation is linear, and dividing by 2 * F would blow up.
    if (std::fabs(F) < 1e-5f)
    {
        if (std::fabs(G) <= 1e-5f)
            return;
        J = H / G;
    }
    else
    {
        const float D = G * G - 4.0f * F * H;
        if (D < 0.0f)
            return;
        const float root = std::sqrt(D);
        const float r1 = (G + root) / (2.0f * F), r2 = (G - root) / (2.0f * F);
        // The smallest outward move wins. If the roots are not both positive the larger one is
        // taken, and the test below refuses it when it is negative or NaN.
        J = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(J >= 0.0f))
        return;
    const Vector2f P2 = Pos(Wrap(s - 2)), N2 = Pos(Wrap(s + 2));
    const Vector2f Pm(P.x + J * a1, P.y + J * b1), Nm(N.x + J * a2, N.y + J * b2);
    // Twice the signed areas of four triangles: one on each side between q and the moved
    // neighbour, and one on each side where the edge to P2 or N2 swings. The scale matches the
    // cross product used for dents, so both kinds can be compared.
    point.cost = (N.y - q.y) * (Nm.x - q.x) - (q.x - N.x) * (q.y - Nm.y) + (q.x - Pm.x) * (P.y - Pm.y) - (Pm.x - P.x) * (Pm.y - q.y) +
                 (Pm.x - P2.x) * (P.y - P2.y) - (P2.x - P.x) * (P2.y - Pm.y) + (N.y - Nm.y) * (N2.x - Nm.x) - (Nm.x - N.x) * (Nm.y - N2.y);
    point.displacement = J;
}

bool OutlinePath::SegmentIntersectsOutline(const Vector2f& a, const Vector2f& b) const
{
    const size_t n = m_Points.size();
    const Vector2f direction(b.x - a.x, b.y - a.y);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f c = Pos(i), d = Pos((i + 1) % n);
        // Edges that meet the new segment at a shared end touch it by design and must not count as
        // a crossing. The comparison is exact, so it works for copied coordinates.
        if (SharesEndpoint(a, b, c, d))
            continue;
        const Vector2f edge(d.x - c.x, d.y - c.y);
        const float cross = Cross(direction, edge);
        if (std::fabs(cross) < 1e-5f)
            continue;
        const double denominator = static_cast<double>(direction.x) * edge.y - static_cast<double>(direction.y) * edge.x;
        const double ex = static_cast<double>(c.x) - a.x, ey = static_cast<double>(c.y) - a.y;
        const double t = (ex * edge.y - ey * edge.x) / denominator;
        const double u = (ex * direction.y - ey * direction.x) / denominator;
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
            return true;
    }
    return false;
}

bool OutlinePath::RemoveCheapestPoint()
{
    const size_t n = m_Points.size();
    // At least four points are left, however much detail is given up.
    if (n < 5)
        return false;
    // A candidate whose new edges would cross the outline gets cost -1 and the next cheapest is
    // tried. Every failed attempt bars one more point, so n attempts are enough.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t best = n;
        float bestValue = std::numeric_limits<float>::max();
        for (size_t i = 0; i < n; ++i)
        {
            const Point& p = m_Points[i];
            // error holds the costs of earlier removals next to this point. A point with cost 2
            // and error 3 therefore loses to one with cost 4 and error 0, which spreads the loss
            // around the outline.
            if (p.cost >= 0.0f && (best == n || p.cost + p.error < bestValue))
            {
                best = i;
                bestValue = p.cost + p.error;
            }
        }
        if (best == n)
            return false;
        const ptrdiff_t s = static_cast<ptrdiff_t>(best);
        Point& candidate = m_Points[best];
        Point& previous = m_Points[Wrap(s - 1)];
        Point& next = m_Points[Wrap(s + 1)];
        const Vector2f P(previous.x, previous.y), N(next.x, next.y);
        if (candidate.convexity < 0)
        {
            const float J = candidate.displacement;
            const Vector2f Pm(P.x + J * previous.nx, P.y + J * previous.ny), Nm(N.x + J * next.nx, N.y + J * next.ny);
            if (SegmentIntersectsOutline(Pos(Wrap(s - 2)), Pm) || SegmentIntersectsOutline(Pm, Nm) ||
                SegmentIntersectsOutline(Nm, Pos(Wrap(s + 2))))
            {
                candidate.cost = -1.0f;
                continue;
            }
            previous.x = Pm.x;
            previous.y = Pm.y;
            next.x = Nm.x;
            next.y = Nm.y;
            m_Refresh.insert(m_Refresh.end(), {Wrap(s - 2), Wrap(s - 1), Wrap(s + 1), Wrap(s + 2)});
        }
        else
        {
            if (SegmentIntersectsOutline(P, N))
            {
                candidate.cost = -1.0f;
                continue;
            }
            // The preceding point's outgoing edge changes too.
            m_Refresh.insert(m_Refresh.end(), {Wrap(s - 1), best, Wrap(s + 1)});
        }
        // These references point into m_Points, so both neighbours must be updated before the
        // erase moves the elements.
        previous.error += candidate.cost;
        next.error += candidate.cost;
        m_Points.erase(m_Points.begin() + s);
        // The indices were collected before the erase, so those past the removed point move down
        // by one: with best = 3, the list 1, 2, 4, 5 becomes 1, 2, 3, 4.
        for (size_t& index : m_Refresh)
            if (index > best)
                --index;
        return true;
    }
    return false;
}

void OutlinePath::Simplify(float detail)
{
    m_Points = m_Saved;
    m_Refresh.clear();
    const size_t n = m_Points.size();
    if (n > 4)
    {
        // detail is the share of points to give up: 40 points at 0.75 aim for 10. The target is
        // not a promise, since the loop also ends when no point can be removed.
        const size_t target = std::max<size_t>(5, static_cast<size_t>((1.0f - std::min(detail, 1.0f)) * static_cast<float>(n)));
        for (size_t i = 0; i < n; ++i)
            m_Refresh.push_back(i);
        while (true)
        {
            // Two separate passes, because RefreshCost reads the normals of neighbours that may be
            // later in the list. The first round covers all points, later rounds just those around
            // the last removal.
            for (size_t i : m_Refresh)
                RefreshNormalAndConvexity(i);
            for (size_t i : m_Refresh)
                RefreshCost(i);
            m_Refresh.clear();
            if (!RemoveCheapestPoint() || m_Points.size() <= target)
                break;
        }
        m_Refresh.clear();
    }
    if (m_Kind == '+')
        ClipToBounds();
}

void OutlinePath::ClipToBounds()
{
    // x >= min x, x <= max x, y >= min y, y <= max y.
    const auto clip = [this](int axis, float bound, bool keepAbove)
    {
        std::vector<Point> output;
        const size_t n = m_Points.size();
        const auto inside = [&](const Point& p) { return keepAbove ? (axis == 0 ? p.x : p.y) >= bound : (axis == 0 ? p.x : p.y) <= bound; };
        for (size_t i = 0; i < n; ++i)
        {
            const Point& current = m_Points[i];
            const Point& previous = m_Points[(i + n - 1) % n];
            const bool currentIn = inside(current), previousIn = inside(previous);
            // The two points lie on different sides of the bound, so b - a is not zero. The
            // crossing is stored before the current point to keep the order around the outline.
            if (currentIn != previousIn)
            {
                const float a = axis == 0 ? previous.x : previous.y;
                const float b = axis == 0 ? current.x : current.y;
                const float t = (bound - a) / (b - a);
                Point crossing = previous;
                crossing.x = previous.x + t * (current.x - previous.x);
                crossing.y = previous.y + t * (current.y - previous.y);
                output.push_back(crossing);
            }
            if (currentIn)
                output.push_back(current);
        }
        m_Points.swap(output);
    };
    clip(0, m_MinX, true);
    clip(0, m_MaxX, false);
    clip(1, m_MinY, true);
    clip(1, m_MaxY, false);
}

// Halves go up, also below zero: 2.5 becomes 3 and -0.5 becomes 0.
void OutlinePath::Round()
{
    for (Point& p : m_Points)
    {
        p.x = std::floor(p.x + 0.5f);
        p.y = std::floor(p.y + 0.5f);
    }
}

void OutlineTracer::Trace(const ColorRGBA32* image, int w, int h, int alphaTolerance, bool holeDetection, uint32_t extrusion,
                          int simplificationMode, float detail, float offsetDistance, std::vector<std::vector<Vector2f>>& paths,
                          std::vector<float>* areas)
{
    paths.clear();
    if (areas != nullptr)
        areas->clear();
    if (w <= 0 || h <= 0)
        return;
    const std::vector<uint8_t> solid = SolidPixels(image, w, h, alphaTolerance, extrusion);
    CornerGrid reference(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (solid[static_cast<size_t>(y) * w + x] != 0)
            {
                reference.Set(x, y);
                reference.Set(x + 1, y);
                reference.Set(x, y + 1);
                reference.Set(x + 1, y + 1);
            }
    // Erasing alters only this copy. The untouched reference still tells whether a corner belonged
    // to the solid area, which decides the kind of each contour.
    CornerGrid working = reference;
    // A walk visits each corner at most a few times; the bound only guards
    // against a walk that never returns to its start.
    const size_t maxSteps = 4 * static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1) + 8;
    std::vector<OutlinePath> outlines;
    double total = 0.0;
    size_t cursor = 0;
    int sx = 0, sy = 0;
    while (working.FindFirst(cursor, sx, sy))
    {
        Contour contour;
        // Erasing an outer contour inverts what is inside it, so the clear corners of a hole
        // become set and are found by the same search. An island within a hole is inverted twice
        // and turns up as '+' again.
        contour.kind = reference.Get(sx, sy) ? '+' : '-';
        TraceContour(working, sx, sy, maxSteps, contour);
        EraseContour(working, contour.points, w);
        // Small contours are dropped only after they are erased, otherwise the search would find
        // them again. A square hole of 4 x 4 pixels has 3 x 3 clear corners and area 4, so it
        // passes; one of 3 x 3 pixels has area 1 and does not.
        if (std::fabs(contour.area) < 4.0f)
            continue;
        // Makes outer contours counter-clockwise and holes clockwise. The offset and the dent test
        // in OutlinePath both rely on solid being to the left. The sign of the area is needed
        // here, so it is dropped afterwards.
        if ((contour.kind == '+' && contour.area < 0.0f) || (contour.kind == '-' && contour.area > 0.0f))
            std::reverse(contour.points.begin(), contour.points.end());
        contour.area = std::fabs(contour.area);
        // With automatic detail, holes smaller than a quarter of the region are left out even when
        // hole detection is on.
        if (contour.kind == '-' &&
            (!holeDetection || (detail < 0.0f && contour.area < static_cast<float>(w) * static_cast<float>(h) * 0.25f)))
            continue;
        outlines.emplace_back(contour.points, w, h, contour.kind, contour.area, offsetDistance);
        total += contour.kind == '+' ? contour.area : -contour.area;
    }
    // A negative detail is derived from the mean area per triangle, where an outline of n points
    // counts as n - 2 triangles and a hole as 2. A mean of 1000 gives about 1 - 0.407 = 0.593, and
    // larger means give less simplification. All outlines must be collected first, as they share
    // this one value.
    if (detail < 0.0f)
    {
        double sum = 0.0;
        for (const OutlinePath& outline : outlines)
            sum += outline.GetKind() == '-' ? 2.0 : static_cast<double>(outline.GetSavedCount()) - 2.0;
        const float k = 0.00040690103f;
        detail = sum > 0.0 ? std::clamp(1.0f - k * static_cast<float>(total / sum), 0.0f, 1.0f) : 0.0f;
    }
    static_cast<void>(simplificationMode);
    paths.resize(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i)
    {
        outlines[i].Simplify(detail);
        outlines[i].Round();
        if (areas != nullptr)
            areas->push_back(outlines[i].GetArea());
        for (const OutlinePath::Point& p : outlines[i].GetPoints())
            paths[i].push_back(Vector2f(p.x, p.y));
    }
}

void RemoveCollinearPoints(std::vector<Vector2f>& points)
{
    // The index stays put after an erase, so the next point is tested against the same
    // predecessor. This loop leaves out the first and last points, whose neighbours lie across the
    // seam, and the two loops below handle them.
    for (size_t i = 1; i + 1 < points.size() && points.size() >= 3;)
    {
        if (SegmentDistance(points[i], points[i - 1], points[i + 1]) <= kCollinearDistance)
            points.erase(points.begin() + static_cast<ptrdiff_t>(i));
        else
            ++i;
    }
    while (points.size() >= 3 && SegmentDistance(points.front(), points.back(), points[1]) <= kCollinearDistance)
        points.erase(points.begin());
    while (points.size() >= 3 && SegmentDistance(points.back(), points[points.size() - 2], points.front()) <= kCollinearDistance)
        points.pop_back();
}

namespace
{
// Undirected edges of a triangle list with their counts, open addressing
// over a power-of-two table kept under half full.
class EdgeTable
{
public:
    // The ends keep the order of the first Add, although lookups ignore it. An edge with count 1
    // therefore still has the direction of its only triangle. A count of 0 marks a free slot.
    struct Entry
    {
        uint16_t a = 0;
        uint16_t b = 0;
        uint32_t count = 0;
    };

    EdgeTable() : m_Entries(32) {}

    void Add(uint16_t a, uint16_t b)
    {
        // Growing comes before Find, because it would invalidate the reference Find returns. The
        // first growth, from 32 to 64 slots, happens with 15 edges stored.
        if ((m_Size + 1) * 2 >= m_Entries.size())
            Grow();
        Entry& entry = Find(a, b);
        if (entry.count == 0)
        {
            entry.a = a;
            entry.b = b;
            ++m_Size;
        }
        ++entry.count;
    }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    // Larger index in the low half, smaller in the high half, so both directions of an edge start
    // at the same slot.
    static uint32_t Hash(uint16_t a, uint16_t b) { return std::max<uint32_t>(a, b) | (std::min<uint32_t>(a, b) << 16); }
    Entry& Find(uint16_t a, uint16_t b)
    {
        const size_t mask = m_Entries.size() - 1;
        size_t index = Hash(a, b) & mask;
        // The steps grow by one each time, which reaches every slot of a power-of-two table. With
        // more than half of the slots free, the loop is sure to end.
        for (size_t k = 1;; ++k)
        {
            Entry& entry = m_Entries[index];
            if (entry.count == 0 || (entry.a == a && entry.b == b) || (entry.a == b && entry.b == a))
                return entry;
            index = (index + k) & mask;
        }
    }
    void Grow()
    {
        std::vector<Entry> old;
        old.swap(m_Entries);
        m_Entries.resize(old.size() * 2);
        for (const Entry& entry : old)
            if (entry.count != 0)
                Find(entry.a, entry.b) = entry;
    }

    std::vector<Entry> m_Entries;
    size_t m_Size = 0;
};
} // namespace

void GetSpriteMeshOutline(const dynamic_array<uint16_t>& indices, const dynamic_array<SpriteVertex>& vertices, SpriteOutlinePath& path)
{
    path.clear();
    EdgeTable table;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        table.Add(indices[t], indices[t + 1]);
        table.Add(indices[t + 1], indices[t + 2]);
        table.Add(indices[t + 2], indices[t]);
    }
    std::vector<EdgeTable::Entry> edges;
    // An edge used by one triangle lies on the border. The quad 0, 1, 2, 0, 2, 3 uses edge 0-2
    // twice and keeps 0-1, 1-2, 2-3 and 3-0. Edges match by index, so vertices that merely share a
    // position do not join triangles.
    for (const EdgeTable::Entry& entry : table.GetEntries())
        if (entry.count == 1)
            edges.push_back(entry);
    // Chains the edges by swapping in the one that starts where the previous one ended. When a
    // loop closes and none fits, the next edge in place begins another loop, and all loops end up
    // in the same path.
    for (size_t i = 1; i < edges.size(); ++i)
        for (size_t j = i; j < edges.size(); ++j)
            if (edges[j].a == edges[i - 1].b)
            {
                std::swap(edges[i], edges[j]);
                break;
            }
    for (const EdgeTable::Entry& edge : edges)
    {
        // A vertex index past the array stands for nothing; skip it.
        if (edge.a < vertices.size())
            path.push_back(Vector2f(vertices[edge.a].pos.x, vertices[edge.a].pos.y));
    }
}

// Returns true when there is nothing to trace. The outputs are written only once the rectangle
// passes the range check. A rectangle from 10.25 with width 20 covers pixels 10 up to, but not
// including, 31.
bool GetSpritePixelBounds(int W, int H, const Rectf& rect, int& x0, int& y0, int& x1, int& y1)
{
    const double fx0 = std::floor(static_cast<double>(rect.x)), fy0 = std::floor(static_cast<double>(rect.y));
    const double fx1 = std::ceil(static_cast<double>(rect.x) + rect.width), fy1 = std::ceil(static_cast<double>(rect.y) + rect.height);
    // NaN fails every comparison below: refuse it like an outside rect.
    if (!(fx0 >= 0.0 && fy0 >= 0.0 && fx1 <= W + 1.0 && fy1 <= H + 1.0))
        return true;
    x0 = static_cast<int>(fx0);
    y0 = static_cast<int>(fy0);
    x1 = std::min(static_cast<int>(fx1), W);
    y1 = std::min(static_cast<int>(fy1), H);
    // An empty or negative rectangle gives nothing to trace.
    return x1 <= x0 || y1 <= y0;
}

bool GenerateOutlineFromTexture(int32_t textureID, const Rectf& rect, const Vector2f& offset, int alphaTolerance, bool holeDetection,
                                uint32_t extrusion, int simplificationMode, bool useExistingPaths, float pixelsPerUnit, float detail,
                                SpriteOutlinePaths& paths)
{
    static_cast<void>(pixelsPerUnit);
    Texture2D* texture = PPtr<Texture2D>(textureID);
    if (texture == nullptr)
        return false;
    const int W = texture->GetDataWidth(), H = texture->GetDataHeight();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The only case that returns true, and it leaves paths as they were. A missing texture, a
    // failed read and a finished outline all return false.
    if (GetSpritePixelBounds(W, H, rect, x0, y0, x1, y1))
        return true;
    const int w = x1 - x0, h = y1 - y0;
    // The shift from the region's corner to the sprite's origin. For a 64 x 32 rectangle at whole
    // pixels with no offset it is (32, 16), so the region's corner ends up at (-32, -16).
    const float px = static_cast<float>(w) * 0.5f + offset.x - (rect.x - static_cast<float>(x0));
    const float py = static_cast<float>(h) * 0.5f + offset.y - (rect.y - static_cast<float>(y0));

    std::vector<std::vector<Vector2f>> traced;
    // Paths passed in are used instead of tracing, and the pixels are not read. They are copied
    // first, because paths is cleared before it is refilled, and they get the same shift as traced
    // points.
    if (useExistingPaths && !paths.empty())
    {
        for (const SpriteOutlinePath& path : paths)
            traced.emplace_back(path.begin(), path.end());
    }
    else
    {
        const size_t count = static_cast<size_t>(W) * static_cast<size_t>(H);
        std::vector<ColorRGBA32> whole(count);
        if (!texture->GetPixels32(0, whole.data(), static_cast<int32_t>(std::min<size_t>(count, INT32_MAX))))
        {
            ErrorStringObject(
                "Sprite outline generation failed - could not read texture pixel data. Did you forget to make the texture readable?",
                texture->GetInstanceID());
            paths.clear();
            return false;
        }
        std::vector<ColorRGBA32> region(static_cast<size_t>(w) * static_cast<size_t>(h));
        // Packs the rows of the region tightly, since Trace expects a row length of w and not the
        // texture's W.
        for (int y = 0; y < h; ++y)
            std::memcpy(&region[static_cast<size_t>(y) * w], &whole[static_cast<size_t>(y0 + y) * W + x0],
                        static_cast<size_t>(w) * sizeof(ColorRGBA32));
        // Frees the copy of the full texture before tracing starts; clear() would keep the memory.
        std::vector<ColorRGBA32>().swap(whole);
        const uint32_t clamped = extrusion == 0 ? 1 : std::min<uint32_t>(extrusion, 32);
        // The caller's detail grows with precision, while Trace wants the share of points to give
        // up: 0.25 becomes 0.75. Negative values pass through and select the automatic detail.
        const float tracerDetail = detail >= 0.0f ? 1.0f - std::min(detail, 1.0f) : detail;
        OutlineTracer::Trace(region.data(), w, h, alphaTolerance, holeDetection, clamped, simplificationMode, tracerDetail, 1.0f, traced);
    }
    paths.clear();
    paths.resize(traced.size());
    for (size_t i = 0; i < traced.size(); ++i)
    {
        RemoveCollinearPoints(traced[i]);
        for (const Vector2f& p : traced[i])
            paths[i].push_back(Vector2f(p.x - px, p.y - py));
    }
    return false;
}

void Sprite::GenerateOutline(int alphaTolerance, bool holeDetection, SpriteOutlinePaths& paths, int extrusion, float detail)
{
    if (m_IsPolygon)
    {
        paths.clear();
        paths.resize(1);
        SharedSpriteRenderData& shared = m_RD.GetShared();
        // Holds a reference for as long as the index and vertex arrays are being read.
        shared.AddRef();
        GetSpriteMeshOutline(shared.indices, shared.vertices, paths[0]);
        shared.Release();
        return;
    }
    // A negative extrusion means the sprite's own setting.
    const uint32_t extrude = extrusion < 0 ? m_Extrude : static_cast<uint32_t>(extrusion);
    GenerateOutlineFromTexture(m_RD.texture.instanceID, m_Rect, m_Offset, alphaTolerance, holeDetection, extrude, 1, true, m_PixelsToUnits,
                               detail, paths);
    // Traced points are in pixels and need this scale. The mesh route returned earlier and hands
    // back vertex positions unscaled.
    const float scale = 1.0f / m_PixelsToUnits;
    for (SpriteOutlinePath& path : paths)
        for (Vector2f& p : path)
            p = Vector2f(p.x * scale, p.y * scale);
}
