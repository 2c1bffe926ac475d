// The UI library's graphics (Converted/KorvaEngine.UI/graphics) called as
// converted code calls them, over the UIFixtures probes on engine game
// objects: tables of the rows that matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_graphics::Call;
using ui_testing::ErrorsLogged;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;

// ---- Indexed set -------------------------------------------------------------------------

using ObjectSet = decltype(UIFixtures_SetProbe_NewSet(nullptr));

struct SetItems
{
    std::vector<System_Object*> items;
    System_Object* operator[](const char* name) const { return items[size_t(*name - 'P')]; }
};

SetItems MakeItems()
{
    SetItems made;
    for (const char* name : {"P", "Q", "R", "S"})
        made.items.push_back(reinterpret_cast<System_Object*>(ManagedString(name)));
    return made;
}

TarvicClass* SetClassOf(ObjectSet set)
{
    return reinterpret_cast<TarvicObject*>(set)->klass;
}

// The items' texts in set order, each checked against its index.
std::string Contents(ObjectSet set)
{
    std::string text;
    const int32_t count = Call<int32_t>(SetClassOf(set), "get_Count", 0, set);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* item = Call<System_Object*>(SetClassOf(set), "get_Item", 1, set, i);
        text += module_bindings_testing::Utf8(reinterpret_cast<System_String*>(item));
        if (Call<int32_t>(SetClassOf(set), "IndexOf", 1, set, static_cast<void*>(item)) != i)
            text += "!";
    }
    return text;
}

ObjectSet SetOf(const SetItems& items, const char* names)
{
    ObjectSet set = UIFixtures_SetProbe_NewSet(nullptr);
    for (const char* name = names; *name != '\0'; ++name)
        EXPECT_TRUE(Call<bool>(SetClassOf(set), "AddUnique", 1, set, static_cast<void*>(items[std::string(1, *name).c_str()])));
    return set;
}

std::string RaisedClass(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        return thrown.exception->klass->name;
    }
    return "nothing";
}

class UIGraphics : public ui_testing::UILibraryTest
{
};

TEST_F(UIGraphics, IndexedSetRemovalsSortsAndReplacementsKeepEveryIndex)
{
    const SetItems items = MakeItems();
    const struct
    {
        const char* start;
        std::function<void(ObjectSet)> change;
        const char* after;
    } rows[] = {
        {"PQR", [&](ObjectSet s) { EXPECT_TRUE(Call<bool>(SetClassOf(s), "Remove", 1, s, static_cast<void*>(items["Q"]))); }, "PR"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "RemoveAt", 1, s, 2); }, "PQ"},
        {"PQR", [&](ObjectSet s) { EXPECT_FALSE(Call<bool>(SetClassOf(s), "Remove", 1, s, static_cast<void*>(items["S"]))); }, "PQR"},
        {"PQR", [&](ObjectSet s) { EXPECT_FALSE(Call<bool>(SetClassOf(s), "AddUnique", 1, s, static_cast<void*>(items["Q"]))); }, "PQR"},
        {"PQRS", [&](ObjectSet s) { UIFixtures_SetProbe_RemoveEvery(s, nullptr); }, ""},
        // S moves into P's place and goes too, then R moves into index 0.
        {"PQRS", [&](ObjectSet s) { UIFixtures_SetProbe_RemoveBoth(s, items["P"], items["S"], nullptr); }, "RQ"},
        {"SQRP", [&](ObjectSet s) { UIFixtures_SetProbe_SortByText(s, nullptr); }, "PQRS"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "set_Item", 2, s, 1, static_cast<void*>(items["S"])); }, "PSR"},
        {"PQR",
         [&](ObjectSet s) {
             EXPECT_EQ("NotSupportedException",
                       RaisedClass([&] { Call<void>(SetClassOf(s), "Insert", 2, s, 0, static_cast<void*>(items["S"])); }));
         },
         "PQR"},
        {"PQR",
         [&](ObjectSet s)
         { EXPECT_EQ("NotImplementedException", RaisedClass([&] { Call<System_Object*>(SetClassOf(s), "GetEnumerator", 0, s); })); },
         "PQR"},
        {"PQR", [&](ObjectSet s) { Call<void>(SetClassOf(s), "Clear", 0, s); }, ""},
    };
    for (const auto& row : rows)
    {
        ObjectSet set = SetOf(items, row.start);
        row.change(set);
        EXPECT_EQ(row.after, Contents(set)) << "from " << row.start;
    }
    ObjectSet replaced = SetOf(items, "PQR");
    Call<void>(SetClassOf(replaced), "set_Item", 2, replaced, 1, static_cast<void*>(items["S"]));
    EXPECT_FALSE(Call<bool>(SetClassOf(replaced), "Contains", 1, replaced, static_cast<void*>(items["Q"])));
    EXPECT_EQ(-1, Call<int32_t>(SetClassOf(replaced), "IndexOf", 1, replaced, static_cast<void*>(items["Q"])));
    EXPECT_FALSE(Call<bool>(SetClassOf(replaced), "get_IsReadOnly", 0, replaced));
}

