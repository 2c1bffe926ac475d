/*
 * Light records are run through UpdateLightHalo, and the halo manager's list is then inspected for
 * handles, order and copied values. A light's handle links it to its halo, with 0 meaning none,
 * and switching the light or its halo off removes the entry. The manager is global and may already
 * exist, so the fixture destroys it only if it was absent before, and counts are taken relative to
 * the start. The geometry test needs no manager: it passes a halo straight to WriteHaloVertices
 * and checks fading, layout and colour conversion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Lights/LightHalos.h"

namespace
{
// A manager of the test's own, installed for its span.
class HaloList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before CreateHaloManager, after which the pointer no longer tells who made
        // the manager.
        m_Own = GetHaloManager() == nullptr;
        CreateHaloManager();
    }
    void TearDown() override
    {
        if (m_Own)
            DestroyHaloManager();
    }
    static HaloManager& Manager() { return *GetHaloManager(); }
    bool m_Own = false;
};

TEST_F(HaloList, HandlesOnlyGrowAndARemovedHaloKeepsTheOthersInOrder)
{
    const size_t before = Manager().GetHalos().size();
    HaloLightRecord first;
    HaloLightRecord second;
    first.drawHalo = second.drawHalo = true;
    UpdateLightHalo(first);
    UpdateLightHalo(second);
    // Handles are given out one after another on a light's first update.
    EXPECT_EQ(second.haloHandle, first.haloHandle + 1);
    first.enabled = false;
    UpdateLightHalo(first);
    EXPECT_EQ(first.haloHandle, 0) << "a disabled light drops its halo";
    ASSERT_NE(Manager().FindHalo(second.haloHandle), nullptr) << "the second keeps its handle";
    HaloLightRecord third;
    third.drawHalo = true;
    UpdateLightHalo(third);
    // The freed handle is not reused: if first had 1 and second 2, third gets 3, so a stale handle
    // cannot name a newer halo.
    EXPECT_EQ(third.haloHandle, second.haloHandle + 1);
    Manager().DeleteHalo(12345);
    EXPECT_EQ(Manager().GetHalos().size(), before + 2) << "an unknown handle changes nothing";
    // Removes the test's remaining halos, so a manager that outlives the fixture ends with the
    // count it began with.
    for (HaloLightRecord* light : {&second, &third})
    {
        light->drawHalo = false;
        UpdateLightHalo(*light);
    }
    EXPECT_EQ(Manager().GetHalos().size(), before);
}

TEST_F(HaloList, ALightsHaloTakesItsPositionColourSizeAndLayer)
{
    struct Row
    {
        int32_t type;
        float range;
        float area[2];
        float size; // at the default halo strength 0.5
    };
    // Type 2 takes its size from the range, 8 * 0.5 = 4. Type 3 ignores the range and takes the
    // longer side: max(2, 6) * 0.5 = 3 and max(5, 1) * 0.5 = 2.5.
    for (const Row& row : {Row{2, 8.0f, {1.0f, 1.0f}, 4.0f}, Row{3, 8.0f, {2.0f, 6.0f}, 3.0f}, Row{3, 8.0f, {5.0f, 1.0f}, 2.5f}})
    {
        HaloLightRecord light;
        light.drawHalo = true;
        light.type = row.type;
        light.range = row.range;
        light.areaSize[0] = row.area[0];
        light.areaSize[1] = row.area[1];
        light.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
        light.layer = 4;
        light.localToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        UpdateLightHalo(light);
        const LightHalo* halo = Manager().FindHalo(light.haloHandle);
        ASSERT_NE(halo, nullptr);
        EXPECT_FLOAT_EQ(halo->size, row.size) << row.type;
        EXPECT_EQ(halo->position, Vector3f(1.0f, 2.0f, 3.0f));
        // Layer 4 becomes the bit 1 << 4 = 16.
        EXPECT_EQ(halo->layerMask, 16u);
        // 0.5 in gamma space is 0.7354.
        EXPECT_EQ(halo->color.r, 188);
        // The strength scales after the gamma step: 0.5 * 0.7354 * 255 = 93.8, rounded to 94, and
        // a full channel gives 187.5, rounded to 188.
        EXPECT_EQ(halo->color.g, 94);
        EXPECT_EQ(halo->color.b, 0);
        light.drawHalo = false;
        UpdateLightHalo(light);
    }
}

TEST(HaloGeometry, TwentyOneStripVerticesFadedNearTheCamera)
{
    struct Row
    {
        float z;     // in units of the size, in front of the camera
        uint8_t red; // of 255
    };
    // k = floor(-255 z / s - 255 + 0.5) + 1: 256 at 2 s, 129 at 1.5 s, 1 at s.
    for (const Row& row : {Row{-3.0f, 255}, Row{-2.0f, 255}, Row{-1.5f, 128}, Row{-1.0f, 0}})
    {
        LightHalo halo{};
        // Rows count z in sizes and the size is 2, so -1.5 becomes a view z of -3.
        halo.viewPosition = Vector3f(1.0f, 2.0f, row.z * 2.0f);
        halo.size = 2.0f;
        halo.color = ColorRGBA32(255, 128, 0, 255);
        HaloVertex v[kHaloVertexCount];
        WriteHaloVertices(&halo, 1, false, v);
        // Red is 255 * k / 256 rounded down: k = 129 gives 128 and k = 1 gives 0. At 3 s the
        // formula gives 511, yet red stays 255, so k is capped at 256.
        EXPECT_EQ(v[0].color.r, row.red) << row.z;
        EXPECT_EQ(v[20].color.r, row.red);
        if (row.z != -3.0f)
            continue;
        // Centre, centre, then ring point and centre in turn, centre last.
        for (int32_t i : {0, 1, 3, 19, 20})
        {
            // Centre vertices are moved a third of the size towards the camera, here from -6 to
            // -5.334.
            EXPECT_FLOAT_EQ(v[i].position[2], -6.0f + 0.333f * 2.0f) << i;
            EXPECT_EQ(v[i].uv[0], 0.5f);
        }
        // Ring point Ri is at index 2 + 2i, so R0, R1, R5 and R8 are vertices 2, 4, 12 and 18. The
        // halo centre is (1, 2) with size 2, which puts the sides at x = -1 and 3.
        EXPECT_EQ(v[2].position[0], -1.0f) << "R0 at x - s";
        EXPECT_EQ(v[2].uv[0], 0.0f);
        EXPECT_EQ(v[2].uv[1], 0.5f);
        EXPECT_EQ(v[4].position[1], 0.0f) << "R1 at y - s";
        EXPECT_EQ(v[12].position[0], 3.0f) << "R5 at x + s";
        EXPECT_EQ(v[12].uv[1], 1.0f);
        EXPECT_EQ(v[18].position[0], v[2].position[0]) << "R8 closes the ring on R0";
    }
    // Linear colour space: the gamma channels converted, alpha kept.
    LightHalo halo{};
    // Ten sizes away, so fading plays no part and only the conversion changes the channels.
    halo.viewPosition = Vector3f(0.0f, 0.0f, -10.0f);
    halo.size = 1.0f;
    halo.color = ColorRGBA32(255, 128, 0, 77);
    HaloVertex v[kHaloVertexCount];
    WriteHaloVertices(&halo, 1, true, v);
    EXPECT_EQ(v[0].color.r, 255);
    // 128 / 255 is about 0.216 in linear space, and 0.216 * 255 gives 55.
    EXPECT_EQ(v[0].color.g, 55);
    EXPECT_EQ(v[0].color.a, 77);
}
} // namespace
