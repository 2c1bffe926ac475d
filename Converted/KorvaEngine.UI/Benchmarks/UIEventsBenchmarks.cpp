// The UI event dispatch against its peers in one run: a click dispatched by
// ExecuteEvents.Execute to an object with three click handlers against
// GameObject.SendMessage of "OnPointerClick" to the same three scripts; and
// one frame of the event system's standalone module with 10 touches moving
// over 50 2D boxes seen by a 2D physics raycaster, against the same 10 screen
// rays cast with Physics2D.GetRayIntersectionAll as a script casts them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Set by RunUIBenchmarks once the assemblies are loaded and before any benchmark runs; the class
// lookups below depend on it.
MonoManager* s_EventsManager = nullptr;

TarvicClass* UIEventsClass(const char* assembly, const char* space, const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_EventsManager->GetScriptingClass(assembly, space, name));
}

// Attaches a script of class klass and returns its managed instance seen as T. The cast is
// unchecked, so T must describe klass, or be void when the instance is not needed.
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

// The object and event record that both click benchmarks use, so that they differ only in how the
// click reaches the three scripts.
struct ClickTarget
{
    GameObject* gameObject = nullptr;
    KorvaEngine_EventSystems_PointerEventData* pointer = nullptr;

    ClickTarget()
    {
        gameObject = CreateGameObjectWithComponents("Clicked", "Transform", nullptr);
        // Three components of one class on one object: a single dispatch has to reach each of
        // them.
        for (int i = 0; i < 3; ++i)
            UIEventsScript<UIFixtures_CountingProbe>(*gameObject, UIEventsClass("UIFixtures.dll", "UIFixtures", "CountingProbe"));
        auto* record = tarvic::vm::Object::New(UIEventsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "PointerEventData"));
        pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(record);
        // Allocation alone leaves the record unconstructed, so its constructor runs here, before
        // either benchmark passes it on.
        KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    }
};

void ExecuteClickToThreeHandlers(benchmark::State& state)
{
    ClickTarget target;
    KorvaEngine_GameObject* wrapper = UIEventsWrapper(*target.gameObject);
    // The wrapper, the handler delegate and the event record are all fetched before the loop,
    // which leaves only the dispatch itself in the timing.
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
    // The managed string is made once, so the peer is not charged for allocating a name on each
    // send.
    auto* name = reinterpret_cast<System_String*>(tarvic::vm::String::New("OnPointerClick"));
    for (auto _ : state)
        KorvaEngine_GameObject_SendMessage(wrapper, name, reinterpret_cast<System_Object*>(target.pointer), 0, nullptr);
}
BENCHMARK(SendMessageClickToThreeScripts);

constexpr int kEventsTouches = 10;
constexpr int kEventsBoxColumns = 10;
constexpr int kEventsBoxRows = 5;

// Where finger f is at frame n: each circles its own spot at 2 pixels a
// frame, so the fingers cross box edges now and then.
KorvaEngine_Vector2 TouchPosition(int finger, int64_t frame)
{
    // The factor 0.0174533 turns degrees into radians, and the 4 makes each frame a step of 4
    // degrees, so a circle takes 90 frames. Wrapping at 360 frames falls after four whole turns,
    // so the path has no jump there.
    const float angle = static_cast<float>(frame % 360) * 0.0174533f * 4.0f;
    // Fingers stand in two rows of five. Finger 7, for example, has column 2 and row 1, so it
    // circles around x = 152 + 160 = 312 and y = 300 + 160 = 460.
    const float cx = 152.0f + 80.0f * static_cast<float>(finger % 5);
    const float cy = 300.0f + 160.0f * static_cast<float>(finger / 5);
    // The finger's number is added as an angle in radians, so the fingers are at different points
    // of their circles and do not cross box edges in step.
    return KorvaEngine_Vector2{cx + 40.0f * std::cos(angle + static_cast<float>(finger)),
                               cy + 40.0f * std::sin(angle + static_cast<float>(finger))};
}