// A second Add would map the item twice, and a later RemoveAt would then
// corrupt the set: test builds stop on it.
TEST_F(UIGraphics, IndexedSetAddOfAPresentItemStopsATestBuild)
{
    const SetItems items = MakeItems();
    ObjectSet set = SetOf(items, "PQ");
    EXPECT_DEATH(Call<void>(SetClassOf(set), "Add", 1, set, static_cast<void*>(items["P"])),
                 "IndexedSet.Add of an item already in the set");
}

// ---- Setters -----------------------------------------------------------------------------

TEST_F(UIGraphics, SettersReportAChangeOnlyForANewValue)
{
    const struct
    {
        float current;
        float next;
        bool changed;
    } floats[] = {{0.5f, 0.5f, false}, {0.5f, 0.5000001f, true}, {NAN, NAN, false}, {0.0f, 1.0f, true}};
    for (const auto& row : floats)
    {
        float value = row.current;
        EXPECT_EQ(row.changed, KorvaEngine_UI_SetPropertyUtility_SetStruct_Single(&value, row.next, nullptr))
            << row.current << " to " << row.next;
        if (row.changed)
            EXPECT_EQ(row.next, value);
    }
    bool flag = true;
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(&flag, true, nullptr));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(&flag, false, nullptr));
    int32_t number = 3;
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32(&number, 3, nullptr));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Int32(&number, 4, nullptr));
    char16_t character = u'a';
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetStruct_Char(&character, u'b', nullptr));
    EXPECT_EQ(u'b', character);

    System_Object* object = nullptr;
    EXPECT_FALSE(KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, nullptr, nullptr));
    auto* made = reinterpret_cast<System_Object*>(ManagedString("made"));
    EXPECT_TRUE(KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, made, nullptr));
    EXPECT_EQ(made, object);
    // The value's own Equals: an equal string is no change.
    EXPECT_FALSE(
        KorvaEngine_UI_SetPropertyUtility_SetClass_Object(&object, reinterpret_cast<System_Object*>(ManagedString("made")), nullptr));

    const KorvaEngine_Color base{0.25f, 0.5f, 0.75f, 1.0f};
    const KorvaEngine_Color colours[] = {{0.25f, 0.5f, 0.75f, 1.0f},
                                         {0.2500001f, 0.5f, 0.75f, 1.0f},
                                         {0.25f, 0.5000001f, 0.75f, 1.0f},
                                         {0.25f, 0.5f, 0.7500001f, 1.0f},
                                         {0.25f, 0.5f, 0.75f, 0.9999999f}};
    for (size_t i = 0; i < std::size(colours); ++i)
    {
        KorvaEngine_Color value = base;
        EXPECT_EQ(i != 0, KorvaEngine_UI_SetPropertyUtility_SetColor(&value, colours[i], nullptr)) << "row " << i;
    }
}

// ---- Canvas update registry --------------------------------------------------------------

class UIRegistry : public UIGraphics
{
public:
    UIFixtures_RebuildProbe* AddElement(const char* label, GameObject* parent = nullptr, int32_t act = 0, int32_t actAt = -1)
    {
        GameObject& holder = NewGameObject(label, parent);
        auto* probe = AddScript<UIFixtures_RebuildProbe>(holder, ProbeClass("RebuildProbe"));
        probe->label = ManagedString(label);
        probe->act = act;
        probe->actAt = actAt;
        m_Holders.push_back(&holder);
        return probe;
    }

    static System_Object* Element(UIFixtures_RebuildProbe* probe) { return reinterpret_cast<System_Object*>(probe); }

    static void ForLayout(UIFixtures_RebuildProbe* probe)
    {
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForLayoutRebuild(Element(probe), nullptr);
    }

    static void ForGraphics(UIFixtures_RebuildProbe* probe)
    {
        KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(Element(probe), nullptr);
    }

    // The pass as the engine runs it, through the canvases' will-render event.
    static std::string Pass()
    {
        TakeEvents();
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        return TakeEvents();
    }

    std::vector<GameObject*> m_Holders;
};

