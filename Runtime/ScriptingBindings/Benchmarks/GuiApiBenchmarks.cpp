// The managed GUI's bodies against their plain peers, each pair in one run:
// - measuring and placing a 100-item, 3-level layout (a column of 5 rows of
//   4 columns of 5 items) through the converted items and containers against
//   the same rules written here over plain structs;
// - GUISkin.StyleByName over the 20 slot names and 10 custom names, in mixed
//   case, against std::unordered_map with a case-folding hash;
// - a layout-and-repaint pass of 20 items through BeginGUI, EndGUI and
//   GUIStyle.Paint against the plain layout and the fake state's own calls.
// The plain layout's rectangles are checked equal to the converted ones before
// either runs.
// One run of 7 repetitions on a loaded machine, converted over peer, min /
// median / max: layout 5.67 / 6.23 / 7.59 (each margin read is four internal
// calls into the style's native record, each child a virtual call through
// its method record); StyleByName 1.40 / 1.51 / 1.58 (the managed dictionary
// with a case-insensitive comparer against a folded FNV hash); the pass
// 7.85 / 10.61 / 7.02 (each layout event makes its root, windows root and 20
// managed items with their lists, and every paint converts its content).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/IMGUI.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"

namespace
{
// Both BeginGUI calls of an iteration pass this same id, the layout event's and the repaint's.
constexpr int32_t kBenchOwner = 4242;
constexpr int32_t kBenchPassItems = 20;
constexpr int32_t kBenchEventLayout = 8;
constexpr int32_t kBenchEventRepaint = 7;

// Null until main points it at a local of its own, so nothing here can look up a class before main
// has set it. BenchClass does not check for null.
const BenchmarkScripting* s_Scripting = nullptr;

// Looks the class up by name on each call, so the pass benchmark fetches its item class once,
// before the timed loop.
TarvicClass* BenchClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_Scripting->Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine", name));
}

// Only allocates. The caller runs the matching constructor itself, and keeps the object alive with
// BenchPins or a handle if no managed object refers to it.
template <typename T> T* BenchNew(const char* className)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(BenchClass(className)));
}

// Keeps managed objects alive while only native code holds them.
class BenchPins
{
public:
    // From here on the collector may take the objects, so a BenchPins has to outlive the last
    // native use of what it holds.
    ~BenchPins()
    {
        for (ScriptingGCHandle handle : m_Handles)
            scripting_gchandle_free(handle);
    }
    // Returns the pointer it was given, so an allocation can be wrapped in place and keep its
    // type.
    template <typename T> T* Pin(T* object)
    {
        m_Handles.push_back(scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(object)));
        return object;
    }

private:
    std::vector<ScriptingGCHandle> m_Handles;
};

// The native GUI state with a current pass, counting what was drawn.
class BenchGuiServices : public IMGUIServices
{
public:
    bool HasIMGUIModule() const override { return true; }
    GUIState* GetCurrentGUIState() override { return &state; }
    // The id is ignored: every lookup lands on the one state that is also the current one.
    GUIState* GetGUIState(int32_t) override { return &state; }
    Object* GetDefaultSkin() override { return defaultSkin; }
    // Does no drawing. The count lets the pass benchmarks check that each paint got here, and the
    // stored x makes the call use its rectangle.
    void Draw(GUIState&, GUIStyleRecord&, const Rectf& position, GUIContent&, bool, bool, bool, bool) override
    {
        ++drawn;
        lastX = position.x;
    }

    GUIState state;
    // Borrowed by the accessor above. main sets it before the benchmarks run and destroys it after
    // them.
    Object* defaultSkin = nullptr;
    // Shared by both pass benchmarks, so each one zeroes it before its loop and compares it with
    // the iteration count afterwards.
    int64_t drawn = 0;
    float lastX = 0.0f;
};

BenchGuiServices s_Gui;

// Writes the managed static field directly. The field then refers to the event until it is
// overwritten, which main does with null at the end.
void SetCurrentEvent(KorvaEngine_Event* event)
{
    tarvic::codegen::StaticFieldsOf<KorvaEngine_Event_StaticFields>(BenchClass("Event"))->s_Current = event;
}

// Changes the type in the event's native record, so one event serves both halves of a pass. The
// event must have been constructed first, because the record is used without a null check.
void SetEventType(KorvaEngine_Event* event, int32_t type)
{
    korva::bindings::RecordOrNull<InputEvent>(event)->type = type;
}

