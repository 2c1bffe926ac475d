#include "Runtime/Renderers/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Math/Simd4.h"
#include "Runtime/Renderers/LineParameters.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kMinDirectionSquared = 0.000001f;
constexpr float kMaxMiterSquared = 16.0f;

// r (6.283185 - 41.34166 r^2 + ...) for r the distance of a quarter turn
// from the nearest whole turn.
float TurnPolynomial(float turns)
{
    // Rounded half away from zero; ties are a quarter turn off either way.
    const float nearest = static_cast<float>(static_cast<int64_t>(turns + (turns >= 0.0f ? 0.5f : -0.5f)));
    const float r = 0.25f - std::fabs(turns - nearest);
    const float r2 = r * r;
    return r * (6.283185f + r2 * (-41.34166f + r2 * (81.60182f + r2 * (-76.56862f + r2 * 39.657032f))));
}

// TurnPolynomial for |turns| below 2^30 (or not a number), where rounding
// through 32 bits is the same as through 64: loops of it vectorise.
inline float SmallTurnPolynomial(float turns)
{
    const float nearest = static_cast<float>(static_cast<int32_t>(turns + (turns >= 0.0f ? 0.5f : -0.5f)));
    const float r = 0.25f - std::fabs(turns - nearest);
    const float r2 = r * r;
    return r * (6.283185f + r2 * (-41.34166f + r2 * (81.60182f + r2 * (-76.56862f + r2 * 39.657032f))));
}

float AtanPolynomial(float x)
{
    const float x2 = x * x;
    return x *
           (0.99999946f +
            x2 * (-0.3332646f + x2 * (0.19881524f + x2 * (-0.13487266f + x2 * (0.08387136f + x2 * (-0.037013143f + x2 * 0.007862508f))))));
}

inline float FastSin(float angle)
{
    return TurnPolynomial(angle * (1.0f / (2.0f * kPi)) - 0.25f);
}

inline float FastCos(float angle)
{
    return TurnPolynomial(angle * (1.0f / (2.0f * kPi)));
}

Vector2f Rotate(const Vector2f& p, float angle)
{
    const float c = FastCos(angle), s = FastSin(angle);
    return Vector2f(p.x * c - p.y * s, p.x * s + p.y * c);
}

Vector2f Normalized2(const Vector2f& p)
{
    const float lengthSquared = p.x * p.x + p.y * p.y;
    if (lengthSquared <= 0.0f)
        return Vector2f(0.0f, 0.0f);
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return Vector2f(p.x * inverse, p.y * inverse);
}

float LengthSquared(const Vector3f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float SignedAtLeast(float value, float minimum)
{
    return std::copysign(std::max(std::fabs(value), minimum), value);
}

float ClampSlope(float slope)
{
    return std::isnan(slope) ? 0.0f : std::clamp(slope, -100000.0f, 100000.0f);
}

// The affine part of m applied to p, inline: the builder's hot path.
Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

// Cosine and sine of a zero turn as the rotations compute them, for the
// first step of every cap and corner.
const float kCosZero = FastCos(0.0f);
const float kSinZero = FastSin(0.0f);

Vector2f RotateByZero(const Vector2f& p)
{
    return Vector2f(p.x * kCosZero - p.y * kSinZero, p.x * kSinZero + p.y * kCosZero);
}

// Rotate(p, k * step); a zero step of a finite step is the same rotation
// (a turn of -0 rounds as one of 0).
Vector2f RotateStep(const Vector2f& p, int k, float step)
{
    return k == 0 && std::isfinite(step) ? RotateByZero(p) : Rotate(p, static_cast<float>(k) * step);
}

// Writes vertices through the world matrix, its columns held in registers:
// each row's multiplies and adds as TransformPoint's, a row to a lane.
class StripWriter
{
public:
    StripWriter(LineVertex* output, const Matrix4x4f& worldSpace) : m_Output(output)
    {
        const float* m = worldSpace.GetPtr();
        for (int column = 0; column < 4; ++column)
            m_Columns[column] = Simd4::Load(m + 4 * column);
    }

    Vector3f Transform(float x, float y, float z) const
    {
        const Simd4::Float4 sum =
            Simd4::Add(Simd4::Add(Simd4::Add(Simd4::Mul(m_Columns[0], Simd4::Splat(x)), Simd4::Mul(m_Columns[1], Simd4::Splat(y))),
                                  Simd4::Mul(m_Columns[2], Simd4::Splat(z))),
                       m_Columns[3]);
        float lanes[4];
        Simd4::Store(lanes, sum);
        return Vector3f(lanes[0], lanes[1], lanes[2]);
    }
    Vector3f Transform(const Vector3f& q, const Vector2f& offset) const { return Transform(q.x + offset.x, q.y + offset.y, q.z); }

    void Add(const Vector3f& position, uint32_t color, float u, float v)
    {
        LineVertex& vertex = m_Output[m_Count++];
        vertex.position = position;
        vertex.color = color;
        vertex.u = u;
        vertex.v = v;
    }
    void Add(const Vector3f& q, const Vector2f& offset, uint32_t color, float u, float v) { Add(Transform(q, offset), color, u, v); }
    size_t GetCount() const { return m_Count; }

private:
    LineVertex* m_Output;
    Simd4::Float4 m_Columns[4];
    size_t m_Count = 0;
};

// Half a turn about the end point q, from the side +perpendicular round to
// -perpendicular.
void EmitRoundCap(StripWriter& writer, const Vector3f& q, const Vector2f& perpendicular, float half, int cap, bool end, uint32_t color,
                  float u)
{
    const bool forward = end == (q.z > 0.0f);
    const float step = (forward ? kPi : -kPi) / static_cast<float>(cap + 1);
    const Vector3f centre = writer.Transform(q, Vector2f(0.0f, 0.0f));
    for (int k = 0; k <= cap + 1; ++k)
    {
        const Vector2f rim = RotateStep(perpendicular, k, step);
        const float v = static_cast<float>(k) / static_cast<float>(cap + 1);
        if (forward)
        {
            writer.Add(q, Vector2f(rim.x * half, rim.y * half), color, u, v);
            writer.Add(centre, color, u, 0.5f);
        }
        else
        {
            writer.Add(centre, color, u, 0.5f);
            writer.Add(q, Vector2f(rim.x * half, rim.y * half), color, u, v);
        }
    }
}
} // namespace

