#include "tools/DataTool/Internal/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr int32_t kSegments = 24;
constexpr int32_t kRings = 16;

struct Shape
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<float> uv;
    std::vector<uint32_t> indices;

    uint32_t Add(const Vector3f& position, const Vector3f& normal, float u, float v)
    {
        positions.push_back(position);
        normals.push_back(normal);
        uv.push_back(u);
        uv.push_back(v);
        return static_cast<uint32_t>(positions.size() - 1);
    }

    // Wound outwards: the vertices' normals say which side is out.
    void Triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        const Vector3f out = normals[a] + normals[b] + normals[c];
        if (Dot(face, out) < 0.0f)
            std::swap(b, c);
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }

    // A grid of (columns + 1) x (rows + 1) vertices from first, row by row.
    void Grid(uint32_t first, int32_t columns, int32_t rows)
    {
        const uint32_t width = static_cast<uint32_t>(columns) + 1;
        for (int32_t r = 0; r < rows; ++r)
        {
            for (int32_t c = 0; c < columns; ++c)
            {
                const uint32_t at = first + static_cast<uint32_t>(r) * width + static_cast<uint32_t>(c);
                // Degenerate cells (at a pole) give no triangle.
                if (!(positions[at] == positions[at + 1]))
                    Triangle(at, at + 1, at + width);
                if (!(positions[at + width] == positions[at + width + 1]))
                    Triangle(at + 1, at + width + 1, at + width);
            }
        }
    }
};

Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : v;
}

// Latitude rings from the north pole: the upper half raised by lift, the
// lower half lowered by it (a capsule; a sphere for 0), the equator twice
// when lifted.
void Sphere(Shape& shape, float lift)
{
    const uint32_t first = static_cast<uint32_t>(shape.positions.size());
    int32_t rows = 0;
    for (int32_t ring = 0; ring <= kRings; ++ring)
    {
        const int32_t copies = lift != 0.0f && ring == kRings / 2 ? 2 : 1;
        for (int32_t copy = 0; copy < copies; ++copy)
        {
            const float theta = kPi * static_cast<float>(ring) / kRings;
            // The poles exactly on the axis, so their cells' degenerate halves are found.
            const float across = ring == 0 || ring == kRings ? 0.0f : std::sin(theta);
            const float up = ring == 0 ? 1.0f : ring == kRings ? -1.0f : std::cos(theta);
            const float offset = ring < kRings / 2 || (ring == kRings / 2 && copy == 0) ? lift : -lift;
            const float height = 0.5f + lift;
            for (int32_t segment = 0; segment <= kSegments; ++segment)
            {
                const float phi = 2.0f * kPi * static_cast<float>(segment) / kSegments;
                const Vector3f normal(across * std::cos(phi), up, across * std::sin(phi));
                const Vector3f position = normal * 0.5f + Vector3f(0, offset, 0);
                shape.Add(position, normal, static_cast<float>(segment) / kSegments, (position.y + height) / (2.0f * height));
            }
            ++rows;
        }
    }
    shape.Grid(first, kSegments, rows - 1);
}

// The side from y = -1 to 1 and both caps, radius 0.5.
void Cylinder(Shape& shape)
{
    const uint32_t side = static_cast<uint32_t>(shape.positions.size());
    for (int32_t row = 0; row < 2; ++row)
    {
        for (int32_t segment = 0; segment <= kSegments; ++segment)
        {
            const float phi = 2.0f * kPi * static_cast<float>(segment) / kSegments;
            const Vector3f normal(std::cos(phi), 0, std::sin(phi));
            shape.Add(normal * 0.5f + Vector3f(0, row == 0 ? 1.0f : -1.0f, 0), normal, static_cast<float>(segment) / kSegments,
                      row == 0 ? 1.0f : 0.0f);
        }
    }
    shape.Grid(side, kSegments, 1);
    for (float y : {1.0f, -1.0f})
    {
        const Vector3f normal(0, y, 0);
        const uint32_t centre = shape.Add(Vector3f(0, y, 0), normal, 0.5f, 0.5f);
        for (int32_t segment = 0; segment <= kSegments; ++segment)
        {
            const float phi = 2.0f * kPi * static_cast<float>(segment) / kSegments;
            shape.Add(Vector3f(0.5f * std::cos(phi), y, 0.5f * std::sin(phi)), normal, 0.5f + 0.5f * std::cos(phi),
                      0.5f + 0.5f * std::sin(phi));
        }
        for (uint32_t segment = 0; segment < kSegments; ++segment)
            shape.Triangle(centre, centre + 1 + segment, centre + 2 + segment);
    }
}