// A camera at z = -10 looking at 50 unit boxes in the z = 0 plane, with a 2D
// physics raycaster, and an event system whose standalone module reads
// scripted touches. The headless screen is 1024 x 768.
struct TouchScene
{
    // Every other object of the scene is made through Child and hangs below this one, so
    // destroying the root ends the whole scene.
    GameObject* root = nullptr;
    KorvaEngine_Camera* camera = nullptr;
    KorvaEngine_EventSystems_EventSystem* system = nullptr;
    UIFixtures_ScriptedInput* input = nullptr;
    TarvicArray* touches = nullptr;

    TouchScene()
    {
        root = CreateGameObjectWithComponents("Scene", "Transform", nullptr);
        GameObject* eye = Child("Eye");
        eye->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        camera = reinterpret_cast<KorvaEngine_Camera*>(ScriptingWrapperFor(AddComponentByName(*eye, "Camera", nullptr)));
        // The raycaster sits on the camera's own object. Its instance is not used afterwards,
        // hence the void type.
        UIEventsScript<void>(*eye, UIEventsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "Physics2DRaycaster"));
        for (int i = 0; i < kEventsBoxColumns * kEventsBoxRows; ++i)
        {
            GameObject* box = Child("Box");
            // Columns run from x = -5.4 to 5.4 and rows from y = -2.4 to 2.4, which centres the
            // grid on the camera's axis. Box 23 is column 3, row 2, and lands at (-1.8, 0). The
            // spacing of 1.2 leaves gaps of 0.2 between unit boxes, so a finger can also be over
            // nothing.
            box->GetTransform().SetPosition(Vector3f(1.2f * static_cast<float>(i % kEventsBoxColumns) - 5.4f,
                                                     1.2f * static_cast<float>(i / kEventsBoxColumns) - 2.4f, 0.0f));
            AddComponentByName(*box, "BoxCollider2D", nullptr);
        }
        GameObject* holder = Child("EventSystem");
        system = UIEventsScript<KorvaEngine_EventSystems_EventSystem>(
            *holder, UIEventsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "EventSystem"));
        input = UIEventsScript<UIFixtures_ScriptedInput>(*holder, UIEventsClass("UIFixtures.dll", "UIFixtures", "ScriptedInput"));
        auto* module = UIEventsScript<KorvaEngine_EventSystems_BaseInputModule>(
            *holder, UIEventsClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", "StandaloneInputModule"));
        // This must be set before the first Update: it makes the module read the scripted touches
        // in place of the real input.
        module->m_DefaultInput = reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(input);
        input->hasTouch = true;
        // One array serves every frame. Place rewrites its elements, and the input sees the change
        // through its own reference, so no touch array is allocated while timing.
        touches = tarvic::vm::Array::New(UIEventsClass("KorvaEngine.dll", "KorvaEngine", "Touch"), kEventsTouches);
        input->touches = reinterpret_cast<decltype(input->touches)>(touches);
        // The first frame puts the fingers down; the timed ones move them.
        Place(0, 0);
        // This untimed update handles the began phase, so that the timed frames only ever see
        // fingers that are already down.
        KorvaEngine_EventSystems_EventSystem_Update(system, nullptr);
    }
    ~TouchScene() { DestroyObjectHighLevel(root); }
    // The destructor destroys the root, so a copy would destroy the same scene a second time.
    TouchScene(const TouchScene&) = delete;
    TouchScene& operator=(const TouchScene&) = delete;

    GameObject* Child(const char* name) const
    {
        GameObject* child = CreateGameObjectWithComponents(name, "Transform", nullptr);
        child->GetTransform().SetParent(&root->GetTransform());
        return child;
    }

    // phase: 0 began, 1 moved.
    void Place(int64_t frame, int32_t phase) const
    {
        // Touch is a value type, so the array stores the elements inline and they can be written
        // directly through the first element's address. The array's length is kEventsTouches, the
        // bound of the loop below.
        auto* items = reinterpret_cast<KorvaEngine_Touch*>(tarvic::vm::Array::GetFirstElementAddress(touches));
        for (int f = 0; f < kEventsTouches; ++f)
        {
            // The id equals the index, which is what lets the frame benchmark look up each
            // finger's pointer record by f afterwards.
            items[f].m_FingerId = f;
            items[f].m_Position = TouchPosition(f, frame);
            items[f].m_Phase = phase;
        }
    }
};

