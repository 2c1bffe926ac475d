/*
 * Checks the rectangle utility's hit test and pixel snapping, and how a rectangle transform treats
 * a tiny anchor change. The fixture makes game objects and canvases through its object helper, on
 * top of the canvas test environment installed when the binary loads. Each test compares results
 * with literal values.
 */
#include "Runtime/Canvas/RectTransformUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/UI/RectTransform.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// The comma expression runs the installer during static initialization, before any test starts;
// the value itself carries no information.
const bool s_RectUtilityEnvironment = (InstallCanvasTestEnvironment(), true);

class RectTransformUtilityTest : public ::testing::Test
{
protected:
    UI::RectTransform& Rect(const char* name)
    {
        // Asks for a RectTransform as the node's transform, which the cast below relies on.
        GameObject& node = m_Objects.MakeGameObject(name, true, &UI::RectTransform::GetClassRecordStatic());
        return static_cast<UI::RectTransform&>(*node.QueryTransform());
    }
    UI::Canvas& OverlayCanvas(bool pixelPerfect, int32_t mode = UI::kCanvasScreenSpaceOverlay)
    {
        UI::RectTransform& rect = Rect("canvas");
        auto& canvas = m_Objects.AddComponent<UI::Canvas>(*rect.GetGameObjectPtr());
        // Mode and pixel-perfect flag are set while the canvas is disabled, so enabling it already
        // sees both. The scale factor follows once it is enabled.
        canvas.SetEnabled(false);
        canvas.SetRenderMode(mode);
        canvas.SetPixelPerfect(pixelPerfect);
        canvas.SetEnabled(true);
        canvas.SetScaleFactor(2.0f);
        return canvas;
    }
    // Declared before the objects, so it is destroyed after them.
    ScopedGeometryTestDevice m_Device;
    TestObjects m_Objects;
};

TEST_F(RectTransformUtilityTest, ScreenPointsWithoutACamera)
{
    UI::RectTransform& rect = Rect("rect"); // 100 x 100 around the origin
    struct Row
    {
        Vector2f point;
        bool inside;
    };
    // The rectangle spans -50 to 50 on both axes. Points exactly on the upper edges, such as (50,
    // 50), count as inside; half a unit beyond does not.
    for (const Row& row : {Row{Vector2f(0, 0), true}, Row{Vector2f(50, 0), true}, Row{Vector2f(50, 50), true},
                           Row{Vector2f(50.5f, 0), false}, Row{Vector2f(-51, 10), false}})
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(&rect, row.point, nullptr), row.inside)
            << row.point.x << ", " << row.point.y;
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(0, 0), nullptr)) << "a null rect is never hit";
    const Rectf empty = RectTransformUtility::PixelAdjustRect(nullptr, nullptr);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.x, 0.0f);
}

TEST_F(RectTransformUtilityTest, SnappingTable)
{
    struct Row
    {
        const char* name;
        bool pixelPerfect;
        int32_t mode;
        Vector2f expected;
    };
    // At scale 2, 0.3 becomes 0.6, rounds to 1 and returns as 0.5; 0.8 becomes 1.6, rounds to 2
    // and returns as 1.0.
    const std::vector<Row> rows = {
        {"scale factor 2 snaps to halves", true, UI::kCanvasScreenSpaceOverlay, Vector2f(0.5f, 1.0f)},
        {"not pixel perfect: unchanged", false, UI::kCanvasScreenSpaceOverlay, Vector2f(0.3f, 0.8f)},
        {"world space: unchanged", true, UI::kCanvasWorldSpace, Vector2f(0.3f, 0.8f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UI::Canvas& canvas = OverlayCanvas(row.pixelPerfect, row.mode);
        Transform* element = canvas.GetGameObjectPtr()->QueryTransform();
        const Vector2f adjusted = RectTransformUtility::PixelAdjustPoint(Vector2f(0.3f, 0.8f), element, &canvas);
        EXPECT_NEAR(adjusted.x, row.expected.x, 1e-4f);
        EXPECT_NEAR(adjusted.y, row.expected.y, 1e-4f);
        // Disabled before the next row makes its own canvas, so the rows do not have two enabled
        // canvases at once.
        canvas.SetEnabled(false);
    }
}

TEST_F(RectTransformUtilityTest, AnAnchorFiveUnitsInTheLastPlaceAwayChangesNothing)
{
    UI::RectTransform& rect = Rect("rect");
    rect.SetAnchorMin(Vector2f(0.25f, 0.5f));
    float x = 0.25f;
    // Five float steps above 0.25 add about 1.5e-7. The exact comparison below would notice even
    // one step, so it proves that the first value was kept.
    for (int i = 0; i < 5; ++i)
        x = std::nextafter(x, 1.0f);
    rect.SetAnchorMin(Vector2f(x, 0.5f));
    EXPECT_EQ(rect.GetAnchorMin().x, 0.25f);
}
} // namespace
