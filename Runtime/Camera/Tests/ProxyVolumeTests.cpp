/*
 * Tests light probe proxy volumes, first their arithmetic and then whole updates over a small
 * scene. The first group covers grid resolution, box, support check, fallback record and the
 * texels written by jobs, mostly without scene objects. The second group builds game objects with
 * mesh renderers, puts volumes on them and lets a manager update them: bounds lead to a
 * resolution, that to grid points, and those to texels in one of two textures named by a shading
 * record. Graphics caps, quality services and the job system are global, so tests that change them
 * put them back or shut them down at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/LightRegistries.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumes.h"
#include "Runtime/Camera/Lights/LightProbes.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture3D.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"

namespace
{
// Size times density is rounded to a number of cells, which then goes to the nearer power of two
// within 1 to 32.
TEST(LightProbeProxyVolume, AutomaticResolutionPerAxis)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        float size;
        float density;
        uint32_t expected;
    };
    // For 6 cells the neighbours 4 and 8 are both 2 away, and the tie goes up to 8; for 5 they are
    // 1 and 3 away, so 4 wins. Density is limited first: 600 units at 0.01 make 6 cells and again
    // 8. A huge finite size ends at 32, but an infinite one gives 1.
    const Row rows[] = {
        {"6 units: 8 - 6 is not more than 6 - 4", 6.0f, 1.0f, 8},
        {"5 units: the lower power", 5.0f, 1.0f, 4},
        {"0.4 units round to none, taken as 1", 0.4f, 1.0f, 1},
        {"3 units: a tie goes to the larger", 3.0f, 1.0f, 4},
        {"density 5 is taken as 1", 6.0f, 5.0f, 8},
        {"density 0 is taken as 0.01", 600.0f, 0.0f, 8},
        {"40 cells end at 32", 40.0f, 1.0f, 32},
        {"100 cells end at 32", 100.0f, 1.0f, 32},
        {"a size of 1e30 ends at 32", 1e30f, 1.0f, 32},
        {"an undefined size gives 1", nan, 1.0f, 1},
        {"an unbounded size gives 1", infinity, 1.0f, 1},
        {"a negative size gives 1", -8.0f, 1.0f, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CalculateProxyVolumeAxisResolution(row.size, row.density), row.expected) << row.name;
}

TEST(LightProbeProxyVolume, CustomResolutionIsClamped)
{
    // A custom value is only limited to 1 to 32 and not moved to a power of two, so 7 stays 7. The
    // last row is the largest unsigned value, which must end at the upper limit and not be read as
    // negative.
    const uint32_t rows[][2] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}, {32, 32}, {100, 32}, {0xFFFFFFFFu, 32}};
    for (const auto& row : rows)
        EXPECT_EQ(ClampProxyVolumeResolution(row[0]), row[1]) << row[0];
}

TEST(LightProbeProxyVolume, CellCornerModeEnlargesTheGridBox)
{
    // Each half size grows by n / (n - 1): y with 4 cells goes from 3 to 4, z with 2 cells from 3
    // to 6. With one cell the divisor would be 0, so x keeps its size.
    const AABB bounds(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(3.0f, 3.0f, 3.0f));
    const uint32_t resolution[3] = {1, 4, 2};
    const AABB corner = GetProxyVolumeGridBox(bounds, resolution, true);
    EXPECT_EQ(corner.m_Center, bounds.m_Center);
    EXPECT_FLOAT_EQ(corner.m_Extent.x, 3.0f) << "resolution 1 does not enlarge its axis";
    EXPECT_FLOAT_EQ(corner.m_Extent.y, 4.0f);
    EXPECT_FLOAT_EQ(corner.m_Extent.z, 6.0f);
    // The outermost cell centres of the enlarged box are the bounds' corners.
    EXPECT_FLOAT_EQ(corner.GetMin().y + 0.5f * 2.0f * corner.m_Extent.y / 4.0f, bounds.GetMin().y);
    const AABB centre = GetProxyVolumeGridBox(bounds, resolution, false);
    EXPECT_EQ(centre.m_Extent, bounds.m_Extent);
}

TEST(LightProbeProxyVolume, FallbackRecordIsUnbounded)
{
    ProxyVolumeShadingRecord record;
    record.textureID = 77;
    // This value and the local space flag differ from what is expected below, so the checks show
    // that the call overwrites them.
    record.texelWidth = 0.25f;
    record.localSpace = 0;
    SetFallbackShadingRecord(record);
    EXPECT_FLOAT_EQ(record.texelWidth, 1.0f);
    EXPECT_TRUE(std::isinf(record.boxExtents.x) && std::isinf(record.boxExtents.y) && std::isinf(record.boxExtents.z));
    EXPECT_EQ(record.boxCenter, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_MATRIX_EQ(record.worldToVolume, Matrix4x4f::identity);
    EXPECT_EQ(record.localSpace, 1);
}

TEST(LightProbeProxyVolume, SupportNeedsVolumesFloatTexelsAndLevel40)
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    // The caps belong to the whole process, so they are copied here and restored after the loop.
    // The loop uses EXPECT, which carries on after a failure and so still reaches the restore.
    const GraphicsCaps saved = caps;
    struct Row
    {
        bool volumes;
        bool format6;
        bool format20;
        int32_t level;
        bool expected;
    };
    // Volume textures and level 40 are both required, while either one of the two float formats is
    // enough. Level 40 itself passes.
    const Row rows[] = {
        {true, true, false, 40, true},   {true, false, true, 45, true}, {false, true, true, 50, false},
        {true, false, false, 50, false}, {true, true, true, 35, false},
    };
    for (const Row& row : rows)
    {
        caps.has3DTextures = row.volumes;
        caps.supportsTextureFormat[kTexFormatARGBFloat] = row.format6;
        caps.supportsTextureFormat[kTexFormatRGBAFloat] = row.format20;
        caps.shaderCaps = row.level;
        EXPECT_EQ(IsLightProbeProxyVolumeSupported(), row.expected) << row.volumes << row.format6 << row.format20 << row.level;
    }
    caps = saved;
}

// Every grid point's texels equal the point's own interpolation, in both
// layouts; the fourth block of columns stays unwritten. 3 x 5 x 9 points make
// three jobs, the last one short.
TEST(LightProbeProxyVolume, CoefficientTexelsEqualPerPointInterpolation)
{
    LightProbes probes;
    probe_mesh::BuildCube(probes, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    probe_mesh::FillDistinctSH(probes);
    SphericalHarmonicsL2 ambient;
    // AddAmbient adds to what is there, so the coefficients have to be zeroed first.
    ambient.SetZero();
    ambient.AddAmbient(0.05f, 0.1f, 0.15f);
    LightProbeContext context;
    InitLightProbeContext(context, &probes, 1.0f, ambient);
    // A volume turned and moved, local space, cell-corner mode: the corner
    // points sit on the bounds, which reach past the cube on x.
    const uint32_t resolution[3] = {3, 5, 9};
    const AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.5f, 1.0f, 1.5f));
    Matrix4x4f volumeToWorld;
    // An eighth of a turn about z, so that grid points computed without the rotation would land
    // elsewhere.
    volumeToWorld.SetTR(Vector3f(0.25f, -0.5f, 0.0f), Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    dynamic_array<ProxyVolumeGridPoint> points(MemLabel::TempAlloc);
    // The same corner flag goes to the box and to the points, and the two must agree. On x the
    // half size 2.5 grows to 3.75; three cells of width 2.5 then have their outer centres at -2.5
    // and 2.5, back on the bounds.
    BuildProxyVolumeGridPoints(GetProxyVolumeGridBox(bounds, resolution, true), resolution, true, volumeToWorld, points);
    ASSERT_EQ(points.size(), size_t(3 * 5 * 9));
    const Vector3f firstCorner = volumeToWorld.MultiplyPoint3(bounds.GetMin());
    EXPECT_NEAR(Magnitude(points[0].position - firstCorner), 0.0f, 1e-5f) << "the first point is the bounds' corner";
    // A row is 12 texels: four blocks of 3 columns, one block per colour channel and one spare.
    // The last point is x = 2, y = 4, z = 8, so its row is 8 * 5 + 4 = 44, and its third channel
    // sits at 44 * 12 + 2 + 6 = 536 of 540 texels.
    EXPECT_EQ(points[3 * 5 * 9 - 1].texels[2], (8 * 5 + 4) * 12 + 2 + 2 * 3);

    // The fill below runs in jobs, so the job system has to exist by then.
    CreateJobSystem();
    for (const bool native : {true, false})
    {
        // The filler of -7 marks texels that were never written; the check of the spare block
        // looks for it.
        std::vector<float> pixels(size_t(12 * 5 * 9) * 4, -7.0f);
        // The pixels are read straight after this call with no further wait, so the test relies on
        // all jobs having finished when it returns.
        FillProxyVolumeTexelsInJobs(context, -1, points, native, pixels.data());
        int32_t hint = -1;
        for (size_t i = 0; i < points.size(); ++i)
        {
            LightProbeInterpolationSample sample;
            InterpolateLightProbes(context, points[i].position, hint, sample);
            SphericalHarmonicsL2 sh;
            GetInterpolatedSH(context, sample, sh);
            // The interpolated coefficients do not include the ambient part, while the texels do,
            // so it is added before the comparison.
            sh.Add(ambient);
            for (int channel = 0; channel < 3; ++channel)
            {
                const float* texel = &pixels[size_t(points[i].texels[channel]) * 4];
                // A texel holds one channel's three linear terms and then its constant, from which
                // coefficient 6 is taken off.
                const float expected[4] = {sh.Get(channel, 3), sh.Get(channel, 1), sh.Get(channel, 2),
                                           sh.Get(channel, 0) - sh.Get(channel, 6)};
                // The native layout keeps that order. The other is rotated by one place: term 3,
                // the constant, moves to position 0 and terms 0 to 2 to positions 1 to 3.
                for (int k = 0; k < 4; ++k)
                    EXPECT_FLOAT_EQ(texel[native ? k : (k + 1) % 4], expected[k])
                        << "point " << i << ", channel " << channel << ", term " << k;
            }
        }
        // Columns 9 to 11 of each of the 45 rows form the spare block. The first float of each
        // texel is enough to see a stray write.
        for (size_t row = 0; row < size_t(5 * 9); ++row)
            for (size_t x = 9; x < 12; ++x)
                EXPECT_EQ(pixels[(row * 12 + x) * 4], -7.0f) << "the fourth block is not written";
    }
    DestroyJobSystem();
}
} // namespace

namespace
{
// Hands the fixture's probes to code that asks the quality services for the scene's. The pointer
// is public so that a test can set it to null and get a scene without probes.
class ProxyProbeQuality : public QualityServices
{
public:
    LightProbes* GetSceneLightProbes() override { return probes; }
    LightProbes* probes = nullptr;
};

// Volumes over game objects with mesh renderers, the scene's probes a cube
// around the origin and a device that supports the volumes.
class LightProbeProxyVolumeUpdate : public CameraSceneTest
{
protected:
    // Saves the caps before changing them and sets up probes, services and job system, all of
    // which a manager update needs.
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        m_SavedCaps = *GetGraphicsCaps();
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.has3DTextures = true;
        caps.supportsTextureFormat[kTexFormatARGBFloat] = true;
        // Any level from 40 up passes the support check, given volume textures and one float
        // format.
        caps.shaderCaps = 45;
        probe_mesh::BuildCube(m_Probes, Vector3f(0.0f, 0.0f, 0.0f), 4.0f);
        probe_mesh::FillDistinctSH(m_Probes);
        m_Quality.probes = &m_Probes;
        // The services keep working on a member of this fixture, so TearDown has to take it out
        // again before the fixture goes.
        SetQualityServices(&m_Quality);
        CreateJobSystem();
    }
    // Volumes leave the manager first, while the job system, probes and caps they were filled with
    // are still in place.
    void TearDown() override
    {
        for (LightProbeProxyVolume* volume : m_Volumes)
            m_Manager.RemoveVolume(*volume);
        DestroyJobSystem();
        SetQualityServices(nullptr);
        *GetGraphicsCaps() = m_SavedCaps;
        CameraSceneTest::TearDown();
    }

    // A mesh renderer with the local box on the game object.
    BaseRenderer& AddRenderer(GameObject& gameObject, const AABB& local, uint32_t usage = 2)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::AllocateAndAssignInstanceID(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault)));
        mesh->ResetToDefaults();
        mesh->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        // The renderer's bounds come from this box alone; the mesh gets no vertices.
        mesh->SetLocalAABB(local);
        m_Made.push_back(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByName(gameObject, "MeshRenderer", nullptr));
        renderer->SetSharedMesh(mesh->GetInstanceID());
        // Usage 2 is the one that takes a proxy volume. Tests pass 1 for a renderer that volumes
        // must pass over.
        renderer->SetLightProbeUsage(usage);
        // Marks transform and bounds as out of date, so that the world box is worked out again
        // with the mesh just assigned.
        renderer->SetTransformDirty();
        renderer->SetBoundsDirty();
        return *renderer;
    }
    LightProbeProxyVolume& AddVolume(GameObject& gameObject, int32_t boxMode, int32_t refreshMode)
    {
        auto& volume = *m_Volumes.emplace_back(new LightProbeProxyVolume());
        volume.gameObject = &gameObject;
        volume.boundingBoxMode = boxMode;
        volume.refreshMode = refreshMode;
        // The order of adding decides a volume's index: the first gets 0, the next 1.
        m_Manager.AddVolume(volume);
        return volume;
    }

    GraphicsCaps m_SavedCaps;
    LightProbes m_Probes;
    ProxyProbeQuality m_Quality;
    LightProbeProxyVolumeManager m_Manager;
    std::vector<LightProbeProxyVolume*> m_Volumes;
};

// Compares each axis with a small tolerance, since the boxes pass through matrices and may pick up
// rounding errors.
void ExpectBox(const AABB& actual, const AABB& expected, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(actual.m_Center[axis], expected.m_Center[axis], 1e-5f) << what << ", centre " << axis;
        EXPECT_NEAR(actual.m_Extent[axis], expected.m_Extent[axis], 1e-5f) << what << ", extent " << axis;
    }
}

// The automatic boxes: local ones in the volume's space over renderers that use
// a volume (others, tiny ones and inactive branches left out), world ones in
// world space; a hierarchy without any gets the unit box.
TEST_F(LightProbeProxyVolumeUpdate, BoundsComeFromTheHierarchysProxyRenderers)
{
    GameObject& root = MakeGameObject("Root", Vector3f(10.0f, 0.0f, 0.0f));
    // The scale of 2 separates the two kinds of box: the local one must not contain it, the world
    // one must.
    root.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    GameObject& child = MakeGameObject("Child");
    child.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
    child.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // The only renderer that should count. In the root's space its box is centred on x = 1 with
    // half sizes 1, 0.5 and 0.25.
    AddRenderer(child, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.5f, 0.25f)));
    GameObject& blended = MakeGameObject("Blended");
    blended.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
    // Half sizes of 9 would swamp the expected box if a renderer with usage 1 were counted.
    AddRenderer(blended, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(9.0f, 9.0f, 9.0f)), 1);
    GameObject& tiny = MakeGameObject("Tiny");
    tiny.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
    // Too small to count. It is placed at x = 50 because its size alone would hardly show, whereas
    // its position would stretch the box visibly.
    AddRenderer(tiny, AABB(Vector3f(50.0f, 0.0f, 0.0f), Vector3f(0.0001f, 0.0001f, 0.0001f)));
    GameObject& hidden = MakeGameObject("Hidden");
    hidden.GetTransform().SetParent(&root.GetTransform(), Transform::kLocalPositionStays);
    AddRenderer(hidden, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(20.0f, 20.0f, 20.0f)));
    hidden.SetActive(false);

    LightProbeProxyVolume& local = AddVolume(root, LightProbeProxyVolume::kAutomaticLocal, 0);
    UpdateBounds(local);
    ExpectBox(local.bounds, AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.5f, 0.25f)), "local");
    // Sizes 4 x 2 x 1 after the root's scale, at density 1.
    UpdateResolution(local);
    // The half size 1 makes 2 units locally and 4 under the root's scale. Without the scale the
    // result would be 2, 1 and 1 cells.
    EXPECT_EQ(local.resolution[0], 4u);
    EXPECT_EQ(local.resolution[1], 2u);
    EXPECT_EQ(local.resolution[2], 1u);

    LightProbeProxyVolume& world = AddVolume(root, LightProbeProxyVolume::kAutomaticWorld, 0);
    UpdateBounds(world);
    // The child sits at 10 + 2 * 1 = 12 in the world, and its half sizes are doubled.
    ExpectBox(world.bounds, AABB(Vector3f(12.0f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 0.5f)), "world");

    GameObject& empty = MakeGameObject("Empty", Vector3f(0.0f, 3.0f, 0.0f));
    LightProbeProxyVolume& emptyLocal = AddVolume(empty, LightProbeProxyVolume::kAutomaticLocal, 0);
    LightProbeProxyVolume& emptyWorld = AddVolume(empty, LightProbeProxyVolume::kAutomaticWorld, 0);
    UpdateBounds(emptyLocal);
    UpdateBounds(emptyWorld);
    // Both fallbacks are one unit wide. The local one is centred on the volume's own origin, the
    // world one on the object's position at y = 3.
    ExpectBox(emptyLocal.bounds, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)), "empty local");
    ExpectBox(emptyWorld.bounds, AABB(Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f)), "empty world");
}

// An unset custom box takes the hierarchy's local bounds once; the box then
// sits around the custom origin, which both matrices include.
TEST_F(LightProbeProxyVolumeUpdate, AnUnsetCustomBoxTakesTheHierarchysBounds)
{
    GameObject& root = MakeGameObject("Root", Vector3f(0.0f, 1.0f, 0.0f));
    AddRenderer(root, AABB(Vector3f(0.5f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 1.0f)));
    LightProbeProxyVolume& volume = AddVolume(root, LightProbeProxyVolume::kCustomBox, 0);
    UpdateBounds(volume);
    // The custom size is a full size, so the half sizes 2, 1 and 1 are doubled.
    EXPECT_EQ(volume.customBoxSize, Vector3f(4.0f, 2.0f, 2.0f));
    EXPECT_EQ(volume.customBoxOrigin, Vector3f(0.5f, 0.0f, 0.0f));
    // The bounds are centred on zero because the custom origin is part of the volume's matrices;
    // adding it here too would count it twice.
    ExpectBox(volume.bounds, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(2.0f, 1.0f, 1.0f)), "custom");
    ExpectBox(volume.lastWorldBox, AABB(Vector3f(0.5f, 1.0f, 0.0f), Vector3f(2.0f, 1.0f, 1.0f)), "custom in the world");
    // The corner lands at (-1.5, 0, -1): -2 + 0.5 on x from the origin and -1 + 1 on y from the
    // object. Going back must give the starting point, which shows that both matrices include the
    // origin.
    const Vector3f corner = GetVolumeToWorld(volume).MultiplyPoint3(Vector3f(-2.0f, -1.0f, -1.0f));
    EXPECT_EQ(GetWorldToVolume(volume).MultiplyPoint3(corner), Vector3f(-2.0f, -1.0f, -1.0f));
    // The size stays once set, even when the renderer changes.
    volume.customBoxSize = Vector3f(6.0f, 6.0f, 6.0f);
    UpdateBounds(volume);
    ExpectBox(volume.bounds, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 3.0f, 3.0f)), "custom set");
}

// Two updates with refresh every frame fill the two textures in turn, and the
// record names the one just filled; its texels are the probes at the points.
TEST_F(LightProbeProxyVolumeUpdate, UpdatesAlternateTexturesAndRecordsNameTheFilledOne)
{
    GameObject& root = MakeGameObject("Root", Vector3f(0.5f, 0.0f, 0.0f));
    AddRenderer(root, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.5f, 0.5f)));
    // Nothing moves between the two updates, so only a refresh on every frame makes the second one
    // fill again.
    LightProbeProxyVolume& volume = AddVolume(root, LightProbeProxyVolume::kAutomaticLocal, LightProbeProxyVolume::kRefreshEveryFrame);
    // With this mode the points are cell centres, on which the position checked at the end
    // depends.
    volume.probePositionMode = 1;
    std::vector<int32_t> filled;
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Manager.Update();
        ASSERT_TRUE(m_Manager.IsEnabled());
        ASSERT_EQ(m_Manager.GetShadingRecords().size(), 1u);
        const Texture3D* texture = GetCurrentTexture(volume);
        ASSERT_NE(texture, nullptr);
        filled.push_back(texture->GetInstanceID());
        const ProxyVolumeShadingRecord& record = m_Manager.GetShadingRecords()[0];
        EXPECT_EQ(record.textureID, int32_t(texture->GetTextureID()));
        // The grid is 2 cells wide and a row holds four blocks of it, so the texture is 8 texels
        // wide.
        EXPECT_FLOAT_EQ(record.texelWidth, 1.0f / 8.0f);
        EXPECT_EQ(record.localSpace, 1);
        EXPECT_EQ(volume.index, 0);
    }
    // Compared by instance ID: each update must leave a different texture as the current one.
    EXPECT_NE(filled[0], filled[1]);
    const auto* texture = GetCurrentTexture(volume);
    EXPECT_STREQ(texture->GetName(), "LPPV_SHCoefficients");
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGBFloat);
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetDataHeight(), 1);
    EXPECT_EQ(texture->GetDepth(), 1);
    // Point x = 1 of the 2 x 1 x 1 grid, cell centres: world (1, 0, 0).
    LightProbeContext context;
    InitLightProbeContext(context);
    LightProbeInterpolationSample sample;
    // The local box runs from -1 to 1 on x, so its two cell centres are at -0.5 and 0.5. With the
    // object at 0.5 the second lies at x = 1.
    InterpolateLightProbes(context, Vector3f(1.0f, 0.0f, 0.0f), -1, sample);
    SphericalHarmonicsL2 sh;
    GetInterpolatedSH(context, sample, sh);
    sh.Add(context.ambientSH);
    // Green is the second block: column 1 plus one block of 2 columns is texel 3, which starts at
    // float 12.
    const float* green = reinterpret_cast<const float*>(texture->GetData()) + (1 + 2) * 4;
    EXPECT_NEAR(green[0], sh.Get(1, 3), 1e-5f);
    EXPECT_NEAR(green[3], sh.Get(1, 0) - sh.Get(1, 6), 1e-5f);
}

// Automatic refresh fills only on a change: the first update, a move, a
// resolution change and changed light probes; via scripting never by itself.
TEST_F(LightProbeProxyVolumeUpdate, AutomaticRefreshFillsOnlyOnChanges)
{
    // This test runs the global manager instead of the fixture's; its last step reaches it only
    // through a global callback.
    CreateLightProbeProxyVolumeManager();
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    GameObject& root = MakeGameObject("Root");
    AddRenderer(root, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    // Both volumes are locals here, so they have to be removed from the manager before the test
    // returns.
    LightProbeProxyVolume automatic;
    automatic.gameObject = &root;
    LightProbeProxyVolume scripted = automatic;
    scripted.refreshMode = LightProbeProxyVolume::kRefreshViaScripting;
    // The flag asks for a fill. With it cleared, a volume refreshed via scripting stays empty
    // until somebody sets it.
    scripted.dirty = 0;
    manager.AddVolume(automatic);
    manager.AddVolume(scripted);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        uint32_t automaticTexture;
    };
    // The expected texture index flips on each fill, so it tells whether one took place: 1 after
    // the first, still 1 when nothing changed, then 0, 1 and 0. Halving the density turns 2 cells
    // per axis into 1, which counts as a resolution change.
    const Step steps[] = {
        {"first update", [] {}, 1},
        {"nothing changed", [] {}, 1},
        {"moved", [&] { root.GetTransform().SetPosition(Vector3f(0.5f, 0.0f, 0.0f)); }, 0},
        {"denser", [&] { automatic.probeDensity = 0.5f; }, 1},
        {"probes changed", [] { GetGlobalCallbacks().lightProbesChanged.Invoke(); }, 0},
    };
    for (const Step& step : steps)
    {
        step.change();
        manager.Update();
        EXPECT_EQ(automatic.currentTexture, step.automaticTexture) << step.what;
        // Every update leaves the flag cleared, whether it filled or not, so a step can't profit
        // from a request left by the one before.
        EXPECT_EQ(automatic.dirty, 0) << step.what;
        EXPECT_EQ(GetCurrentTexture(scripted), nullptr) << step.what;
        // A volume that was never filled still has its record, which names the default volume
        // texture.
        EXPECT_EQ(manager.GetShadingRecords()[1].textureID, int32_t(GetDefaultTextureID(3))) << step.what;
    }
    // Setting the flag by hand stands for the script's request, and the next update carries it
    // out.
    scripted.dirty = 1;
    manager.Update();
    EXPECT_NE(GetCurrentTexture(scripted), nullptr);
    manager.RemoveVolume(automatic);
    // Removing one of two volumes leaves the records of the last update as they are; only the
    // removal of the last volume empties them.
    EXPECT_EQ(manager.GetShadingRecords().size(), 2u);
    manager.RemoveVolume(scripted);
    EXPECT_TRUE(manager.GetShadingRecords().empty()) << "no record outlives the volumes' textures";
    DestroyLightProbeProxyVolumeManager();
}

// Without probes or support no volume is filled, the records fall back, and
// no renderer gets a volume index.
TEST_F(LightProbeProxyVolumeUpdate, DisabledManagerFillsNothingAndGivesNoIndex)
{
    GameObject& root = MakeGameObject("Root");
    // The renderer sits on the volume's own game object with usage 2, so with an enabled manager
    // it would get an index. The -1 below thus comes from the disabled state.
    BaseRenderer& renderer = AddRenderer(root, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    AddVolume(root, LightProbeProxyVolume::kAutomaticLocal, 0);
    for (const char* what : {"no probes", "no float volumes"})
    {
        if (std::strcmp(what, "no probes") == 0)
            m_Quality.probes = nullptr;
        else
        {
            // The probes are put back, so that in the second pass the lack of volume textures is
            // the only reason left.
            m_Quality.probes = &m_Probes;
            GetGraphicsCaps()->has3DTextures = false;
        }
        m_Manager.Update();
        EXPECT_FALSE(m_Manager.IsEnabled()) << what;
        // A disabled manager still keeps one record per volume, so the list doesn't shrink and
        // each entry falls back.
        ASSERT_EQ(m_Manager.GetShadingRecords().size(), 1u) << what;
        EXPECT_EQ(m_Manager.GetShadingRecords()[0].textureID, int32_t(GetDefaultTextureID(3))) << what;
        EXPECT_EQ(GetProxyVolumeIndex(&m_Manager, renderer), -1) << what;
    }
}

// A renderer's volume: its own game object's, else its override's; -1 for
// other usages and for usage 2 without a volume.
TEST_F(LightProbeProxyVolumeUpdate, ARenderersVolumeIsItsOwnOrItsOverrides)
{
    GameObject& first = MakeGameObject("First");
    GameObject& second = MakeGameObject("Second");
    GameObject& bare = MakeGameObject("Bare");
    AddVolume(first, LightProbeProxyVolume::kAutomaticLocal, 0);
    AddVolume(second, LightProbeProxyVolume::kAutomaticLocal, 0);
    BaseRenderer& own = AddRenderer(second, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    BaseRenderer& overridden = AddRenderer(bare, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    // This renderer's own object has no volume, so only the override can give it one.
    overridden.SetLightProbeVolumeOverride(PPtr<GameObject>(&first));
    GameObject& lone = MakeGameObject("Lone");
    BaseRenderer& without = AddRenderer(lone, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    GameObject& blending = MakeGameObject("Blending");
    BaseRenderer& blend = AddRenderer(blending, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 1);
    // Has a valid override but usage 1, which shows that the usage is decided before the override
    // counts.
    blend.SetLightProbeVolumeOverride(PPtr<GameObject>(&first));
    // Indices are asked for only after an update, since that is what enables the manager, and a
    // disabled one answers -1 for everything.
    m_Manager.Update();
    EXPECT_EQ(GetProxyVolumeIndex(&m_Manager, own), 1);
    EXPECT_EQ(GetProxyVolumeIndex(&m_Manager, overridden), 0);
    EXPECT_EQ(GetProxyVolumeIndex(&m_Manager, without), -1);
    EXPECT_EQ(GetProxyVolumeIndex(&m_Manager, blend), -1);
    // Callers may pass no manager at all and get the same answer as for a renderer without a
    // volume.
    EXPECT_EQ(GetProxyVolumeIndex(nullptr, own), -1);
}
} // namespace