TEST_F(UIRegistry, APassRunsLayoutParentsFirstThenClippersThenGraphicsOnce)
{
    const struct
    {
        const char* name;
        std::function<void(UIRegistry&)> setUp;
        const char* log;
        const char* error;
    } rows[] = {
        {"parent before child, every layout stage before any graphic stage",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* parent = t.AddElement("P");
             UIFixtures_RebuildProbe* child = t.AddElement("C", t.m_Holders.back());
             UIFixtures_RebuildProbe* graphic = t.AddElement("G");
             ForGraphics(graphic);
             ForLayout(child);
             ForLayout(parent);
         },
         "P Rebuild 0\nC Rebuild 0\nP Rebuild 1\nC Rebuild 1\nP Rebuild 2\nC Rebuild 2\nP LayoutComplete\nC LayoutComplete\n"
         "G Rebuild 3\nG Rebuild 4\nG GraphicUpdateComplete\n",
         nullptr},
        {"registered for layout during layout: the stages to come and the completion",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* late = t.AddElement("B");
             UIFixtures_RebuildProbe* first = t.AddElement("A", nullptr, 2, 1);
             first->other = late;
             ForLayout(first);
         },
         "A Rebuild 0\nA Rebuild 1\nB Rebuild 1\nA Rebuild 2\nB Rebuild 2\nA LayoutComplete\nB LayoutComplete\n", nullptr},
        {"registered for graphics during layout: rebuilt in the same pass",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* late = t.AddElement("B");
             UIFixtures_RebuildProbe* first = t.AddElement("A", nullptr, 3, 0);
             first->other = late;
             ForLayout(first);
         },
         "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\nB Rebuild 3\nB Rebuild 4\nB GraphicUpdateComplete\n", nullptr},
        {"registering for graphics inside a graphic rebuild is refused",
         [](UIRegistry& t) { ForGraphics(t.AddElement("A", nullptr, 5, 3)); },
         "A Rebuild 3\nA try-graphic False\nA Rebuild 4\nA GraphicUpdateComplete\n",
         "A (UIFixtures.RebuildProbe) cannot be added for graphic rebuild while a graphic rebuild loop runs."},
        {"unregistering inside a layout rebuild refuses the layout side only",
         [](UIRegistry& t) { ForLayout(t.AddElement("A", nullptr, 4, 1)); },
         "A Rebuild 0\nA Rebuild 1\nA GraphicUpdateComplete\nA Rebuild 2\nA LayoutComplete\n",
         "Trying to remove A (UIFixtures.RebuildProbe) from rebuild list while we are already inside a rebuild loop."},
        {"a throwing layout rebuild still gets the post-layout stage and its completion",
         [](UIRegistry& t) { ForLayout(t.AddElement("A", nullptr, 1, 1)); }, "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\n",
         nullptr},
        {"registered twice in a frame, rebuilt once",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* twice = t.AddElement("A");
             ForGraphics(twice);
             ForGraphics(twice);
             EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForGraphicRebuild(Element(twice), nullptr));
             ForLayout(twice);
             EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_TryRegisterCanvasElementForLayoutRebuild(Element(twice), nullptr));
         },
         "A Rebuild 0\nA Rebuild 1\nA Rebuild 2\nA LayoutComplete\nA Rebuild 3\nA Rebuild 4\nA GraphicUpdateComplete\n", nullptr},
        {"an element destroyed between frames is dropped with one completion call",
         [](UIRegistry& t)
         {
             UIFixtures_RebuildProbe* gone = t.AddElement("A");
             ForLayout(gone);
             ForGraphics(gone);
             DestroyObjectHighLevel(t.m_Holders.back());
         },
         "A LayoutComplete\nA GraphicUpdateComplete\n", nullptr},
    };
    for (const auto& row : rows)
    {
        m_Holders.clear();
        row.setUp(*this);
        module_bindings_testing::s_Log.clear();
        EXPECT_EQ(row.log, Pass()) << row.name;
        const std::vector<std::string> errors = ErrorsLogged();
        if (row.error != nullptr)
            EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), row.error)) << row.name;
        // Both queues are empty after the pass.
        EXPECT_EQ("", Pass()) << row.name;
    }
    EXPECT_EQ(std::vector<std::string>{"InvalidOperationException: probe rebuild failed"}, s_UIExceptions);
}

TEST_F(UIRegistry, AnEmptyPassStillClipsAndTheFlagsAreDownOutsideIt)
{
    auto* clipper = reinterpret_cast<UIFixtures_ClipProbe*>(tarvic::vm::Object::New(ProbeClass("ClipProbe")));
    clipper->label = ManagedString("K");
    KorvaEngine_UI_ClipperRegistry_Register(reinterpret_cast<System_Object*>(clipper), nullptr);
    KorvaEngine_UI_ClipperRegistry_Register(reinterpret_cast<System_Object*>(clipper), nullptr);
    KorvaEngine_UI_ClipperRegistry_Register(nullptr, nullptr);
    EXPECT_EQ("K clip\n", Pass());
    KorvaEngine_UI_ClipperRegistry_Unregister(reinterpret_cast<System_Object*>(clipper), nullptr);
    EXPECT_EQ("", Pass());
    EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(nullptr));
    EXPECT_FALSE(KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingGraphics(nullptr));
}
} // namespace