// The style is pinned before its constructor runs and stays alive as long as the caller's pins do.
KorvaEngine_GUIStyle* NewStyle(BenchPins& pins)
{
    auto* style = pins.Pin(BenchNew<KorvaEngine_GUIStyle>("GUIStyle"));
    KorvaEngine_GUIStyle_ctor_0(style, nullptr);
    return style;
}

// A skin has a native object behind it, so it is made through CreateInstance and not with
// BenchNew. Freeing a handle to the wrapper does not replace destroying that native object:
// callers pass NativeOf(skin) to DestroyObjectHighLevel.
KorvaEngine_GUISkin* NewSkin()
{
    return reinterpret_cast<KorvaEngine_GUISkin*>(KorvaEngine_ScriptableObject_CreateInstance_Type(
        reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(BenchClass("GUISkin")))), nullptr));
}

Object* NativeOf(void* wrapper)
{
    return static_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}

// ---- The plain layout -----------------------------------------------------------------

struct PlainSides
{
    // The order left, right, top, bottom matters, because kLeafMargin fills the fields by
    // position. With its 4, 4, 2, 2, Sum is 8 across and 4 down.
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    int32_t Near(bool h) const { return h ? left : top; }
    int32_t Far(bool h) const { return h ? right : bottom; }
    int32_t Sum(bool h) const { return h ? left + right : top + bottom; }
};

// An item of the none style or of a style with a margin, no padding, no fixed
// size; a container has the none style and no item gap.
struct PlainNode
{
    // Inputs for a leaf, results for a container. A container's four values must be zero before
    // measuring, since PlainMeasure takes a zero maximum to mean that none was set.
    float minW = 0, maxW = 0, minH = 0, maxH = 0;
    int32_t stretchW = 0, stretchH = 0;
    // A leaf keeps the margin it was given. A container with children has its margin overwritten
    // by PlainMeasure with one derived from theirs.
    PlainSides margin;
    bool container = false;
    bool vertical = true;
    // Adds one to a container's stretch on that axis when its maximum comes from its content. By
    // default containers therefore stretch across but not down.
    bool styleStretchesW = true;
    bool styleStretchesH = false;
    // What the last measurement found, indexed 0 for width and 1 for height, and read by
    // PlainPlace to share out space. An empty container keeps these starting values, but placing
    // returns before it would read them.
    float contentMin[2] = {100, 100};
    float contentMax[2] = {100, 100};
    int32_t stretchCount[2] = {100, 100};
    float x = 0, y = 0, w = 0, h = 0;
    // Not owned. The nodes live in a vector elsewhere, which must not reallocate while these
    // pointers are in use.
    std::vector<PlainNode*> children;

    // The accessors return references, so one measuring routine can write either axis.
    float& Min(bool horizontal) { return horizontal ? minW : minH; }
    float& Max(bool horizontal) { return horizontal ? maxW : maxH; }
    int32_t& Stretch(bool horizontal) { return horizontal ? stretchW : stretchH; }
};

