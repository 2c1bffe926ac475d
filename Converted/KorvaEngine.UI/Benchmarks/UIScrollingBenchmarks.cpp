// The scrolling controls against their peers in one run: a scroll rect's late
// update gliding a content of 500 children against the same moves of the
// content's anchored position made directly, and a dropdown's Show of 100
// options against 100 instances of its item template made directly.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// A frame of 1/60 s for the late update's glide.
extern "C" [[gnu::used]] float __wrap__ZN5korva6icalls11KorvaEngine4Time21get_unscaledDeltaTimeEv()
{
    return 1.0f / 60.0f;
}

namespace
{
constexpr int kScrollChildren = 500;
constexpr int kDropdownOptions = 100;

MonoManager* s_ScrollingManager = nullptr;

TarvicClass* ScrollingClass(const char* assembly, const char* namespaze, const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_ScrollingManager->GetScriptingClass(assembly, namespaze, name));
}

template <typename T> T* ScrollingScript(GameObject& gameObject, TarvicClass* klass)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(klass), nullptr));
    return reinterpret_cast<T*>(behaviour->GetInstance());
}

GameObject* ScrollingObject(const char* name, GameObject* parent, float width, float height, const char* component = nullptr)
{
    GameObject* object = CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
    if (parent != nullptr)
        object->GetTransform().SetParent(&parent->GetTransform(), false);
    static_cast<UI::RectTransform&>(object->GetTransform()).SetSizeDelta(Vector2f(width, height));
    return object;
}

KorvaEngine_RectTransform* ScrollingWrapper(GameObject& object)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&object.GetTransform()));
}

// The meshes' and canvases' services and a canvas of the height, for as
// long as a benchmark runs.
struct ScrollingCanvas
{
    MeshPage meshes;
    GameObject* canvas = nullptr;

    explicit ScrollingCanvas(float height)
    {
        SetMeshServices(&meshes);
        SetCanvasServices(&GetCanvasPage());
        canvas = ScrollingObject("Canvas", nullptr, 320.0f, height, "Canvas");
    }
    ~ScrollingCanvas()
    {
        DestroyObjectHighLevel(canvas);
        SetCanvasServices(nullptr);
        SetMeshServices(nullptr);
    }
};

// A 160 x 200 view with a content of 500 rows of 30 on one canvas.
struct ScrollingView : ScrollingCanvas
{
    GameObject* content = nullptr;
    KorvaEngine_UI_ScrollRect* scroll = nullptr;

    ScrollingView() : ScrollingCanvas(480.0f)
    {
        GameObject* view = ScrollingObject("Scroll", canvas, 160.0f, 200.0f);
        content = ScrollingObject("Content", view, 160.0f, 30.0f * kScrollChildren);
        for (int i = 0; i < kScrollChildren; ++i)
            ScrollingObject("Row", content, 156.0f, 28.0f)
                ->GetTransform()
                .SetLocalPosition(Vector3f(0.0f, 15.0f * kScrollChildren - 30.0f * i, 0.0f));
        scroll = ScrollingScript<KorvaEngine_UI_ScrollRect>(*view, ScrollingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "ScrollRect"));
        KorvaEngine_UI_ScrollRect_set_content(scroll, ScrollingWrapper(*content), nullptr);
        KorvaEngine_UI_ScrollRect_set_horizontal(scroll, false, nullptr);
        // Well inside the content, so no frame reaches an edge.
        static_cast<UI::RectTransform&>(content->GetTransform()).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        KorvaEngine_UI_ScrollRect_Rebuild(scroll, 2, nullptr);
    }
    void Reset() { static_cast<UI::RectTransform&>(content->GetTransform()).SetAnchoredPosition(Vector2f(0.0f, 0.0f)); }
};

