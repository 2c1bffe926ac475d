// The UI library's layout (Converted/KorvaEngine.UI/layout) called as
// converted code calls it, over the UIFixtures layout probes on engine game
// objects with rect transforms: tables of the rows that matter.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;

class UILayout : public ui_testing::UILibraryTest
{
public:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetMeshServices(&m_MeshPage);
    }

    void TearDown() override
    {
        UILibraryTest::TearDown();
        SetMeshServices(nullptr);
    }

    GameObject& NewRect(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    static KorvaEngine_RectTransform* RectOf(GameObject& holder)
    {
        return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&holder.GetTransform()));
    }

    UIFixtures_LayoutElementProbe* AddElement(GameObject& holder, const char* label, float preferredWidth = -1.0f, int32_t priority = 0,
                                              MonoBehaviour** native = nullptr)
    {
        auto* probe = AddScript<UIFixtures_LayoutElementProbe>(holder, ProbeClass("LayoutElementProbe"), native);
        probe->label = ManagedString(label);
        probe->prefW = preferredWidth;
        probe->priority = priority;
        return probe;
    }

    // A controller probe of the class ("LayoutControllerProbe", "LayoutGroupProbe", "LayoutSelfProbe").
    void AddController(GameObject& holder, const char* className, const char* label, bool enabled = true)
    {
        MonoBehaviour* native = nullptr;
        auto* probe = AddScript<UIFixtures_LayoutControllerProbe>(holder, ProbeClass(className), &native);
        probe->label = ManagedString(label);
        if (!enabled)
            native->SetEnabled(false);
    }

    static void Mark(GameObject& holder) { KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(RectOf(holder), nullptr); }

    // The pass as the engine runs it, through the canvases' will-render event.
    static std::string Pass()
    {
        TakeEvents();
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        return TakeEvents();
    }

    MeshPage m_MeshPage;
};

TEST_F(UILayout, MarkingQueuesTheOutermostGroupOnceAndThePassesRunInOrder)
{
    const struct
    {
        const char* name;
        std::function<void(UILayout&)> setUp;
        const char* log;
    } rows[] = {
        {"an element in a group in a group queues the outer group",
         [](UILayout& t)
         {
             GameObject& outer = t.NewRect("outer");
             t.AddController(outer, "LayoutGroupProbe", "outer");
             GameObject& inner = t.NewRect("inner", &outer);
             t.AddController(inner, "LayoutGroupProbe", "inner");
             GameObject& leaf = t.NewRect("leaf", &inner);
             t.AddElement(leaf, "leaf");
             Mark(leaf);
         },
         "leaf input h\nouter set h\ninner set h\nleaf input v\nouter set v\ninner set v\n"},
        {"an element alone queues nothing",
         [](UILayout& t)
         {
             GameObject& leaf = t.NewRect("leaf");
             t.AddElement(leaf, "leaf");
             Mark(leaf);
         },
         ""},
        {"a self controller with no group above queues itself",
         [](UILayout& t)
         {
             GameObject& fitted = t.NewRect("fitted");
             t.AddController(fitted, "LayoutSelfProbe", "fit");
             Mark(fitted);
         },
         "fit set h\nfit set v\n"},
        {"two children of one group in a frame queue one rebuilder",
         [](UILayout& t)
         {
             GameObject& group = t.NewRect("group");
             t.AddController(group, "LayoutGroupProbe", "group");
             GameObject& a = t.NewRect("a", &group);
             t.AddElement(a, "a");
             GameObject& b = t.NewRect("b", &group);
             t.AddElement(b, "b");
             Mark(a);
             Mark(b);
         },
         "a input h\nb input h\ngroup set h\na input v\nb input v\ngroup set v\n"},
        {"a disabled group on the parent does not make it the root",
         [](UILayout& t)
         {
             GameObject& parent = t.NewRect("parent");
             t.AddController(parent, "LayoutGroupProbe", "parent", false);
             GameObject& child = t.NewRect("child", &parent);
             t.AddElement(child, "child");
             t.AddController(child, "LayoutControllerProbe", "child");
             Mark(child);
         },
         "child input h\nchild set h\nchild input v\nchild set v\n"},
        {"a fitter runs before the group on its own object",
         [](UILayout& t)
         {
             GameObject& both = t.NewRect("both");
             t.AddController(both, "LayoutGroupProbe", "group");
             t.AddController(both, "LayoutSelfProbe", "fit");
             Mark(both);
         },
         "fit set h\ngroup set h\nfit set v\ngroup set v\n"},
        {"a subtree under an object with no layout component is not visited",
         [](UILayout& t)
         {
             GameObject& group = t.NewRect("group");
             t.AddController(group, "LayoutGroupProbe", "group");
             GameObject& plain = t.NewRect("plain", &group);
             GameObject& deep = t.NewRect("deep", &plain);
             t.AddElement(deep, "deep");
             t.AddController(deep, "LayoutControllerProbe", "deep");
             Mark(group);
         },
         "group set h\ngroup set v\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.setUp(*this);
        EXPECT_EQ(Pass(), row.log);
        EXPECT_EQ(Pass(), "");
    }
}

TEST_F(UILayout, ForcedRebuildRunsAtOnceWithoutQueueing)
{
    GameObject& group = NewRect("group");
    AddController(group, "LayoutGroupProbe", "group");
    GameObject& child = NewRect("child", &group);
    AddElement(child, "child");
    TakeEvents();
    KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(group), nullptr);
    EXPECT_EQ(TakeEvents(), "child input h\ngroup set h\nchild input v\ngroup set v\n");
    EXPECT_EQ(Pass(), "");
}