// Works from the leaves up on one axis: each child is measured before its sizes, margin and
// stretch are read. A leaf already has its sizes and returns at once. Measuring the same container
// twice without a reset gives another result, because its maximum is no longer zero and its
// stretch is then cleared.
void PlainMeasure(PlainNode& self, bool horizontal)
{
    if (!self.container)
        return;
    const int32_t axis = horizontal ? 0 : 1;
    // An empty container takes no room. Its margin and stretch stay as they were.
    if (self.children.empty())
    {
        self.Min(horizontal) = self.Max(horizontal) = 0.0f;
        return;
    }
    float contentMin = 0.0f;
    float contentMax = 0.0f;
    int32_t stretchCount = 0;
    int32_t nearMin = 0;
    int32_t farMin = 0;
    // True when the children follow one another along the measured axis: a column stacks in
    // height, a row in width. Otherwise they lie side by side across it and the largest one
    // decides.
    const bool stacking = horizontal ? !self.vertical : self.vertical;
    if (!stacking)
    {
        bool first = true;
        for (PlainNode* child : self.children)
        {
            PlainMeasure(*child, horizontal);
            const PlainSides& m = child->margin;
            // The container takes the smallest margin found on each side as its own; the first
            // child only seeds the minimum.
            nearMin = first ? m.Near(horizontal) : std::min(nearMin, m.Near(horizontal));
            farMin = first ? m.Far(horizontal) : std::min(farMin, m.Far(horizontal));
            first = false;
            // Margins count towards the size only in width. In height the tallest child alone
            // decides, and its margin is left out.
            const float across = horizontal ? float(m.Sum(true)) : 0.0f;
            contentMin = std::max(child->Min(horizontal) + across, contentMin);
            contentMax = std::max(child->Max(horizontal) + across, contentMax);
            stretchCount += child->Stretch(horizontal);
        }
        // Takes out the part of the margins that has become the container's own. The first column
        // of the shared tree has minimum widths 10 to 30 and margins of 4 and 4: the widest gives
        // 30 + 8 = 38, and 38 - 8 leaves 30.
        if (horizontal)
        {
            contentMin -= float(nearMin + farMin);
            contentMax -= float(nearMin + farMin);
        }
    }
    else
    {
        int32_t lastFar = 0;
        bool first = true;
        for (PlainNode* child : self.children)
        {
            PlainMeasure(*child, horizontal);
            const PlainSides& m = child->margin;
            // Neighbouring margins overlap, so the larger one is the gap and not their sum. The
            // first child gets no gap, because its near margin becomes the container's. Five
            // leaves of height 18 to 22 with margins of 2 make a column of 5 * 18 + 4 * 2 = 98 to
            // 5 * 22 + 4 * 2 = 118.
            const int32_t gap = first ? 0 : std::max(lastFar, m.Near(horizontal));
            first = false;
            contentMin += float(gap) + child->Min(horizontal);
            contentMax += float(gap) + child->Max(horizontal);
            lastFar = m.Far(horizontal);
            stretchCount += child->Stretch(horizontal);
        }
        // Only the outer margins of the stack remain visible from outside: the first child's near
        // one and the last child's far one.
        nearMin = self.children.front()->margin.Near(horizontal);
        farMin = lastFar;
    }
    if (horizontal)
    {
        self.margin.left = nearMin;
        self.margin.right = farMin;
    }
    else
    {
        self.margin.top = nearMin;
        self.margin.bottom = farMin;
    }
    // Kept apart from the container's own minimum and maximum, which can end up larger than the
    // content.
    self.contentMin[axis] = contentMin;
    self.contentMax[axis] = contentMax;
    self.stretchCount[axis] = stretchCount;
    float& minimum = self.Min(horizontal);
    float& maximum = self.Max(horizontal);
    minimum = std::max(minimum, contentMin);
    // With no maximum set, the container takes its content's and stretches by its children's
    // counts plus its style's. The sum is added to the stretch it already had, so that has to be
    // the starting value again before each layout. A maximum that was set rules stretching out.
    if (maximum == 0.0f)
    {
        self.Stretch(horizontal) += stretchCount + ((horizontal ? self.styleStretchesW : self.styleStretchesH) ? 1 : 0);
        maximum = contentMax;
    }
    else
        self.Stretch(horizontal) = 0;
    // Keeps the maximum from falling below the minimum, which the std::clamp call in PlainPlace
    // needs of its bounds.
    maximum = std::max(maximum, minimum);
}

// Works from the root down on one axis and needs PlainMeasure to have run on that axis first. The
// size is taken as given; fitting it to a child's limits is the parent's task.
void PlainPlace(PlainNode& self, bool horizontal, float position, float size)
{
    (horizontal ? self.x : self.y) = position;
    (horizontal ? self.w : self.h) = size;
    if (!self.container || self.children.empty())
        return;
    const int32_t axis = horizontal ? 0 : 1;
    float origin = position;
    const bool stacking = horizontal ? !self.vertical : self.vertical;
    if (!stacking)
    {
        const float nearSide = float(self.margin.Near(horizontal));
        const float both = float(self.margin.Sum(horizontal));
        for (PlainNode* child : self.children)
        {
            const PlainSides& m = child->margin;
            // Widens the slot by the container's margin and then takes off the child's, so a child
            // whose margin equals the container's fills it exactly: 90 + 8 - 8 = 90. A child with
            // margins of 10 and 4 in that slot gets 84 and starts 6 further in.
            float extent = size + both - float(m.Sum(horizontal));
            // A child with any stretch takes the whole extent, even past its maximum. One without
            // is held to its limits, so a maximum of 30 stays 30 in a slot of 90.
            if (child->Stretch(horizontal) == 0)
                extent = std::clamp(extent, child->Min(horizontal), child->Max(horizontal));
            PlainPlace(*child, horizontal, origin - nearSide + float(m.Near(horizontal)), extent);
        }
        return;
    }
    const float contentMin = self.contentMin[axis];
    const float contentMax = self.contentMax[axis];
    const int32_t stretchCount = self.stretchCount[axis];
    // How far each child moves from its minimum to its maximum. A column of 98 to 118 given 108
    // has t = 0.5, so its leaves of 18 to 22 become 20 high. Below the minimum t is 0 and the
    // children run past the end. Equal bounds are caught first, as they would divide by zero.
    const float t = contentMin == contentMax ? 0.0f : std::clamp((size - contentMin) / (contentMax - contentMin), 0.0f, 1.0f);
    // Room beyond the maximum is shared per unit of stretch; with no stretch it stays empty at the
    // end. For 200 over a maximum of 118 and a count of 2, each unit gets 41.
    const float extra = size > contentMax && stretchCount > 0 ? (size - contentMax) / float(stretchCount) : 0.0f;
    int32_t lastFar = 0;
    bool first = true;
    for (PlainNode* child : self.children)
    {
        const float low = child->Min(horizontal);
        float extent = low + (child->Max(horizontal) - low) * t;
        const PlainSides& m = child->margin;
        const int32_t nearSide = first ? 0 : m.Near(horizontal);
        // Repeats the gap rule of the measuring step, so the extents and gaps add up to the size
        // that was measured.
        origin += float(std::max(lastFar, nearSide));
        lastFar = m.Far(horizontal);
        first = false;
        extent += extra * float(child->Stretch(horizontal));
        // Only the values handed to the child are rounded; the running origin keeps its fraction
        // so that errors do not add up. Extents of 10.4 without gaps start at 0, 10.4 and 20.8,
        // placed at 0, 10 and 21. In the default rounding mode a half goes to the even number, so
        // 2.5 becomes 2.
        PlainPlace(*child, horizontal, std::nearbyint(origin), std::nearbyint(extent));
        origin += extent;
    }
}