void StandaloneModuleFrameWithTenTouches(benchmark::State& state)
{
    const TouchScene scene;
    int64_t frame = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        // The count is raised before use because the constructor has already placed the fingers
        // for frame 0; the first timed frame is 1, and every timed frame uses the moved phase.
        scene.Place(++frame, 1);
        KorvaEngine_EventSystems_EventSystem_Update(scene.system, nullptr);
    }
    for (int f = 0; f < kEventsTouches; ++f)
    {
        // Runs after the timing and looks at the state the last frame left behind. The counter is
        // between 0 and 10, and a figure above 0 shows that the raycasts really found boxes.
        auto* pointer = KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData(
            reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(
                KorvaEngine_EventSystems_EventSystem_get_currentInputModule(scene.system, nullptr)),
            f, nullptr);
        hits += pointer != nullptr && pointer->pointerCurrentRaycast_k_BackingField.m_GameObject != nullptr ? 1 : 0;
    }
    state.counters["fingers_on_boxes"] = static_cast<double>(hits);
}
BENCHMARK(StandaloneModuleFrameWithTenTouches)->Unit(benchmark::kMicrosecond);

// The peer: the raycaster's screen ray and query per finger, alone.
void TenRayIntersectionAllCalls(benchmark::State& state)
{
    const TouchScene scene;
    // The query reaches over the depth between the camera's clip planes. It is worked out once,
    // outside the timing.
    const float distance =
        KorvaEngine_Camera_get_farClipPlane(scene.camera, nullptr) - KorvaEngine_Camera_get_nearClipPlane(scene.camera, nullptr);
    int64_t frame = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        ++frame;
        // Cleared every frame, so the counter describes the last frame only, as in the module's
        // benchmark. The two can still differ, since the last frame's number depends on how many
        // iterations each benchmark ran.
        hits = 0;
        for (int f = 0; f < kEventsTouches; ++f)
        {
            const KorvaEngine_Vector2 at = TouchPosition(f, frame);
            const KorvaEngine_Ray ray = KorvaEngine_Camera_ScreenPointToRay(scene.camera, KorvaEngine_Vector3{at.x, at.y, 0.0f}, nullptr);
            // A mask of -1 has every bit set, so no layer is filtered out. The call returns a new
            // array for each ray, and that allocation is part of the measured cost.
            TarvicArray* found = KorvaEngine_Physics2D_GetRayIntersectionAll_Ray_Single_Int32(ray, distance, -1, nullptr);
            hits += found != nullptr ? tarvic::vm::Array::GetLength(found) : 0;
        }
    }
    state.counters["fingers_on_boxes"] = static_cast<double>(hits);
}
BENCHMARK(TenRayIntersectionAllCalls)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The benchmarks build their scenes inside run, so the physics and camera services have to be
    // installed around it and not in the scene itself.
    return RunUIBenchmarks(argc, argv, &s_EventsManager,
                           [](const std::function<void()>& run)
                           {
                               // The 2D world the engine classes started, queried through its
                               // manager, and the real cameras.
                               Physics2DManager physics;
                               // Both registrations point at the same local manager. They are
                               // cleared after the run, before the manager goes out of scope at
                               // the end of this function.
                               SetPhysics2DManager(&physics);
                               SetIPhysics2D(&physics);
                               CameraPage cameras;
                               // Installed after physics and removed before it, so the services
                               // come down in the reverse order of their setup.
                               SetCameraServices(&cameras);
                               run();
                               SetCameraServices(nullptr);
                               SetIPhysics2D(nullptr);
                               SetPhysics2DManager(nullptr);
                           });
}
