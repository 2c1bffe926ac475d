/*
 * Builds tetrahedral probe meshes by hand and flattens them into bytes. BuildCube lays out eight
 * corners and six inner cells, BuildFromCells derives the rest from them, and FillDistinctSH then
 * adds the per-probe lighting. Within BuildFromCells the order matters: hull rays are needed
 * before outer cells, face counts before hull detection, and all cells before neighbours can be
 * linked. Inner cells come first in the tetrahedra array, outer ones after, and the outer ones are
 * told apart by a negative fourth index. Serialize writes a finished mesh with its queries and
 * hints.
 */
#include "tools/TestSupport/LightProbeMeshWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace probe_mesh
{
namespace
{
struct Mat3
{
    // Indexed row first, in double so that the determinant and cofactors lose less precision than
    // the float positions they come from.
    double m[3][3];
};

// Divides the transposed cofactors by the determinant. A determinant below 1e-12 in size counts as
// singular: the result is false and out is left untouched.
bool Invert(const Mat3& a, Mat3& out)
{
    const double(&m)[3][3] = a.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::fabs(det) < 1e-12)
        return false;
    const double inv = 1.0 / det;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    return true;
}

using Face = std::array<int32_t, 3>;

// Sorting makes a face's key independent of winding and of the cell naming it: (7, 0, 3) and (3,
// 7, 0) both become {0, 3, 7}.
Face SortedFace(int32_t a, int32_t b, int32_t c)
{
    Face f{a, b, c};
    std::sort(f.begin(), f.end());
    return f;
}

// Rows of the linear map as three columns of three floats.
void StoreRows(float* matrix, const Vector3f rows[3])
{
    for (int i = 0; i < 3; ++i)
    {
        // Row i, column c lands at c * 3 + i, so rows[1].z goes to matrix[7].
        matrix[0 + i] = rows[i].x;
        matrix[3 + i] = rows[i].y;
        matrix[6 + i] = rows[i].z;
    }
}
} // namespace