// Each axis is measured and then placed, width before height, in the same order as
// LayoutConverted. The root's maximum is read only after measuring has set it, and caps the root
// at its content. The shared tree is 498 to 598 high, so on a taller screen the root stops at 598.
void PlainLayout(PlainNode& root, float width, float height)
{
    PlainMeasure(root, true);
    PlainPlace(root, true, 0.0f, std::min(width, root.maxW));
    PlainMeasure(root, false);
    PlainPlace(root, false, 0.0f, std::min(height, root.maxH));
}

// ---- The shared tree ------------------------------------------------------------------

constexpr PlainSides kLeafMargin{4, 4, 2, 2};

// Runs from 10 to 40 in steps of 5 and starts again after seven leaves, so leaf 8 gets 15. A
// column has five leaves, so neighbouring columns get different mixes of widths.
float LeafMinWidth(int32_t i)
{
    return 10.0f + float(i % 7) * 5.0f;
}

// The converted tree and its plain twin, built the same way; the containers'
// measured values are set back before each layout, as a layout event builds
// its containers afresh.
struct BenchTrees
{
    BenchPins pins;
    KorvaEngine_GUILayoutContainer* root = nullptr;
    std::vector<KorvaEngine_GUILayoutContainer*> containers;
    std::vector<KorvaEngine_GUILayoutItem*> leaves;
    // The stretch each container had straight after construction, by the same index as containers
    // and plainContainers. Both resets put it back.
    std::vector<std::pair<int32_t, int32_t>> containerStretch;
    // Owns every plain node; the pointer lists below and the nodes' child lists point into it.
    std::vector<PlainNode> plain;
    std::vector<PlainNode*> plainContainers;
    std::vector<PlainNode*> plainLeaves;
    float width = 0.0f;
    float height = 0.0f;