// Each frame the glide decays 600 units a second by 0.135 to the 1/60 and
// moves the content by what is left of it.
void ScrollRectGlideLateUpdate(benchmark::State& state)
{
    ScrollingView view;
    for (auto _ : state)
    {
        view.Reset();
        view.scroll->m_Velocity = KorvaEngine_Vector2{0.0f, 600.0f};
        KorvaEngine_UI_ScrollRect_LateUpdate(view.scroll, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScrollRectGlideLateUpdate)->Unit(benchmark::kMicrosecond);

// The peer: a script's write of the same distance into the anchored position.
void ScriptMovesAnchoredPosition(benchmark::State& state)
{
    ScrollingView view;
    const float step = 600.0f * std::pow(0.135f, 1.0f / 60.0f) / 60.0f;
    KorvaEngine_RectTransform* content = ScrollingWrapper(*view.content);
    for (auto _ : state)
    {
        view.Reset();
        const KorvaEngine_Vector2 at = KorvaEngine_RectTransform_get_anchoredPosition(content, nullptr);
        KorvaEngine_RectTransform_set_anchoredPosition(content, KorvaEngine_Vector2{at.x, at.y + step}, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScriptMovesAnchoredPosition)->Unit(benchmark::kMicrosecond);

// A dropdown with 100 options whose template holds one 20-high toggle item.
struct ScrollingDropdown : ScrollingCanvas
{
    GameObject* templ = nullptr;
    GameObject* item = nullptr;
    KorvaEngine_UI_Dropdown* dropdown = nullptr;

    ScrollingDropdown() : ScrollingCanvas(4000.0f)
    {
        GameObject* holder = ScrollingObject("Dropdown", canvas, 160.0f, 30.0f);
        templ = ScrollingObject("Template", holder, 160.0f, 150.0f);
        GameObject* content = ScrollingObject("Content", templ, 160.0f, 20.0f);
        item = ScrollingObject("Item", content, 160.0f, 20.0f);
        ScrollingScript<KorvaEngine_UI_Toggle>(*item, ScrollingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "Toggle"));
        dropdown = ScrollingScript<KorvaEngine_UI_Dropdown>(*holder, ScrollingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "Dropdown"));
        KorvaEngine_UI_Dropdown_set_template(dropdown, ScrollingWrapper(*templ), nullptr);
        TarvicClass* optionClass = nullptr;
        void* iterator = nullptr;
        while (TarvicClass* nested =
                   tarvic::vm::Class::GetNestedTypes(ScrollingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "Dropdown"), &iterator))
            if (std::string(nested->name) == "OptionData")
                optionClass = nested;
        for (int i = 0; i < kDropdownOptions; ++i)
        {
            auto* data = reinterpret_cast<KorvaEngine_UI_Dropdown_OptionData*>(tarvic::vm::Object::New(optionClass));
            KorvaEngine_UI_Dropdown_OptionData_ctor_0(data, nullptr);
            ui_graphics::Call<void>(dropdown->m_Options->m_Options->klass, "Add", 1, dropdown->m_Options->m_Options,
                                    static_cast<void*>(data));
        }
    }
};

GameObject& ScrollingNative(void* wrapper)
{
    return *static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}

// Show builds the list and its 100 items; the list and blocker are destroyed
// at once outside the timing.
void DropdownShow100(benchmark::State& state)
{
    ScrollingDropdown row;
    for (auto _ : state)
    {
        KorvaEngine_UI_Dropdown_Show(row.dropdown, nullptr);
        state.PauseTiming();
        DestroyObjectHighLevel(&ScrollingNative(row.dropdown->m_Dropdown));
        DestroyObjectHighLevel(&ScrollingNative(row.dropdown->m_Blocker));
        row.dropdown->m_Dropdown = nullptr;
        row.dropdown->m_Blocker = nullptr;
        ui_graphics::Call<void>(row.dropdown->m_Items->klass, "Clear", 0, row.dropdown->m_Items);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDropdownOptions);
}
BENCHMARK(DropdownShow100)->Unit(benchmark::kMicrosecond);

// The peer: a script instantiating the item template 100 times under its
// parent, destroyed outside the timing.
void ScriptInstantiatesItems100(benchmark::State& state)
{
    ScrollingDropdown row;
    row.templ->Activate();
    auto* original = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(row.item));
    KorvaEngine_Transform* parent = reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(row.item->GetTransform().GetParent()));
    std::vector<KorvaEngine_Object*> made(kDropdownOptions);
    for (auto _ : state)
    {
        for (int i = 0; i < kDropdownOptions; ++i)
        {
            made[size_t(i)] = KorvaEngine_Object_Instantiate_Object(original, nullptr);
            auto* copy = reinterpret_cast<KorvaEngine_GameObject*>(made[size_t(i)]);
            KorvaEngine_Transform_SetParent_Transform_Boolean(KorvaEngine_GameObject_get_transform(copy, nullptr), parent, false, nullptr);
        }
        state.PauseTiming();
        for (KorvaEngine_Object* copy : made)
            DestroyObjectHighLevel(&ScrollingNative(copy));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDropdownOptions);
}
BENCHMARK(ScriptInstantiatesItems100)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunUIBenchmarks(argc, argv, &s_ScrollingManager);
}
