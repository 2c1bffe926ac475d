/*
 * Checks lens flares from the fade arithmetic up to the vertices that get drawn. The fixture's
 * cases share one global flare manager: records are added, a camera is registered,
 * UpdateVisibility moves each flare's value for that camera, and the value is read back by record
 * index. A fake raycast stands in for physics where occlusion matters. The remaining cases call
 * the fade, view, light, UV and vertex functions directly with hand-made records. Because the
 * manager outlives each case, flares, cameras and assets have to be handed back before the case
 * ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/LensFlares.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Services/Physics.h"

namespace
{
// Answers every ray with a hit while asked to, and keeps the last mask.
class OccludingRaycast : public IRaycast
{
public:
    bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t /*triggerInteraction*/) override
    {
        ++calls;
        lastMask = layerMask;
        lastLength = maxDistance;
        // The difference of two points on the ray gives its direction without the origin, so a
        // case can compare it whatever the camera's position.
        lastDirection = ray.GetPoint(1.0f) - ray.GetPoint(0.0f);
        return occlude;
    }
    bool occlude = true;
    int32_t calls = 0;
    int32_t lastMask = 0;
    float lastLength = 0.0f;
    Vector3f lastDirection{0.0f, 0.0f, 0.0f};
};

// The manager's records are the program's: each case frees what it took.
class FlareVisibility : public CameraSceneTest
{
protected:
    // The base fixture comes first because the camera is made in its scene. Without AddCamera the
    // manager keeps no visibility array for the camera, and Value would dereference a null
    // pointer.
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        m_Camera = &MakeCamera("Flare camera");
        Manager().SetCurrentCamera(m_Camera);
        GetFlareManager().AddCamera(*m_Camera);
    }
    // Undoes SetUp in reverse, with the flares freed first. The raycast is reset because the fake
    // is a local of the test body and is already gone when this runs; the global pointer must not
    // outlive it.
    void TearDown() override
    {
        for (int32_t index : m_Taken)
            GetFlareManager().RemoveFlare(index);
        GetFlareManager().RemoveCamera(*m_Camera);
        SetIRaycast(nullptr);
        CameraSceneTest::TearDown();
    }
    // Adds an ordinary flare and remembers its index for TearDown. For a directional flare the
    // position holds a direction instead of a point. The ignored layers, 6, are bits 1 and 2,
    // which the occlusion case later expects inverted in the ray's mask.
    int32_t Take(const Vector3f& position, float fadeSpeed = 0.1f, bool directional = false)
    {
        const int32_t index = GetFlareManager().AddFlare();
        m_Taken.push_back(index);
        FlareRecord& record = GetFlareManager().GetRecord(index);
        record.position = position;
        record.fadeSpeed = fadeSpeed;
        record.directional = directional ? 1 : 0;
        record.ignoreLayers = 6;
        return index;
    }
    float Value(int32_t index) const { return (*GetFlareManager().GetVisibility(*m_Camera))[size_t(index)]; }
    // Frames until the value reaches the target.
    int32_t FramesTo(int32_t index, float target)
    {
        // Counting starts at 1 and the update runs before the comparison, so even a value already
        // at its target reports one frame. Exact comparison works because the fade lands on 0 and
        // 1 instead of passing them. A flare that never arrives gives -1 after 100 updates.
        for (int32_t frame = 1; frame <= 100; ++frame)
        {
            GetFlareManager().UpdateVisibility();
            if (Value(index) == target)
                return frame;
        }
        return -1;
    }
    Camera* m_Camera = nullptr;
    std::vector<int32_t> m_Taken;
};

// Speed 3 times 1/30 of a second is a step of 0.1, so 0 to 1 takes 10 frames. Fading out takes 20
// frames at the same speed, which means steps of 0.05, half as fast.
TEST(FlareFade, SpeedThreeAtThirtyFramesASecondTakesTenFramesInAndTwentyOut)
{
    float value = 0.0f;
    int32_t in = 0;
    // The limit of 100 turns a fade that stalls into a failed count instead of an endless loop.
    while (value < 1.0f && in < 100)
        value = FadeFlareVisibility(value, 1.0f, 3.0f, 1.0f / 30.0f), ++in;
    int32_t out = 0;
    while (value > 0.0f && out < 100)
        value = FadeFlareVisibility(value, 0.0f, 3.0f, 1.0f / 30.0f), ++out;
    EXPECT_EQ(in, 10);
    EXPECT_EQ(out, 20);
    EXPECT_EQ(FadeFlareVisibility(0.5f, 0.5f, 3.0f, 1.0f), 0.5f) << "equal: unchanged";
}