// A flat quad of the four corners, texture coordinates 0 to 1 along u and v.
void Face(Shape& shape, const Vector3f& centre, const Vector3f& u, const Vector3f& v, const Vector3f& normal)
{
    const uint32_t first = shape.Add(centre - u - v, normal, 0, 0);
    shape.Add(centre + u - v, normal, 1, 0);
    shape.Add(centre - u + v, normal, 0, 1);
    shape.Add(centre + u + v, normal, 1, 1);
    shape.Grid(first, 1, 1);
}

void Cube(Shape& shape)
{
    const Vector3f x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
    for (float side : {1.0f, -1.0f})
    {
        Face(shape, x * side, z, y, Vector3f(side, 0, 0));
        Face(shape, y * side, x, z, Vector3f(0, side, 0));
        Face(shape, z * side, x, y, Vector3f(0, 0, side));
    }
}

// Ten units square in x and z, ten cells a side, facing up.
void Plane(Shape& shape)
{
    constexpr int32_t cells = 10;
    const uint32_t first = static_cast<uint32_t>(shape.positions.size());
    for (int32_t row = 0; row <= cells; ++row)
    {
        for (int32_t column = 0; column <= cells; ++column)
        {
            const float u = static_cast<float>(column) / cells, v = static_cast<float>(row) / cells;
            shape.Add(Vector3f(5.0f - 10.0f * u, 0, 5.0f - 10.0f * v), Vector3f(0, 1, 0), u, v);
        }
    }
    shape.Grid(first, cells, cells);
}

// One unit square in x and y, facing -z.
void Quad(Shape& shape)
{
    Face(shape, Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 0, -1));
}

// The texture coordinates of a direction from the centre, around y.
void SphericalUv(const Vector3f& d, float& u, float& v)
{
    u = 0.5f + std::atan2(d.z, d.x) / (2.0f * kPi);
    v = 0.5f + std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y))) / kPi;
}

// The icosahedron's unit corners and faces.
void Icosahedron(std::vector<Vector3f>& corners, std::vector<uint32_t>& faces)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float base[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const auto& c : base)
        corners.push_back(Normalized(Vector3f(c[0], c[1], c[2])));
    faces = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4,  11, 10, 2,  10, 7, 6, 7, 1, 8,
             3, 9,  4, 3, 4, 2, 3, 2, 6, 3, 6, 8,  3, 8,  9,  4, 9, 5, 2, 4,  11, 6,  2,  10, 8,  6, 7, 9, 8, 1};
}

// Flat faces: three vertices of each face with its normal.
void FlatFaces(Shape& shape, const std::vector<Vector3f>& corners, const std::vector<uint32_t>& faces, float radius)
{
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
    {
        const Vector3f a = corners[faces[f]] * radius, b = corners[faces[f + 1]] * radius, c = corners[faces[f + 2]] * radius;
        Vector3f normal = Normalized(Cross(b - a, c - a));
        if (Dot(normal, a + b + c) < 0.0f)
            normal = normal * -1.0f;
        uint32_t at[3];
        const Vector3f* points[3] = {&a, &b, &c};
        for (int32_t i = 0; i < 3; ++i)
        {
            float u, v;
            SphericalUv(Normalized(*points[i]), u, v);
            at[i] = shape.Add(*points[i], normal, u, v);
        }
        shape.Triangle(at[0], at[1], at[2]);
    }
}

