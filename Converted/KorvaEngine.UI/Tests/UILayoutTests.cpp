// The UI library's layout (Converted/KorvaEngine.UI/layout) called as
// converted code calls it, over the UIFixtures layout probes on engine game
// objects with rect transforms: tables of the rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;

// The fixture the layout tests run on, and the base of the canvas scaler and image fixtures below.
// Tests build game objects with rect transforms, attach probes that write each layout call to an
// event log, then run a pass and compare the log or the resulting rectangles.
class UILayout : public ui_testing::UILibraryTest
{
public:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        // The services pointer refers to a member of this fixture, so it is valid only while the
        // fixture lives; TearDown must clear it.
        SetMeshServices(&m_MeshPage);
    }

    void TearDown() override
    {
        // The base teardown runs while the mesh services are still set; the pointer is cleared
        // after it, before m_MeshPage is destroyed with the fixture.
        UILibraryTest::TearDown();
        SetMeshServices(nullptr);
    }

    // Records the instance ID in m_GameObjects, so a test drops the reference without deleting
    // anything. Names need not be unique: several tests make many objects called "child". Without
    // a parent the object is a root, and its size delta is then its size.
    GameObject& NewRect(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    // The cast is unchecked, so the holder must have been created with a RectTransform, as NewRect
    // does.
    static KorvaEngine_RectTransform* RectOf(GameObject& holder)
    {
        return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&holder.GetTransform()));
    }

    // Width and priority go straight into the probe's fields. A negative preferred width means the
    // element has no opinion, so a call with only a label logs input events without asking for a
    // size. The probe is returned so that a test can set minW or prefH afterwards; native, when
    // given, receives the behaviour for disabling it.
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
        // All three controller classes are handled through the one LayoutControllerProbe type.
        // That works only while label sits at the same place in each of them, so a new probe class
        // passed here must share that layout.
        auto* probe = AddScript<UIFixtures_LayoutControllerProbe>(holder, ProbeClass(className), &native);
        probe->label = ManagedString(label);
        // The component is attached enabled and switched off afterwards, so it has been through
        // being enabled before the test looks at it.
        if (!enabled)
            native->SetEnabled(false);
    }

    // Only queues a rebuild; nothing is laid out until Pass runs or a test forces a rebuild.
    static void Mark(GameObject& holder) { KorvaEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(RectOf(holder), nullptr); }

    // The pass as the engine runs it, through the canvases' will-render event.
    static std::string Pass()
    {
        // Drops whatever building the scene or an earlier step logged, so the returned text holds
        // the events of this pass alone.
        TakeEvents();
        // The result is not used; the call makes sure a registry exists before the event is sent.
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        return TakeEvents();
    }

    // Handed out by address in SetUp, so it must outlive the use of the mesh services.
    MeshPage m_MeshPage;
};

TEST_F(UILayout, MarkingQueuesTheOutermostGroupOnceAndThePassesRunInOrder)
{
    // The expected logs encode the order of a rebuild: the whole horizontal axis comes before the
    // vertical one, input calls go from children to parents, and set calls go from parents to
    // children. A parent can thus add up its children's wishes first and hand out sizes that the
    // children then divide further. Elements log "input" lines and controllers log "set" lines, so
    // an object with only a group shows no input of its own.
    const struct
    {
        const char* name;
        std::function<void(UILayout&)> setUp;
        const char* log;
    } rows[] = {
        {"an element in a group in a group queues the outer group",
         [](UILayout& t)
         {
             // Marking the leaf climbs past inner to outer, the topmost group in an unbroken
             // chain. That is why the log has outer's set lines before inner's, though neither
             // group was marked directly.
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
             // Both marks resolve to the same root. Had each queued its own rebuilder, the six
             // lines would appear twice in the log.
             Mark(a);
             Mark(b);
         },
         "a input h\nb input h\ngroup set h\na input v\nb input v\ngroup set v\n"},
        {"a disabled group on the parent does not make it the root",
         [](UILayout& t)
         {
             GameObject& parent = t.NewRect("parent");
             // The disabled group is passed over in the search for a root. The child has a
             // controller of its own, so it becomes the root instead, and no "parent" line
             // appears.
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
             // The group is added first and the fitter second, yet the fitter is expected first in
             // the log. The order therefore comes from the kind of controller and not from
             // component order: a group can only divide a size its own fitter has already settled.
             t.AddController(both, "LayoutGroupProbe", "group");
             t.AddController(both, "LayoutSelfProbe", "fit");
             Mark(both);
         },
         "fit set h\ngroup set h\nfit set v\ngroup set v\n"},
        {"a chain of ten sized groups, deeper than the rebuilder's kept lists, lays out every level",
         [](UILayout& t)
         {
             static const char* const labels[] = {"g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9"};
             GameObject* parent = nullptr;
             for (const char* label : labels)
             {
                 // Each new object is parented to the one before, so g0 ends up outermost and g9
                 // innermost. Every level carries both a group and an element under one label, so
                 // it logs a set line and an input line on each axis.
                 parent = &t.NewRect(label, parent);
                 t.AddController(*parent, "LayoutGroupProbe", label);
                 t.AddElement(*parent, label);
             }
             t.AddElement(t.NewRect("leaf", parent), "leaf");
             // At this point parent is g9, so the mark has to climb nine levels to reach g0. The
             // inputs then run from the leaf up to g0 and the sets from g0 down to g9.
             Mark(*parent);
         },
         "leaf input h\ng9 input h\ng8 input h\ng7 input h\ng6 input h\ng5 input h\ng4 input h\ng3 input h\ng2 input h\ng1 input h\ng0 "
         "input h\ng0 set h\ng1 set h\ng2 set h\ng3 set h\ng4 set h\ng5 set h\ng6 set h\ng7 set h\ng8 set h\ng9 set h\nleaf input v\ng9 "
         "input v\ng8 input v\ng7 input v\ng6 input v\ng5 input v\ng4 input v\ng3 input v\ng2 input v\ng1 input v\ng0 input v\ng0 set "
         "v\ng1 set v\ng2 set v\ng3 set v\ng4 set v\ng5 set v\ng6 set v\ng7 set v\ng8 set v\ng9 set v\n"},
        {"a subtree under an object with no layout component is not visited",
         [](UILayout& t)
         {
             GameObject& group = t.NewRect("group");
             t.AddController(group, "LayoutGroupProbe", "group");
             // This object has no layout component, which ends the walk down from the group. The
             // element and the controller below it are not called even though both are enabled.
             GameObject& plain = t.NewRect("plain", &group);
             GameObject& deep = t.NewRect("deep", &plain);
             t.AddElement(deep, "deep");
             t.AddController(deep, "LayoutControllerProbe", "deep");
             Mark(group);
         },
         "group set h\ngroup set v\n"},
    };
    // The loop does not destroy a row's objects before the next row starts, so earlier rows'
    // objects are still in the scene. Expected logs stay independent only because an object that
    // is not marked adds nothing to a pass.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.setUp(*this);
        EXPECT_EQ(Pass(), row.log);
        // The second pass must be silent: the first one emptied the queue, and laying out did not
        // mark anything again.
        EXPECT_EQ(Pass(), "");
    }
}