    BenchTrees()
    {
        KorvaEngine_GUIStyle* leafStyle = NewStyle(pins);
        KorvaEngine_RectOffset* margin = KorvaEngine_GUIStyle_get_margin(leafStyle, nullptr);
        KorvaEngine_RectOffset_set_left(margin, kLeafMargin.left, nullptr);
        KorvaEngine_RectOffset_set_right(margin, kLeafMargin.right, nullptr);
        KorvaEngine_RectOffset_set_top(margin, kLeafMargin.top, nullptr);
        KorvaEngine_RectOffset_set_bottom(margin, kLeafMargin.bottom, nullptr);
        KorvaEngine_GUIStyle_set_stretchWidth(leafStyle, false, nullptr);
        // Exactly the number of nodes added below: root, rows, columns and leaves. Growing past it
        // would move the nodes and leave the stored pointers dangling.
        plain.reserve(1 + 5 + 20 + 100);
        // The root has to be made first, because LayoutPlain takes the front of plainContainers as
        // its root.
        root = Container(true);
        PlainNode& plainRoot = PlainContainer(true);
        int32_t leafIndex = 0;
        for (int32_t r = 0; r < 5; ++r)
        {
            KorvaEngine_GUILayoutContainer* row = Container(false);
            PlainNode& plainRow = PlainContainer(false);
            Append(root, row);
            plainRoot.children.push_back(&plainRow);
            for (int32_t c = 0; c < 4; ++c)
            {
                KorvaEngine_GUILayoutContainer* column = Container(true);
                PlainNode& plainColumn = PlainContainer(true);
                Append(row, column);
                plainRow.children.push_back(&plainColumn);
                // The leaf index runs on through the whole tree from 0 to 99 and does not start
                // again with each column.
                for (int32_t l = 0; l < 5; ++l, ++leafIndex)
                {
                    const float minWidth = LeafMinWidth(leafIndex);
                    auto* leaf = pins.Pin(BenchNew<KorvaEngine_GUILayoutItem>("GUILayoutItem"));
                    KorvaEngine_GUILayoutItem_ctor(leaf, minWidth, minWidth * 3.0f, 18.0f, 22.0f, leafStyle, nullptr);
                    Append(column, leaf);
                    leaves.push_back(leaf);
                    PlainNode& plainLeaf = plain.emplace_back();
                    plainLeaf.minW = minWidth;
                    plainLeaf.maxW = minWidth * 3.0f;
                    plainLeaf.minH = 18.0f;
                    plainLeaf.maxH = 22.0f;
                    // Copied from the constructed leaf, so the twin begins with whatever stretch
                    // the converted constructor chose.
                    plainLeaf.stretchW = leaf->stretchWidth;
                    plainLeaf.stretchH = leaf->stretchHeight;
                    plainLeaf.margin = kLeafMargin;
                    plainColumn.children.push_back(&plainLeaf);
                    plainLeaves.push_back(&plainLeaf);
                }
            }
        }
        // Read before any layout has run, while the containers still hold their constructed
        // values.
        for (KorvaEngine_GUILayoutContainer* container : containers)
        {
            auto* item = reinterpret_cast<KorvaEngine_GUILayoutItem*>(container);
            containerStretch.emplace_back(item->stretchWidth, item->stretchHeight);
        }
        // The indices line up because each Container call above is paired with a PlainContainer
        // call in the same order.
        for (size_t i = 0; i < plainContainers.size(); ++i)
        {
            plainContainers[i]->stretchW = containerStretch[i].first;
            plainContainers[i]->stretchH = containerStretch[i].second;
        }
        // Both layouts use this one size, read once, so the screen lookup is not part of the
        // timing.
        width = float(KorvaEngine_Screen_get_width(nullptr));
        height = float(KorvaEngine_Screen_get_height(nullptr));
    }

    KorvaEngine_GUILayoutContainer* Container(bool vertical)
    {
        auto* container = pins.Pin(BenchNew<KorvaEngine_GUILayoutContainer>("GUILayoutContainer"));
        KorvaEngine_GUILayoutContainer_ctor(container, nullptr);
        container->vertical = vertical;
        containers.push_back(container);
        return container;
    }

    PlainNode& PlainContainer(bool vertical)
    {
        PlainNode& node = plain.emplace_back();
        node.container = true;
        node.vertical = vertical;
        plainContainers.push_back(&node);
        return node;
    }

    // The shared generic Add has to be told which list type it works on, so the method is looked
    // up on the list's actual class.
    static void Append(KorvaEngine_GUILayoutContainer* container, void* child)
    {
        auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(container->children);
        const TarvicMethodInfo* add = tarvic::vm::Class::GetMethodFromName(reinterpret_cast<TarvicObject*>(list)->klass, "Add", 1);
        System_Collections_Generic_List_Shared_Add(list, static_cast<System_Object*>(child), add);
    }

    // Undoes what measuring wrote. Without it the second layout would find the maxima already set
    // and measure something else.
    void ResetConverted()
    {
        for (size_t i = 0; i < containers.size(); ++i)
        {
            auto* item = reinterpret_cast<KorvaEngine_GUILayoutItem*>(containers[i]);
            item->minWidth = item->maxWidth = item->minHeight = item->maxHeight = 0.0f;
            item->stretchWidth = containerStretch[i].first;
            item->stretchHeight = containerStretch[i].second;
        }
    }

    // The margins and content sizes need no reset, because measuring overwrites them for a
    // container with children, and all of these have some.
    void ResetPlain()
    {
        for (size_t i = 0; i < plainContainers.size(); ++i)
        {
            PlainNode& node = *plainContainers[i];
            node.minW = node.maxW = node.minH = node.maxH = 0.0f;
            node.stretchW = containerStretch[i].first;
            node.stretchH = containerStretch[i].second;
        }
    }