void BuildFromCells(LightProbes& probes, const std::vector<Vector3f>& positions, const std::vector<std::array<int32_t, 4>>& cells)
{
    probes.positions.clear();
    for (const Vector3f& p : positions)
        probes.positions.push_back(p);
    // Rays are stored index for index with positions, so one probe index selects both. For
    // BuildCube the mean is the cube's centre and each ray follows a body diagonal.
    Vector3f mean(0.0f, 0.0f, 0.0f);
    for (const Vector3f& p : positions)
        mean = mean + p;
    mean = mean / float(positions.size());
    probes.hullRays.clear();
    for (const Vector3f& p : positions)
        probes.hullRays.push_back(Normalize(p - mean));

    probes.tetrahedra.clear();
    // Faces shared by two inner cells are inside; the rest form the hull.
    std::map<Face, int32_t> faceUse;
    // Face i is the one opposite corner i, here and in the neighbour links below.
    for (const auto& cell : cells)
        for (int i = 0; i < 4; ++i)
            ++faceUse[SortedFace(cell[(i + 1) % 4], cell[(i + 2) % 4], cell[(i + 3) % 4])];
    for (const auto& cell : cells)
    {
        LightProbeTetrahedron t{};
        std::copy(cell.begin(), cell.end(), t.indices);
        const Vector3f p3 = positions[size_t(cell[3])];
        // The columns are the edges from corner 3 to corners 0, 1 and 2. The inverse therefore
        // turns p - p3 into the weights of those three corners, and corner 3 gets 1 minus their
        // sum. With edges of length 2 along the axes the inverse has 0.5 on its diagonal, so an
        // offset of (1, 0, 0) weighs corners 0 and 3 by a half each.
        Mat3 columns;
        for (int c = 0; c < 3; ++c)
        {
            const Vector3f d = positions[size_t(cell[c])] - p3;
            columns.m[0][c] = d.x, columns.m[1][c] = d.y, columns.m[2][c] = d.z;
        }
        // Zeroed first, so a flat cell, for which Invert writes nothing, gets a zero matrix.
        Mat3 inverse{};
        Invert(columns, inverse);
        Vector3f rows[3];
        for (int r = 0; r < 3; ++r)
            rows[r] = Vector3f(float(inverse.m[r][0]), float(inverse.m[r][1]), float(inverse.m[r][2]));
        StoreRows(t.matrix, rows);
        probes.tetrahedra.push_back(t);
    }
    for (const auto& cell : cells)
    {
        for (int i = 0; i < 4; ++i)
        {
            int32_t a = cell[(i + 1) % 4], b = cell[(i + 2) % 4], c = cell[(i + 3) % 4];
            if (faceUse[SortedFace(a, b, c)] != 1)
                continue;
            // Orient the hull triangle so that (P2 - P0) x (P1 - P0) points out.
            const Vector3f& p0 = positions[size_t(a)];
            const Vector3f& p1 = positions[size_t(b)];
            const Vector3f& p2 = positions[size_t(c)];
            const Vector3f inner = positions[size_t(cell[i])];
            // A positive dot product means the normal faces the cell's own inner corner; swapping
            // two corners reverses it.
            if (Dot(Cross(p2 - p0, p1 - p0), inner - p0) > 0.0f)
                std::swap(b, c);
            LightProbeTetrahedron t{};
            t.indices[0] = a, t.indices[1] = b, t.indices[2] = c, t.indices[3] = -1;
            const Vector3f P0 = positions[size_t(a)], P1 = positions[size_t(b)], P2 = positions[size_t(c)];
            const Vector3f R0 = probes.hullRays[size_t(a)], R1 = probes.hullRays[size_t(b)], R2 = probes.hullRays[size_t(c)];
            // The plane through the three extruded corners holds the position:
            // a cubic in t whose coefficients are affine in the position.
            const Vector3f a0 = P1 - P0, a1 = R1 - R0, b0 = P2 - P0, b1 = R2 - R0;
            const Vector3f n0 = Cross(a0, b0), n1 = Cross(a0, b1) + Cross(a1, b0), n2 = Cross(a1, b1);
            const float c3 = -Dot(n2, R0);
            Vector3f rows[3];
            if (std::fabs(c3) > 1e-6f)
            {
                // Dividing by c3 makes the leading coefficient 1, so it need not be stored. The
                // rows and vector entries give the t^2, t and constant coefficients in that order.
                rows[0] = n2 / c3, rows[1] = n1 / c3, rows[2] = n0 / c3;
                t.vector[0] = (-Dot(n2, P0) - Dot(n1, R0)) / c3;
                t.vector[1] = (-Dot(n1, P0) - Dot(n0, R0)) / c3;
                t.vector[2] = -Dot(n0, P0) / c3;
            }
            else
            {
                // Parallel rays: a quadratic a t^2 + b t + k.
                t.indices[3] = -2;
                // Without a cubic term nothing is divided out, and the same three slots hold a, b
                // and k. The -2 above marks this form, against -1 for the cubic.
                rows[0] = n2, rows[1] = n1, rows[2] = n0;
                t.vector[0] = -Dot(n2, P0) - Dot(n1, R0);
                t.vector[1] = -Dot(n1, P0) - Dot(n0, R0);
                t.vector[2] = -Dot(n0, P0);
            }
            StoreRows(t.matrix, rows);
            probes.tetrahedra.push_back(t);
        }
    }
    // Neighbours: the cell across each face, an outer cell's far corner
    // standing for infinity (-1 in the face keys).
    std::map<Face, std::vector<std::pair<int32_t, int32_t>>> faces;
    for (size_t n = 0; n < probes.tetrahedra.size(); ++n)
    {
        const LightProbeTetrahedron& t = probes.tetrahedra[n];
        for (int i = 0; i < 4; ++i)
        {
            int32_t v[3];
            int k = 0;
            // Both outer markers, -1 and -2, become -1 here, or outer cells of different forms
            // sharing a hull edge would not match.
            for (int j = 0; j < 4; ++j)
                if (j != i)
                    v[k++] = t.indices[j] < 0 ? -1 : t.indices[j];
            faces[SortedFace(v[0], v[1], v[2])].push_back({int32_t(n), i});
        }
    }
    for (auto& [face, users] : faces)
    {
        // Each cell registers all four of its faces, so this loop sets every neighbour slot. A
        // face without exactly two users keeps -1, since a leftover 0 would name cell 0.
        for (auto& user : users)
            probes.tetrahedra[size_t(user.first)].neighbors[user.second] = -1;
        if (users.size() == 2)
        {
            probes.tetrahedra[size_t(users[0].first)].neighbors[users[0].second] = users[1].first;
            probes.tetrahedra[size_t(users[1].first)].neighbors[users[1].second] = users[0].first;
        }
    }
}