TEST_F(UILayout, ForcedRebuildRunsAtOnceWithoutQueueing)
{
    GameObject& group = NewRect("group");
    AddController(group, "LayoutGroupProbe", "group");
    GameObject& child = NewRect("child", &group);
    AddElement(child, "child");
    // Clears events from attaching the probes, so the next read shows only what the forced rebuild
    // did.
    TakeEvents();
    KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(group), nullptr);
    EXPECT_EQ(TakeEvents(), "child input h\ngroup set h\nchild input v\ngroup set v\n");
    // The rebuild ran inside the call, so a later pass finds nothing left to do.
    EXPECT_EQ(Pass(), "");
}

TEST_F(UILayout, TheHighestPriorityWithAValueWinsAndPreferredIsNeverBelowMinimum)
{
    // A size of -1 means the element gives no value for it. An element without a value is skipped
    // even if its priority is the highest.
    struct Element
    {
        int32_t priority;
        float minWidth;
        float preferredWidth;
        bool enabled;
    };
    // The answer is the larger of the winning minimum and the winning preferred size. With minimum
    // 80 and preferred 50 it is 80. Among equal priorities 50 and 200 give 200, whereas priority 1
    // with 50 beats priority 0 with 200, since size counts only between equals. The disabled
    // element has priority 5 and would give 30 if it were asked; the answer is 70.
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
        // Axis 0 is horizontal, so the general call must agree with the width call.
        EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredSize(RectOf(holder), 0, nullptr), row.preferred);
    }
    // A null rectangle is accepted and answers 0.
    EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetMinWidth(nullptr, nullptr), 0.0f);
}

// A horizontal group 300 x 100 with padding 10 and 10 and spacing 5 over
// three probe children of preferred width 50 (minimum 0 unless the row says).
TEST_F(UILayout, AHorizontalGroupSizesAndPlacesItsRow)
{
    // The first two fields are inputs to the probe and the last two are expected results. x is the
    // child's left edge measured from the group's left edge.
    struct Child
    {
        float min;
        float preferred;
        float x;
        float width;
    };
    // Total preferred is 20 of padding + 3 * 50 + 2 * 5 of spacing = 180, and total minimum is 20
    // + 10 = 30. At width 300 the surplus is 120: centring starts half of it later, at 10 + 60 =
    // 70, and force expand adds 40 to each child, giving 90. In the last row minimum is 60 and
    // preferred 140, so width 100 lies halfway: each child gets 17.5 + 0.5 * 40 = 37.5, and the
    // second starts at 10 + 37.5 + 5 = 52.5.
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
        // The converted classes are viewed as their managed base classes by reinterpret_cast,
        // which relies on the base's fields coming first in the object.
        auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(group);
        KorvaEngine_RectOffset_set_left(base->m_Padding, 10, nullptr);
        KorvaEngine_RectOffset_set_right(base->m_Padding, 10, nullptr);
        // Alignment, spacing and the expand flags are written as plain fields and not through
        // setters, so these lines ask for no rebuild. The forced rebuild below, after the children
        // exist, is what puts them into effect.
        base->m_ChildAlignment = row.alignment;
        auto* rowGroup = reinterpret_cast<KorvaEngine_UI_HorizontalOrVerticalLayoutGroup*>(group);
        rowGroup->m_Spacing = 5.0f;
        rowGroup->m_ChildForceExpandWidth = row.forceExpand;
        rowGroup->m_ChildForceExpandHeight = false;
        std::vector<GameObject*> children;
        for (const Child& child : row.children)
        {
            children.push_back(&NewRect("child", &holder));
            // AddElement returns the probe, so the minimum can be set on it before the rebuild
            // reads it.
            AddElement(*children.back(), "child", child.preferred)->minW = child.min;
        }
        // Has to come before the checks: the group's totals and the children's rectangles are
        // compared as this rebuild leaves them.
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_minWidth(base, nullptr), row.totalMin);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredWidth(base, nullptr), row.totalPreferred);
        for (size_t i = 0; i < children.size(); ++i)
        {
            const auto& rect = static_cast<UI::RectTransform&>(children[i]->GetTransform());
            const float width = rect.GetSizeDelta().x;
            EXPECT_FLOAT_EQ(width, row.children[i].width) << i;
            // The anchored position locates the pivot, so the left edge is that position less
            // width * pivot. With width 50 and a pivot of 0.5, an anchored x of 35 is a left edge
            // of 10.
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
    // Without control of heights the group reads each child's own height, 40 here, and leaves it
    // as it is.
    column->m_ChildControlHeight = false;
    column->m_ChildForceExpandHeight = false;
    std::vector<GameObject*> children;
    for (int i = 0; i < 5; ++i)
    {
        children.push_back(&NewRect("child", &holder));
        static_cast<UI::RectTransform&>(children.back()->GetTransform()).SetSizeDelta(Vector2f(30.0f, 40.0f));
    }
    // Child 3 is left out because it is inactive and child 4 because of its ignorer, so only
    // children 0 to 2 take part.
    children[3]->Deactivate(0);
    AddScript<UIFixtures_LayoutIgnorerProbe>(*children[4], ProbeClass("LayoutIgnorerProbe"))->ignore = true;
    KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
    // 10 + 10 of padding, 3 * 40 of children and 2 * 5 of spacing make 150. Counting a fourth
    // child would give 195.
    EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredHeight(base, nullptr), 150.0f);
    // Distances down from the group's top edge; each step is a height of 40 plus a spacing of 5.
    const float tops[] = {10.0f, 55.0f, 100.0f};
    for (int i = 0; i < 3; ++i)
    {
        const auto& rect = static_cast<UI::RectTransform&>(children[i]->GetTransform());
        EXPECT_EQ(rect.GetSizeDelta().y, 40.0f) << i;
        // Vertical positions grow upwards, so places below the top are negative and the sign is
        // turned. The part of the height above the pivot is then taken off: with a pivot of 0.5,
        // an anchored y of -30 gives 30 - 20 = 10.
        EXPECT_FLOAT_EQ(-rect.GetAnchoredPosition().y - (1.0f - rect.GetPivot().y) * 40.0f, tops[i]) << i;
    }
    // The ignored child was not moved from where it was created.
    EXPECT_EQ(static_cast<UI::RectTransform&>(children[4]->GetTransform()).GetAnchoredPosition().y, 0.0f);

    // The vertical group itself writes nothing to the event log, so a probe on a child is needed
    // to make a rebuild visible.
    AddElement(*children[0], "child");
    // Runs off any rebuild already queued by the setup, so that the passes below answer for the
    // setter alone.
    Pass();
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing(column, 5.0f, nullptr);
    EXPECT_EQ(Pass(), "");
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing(column, 6.0f, nullptr);
    // Only the child's input lines appear, because the set calls go to the real group, which does
    // not log.
    EXPECT_EQ(Pass(), "child input h\nchild input v\n");

    // Dirtied while the layout stages run, the group marks one frame later.
    auto* registry = KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
    // The flag is raised by hand to act out a change made during a layout pass, and lowered again
    // before the next pass so that this pass runs normally.
    registry->m_PerformingLayoutUpdate = true;
    KorvaEngine_UI_HorizontalOrVerticalLayoutGroup_set_spacing(column, 7.0f, nullptr);
    registry->m_PerformingLayoutUpdate = false;
    // The mark was put off and not lost: nothing is queued in this frame, and one frame step later
    // the rebuild shows up.
    EXPECT_EQ(Pass(), "");
    ui_testing::StepFrames(1);
    EXPECT_EQ(Pass(), "child input h\nchild input v\n");
    ui_testing::StepFrames(2);
    // The delayed mark happens once; further frames do not repeat it.
    EXPECT_EQ(Pass(), "");
}