TEST_F(UILayout, TheHighestPriorityWithAValueWinsAndPreferredIsNeverBelowMinimum)
{
    struct Element
    {
        int32_t priority;
        float minWidth;
        float preferredWidth;
        bool enabled;
    };
    const struct
    {
        const char* name;
        std::vector<Element> elements;
        float preferred;
    } rows[] = {
        {"priority 1 over priority 0", {{1, -1, 50, true}, {0, -1, 200, true}}, 50.0f},
        {"equal priorities take the larger", {{0, -1, 50, true}, {0, -1, 200, true}}, 200.0f},
        {"an abstaining priority-1 element leaves priority 0", {{1, -1, -1, true}, {0, -1, 200, true}}, 200.0f},
        {"the minimum lifts the preferred", {{0, 80, 50, true}}, 80.0f},
        {"a disabled element is not asked", {{5, -1, 30, false}, {0, -1, 70, true}}, 70.0f},
        {"no element gives the default 0", {}, 0.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& holder = NewRect("holder");
        for (const Element& element : row.elements)
        {
            MonoBehaviour* native = nullptr;
            UIFixtures_LayoutElementProbe* probe = AddElement(holder, "e", element.preferredWidth, element.priority, &native);
            probe->minW = element.minWidth;
            if (!element.enabled)
                native->SetEnabled(false);
        }
        EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredWidth(RectOf(holder), nullptr), row.preferred);
        EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredSize(RectOf(holder), 0, nullptr), row.preferred);
    }
    EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetMinWidth(nullptr, nullptr), 0.0f);
}