    // The reset is inside the timed work here and in LayoutPlain, so both sides pay for it.
    void LayoutConverted()
    {
        ResetConverted();
        KorvaEngine_GUILayoutContainer_MeasureWidth(root, nullptr);
        auto* item = reinterpret_cast<KorvaEngine_GUILayoutItem*>(root);
        KorvaEngine_GUILayoutContainer_PlaceHorizontally(root, 0.0f, std::min(width, item->maxWidth), nullptr);
        KorvaEngine_GUILayoutContainer_MeasureHeight(root, nullptr);
        KorvaEngine_GUILayoutContainer_PlaceVertically(root, 0.0f, std::min(height, item->maxHeight), nullptr);
    }

    void LayoutPlain()
    {
        ResetPlain();
        PlainLayout(*plainContainers.front(), width, height);
    }

    // Lays out both trees and compares the leaves' rectangles only, not the containers'. The
    // comparison is exact, with no tolerance, so the plain code must round at the same points as
    // the converted code.
    bool Agree()
    {
        LayoutConverted();
        LayoutPlain();
        for (size_t i = 0; i < leaves.size(); ++i)
        {
            const KorvaEngine_Rect& r = leaves[i]->rect;
            const PlainNode& p = *plainLeaves[i];
            if (r.m_XMin != p.x || r.m_YMin != p.y || r.m_Width != p.w || r.m_Height != p.h)
                return false;
        }
        return true;
    }
};

// Made in main and shared by the benchmarks. A native static does not keep a managed object alive,
// so main holds a handle to it as well.
KorvaEngine_Event* s_Event = nullptr;

// ---- Layout ---------------------------------------------------------------------------

void LayoutHundredItemsConverted(benchmark::State& state)
{
    BenchTrees trees;
    if (!trees.Agree())
    {
        state.SkipWithError("the plain layout disagrees with the converted one");
        return;
    }
    for (auto _ : state)
    {
        trees.LayoutConverted();
        benchmark::DoNotOptimize(trees.leaves.back()->rect);
    }
}
BENCHMARK(LayoutHundredItemsConverted);

void LayoutHundredItemsPlain(benchmark::State& state)
{
    // The converted tree is built here too, because the plain leaves and containers take their
    // starting stretch from it. It is not laid out.
    BenchTrees trees;
    for (auto _ : state)
    {
        trees.LayoutPlain();
        benchmark::DoNotOptimize(trees.plainLeaves.back()->w);
    }
}
BENCHMARK(LayoutHundredItemsPlain);

// ---- Styles by name ----------------------------------------------------------------------

const char* const kSlotNames[] = {"Box",
                                  "BUTTON",
                                  "toggle",
                                  "Label",
                                  "window",
                                  "TextField",
                                  "textarea",
                                  "HorizontalSlider",
                                  "horizontalsliderthumb",
                                  "VerticalSlider",
                                  "verticalsliderthumb",
                                  "HorizontalScrollbar",
                                  "horizontalscrollbarthumb",
                                  "horizontalscrollbarleftbutton",
                                  "HorizontalScrollbarRightButton",
                                  "verticalscrollbar",
                                  "VerticalScrollbarThumb",
                                  "verticalscrollbarupbutton",
                                  "verticalscrollbardownbutton",
                                  "ScrollView"};
// These are stored and looked up in the same spelling.
const char* const kCustomNames[] = {"Title", "subtitle", "Badge", "TOOLTIP", "menuItem", "Menu", "Header", "footer", "Chip", "Hint"};

// Folds each character before mixing it in, so that strings CaseFoldEqual calls equal also hash
// equal, as std::unordered_map requires: "Box" and "BOX" give one hash. The multiplication is
// meant to wrap, which is well defined for an unsigned type.
struct CaseFoldHash
{
    size_t operator()(const std::string& text) const
    {
        size_t hash = 14695981039346656037ull;
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, and char may be signed.
        for (char c : text)
            hash = (hash ^ size_t(std::tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
        return hash;
    }
};

struct CaseFoldEqual
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        // The lengths are compared first, because std::equal takes its length from the first
        // string alone and would read past the end of a shorter second one.
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y)
                          { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
    }
};

