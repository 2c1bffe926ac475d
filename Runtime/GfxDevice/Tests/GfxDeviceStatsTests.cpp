/*
 * Checks the frame counters and the screen memory figure, first on bare GfxDeviceStats objects and
 * then through a NullGfxDevice. Draw ranges raise the batch, draw call, primitive and vertex
 * counts, while SetScreenParams works out the byte count. The last test depends on its order of
 * calls: fill, save, disturb, restore, reset.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NullGfxDevice.h"

TEST(GfxDeviceStats, ScreenParamsKeepNegativesAndComputeTheBytes)
{
    GfxDeviceStats fresh;
    EXPECT_EQ(fresh.screenBytes, 49152);
    // A negative argument keeps the stored value. With antiAliasing at 0 the samples count as one:
    // 4 + 1 * (4 + 4) = 12 bytes a pixel.
    fresh.SetScreenParams(800, 600, -1, -1, -1, -1);
    EXPECT_EQ(fresh.backBytesPerPixel, 4);
    EXPECT_EQ(fresh.frontBytesPerPixel, 4);
    EXPECT_EQ(fresh.depthBytesPerPixel, 4);
    EXPECT_EQ(fresh.antiAliasing, 0);
    EXPECT_EQ(fresh.screenBytes, 800 * 600 * 12);

    GfxDeviceStats multisampled;
    multisampled.SetScreenParams(320, 200, 4, 4, 4, 4);
    EXPECT_EQ(multisampled.screenBytes, 320 * 200 * (4 + 4 * 8));
    // Zero is a value, not a request to keep: depth drops to 0 bytes, the back buffer to 2, and
    // the front stays at 4, so 4 + 4 * (2 + 0) = 12.
    multisampled.SetScreenParams(320, 200, 2, -1, 0, -1);
    EXPECT_EQ(multisampled.screenBytes, 320 * 200 * (4 + 4 * 2)) << "the samples are kept";
}

TEST(GfxDeviceStats, DrawRangesCountPrimitivesByTopology)
{
    struct Case
    {
        int32_t topology;
        uint32_t indices;
        uint32_t vertices;
        uint32_t instances;
        int32_t primitives;
        int32_t countedVertices;
    };
    // An instance count of 0 counts as 1. Without indices the vertex count decides, so a line
    // strip of 5 vertices gives 4 lines. A quad counts as two triangles. Topology 6 adds no
    // primitives, yet its vertices still count.
    const Case cases[] = {
        {kPrimitiveTriangles, 12, 8, 0, 4, 8},    {kPrimitiveTriangles, 12, 8, 3, 12, 24},
        {kPrimitiveTriangleStrip, 6, 6, 1, 4, 6}, {kPrimitiveQuads, 8, 8, 1, 4, 8},
        {kPrimitiveLines, 7, 7, 1, 3, 7},         {kPrimitiveLineStrip, 0, 5, 1, 4, 5},
        {kPrimitivePoints, 0, 9, 2, 18, 18},      {6, 12, 12, 1, 0, 12},
    };
    for (const Case& c : cases)
    {
        GfxDeviceStats stats;
        const DrawBuffersRange range = {c.topology, 0, c.indices, 0, 0, c.vertices, c.instances};
        stats.AddDrawBuffers(&range, 1);
        EXPECT_EQ(stats.batches, 1) << c.topology;
        EXPECT_EQ(stats.drawCalls, 1) << c.topology;
        EXPECT_EQ(stats.primitives, c.primitives) << c.topology << " " << c.instances;
        EXPECT_EQ(stats.primitivesAlt, c.primitives);
        EXPECT_EQ(stats.vertices, c.countedVertices) << c.topology;
    }
}

TEST(GfxDeviceStats, SaveDrawRestoreLeavesTheCountersAsSaved)
{
    NullGfxDevice device;
    const DrawBuffersRange ranges[2] = {{kPrimitiveTriangles, 0, 6, 0, 0, 4, 1}, {kPrimitiveTriangles, 0, 3, 0, 0, 3, 1}};
    device.GetFrameStats().SetScreenParams(100, 100, 4, 4, 4, 1);
    device.DrawBuffers(nullptr, nullptr, 0, ranges, 2, nullptr, 0);
    device.NotifyApplyPass(nullptr);
    device.BeginFrameStats();
    device.EndFrameStats();
    device.GetFrameStats().renderThreadFrameTime = 0.5f;
    // The measured time varies between runs, so the value to compare with is read back here.
    const float mainTime = device.GetFrameStats().mainThreadFrameTime;
    device.SaveStats();

    device.DrawBuffers(nullptr, nullptr, 0, ranges, 1, nullptr, 0);
    device.GetFrameStats().mainThreadFrameTime += 1.0f;
    device.GetFrameStats().renderThreadFrameTime = 2.0f;
    device.GetFrameStats().mainThreadCounter = 9;
    EXPECT_EQ(device.GetFrameStats().drawCalls, 3);
    device.RestoreStats();

    // A reference to the live counters, so the checks after ResetFrameStats see the reset without
    // fetching them again.
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.primitives, 3);
    EXPECT_EQ(stats.setPassCalls, 1);
    EXPECT_EQ(stats.mainThreadCounter, 0);
    EXPECT_EQ(stats.mainThreadFrameTime, mainTime);
    EXPECT_EQ(stats.renderThreadFrameTime, 0.5f);

    device.ResetFrameStats();
    EXPECT_EQ(stats.drawCalls, 0);
    EXPECT_EQ(stats.screenBytes, 100 * 100 * 12) << "the screen parameters stay";
    EXPECT_EQ(stats.mainThreadFrameTime, mainTime) << "the timing stays";
}