// The icosahedron split twice, each edge at its midpoint pushed out to the
// sphere; smooth normals.
void Icosphere(Shape& shape)
{
    std::vector<Vector3f> corners;
    std::vector<uint32_t> faces;
    Icosahedron(corners, faces);
    for (int32_t level = 0; level < 2; ++level)
    {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        const auto midpoint = [&](uint32_t a, uint32_t b)
        {
            const std::pair<uint32_t, uint32_t> key(std::min(a, b), std::max(a, b));
            const auto found = midpoints.find(key);
            if (found != midpoints.end())
                return found->second;
            corners.push_back(Normalized(corners[a] + corners[b]));
            const uint32_t at = static_cast<uint32_t>(corners.size() - 1);
            midpoints[key] = at;
            return at;
        };
        std::vector<uint32_t> split;
        for (size_t f = 0; f + 2 < faces.size(); f += 3)
        {
            const uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
            const uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        faces = std::move(split);
    }
    for (const Vector3f& corner : corners)
    {
        float u, v;
        SphericalUv(corner, u, v);
        shape.Add(corner * 0.5f, corner, u, v);
    }
    for (size_t f = 0; f + 2 < faces.size(); f += 3)
        shape.Triangle(faces[f], faces[f + 1], faces[f + 2]);
}

// A square base one unit across at y = -0.5 and its apex at y = 0.5; flat faces.
void Pyramid(Shape& shape)
{
    const Vector3f apex(0, 0.5f, 0);
    const Vector3f base[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}};
    Face(shape, Vector3f(0, -0.5f, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0.5f), Vector3f(0, -1, 0));
    for (int32_t side = 0; side < 4; ++side)
    {
        const Vector3f& a = base[side];
        const Vector3f& b = base[(side + 1) % 4];
        Vector3f normal = Normalized(Cross(b - a, apex - a));
        if (Dot(normal, a + b + apex) < 0.0f)
            normal = normal * -1.0f;
        const uint32_t first = shape.Add(a, normal, 0, 0);
        shape.Add(b, normal, 1, 0);
        shape.Add(apex, normal, 0.5f, 1);
        shape.Triangle(first, first + 1, first + 2);
    }
}
} // namespace

bool MakeBuiltinMesh(int64_t localIdentifier, Mesh& mesh)
{
    Shape shape;
    switch (localIdentifier)
    {
    case 10200: // Sphere
    case 10207: // New-Sphere
        Sphere(shape, 0.0f);
        break;
    case 10202: // Cube
        Cube(shape);
        break;
    case 10203: // Cylinder
    case 10206: // New-Cylinder
        Cylinder(shape);
        break;
    case 10204: // Plane
    case 10209: // New-Plane
        Plane(shape);
        break;
    case 10205: // Capsule
    case 10208: // New-Capsule
        Sphere(shape, 0.5f);
        break;
    case 10210: // Quad
        Quad(shape);
        break;
    case 10211: // icosphere
        Icosphere(shape);
        break;
    case 10212: // icosahedron
    {
        std::vector<Vector3f> corners;
        std::vector<uint32_t> faces;
        Icosahedron(corners, faces);
        FlatFaces(shape, corners, faces, 0.5f);
        break;
    }
    case 10213: // pyramid
        Pyramid(shape);
        break;
    default:
        return false;
    }
    const size_t count = shape.positions.size();
    mesh.SetVertices(shape.positions.data(), count);
    mesh.SetNormals(shape.normals.data(), count);
    mesh.SetUv(0, shape.uv.data(), 2, count);
    mesh.SetSubMeshCount(1, false);
    if (!mesh.SetTriangles(shape.indices.data(), static_cast<uint32_t>(shape.indices.size()), 0, kPrimitiveTriangles, true))
        return false;
    mesh.RecalculateBounds();
    return true;
}