// A horizontal group 300 x 100 with padding 10 and 10 and spacing 5 over
// three probe children of preferred width 50 (minimum 0 unless the row says).
TEST_F(UILayout, AHorizontalGroupSizesAndPlacesItsRow)
{
    struct Child
    {
        float min;
        float preferred;
        float x;
        float width;
    };
    const struct
    {
        const char* name;
        float width;
        int32_t alignment;
        bool forceExpand;
        std::vector<Child> children;
        float totalMin;
        float totalPreferred;
    } rows[] = {
        {"upper left", 300, 0, false, {{0, 50, 10, 50}, {0, 50, 65, 50}, {0, 50, 120, 50}}, 30, 180},
        {"upper centre starts in the surplus", 300, 1, false, {{0, 50, 70, 50}, {0, 50, 125, 50}, {0, 50, 180, 50}}, 30, 180},
        {"force expand shares the surplus", 300, 0, true, {{0, 50, 10, 90}, {0, 50, 105, 90}, {0, 50, 200, 90}}, 30, 180},
        {"between minimum and preferred the children grow by one fraction",
         100,
         0,
         false,
         {{17.5f, 57.5f, 10, 37.5f}, {17.5f, 57.5f, 52.5f, 37.5f}},
         60,
         140},
    };
    TarvicClass* groupClass = ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "HorizontalLayoutGroup");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& holder = NewRect("group");
        static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(row.width, 100.0f));
        auto* group = AddScript<KorvaEngine_UI_HorizontalLayoutGroup>(holder, groupClass);
        auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group);
        KorvaEngine_RectOffset_set_left(base->m_Padding, 10, nullptr);
        KorvaEngine_RectOffset_set_right(base->m_Padding, 10, nullptr);
        base->m_ChildAlignment = row.alignment;
        auto* rowGroup = reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(group);
        rowGroup->m_Spacing = 5.0f;
        rowGroup->m_ChildForceExpandWidth = row.forceExpand;
        rowGroup->m_ChildForceExpandHeight = false;
        std::vector<GameObject*> children;
        for (const Child& child : row.children)
        {
            children.push_back(&NewRect("child", &holder));
            AddElement(*children.back(), "child", child.preferred)->minW = child.min;
        }
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_minWidth(base, nullptr), row.totalMin);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredWidth(base, nullptr), row.totalPreferred);
        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& rect = static_cast<UI::RectTransform&>(children[i]->GetTransform());
            const float width = rect.GetSizeDelta().x;
            EXPECT_FLOAT_EQ(width, row.children[i].width) << i;
            EXPECT_FLOAT_EQ(rect.GetAnchoredPosition().x - width * rect.GetPivot().x, row.children[i].x) << i;
        }
    }
}

// A vertical group 100 x 300, padding 10 top and bottom, spacing 5, that
// places its children without sizing them; an inactive child and one whose
// ignorer says so are not counted, and the same spacing again marks nothing.
TEST_F(UILayout, AVerticalGroupOnlyPlacesWhenItDoesNotControlHeights)
{
    GameObject& holder = NewRect("group");
    static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(100.0f, 300.0f));
    auto* group = AddScript<KorvaEngine_UI_VerticalLayoutGroup>(
        holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "VerticalLayoutGroup"));
    auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group);
    KorvaEngine_RectOffset_set_top(base->m_Padding, 10, nullptr);
    KorvaEngine_RectOffset_set_bottom(base->m_Padding, 10, nullptr);
    auto* column = reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(group);
    column->m_Spacing = 5.0f;
    column->m_ChildControlHeight = false;
    column->m_ChildForceExpandHeight = false;
    std::vector<GameObject*> children;
    for (int i = 0; i < 5; ++i)
    {
        children.push_back(&NewRect("child", &holder));
        static_cast<UI::RectTransform&>(children.back()->GetTransform()).SetSizeDelta(Vector2f(30.0f, 40.0f));
    }
    children[3]->Deactivate(0);
    AddScript<UIFixtures_LayoutIgnorerProbe>(*children[4], ProbeClass("LayoutIgnorerProbe"))->ignore = true;
    KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
    EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredHeight(base, nullptr), 150.0f);
    const float tops[] = {10.0f, 55.0f, 100.0f};
    for (int i = 0; i < 3; ++i)
    {
        const auto& rect = static_cast<UI::RectTransform&>(children[i]->GetTransform());
        EXPECT_EQ(rect.GetSizeDelta().y, 40.0f) << i;
        EXPECT_FLOAT_EQ(-rect.GetAnchoredPosition().y - (1.0f - rect.GetPivot().y) * 40.0f, tops[i]) << i;
    }
    EXPECT_EQ(static_cast<UI::RectTransform&>(children[4]->GetTransform()).GetAnchoredPosition().y, 0.0f);

    AddElement(*children[0], "child");
    Pass();
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing(column, 5.0f, nullptr);
    EXPECT_EQ(Pass(), "");
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing(column, 6.0f, nullptr);
    EXPECT_EQ(Pass(), "child input h\nchild input v\n");
}

