/*
 * Checks light culling from the single rules up to a whole camera cull: which lights are usable,
 * which directional light is the main one, how spheres are sorted against planes into visible and
 * off screen, and which screen rectangle each light gets. Most tests add lights through TestLights
 * and then either cull a TestView, which finds them through the shared light list, or schedule the
 * cull job directly with their own planes and spheres. Since that list is shared, tests that loop
 * over rows remove their lights before the next row. Rectangles are also compared with a slower
 * reference that clips each face of a light's volume by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/PolygonClip.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestLights.h"

namespace
{
// A 60-degree camera at the origin looking down world +z, near 0.3, far 100.
struct TestView
{
    TestView()
    {
        // The mixed lights of LocalLightRecords sit at depths 20 and 80, on either side of this
        // 50; the near one is on screen and the far one is not.
        SetupForwardTestCullData(data, 50.0f);
        SetCullingPlanes(results.sceneCullParameters, data.frustumPlanes, 6);
        results.shadowCullData = &data;
    }
    // The view owns data, and results only points at it. This body runs before the members are
    // destroyed, so results goes away with no pointer to data.
    ~TestView() { results.shadowCullData = nullptr; }

    // The light cull of a camera; the vertex-lit path leaves the casters out.
    void Cull() { CullLightsAndShadowCasters(results.sceneCullParameters, results); }
    // Refers into results, so it is valid only while the view lives.
    const CulledLightSet& Set() const { return results.lights; }

    ShadowCullData data;
    CullResults results;
};

class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(GetLightList(), nullptr) << "the render settings class makes the light list"; }
    TestLights m_Lights;
};

TEST_F(LightCullingTest, MainLightChoice)
{
    // A light's score is its intensity, times 16 if it casts shadows: a shadowed 1 scores 16,
    // which beats an unshadowed 15 and loses to 17. Render mode 2 takes a light out of the choice.
    struct Row
    {
        const char* name;
        float intensities[2];
        int32_t shadows[2];
        int32_t renderModes[2];
        int32_t expectedMain;
    };
    const Row rows[] = {
        {"equal scores: the earlier wins", {1.0f, 1.0f}, {0, 0}, {0, 0}, 0},
        {"the brighter wins", {1.0f, 2.0f}, {0, 0}, {0, 0}, 1},
        {"shadowed dim beats unshadowed below 16x", {1.0f, 15.0f}, {1, 0}, {0, 0}, 0},
        {"unshadowed beyond 16x wins", {1.0f, 17.0f}, {1, 0}, {0, 0}, 1},
        {"not important is skipped", {1.0f, 5.0f}, {0, 0}, {0, 2}, 0},
        {"only not important: none", {1.0f, 5.0f}, {0, 0}, {2, 2}, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LightData& a = m_Lights.AddDirectional(Vector3f(0.0f, 0.0f, 1.0f), row.intensities[0]);
        LightData& b = m_Lights.AddDirectional(Vector3f(0.0f, 0.0f, 1.0f), row.intensities[1]);
        a.shadowType = row.shadows[0], b.shadowType = row.shadows[1];
        a.renderMode = row.renderModes[0], b.renderMode = row.renderModes[1];
        // FindMainLight returns an index into this array, or -1 if no light qualifies, so the
        // array has to follow the order in which the lights were added.
        const LightListEntry* entries[2] = {&m_Lights.GetEntry(a), &m_Lights.GetEntry(b)};
        EXPECT_EQ(FindMainLight(entries, 2), row.expectedMain);

        TestView view;
        view.Cull();
        const CulledLightSet& set = view.Set();
        ASSERT_EQ(set.lights.size(), 2u);
        EXPECT_EQ(set.directionalCount, 2);
        EXPECT_EQ(set.hasMainLight, row.expectedMain >= 0 ? 1 : 0);
        // The main light is moved to the front of the set. With no main light the order of adding
        // stays, so a is first for -1 as well as for 0.
        const LightData* first = row.expectedMain == 1 ? &b : &a;
        EXPECT_EQ(set.lights[0].light, first);
        EXPECT_EQ(set.anyDirectionalShadows, (row.shadows[0] | row.shadows[1]) != 0 ? 1 : 0);
        // A directional light covers the whole screen, and the second eye's rectangle is filled in
        // even though this view has one eye.
        EXPECT_EQ(set.lights[0].screenRects[1], Rectf(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(a.GetRefCount(), 2) << "the set holds one reference";
        // The view lives until the end of this pass, so its set still holds references while the
        // lights leave the list. Without this call the next row would cull four lights instead of
        // two.
        m_Lights.RemoveAll();
    }
}

TEST_F(LightCullingTest, UsabilityRules)
{
    struct Row
    {
        const char* name;
        int32_t type;
        float intensity, range, angle;
        int32_t bakedIndex, lightmapping;
        uint32_t mask;
        bool usable;
    };
    // Each rejected row breaks one rule and keeps its other values valid. A baked index of 0 rules
    // a light out unless its lightmapping mode is mixed, and -1 means not baked. Spots and points
    // have different range limits: a spot with 0.0009 is refused, while a point with 1e-7 is still
    // usable.
    const Row rows[] = {
        {"area", kLightArea, 1.0f, 5.0f, 30.0f, -1, 0, ~0u, false},
        {"fully baked", kLightPoint, 1.0f, 5.0f, 30.0f, 0, 0, ~0u, false},
        {"mixed baked", kLightPoint, 1.0f, 5.0f, 30.0f, 0, 1, ~0u, true},
        {"mask miss", kLightPoint, 1.0f, 5.0f, 30.0f, -1, 0, 2u, false},
        {"dim", kLightPoint, 0.0009f, 5.0f, 30.0f, -1, 0, ~0u, false},
        {"spot short", kLightSpot, 1.0f, 0.0009f, 30.0f, -1, 0, ~0u, false},
        {"spot narrow", kLightSpot, 1.0f, 5.0f, 0.0009f, -1, 0, ~0u, false},
        {"point tiny", kLightPoint, 1.0f, 1e-9f, 30.0f, -1, 0, ~0u, false},
        {"point small", kLightPoint, 1.0f, 1e-7f, 30.0f, -1, 0, ~0u, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Made with new: the last Release deletes the record.
        auto* light = new LightData();
        light->type = row.type, light->intensity = row.intensity, light->range = row.range, light->spotAngle = row.angle;
        light->bakedIndex = row.bakedIndex, light->lightmappingMode = row.lightmapping, light->cullingMask = row.mask;
        // The second argument is the culling mask to match: mask 2 shares no bit with 1, so that
        // light is refused.
        EXPECT_EQ(IsLightUsable(*light, 1u), row.usable);
        light->Release();
    }
}

// Spheres against hand-set planes, on the job queue's block split.
TEST_F(LightCullingTest, SphereAgainstPlanes)
{
    struct Row
    {
        const char* name;
        Vector3f center;
        float radius;
        int32_t visible;
        int32_t offScreen;
        float fade;
    };
    // Plane x >= 0 and plane y >= 0.
    const Row rows[] = {
        {"1 outside one plane, 10 outside another", {-1.0f, -10.0f, 5.0f}, 2.0f, 1, 0, 0.0f},
        {"exactly 2 x radius outside", {-4.0f, 1.0f, 5.0f}, 2.0f, 0, 0, 0.0f},
        {"exactly the radius outside", {-2.0f, 1.0f, 5.0f}, 2.0f, 0, 1, 1.0f},
        {"1.5 x radius outside", {-3.0f, 1.0f, 5.0f}, 2.0f, 0, 1, 0.5f},
    };
    Plane planes[2];
    planes[0].normal = Vector3f(1.0f, 0.0f, 0.0f);
    planes[1].normal = Vector3f(0.0f, 1.0f, 0.0f);
    CullingParameters parameters;
    SetCullingPlanes(parameters, planes, 2);
    TestView view;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LightData& light = m_Lights.AddPoint(row.center, row.radius);
        const LightListEntry* entry = &m_Lights.GetEntry(light);
        LightSphere sphere{row.center, row.radius};
        const uint8_t flag = 0;
        LightCullOutput output;
        JobFence fence;
        // The job gets the addresses of locals for its input and output, so the fence has to be
        // synced before they go out of scope and before output is read.
        ScheduleCullLightsJob(fence, parameters, &sphere, 1, &flag, &entry, view.data, output);
        SyncFence(fence);
        EXPECT_EQ(output.visible.size, row.visible);
        EXPECT_EQ(output.offScreen.size, row.offScreen);
        // Fades belong to the off-screen list, so a visible or dropped light has none to compare;
        // the 0 in those rows is a filler.
        if (row.offScreen == 1)
        {
            EXPECT_FLOAT_EQ(output.offScreenFades[0], row.fade);
        }
        m_Lights.RemoveAll();
    }
}

// Many lights over several blocks keep their order: visible, then off screen.
TEST_F(LightCullingTest, BlocksCombineInOrder)
{
    // With three workers the blocks can finish in any order, so the ascending lists checked below
    // show that the results are joined by block and not by finishing time.
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    Plane plane;
    plane.normal = Vector3f(1.0f, 0.0f, 0.0f);
    CullingParameters parameters;
    SetCullingPlanes(parameters, &plane, 1);
    TestView view;
    std::vector<LightSphere> spheres;
    std::vector<const LightListEntry*> entries;
    std::vector<int32_t> expectVisible, expectOff;
    for (int32_t i = 0; i < 100; ++i)
    {
        // The radius is 1 and the plane is x >= 0, so 2.5 outside is past twice the radius, 1
        // outside is exactly the radius, and 0.5 is inside. The 100 lights give 34 dropped, 33 off
        // screen and 33 visible.
        const float x = float(i % 3) * 1.5f - 2.5f; // -2.5 (dropped), -1 (off), 0.5 (visible)
        spheres.push_back(LightSphere{{x, 0.0f, 5.0f}, 1.0f});
        // The pointers are kept while more lights are added, so this relies on entries staying at
        // their address.
        entries.push_back(&m_Lights.GetEntry(m_Lights.AddPoint(spheres.back().center, 1.0f)));
        if (i % 3 == 2)
            expectVisible.push_back(i);
        else if (i % 3 == 1)
            expectOff.push_back(i);
    }
    std::vector<uint8_t> flags(100, 0);
    LightCullOutput output;
    JobFence fence;
    ScheduleCullLightsJob(fence, parameters, spheres.data(), 100, flags.data(), entries.data(), view.data, output);
    SyncFence(fence);
    EXPECT_EQ(std::vector<int32_t>(output.visible.indices, output.visible.indices + output.visible.size), expectVisible);
    EXPECT_EQ(std::vector<int32_t>(output.offScreen.indices, output.offScreen.indices + output.offScreen.size), expectOff);
    // Comes after the fence is synced, so no block is still running when the workers go away.
    DestroyJobSystem();
}

// The screen rectangles as their rule reads: every face of the light's volume
// clipped by the near plane pushed forward by the tolerance, each vertex kept
// projected and divided by w, the extremes clamped to the screen.
void ReferenceScreenRects(const ShadowCullData& data, const LightData& light, Rectf rects[2], uint32_t& eyeMask)
{
    const Vector3f p = light.localToWorld.GetPosition();
    const float r = light.range;
    std::vector<std::vector<Vector3f>> faces;
    if (light.type == kLightSpot)
    {
        const Vector3f right = light.localToWorld.GetAxisX(), up = light.localToWorld.GetAxisY();
        const Vector3f end = p + light.localToWorld.GetAxisZ() * r;
        // Half the side of the spot's square base: the range times the tangent of the half angle.
        // A 90-degree spot has a cotangent of 1, so h equals the range.
        const float h = r / light.cotanHalfSpotAngle;
        const Vector3f c[4] = {end - right * h - up * h, end + right * h - up * h, end + right * h + up * h, end - right * h + up * h};
        // The base, then four triangles from the light's position to each of its edges, which
        // together close the pyramid.
        faces = {{c[0], c[1], c[2], c[3]}, {p, c[0], c[1]}, {p, c[1], c[2]}, {p, c[2], c[3]}, {p, c[3], c[0]}};
    }
    else
    {
        // The bits of i choose the side on each axis, bit 0 for x, bit 1 for y and bit 2 for z:
        // corner 5 has the larger x and z and the smaller y.
        auto corner = [&](int i) { return Vector3f(i & 1 ? p.x + r : p.x - r, i & 2 ? p.y + r : p.y - r, i & 4 ? p.z + r : p.z - r); };
        const int quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (const auto& q : quads)
            faces.push_back({corner(q[0]), corner(q[1]), corner(q[2]), corner(q[3])});
    }
    const Vector3f& n = data.viewDirection;
    const float d = Dot(n, data.position + n * data.projectionNear);
    Plane clip;
    clip.normal = n;
    // The tolerance grows with the range and with the plane's offset, so it keeps its proportion
    // in large scenes. For a camera at the origin with near 0.3 and a light of range 5, d is 0.3,
    // the tolerance is 0.00053 and only points deeper than 0.30053 are kept.
    clip.distance = -(d + 0.0001f * (r + std::fabs(d)));
    eyeMask = 0;
    for (int eye = 0; eye < (data.stereo != 0 ? 2 : 1); ++eye)
    {
        // Matrices are stored by column, so indices 3, 7, 11 and 15 form the row that gives w.
        const float* m = (data.stereo != 0 ? data.eyeWorldToClip[eye] : data.worldToClip).GetPtr();
        // If clipping keeps no vertex, these values pass through the clamp unordered, the size
        // test below fails, and the eye gets an empty rectangle and no mask bit.
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const std::vector<Vector3f>& face : faces)
        {
            Vector3f kept[8], cuts[4];
            int keptCount = 0, cutCount = 0;
            ClipPolygonByPlane(int(face.size()), face.data(), clip, keptCount, kept, cutCount, cuts);
            for (int v = 0; v < keptCount; ++v)
            {
                const Vector3f& q = kept[v];
                const float w = m[3] * q.x + m[7] * q.y + m[11] * q.z + m[15];
                // A vertex with w close to zero counts as the screen's centre instead of being
                // divided into a huge or infinite coordinate.
                const float x = std::fabs(w) > 1e-7f ? (m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12]) / w : 0.0f;
                const float y = std::fabs(w) > 1e-7f ? (m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13]) / w : 0.0f;
                minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
        }
        minX = std::max(minX, -1.0f), minY = std::max(minY, -1.0f), maxX = std::min(maxX, 1.0f), maxY = std::min(maxY, 1.0f);
        rects[eye] = Rectf();
        // A volume wholly to one side fails here: extremes 1.5 and 2 clamp to 1.5 and 1, so the
        // width would be negative. A rectangle with no area also counts as not seen.
        if (maxX > minX && maxY > minY)
        {
            // Maps clip space from -1..1 to 0..1: extremes -0.5 and 0.25 give x = 0.25 and width =
            // 0.375.
            rects[eye] = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
            eyeMask |= 1u << eye;
        }
    }
}

bool SameBytes(const Rectf& a, const Rectf& b)
{
    // Stricter than comparing floats: 0 and -0 differ here, and two NaNs with the same bits match.
    return std::memcmp(&a, &b, sizeof(Rectf)) == 0;
}

// Point and spot lights in front of, across and behind the near plane, on and
// off screen, culled in one block and in several, for one eye and two: each
// light's rectangles and eye mask are those the light alone gives, to the
// byte, and those of the faces clipped one by one.
TEST_F(LightCullingTest, RectanglesOfManyLightsMatchTheRule)
{
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t workers;
        bool stereo;
    };
    const Row rows[] = {{"one block", 61, 0, false}, {"two eyes", 61, 0, true}, {"blocks on workers", 301, 3, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Rows with no workers make no job queue, so the job has to work without one too.
        if (row.workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", row.workers);
        TestView view;
        if (row.stereo)
        {
            // Only the second eye gets a matrix here, the mono one with the world shifted by 0.2
            // along x; the first eye keeps what the setup gave it.
            view.data.stereo = 1;
            Matrix4x4f shift;
            shift.SetTranslate(Vector3f(0.2f, 0.0f, 0.0f));
            MultiplyMatrices4x4(&view.data.worldToClip, &shift, &view.data.eyeWorldToClip[1]);
        }
        // The fixed seed repeats the same scene in a given build. The standard leaves the
        // distributions' exact values to the library, so the checks compare computed results and
        // store no expected rectangles.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-20.0f, 20.0f), depth(-6.0f, 40.0f), range(0.5f, 6.0f), unit(-1.0f, 1.0f),
            angle(10.0f, 120.0f);
        std::vector<LightSphere> spheres;
        std::vector<const LightListEntry*> entries;
        for (int32_t i = 0; i < row.count; ++i)
        {
            const Vector3f position(across(random), across(random), depth(random));
            const float r = range(random);
            // Every third a spot; the rest points, some of them within a range of the near plane.
            LightData& light =
                i % 3 == 0 ? m_Lights.AddSpot(position, Vector3f(unit(random), unit(random), 1.0f), r, angle(random))
                           : m_Lights.AddPoint(i % 5 == 1 ? Vector3f(position.x * 0.1f, position.y * 0.1f, unit(random) * r) : position, r);
            // Spots are passed as a full sphere around their position as well; the cone only
            // matters for the rectangle.
            spheres.push_back(LightSphere{light.localToWorld.GetPosition(), r});
            entries.push_back(&m_Lights.GetEntry(light));
        }
        std::vector<uint8_t> flags(spheres.size(), 0);
        CullingParameters parameters;
        // With no planes every light lands in the visible list in its original order, so output
        // index i is light i in the loop below.
        SetCullingPlanes(parameters, nullptr, 0);
        LightCullOutput output;
        JobFence fence;
        ScheduleCullLightsJob(fence, parameters, spheres.data(), row.count, flags.data(), entries.data(), view.data, output);
        SyncFence(fence);
        ASSERT_EQ(output.visible.size, row.count) << "no planes drop no light";
        int32_t shown = 0;
        for (int32_t i = 0; i < row.count; ++i)
        {
            SCOPED_TRACE(i);
            const LightData& light = *entries[size_t(i)]->data;
            Rectf alone[2];
            // 7 cannot be a result, since two eyes give at most 3, so a call that left the mask
            // unwritten would fail the comparison.
            uint32_t aloneMask = 7;
            CalculateLightScreenRects(view.data, light, alone, aloneMask);
            // Each light has two slots, one for each eye, even in a mono view; the second is
            // compared only in stereo.
            const Rectf* culled = &output.screenRects[size_t(i) * 2];
            EXPECT_EQ(output.eyeMasks[size_t(i)], aloneMask);
            EXPECT_TRUE(SameBytes(culled[0], alone[0]));
            if (row.stereo)
            {
                EXPECT_TRUE(SameBytes(culled[1], alone[1]));
            }
            Rectf expected[2];
            uint32_t expectedMask = 0;
            ReferenceScreenRects(view.data, light, expected, expectedMask);
            EXPECT_EQ(aloneMask, expectedMask);
            for (int32_t eye = 0; eye < (row.stereo ? 2 : 1); ++eye)
            {
                // The reference clips face by face and rounds differently, so it gets a small
                // tolerance, while the job and the single-light call have to agree to the byte.
                EXPECT_NEAR(alone[eye].x, expected[eye].x, 1e-6f);
                EXPECT_NEAR(alone[eye].y, expected[eye].y, 1e-6f);
                EXPECT_NEAR(alone[eye].width, expected[eye].width, 1e-6f);
                EXPECT_NEAR(alone[eye].height, expected[eye].height, 1e-6f);
            }
            shown += aloneMask != 0 ? 1 : 0;
        }
        // Guards the scene itself: if nearly all lights missed the screen, the comparisons would
        // mostly match empty rectangles. For 61 lights more than 15 must show, for 301 more than
        // 75.
        EXPECT_GT(shown, row.count / 4) << "the scene puts many lights on screen";
        EXPECT_LT(shown, row.count) << "and some off it";
        m_Lights.RemoveAll();
        if (row.workers > 0)
            DestroyJobSystem();
    }
}

TEST_F(LightCullingTest, LocalLightRecords)
{
    struct Row
    {
        const char* name;
        int32_t type;
        Vector3f position;
        Vector3f direction;
        float range;
        int32_t bakedIndex;
        int32_t shadowType;
        // Expected: listed, on screen, off screen, fade, touches near.
        bool listed, onScreen, offScreen;
        float fade;
        int32_t touchesNear;
    };
    // A listed light can have neither flag, as with the mixed light at depth 80 and the spot past
    // the far plane at 100. The near test uses the signed distance to the near plane at 0.3: with
    // radius 3 the limit is 3.81, so depth 4 (3.7 away) touches and 4.2 (3.9 away) does not, and a
    // light behind the camera always touches. That light is only 1.5 outside the side planes, less
    // than its radius of 2, so its fade stays 1 and its empty rectangle is what puts it off
    // screen.
    const Row rows[] = {
        {"point in view", kLightPoint, {0.0f, 0.0f, 20.0f}, {0, 0, 1}, 5.0f, -1, 0, true, true, false, 1.0f, 0},
        {"point behind the camera: empty rectangle", kLightPoint, {0.0f, 0.0f, -3.0f}, {0, 0, 1}, 2.0f, -1, 0, true, false, true, 1.0f, 1},
        {"point touching near within 1.27 x radius", kLightPoint, {0.0f, 0.0f, 4.0f}, {0, 0, 1}, 3.0f, -1, 0, true, true, false, 1.0f, 1},
        {"point beyond 1.27 x radius of near", kLightPoint, {0.0f, 0.0f, 4.2f}, {0, 0, 1}, 3.0f, -1, 0, true, true, false, 1.0f, 0},
        {"mixed beyond the shadow distance", kLightPoint, {0.0f, 0.0f, 80.0f}, {0, 0, 1}, 5.0f, 0, 1, true, false, false, 1.0f, 0},
        {"mixed within the shadow distance", kLightPoint, {0.0f, 0.0f, 20.0f}, {0, 0, 1}, 5.0f, 0, 1, true, true, false, 1.0f, 0},
        {"spot beyond the far plane", kLightSpot, {0.0f, 0.0f, 105.0f}, {0, 0, 1}, 20.0f, -1, 0, true, false, false, 1.0f, 0},
        {"point far off to the side", kLightPoint, {500.0f, 0.0f, 20.0f}, {0, 0, 1}, 5.0f, -1, 0, false, false, false, 0.0f, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LightData& light = row.type == kLightSpot ? m_Lights.AddSpot(row.position, row.direction, row.range, 40.0f)
                                                  : m_Lights.AddPoint(row.position, row.range);
        light.bakedIndex = row.bakedIndex;
        // The mode has to be mixed for a baked light, or the usability rule would drop it before
        // any of the flags are set.
        light.lightmappingMode = row.bakedIndex >= 0 ? kLightmappingMixed : 0;
        light.shadowType = row.shadowType;
        TestView view;
        view.Cull();
        const CulledLightSet& set = view.Set();
        ASSERT_EQ(set.lights.size(), row.listed ? 1u : 0u);
        if (!row.listed)
        {
            // This early way out has to clear the lights too, or the next row would find this one
            // in its cull.
            m_Lights.RemoveAll();
            continue;
        }
        const CulledLight& record = set.lights[0];
        EXPECT_EQ(record.onScreen, row.onScreen ? 1 : 0);
        EXPECT_EQ(record.offScreen, row.offScreen ? 1 : 0);
        EXPECT_FLOAT_EQ(record.fade, row.fade);
        EXPECT_EQ(record.touchesNearPlane, row.touchesNear);
        // The rectangle is empty whenever the light is not on screen, whatever the reason,
        // including lights with neither flag.
        if (!record.onScreen)
            EXPECT_EQ(record.screenRects[0], Rectf());
        else
            EXPECT_GT(record.screenRects[0].width, 0.0f);
        const int64_t listed = set.visibleSpotCount + set.visiblePointCount + set.offScreenSpotCount + set.offScreenPointCount;
        // A light with neither flag still counts, so the four counts add up to the one local light
        // in every listed row.
        EXPECT_EQ(listed, 1);
        EXPECT_EQ(set.offScreenPointCount, row.offScreen ? 1 : 0);
        m_Lights.RemoveAll();
    }
}

TEST_F(LightCullingTest, OrderOfTheSetAndItsRectangles)
{
    // Added as point, spot, directional, the reverse of the order expected in the set, so an
    // unsorted result would fail.
    m_Lights.AddPoint(Vector3f(0.0f, 0.0f, 30.0f), 3.0f);
    LightData& spot = m_Lights.AddSpot(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(0.0f, 0.0f, 1.0f), 10.0f, 30.0f);
    LightData& sun = m_Lights.AddDirectional(Vector3f(0.0f, -1.0f, 1.0f));
    TestView view;
    view.Cull();
    const CulledLightSet& set = view.Set();
    ASSERT_EQ(set.lights.size(), 3u);
    EXPECT_EQ(set.lights[0].light, &sun);
    EXPECT_EQ(set.lights[1].light, &spot);
    EXPECT_EQ(set.lights[2].type, kLightPoint);
    EXPECT_EQ(set.visibleSpotCount, 1);
    EXPECT_EQ(set.visiblePointCount, 1);
    // The point light: a 6-unit cube at depth 27..33 on a 60-degree view, centred.
    const Rectf& rect = set.lights[2].screenRects[0];
    // The cube's nearest face is at depth 27 and sets the extremes: 3 / 27 / tan 30 is about 0.192
    // on each side of the centre in clip space. Mapping to 0..1 halves that, so the full width is
    // 0.192 and x is about 0.404.
    const float half = 3.0f / 27.0f / std::tan(30.0f * 0.017453292f);
    EXPECT_NEAR(rect.x, 0.5f - half * 0.5f, 1e-5f);
    EXPECT_NEAR(rect.width, half, 1e-5f);
    EXPECT_NEAR(rect.height, half, 1e-5f);
    // Its bounds and far-plane flag.
    EXPECT_EQ(set.lights[2].boundsExtents, Vector3f(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(set.lights[2].touchesFarPlane, 0);
}

TEST_F(LightCullingTest, NoLightsClearsTheFlags)
{
    TestView view;
    // Both flags are set beforehand, so the test shows that a cull with no lights writes them
    // instead of leaving an earlier cull's values.
    view.results.lights.hasMainLight = 1;
    view.results.lights.anyDirectionalShadows = 1;
    view.Cull();
    EXPECT_EQ(view.Set().hasMainLight, 0);
    EXPECT_EQ(view.Set().anyDirectionalShadows, 0);
    EXPECT_TRUE(view.Set().lights.empty());
}

TEST_F(LightCullingTest, UnsupportedTypeLogsOncePerCull)
{
    // Type 7 is none of the supported kinds. The point light beside it has to survive, so one bad
    // light does not stop the cull.
    m_Lights.Add(7);
    m_Lights.AddPoint(Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    LogCapture capture;
    for (int32_t cull = 0; cull < 2; ++cull)
    {
        TestView view;
        view.Cull();
        EXPECT_EQ(view.Set().lights.size(), 1u);
        // The count runs on over the life of the capture, so it is 1 after the first cull and 2
        // after the second: the message is not held back once it has been logged.
        EXPECT_EQ(LogCapture::Count("Unsupported light type"), cull + 1);
    }
}

TEST_F(LightCullingTest, SetCopiesHoldReferences)
{
    LightData& light = m_Lights.AddDirectional(Vector3f(0.0f, 0.0f, 1.0f));
    {
        TestView view;
        view.Cull();
        CulledLightSet copy = view.Set();
        // One reference for m_Lights, one for the view's set and one for the copy. Both sets
        // release theirs at the end of the scope, which leaves 1.
        EXPECT_EQ(light.GetRefCount(), 3);
    }
    EXPECT_EQ(light.GetRefCount(), 1);
}

TEST_F(LightCullingTest, ListLinksAndUnlinks)
{
    // Entries outlive the list, whose destruction unlinks them.
    LightListEntry a, b, c;
    LightList list;
    list.Add(a), list.Add(b), list.Add(c);
    list.Remove(b);
    // Removing an entry that is no longer linked does nothing, so the count drops by one and not
    // by two.
    list.Remove(b);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.First(), &a);
    EXPECT_EQ(list.Next(&a), &c);
    // Adding an entry that is already linked moves it to the end: a, c becomes c, a.
    list.Add(a);
    EXPECT_EQ(list.First(), &c);
    EXPECT_EQ(list.Next(&a), nullptr);
}

TEST_F(LightCullingTest, ScissorFromTheRectangle)
{
    NullGfxDevice device;
    const Rectf rects[2] = {Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf()};
    // The rectangle is scaled and offset by the viewport: x = 10 + 0.25 * 200 = 60, y = 20 + 0.5 *
    // 100 = 70, width 0.5 * 200 = 100 and height 0.25 * 100 = 25. The empty second rectangle has
    // no effect on the result.
    SetLightScissorRect(rects, false, Rectf(10.0f, 20.0f, 200.0f, 100.0f), false, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    const RectInt r = device.GetScissorRect();
    EXPECT_EQ(r.x, 60);
    EXPECT_EQ(r.y, 70);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 25);
    // With false the scissor is turned off, even though a valid rectangle is passed.
    ApplyScissorState(false, r, device);
    EXPECT_FALSE(device.IsScissorEnabled());
}
} // namespace

// Through a camera: its cull fills the set, and the render settings' sun
// falls back on the main light's component.
class LightCullingCameraTest : public CameraSceneTest
{
protected:
    TestLights m_Lights;
};

TEST_F(LightCullingCameraTest, CameraCullFillsTheSetAndTheSun)
{
    Camera& camera = MakeCamera("camera");
    GameObject& holder = MakeGameObject("sun holder");
    LightData& dim = m_Lights.AddDirectional(Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    LightData& bright = m_Lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f), 2.0f);
    // The sun is reached through the light's entry, so the component has to be set before the
    // cull. Only the brighter light gets one, so GetSun can return the holder only if that light
    // was chosen.
    m_Lights.GetEntry(bright).component = &holder;
    (void)dim;
    m_Lights.AddPoint(Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    CullResults results;
    camera.Cull(results, 0);
    ASSERT_EQ(results.lights.lights.size(), 3u);
    // The brighter light was added second, so being first shows that it was moved to the front as
    // the main light.
    EXPECT_EQ(results.lights.lights[0].light, &bright);
    EXPECT_EQ(results.lights.hasMainLight, 1);
    EXPECT_EQ(results.lights.visiblePointCount, 1);
    // The sun is checked only when render settings exist; the checks on the set above hold either
    // way.
    if (RenderSettings* settings = GetRenderSettings())
    {
        EXPECT_EQ(settings->GetSun(), &holder);
    }
}