// The asks gather a game object's components in room for 16; one of more
// components is asked through a list, with the same answers: disabled
// elements left out, the widest of equal priorities, an ignorer excluding.
TEST_F(UILayout, AChildOfMoreComponentsThanTheRoomAnswersTheSame)
{
    // Without padding or spacing the group's total is the sum of its children: 50 for the narrow
    // one and 70 for the crowded one make 120, or 50 alone when the crowded one is ignored. With
    // 17 fillers the crowded object carries 19 elements, past the room for 16.
    const struct
    {
        const char* name;
        int fillers;
        bool ignored;
        float totalPreferred;
    } rows[] = {
        {"a few components", 2, false, 120},
        {"more components than the room", 17, false, 120},
        {"more components than the room, one an ignorer", 17, true, 50},
    };
    TarvicClass* groupClass = ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "HorizontalLayoutGroup");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& holder = NewRect("group");
        static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(300.0f, 100.0f));
        auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(AddScript<KorvaEngine_UI_HorizontalLayoutGroup>(holder, groupClass));
        AddElement(NewRect("narrow", &holder), "narrow", 50.0f);
        GameObject& crowded = NewRect("crowded", &holder);
        for (int i = 0; i < row.fillers; ++i)
            AddElement(crowded, "filler", 10.0f);
        // Asks for 500, far above the others, so counting this disabled element by mistake would
        // change the totals plainly.
        MonoBehaviour* off = nullptr;
        AddElement(crowded, "off", 500.0f, 0, &off);
        off->SetEnabled(false);
        // Added after the fillers, so in the crowded rows the deciding element lies beyond the
        // first 16 components. An answer of 10 would mean that the tail was cut off.
        AddElement(crowded, "wide", 70.0f);
        if (row.ignored)
            AddScript<UIFixtures_LayoutIgnorerProbe>(crowded, ProbeClass("LayoutIgnorerProbe"))->ignore = true;
        TakeEvents();
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
        const std::string events = TakeEvents();
        // The crowded object still gets its input calls in the row where it is ignored; being
        // ignored only removes it from the parent's sum.
        EXPECT_NE(events.find("wide input h\n"), std::string::npos) << events;
        EXPECT_EQ(events.find("off"), std::string::npos) << events;
        // Asking the object itself gives 70 in every row, because the ignorer is not consulted for
        // this question.
        EXPECT_EQ(KorvaEngine_UI_LayoutUtility_GetPreferredWidth(RectOf(crowded), nullptr), 70.0f);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredWidth(base, nullptr), row.totalPreferred);
    }
}

TEST_F(UILayout, ALayoutElementOverridesAndTheFittersSizeTheirOwnRect)
{
    GameObject& image = NewRect("image");
    AddElement(image, "image", 64.0f);
    auto* element =
        AddScript<KorvaEngine_UI_LayoutElement>(image, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "LayoutElement"));
    // The element's 120 takes the place of the 64 from the probe on the same object. Setting -1
    // below withdraws the opinion, and the probe's width shows through again.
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
    // Mode 2 fits the height to the preferred height.
    KorvaEngine_UI_ContentSizeFitter_set_verticalFit(fitter, 2, nullptr);
    Pass();
    // With anchors stretched over the parent, the size delta is the difference from the parent's
    // size: 300 - 200 leaves the wanted 100.
    EXPECT_FLOAT_EQ(fittedRect.GetSizeDelta().y, -200.0f);

    // The expected values are size deltas, so they depend on the anchors each mode sets. Mode 1
    // keeps the anchors and derives the height, 300 / 2 = 150. Modes 3 and 4 stretch the anchors
    // over the 200 x 100 parent: fitting at ratio 1 gives 100 x 100, a delta of (-100, 0), and
    // enveloping gives 200 x 200, a delta of (0, 100).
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
        // No pass is run in between: the fitter changes the rectangle as soon as its setters are
        // called.
        EXPECT_FLOAT_EQ(panelRect.GetSizeDelta().x, row.sizeDelta.x);
        EXPECT_FLOAT_EQ(panelRect.GetSizeDelta().y, row.sizeDelta.y);
        // The ratio 0 that stops the fitting is still stored and returned unchanged.
        EXPECT_EQ(KorvaEngine_UI_AspectRatioFitter_get_aspectRatio(aspect, nullptr), row.ratio);
    }
}
// Grids of 100 x 100 cells without spacing or padding: the counts each
// constraint gives, where children land from each corner and alignment, and
// a stored constraint count of 0 laid out as 1.
TEST_F(UILayout, AGridCountsItsCellsAndPlacesChildrenFromItsCorner)
{
    // child is the index in creation order; x and y are the cell's upper left corner, counted
    // right and down from the grid's upper left corner.
    struct Cell
    {
        int child;
        float x;
        float y;
    };
    // Five flexible children at width 250 lie two to a row, so child 4 is alone in the third row
    // at (0, 200). The preferred width still reports three columns, the square root of 5 rounded
    // up. Centring moves cells by half the spare 50, hence 25. From the lower right corner the
    // order is mirrored on both axes: child 0 takes column 1 of the last row, (100, 200), and
    // child 4 takes column 1 of the top row, (100, 0).
    const struct
    {
        const char* name;
        int32_t constraint;
        int32_t count;
        int children;
        Vector2f size;
        int32_t corner;
        int32_t alignment;
        float minWidth;
        float preferredWidth;
        float preferredHeight;
        std::vector<Cell> cells;
    } rows[] = {
        {"6 children in 3 fixed columns make 2 rows", 1, 3, 6, Vector2f(300, 200), 0, 0, 300, 300, 200, {{5, 200, 100}}},
        {"7 children in 3 fixed columns make 3 rows", 1, 3, 7, Vector2f(300, 300), 0, 0, 300, 300, 300, {{6, 0, 200}}},
        {"5 flexible children at 250 x 300, upper left", 0, 2, 5, Vector2f(250, 300), 0, 0, 100, 300, 300, {{4, 0, 200}, {1, 100, 0}}},
        {"the same from the upper centre", 0, 2, 5, Vector2f(250, 300), 0, 1, 100, 300, 300, {{4, 25, 200}}},
        {"the same from the lower right corner", 0, 2, 5, Vector2f(250, 300), 3, 0, 100, 300, 300, {{0, 100, 200}, {4, 100, 0}}},
        {"a stored constraint count of 0 lays out as 1", 1, 0, 3, Vector2f(300, 300), 0, 0, 100, 100, 300, {{2, 0, 200}}},
        {"no children in fixed rows report zero columns", 2, 2, 0, Vector2f(300, 300), 0, 0, 0, 0, 200, {}},
    };
    TarvicClass* gridClass = ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "GridLayoutGroup");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        GameObject& holder = NewRect("grid");
        static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(row.size);
        auto* grid = AddScript<KorvaEngine_UI_GridLayoutGroup>(holder, gridClass);
        auto* base = reinterpret_cast<KorvaEngine_UI_LayoutGroup*>(grid);
        base->m_ChildAlignment = row.alignment;
        grid->m_Constraint = row.constraint;
        // Written to the field directly because the setter would raise 0 to 1, and the row is
        // about a grid that holds 0.
        grid->m_ConstraintCount = row.count;
        grid->m_StartCorner = row.corner;
        std::vector<GameObject*> children;
        for (int i = 0; i < row.children; ++i)
            children.push_back(&NewRect("cell", &holder));
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(RectOf(holder), nullptr);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_minWidth(base, nullptr), row.minWidth);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredWidth(base, nullptr), row.preferredWidth);
        EXPECT_EQ(KorvaEngine_UI_LayoutGroup_get_preferredHeight(base, nullptr), row.preferredHeight);
        // The correction to 1 is made only for the calculation; laying out must not write it back
        // to the field.
        EXPECT_EQ(grid->m_ConstraintCount, row.count) << "the stored count is kept";
        for (const Cell& cell : row.cells)
        {
            const auto& rect = static_cast<UI::RectTransform&>(children[cell.child]->GetTransform());
            EXPECT_TRUE(rect.GetSizeDelta().x == 100.0f && rect.GetSizeDelta().y == 100.0f) << cell.child;
            // The grid anchors its children to its upper left corner whatever start corner is
            // chosen, which is why the two position checks below can use one formula for every
            // row.
            EXPECT_TRUE(rect.GetAnchorMin().x == 0.0f && rect.GetAnchorMax().y == 1.0f) << cell.child;
            EXPECT_FLOAT_EQ(rect.GetAnchoredPosition().x - 100.0f * rect.GetPivot().x, cell.x) << cell.child;
            EXPECT_FLOAT_EQ(-rect.GetAnchoredPosition().y - 100.0f * (1.0f - rect.GetPivot().y), cell.y) << cell.child;
        }
    }

    GameObject& holder = NewRect("grid");
    auto* grid = AddScript<KorvaEngine_UI_GridLayoutGroup>(holder, gridClass);
    // The setter does store a corrected value, unlike the layout, which only works with one.
    KorvaEngine_UI_GridLayoutGroup_set_constraintCount(grid, 0, nullptr);
    EXPECT_EQ(KorvaEngine_UI_GridLayoutGroup_get_constraintCount(grid, nullptr), 1);
}
// Adds canvas services to the layout fixture and lets tests choose the screen size and dpi through
// the s_UIScreen variables, which the scaler reads when it works out its scale.
class UICanvasScaler : public UILayout
{
protected:
    void SetUp() override
    {
        UILayout::SetUp();
        SetCanvasServices(&GetCanvasPage());
    }