void StyleByNameConverted(benchmark::State& state)
{
    BenchPins pins;
    KorvaEngine_GUISkin* skin = pins.Pin(NewSkin());
    TarvicArray* customs = pins.Pin(tarvic::vm::Array::New(BenchClass("GUIStyle"), int32_t(std::size(kCustomNames))));
    for (size_t i = 0; i < std::size(kCustomNames); ++i)
    {
        KorvaEngine_GUIStyle* style = NewStyle(pins);
        KorvaEngine_GUIStyle_set_name(style, reinterpret_cast<System_String*>(scripting_string_new_wrapper(kCustomNames[i])), nullptr);
        *reinterpret_cast<KorvaEngine_GUIStyle**>(tarvic::vm::Array::GetElementAddress(customs, sizeof(void*), uint32_t(i))) = style;
    }
    // Handed over once every element is set and named.
    KorvaEngine_GUISkin_set_customStyles(skin, customs, nullptr);
    // The managed strings are made ahead of the loop, so the timing holds lookups and no string
    // conversion.
    std::vector<System_String*> names;
    for (const char* name : kSlotNames)
        names.push_back(pins.Pin(reinterpret_cast<System_String*>(scripting_string_new_wrapper(name))));
    for (const char* name : kCustomNames)
        names.push_back(pins.Pin(reinterpret_cast<System_String*>(scripting_string_new_wrapper(name))));
    // Asks for every name once before timing. A miss ends the benchmark with an error, so the loop
    // below measures hits only.
    for (System_String* name : names)
    {
        if (KorvaEngine_GUISkin_TryStyleByName(skin, name, nullptr) == nullptr)
        {
            state.SkipWithError("a style was not found");
            return;
        }
    }
    for (auto _ : state)
    {
        for (System_String* name : names)
            benchmark::DoNotOptimize(KorvaEngine_GUISkin_StyleByName(skin, name, nullptr));
    }
    // Counts single lookups, 30 per iteration, so that the rate compares with the map's.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    // Destroys the native object now; the handle to the wrapper is freed when pins goes out of
    // scope.
    DestroyObjectHighLevel(NativeOf(skin));
}
BENCHMARK(StyleByNameConverted);