TEST_F(UILayout, ALayoutElementOverridesAndTheFittersSizeTheirOwnRect)
{
    GameObject& image = NewRect("image");
    AddElement(image, "image", 64.0f);
    auto* element =
        AddScript<KorvaEngine_UI_LayoutElement>(image, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "LayoutElement"));
    KorvaEngine_UI_LayoutElement_set_preferredWidth(element, 120.0f, nullptr);
    EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredWidth(RectOf(image), nullptr), 120.0f);
    KorvaEngine_UI_LayoutElement_set_preferredWidth(element, -1.0f, nullptr);
    EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredWidth(RectOf(image), nullptr), 64.0f);

    // Preferred height 100 over anchors stretched across a parent 300 high.
    GameObject& parent = NewRect("parent");
    static_cast<UI::RectTransform&>(parent.GetTransform()).SetSizeDelta(Vector2f(200.0f, 300.0f));
    GameObject& fitted = NewRect("fitted", &parent);
    auto& fittedRect = static_cast<UI::RectTransform&>(fitted.GetTransform());
    fittedRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
    fittedRect.SetAnchorMax(Vector2f(1.0f, 1.0f));
    AddElement(fitted, "fitted")->prefH = 100.0f;
    auto* fitter =
        AddScript<KorvaEngine_UI_ContentSizeFitter>(fitted, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "ContentSizeFitter"));
    KorvaEngine_UI_ContentSizeFitter_set_verticalFit(fitter, 2, nullptr);
    Pass();
    EXPECT_FLOAT_EQ(fittedRect.GetSizeDelta().y, -200.0f);

    const struct
    {
        const char* name;
        int32_t mode;
        float ratio;
        Vector2f sizeDelta;
    } rows[] = {
        {"width 300 controls a height of 150 at ratio 2", 1, 2.0f, Vector2f(300.0f, 150.0f)},
        {"fit in a parent of 200 x 100", 3, 1.0f, Vector2f(-100.0f, 0.0f)},
        {"envelope a parent of 200 x 100", 4, 1.0f, Vector2f(0.0f, 100.0f)},
        {"ratio 0 leaves the rectangle", 3, 0.0f, Vector2f(300.0f, 40.0f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& box = NewRect("box");
        static_cast<UI::RectTransform&>(box.GetTransform()).SetSizeDelta(Vector2f(200.0f, 100.0f));
        GameObject& panel = NewRect("panel", &box);
        auto& panelRect = static_cast<UI::RectTransform&>(panel.GetTransform());
        panelRect.SetSizeDelta(Vector2f(300.0f, 40.0f));
        auto* aspect = AddScript<KorvaEngine_UI_AspectRatioFitter>(
            panel, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "AspectRatioFitter"));
        KorvaEngine_UI_AspectRatioFitter_set_aspectRatio(aspect, row.ratio, nullptr);
        KorvaEngine_UI_AspectRatioFitter_set_aspectMode(aspect, row.mode, nullptr);
        EXPECT_FLOAT_EQ(panelRect.GetSizeDelta().x, row.sizeDelta.x);
        EXPECT_FLOAT_EQ(panelRect.GetSizeDelta().y, row.sizeDelta.y);
        EXPECT_EQ(KorvaEngine_UI_AspectRatioFitter_get_aspectRatio(aspect, nullptr), row.ratio);
    }
}
} // namespace