    void TearDown() override
    {
        UILayout::TearDown();
        SetCanvasServices(nullptr);
        // These variables are shared between tests and not owned by the fixture, so they are put
        // back here; otherwise the next test would run with the last row's screen.
        s_UIScreenWidth = 100;
        s_UIScreenHeight = 80;
        s_UIScreenDpi = 0.0f;
    }

    // A root overlay canvas with a scaler enabled on it.
    KorvaEngine_UI_CanvasScaler* NewScaler(UI::Canvas** native)
    {
        // Does not go through NewRect, because the object also needs a Canvas; the ID therefore
        // has to be recorded by hand. The canvas is passed back through native, and the scaler's
        // own behaviour is left in m_ScalerBehaviour.
        GameObject* holder = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        m_GameObjects.push_back(holder->GetInstanceID());
        *native = static_cast<UI::Canvas*>(holder->QueryComponentByType(UI::Canvas::GetClassRecordStatic()));
        (*native)->SetRenderMode(0);
        return AddScript<KorvaEngine_UI_CanvasScaler>(*holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "CanvasScaler"),
                                                      &m_ScalerBehaviour);
    }

    // Refers to the scaler made by the latest NewScaler call; an earlier one is overwritten.
    MonoBehaviour* m_ScalerBehaviour = nullptr;
};

