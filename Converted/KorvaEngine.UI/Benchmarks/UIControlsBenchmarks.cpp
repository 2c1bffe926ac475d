// The controls against their peer in one run: pointer enter and exit over
// 100 buttons in one frame, each with its states and colour tween, against
// 100 direct colour fades of the same graphics.

#include <benchmark/benchmark.h>

#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// The row is built from this count and the item count is reported with it, so both benchmarks give
// their rate per button. An enter and exit pair counts as one item, as does one direct fade.
constexpr int kControlsButtons = 100;

// Null until RunUIBenchmarks has loaded the assemblies and filled it in, so ControlsClass may be
// called only from inside a running benchmark.
MonoManager* s_ControlsManager = nullptr;

TarvicClass* ControlsClass(const char* assembly, const char* namespaze, const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_ControlsManager->GetScriptingClass(assembly, namespaze, name));
}

// T is only a view of the managed instance: nothing checks it against klass, so the caller must
// pass the two as a matching pair.
template <typename T> T* ControlsScript(GameObject& gameObject, TarvicClass* klass)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(klass), nullptr));
    return reinterpret_cast<T*>(behaviour->GetInstance());
}

// 100 buttons on one canvas, each over a quad it takes as target graphic.
struct ControlsRow
{
    GameObject* canvas = nullptr;
    std::vector<KorvaEngine_UI_Button*> buttons;

    ControlsRow()
    {
        // The canvas services are in place before the canvas is created and stay until after it is
        // destroyed; the destructor undoes the two steps in reverse.
        SetCanvasServices(&GetCanvasPage());
        canvas = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        for (int i = 0; i < kControlsButtons; ++i)
        {
            GameObject* holder = CreateGameObjectWithComponents("Button", "RectTransform", "CanvasRenderer", nullptr);
            // The destructor destroys the canvas alone, so this parenting is what ties the
            // buttons' lifetime to it.
            holder->GetTransform().SetParent(&canvas->GetTransform());
            static_cast<UI::RectTransform&>(holder->GetTransform()).SetSizeDelta(Vector2f(40.0f, 20.0f));
            // The graphic goes on before the button, so it is already there when the button looks
            // for its target. DirectCrossFadeColor later reads that target from m_TargetGraphic.
            ControlsScript<Test_QuadGraphic>(*holder, ControlsClass("UIFixtures.dll", "Test", "QuadGraphic"));
            buttons.push_back(
                ControlsScript<KorvaEngine_UI_Button>(*holder, ControlsClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "Button")));
        }
    }
    ~ControlsRow()
    {
        DestroyObjectHighLevel(canvas);
        SetCanvasServices(nullptr);
    }
};

KorvaEngine_EventSystems_PointerEventData* ControlsPointer()
{
    auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(ControlsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "PointerEventData")));
    // Object::New only allocates the record, so the constructor has to be called by hand before
    // the pointer is used.
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    return pointer;
}

// Enter fades each to its highlighted colour; exit, before any frame has
// moved the colour, stops that fade.
void PointerEnterExitButtons(benchmark::State& state)
{
    ControlsRow row;
    KorvaEngine_EventSystems_PointerEventData* pointer = ControlsPointer();
    for (auto _ : state)
    {
        for (KorvaEngine_UI_Button* button : row.buttons)
        {
            auto* selectable = reinterpret_cast<KorvaEngine_UI_Selectable*>(button);
            // Both calls come in the same iteration with no frame between them, so the next
            // iteration again starts with the pointer outside the button.
            KorvaEngine_UI_Selectable_OnPointerEnter(selectable, pointer, nullptr);
            KorvaEngine_UI_Selectable_OnPointerExit(selectable, pointer, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kControlsButtons);
}
BENCHMARK(PointerEnterExitButtons)->Unit(benchmark::kMicrosecond);

// The peer: one direct fade per graphic to the same highlighted colour.
void DirectCrossFadeColor(benchmark::State& state)
{
    ControlsRow row;
    const KorvaEngine_Color highlighted{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    for (auto _ : state)
    {
        for (KorvaEngine_UI_Button* button : row.buttons)
        {
            KorvaEngine_UI_Graphic* graphic = reinterpret_cast<KorvaEngine_UI_Selectable*>(button)->m_TargetGraphic;
            // The loop never advances a frame, so the time covers starting a 0.1 second fade and
            // not the steps of its tween.
            KorvaEngine_UI_Graphic_CrossFadeColor_Color_Single_Boolean_Boolean(graphic, highlighted, 0.1f, true, true, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kControlsButtons);
}
BENCHMARK(DirectCrossFadeColor)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The address of the pointer is passed because the manager does not exist until
    // RunUIBenchmarks has loaded the scripts.
    return RunUIBenchmarks(argc, argv, &s_ControlsManager);
}