float LineSin(float angle)
{
    return FastSin(angle);
}

float LineCos(float angle)
{
    return FastCos(angle);
}

float LineAtan2(float y, float x)
{
    if (x == 0.0f && y == 0.0f)
        return 0.0f;
    const float ratio = y / x;
    float angle = std::fabs(ratio) > 1.0f ? std::copysign(kPi * 0.5f, ratio) - AtanPolynomial(1.0f / ratio) : AtanPolynomial(ratio);
    if (x < 0.0f)
        angle += y >= 0.0f ? kPi : -kPi;
    return angle;
}

size_t LineGeometryVertexCount(size_t pointCount, int32_t numCornerVertices, int32_t numCapVertices)
{
    if (pointCount < 2)
        return 0;
    const size_t corner = static_cast<size_t>(std::max(numCornerVertices, 0));
    size_t count = 2 * pointCount + 2 * (pointCount - 2) * corner;
    if (numCapVertices >= 1)
        count += 4 * static_cast<size_t>(numCapVertices) + 8;
    return count;
}

Vector2f ComputeMiterOffset(const Vector2f& a, const Vector2f& b)
{
    const float ka = ClampSlope(a.x / -a.y);
    const float kb = ClampSlope(-b.x / b.y);
    if (std::fabs(ka - kb) < 0.00001f)
        return a;
    const float x = (b.y - kb * b.x - (a.y - ka * a.x)) / (ka - kb);
    const float y = (a.y - ka * a.x) + ka * x;
    const float dx = a.x - b.x, dy = a.y - b.y, sx = a.x + b.x, sy = a.y + b.y;
    const float weight = std::clamp(50.0f * (dx * dx + dy * dy), 0.0f, 1.0f) * std::clamp(50.0f * (sx * sx + sy * sy), 0.0f, 1.0f);
    return Vector2f(a.x + (x - a.x) * weight, a.y + (y - a.y) * weight);
}