// Each row a new root canvas; the fields set as a file would load them.
TEST_F(UICanvasScaler, EachModeWritesItsScaleAndReferencePixelsToTheCanvas)
{
    // At 1600 x 600 over 800 x 600 the axis ratios are 2 and 1. Match 0 takes the width, match 1
    // the height, and 0.5 blends them on a logarithmic scale, giving the square root of 2 and not
    // 1.5. Expand takes the smaller ratio and shrink the larger. For physical sizes the scale is
    // dpi over units per inch, 326 / 72 for points, and the reference pixels are 100 * 72 / 96 =
    // 75. With sprite dpi 0 read as 1 they become 100 * 72 / 1 = 7200.
    const struct
    {
        const char* name;
        int32_t mode;
        Vector2f reference;
        int screenWidth;
        int screenHeight;
        float match;
        int32_t matchMode;
        float dpi;
        int32_t unit;
        float spriteDpi;
        bool world;
        float scale;
        float referencePixels;
    } rows[] = {
        {"1600 x 1200 over 800 x 600, match 0", 1, Vector2f(800, 600), 1600, 1200, 0.0f, 0, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 1200, match 0.5", 1, Vector2f(800, 600), 1600, 1200, 0.5f, 0, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 1200, match 1", 1, Vector2f(800, 600), 1600, 1200, 1.0f, 0, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 1200, expand", 1, Vector2f(800, 600), 1600, 1200, 0.0f, 1, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 1200, shrink", 1, Vector2f(800, 600), 1600, 1200, 0.0f, 2, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 600, match 0", 1, Vector2f(800, 600), 1600, 600, 0.0f, 0, 0, 3, 96, false, 2.0f, 100},
        {"1600 x 600, match 1", 1, Vector2f(800, 600), 1600, 600, 1.0f, 0, 0, 3, 96, false, 1.0f, 100},
        {"1600 x 600, match 0.5", 1, Vector2f(800, 600), 1600, 600, 0.5f, 0, 0, 3, 96, false, std::sqrt(2.0f), 100},
        {"1600 x 600, expand", 1, Vector2f(800, 600), 1600, 600, 0.0f, 1, 0, 3, 96, false, 1.0f, 100},
        {"1600 x 600, shrink", 1, Vector2f(800, 600), 1600, 600, 0.0f, 2, 0, 3, 96, false, 2.0f, 100},
        {"a match above 1 counts as 1", 1, Vector2f(800, 600), 1600, 600, 3.0f, 0, 0, 3, 96, false, 1.0f, 100},
        {"a loaded reference width of 0 scales finitely", 1, Vector2f(0, 600), 1600, 1200, 1.0f, 0, 0, 3, 96, false, 2.0f, 100},
        {"points at 326 dpi", 2, Vector2f(800, 600), 100, 80, 0.0f, 0, 326, 3, 96, false, 326.0f / 72.0f, 75},
        {"inches without a known dpi use the fallback", 2, Vector2f(800, 600), 100, 80, 0.0f, 0, 0, 2, 96, false, 96.0f, 100.0f / 96.0f},
        {"a loaded sprite dpi of 0 counts as 1", 2, Vector2f(800, 600), 100, 80, 0.0f, 0, 72, 3, 0, false, 1.0f, 7200},
        {"a world canvas takes the dynamic pixels per unit", 1, Vector2f(800, 600), 1600, 1200, 0.0f, 0, 0, 3, 96, true, 3.0f, 100},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        s_UIScreenWidth = row.screenWidth;
        s_UIScreenHeight = row.screenHeight;
        s_UIScreenDpi = row.dpi;
        UI::Canvas* canvas = nullptr;
        KorvaEngine_UI_CanvasScaler* scaler = NewScaler(&canvas);
        // Replaces the overlay mode set by NewScaler. On a world canvas the scale mode and screen
        // size do not matter: the 3 set below as dynamic pixels per unit is the expected scale.
        canvas->SetRenderMode(row.world ? 2 : 0);
        scaler->m_UiScaleMode = row.mode;
        // The fields are assigned directly because the setters would already have corrected the
        // zeros that two of the rows need.
        scaler->m_ReferenceResolution = KorvaEngine_Vector2{row.reference.x, row.reference.y};
        scaler->m_MatchWidthOrHeight = row.match;
        scaler->m_ScreenMatchMode = row.matchMode;
        scaler->m_PhysicalUnit = row.unit;
        scaler->m_DefaultSpriteDPI = row.spriteDpi;
        scaler->m_DynamicPixelsPerUnit = 3.0f;
        // Called directly, so the result does not wait for a frame.
        KorvaEngine_UI_CanvasScaler_Handle(scaler, nullptr);
        // A tolerance is used because the blended scale goes through logarithms and powers.
        EXPECT_NEAR(canvas->GetScaleFactor(), row.scale, 1e-5f);
        EXPECT_FLOAT_EQ(canvas->GetReferencePixelsPerUnit(), row.referencePixels);
        // The limits on a zero width or a zero sprite dpi apply within the calculation only; the
        // scaler's own fields stay as loaded.
        EXPECT_EQ(scaler->m_ReferenceResolution.x, row.reference.x) << "the stored value is kept";
        EXPECT_EQ(scaler->m_DefaultSpriteDPI, row.spriteDpi);
    }
}

TEST_F(UICanvasScaler, SettersClampAndDisablingRestoresTheCanvas)
{
    UI::Canvas* canvas = nullptr;
    KorvaEngine_UI_CanvasScaler* scaler = NewScaler(&canvas);
    KorvaEngine_UI_CanvasScaler_set_scaleFactor(scaler, 0.0f, nullptr);
    EXPECT_EQ(KorvaEngine_UI_CanvasScaler_get_scaleFactor(scaler, nullptr), 0.01f);
    KorvaEngine_UI_CanvasScaler_set_defaultSpriteDPI(scaler, 0.0f, nullptr);
    EXPECT_EQ(KorvaEngine_UI_CanvasScaler_get_defaultSpriteDPI(scaler, nullptr), 1.0f);
    // Components too close to zero are pushed out to 0.00001 with their sign kept. Zero counts as
    // positive, so 0 becomes 0.00001 while -0.000001 becomes -0.00001. This keeps the later
    // division by the reference size finite.
    KorvaEngine_UI_CanvasScaler_set_referenceResolution(scaler, KorvaEngine_Vector2{0.0f, -0.000001f}, nullptr);
    const KorvaEngine_Vector2 reference = KorvaEngine_UI_CanvasScaler_get_referenceResolution(scaler, nullptr);
    EXPECT_EQ(reference.x, 0.00001f);
    EXPECT_EQ(reference.y, -0.00001f);
    KorvaEngine_UI_CanvasScaler_set_matchWidthOrHeight(scaler, 2.0f, nullptr);
    // The setter keeps 2, and the limit to 1 is applied when the scale is calculated, as the row
    // with match 3 above shows.
    EXPECT_EQ(KorvaEngine_UI_CanvasScaler_get_matchWidthOrHeight(scaler, nullptr), 2.0f) << "not clamped";

    KorvaEngine_UI_CanvasScaler_set_scaleFactor(scaler, 2.5f, nullptr);
    KorvaEngine_UI_CanvasScaler_set_referencePixelsPerUnit(scaler, 50.0f, nullptr);
    // Carries the values stored by the two setters to the canvas, where the checks read them.
    KorvaEngine_UI_CanvasScaler_Handle(scaler, nullptr);
    EXPECT_EQ(canvas->GetScaleFactor(), 2.5f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 50.0f);
    // Disabling puts the canvas back to scale 1 and 100 reference pixels, so no trace of the
    // scaler's 2.5 and 50 remains.
    m_ScalerBehaviour->SetEnabled(false);
    EXPECT_EQ(canvas->GetScaleFactor(), 1.0f);
    EXPECT_EQ(canvas->GetReferencePixelsPerUnit(), 100.0f);
}
// ---- Image ---------------------------------------------------------------------------------

// The sprite queries of the sprite stand-ins the image tests make, all over
// one 64 x 32 texture whose left half is transparent and right half opaque.
class FakeSprites : public MeshPage
{
public:
    // What one sprite reports to the image code. Tests fill in the rectangle, borders and packing;
    // texture is filled in by NewSprite, so a value given by a test is overwritten.
    struct Shape
    {
        Rectf rect;
        SpriteVector4 border;
        SpriteVector4 padding;
        float pixelsPerUnit = 100.0f;
        bool packed = false;
        InstanceID texture = 0;
    };

    // Keyed by the address of the native sprite. Lookups use operator[], so asking about an
    // unregistered sprite quietly adds a default entry with an empty rectangle instead of failing.
    std::map<const Object*, Shape> sprites;

    SpriteRenderDataInfo SpriteGetRenderData(Object& sprite) override
    {
        SpriteRenderDataInfo info;
        info.texture = sprites[&sprite].texture;
        // The texture area is the whole texture whatever the sprite's own rectangle is, so a test
        // may give the sprite another size without changing the texture.
        info.textureRect = Rectf(0.0f, 0.0f, 64.0f, 32.0f);
        return info;
    }
    bool SpriteGetPacked(Object& sprite) override { return sprites[&sprite].packed; }
    // The inner and outer UVs are fixed and do not follow the border, which lets the tests predict
    // texture coordinates for any sprite.
    SpriteVector4 GetSpriteInnerUV(Object&) override { return {0.25f, 0.25f, 0.75f, 0.75f}; }
    SpriteVector4 GetSpriteOuterUV(Object&) override { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    SpriteVector4 GetSpritePadding(Object& sprite) override { return sprites[&sprite].padding; }
    Rectf SpriteGetRect(Object& sprite) override { return sprites[&sprite].rect; }
    float SpriteGetPixelsPerUnit(Object& sprite) override { return sprites[&sprite].pixelsPerUnit; }
    SpriteVector4 SpriteGetBorder(Object& sprite) override { return sprites[&sprite].border; }
};

class FakeTextures : public TextureServices
{
public:
    bool readable = true;
    // Counts pixel reads, so a test can tell an answer found by sampling from one given without
    // looking at the texture.
    int samples = 0;

    int32_t TextureGetDataWidth(Object&) override { return 64; }
    int32_t TextureGetDataHeight(Object&) override { return 32; }
    bool TextureIsReadable(Object&) override { return readable; }
    ColorRGBAf Texture2DGetPixelBilinear(Object&, int32_t, float u, float) override
    {
        ++samples;
        // Alpha depends on u alone: below 0.5 it is 0, and from 0.5 on it is 1.
        return ColorRGBAf(1.0f, 1.0f, 1.0f, u < 0.5f ? 0.0f : 1.0f);
    }
};

// The layout fixture with controllable sprites and textures, plus helpers that make images and
// have them build their meshes without a renderer drawing anything.
class UIImage : public UILayout
{
protected:
    void SetUp() override
    {
        UILayout::SetUp();
        // Replaces the plain mesh page the base SetUp has just installed, so it must come after
        // that call. The base TearDown clears this pointer too, and only the texture services need
        // clearing here.
        SetMeshServices(&m_Sprites);
        SetTextureServices(&m_Textures);
        m_Texture = &NewStandIn<ObjectStandIns::Texture2D>();
    }

    void TearDown() override
    {
        UILayout::TearDown();
        SetTextureServices(nullptr);
    }

    // Takes the shape by value because it completes its own copy with the shared texture. The
    // shape is registered before the managed wrapper is returned, so an image can query the sprite
    // at once.
    KorvaEngine_Sprite* NewSprite(FakeSprites::Shape shape)
    {
        auto& sprite = NewStandIn<ObjectStandIns::Sprite>();
        shape.texture = m_Texture->GetInstanceID();
        m_Sprites.sprites[&sprite] = shape;
        return module_bindings_testing::WrapperAs<KorvaEngine_Sprite>(sprite);
    }

    // An image of the size with the sprite, its pivot in the centre.
    KorvaEngine_UI_Image* NewImage(Vector2f size, KorvaEngine_Sprite* sprite, int32_t type = 0)
    {
        GameObject* holder = CreateGameObjectWithComponents("image", "RectTransform", "CanvasRenderer", nullptr);
        m_GameObjects.push_back(holder->GetInstanceID());
        // Holds the object of the latest image only; a test that needs its rectangle must use it
        // before making another image.
        m_ImageHolder = holder;
        static_cast<UI::RectTransform&>(holder->GetTransform()).SetSizeDelta(size);
        auto* image = AddScript<KorvaEngine_UI_Image>(*holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Image"));
        // The sprite and type are set as fields, so no setter logic runs. The types used below are
        // 0 simple, 1 sliced, 2 tiled and 3 filled.
        image->m_Sprite = sprite;
        image->m_Type = type;
        return image;
    }

    struct Quad
    {
        float xMin, yMin, xMax, yMax;
    };

    static std::vector<KorvaEngine_UIVertex> Vertices(KorvaEngine_UI_Image* image)
    {
        auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(
            tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "VertexHelper")));
        // Object::New only allocates the managed object; the constructor has to be called
        // separately before the helper can collect vertices.
        KorvaEngine_UI_VertexHelper_ctor_0(helper, nullptr);
        KorvaEngine_UI_Image_OnPopulateMesh(image, helper, nullptr);
        // The count is read after the mesh is built, and the vertices are then copied out one at a
        // time, so the result does not depend on the helper living on.
        std::vector<KorvaEngine_UIVertex> vertices(static_cast<size_t>(KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr)));
        for (size_t i = 0; i < vertices.size(); ++i)
            KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &vertices[i], static_cast<int32_t>(i), nullptr);
        return vertices;
    }

    // The mesh as its quads (vertices 0 and 2 of each four).
    static std::vector<Quad> Mesh(KorvaEngine_UI_Image* image)
    {
        auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(
            tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "VertexHelper")));
        KorvaEngine_UI_VertexHelper_ctor_0(helper, nullptr);
        KorvaEngine_UI_Image_OnPopulateMesh(image, helper, nullptr);
        std::vector<Quad> quads;
        const int32_t count = KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr);
        // Steps four vertices at a time and stops before an incomplete group, so the reads stay
        // within range even when the count is not a multiple of four; the check after the loop
        // reports that case.
        for (int32_t i = 0; i + 3 < count; i += 4)
        {
            KorvaEngine_UIVertex low{};
            KorvaEngine_UIVertex high{};
            KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &low, i, nullptr);
            KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &high, i + 2, nullptr);
            quads.push_back({low.position.x, low.position.y, high.position.x, high.position.y});
        }
        EXPECT_EQ(count % 4, 0);
        return quads;
    }

    FakeSprites m_Sprites;
    FakeTextures m_Textures;
    Object* m_Texture = nullptr;
    GameObject* m_ImageHolder = nullptr;
};

