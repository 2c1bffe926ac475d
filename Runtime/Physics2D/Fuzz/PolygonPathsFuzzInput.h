#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Geometry/Polygon2D.h"

// The polygon-paths fuzz entry's bytes: a path count byte, then per path a
// little-endian 16-bit point count and that many (x, y) float pairs. A count
// beyond the bytes left takes what is there.
namespace PolygonPathsFuzzInput
{
constexpr uint8_t kMaxPaths = 16;

inline Polygon2D Read(const uint8_t* data, size_t size)
{
    Polygon2D polygon;
    polygon.Clear();
    Polygon2D::Paths paths(MemLabel::Physics2D);
    if (size == 0)
        return polygon;
    const uint8_t count = data[0] % (kMaxPaths + 1);
    size_t at = 1;
    for (uint8_t p = 0; p < count && at + 2 <= size; ++p)
    {
        const size_t points = static_cast<size_t>(data[at]) | (static_cast<size_t>(data[at + 1]) << 8);
        at += 2;
        Polygon2D::Path path(MemLabel::Physics2D);
        for (size_t i = 0; i < points && at + 8 <= size; ++i, at += 8)
        {
            float xy[2];
            std::memcpy(xy, data + at, sizeof(xy));
            path.push_back(Vector2f(xy[0], xy[1]));
        }
        paths.push_back(path);
    }
    polygon.SetPaths(paths);
    return polygon;
}

inline std::vector<uint8_t> Write(const std::vector<std::vector<Vector2f>>& paths)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(paths.size())};
    for (const std::vector<Vector2f>& path : paths)
    {
        bytes.push_back(static_cast<uint8_t>(path.size() & 0xff));
        bytes.push_back(static_cast<uint8_t>(path.size() >> 8));
        for (const Vector2f& point : path)
        {
            const float xy[2] = {point.x, point.y};
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(xy);
            bytes.insert(bytes.end(), raw, raw + sizeof(xy));
        }
    }
    return bytes;
}
} // namespace PolygonPathsFuzzInput