namespace
{
// What the strip needs of one point: its place in line space, the length of
// the segment ending at it, its side, the join at it (interior points), the
// angle of its side (with corners), its place along the line and its colour.
struct LinePoint
{
    Vector3f point;
    float length;
    Vector2f perpendicular;
    Vector2f miter;
    float angle;
    float delta;
    float time;
    uint32_t color;
};

// The per-call working state, kept per thread: builders run on job workers,
// which would otherwise take turns at the allocator for every line.
struct PreparedLineStrip
{
    std::vector<LinePoint> points;
    // With corners, corner + 1 rotated sides per interior point: the angles,
    // their cosines and sines, then the sides.
    std::vector<float> angles;
    std::vector<float> cosines;
    std::vector<float> sines;
    std::vector<Vector2f> rotations;
    float total = 0.0f;
};

// Lines of up to this many points and corner sides together keep their
// thread's working state (about 2 MB at most); larger ones get their own.
constexpr size_t kKeptScratchElements = 32768;

void PrepareLineStrip(PreparedLineStrip& strip, const LineParameters& parameters, const Matrix4x4f& lineSpace, const Vector3f* positions,
                      size_t n)
{
    std::vector<LinePoint>& points = strip.points;
    points.resize(n);
    for (size_t i = 0; i < n; ++i)
        points[i].point = TransformPoint(lineSpace, positions[i]);

    float total = 0.0f;
    Vector3f lastDirection(1.0f, 0.0f, 0.0f);
    bool haveDirection = false;
    for (size_t j = 0; j < n; ++j)
    {
        const size_t g = std::max<size_t>(j, 1);
        Vector3f h = points[g - 1].point - points[g].point;
        points[j].length = j == 0 ? 0.0f : std::sqrt(LengthSquared(h));
        total += points[j].length;
        Vector3f direction = h;
        if (LengthSquared(h) < kMinDirectionSquared)
        {
            direction = haveDirection ? lastDirection : Vector3f(1.0f, 0.0f, 0.0f);
            if (g < n - 1)
            {
                const Vector3f next = points[g].point - points[g + 1].point;
                if (LengthSquared(next) >= kMinDirectionSquared)
                    direction = next;
            }
        }
        if (LengthSquared(direction) >= kMinDirectionSquared)
        {
            lastDirection = direction;
            haveDirection = true;
        }
        Vector2f perpendicular;
        if (parameters.alignment == 1)
            perpendicular = Vector2f(direction.y, -direction.x);
        else
        {
            const Vector3f& q = points[j].point;
            const Vector3f V(SignedAtLeast(q.x, 0.01f), SignedAtLeast(q.y, 0.01f), SignedAtLeast(q.z, 0.01f));
            perpendicular = Vector2f(direction.z * V.y - direction.y * V.z, direction.x * V.z - direction.z * V.x);
        }
        points[j].perpendicular = Normalized2(perpendicular);
    }
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const Vector2f& a = points[i].perpendicular;
        const Vector2f& b = points[i + 1].perpendicular;
        Vector2f miter = ComputeMiterOffset(Vector2f(-a.x, -a.y), Vector2f(-b.x, -b.y));
        const float lengthSquared = miter.x * miter.x + miter.y * miter.y;
        if (lengthSquared > kMaxMiterSquared)
        {
            const float scale = 4.0f / std::sqrt(lengthSquared);
            miter = Vector2f(miter.x * scale, miter.y * scale);
        }
        points[i].miter = miter;
    }
    // A corner turns from its point's side to the next one's: each side's
    // angle once.
    if (parameters.numCornerVertices > 0 && n > 2)
    {
        for (size_t j = 1; j < n; ++j)
            points[j].angle = LineAtan2(points[j].perpendicular.y, points[j].perpendicular.x);
        // Every corner's sides at once: each turn lies within half a turn.
        const size_t corner = static_cast<size_t>(parameters.numCornerVertices);
        const size_t count = (n - 2) * (corner + 1);
        strip.angles.resize(count);
        strip.cosines.resize(count);
        strip.sines.resize(count);
        strip.rotations.resize(count);
        float* angles = strip.angles.data();
        for (size_t i = 1; i + 1 < n; ++i)
        {
            float delta = points[i + 1].angle - points[i].angle;
            if (delta < -kPi)
                delta += 2.0f * kPi;
            else if (delta > kPi)
                delta -= 2.0f * kPi;
            points[i].delta = delta;
            const float step = delta / static_cast<float>(corner);
            for (size_t k = 0; k <= corner; ++k)
                *angles++ = static_cast<float>(k) * step;
        }
        const float* angle = strip.angles.data();
        float* cosines = strip.cosines.data();
        float* sines = strip.sines.data();
        for (size_t m = 0; m < count; ++m)
        {
            cosines[m] = SmallTurnPolynomial(angle[m] * (1.0f / (2.0f * kPi)));
            sines[m] = SmallTurnPolynomial(angle[m] * (1.0f / (2.0f * kPi)) - 0.25f);
        }
        Vector2f* rotation = strip.rotations.data();
        for (size_t i = 1; i + 1 < n; ++i)
        {
            const Vector2f p = points[i].perpendicular;
            for (size_t k = 0; k <= corner; ++k, ++cosines, ++sines)
                *rotation++ = Vector2f(p.x * *cosines - p.y * *sines, p.x * *sines + p.y * *cosines);
        }
    }
    strip.total = std::max(total, 0.000001f);

    // The colours four points at a time (past the end at time 1).
    const Gradient& gradient = parameters.colorGradient;
    const bool fixed = gradient.GetMode() == 1;
    float distance = 0.0f;
    for (size_t i = 0; i < n; i += 4)
    {
        float times[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const size_t lanes = std::min<size_t>(4, n - i);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            distance += points[i + lane].length;
            times[lane] = std::clamp(distance / strip.total, 0.0f, 1.0f);
        }
        uint32_t colors[4];
        if (fixed)
            gradient.EvaluateFixed(times, colors);
        else
            gradient.EvaluateBlend(times, colors);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            points[i + lane].time = times[lane];
            points[i + lane].color = colors[lane];
        }
    }
}

