/*
 * Turns a list of quads and probe positions into a set of precomputed lighting files held in
 * memory. Each quad first becomes one cluster with the quad's own index, and that index ties
 * together the input points, materials, texel weights, texel map and both transfer tables.
 * FormFactor fills the transfer between clusters and from clusters to probes, while Covers decides
 * which quad owns an output texel. The clusters must be complete before sky visibility or any
 * transfer is computed.
 */
#include "Platform/Enlighten/GIFixtureBuilder.h"

#include <cmath>
#include <cstring>

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"

namespace Enlighten
{
namespace
{
constexpr float kPi = 3.14159265358979f;

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

float Dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Light from a patch of that area and normal at from, seen from a point with
// that normal at to: the cosines over distance, kept below 1 for near patches.
float FormFactor(const float* from, const float* fromNormal, float area, const float* to, const float* toNormal)
{
    float d[3] = {from[0] - to[0], from[1] - to[1], from[2] - to[2]};
    const float distanceSquared = Dot(d, d);
    // Coincident points have no direction; leaving here keeps the normalisation below from
    // dividing by zero.
    if (distanceSquared <= 0)
        return 0;
    const float distance = std::sqrt(distanceSquared);
    for (float& v : d)
        v /= distance;
    // A null normal stands for a probe, which receives equally from every direction.
    const float cosTo = toNormal != nullptr ? Dot(toNormal, d) : 1.0f;
    // Negated because d runs from the receiver to the patch, while the patch has to face the other
    // way. Patches are one-sided: seen from behind they give 0.
    const float cosFrom = -Dot(fromNormal, d);
    if (cosTo <= 0 || cosFrom <= 0)
        return 0;
    // The area in the denominator is what bounds the result. Face to face, a patch of area 1 gives
    // 1 / (pi + 1) = 0.24 at distance 1 and 0.97 at distance 0.1, where dividing by pi times the
    // squared distance alone would give about 32.
    return cosTo * cosFrom * area / (kPi * distanceSquared + area);
}

bool Covers(const FixtureQuad& quad, int32_t x, int32_t y)
{
    // Half-open on both axes: x 2 with width 3 covers columns 2, 3 and 4, so adjoining rectangles
    // share no texel.
    return x >= quad.atlas[0] && x < quad.atlas[0] + quad.atlas[2] && y >= quad.atlas[1] && y < quad.atlas[1] + quad.atlas[3];
}
} // namespace

FixtureFiles BuildFixtureFiles(const FixtureScene& scene)
{
    FixtureFiles files;
    const uint32_t clusterCount = static_cast<uint32_t>(scene.quads.size());

    std::vector<InputPoint> points;
    std::vector<InputCluster> clusters;
    for (uint32_t q = 0; q < clusterCount; ++q)
    {
        const FixtureQuad& quad = scene.quads[q];
        // Zeroed because the corner loop adds a quarter of each corner into the position.
        InputCluster cluster = {};
        for (int axis = 0; axis < 3; ++axis)
        {
            for (const auto& corner : quad.corners)
                cluster.position[axis] += corner[axis] / 4;
            cluster.normal[axis] = quad.normal[axis];
        }
        // Half the cross product of the diagonals.
        const float* a = quad.corners[0];
        const float* b = quad.corners[1];
        const float* c = quad.corners[2];
        const float* d = quad.corners[3];
        const float p[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float r[3] = {d[0] - b[0], d[1] - b[1], d[2] - b[2]};
        const float cross[3] = {p[1] * r[2] - p[2] * r[1], p[2] * r[0] - p[0] * r[2], p[0] * r[1] - p[1] * r[0]};
        // For a unit square the diagonals (1, 1, 0) and (-1, 1, 0) have a cross product of length
        // 2, hence area 1.
        cluster.area = std::sqrt(Dot(cross, cross)) / 2;
        clusters.push_back(cluster);
        // A point halfway between the centre and each corner.
        for (const auto& corner : quad.corners)
        {
            InputPoint point = {};
            for (int axis = 0; axis < 3; ++axis)
            {
                point.position[axis] = (cluster.position[axis] + corner[axis]) / 2;
                point.normal[axis] = quad.normal[axis];
            }
            point.cluster = q;
            points.push_back(point);
        }
    }

    InputWorkspace workspace;
    workspace.systemId = scene.systemId;
    workspace.pointCount = static_cast<uint32_t>(points.size());
    workspace.clusterCount = clusterCount;
    // The workspace only points into the two vectors, so they must be fully grown by now and
    // outlive the write.
    workspace.points = points.data();
    workspace.clusters = clusters.data();
    files.inputWorkspace = WriteInputWorkspace(workspace);

    // Sky visibility: the share of the sky a patch of that normal faces.
    std::vector<float> sky;
    for (const InputCluster& cluster : clusters)
        sky.push_back((1 + cluster.normal[1]) / 2);
    const std::vector<uint8_t> visibility = WriteVisibilityData(sky);
    // Counts the block alone, without these four bytes.
    const uint32_t visibilityLength = static_cast<uint32_t>(visibility.size());
    Append(files.visibility, &visibilityLength, 4);
    Append(files.visibility, visibility.data(), visibility.size());

    std::vector<ClusterMaterialId> materials;
    std::vector<int32_t> instances;
    for (const FixtureQuad& quad : scene.quads)
    {
        materials.push_back({{quad.materialId, 0}});
        instances.push_back(quad.instanceId);
    }
    ClusterAlbedoWorkspaceMaterialData materialData;
    materialData.clusterCount = clusterCount;
    materialData.materialIds = materials.data();
    materialData.instanceIds = instances.data();
    files.materialData = WriteClusterAlbedoWorkspaceMaterialData(materialData);

    const int32_t width = scene.outputWidth;
    const int32_t height = scene.outputHeight;
    std::vector<TexelClusterWeights> weights(size_t(width) * size_t(height));
    std::vector<uint32_t> albedo(weights.size(), 0);
    std::vector<int32_t> charts(weights.size(), -1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t texel = size_t(y) * size_t(width) + size_t(x);
            TexelClusterWeights& links = weights[texel];
            // A texel no quad covers keeps zero weights, albedo 0 and chart -1.
            std::memset(&links, 0, sizeof(links));
            for (uint32_t q = 0; q < clusterCount; ++q)
            {
                const FixtureQuad& quad = scene.quads[q];
                if (!Covers(quad, x, y))
                    continue;
                links.cluster[0] = q;
                links.weight[0] = 1;
                // Red goes in the lowest byte and the top byte stays 0: (255, 128, 0) packs to
                // 0x000080FF.
                albedo[texel] = uint32_t(quad.albedo[0]) | uint32_t(quad.albedo[1]) << 8 | uint32_t(quad.albedo[2]) << 16;
                charts[texel] = static_cast<int32_t>(q);
                // The first quad in scene order wins where rectangles overlap, so weight, albedo
                // and chart come from the same quad.
                break;
            }
        }
    // Row i receives, column j emits: with 3 clusters, entry 1 * 3 + 2 = 5 is what cluster 1 gets
    // from cluster 2. The diagonal stays 0, as a flat patch does not light itself.
    std::vector<float> transfer(size_t(clusterCount) * clusterCount, 0.0f);
    for (uint32_t i = 0; i < clusterCount; ++i)
        for (uint32_t j = 0; j < clusterCount; ++j)
            if (i != j)
                transfer[size_t(i) * clusterCount + j] =
                    FormFactor(clusters[j].position, clusters[j].normal, clusters[j].area, clusters[i].position, clusters[i].normal);

    RadSystemCore core;
    core.systemId = scene.systemId;
    core.outputWidth = width;
    core.outputHeight = height;
    // Albedo shares the output resolution, so one texel index serves both grids.
    core.albedoWidth = width;
    core.albedoHeight = height;
    core.clusterCount = clusterCount;
    core.texelWeights = weights.data();
    core.transfer = transfer.data();
    files.systemCore = WriteRadSystemCore(core);
    files.albedo = Geo::GeoRGBXTexture::Write(width, height, albedo.data());

    // Two 4-byte sizes, then one 4-byte index per texel, row by row: a 2 by 2 map takes 24 bytes.
    Append(files.texelMap, &width, 4);
    Append(files.texelMap, &height, 4);
    Append(files.texelMap, charts.data(), charts.size() * 4);

    std::vector<float> probeTransfer;
    // One row per probe, one column per cluster, in the order of the scene's lists.
    for (const std::vector<float>& probe : scene.probes)
        for (const InputCluster& cluster : clusters)
            probeTransfer.push_back(FormFactor(cluster.position, cluster.normal, cluster.area, probe.data(), nullptr));
    RadProbeSetCore probeSet;
    probeSet.probeSetId = scene.probeSetId;
    probeSet.probeCount = static_cast<uint32_t>(scene.probes.size());
    probeSet.clusterCount = clusterCount;
    probeSet.probeTransfer = probeTransfer.data();
    files.probeSetCore = WriteRadProbeSetCore(probeSet);

    const uint32_t probeCount = probeSet.probeCount;
    Append(files.probePositions, &probeCount, 4);
    for (const std::vector<float>& probe : scene.probes)
    {
        // Needs at least three floats in each probe; the fourth component written is a constant 1.
        const float position[4] = {probe[0], probe[1], probe[2], 1.0f};
        Append(files.probePositions, position, sizeof(position));
    }
    return files;
}
} // namespace Enlighten