TEST_F(UIImage, SettersClampCompareAndLoadingNormalisesTheFill)
{
    KorvaEngine_UI_Image* image = NewImage(Vector2f(100, 100), nullptr, 3);
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(image);
    // The rows depend on their order, as each starts from the amount the last one stored. A new
    // image holds 1, so 1.7, clamped to 1, changes nothing. Then -0.2 becomes 0 and dirties the
    // mesh, and -5 also becomes 0 and does not. The comparison is therefore made after clamping.
    const struct
    {
        const char* name;
        float amount;
        float stored;
        bool dirties;
    } amounts[] = {
        {"1.7 stores 1", 1.7f, 1.0f, false},
        {"-0.2 stores 0", -0.2f, 0.0f, true},
        {"the same clamped value again", -5.0f, 0.0f, false},
        {"0.5", 0.5f, 0.5f, true},
    };
    for (const auto& row : amounts)
    {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so the flag afterwards shows what this one setter call did.
        graphic->m_VertsDirty = false;
        KorvaEngine_UI_Image_set_fillAmount(image, row.amount, nullptr);
        EXPECT_EQ(image->m_FillAmount, row.stored);
        EXPECT_EQ(graphic->m_VertsDirty, row.dirties);
    }

    image->m_FillOrigin = 2;
    KorvaEngine_UI_Image_set_fillMethod(image, 4, nullptr);
    EXPECT_EQ(image->m_FillOrigin, 2) << "the same method keeps the origin";
    // Changing the method resets the origin, because an origin number has a different meaning for
    // each method.
    KorvaEngine_UI_Image_set_fillMethod(image, 2, nullptr);
    EXPECT_EQ(image->m_FillOrigin, 0);

    // An origin the method does not have falls back to 0, not to the nearest valid one: method 4
    // turns both 5 and -1 into 0, while method 3 keeps 3. Amounts are clamped to the range 0 to 1
    // independently of the origin.
    const struct
    {
        int32_t method;
        int32_t origin;
        float amount;
        int32_t loadedOrigin;
        float loadedAmount;
    } loads[] = {{1, 3, 0.5f, 0, 0.5f}, {3, 3, 0.5f, 3, 0.5f}, {4, 5, 0.5f, 0, 0.5f}, {4, -1, 2.0f, 0, 1.0f}, {0, 1, -1.0f, 1, 0.0f}};
    for (const auto& row : loads)
    {
        image->m_FillMethod = row.method;
        image->m_FillOrigin = row.origin;
        image->m_FillAmount = row.amount;
        KorvaEngine_UI_Image_OnAfterDeserialize(image, nullptr);
        EXPECT_EQ(image->m_FillOrigin, row.loadedOrigin) << row.method << " " << row.origin;
        EXPECT_EQ(image->m_FillAmount, row.loadedAmount) << row.method << " " << row.origin;
    }

    KorvaEngine_UI_Image_set_eventAlphaThreshold(image, 0.25f, nullptr);
    // The event threshold is the complement of the stored one: 1 - 0.25 = 0.75.
    EXPECT_EQ(image->m_AlphaHitTestMinimumThreshold, 0.75f);
}

