// The input API against its native peers, in one run over the EngineScripts
// program: SendMouseEvents.DoSendMouseEvents over 4 cameras whose queries test
// 50 colliders against a C++ loop making the same rect tests and the same
// queries with the same hit bookkeeping (but sending no messages), a
// TextGenerator.PopulateCached hit against a string compare plus a settings
// compare, and PlayerPrefs.GetInt through the shell against a direct
// user-defaults lookup.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "Classes/Korva/ScriptingShellServices.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Shell.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Times script-facing pointer, text and preference calls beside C++ that does comparable work on
// the same data. main starts the scripting runtime, registers an input manager, installs s_Cameras
// as the camera services and builds the scene before it runs the rows, because their bodies use
// those globals unchecked. Both pointer rows query the same s_Cameras and s_Input, so they pay the
// same price for the ray tests. The preference rows read one value that main stored beforehand and
// report an error if anything else comes back. Teardown unhooks the services before it destroys
// the objects they point to.
constexpr int kCameraCount = 4;
constexpr int kColliderCount = 50;

// A 3D collider in the unit space where the rays start, not in pixels. The target is what a hit
// reports; it is not owned here.
struct Sphere
{
    Vector3f center;
    float radius;
    Object* target;
};

// A 2D collider that includes its left and lower edges but not its right and upper ones, so two
// neighbours do not both claim a point on the edge they share.
struct Box
{
    float xMin, yMin, xMax, yMax;
    Object* target;
};

