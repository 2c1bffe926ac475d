// The UI event dispatch against its peer in one run: a click dispatched by
// ExecuteEvents.Execute to an object with three click handlers against
// GameObject.SendMessage of "OnPointerClick" to the same three scripts.

#include <benchmark/benchmark.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
MonoManager* s_EventsManager = nullptr;

TarvicClass* UIEventsClass(const char* assembly, const char* space, const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_EventsManager->GetScriptingClass(assembly, space, name));
}

template <typename T> T* UIEventsScript(GameObject& gameObject, TarvicClass* klass)
{
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(klass), nullptr));
    return reinterpret_cast<T*>(behaviour->GetInstance());
}

KorvaEngine_GameObject* UIEventsWrapper(GameObject& gameObject)
{
    return reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(&gameObject));
}

struct ClickTarget
{
    GameObject* gameObject = nullptr;
    KorvaEngine_EventSystems_PointerEventData* pointer = nullptr;

    ClickTarget()
    {
        gameObject = CreateGameObjectWithComponents("Clicked", "Transform", nullptr);
        for (int i = 0; i < 3; ++i)
            UIEventsScript<UIFixtures_CountingProbe>(*gameObject, UIEventsClass("UIFixtures.dll", "UIFixtures", "CountingProbe"));
        auto* record = tarvic::vm::Object::New(UIEventsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "PointerEventData"));
        pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(record);
        KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    }
};

void ExecuteClickToThreeHandlers(benchmark::State& state)
{
    ClickTarget target;
    KorvaEngine_GameObject* wrapper = UIEventsWrapper(*target.gameObject);
    auto* click = KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr);
    auto* record = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(target.pointer);
    for (auto _ : state)
        benchmark::DoNotOptimize(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(wrapper, record, click, nullptr));
}
BENCHMARK(ExecuteClickToThreeHandlers);

void SendMessageClickToThreeScripts(benchmark::State& state)
{
    ClickTarget target;
    KorvaEngine_GameObject* wrapper = UIEventsWrapper(*target.gameObject);
    auto* name = reinterpret_cast<System_String*>(tarvic::vm::String::New("OnPointerClick"));
    for (auto _ : state)
        KorvaEngine_GameObject_SendMessage(wrapper, name, reinterpret_cast<System_Object*>(target.pointer), 0, nullptr);
}
BENCHMARK(SendMessageClickToThreeScripts);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaEngine.UI.dll", "UIFixtures.dll"}, argv);
    s_EventsManager = &scripting.Manager();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