// Rectangles of 30 x 30 units (pivot in the centre) at one sprite pixel per
// unit, sprites of 64 x 32 pixels.
TEST_F(UIImage, SimpleAndSlicedMeshesFitTheSpriteToTheRectangle)
{
    // Borders of 20 and 40 need 60 units where 30 exist, so both are halved to 10 and 20. The
    // vertical cuts then fall at -15, -5, -5 and 15, which leaves the middle column without width,
    // and as there are no top or bottom borders the outer rows have no height. The nine quads are
    // still all emitted, column by column from the left and from bottom to top.
    const struct
    {
        const char* name;
        Vector2f size;
        int32_t type;
        SpriteVector4 border;
        Rectf spriteRect;
        bool preserveAspect;
        bool fillCenter;
        std::vector<Quad> quads;
    } rows[] = {
        {"simple stretches over the rectangle", Vector2f(30, 30), 0, {}, Rectf(0, 0, 64, 32), false, true, {{-15, -15, 15, 15}}},
        {"sliced without borders is the simple mesh", Vector2f(30, 30), 1, {}, Rectf(0, 0, 64, 32), true, true, {{-15, -15, 15, 15}}},
        {"preserve aspect of 200 x 100 in 100 x 100 is 50 high, centred",
         Vector2f(100, 100),
         0,
         {},
         Rectf(0, 0, 200, 100),
         true,
         true,
         {{-50, -25, 50, 25}}},
        {"borders 20 and 40 in 30 units shrink to 10 and 20",
         Vector2f(30, 30),
         1,
         {20, 0, 40, 0},
         Rectf(0, 0, 64, 32),
         false,
         true,
         {{-15, -15, -5, -15},
          {-15, -15, -5, 15},
          {-15, 15, -5, 15},
          {-5, -15, -5, -15},
          {-5, -15, -5, 15},
          {-5, 15, -5, 15},
          {-5, -15, 15, -15},
          {-5, -15, 15, 15},
          {-5, 15, 15, 15}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FakeSprites::Shape shape;
        shape.rect = row.spriteRect;
        shape.border = row.border;
        KorvaEngine_UI_Image* image = NewImage(row.size, NewSprite(shape), row.type);
        image->m_PreserveAspect = row.preserveAspect;
        image->m_FillCenter = row.fillCenter;
        const std::vector<Quad> quads = Mesh(image);
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(quads.size(), row.quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
        {
            EXPECT_FLOAT_EQ(quads[i].xMin, row.quads[i].xMin) << i;
            EXPECT_FLOAT_EQ(quads[i].yMin, row.quads[i].yMin) << i;
            EXPECT_FLOAT_EQ(quads[i].xMax, row.quads[i].xMax) << i;
            EXPECT_FLOAT_EQ(quads[i].yMax, row.quads[i].yMax) << i;
        }
    }

    FakeSprites::Shape framed;
    framed.rect = Rectf(0, 0, 64, 32);
    framed.border = {8, 8, 8, 8};
    KorvaEngine_UI_Image* hollow = NewImage(Vector2f(100, 100), NewSprite(framed), 1);
    hollow->m_FillCenter = false;
    // Nine parts less the middle one.
    EXPECT_EQ(Mesh(hollow).size(), 8u) << "without its centre";

    FakeSprites::Shape empty;
    // A sprite of 0.2 x 0.2 rounds to zero pixels, and the mesh calculation then divides by that
    // size.
    empty.rect = Rectf(0, 0, 0.2f, 0.2f);
    KorvaEngine_UI_Image* zero = NewImage(Vector2f(100, 100), NewSprite(empty));
    const std::vector<Quad> nothing = Mesh(zero);
    ASSERT_EQ(nothing.size(), 1u) << "a zero-pixel sprite still fails nothing";
    EXPECT_FALSE(std::isfinite(nothing[0].xMin)) << "its vertices are not finite, so the canvas does not draw it";

    // A destroyed sprite counts as none: the default quad, and every point hits.
    FakeSprites::Shape gone;
    gone.rect = Rectf(0, 0, 64, 32);
    KorvaEngine_Sprite* destroyed = NewSprite(gone);
    // Destroys only the native sprite. The managed wrapper survives and is still not null, so the
    // image has to notice that the object behind it is gone.
    DestroySingleObject(reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(destroyed))));
    KorvaEngine_UI_Image* orphan = NewImage(Vector2f(40, 20), destroyed, 1);
    const std::vector<Quad> fallback = Mesh(orphan);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].xMin, -20.0f);
    EXPECT_EQ(fallback[0].yMax, 10.0f);
    // This threshold would normally lead to a texture read; without a sprite there is nothing to
    // sample, and the point counts as a hit.
    orphan->m_AlphaHitTestMinimumThreshold = 0.5f;
    EXPECT_TRUE(KorvaEngine_UI_Image_IsRaycastLocationValid(orphan, KorvaEngine_Vector2{0.0f, 0.0f}, nullptr, nullptr));
}