// Four cameras side by side over a 400 x 100 screen; the last one covers the
// whole screen at another depth, so a pointer is inside two cameras' rects.
// Each query walks every collider: the nearest sphere along the ray, the
// first box under the ray's start.
class BenchmarkCameras final : public CameraServices
{
public:
    int32_t GetOnscreenCameraCount() override { return int32_t(cameras.size()); }
    Object* GetOnscreenCamera(int32_t index) override { return cameras[size_t(index)]; }
    float CameraGetNear(Camera&) override { return 0.3f; }
    float CameraGetFar(Camera&) override { return 100.3f; }
    Rectf CameraGetPixelRect(Camera& camera) override { return rects[IndexOf(camera)]; }
    Object* CameraGetTargetTexture(Camera&) override { return nullptr; }
    // This mask and the event mask have every bit set, so no camera is passed over for an empty
    // mask.
    uint32_t CameraGetCullingMask(Camera&) override { return 0xFFFFFFFFu; }
    uint32_t CameraGetEventMask(Camera&) override { return 0xFFFFFFFFu; }
    int32_t CameraGetClearFlags(Camera&) override { return 1; }
    // Turns a pixel into a 0 to 1 position within the camera's own rect and shoots along +z from
    // depth 0. The pointer (25, 50) becomes (0.25, 0.5) in the first camera and (0.0625, 0.5) in
    // the 400 pixel wide one, so the two cameras hit different colliders. The direction must keep
    // length one, which CameraRaycast3D relies on, and a rect without width or height would divide
    // by zero.
    Ray CameraScreenPointToRay(Camera& camera, const Vector2f& point) override
    {
        const Rectf& rect = rects[IndexOf(camera)];
        return Ray(Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    }
    // Tests all the spheres with no early exit, because a later one may be nearer. The mask is
    // ignored, and the answer is null when nothing is met within the distance.
    Object* CameraRaycast3D(const Ray& ray, float distance, uint32_t, int32_t) override
    {
        Object* nearest = nullptr;
        float nearestAt = distance;
        for (const Sphere& sphere : spheres)
        {
            const Vector3f toCenter = sphere.center - ray.m_Origin;
            // How far along the ray the centre projects. This is a true distance only for a
            // direction of length one.
            const float along = toCenter.x * ray.m_Direction.x + toCenter.y * ray.m_Direction.y + toCenter.z * ray.m_Direction.z;
            const float squared = toCenter.x * toCenter.x + toCenter.y * toCenter.y + toCenter.z * toCenter.z - along * along;
            // The squared half chord inside the sphere; a negative value is a miss and must not
            // reach the square root. A radius of 0.08 gives 0.0064, while a neighbour 0.1 to the
            // side has 0.01 to subtract, so it is missed.
            const float reach = sphere.radius * sphere.radius - squared;
            if (reach < 0.0f)
                continue;
            const float at = along - std::sqrt(reach);
            // Uses the entry point, so a sphere behind the start or around it does not count. In
            // the first camera the resting pointer meets collider 22, at depth 27, at 27 - 0.08 =
            // 26.92. On a tie the earlier sphere stays.
            if (at >= 0.0f && at < nearestAt)
            {
                nearestAt = at;
                nearest = sphere.target;
            }
        }
        return nearest;
    }
    // Stops at the first match, so its cost depends on where the pointer is: at rest it tests 23
    // boxes for the first camera and 21 for the whole-screen one. Distance and mask are ignored.
    Object* CameraRaycast2D(const Ray& ray, float, uint32_t) override
    {
        for (const Box& box : boxes)
        {
            if (ray.m_Origin.x >= box.xMin && ray.m_Origin.x < box.xMax && ray.m_Origin.y >= box.yMin && ray.m_Origin.y < box.yMax)
                return box.target;
        }
        return nullptr;
    }

    // Parallel to rects: both must be filled in the same order, since IndexOf finds a position
    // here and the callers use it there. The camera pointers are not owned.
    std::vector<Object*> cameras;
    std::vector<Rectf> rects;
    std::vector<Sphere> spheres;
    std::vector<Box> boxes;

private:
    // Finds a camera by identity. An unknown one gets index 0, so it is answered with the first
    // camera's rect, which requires that at least one rect exists.
    size_t IndexOf(const Object& camera) const
    {
        for (size_t i = 0; i < cameras.size(); ++i)
        {
            if (cameras[i] == &camera)
                return i;
        }
        return 0;
    }
};

BenchmarkCameras s_Cameras;
InputManager* s_Input = nullptr;
// The script manager, through which a row finds a managed class by assembly, namespace and name.
// The input manager is s_Input.
MonoManager* s_InputManager = nullptr;
// IDs instead of pointers, so that teardown can look each object up and skip those already gone.
std::vector<InstanceID> s_InputGameObjects;

GameObject& NewInputGameObject(const char* name)
{
    GameObject* gameObject = CreateGameObjectWithName(name);
    s_InputGameObjects.push_back(gameObject->GetInstanceID());
    return *gameObject;
}

// Must run once, after the scripting runtime is up: it appends to s_Cameras without clearing it,
// so a second call would double the cameras and colliders.
void BuildScene()
{
    for (int i = 0; i < kCameraCount; ++i)
    {
        GameObject& gameObject = NewInputGameObject("Camera");
        auto* camera = static_cast<Camera*>(
            CreateObjectFromClassRecord(&Camera::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        camera->ResetToDefaults();
        // The camera is attached before it is woken, so that AwakeAfterLoad runs on a component
        // that already has its game object.
        gameObject.AddComponentInternal(*camera);
        camera->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        s_Cameras.cameras.push_back(camera);
        // Cameras 0 to 2 start at x = 0, 100 and 200; the last one spans 0 to 400. The resting
        // pointer at x = 25 is therefore inside cameras 0 and 3.
        s_Cameras.rects.push_back(i + 1 < kCameraCount ? Rectf(100.0f * float(i), 0.0f, 100.0f, 100.0f)
                                                       : Rectf(0.0f, 0.0f, 400.0f, 100.0f));
    }
    // Colliders on a 10 x 5 grid over the unit square, each sphere a step
    // further away; the boxes tile the square in the same grid.
    for (int i = 0; i < kColliderCount; ++i)
    {
        Object* target = &NewInputGameObject("Collider");
        // Collider 22 falls in column 2 and row 2, which puts its centre at (0.25, 0.5). The row
        // needs the integer division before the cast, or each row would slant upwards.
        const float x = (float(i % 10) + 0.5f) / 10.0f;
        const float y = (float(i / 10) + 0.5f) / 5.0f;
        s_Cameras.spheres.push_back(Sphere{Vector3f(x, y, 5.0f + float(i)), 0.08f, target});
        s_Cameras.boxes.push_back(Box{x - 0.05f, y - 0.1f, x + 0.05f, y + 0.1f, target});
    }
}

// The pointer over a collider of the first camera and of the whole-screen one:
// each frame, two 3D and two 2D hits that stay hovered.
void PointerAtRest()
{
    // The input manager keeps its state between rows, so each pointer row sets button and position
    // itself and does not depend on which row ran before.
    s_Input->SetKeyState(kMouseButtonKeyCode, false);
    s_Input->SetMousePosition(Vector2f(25.0f, 50.0f));
}

void DoSendMouseEventsFourCamerasFiftyColliders(benchmark::State& state)
{
    PointerAtRest();
    for (auto _ : state)
        KorvaEngine_SendMouseEvents_DoSendMouseEvents(1, nullptr);
    state.SetItemsProcessed(state.iterations());
}
// Registration happens during static initialization, but the body runs only from
// RunSpecifiedBenchmarks, when main has set up the globals it uses.
BENCHMARK(DoSendMouseEventsFourCamerasFiftyColliders);

// A hit is the object together with the camera that saw it, so the same object seen through
// another camera counts as a change.
struct NativeHit
{
    Object* target = nullptr;
    Object* camera = nullptr;
    bool operator==(const NativeHit& other) const { return target == other.target && camera == other.camera; }
};

void NativePointerLoopFourCamerasFiftyColliders(benchmark::State& state)
{
    PointerAtRest();
    // Slot 1 is the 3D hit and slot 2 the 2D hit; this loop leaves slot 0 empty. The last hits
    // carry over from pass to pass, and press stays empty because no button goes down.
    NativeHit last[3];
    NativeHit press[3];
    int64_t messages = 0;
    for (auto _ : state)
    {
        CameraServices& services = GetCameraServices();
        const Vector2f pointer = s_Input->GetMousePosition();
        NativeHit current[3];
        const int32_t count = services.GetOnscreenCameraCount() + services.GetOffscreenCameraCount();
        for (int32_t i = 0; i < count; ++i)
        {
            // The page lists the cameras as objects; every one of them is a Camera.
            Camera* camera = static_cast<Camera*>(services.GetOnscreenCamera(i));
            if (camera == nullptr || services.CameraGetTargetTexture(*camera) != nullptr)
                continue;
            const Rectf rect = services.CameraGetPixelRect(*camera);
            // The right and upper edges are outside, so a pointer at x = 100 belongs to the second
            // camera and not to the first.
            if (!(pointer.x >= rect.x && pointer.x < rect.x + rect.width && pointer.y >= rect.y && pointer.y < rect.y + rect.height))
                continue;
            const uint32_t eventMask = services.CameraGetEventMask(*camera);
            if (eventMask == 0)
                continue;
            const Ray ray = services.CameraScreenPointToRay(*camera, pointer);
            const float dz = ray.m_Direction.z;
            const float range = services.CameraGetFar(*camera) - services.CameraGetNear(*camera);
            // A ray almost parallel to the clip planes would never reach the far one, so it gets
            // an infinite distance instead of a division by nearly zero. Here it is (100.3 - 0.3)
            // / 1 = 100, beyond the deepest sphere at 54.
            const float distance = std::fabs(dz) < 1e-6f ? std::numeric_limits<float>::infinity() : std::fabs(range / dz);
            const uint32_t mask = services.CameraGetCullingMask(*camera) & eventMask;
            const int32_t clearFlags = services.CameraGetClearFlags(*camera);
            const bool clears = clearFlags == 1 || clearFlags == 2;
            // A later camera overwrites the hit of an earlier one, and one that clears the screen
            // wipes it even on a miss, since it has painted over what was below. At rest the
            // whole-screen camera's hits are the ones that remain.
            if (Object* hit = services.CameraRaycast3D(ray, distance, mask, 0))
                current[1] = NativeHit{hit, camera};
            else if (clears)
                current[1] = NativeHit{};
            if (Object* hit = services.CameraRaycast2D(ray, distance, mask))
                current[2] = NativeHit{hit, camera};
            else if (clears)
                current[2] = NativeHit{};
        }
        for (int slot = 0; slot < 3; ++slot)
        {
            if (press[slot].target != nullptr)
                ++messages;
            // An unchanged hit counts one message; a changed one counts one for the object left
            // and two for the object entered. The first pass therefore adds 2 + 2 = 4 and each
            // later pass 1 + 1 = 2.
            if (current[slot] == last[slot])
                messages += current[slot].target != nullptr ? 1 : 0;
            else
                messages += (last[slot].target != nullptr ? 1 : 0) + (current[slot].target != nullptr ? 2 : 0);
            last[slot] = current[slot];
        }
    }
    benchmark::DoNotOptimize(messages);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NativePointerLoopFourCamerasFiftyColliders);

// The generator's second request of the same text and settings: no layout.
// The font is null, so the cached answer is error flag 4 (no font); the
// comparison runs in full either way.
KorvaEngine_TextGenerationSettings BenchmarkTextSettings()
{
    // Fields not set below, the font among them, start as zero or null, so every call returns
    // equal settings.
    KorvaEngine_TextGenerationSettings settings{};
    settings.color = KorvaEngine_Color{1.0f, 0.5f, 0.25f, 1.0f};
    settings.fontSize = 14;
    settings.scaleFactor = 2.0f;
    settings.lineSpacing = 1.25f;
    settings.generationExtents = KorvaEngine_Vector2{200.0f, 100.0f};
    settings.pivot = KorvaEngine_Vector2{0.5f, 0.5f};
    return settings;
}

void PopulateCachedHit(benchmark::State& state)
{
    auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(
        scripting_object_new(s_InputManager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "TextGenerator")));
    KorvaEngine_TextGenerator_ctor_0(generator, nullptr);
    auto* text = reinterpret_cast<System_String*>(scripting_string_new_wrapper("The quick brown fox"));
    const KorvaEngine_TextGenerationSettings settings = BenchmarkTextSettings();
    // The first request fills the cache outside the timed loop; without it the first timed pass
    // would be a miss.
    KorvaEngine_TextGenerator_PopulateCached(generator, text, settings, nullptr);
    int64_t flags = 0;
    for (auto _ : state)
        flags += KorvaEngine_TextGenerator_PopulateCached(generator, text, settings, nullptr);
    benchmark::DoNotOptimize(flags);
    KorvaEngine_TextGenerator_Dispose(generator, nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PopulateCachedHit);

// The same tests in C++: the text, then the settings field by field with the
// same tolerance.
struct NativeTextRequest
{
    std::u16string text;
    KorvaEngine_TextGenerationSettings settings;
};

// Tolerates a millionth of the larger magnitude: 1.0 and 1.0000005 are near, 1.0 and 1.00001 are
// not. The tiny lower bound is needed for zeros, since 0 < 0 would make two equal zeros differ. A
// NaN is near nothing.
bool Near(float a, float b)
{
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.17549435e-38f * 8.0f);
}

bool SameSettings(const KorvaEngine_TextGenerationSettings& a, const KorvaEngine_TextGenerationSettings& b)
{
    // The chain stops at the first difference, so only equal settings, as in this benchmark, pay
    // for the whole comparison.
    return Near(a.color.r, b.color.r) && Near(a.color.g, b.color.g) && Near(a.color.b, b.color.b) && Near(a.color.a, b.color.a) &&
           a.fontSize == b.fontSize && Near(a.scaleFactor, b.scaleFactor) && a.resizeTextMinSize == b.resizeTextMinSize &&
           a.resizeTextMaxSize == b.resizeTextMaxSize && Near(a.lineSpacing, b.lineSpacing) && a.fontStyle == b.fontStyle &&
           a.textAnchor == b.textAnchor && a.richText == b.richText && a.alignByGeometry == b.alignByGeometry &&
           a.resizeTextForBestFit == b.resizeTextForBestFit && a.updateBounds == b.updateBounds &&
           a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
           Near(a.generationExtents.x, b.generationExtents.x) && Near(a.generationExtents.y, b.generationExtents.y) &&
           Near(a.pivot.x, b.pivot.x) && Near(a.pivot.y, b.pivot.y) && a.font == b.font;
}

void StringAndSettingsCompare(benchmark::State& state)
{
    // Two strings with their own storage, so equality has to be found by looking at the
    // characters.
    const NativeTextRequest last{u"The quick brown fox", BenchmarkTextSettings()};
    const NativeTextRequest asked{u"The quick brown fox", BenchmarkTextSettings()};
    int64_t hits = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&asked);
        hits += asked.text == last.text && SameSettings(asked.settings, last.settings) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    // Every pass must be a match, or the row would be timing an early exit. The iteration count is
    // read after the loop, when it is complete.
    if (hits != int64_t(state.iterations()))
        state.SkipWithError("the requests differ");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StringAndSettingsCompare);

// int best = PlayerPrefs.GetInt("best", 7);
void PlayerPrefsGetInt(benchmark::State& state)
{
    // The managed key is made once, so the loop times the lookup and not the string's creation.
    auto* key = reinterpret_cast<System_String*>(scripting_string_new_wrapper("best"));
    int64_t sum = 0;
    for (auto _ : state)
        sum += KorvaEngine_PlayerPrefs_GetInt_String_Int32(key, 7, nullptr);
    benchmark::DoNotOptimize(sum);
    // The stored 42 differs from the default 7, so a miss shows in the sum: three passes give 126
    // when read and 21 when defaulted.
    if (sum != int64_t(42) * int64_t(state.iterations()))
        state.SkipWithError("the preference was not read");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlayerPrefsGetInt);

void UserDefaultsGetInteger(benchmark::State& state)
{
    const std::string key = "best";
    const UserDefaults& defaults = UserDefaults::Standard();
    int64_t sum = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so a result from the pass before cannot pass for a fresh read.
        int64_t value = 7;
        defaults.GetInteger(key, value);
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
    if (sum != int64_t(42) * int64_t(state.iterations()))
        state.SkipWithError("the preference was not read");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(UserDefaultsGetInteger);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The preferences live in a folder of this run only.
    char folder[] = "/tmp/korva-input-benchmarks-XXXXXX";
    // mkdtemp writes the unique name over the X characters, which is why the path is a writable
    // array and not a literal.
    if (mkdtemp(folder) == nullptr)
        return 1;
    // Set before anything here asks for the standard defaults, so that 42 is written to this
    // folder and not to the user's own preferences.
    UserDefaults::SetStorageFolder(folder);
    const BenchmarkScripting scripting(INPUT_DATA_DIR "/Managed", {"KorvaEngine.dll"}, argv);
    s_InputManager = &scripting.Manager();
    s_Input = static_cast<InputManager*>(
        CreateObjectFromClassRecord(&InputManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    s_Input->ResetToDefaults();
    SetGameManagerInTable(InputManager::kManagerTableIndex, s_Input);
    SetCameraServices(&s_Cameras);
    SetApplicationShellServices(&GetScriptingShellServices());
    UserDefaults::Standard().SetInteger("best", 42);
    BuildScene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // From here on the engine can no longer reach s_Cameras, whose raw camera pointers dangle once
    // the loop below destroys their game objects.
    SetCameraServices(nullptr);
    SetApplicationShellServices(nullptr);
    for (InstanceID instanceID : s_InputGameObjects)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    // The table entry is cleared first, so that it never points to a destroyed manager.
    SetGameManagerInTable(InputManager::kManagerTableIndex, nullptr);
    DestroyObjectHighLevel(s_Input);
    const std::string file = UserDefaults::Standard().GetFilePath();
    // rmdir removes only an empty folder, so the preferences file has to go first.
    std::remove(file.c_str());
    rmdir(folder);
    return 0;
}
