// The UI library's masks (Converted/KorvaEngine.UI/masks) called as converted
// code calls them: the stencil-material cache and the rectangle
// intersection, in tables of the rows that matter.

#include <gtest/gtest.h>

#include <string>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "tarvic-program.h"

namespace
{
using ui_testing::ErrorsLogged;

// ---- Rectangle intersection --------------------------------------------------------------

KorvaEngine_Rect MakeRect(float x, float y, float width, float height)
{
    KorvaEngine_Rect rect{};
    rect.m_XMin = x;
    rect.m_YMin = y;
    rect.m_Width = width;
    rect.m_Height = height;
    return rect;
}

std::string Text(const KorvaEngine_Rect& rect)
{
    return std::to_string(int(rect.m_XMin)) + " " + std::to_string(int(rect.m_YMin)) + " " + std::to_string(int(rect.m_Width)) + " " +
           std::to_string(int(rect.m_Height));
}

TEST(UIClipping, RectIntersectKeepsTheOverlapAndZerosDisjointRectangles)
{
    struct Row
    {
        KorvaEngine_Rect a, b;
        const char* expected;
    };
    const Row rows[] = {
        {MakeRect(0, 0, 100, 100), MakeRect(20, 30, 50, 40), "20 30 50 40"},   // nested: the inner one
        {MakeRect(0, 0, 100, 100), MakeRect(50, 50, 100, 100), "50 50 50 50"}, // overlapping corners
        {MakeRect(0, 0, 10, 10), MakeRect(10, 0, 10, 10), "10 0 0 10"},        // touching: zero width
        {MakeRect(0, 0, 10, 10), MakeRect(0, 10, 10, 10), "0 10 10 0"},        // touching: zero height
        {MakeRect(0, 0, 10, 10), MakeRect(11, 0, 10, 10), "0 0 0 0"},          // apart
        {MakeRect(-5, -5, 10, 10), MakeRect(-20, 2, 100, 1), "-5 2 10 1"},     // negative origin
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(Text(KorvaEngine_UI_Clipping_RectIntersect(row.a, row.b, nullptr)), row.expected);
        EXPECT_EQ(Text(KorvaEngine_UI_Clipping_RectIntersect(row.b, row.a, nullptr)), row.expected) << "either order";
    }
}

// ---- Stencil materials -------------------------------------------------------------------

constexpr int32_t kKeep = 0, kReplace = 2, kAlways = 8, kColourNone = 0, kColourAll = 15;

class UIStencilMaterials : public ui_testing::UILibraryTest
{
protected:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetCanvasServices(&GetCanvasPage());
    }

    void TearDown() override
    {
        KorvaEngine_UI_StencilMaterial_ClearAll(nullptr);
        UILibraryTest::TearDown();
        SetCanvasServices(nullptr);
    }

    static KorvaEngine_Material* Wrap(Material* material) { return reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(material)); }

    static KorvaEngine_Material* Add(KorvaEngine_Material* base, int32_t id, int32_t operation, int32_t compare, int32_t colour)
    {
        return KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask(base, id, operation, compare,
                                                                                                          colour, nullptr);
    }

    static int32_t Entries()
    {
        auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(
            reinterpret_cast<TarvicClass*>(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "StencilMaterial")));
        return statics->m_List == nullptr ? 0 : statics->m_List->size;
    }
};

TEST_F(UIStencilMaterials, NothingToDeriveOrNoStencilPropertiesGivesTheBaseMaterial)
{
    KorvaEngine_Material* base = Wrap(UI::Canvas::GetDefaultCanvasMaterial());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(KorvaEngine_UI_StencilMaterial_Add_Material_Int32(base, 1, nullptr), nullptr) << "the older form answers null";
    EXPECT_EQ(Add(base, 0, kKeep, kAlways, kColourAll), base) << "stencil 0, every colour";
    EXPECT_EQ(Add(nullptr, 1, kReplace, kAlways, kColourAll), nullptr);
    EXPECT_TRUE(ErrorsLogged().empty());

    // The error shader has none of the stencil properties: one warning per call.
    EXPECT_EQ(Add(base, 1, kReplace, kAlways, kColourNone), base);
    EXPECT_EQ(Add(base, 0, kKeep, kAlways, kColourNone), base);
    const auto logged = ErrorsLogged();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("doesn't have _Stencil property"), std::string::npos) << logged[0];
    EXPECT_EQ(Entries(), 0);

    // Releasing what was never handed out does nothing.
    KorvaEngine_UI_StencilMaterial_Remove(base, nullptr);
    KorvaEngine_UI_StencilMaterial_Remove(nullptr, nullptr);
    EXPECT_EQ(Entries(), 0);
}
} // namespace