void FillDistinctSH(LightProbes& probes)
{
    // Lays out 27 floats per probe, at p * 27 + ch * 9 + c: probe 2, channel 1, coefficient 4 sits
    // at index 67 and holds about 0.314.
    probes.bakedSH.clear();
    for (int32_t p = 0; p < probes.GetProbeCount(); ++p)
        for (int ch = 0; ch < 3; ++ch)
            for (int c = 0; c < 9; ++c)
                probes.bakedSH.push_back(float(p + 1) * 0.1f + float(ch) * 0.01f + float(c) * 0.001f);
    probes.occlusion.clear();
    for (int32_t p = 0; p < probes.GetProbeCount(); ++p)
        probes.occlusion.push_back(LightProbeOcclusion{0, 0.1f * float(p)});
}

void BuildCube(LightProbes& probes, const Vector3f& centre, float half)
{
    std::vector<Vector3f> positions;
    // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+, -,
    // +).
    for (int i = 0; i < 8; ++i)
        positions.push_back(centre + Vector3f((i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half));
    // Six cells along the diagonal 0-7, one per order of the axes.
    const int axes[6][3] = {{1, 2, 4}, {1, 4, 2}, {2, 1, 4}, {2, 4, 1}, {4, 1, 2}, {4, 2, 1}};
    std::vector<std::array<int32_t, 4>> cells;
    // Each cell walks from corner 0 to 7 by setting one axis bit at a time: order {2, 4, 1} gives
    // 0, 2, 6, 7. Its faces holding both 0 and 7 are shared with other cells; the other two lie on
    // the hull.
    for (const auto& order : axes)
        cells.push_back({0, order[0], order[0] | order[1], 7});
    BuildFromCells(probes, positions, cells);
    FillDistinctSH(probes);
}

namespace
{
// Appends the value as it lies in memory, in the machine's byte order and with any padding, so T
// must be trivially copyable.
template <class T> void Put(std::vector<uint8_t>& out, const T& value)
{
    // Grown, then copied into: g++ 12 at -O3 misreads an insert of the bytes
    // as an overflow.
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

template <class T> void PutArray(std::vector<uint8_t>& out, const T* data, size_t count)
{
    // The count takes 16 bits, so it must stay below 65536. An empty array is just two zero bytes.
    Put(out, uint16_t(count));
    for (size_t i = 0; i < count; ++i)
        Put(out, data[i]);
}
} // namespace

std::vector<uint8_t> Serialize(const LightProbes& probes, const std::vector<Vector3f>& queries, const std::vector<int32_t>& hints)
{
    std::vector<uint8_t> out;
    // There are no tags between the arrays, so their order and element types are the format: a
    // reader has to take them in this same sequence.
    PutArray(out, probes.tetrahedra.data(), probes.tetrahedra.size());
    PutArray(out, probes.hullRays.data(), probes.hullRays.size());
    PutArray(out, probes.positions.data(), probes.positions.size());
    PutArray(out, probes.bakedSH.data(), probes.bakedSH.size());
    PutArray(out, probes.occlusion.data(), probes.occlusion.size());
    PutArray(out, queries.data(), queries.size());
    PutArray(out, hints.data(), hints.size());
    return out;
}
} // namespace probe_mesh