TEST_F(UIImage, NativeSizeLayoutSizesAndTheAlphaHitTest)
{
    FakeSprites::Shape shape;
    shape.rect = Rectf(0, 0, 64, 32);
    // The order is left, bottom, right, top, so the two horizontal borders are 5 and 7.
    shape.border = {5, 6, 7, 8};
    KorvaEngine_UI_Image* image = NewImage(Vector2f(10, 10), NewSprite(shape));
    auto& rect = static_cast<UI::RectTransform&>(m_ImageHolder->GetTransform());
    rect.SetAnchorMin(Vector2f(0.2f, 0.3f));
    rect.SetAnchorMax(Vector2f(0.8f, 0.9f));
    KorvaEngine_UI_Image_SetNativeSize(image, nullptr);
    EXPECT_EQ(rect.GetSizeDelta().x, 64.0f);
    EXPECT_EQ(rect.GetSizeDelta().y, 32.0f);
    // The anchors are brought together at the minimum, and only then does a size delta of 64 x 32
    // equal the actual size. With separated anchors a share of the parent's size would be added.
    EXPECT_TRUE(rect.GetAnchorMax().x == 0.2f && rect.GetAnchorMax().y == 0.3f);

    EXPECT_EQ(KorvaEngine_UI_Image_get_preferredWidth(image, nullptr), 64.0f);
    EXPECT_EQ(KorvaEngine_UI_Image_get_preferredHeight(image, nullptr), 32.0f);
    // A flexible width of -1 means the image has no wish on this point.
    EXPECT_EQ(KorvaEngine_UI_Image_get_flexibleWidth(image, nullptr), -1.0f);
    image->m_Type = 1;
    EXPECT_EQ(KorvaEngine_UI_Image_get_preferredWidth(image, nullptr), 12.0f) << "sliced: the two borders";

    // The 64 x 32 rectangle centred at the origin over the whole texture.
    image->m_Type = 0;
    // A point's x maps to u = (x + 32) / 64, so -16 gives 0.25 in the transparent half and 16
    // gives 0.75 in the opaque half. Thresholds of 0 and above 1 decide the answer on their own,
    // which the sample count of 0 confirms.
    const struct
    {
        const char* name;
        float threshold;
        float x;
        bool hit;
        int samples;
    } rows[] = {
        {"threshold 0 hits without sampling", 0.0f, -16.0f, true, 0},
        {"threshold 1.5 never hits", 1.5f, 16.0f, false, 0},
        {"0.5 on a transparent texel", 0.5f, -16.0f, false, 1},
        {"0.5 on an opaque texel", 0.5f, 16.0f, true, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Textures.samples = 0;
        image->m_AlphaHitTestMinimumThreshold = row.threshold;
        EXPECT_EQ(KorvaEngine_UI_Image_IsRaycastLocationValid(image, KorvaEngine_Vector2{row.x, 0.0f}, nullptr, nullptr), row.hit);
        EXPECT_EQ(m_Textures.samples, row.samples);
    }

    // The threshold is still 0.5 from the last row, and -16 is a transparent point that would miss
    // if it were sampled. The hit therefore shows that an unreadable texture accepts the point,
    // with one error logged.
    m_Textures.readable = false;
    EXPECT_TRUE(KorvaEngine_UI_Image_IsRaycastLocationValid(image, KorvaEngine_Vector2{-16.0f, 0.0f}, nullptr, nullptr));
    const std::vector<std::string> errors = ui_testing::ErrorsLogged();
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the texture's name open.
    EXPECT_EQ(errors[0].rfind("The image's alpha hit test cannot read its sprite's texture: Texture '", 0), 0u) << errors[0];
}
// Sprites of 100 x 100 pixels at one pixel per unit unless a row says
// otherwise; inner UV (0.25, 0.25) to (0.75, 0.75).
TEST_F(UIImage, TiledMeshesRepeatTheSpriteWithinTheVertexBudget)
{
    // 250 units over 100-unit tiles need 2.5, so three quads. The cut to 127 x 127 tiles gives 127
    // * 127 * 4 = 64516 vertices. A million tiles a side make 10^12 in all, so the count has to be
    // worked out in a wider type to see that it is too large. In the last row the strip between
    // borders is 100 - 20 = 80 long and a tile 40 - 20 = 20, which makes four tiles on each of the
    // four sides plus four corners.
    const struct
    {
        const char* name;
        Vector2f size;
        Rectf spriteRect;
        SpriteVector4 border;
        bool packed;
        bool fillCenter;
        size_t quads;
        int errors;
    } rows[] = {
        {"a packed sprite makes three tiles per row", Vector2f(250, 100), Rectf(0, 0, 100, 100), {}, true, true, 3, 0},
        {"1000 x 1000 tiles are cut to 127 x 127", Vector2f(10000, 10000), Rectf(0, 0, 10, 10), {}, true, true, 127 * 127, 1},
        {"a million tiles a side, past a 32-bit product, are cut too",
         Vector2f(1e6f, 1e6f),
         Rectf(0, 0, 1, 1),
         {},
         true,
         true,
         127 * 127,
         1},
        {"no centre and no border draws nothing", Vector2f(250, 100), Rectf(0, 0, 100, 100), {}, true, false, 0, 0},
        {"borders filling the rectangle draw the corners only", Vector2f(64, 32), Rectf(0, 0, 64, 32), {32, 16, 32, 16}, false, true, 4, 0},
        {"borders without the centre: four tiles of strip per side and the corners",
         Vector2f(100, 100),
         Rectf(0, 0, 40, 40),
         {10, 10, 10, 10},
         false,
         false,
         4 * 4 + 4,
         0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Errors are counted per row, so those of earlier rows must be gone first.
        module_bindings_testing::s_Log.clear();
        FakeSprites::Shape shape;
        shape.rect = row.spriteRect;
        shape.border = row.border;
        shape.packed = row.packed;
        KorvaEngine_UI_Image* image = NewImage(row.size, NewSprite(shape), 2);
        image->m_FillCenter = row.fillCenter;
        const std::vector<KorvaEngine_UIVertex> vertices = Vertices(image);
        EXPECT_EQ(vertices.size(), row.quads * 4);
        EXPECT_EQ(ui_testing::ErrorsLogged().size(), static_cast<size_t>(row.errors));
        // Picks out the first row, the only one with three quads.
        if (row.packed && row.fillCenter && row.quads == 3)
        {
            // Vertex 10 is vertex 2 of the third quad. The rectangle runs from -125 to 125, so the
            // third tile has 50 of its 100 units left and its u stops halfway between 0.25 and
            // 0.75.
            EXPECT_FLOAT_EQ(vertices[10].position.x, 125.0f) << "the third tile ends at the rectangle's edge";
            EXPECT_FLOAT_EQ(vertices[10].uv0.x, 0.5f) << "clipped at half its UV range";
        }
    }

    FakeSprites::Shape plain;
    plain.rect = Rectf(0, 0, 100, 100);
    // The sprite is not packed and has no border, so one quad is enough: its UVs are multiplied by
    // the number of tiles, 2.5 across and 1 up, and the texture's wrapping does the rest.
    const std::vector<KorvaEngine_UIVertex> repeated = Vertices(NewImage(Vector2f(250, 100), NewSprite(plain), 2));
    ASSERT_EQ(repeated.size(), 4u) << "a repeating texture tiles by itself";
    EXPECT_FLOAT_EQ(repeated[0].uv0.x, 0.25f * 2.5f);
    EXPECT_FLOAT_EQ(repeated[2].uv0.x, 0.75f * 2.5f);
    EXPECT_FLOAT_EQ(repeated[2].uv0.y, 0.75f);
}

// A 100 x 100 image with its pivot at the lower left corner and outer UV
// (0, 0) to (1, 1).
TEST_F(UIImage, FilledMeshesCutBarsAndPies)
{
    // vertex indexes the whole mesh, so with four vertices a quad, index 4 is the first vertex of
    // the second quad.
    struct Corner
    {
        int vertex;
        float x;
        float y;
    };
    // The half circle from origin 0 fills the left half, given as two quads of 50 x 50 stacked on
    // each other. An amount of 0.0005 is too small to draw, and an amount of 1 skips the split
    // into quarters. At half of a 90 degree fill the cut runs along the diagonal, so vertices 2
    // and 3 meet at (100, 100) and the quad becomes a triangle.
    const struct
    {
        const char* name;
        int32_t method;
        float amount;
        int32_t origin;
        size_t quads;
        std::vector<Corner> corners;
    } rows[] = {
        {"horizontal 0.25 from the left", 0, 0.25f, 0, 1, {{0, 0, 0}, {2, 25, 100}}},
        {"vertical 0.75 from the top", 1, 0.75f, 1, 1, {{0, 0, 25}, {2, 100, 100}}},
        {"radial 360 at 0.5 from origin 0: two full quarters", 4, 0.5f, 0, 2, {{0, 0, 0}, {2, 50, 50}, {4, 0, 50}, {6, 50, 100}}},
        {"radial 360 at 0.0005 draws nothing", 4, 0.0005f, 0, 0, {}},
        {"radial 360 at 1 is the single quad", 4, 1.0f, 0, 1, {{0, 0, 0}, {2, 100, 100}}},
        {"radial 90 at 0.5 about corner 0 covers the triangle above the diagonal",
         2,
         0.5f,
         0,
         1,
         {{0, 0, 0}, {1, 0, 100}, {2, 100, 100}, {3, 100, 100}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        FakeSprites::Shape shape;
        shape.rect = Rectf(0, 0, 100, 100);
        KorvaEngine_UI_Image* image = NewImage(Vector2f(100, 100), NewSprite(shape), 3);
        // With the pivot in the lower left corner positions run from 0 to 100, so the expected u
        // is simply x / 100. The line relies on m_ImageHolder being the image made just above.
        static_cast<UI::RectTransform&>(m_ImageHolder->GetTransform()).SetPivot(Vector2f(0.0f, 0.0f));
        image->m_FillMethod = row.method;
        image->m_FillAmount = row.amount;
        image->m_FillOrigin = row.origin;
        const std::vector<KorvaEngine_UIVertex> vertices = Vertices(image);
        // Ends the test on a wrong count before the corners index into the vertices.
        ASSERT_EQ(vertices.size(), row.quads * 4);
        for (const Corner& corner : row.corners)
        {
            EXPECT_NEAR(vertices[corner.vertex].position.x, corner.x, 1e-3f) << corner.vertex;
            EXPECT_NEAR(vertices[corner.vertex].position.y, corner.y, 1e-3f) << corner.vertex;
            EXPECT_NEAR(vertices[corner.vertex].uv0.x, corner.x / 100.0f, 1e-5f) << "the texture follows the cut";
        }
    }
}
} // namespace