// Points are in viewport space: x and y run from 0 to 1 across the view, and z is compared with
// the far distance of 1000. The borders themselves count as outside, as does z equal to 1000. A
// directional flare skips the distance check, so z 5000 still passes.
TEST(FlareFade, OnlyPointsStrictlyInsideTheViewAndBeforeTheFarPlaneAreVisible)
{
    struct Row
    {
        Vector3f point;
        bool directional;
        bool visible;
    };
    for (const Row& row :
         {Row{{0.5f, 0.5f, 10.0f}, false, true}, Row{{0.0f, 0.5f, 10.0f}, false, false}, Row{{0.5f, 1.0f, 10.0f}, false, false},
          Row{{1.2f, 0.5f, 10.0f}, false, false}, Row{{0.5f, 0.5f, 1000.0f}, false, false}, Row{{0.5f, 0.5f, 5000.0f}, true, true}})
    {
        FlareRecord flare;
        flare.directional = row.directional ? 1 : 0;
        EXPECT_EQ(IsFlareInView(flare, row.point, 1000.0f), row.visible) << row.point.x << " " << row.point.y << " " << row.point.z;
    }
}

TEST_F(FlareVisibility, FlaresFadeInAndOutAndTheOccludingFakeFadesThemOut)
{
    const int32_t ahead = Take(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(FramesTo(ahead, 1.0f), 10) << "without physics a flare in view is unoccluded";
    OccludingRaycast physics;
    SetIRaycast(&physics);
    // With the fake now reporting a hit for each ray, the flare's target becomes 0 and it leaves
    // at half the rate at which it came in.
    EXPECT_EQ(FramesTo(ahead, 0.0f), 20);
    EXPECT_EQ(physics.lastMask, ~6) << "layers 1 and 2 never occlude";
    EXPECT_FLOAT_EQ(physics.lastLength, 10.0f) << "a point flare casts as far as the flare";
    // The fake stays installed but reports no hit, so this covers an unobstructed ray, unlike the
    // first fade, which had no raycast at all.
    physics.occlude = false;
    EXPECT_EQ(FramesTo(ahead, 1.0f), 10);

    // A directional flare casts against the direction of its light, 10,000 long.
    GetFlareManager().RemoveFlare(ahead);
    const int32_t sun = Take(Vector3f(0.0f, 0.0f, -1.0f), 0.1f, true);
    // Set before the first update, so the new flare has 0 as its target from the start. An
    // unoccluded one would already read 0.1 after that update.
    physics.occlude = true;
    GetFlareManager().UpdateVisibility();
    EXPECT_EQ(Value(sun), 0.0f);
    EXPECT_EQ(physics.lastDirection, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(physics.lastLength, 10000.0f);
}

// No raycast is installed here, so the fade out can come only from the view test. The record is
// moved after reaching 1, which shows that position is read again on each update.
TEST_F(FlareVisibility, APointFlareBeyondTheFarPlaneFadesOut)
{
    const int32_t flare = Take(Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(FramesTo(flare, 1.0f), 10);
    GetFlareManager().GetRecord(flare).position = Vector3f(0.0f, 0.0f, m_Camera->GetFar() + 1.0f);
    EXPECT_EQ(FramesTo(flare, 0.0f), 20);
}

TEST_F(FlareVisibility, ElevenFlaresMakeTwoJobsAndFreedRecordsAreReused)
{
    for (int32_t i = 0; i < 11; ++i)
        Take(Vector3f(0.0f, 0.0f, 10.0f + float(i)));
    // The array's length may include free records left by earlier cases, so the used ones are
    // counted separately. The job count below relies on exactly eleven being in use.
    const size_t size = GetFlareManager().GetFlares().size();
    size_t used = 0;
    for (const FlareRecord& record : GetFlareManager().GetFlares())
        used += record.used;
    ASSERT_EQ(used, 11u);
    GetFlareManager().UpdateVisibility();
    EXPECT_EQ(GetFlareManager().GetLastVisibilityJobCount(), 2);
    // One update from 0 adds a single step of 0.1.
    EXPECT_EQ(Value(m_Taken[3]), 0.1f);

    // A reused record starts from 0 in every camera; a new camera starts all at 0.
    GetFlareManager().RemoveFlare(m_Taken[3]);
    // Called directly instead of through Take because the index is still listed in m_Taken;
    // TearDown frees it from there.
    EXPECT_EQ(GetFlareManager().AddFlare(), m_Taken[3]);
    EXPECT_EQ(Value(m_Taken[3]), 0.0f);
    EXPECT_EQ(GetFlareManager().GetFlares().size(), size);
    Camera& second = MakeCamera("Second flare camera");
    GetFlareManager().AddCamera(second);
    ASSERT_NE(GetFlareManager().GetVisibility(second), nullptr);
    EXPECT_EQ(GetFlareManager().GetVisibility(second)->size(), size);
    // The same flare has had an update for the first camera, so a 0 here shows that values are
    // kept per camera.
    EXPECT_EQ((*GetFlareManager().GetVisibility(second))[size_t(m_Taken[4])], 0.0f);
    GetFlareManager().RemoveCamera(second);
    EXPECT_EQ(GetFlareManager().GetVisibility(second), nullptr);
}

// There is no fixture here to clean up. The last update, after the asset is unregistered, is what
// returns the record to the manager.
TEST(FlareLight, ALightFillsItsRecordAndReleasesItWhenDisabled)
{
    FlareAsset asset;
    asset.instanceID = 424242;
    GetFlareManager().RegisterAsset(asset);
    FlareLightRecord light;
    light.flare = asset.instanceID;
    light.type = 1;
    light.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    light.intensity = 2.0f;
    light.layer = 3;
    // A light turned to face down x: its flare holds that direction.
    light.localToWorld.SetTranslate(Vector3f(5.0f, 6.0f, 7.0f));
    // These entries turn the matrix a quarter turn about y: its third column becomes (1, 0, 0), so
    // the light's z axis points along world x. That column, not the translation, is what a
    // directional light stores.
    light.localToWorld.Get(0, 0) = 0.0f;
    light.localToWorld.Get(2, 0) = -1.0f;
    light.localToWorld.Get(0, 2) = 1.0f;
    light.localToWorld.Get(2, 2) = 0.0f;
    UpdateLightFlare(light);
    ASSERT_NE(light.flareHandle, -1);
    const FlareRecord& record = GetFlareManager().GetRecord(light.flareHandle);
    EXPECT_NEAR(record.position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(record.position.z, 0.0f, 1e-6f);
    EXPECT_EQ(record.directional, 1);
    // Green is 0.5 times the intensity 2. The layer bit below is 1 shifted by layer 3, which is 8.
    EXPECT_EQ(record.color.g, 1.0f);
    EXPECT_EQ(record.layerBit, 8u);
    EXPECT_EQ(record.ignoreLayers, 6u);
    EXPECT_EQ(record.flare, asset.instanceID);

    // Saved now because releasing the flare sets the handle to -1, and the record has to be looked
    // up afterwards.
    const int32_t index = light.flareHandle;
    light.enabled = false;
    UpdateLightFlare(light);
    EXPECT_EQ(light.flareHandle, -1);
    EXPECT_EQ(GetFlareManager().GetRecord(index).used, 0);
    light.enabled = true;
    // With type 2 the record takes the light's translation, where type 1 took its direction.
    light.type = 2;
    UpdateLightFlare(light);
    EXPECT_EQ(light.flareHandle, index) << "the freed index is reused";
    EXPECT_EQ(GetFlareManager().GetRecord(index).position, Vector3f(5.0f, 6.0f, 7.0f));
    GetFlareManager().UnregisterAsset(asset.instanceID);
    UpdateLightFlare(light);
    EXPECT_EQ(light.flareHandle, -1) << "an asset that no longer resolves drops the flare";
}

TEST(FlareQuads, TextureLayoutsPlaceEachImage)
{
    struct Row
    {
        int32_t layout;
        int32_t image;
        float uv[4]; // u0, u1, v0, v1 with half texels of 0.01
    };
    const float d = 0.01f;
    // Layout 3 image 3 is column 1, row 1 of a two by two grid, so it spans 0.5 to 1; layout 5
    // image 5 is column 1, row 1 of a four by four grid, 0.25 to 0.5. Each edge is pulled in by
    // the half texel, except in layout 1, where images 0 to 2 keep their low edges as they are.
    for (const Row& row :
         {Row{0, 0, {d, 1 - d, d, 0.5f - d}}, Row{0, 1, {d, 0.5f - d, 0.5f + d, 0.75f - d}}, Row{0, 4, {0.5f + d, 1 - d, 0.75f + d, 1 - d}},
          Row{1, 0, {0, 1 - d, 0, 0.5f - d}}, Row{1, 1, {0, 0.5f - d, 0.5f, 0.75f - d}}, Row{1, 2, {0, 0.5f - d, 0.75f, 1 - d}},
          Row{1, 4, {0.75f + d, 1 - d, 0.5f + d, 0.625f - d}}, Row{3, 3, {0.5f + d, 1 - d, 0.5f + d, 1 - d}},
          Row{5, 5, {0.25f + d, 0.5f - d, 0.25f + d, 0.5f - d}}, Row{1, 7, {0.5f + d, 0.75f - d, 0.75f + d, 0.875f - d}}})
    {
        float uv[4];
        GetFlareElementUV(row.layout, row.image, d, d, uv);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(uv[i], row.uv[i]) << "layout " << row.layout << " image " << row.image << " value " << i;
    }
}

TEST(FlareQuads, ElementsLieOnTheLineThroughTheViewCentre)
{
    // The second value places an element along the line: its centre is the flare's x and y times
    // one minus that value. For a flare at (2, 4), 0 gives (2, 4), 0.5 gives (1, 2) and 2 gives
    // (-2, -4).
    const std::vector<FlareElement> elements = {FlareElement{0, 0.0f, 10.0f, {1, 1, 1, 1}, 0, 0, 0, 1},
                                                FlareElement{1, 0.5f, 20.0f, {1, 0.5f, 0, 1}, 1, 1, 0, 1},
                                                FlareElement{2, 2.0f, 10.0f, {1, 1, 1, 1}, 0, 0, 1, 0}};
    FlareDrawRecord flare{Matrix4x4f::identity,
                          1.0f,
                          ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f),
                          0,
                          0.0f,
                          0.6f,
                          false,
                          false,
                          Vector3f(2.0f, 4.0f, -10.0f),
                          0.0f,
                          0.0f,
                          false,
                          elements.data(),
                          3};
    // Four vertices for each of the three elements. The flare only points at the element array,
    // which must stay alive through both writes.
    FlareVertex v[12];
    WriteFlareVertices(flare, v);
    // Centres: the flare itself, half way, and mirrored through the centre.
    const float centres[3][2] = {{2.0f, 4.0f}, {1.0f, 2.0f}, {-2.0f, -4.0f}};
    for (int32_t e = 0; e < 3; ++e)
    {
        // Averaging the four corners gives the centre however the quad is turned, so a rotated
        // element needs no special case.
        float x = 0.0f, y = 0.0f;
        for (int32_t c = 0; c < 4; ++c)
            x += v[e * 4 + c].position[0] * 0.25f, y += v[e * 4 + c].position[1] * 0.25f;
        EXPECT_NEAR(x, centres[e][0], 1e-5f) << e;
        EXPECT_NEAR(y, centres[e][1], 1e-5f) << e;
        EXPECT_EQ(v[e * 4].position[2], -10.0f);
    }
    // Half size z x size x 0.01; a plain quad's first corner is (-s, -s).
    EXPECT_FLOAT_EQ(v[0].position[0] - 2.0f, 1.0f);
    EXPECT_EQ(v[0].color, ColorRGBA32(255, 255, 255, 255));
    // Vertex 4 is the first of the second element. Its green, 0.5, becomes 127.5 and rounds up to
    // 128.
    EXPECT_EQ(v[4].color, ColorRGBA32(255, 128, 0, 255)) << "the light's colour times the element's";

    // A directional flare sits at twice the near plane against its direction.
    flare.directional = true;
    flare.position = Vector3f(0.0f, 0.0f, 1.0f);
    WriteFlareVertices(flare, v);
    float z = v[0].position[2];
    EXPECT_FLOAT_EQ(z, -0.6f);
}
} // namespace