// An interior point's rounded join: corner + 1 steps swinging the outer edge
// about the inner point from the side of point i to that of point i + 1.
void EmitRoundCorner(StripWriter& writer, const PreparedLineStrip& strip, size_t i, int corner, float width, uint32_t color, float u)
{
    const LinePoint& point = strip.points[i];
    const Vector3f& q = point.point;
    const Vector2f& miter = point.miter;
    const float half = width * 0.5f;
    const float delta = point.delta;
    float s = delta >= 0.0f ? -1.0f : 1.0f;
    if (q.z > 0.0f)
        s = -s;
    const Vector2f pivot(miter.x * s * half, miter.y * s * half);
    const Vector3f pivotPosition = writer.Transform(q, pivot);
    const bool swingFirst = s * width < 0.0f;
    const Vector2f* rotations = &strip.rotations[(i - 1) * static_cast<size_t>(corner + 1)];
    for (int k = 0; k <= corner; ++k)
    {
        const Vector2f& r = rotations[k];
        const Vector2f swing(pivot.x + s * width * r.x, pivot.y + s * width * r.y);
        if (swingFirst)
        {
            writer.Add(q, swing, color, u, 1.0f);
            writer.Add(pivotPosition, color, u, 0.0f);
        }
        else
        {
            writer.Add(pivotPosition, color, u, 1.0f);
            writer.Add(q, swing, color, u, 0.0f);
        }
    }
}

// Point i's vertices: an end pair with its cap, a rounded join, or a miter
// pair (averaged with a neighbour's across a segment shorter than half the width).
void EmitLineStripPoint(StripWriter& writer, const PreparedLineStrip& strip, const LineParameters& parameters, size_t i)
{
    const std::vector<LinePoint>& points = strip.points;
    const size_t n = points.size();
    const int corner = std::max(parameters.numCornerVertices, 0);
    const int cap = parameters.numCapVertices;
    const float t = points[i].time;
    const uint32_t color = points[i].color;
    const float width = parameters.widthCurve.EvaluateWithoutCache(t) * parameters.widthMultiplier;
    const float half = width * 0.5f;
    const float u = parameters.textureMode == 1 ? t * strip.total : t;
    const Vector3f& q = points[i].point;
    if (i == 0 || i == n - 1)
    {
        if (i == 0 && cap >= 1)
            EmitRoundCap(writer, q, points[i].perpendicular, half, cap, false, color, u);
        const Vector2f& p = points[std::min(i + 1, n - 1)].perpendicular;
        writer.Add(q, Vector2f(-p.x * half, -p.y * half), color, u, 1.0f);
        writer.Add(q, Vector2f(p.x * half, p.y * half), color, u, 0.0f);
        if (i == n - 1 && cap >= 1)
            EmitRoundCap(writer, q, points[i].perpendicular, half, cap, true, color, u);
        return;
    }
    if (corner > 0)
    {
        EmitRoundCorner(writer, strip, i, corner, width, color, u);
        return;
    }
    Vector2f m = points[i].miter;
    if (points[i + 1].length < half && i < n - 2)
    {
        const Vector2f& next = points[i + 1].miter;
        m = Vector2f(m.x + (next.x - m.x) * 0.5f, m.y + (next.y - m.y) * 0.5f);
    }
    else if (i > 1 && points[i].length < half)
    {
        const Vector2f& previous = points[i - 1].miter;
        m = Vector2f(previous.x + (m.x - previous.x) * 0.5f, previous.y + (m.y - previous.y) * 0.5f);
    }
    writer.Add(q, Vector2f(m.x * half, m.y * half), color, u, 1.0f);
    writer.Add(q, Vector2f(-m.x * half, -m.y * half), color, u, 0.0f);
}
} // namespace

size_t BuildLineGeometry(LineVertex* output, const LineParameters& parameters, const Matrix4x4f& lineSpace, const Matrix4x4f& worldSpace,
                         const Vector3f* positions, size_t pointCount)
{
    if (pointCount < 2)
        return 0;
    thread_local PreparedLineStrip t_Strip;
    PreparedLineStrip ownStrip;
    const size_t elements = pointCount * (1 + static_cast<size_t>(std::max(parameters.numCornerVertices, 0)));
    PreparedLineStrip& strip = elements <= kKeptScratchElements ? t_Strip : ownStrip;
    PrepareLineStrip(strip, parameters, lineSpace, positions, pointCount);
    StripWriter writer(output, worldSpace);
    for (size_t i = 0; i < pointCount; ++i)
        EmitLineStripPoint(writer, strip, parameters, i);
    return writer.GetCount();
}