void StyleByNameCaseFoldingMap(benchmark::State& state)
{
    // Holds the same 30 names in one table. No two are equal when case is ignored, so every
    // emplace adds an entry.
    std::unordered_map<std::string, int, CaseFoldHash, CaseFoldEqual> table;
    // Kept as std::string, because find takes that type and would otherwise build a temporary for
    // each lookup.
    std::vector<std::string> names;
    int next = 0;
    for (const char* name : kSlotNames)
    {
        table.emplace(name, next++);
        names.emplace_back(name);
    }
    for (const char* name : kCustomNames)
    {
        table.emplace(name, next++);
        names.emplace_back(name);
    }
    for (auto _ : state)
    {
        for (const std::string& name : names)
            benchmark::DoNotOptimize(table.find(name));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
}
BENCHMARK(StyleByNameCaseFoldingMap);

// ---- A GUI pass --------------------------------------------------------------------------

void LayoutAndRepaintPassConverted(benchmark::State& state)
{
    BenchPins pins;
    KorvaEngine_GUIStyle* style = NewStyle(pins);
    auto* content = pins.Pin(BenchNew<KorvaEngine_GUIContent>("GUIContent"));
    KorvaEngine_GUIContent_ctor_String(content, reinterpret_cast<System_String*>(scripting_string_new_wrapper("Item")), nullptr);
    auto* layoutStatics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(BenchClass("GUILayoutUtility"));
    TarvicClass* itemClass = BenchClass("GUILayoutItem");
    // Looked up in the first iteration, since there is no list to take the class from until
    // BeginGUI has run, and then reused.
    const TarvicMethodInfo* add = nullptr;
    // The library may call this function several times with different iteration counts, so the
    // count starts again on each call.
    s_Gui.drawn = 0;
    for (auto _ : state)
    {
        // The type is set before BeginGUI, so that the whole pass runs under the intended event.
        SetEventType(s_Event, kBenchEventLayout);
        KorvaEngine_GUIUtility_BeginGUI(0, kBenchOwner, 1, nullptr);
        KorvaEngine_GUILayoutContainer* root = layoutStatics->currentState->root;
        auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(root->children);
        if (add == nullptr)
            add = tarvic::vm::Class::GetMethodFromName(reinterpret_cast<TarvicObject*>(list)->klass, "Add", 1);
        for (int32_t i = 0; i < kBenchPassItems; ++i)
        {
            // Not pinned: once added, the item is held by the root's list, and a handle for each
            // would pile up over the iterations.
            auto* item = reinterpret_cast<KorvaEngine_GUILayoutItem*>(tarvic::vm::Object::New(itemClass));
            KorvaEngine_GUILayoutItem_ctor(item, 40.0f, 120.0f, 20.0f, 20.0f, style, nullptr);
            System_Collections_Generic_List_Shared_Add(list, reinterpret_cast<System_Object*>(item), add);
        }
        KorvaEngine_GUIUtility_EndGUI(1, nullptr);

        SetEventType(s_Event, kBenchEventRepaint);
        KorvaEngine_GUIUtility_BeginGUI(0, kBenchOwner, 1, nullptr);
        // Read again after the second BeginGUI and not carried over from the layout event. The
        // loop below expects this root to hold the 20 items with their rectangles filled in.
        root = layoutStatics->currentState->root;
        for (int32_t i = 0; i < kBenchPassItems; ++i)
        {
            // Reads the list's backing array directly. That array can be longer than the list, so
            // the loop goes by the known item count and not by the array's length.
            auto* item = *reinterpret_cast<KorvaEngine_GUILayoutItem**>(
                tarvic::vm::Array::GetElementAddress(root->children->items, sizeof(void*), uint32_t(i)));
            KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(style, item->rect, content, false, false, false,
                                                                                       false, nullptr);
        }
        KorvaEngine_GUIUtility_EndGUI(1, nullptr);
    }
    // A paint that did not reach Draw would make the pass look faster than it is, so a wrong count
    // turns the result into an error.
    if (s_Gui.drawn != int64_t(state.iterations()) * kBenchPassItems)
        state.SkipWithError("not every item was drawn");
}
BENCHMARK(LayoutAndRepaintPassConverted);

void LayoutAndRepaintPassFakeCalls(benchmark::State& state)
{
    BenchPins pins;
    KorvaEngine_GUIStyle* style = NewStyle(pins);
    // The record belongs to the style, which pins keeps alive for the whole run.
    GUIStyleRecord& record = *reinterpret_cast<GUIStyleRecord*>(style->m_NativePtr);
    // Built once outside the loop, unlike the converted paint, which converts its content on every
    // call.
    GUIContent content{UTF16String("Item"), UTF16String(""), 0};
    const float width = float(KorvaEngine_Screen_get_width(nullptr));
    const float height = float(KorvaEngine_Screen_get_height(nullptr));
    s_Gui.drawn = 0;
    for (auto _ : state)
    {
        // Made anew in each iteration, as the converted side makes its items. The vector has its
        // full size from the start, so the child pointers stay valid.
        std::vector<PlainNode> items(kBenchPassItems);
        PlainNode root;
        root.container = true;
        root.vertical = true;
        root.stretchW = 1;
        for (PlainNode& item : items)
        {
            item.minW = 40.0f;
            item.maxW = 120.0f;
            item.minH = item.maxH = 20.0f;
            item.stretchW = 1;
            root.children.push_back(&item);
        }
        // With no margins the items are 120 wide on any screen at least that wide. Their height is
        // fixed at 20, so they sit at 0, 20, 40 and so on, 400 in all.
        PlainLayout(root, width, height);
        GUIState* guiState = s_Gui.GetCurrentGUIState();
        for (const PlainNode& item : items)
            s_Gui.Draw(*guiState, record, Rectf(item.x, item.y, item.w, item.h), content, false, false, false, false);
    }
    if (s_Gui.drawn != int64_t(state.iterations()) * kBenchPassItems)
        state.SkipWithError("not every item was drawn");
}
BENCHMARK(LayoutAndRepaintPassFakeCalls);
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of the arguments; anything left over is rejected next.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A local, so it lasts until main returns. The static pointer to it is valid for everything
    // that runs below.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_Scripting = &scripting;
    // Has to come before the benchmarks, which read the screen's width and height.
    CreateScreenManager();
    s_Gui.state.guiNestingDepth = 1;
    SetIMGUIServices(&s_Gui);
    s_Event = BenchNew<KorvaEngine_Event>("Event");
    // Taken before the constructor runs, so the event is held from then until the handle is freed
    // at the end.
    const ScriptingGCHandle eventHandle = scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(s_Event));
    KorvaEngine_Event_ctor_0(s_Event, nullptr);
    SetCurrentEvent(s_Event);
    // Read by BeginGUI as the pass's skin; the style-name runs make their own.
    s_Gui.defaultSkin = NativeOf(NewSkin());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Tears down while the scripting runtime still exists. The static field lets go of the event
    // before its handle is freed, and the services are unregistered after the skin they hand out
    // is gone.
    DestroyObjectHighLevel(s_Gui.defaultSkin);
    SetCurrentEvent(nullptr);
    scripting_gchandle_free(eventHandle);
    SetIMGUIServices(nullptr);
    DestroyScreenManager();
    return 0;
}
