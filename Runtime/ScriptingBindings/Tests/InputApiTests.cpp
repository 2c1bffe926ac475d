// The engine API's pointer messages, preferences and social platform
// (Converted/KorvaEngine) called as the engine and converted code call them,
// over scripted cameras, a scripted shell and the Fixtures.Input scripts:
// tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/RaycastHitMarshal.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/ScriptingBindings/TextGenerationMarshal.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// The platform code the bindings read, set by a test; 8 is this system's.
int32_t s_RuntimePlatform = 8;
// The name is what the GNU linker's --wrap option looks for: with that option, calls to
// GetRuntimePlatform() from other objects are bound to __wrap_ plus the mangled name
// _Z18GetRuntimePlatformv. The extern "C" keeps the compiler from mangling it a second time, so
// renaming it or giving it parameters breaks the match. A test that changes s_RuntimePlatform has
// to put 8 back, since the variable outlives the test.
extern "C" int32_t __wrap__Z18GetRuntimePlatformv()
{
    return s_RuntimePlatform;
}

namespace
{
using behaviour_testing::RaisedBy;
using module_bindings_testing::Utf8;

// ---- scripted cameras -----------------------------------------------------------------

// One camera's answers. Its rays start at x = its index + 1, so a query tells
// which camera cast it.
struct ScriptedCamera
{
    Camera* camera = nullptr;
    // The origin and size of 100 put the pointer positions most tests use, such as (50, 50),
    // inside the camera, and make x = 100 and y = 100 its far edges.
    Rectf rect{0.0f, 0.0f, 100.0f, 100.0f};
    // Moves the camera between the two lists: false puts it in the on-screen count and lookup,
    // true in the off-screen ones. It also decides whether the target texture is reported as null.
    bool texture = false;
    uint32_t eventMask = 0xFFFFFFFFu;
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The value matters when this camera hits nothing: TheLastCameraThatSeesOrClearsDecides
    // expects 1 and 2 to drop the hit of an earlier camera, and 3 and 4 to let it stand.
    int32_t clearFlags = 1;
    float nearClip = 0.3f;
    // Near 0.3 and far 100.3 leave a range of 100, so the expected ray lengths are round: 100 for
    // a direction with z 1, 200 for z 0.5.
    float farClip = 100.3f;
    // Handed out as it stands, without normalising, so a test picks the z that the ray length is
    // divided by.
    Vector3f direction{0.0f, 0.0f, 1.0f};
    // Answered whatever the ray, distance or mask is. A test that expects no 3D hit from an asked
    // camera leaves this null.
    Object* hit3D = nullptr;
    Object* hit2D = nullptr;
    // The camera's GUI layer, if it has one, and the element its hit test
    // answers, or null.
    GUILayer* layer = nullptr;
    Object* guiHit = nullptr;
    // What the last 3D query of this camera asked; -1 for none.
    float distance3D = -1.0f;
    // Counts 3D casts alone; CameraRaycast2D leaves it untouched. A 0 therefore shows that no 3D
    // cast reached this camera.
    int queries = 0;
};

// Answers from the cameras vector, in the order the cameras were added, which makes that order the
// depth order for the tests. A camera, ray or layer that belongs to no record throws instead of
// getting a default answer, so a wrong argument from the bindings shows up as a failed test.
class ScriptedCameras final : public CameraServices
{
public:
    int32_t GetOnscreenCameraCount() override { return Count(false); }
    Object* GetOnscreenCamera(int32_t index) override { return Nth(false, index); }
    int32_t GetOffscreenCameraCount() override { return Count(true); }
    Object* GetOffscreenCamera(int32_t index) override { return Nth(true, index); }
    float CameraGetNear(Camera& camera) override { return Of(camera).nearClip; }
    float CameraGetFar(Camera& camera) override { return Of(camera).farClip; }
    Rectf CameraGetPixelRect(Camera& camera) override { return Of(camera).rect; }
    Object* CameraGetTargetTexture(Camera& camera) override { return Of(camera).texture ? m_Texture : nullptr; }
    uint32_t CameraGetCullingMask(Camera& camera) override { return Of(camera).cullingMask; }
    uint32_t CameraGetEventMask(Camera& camera) override { return Of(camera).eventMask; }
    int32_t CameraGetClearFlags(Camera& camera) override { return Of(camera).clearFlags; }
    // The record's place in the vector goes into the origin's x, because the cast that follows
    // receives a ray and no camera. For the second record and the point (50, 60) the origin is (2,
    // 50, 60): the pointer's x moves to y and its y to z. The subtraction works because Of returns
    // a reference into the same vector.
    Ray CameraScreenPointToRay(Camera& camera, const Vector2f& point) override
    {
        const size_t index = size_t(&Of(camera) - cameras.data());
        return Ray(Vector3f(float(index + 1), point.x, point.y), Of(camera).direction);
    }
    Object* CameraRaycast3D(const Ray& ray, float distance, uint32_t, int32_t) override
    {
        // Undoes the encoding of CameraScreenPointToRay: an origin x of 2 gives index 1, the
        // second camera. An x of 0 would wrap to a huge index, and at() then throws rather than
        // reading past the end.
        ScriptedCamera& camera = cameras.at(size_t(ray.m_Origin.x) - 1);
        camera.distance3D = distance;
        ++camera.queries;
        return camera.hit3D;
    }
    // Finds its camera by the same origin x as the 3D cast, but records neither the distance nor a
    // query.
    Object* CameraRaycast2D(const Ray& ray, float, uint32_t) override { return cameras.at(size_t(ray.m_Origin.x) - 1).hit2D; }
    Object* GUILayerHitTest(GUILayer& layer, const Vector2f& point) override
    {
        // Layers are told apart by address. A record without a layer holds null, which can't equal
        // the address of a real layer, so it is passed over.
        for (ScriptedCamera& camera : cameras)
        {
            if (camera.layer == &layer)
            {
                // The point is noted before the answer is given, so a hit test that answers null
                // still counts. The number of entries is the number of layers asked.
                guiPoints.push_back(point);
                return camera.guiHit;
            }
        }
        throw std::logic_error("not a scripted camera's layer");
    }

    // AddCamera appends here, which can move the records, so references taken before another
    // camera is added go stale. That is why the tests go back through cameras[0], or finish with
    // the first record before adding the second.
    std::vector<ScriptedCamera> cameras;
    Object* m_Texture = nullptr;
    // The points the hit tests were asked about, in order.
    std::vector<Vector2f> guiPoints;

private:
    int32_t Count(bool texture) const
    {
        int32_t count = 0;
        for (const ScriptedCamera& camera : cameras)
            count += camera.texture == texture ? 1 : 0;
        return count;
    }
    Object* Nth(bool texture, int32_t index)
    {
        for (ScriptedCamera& camera : cameras)
        {
            // The order of the two tests matters: index is lowered only for cameras of the wanted
            // kind. With an on-screen, a texture and an on-screen camera, asking for on-screen
            // index 1 lowers it to 0 at the first, skips the second untouched and answers the
            // third. An index past the end falls through to null.
            if (camera.texture == texture && index-- == 0)
                return camera.camera;
        }
        return nullptr;
    }
    // Takes the base type Object so that it compares plain addresses. The reference it returns
    // points into cameras, which CameraScreenPointToRay relies on to work out the index.
    ScriptedCamera& Of(Object& object)
    {
        for (ScriptedCamera& camera : cameras)
        {
            if (camera.camera == &object)
                return camera;
        }
        throw std::logic_error("not a scripted camera");
    }
};

// ---- a scripted shell -------------------------------------------------------------------

class ScriptedShell final : public ApplicationShellServices
{
public:
    // Stores nothing. The result is the whole answer, so a test can make the store refuse by
    // clearing storeSucceeds.
    bool SetPlayerPrefsInt(const EngineString&, int32_t) override { return storeSucceeds; }
    // Behaves like a store that holds no key and echoes the default, which lets a test read which
    // default the binding passed along.
    int32_t GetPlayerPrefsInt(const EngineString&, int32_t defaultValue) override { return defaultValue; }
    bool storeSucceeds = true;
};

// Records what the bindings ask of the device. Its fixed answers are chosen against the expected
// results: the keyboard queries say true where a finalized keyboard must say false, and the player
// is not signed in, so a report that got through would show in the counter.
class ScriptedGameCenter final : public ShellDeviceServices
{
public:
    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const EngineString& placeholder) override
    {
        // Packs one call into one string: text, keyboard type, the four flags in parameter order
        // as 0 or 1, then the placeholder in brackets. Text "hi", type 3 and the first two flags
        // set come out as "hi 3 1100 []".
        keyboards.push_back(std::string(text.c_str()) + " " + std::to_string(keyboardType) + " " + (autocorrection ? "1" : "0") +
                            (multiline ? "1" : "0") + (secure ? "1" : "0") + (alert ? "1" : "0") + " [" + placeholder.c_str() + "]");
        // Keeping the text in the record is what lets the keyboard's text be read back later as
        // the "hi" it was opened with.
        record.text = text;
    }
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord&) override { return true; }
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return true; }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return true; }
    std::vector<std::string> keyboards;
    bool GameCenterAuthenticated() override { return false; }
    // Shares one counter with GameCenterReportProgress, and the callback argument is dropped. If a
    // score or a progress report did get here, reports would leave 0 and the callback would stay
    // silent.
    void GameCenterReportScore(int64_t, const EngineString&, ScriptingObjectPtr) override { ++reports; }
    void GameCenterReportProgress(const EngineString&, ScriptingObjectPtr, double) override { ++reports; }
    int reports = 0;
};

// ---- the fixture ------------------------------------------------------------------------

class InputApi : public module_bindings_testing::ModuleBindingsTest
{
protected:
    // The order counts: the input manager must be in the manager table and the three services
    // installed before Frame, because Frame drives the input manager and calls the binding, which
    // asks the camera services. The hover and press records outlive a test, so this first frame
    // settles them.
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        m_Input = NewTestObject<InputManager>();
        m_Input->ResetToDefaults();
        SetGameManagerInTable(InputManager::kManagerTableIndex, m_Input);
        SetCameraServices(&m_Cameras);
        SetApplicationShellServices(&m_Shell);
        SetShellDeviceServices(&m_GameCenter);
        // Needed before any texture camera is asked for its target, and created through
        // NewGameObject so that TearDown destroys it with the rest.
        m_Cameras.m_Texture = &NewGameObject("RenderTarget");
        // No camera, pointer up: whatever an earlier test left hovered or
        // pressed is let go.
        Frame(0.0f, 0.0f, false, 1);
        behaviour_testing::TakeJournal();
    }

    // The services are members of the fixture, so their global pointers are cleared before the
    // fixture goes away. The input manager likewise leaves the manager table before it is
    // destroyed, so the table doesn't hold a dead object. The base class is torn down last,
    // mirroring SetUp.
    void TearDown() override
    {
        SetCameraServices(nullptr);
        SetApplicationShellServices(nullptr);
        SetShellDeviceServices(nullptr);
        SetGameManagerInTable(InputManager::kManagerTableIndex, nullptr);
        DestroyObjectHighLevel(m_Input);
        for (InstanceID instanceID : m_Owned)
        {
            // A test may have destroyed one of its objects already, as
            // ADestroyedTargetIsNoLongerAHit does. The lookup by instance ID then gives null and
            // the object is skipped, where a stored pointer would dangle.
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        behaviour_testing::TakeJournal();
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        // Ownership passes to m_Owned here, so callers keep a plain reference and destroy nothing
        // themselves.
        m_Owned.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // A game object whose PointerJournal says each message it receives.
    GameObject& NewTarget(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        // The steps build on one another: the behaviour is given its defaults, joins the game
        // object, gets its PointerJournal instance, and is woken last. Waking it earlier would do
        // so without the script instance that writes the journal.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Input", "PointerJournal"), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return gameObject;
    }

    // Adds a real Camera component together with its scripted answers, which start at the defaults
    // of ScriptedCamera. The reference returned is good until the next AddCamera, because
    // push_back may move the records.
    ScriptedCamera& AddCamera(const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        auto* camera = static_cast<Camera*>(
            CreateObjectFromClassRecord(&Camera::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        camera->ResetToDefaults();
        gameObject.AddComponentInternal(*camera);
        camera->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        ScriptedCamera scripted;
        scripted.camera = camera;
        m_Cameras.cameras.push_back(scripted);
        return m_Cameras.cameras.back();
    }

    // Gives the camera a GUI layer whose hit test answers the element.
    void AddLayer(ScriptedCamera& camera, Object* element)
    {
        // The layer goes onto the camera's own game object as a component, and the record is told
        // about it so that GUILayerHitTest can find it by address. A null element is a case of its
        // own: the camera has a layer that hits nothing, which differs from having no layer.
        auto* layer = static_cast<GUILayer*>(
            CreateObjectFromClassRecord(&GUILayer::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        layer->ResetToDefaults();
        camera.camera->GetGameObject().AddComponentInternal(*layer);
        layer->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        camera.layer = layer;
        camera.guiHit = element;
    }

    // One frame: the pointer at (x, y), button 0 held or not, then the
    // engine's call; the messages the frame sent.
    std::string Frame(float x, float y, bool held, int32_t skipTextureCameras = 1)
    {
        // Button and position are set before the send call that reads them, and InputEndOfFrame
        // closes the frame after it. Two calls with held true are thus two frames: over a target
        // the first gives OnPress and the second OnPressDrag. The journal is taken last, so the
        // result holds this frame's messages.
        m_Input->SetKeyState(kMouseButtonKeyCode, held);
        m_Input->SetMousePosition(Vector2f(x, y));
        KorvaEngine_SendMouseEvents_DoSendMouseEvents(skipTextureCameras, nullptr);
        m_Input->InputEndOfFrame();
        return behaviour_testing::TakeJournal();
    }

    InputManager* m_Input = nullptr;
    ScriptedCameras m_Cameras;
    ScriptedShell m_Shell;
    ScriptedGameCenter m_GameCenter;
    // Holds IDs rather than pointers, so an entry stays harmless once its object is gone.
    std::vector<InstanceID> m_Owned;
};

// ---- pointer messages -------------------------------------------------------------------

TEST_F(InputApi, APressHeldAndReleasedOverOneObjectSendsEveryMessageInOrder)
{
    // Walks one object through the whole cycle. Entering and staying arrive in the same frame, the
    // press messages come before the hover ones, and a release over the pressed object sends
    // OnReleaseOnTarget before OnRelease.
    GameObject& button = NewTarget("Button");
    AddCamera("Main").hit2D = &button;
    EXPECT_EQ(Frame(50, 50, false), "OnHoverEnter Button\nOnHoverStay Button\n");
    EXPECT_EQ(Frame(50, 50, true), "OnPress Button\nOnHoverStay Button\n");
    EXPECT_EQ(Frame(50, 50, true), "OnPressDrag Button\nOnHoverStay Button\n");
    EXPECT_EQ(Frame(50, 50, false), "OnReleaseOnTarget Button\nOnRelease Button\nOnHoverStay Button\n");
    // A press over nothing records nothing: no release follows.
    m_Cameras.cameras[0].hit2D = nullptr;
    EXPECT_EQ(Frame(50, 50, true), "OnHoverExit Button\n");
    EXPECT_EQ(Frame(50, 50, false), "");
}

// Clearing the vector empties both camera lists, while the Camera objects live on until TearDown.
// With nothing under the pointer the release comes without OnReleaseOnTarget, and the hover ends
// after it.
TEST_F(InputApi, WithoutCamerasAPendingPressIsReleasedAndTheHoverEnds)
{
    GameObject& button = NewTarget("Button");
    AddCamera("Main").hit3D = &button;
    // The result is dropped on purpose: Frame has also emptied the journal, so the comparison
    // below sees the messages of its own frame.
    Frame(50, 50, true);
    m_Cameras.cameras.clear();
    EXPECT_EQ(Frame(50, 50, false), "OnRelease Button\nOnHoverExit Button\n");
}

// Each row sets up one camera with one property changed. The edge rows show that the pixel rect is
// half open: with a rect from 0 to 100, the pointer at 0 is inside, 99.99 is inside and 100 is
// outside, on both axes.
TEST_F(InputApi, WhichCamerasHaveASay)
{
    struct Row
    {
        const char* name;
        bool texture;
        int32_t skipTextureCameras;
        float x;
        float y;
        uint32_t eventMask;
        // Whether the target gets messages at all; the loop turns it into the full text or the
        // empty one.
        bool hovered;
    };
    const Row rows[] = {
        {"an on-screen camera", false, 1, 50, 50, ~0u, true},
        {"a texture camera, skipped by the engine's call", true, 1, 50, 50, ~0u, false},
        {"a texture camera with argument 0", true, 0, 50, 50, ~0u, true},
        {"on the right edge", false, 1, 100, 50, ~0u, false},
        {"on the top edge", false, 1, 50, 100, ~0u, false},
        {"just inside the right and top edges", false, 1, 99.99f, 99.99f, ~0u, true},
        {"on the left and bottom edges", false, 1, 0, 0, ~0u, true},
        {"event mask 0", false, 1, 50, 50, 0u, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Cameras.cameras.clear();
        GameObject& button = NewTarget("Button");
        ScriptedCamera& camera = AddCamera("Main");
        camera.texture = row.texture;
        camera.eventMask = row.eventMask;
        // Both casts answer the same object, and each has a hit slot of its own. A camera that has
        // a say therefore sends the enter and stay pair twice, once for each slot, and a missing
        // slot would halve the expected text.
        camera.hit3D = &button;
        camera.hit2D = &button;
        const std::string messages = Frame(row.x, row.y, false, row.skipTextureCameras);
        EXPECT_EQ(messages, row.hovered ? "OnHoverEnter Button\nOnHoverStay Button\nOnHoverEnter Button\nOnHoverStay Button\n" : "");
        if (row.eventMask == 0)
        {
            // An event mask of 0 must stop the camera before the cast, not merely discard the
            // answer, which is why the query count is checked and not just the messages.
            EXPECT_EQ(m_Cameras.cameras[0].queries, 0);
        }
        // Leaves nothing hovered for the next row. The point (0, 0) still lies inside an on-screen
        // camera's rect, so the hover may survive this frame; the frame after the cameras are
        // cleared is the one that surely ends it.
        Frame(0, 0, false);
        m_Cameras.cameras.clear();
        Frame(0, 0, false);
        behaviour_testing::TakeJournal();
    }
}

// The expected length is (far - near) / |z|, with far - near equal to 100: z 0.5 gives 100 / 0.5 =
// 200, and z 1e-7 gives 1e9, which shows that such a small z is still divided by. A z of exactly 0
// gives infinity. The sign of z must not reach the result.
TEST_F(InputApi, TheRayLengthIsTheClipRangeOverTheDirectionsZ)
{
    struct Row
    {
        const char* name;
        Vector3f direction;
        float distance;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    const Row rows[] = {
        {"along +z", {0, 0, 1}, 100.0f},
        {"along -z: the length stays positive", {0, 0, -1}, 100.0f},
        {"half along z", {0, 0.8660254f, 0.5f}, 200.0f},
        {"dz 0", {1, 0, 0}, infinity},
        {"dz 1e-7 is not about 0 for the float comparison", {1, 0, 1e-7f}, 1.0e9f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Cameras.cameras.clear();
        GameObject& button = NewTarget("Button");
        ScriptedCamera& camera = AddCamera("Main");
        camera.direction = row.direction;
        camera.hit3D = &button;
        EXPECT_EQ(Frame(50, 50, false), "OnHoverEnter Button\nOnHoverStay Button\n");
        // Infinity needs its own branch, since EXPECT_NEAR subtracts the two values and infinity
        // minus infinity is NaN, which fails the comparison. The finite branch scales its
        // tolerance with the length, 0.001 at 100 and 10000 at 1e9, because 0.3 and 100.3 are not
        // exact as floats.
        if (std::isinf(row.distance))
            EXPECT_TRUE(std::isinf(m_Cameras.cameras[0].distance3D)) << m_Cameras.cameras[0].distance3D;
        else
            EXPECT_NEAR(m_Cameras.cameras[0].distance3D, row.distance, row.distance * 1e-5f);
        // Ends the hover on this row's button, so that the next row's first message is
        // OnHoverEnter for its own button and not an exit for this one.
        m_Cameras.cameras.clear();
        Frame(0, 0, false);
    }
}

// Two cameras cover the same pixels and are asked in the order they were added. A hit by the
// second replaces the first one's hit whatever its clear flags are; without a hit, flags 1 and 2
// wipe the earlier result and 3 and 4 leave it.
TEST_F(InputApi, TheLastCameraThatSeesOrClearsDecides)
{
    struct Row
    {
        int32_t clearFlags;
        bool upperHits;
        const char* messages;
    };
    const Row rows[] = {
        {1, false, ""},
        {2, false, ""},
        {3, false, "OnHoverEnter Lower\nOnHoverStay Lower\n"},
        {4, false, "OnHoverEnter Lower\nOnHoverStay Lower\n"},
        {3, true, "OnHoverEnter Upper\nOnHoverStay Upper\n"},
        {1, true, "OnHoverEnter Upper\nOnHoverStay Upper\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.clearFlags) + (row.upperHits ? " hit" : " nothing"));
        m_Cameras.cameras.clear();
        GameObject& lower = NewTarget("Lower");
        GameObject& upper = NewTarget("Upper");
        // The returned reference is used up within this statement, which matters because adding
        // the second camera may move the first record.
        AddCamera("Depth0").hit2D = &lower;
        ScriptedCamera& second = AddCamera("Depth1");
        second.clearFlags = row.clearFlags;
        second.hit2D = row.upperHits ? &upper : nullptr;
        EXPECT_EQ(Frame(50, 50, false), row.messages);
        m_Cameras.cameras.clear();
        Frame(0, 0, false);
        behaviour_testing::TakeJournal();
    }
}

// The press stays tied to the object it began on. A keeps getting OnPressDrag after the pointer
// has moved to B, and the release reaches A alone, without OnReleaseOnTarget, because the object
// under the pointer is no longer the pressed one.
TEST_F(InputApi, APressMovedOntoAnotherObjectIsReleasedOnlyToTheFirst)
{
    GameObject& a = NewTarget("A");
    GameObject& b = NewTarget("B");
    ScriptedCamera& camera = AddCamera("Main");
    camera.hit2D = &a;
    EXPECT_EQ(Frame(10, 10, true), "OnPress A\nOnHoverEnter A\nOnHoverStay A\n");
    m_Cameras.cameras[0].hit2D = &b;
    // Exit comes before enter, so at no point in the message stream are both objects hovered. B
    // gets no OnPress, since the button was already down when the pointer arrived.
    EXPECT_EQ(Frame(60, 60, true), "OnPressDrag A\nOnHoverExit A\nOnHoverEnter B\nOnHoverStay B\n");
    EXPECT_EQ(Frame(60, 60, false), "OnRelease A\nOnHoverStay B\n");
}

// A hit is the pair of object and camera. Moving from one camera's rect to the other changes half
// of the pair, and that is enough for the same button to be left and entered again.
TEST_F(InputApi, TheSameObjectThroughAnotherCameraIsAnotherHit)
{
    GameObject& button = NewTarget("Button");
    AddCamera("Left").hit2D = &button;
    ScriptedCamera& right = AddCamera("Right");
    // The rect is given as x, y, width and height, so it covers 100 to 200 on x. The pointer at
    // 150 is in this camera alone, the one at 50 in the left camera alone.
    right.rect = Rectf(100.0f, 0.0f, 100.0f, 100.0f);
    right.hit2D = &button;
    EXPECT_EQ(Frame(50, 50, false), "OnHoverEnter Button\nOnHoverStay Button\n");
    EXPECT_EQ(Frame(150, 50, false), "OnHoverExit Button\nOnHoverEnter Button\nOnHoverStay Button\n");
}

// The pointer stays at (50, 50) and the camera keeps answering the button, so the exit can come
// from nothing but the SetMouseMoved call. The frame after it looks again and enters the button
// anew.
TEST_F(InputApi, AfterSetMouseMovedTheNextFrameSeesNothing)
{
    GameObject& button = NewTarget("Button");
    AddCamera("Main").hit2D = &button;
    Frame(50, 50, false);
    KorvaEngine_SendMouseEvents_SetMouseMoved(nullptr);
    EXPECT_EQ(Frame(50, 50, false), "OnHoverExit Button\n");
    // Only the one frame.
    EXPECT_EQ(Frame(50, 50, false), "OnHoverEnter Button\nOnHoverStay Button\n");
}

// Covers an object destroyed between two frames while it is both hovered and pressed. The expected
// text is empty in both frames, so the hover ends without an OnHoverExit as well.
TEST_F(InputApi, ADestroyedTargetIsNoLongerAHit)
{
    GameObject& button = NewTarget("Button");
    AddCamera("Main").hit2D = &button;
    Frame(50, 50, true);
    // The scripted answer is cleared before the object is destroyed; otherwise the next cast would
    // hand the binding a dangling pointer.
    m_Cameras.cameras[0].hit2D = nullptr;
    DestroyObjectHighLevel(&button);
    // The recorded press is gone for the messages: no drag, no release.
    EXPECT_EQ(Frame(50, 50, true), "");
    EXPECT_EQ(Frame(50, 50, false), "");
}

// The GUI element a layer hits stands as the target's transform: the messages go
// to the element's game object.
TEST_F(InputApi, TheGUISlotIsDecidedByTheLastCameraWithALayer)
{
    // Says what the second camera brings. Having no layer and having a layer that hits nothing are
    // separate cases, because the first keeps the earlier GUI hit and the second removes it.
    enum Later
    {
        kNoLaterCamera,
        kLaterWithoutLayer,
        kLaterLayerHittingNothing,
        kLaterLayerHittingOther,
    };
    struct Row
    {
        const char* name;
        uint32_t eventMask;
        Later later;
        const char* messages;
    };
    // The GUI slot's messages come before the collider slot's, which fixes the order Label, Button
    // in the first row. The other rows use event mask 0 on the first camera to silence its
    // collider hit, so what remains is the GUI slot.
    const Row rows[] = {
        {"one camera: the GUI hit and the collider hit", ~0u, kNoLaterCamera,
         "OnHoverEnter Label\nOnHoverStay Label\nOnHoverEnter Button\nOnHoverStay Button\n"},
        {"event mask 0: the GUI hit, no cast", 0u, kNoLaterCamera, "OnHoverEnter Label\nOnHoverStay Label\n"},
        {"a later camera without a layer keeps slot 0", 0u, kLaterWithoutLayer, "OnHoverEnter Label\nOnHoverStay Label\n"},
        {"a later layer that hits nothing empties slot 0", 0u, kLaterLayerHittingNothing, ""},
        {"a later layer's hit replaces the earlier one", 0u, kLaterLayerHittingOther, "OnHoverEnter Other\nOnHoverStay Other\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Cameras.cameras.clear();
        // The number of recorded points is checked for each row, so points from the row before
        // must not remain.
        m_Cameras.guiPoints.clear();
        GameObject& label = NewTarget("Label");
        GameObject& other = NewTarget("Other");
        GameObject& button = NewTarget("Button");
        AddCamera("First");
        if (row.later != kNoLaterCamera)
            AddCamera("Later");
        // Taken by index once both cameras exist. A reference kept from the first AddCamera could
        // have been invalidated by the second.
        ScriptedCamera& first = m_Cameras.cameras[0];
        first.eventMask = row.eventMask;
        first.hit2D = &button;
        // The element is the label's transform, not its game object, while the expected messages
        // name the game object that owns the transform.
        AddLayer(first, &label.GetTransform());
        if (row.later == kLaterLayerHittingNothing || row.later == kLaterLayerHittingOther)
            AddLayer(m_Cameras.cameras[1], row.later == kLaterLayerHittingOther ? &other.GetTransform() : nullptr);

        EXPECT_EQ(Frame(30, 40, false), row.messages);
        // One hit test is expected for each layer present: two when the later camera has one,
        // otherwise one. The count also holds for a first camera with event mask 0, so the mask
        // stops its collider casts but not its layer's hit test.
        const size_t layers = row.later == kLaterLayerHittingNothing || row.later == kLaterLayerHittingOther ? 2 : 1;
        ASSERT_EQ(m_Cameras.guiPoints.size(), layers);
        for (const Vector2f& point : m_Cameras.guiPoints)
            EXPECT_EQ(point, Vector2f(30, 40));
        if (row.eventMask == 0)
        {
            EXPECT_EQ(first.queries, 0);
        }
        m_Cameras.cameras.clear();
        Frame(0, 0, false);
        behaviour_testing::TakeJournal();
    }
}

// The GUI slot and the collider slot each remember their own press. One click is therefore a press
// on Label and on Button at once, and each is dragged and released according to what its own slot
// sees later.
TEST_F(InputApi, GUIAndColliderPressesAreReleasedEachInItsOwnSlot)
{
    GameObject& label = NewTarget("Label");
    GameObject& button = NewTarget("Button");
    ScriptedCamera& camera = AddCamera("Main");
    camera.hit2D = &button;
    AddLayer(camera, &label.GetTransform());
    EXPECT_EQ(Frame(50, 50, true),
              "OnPress Label\nOnHoverEnter Label\nOnHoverStay Label\nOnPress Button\nOnHoverEnter Button\nOnHoverStay Button\n");
    // The pointer leaves the element but stays on the collider.
    m_Cameras.cameras[0].guiHit = nullptr;
    EXPECT_EQ(Frame(60, 60, true), "OnPressDrag Label\nOnHoverExit Label\nOnPressDrag Button\nOnHoverStay Button\n");
    // Label lost the pointer in the previous frame, so its release comes without
    // OnReleaseOnTarget. Button is still under the pointer and gets both messages.
    EXPECT_EQ(Frame(60, 60, false), "OnRelease Label\nOnReleaseOnTarget Button\nOnRelease Button\nOnHoverStay Button\n");
    // A further frame with the button up shows that both recorded presses were cleared by the
    // release.
    EXPECT_EQ(Frame(60, 60, false), "OnHoverStay Button\n");
}

// ---- preferences ------------------------------------------------------------------------

TEST_F(InputApi, SetIntRaisesWhenTheStoreRefusesAndGetIntDefaultsToZero)
{
    auto* key = reinterpret_cast<System_String*>(behaviour_testing::ManagedText("volume"));
    // An empty class name means that nothing was raised. The same call with the same arguments
    // then raises once the shell answers false, so the refusal is the sole cause.
    EXPECT_EQ(RaisedBy([&] { KorvaEngine_PlayerPrefs_SetInt(key, 3, nullptr); }).className, "");
    m_Shell.storeSucceeds = false;
    const behaviour_testing::RaisedException refused = RaisedBy([&] { KorvaEngine_PlayerPrefs_SetInt(key, 3, nullptr); });
    EXPECT_EQ(refused.className, "PreferencesWriteException");
    EXPECT_EQ(refused.message, "Could not store the preference.");
    // The scripted shell echoes the default it is given, so the 0 here is the default the short
    // form fills in, and the 9 below is the caller's own passed through.
    EXPECT_EQ(KorvaEngine_PlayerPrefs_GetInt_String(key, nullptr), 0);
    EXPECT_EQ(KorvaEngine_PlayerPrefs_GetInt_String_Int32(key, 9, nullptr), 9);
}

// ---- the social platform ----------------------------------------------------------------

TarvicClass* SocialClass(const char* namespaze, const char* name)
{
    // Despite its name this finds any class of KorvaEngine.dll, and the rect transform and text
    // tests use it with the plain KorvaEngine namespace too.
    return reinterpret_cast<TarvicClass*>(behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", namespaze, name));
}

// Allocates the object without running a managed constructor, so the caller has to call the
// matching ctor function before it relies on defaults. T must be the struct that lays out the
// named class, since the cast is unchecked.
template <typename T> T* NewRecord(const char* name)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(SocialClass("KorvaEngine.SocialPlatforms", name)));
}

System_String* InputText(const char* text)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text));
}

// Two calls must give the same platform object. The records are then read straight after
// construction, so each value is one the constructor wrote: a range from 1 with 10 entries, time
// scope 2, and empty arrays rather than null ones.
TEST_F(InputApi, TheFacadeKeepsOnePlatformAndNewRecordsHoldTheirDefaults)
{
    System_Object* first = KorvaEngine_Social_get_Active(nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(KorvaEngine_Social_get_Active(nullptr), first);

    auto* board = NewRecord<KorvaEngine_SocialPlatforms_Leaderboard>("Leaderboard");
    KorvaEngine_SocialPlatforms_Leaderboard_ctor(board, nullptr);
    const KorvaEngine_SocialPlatforms_Range range = KorvaEngine_SocialPlatforms_Leaderboard_get_range(board, nullptr);
    EXPECT_EQ(range.from, 1);
    EXPECT_EQ(range.count, 10);
    EXPECT_EQ(KorvaEngine_SocialPlatforms_Leaderboard_get_userScope(board, nullptr), 0);
    EXPECT_EQ(KorvaEngine_SocialPlatforms_Leaderboard_get_timeScope(board, nullptr), 2);
    EXPECT_EQ(tarvic::vm::Array::GetLength(KorvaEngine_SocialPlatforms_Leaderboard_get_scores(board, nullptr)), 0u);
    EXPECT_EQ(tarvic::vm::Array::GetLength(KorvaEngine_SocialPlatforms_Leaderboard_GetUserFilter(board, nullptr)), 0u);
    EXPECT_EQ(Utf8(KorvaEngine_SocialPlatforms_Leaderboard_ToString(board, nullptr)),
              "ID: 'unnamed' Title: 'unnamed' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' UserScope: '0' TimeScope: '2' "
              "UserFilter: '0'");

    auto* score = NewRecord<KorvaEngine_SocialPlatforms_Score>("Score");
    KorvaEngine_SocialPlatforms_Score_ctor_String_Int64(score, reinterpret_cast<System_String*>(behaviour_testing::ManagedText("board")), 7,
                                                        nullptr);
    // The caller gives the board and the value 7. The rank of -1, the empty formatted value and
    // the user ID "0" are filled in by the constructor.
    EXPECT_EQ(KorvaEngine_SocialPlatforms_Score_get_rank(score, nullptr), -1);
    EXPECT_EQ(Utf8(KorvaEngine_SocialPlatforms_Score_get_formattedValue(score, nullptr)), "");
    EXPECT_EQ(Utf8(KorvaEngine_SocialPlatforms_Score_get_userID(score, nullptr)), "0");
    EXPECT_EQ(KorvaEngine_SocialPlatforms_Score_get_value(score, nullptr), 7);
}

// The scripted device reports that nobody is signed in. Both calls must then answer their
// callbacks themselves with false, written as 0 by the recorder, and leave the device's report
// counter at 0.
TEST_F(InputApi, UnauthenticatedReportsCallBackFalseWithoutAskingTheEngine)
{
    System_String* board = InputText("board");
    KorvaEngine_Social_ReportScore(7, board, Fixtures_Input_BoolRecorder_Make(InputText("score"), nullptr), nullptr);
    KorvaEngine_Social_ReportProgress(board, 100.0, Fixtures_Input_BoolRecorder_Make(InputText("progress"), nullptr), nullptr);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "score 0\nprogress 0\n");
    EXPECT_EQ(m_GameCenter.reports, 0);
    // A lower bound rather than an exact count: at least two log entries must come out of the two
    // refused reports.
    EXPECT_GE(module_bindings_testing::s_Log.size(), 2u);
}

// The value is high * 2^32 plus the low half read as unsigned. Low -1 with high 0 gives
// 4294967295, which would be -1 if the low half were sign-extended, and high -1 with low 0 gives
// -4294967296.
TEST_F(InputApi, GameCenterRecordsConvertTheirHalvesAndDates)
{
    struct Row
    {
        int32_t low;
        int32_t high;
        int64_t value;
    };
    // 2^32 + 5 is low half 5 and high half 1; the low half counts unsigned.
    const Row rows[] = {{5, 1, (int64_t(1) << 32) + 5}, {-1, 0, 4294967295LL}, {0, -1, int64_t(-4294967296LL)}, {7, 0, 7}};
    for (const Row& row : rows)
    {
        KorvaEngine_SocialPlatforms_GameCenter_GcScoreData data{};
        data.m_Category = InputText("board");
        data.m_ValueLow = row.low;
        data.m_ValueHigh = row.high;
        data.m_Rank = 3;
        KorvaEngine_SocialPlatforms_Score* score = KorvaEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(&data, nullptr);
        EXPECT_EQ(KorvaEngine_SocialPlatforms_Score_get_value(score, nullptr), row.value) << row.low << " " << row.high;
        EXPECT_EQ(KorvaEngine_SocialPlatforms_Score_get_rank(score, nullptr), 3);
    }
    // Date 0 is 1970-01-01 00:00:00.
    KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData achievement{};
    achievement.m_Identifier = InputText("first");
    // Set to 2 and not 1, so that the conversion has to treat any non-zero value as true. The
    // hidden flag stays at the zero of the initialiser and must come out false.
    achievement.m_Completed = 2;
    KorvaEngine_SocialPlatforms_Achievement* converted =
        KorvaEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement(&achievement, nullptr);
    // Ticks are 100 nanoseconds counted from the start of year 1. The 719162 days up to 1970, at
    // 864000000000 ticks a day, make exactly this number, so a date of 0 seconds adds nothing to
    // it.
    EXPECT_EQ(KorvaEngine_SocialPlatforms_Achievement_get_lastReportedDate(converted, nullptr).ticks, 621355968000000000LL);
    EXPECT_TRUE(KorvaEngine_SocialPlatforms_Achievement_get_completed(converted, nullptr));
    EXPECT_FALSE(KorvaEngine_SocialPlatforms_Achievement_get_hidden(converted, nullptr));
}

// Clearing at an unchanged size is expected to keep the array and its elements, while another size
// makes a new array. The statics are read directly because the test compares the identity of the
// array, not just its contents.
TEST_F(InputApi, TheFriendAndUserArraysKeepTheirElementsAtTheSameSizeAndRefuseOutsideIndices)
{
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_StaticFields>(
        SocialClass("KorvaEngine.SocialPlatforms.GameCenter", "GameCenterPlatform"));
    KorvaEngine_SocialPlatforms_GameCenter_GcUserProfileData friendData{};
    friendData.userName = InputText("Ann");
    friendData.userID = InputText("A:1");
    friendData.isFriend = 1;
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(2, nullptr);
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriends(friendData, 0, nullptr);
    TarvicArray* friends = statics->s_friends;
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(2, nullptr);
    // After the second clear with the same size the pointer is unchanged, and element 0 below
    // still holds the profile set before it. Code that calls ClearFriends therefore can't count on
    // empty slots.
    EXPECT_EQ(statics->s_friends, friends);
    auto* kept =
        *reinterpret_cast<KorvaEngine_SocialPlatforms_UserProfile**>(tarvic::vm::Array::GetElementAddress(friends, sizeof(void*), 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Utf8(KorvaEngine_SocialPlatforms_UserProfile_get_userName(kept, nullptr)), "Ann");
    EXPECT_EQ(KorvaEngine_SocialPlatforms_UserProfile_get_state(kept, nullptr), 3);
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(3, nullptr);
    EXPECT_NE(statics->s_friends, friends);

    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearUsers(1, nullptr);
    module_bindings_testing::s_Log.clear();
    // With one user the sole valid index is 0, so -1 and 1 lie just outside on either side. Each
    // is tried with a profile and with an image.
    for (int32_t number : {-1, 1})
    {
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUser(friendData, number, nullptr);
        KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUserImage(nullptr, number, nullptr);
    }
    EXPECT_EQ(*reinterpret_cast<void**>(tarvic::vm::Array::GetElementAddress(statics->s_users, sizeof(void*), 0)), nullptr);
    // Four refused calls leave six entries, so some of them log more than one line. A change in
    // the wording or number of the messages shows up here.
    EXPECT_EQ(module_bindings_testing::s_Log.size(), 6u);
}

// Building the profile creates a native texture, so the texture service has to be in place while
// the constructor runs. It is removed before the first ASSERT, because a failed ASSERT leaves the
// test at once and would otherwise leave the service installed for later tests.
TEST_F(InputApi, ANewUserProfileHoldsA32By32DataTexture)
{
    SetTextureServices(&GetTexturePage());
    auto* profile = NewRecord<KorvaEngine_SocialPlatforms_UserProfile>("UserProfile");
    KorvaEngine_SocialPlatforms_UserProfile_ctor_0(profile, nullptr);
    SetTextureServices(nullptr);
    ASSERT_NE(profile->m_Image, nullptr);
    Object* image = GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(profile->m_Image));
    ASSERT_NE(image, nullptr) << "the image has its native texture";
    // The cast gives null if the native object behind the image is of another class, so the next
    // check tests the type as well as the presence.
    const auto* texture = dynamic_cast<const Texture2D*>(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 32);
    EXPECT_EQ(texture->GetDataHeight(), 32);
    EXPECT_EQ(texture->GetTexelSize(), Vector2f(1.0f / 32.0f, 1.0f / 32.0f));
    // The constructor made this texture, so it is not listed in m_Owned and the test has to
    // destroy it itself.
    DestroyObjectHighLevel(image);
}

// ---- the on-screen keyboard -------------------------------------------------------------

TEST_F(InputApi, TheKeyboardIsSupportedOnItsPlatformCodesOnly)
{
    struct Row
    {
        int32_t platform;
        bool supported;
    };
    const Row rows[] = {{8, true},   {11, true},  {23, true},  {26, true},  {30, true},  {31, true},  {9, false},
                        {10, false}, {18, false}, {19, false}, {20, false}, {21, false}, {22, false}, {24, false},
                        {25, false}, {27, false}, {28, false}, {29, false}, {0, false},  {-1, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.platform);
        // The binding reads this through the wrapped GetRuntimePlatform, so the change takes
        // effect on the next call. The check below is an EXPECT, which doesn't leave the test on
        // failure, and the code 8 is restored after the loop.
        s_RuntimePlatform = row.platform;
        EXPECT_EQ(KorvaEngine_TouchScreenKeyboard_get_isSupported(nullptr), row.supported);
    }
    s_RuntimePlatform = 8;
}

// Three open forms of different length go to one shell call, and its recorded strings show which
// arguments were filled in. The rest follows one keyboard past its finalizer, where the scripted
// shell would still say true to each query.
TEST_F(InputApi, TheOpenFormsFillTheMissingArgumentsAndAGoneKeyboardAnswersEmpty)
{
    System_String* text = InputText("hi");
    KorvaEngine_TouchScreenKeyboard* four =
        KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(text, 3, true, true, nullptr);
    KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean(text, 0, false, true, true, nullptr);
    KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean_Boolean_String(
        text, 1, true, false, false, true, InputText("name"), nullptr);
    // In the first string the flags 1100 are the two given ones followed by secure and alert
    // defaulted to false. The second form also gives secure, so just alert is filled in: 0110. The
    // last form passes everything, hence 1001 and a placeholder.
    EXPECT_EQ(m_GameCenter.keyboards, (std::vector<std::string>{"hi 3 1100 []", "hi 0 0110 []", "hi 1 1001 [name]"}));
    // The shell's answers while it lives, the empty ones once it is gone.
    EXPECT_EQ(Utf8(KorvaEngine_TouchScreenKeyboard_get_text(four, nullptr)), "hi");
    EXPECT_TRUE(KorvaEngine_TouchScreenKeyboard_get_active(four, nullptr));
    KorvaEngine_TouchScreenKeyboard_Finalize(four, nullptr);
    EXPECT_EQ(Utf8(KorvaEngine_TouchScreenKeyboard_get_text(four, nullptr)), "");
    EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_active(four, nullptr));
    EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_done(four, nullptr));
    EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_wasCanceled(four, nullptr));
    // Setters on a finalized keyboard must do nothing, and a second finalizer call must be
    // harmless. The text read afterwards is still empty and not "hi".
    KorvaEngine_TouchScreenKeyboard_set_text(four, text, nullptr);
    KorvaEngine_TouchScreenKeyboard_set_active(four, true, nullptr);
    KorvaEngine_TouchScreenKeyboard_Finalize(four, nullptr);
    EXPECT_EQ(Utf8(KorvaEngine_TouchScreenKeyboard_get_text(four, nullptr)), "");
    // A negative layout is refused before the shell is asked.
    EXPECT_EQ(
        RaisedBy([&]
                 { KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(text, -1, false, false, nullptr); })
            .className,
        "OverflowException");
    // The count is still the three from the earlier opens, which shows that the layout of -1
    // raised before any keyboard was created.
    EXPECT_EQ(m_GameCenter.keyboards.size(), 3u);
}

// Every text-editing state shares the empty style but gets a content of its
// own, so one state's text never shows in another; only the alternate cursor
// starts at -1.
TEST_F(InputApi, ATextEditingStateStartsWithTheEmptyStyleAContentOfItsOwnAndNoAlternateCursor)
{
    TarvicClass* stateClass = SocialClass("KorvaEngine", "TextEditingState");
    ASSERT_NE(stateClass, nullptr);
    // Object::New runs no constructor, which gives the test the chance to put stale values into
    // the first object. The second stays as allocated and serves to compare what two states share.
    auto* first = reinterpret_cast<KorvaEngine_TextEditingState*>(tarvic::vm::Object::New(stateClass));
    auto* second = reinterpret_cast<KorvaEngine_TextEditingState*>(tarvic::vm::Object::New(stateClass));
    // What a reused object would carry over: the constructor must set each.
    first->alternateCursorIndex = 5;
    first->controlID = 3;
    first->multiline = true;
    KorvaEngine_TextEditingState_ctor(first, nullptr);
    KorvaEngine_TextEditingState_ctor(second, nullptr);

    KorvaEngine_GUIStyle* none = KorvaEngine_GUIStyle_get_none(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(first->style, none);
    EXPECT_EQ(second->style, none);
    ASSERT_NE(first->content, nullptr);
    // Two states must differ in their content and neither may use the shared empty one, since
    // editing the text of a shared content would change it for the others.
    EXPECT_NE(first->content, second->content);
    EXPECT_NE(first->content, KorvaEngine_GUIContent_get_none(nullptr));
    EXPECT_EQ(Utf8(first->content->m_Text), "");
    EXPECT_EQ(first->content->m_Image, nullptr);
    EXPECT_EQ(first->keyboardOnScreen, nullptr);

    struct Row
    {
        const char* field;
        // One integer type for booleans, numbers and positions alike. The two vectors are turned
        // into a "not zero" flag first, because a plain conversion would cut an offset such as 0.5
        // down to 0 and hide it.
        int64_t value;
        int64_t expected;
    };
    const Row rows[] = {
        {"controlID", first->controlID, 0},
        {"multiline", first->multiline, 0},
        {"hasHorizontalCursorPos", first->hasHorizontalCursorPos, 0},
        {"isPasswordField", first->isPasswordField, 0},
        {"scrollOffset", int64_t(first->scrollOffset.x != 0.0f || first->scrollOffset.y != 0.0f), 0},
        {"graphicalCursorPos", int64_t(first->graphicalCursorPos.x != 0.0f || first->graphicalCursorPos.y != 0.0f), 0},
        {"cursorCharacter", first->cursorCharacter, 0},
        {"cursorIndex", first->cursorIndex, 0},
        {"selectCharacter", first->selectCharacter, 0},
        {"alternateCursorIndex", first->alternateCursorIndex, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.field;
}

// ---- sprites ----------------------------------------------------------------------------

class ScriptedSprites final : public MeshServices
{
public:
    // The getters ignore which sprite they are given. Their numbers differ from one component to
    // the next wherever a test reads one of several, so a swapped component gives a wrong value
    // rather than an equal one.
    SpriteRenderDataInfo SpriteGetRenderData(Object&) override { return renderData; }
    Rectf SpriteGetRect(Object&) override { return Rectf(8.0f, 16.0f, 32.0f, 64.0f); }
    SpriteVector4 SpriteGetBorder(Object&) override { return border; }
    SpriteVector4 GetSpriteInnerUV(Object&) override { return {0.1f, 0.2f, 0.8f, 0.9f}; }
    SpriteVector4 GetSpriteOuterUV(Object&) override { return {0.0f, 0.0f, 1.0f, 1.0f}; }
    SpriteVector4 GetSpritePadding(Object&) override { return {1.0f, 2.0f, 3.0f, 4.0f}; }
    ColorRGBAf SpriteRendererGetColor(Object&) override { return color; }
    // Stores the colour unchanged, so a clamp anywhere on the way through the binding would be
    // visible in what comes back.
    void SpriteRendererSetColor(Object&, const ColorRGBAf& value) override { color = value; }

    SpriteRenderDataInfo renderData;
    SpriteVector4 border{1.5f, 2.5f, 3.5f, 4.5f};
    ColorRGBAf color;
};

TEST_F(InputApi, TheSpriteMembersHandBackTheEnginesValuesAndATightlyPackedTextureRectRaises)
{
    ScriptedSprites sprites;
    // The service is a local object, so the global pointer to it is cleared at the end of the
    // test, before the object is gone.
    SetMeshServices(&sprites);
    auto* sprite = module_bindings_testing::WrapperAs<KorvaEngine_Sprite>(NewStandIn<ObjectStandIns::Sprite>());
    sprites.renderData.textureRect = Rectf(4.0f, 5.0f, 6.0f, 7.0f);
    struct Row
    {
        const char* name;
        uint32_t packingFlags;
        bool raises;
    };
    // Raising takes both conditions: the packed flag set and the rectangle flag absent. The first
    // row has neither flag and the last has both, and each returns the rect.
    const Row rows[] = {
        {"not packed", 0, false},
        {"packed tightly", SpriteRenderDataInfo::kPacked, true},
        {"packed as rectangles", SpriteRenderDataInfo::kPacked | SpriteRenderDataInfo::kRectanglePacking, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        sprites.renderData.packingFlags = row.packingFlags;
        KorvaEngine_Rect rect{};
        // The assignment happens inside the call that may raise. When it does, rect keeps its
        // zeroes, and that is what the checks below expect for the raising row: 0 instead of 4 for
        // the left edge and instead of 7 for the height.
        const behaviour_testing::RaisedException raised = RaisedBy([&] { rect = KorvaEngine_Sprite_get_textureRect(sprite, nullptr); });
        EXPECT_EQ(raised.className, row.raises ? "KorvaException" : "");
        EXPECT_EQ(rect.m_XMin, row.raises ? 0.0f : 4.0f);
        EXPECT_EQ(rect.m_Height, row.raises ? 0.0f : 7.0f);
    }
    EXPECT_EQ(KorvaEngine_Sprite_get_rect(sprite, nullptr).m_Width, 32.0f);
    EXPECT_EQ(KorvaEngine_Sprite_get_border(sprite, nullptr).w, 4.5f);
    EXPECT_EQ(KorvaEngine_Sprites_DataUtility_GetInnerUV(sprite, nullptr).y, 0.2f);
    EXPECT_EQ(KorvaEngine_Sprites_DataUtility_GetOuterUV(sprite, nullptr).z, 1.0f);
    EXPECT_EQ(KorvaEngine_Sprites_DataUtility_GetPadding(sprite, nullptr).w, 4.0f);
    // The minimum size is the sum of opposite borders: left 1.5 plus right 3.5 gives 5 across,
    // bottom 2.5 plus top 4.5 gives 7 up. Without a border it is 0.
    const KorvaEngine_Vector2 minSize = KorvaEngine_Sprites_DataUtility_GetMinSize(sprite, nullptr);
    EXPECT_EQ(minSize.x, 1.5f + 3.5f);
    EXPECT_EQ(minSize.y, 2.5f + 4.5f);
    sprites.border = SpriteVector4();
    EXPECT_EQ(KorvaEngine_Sprites_DataUtility_GetMinSize(sprite, nullptr).x, 0.0f);

    // The colour comes back as it went, unclamped.
    auto* renderer = module_bindings_testing::WrapperAs<KorvaEngine_SpriteRenderer>(NewStandIn<::SpriteRenderer>());
    const KorvaEngine_Color color{2.5f, -1.0f, 0.25f, 0.75f};
    KorvaEngine_SpriteRenderer_set_color(renderer, color, nullptr);
    const KorvaEngine_Color read = KorvaEngine_SpriteRenderer_get_color(renderer, nullptr);
    // Compares the bytes, so all four components must survive exactly, including 2.5 and -1, which
    // lie outside the usual 0 to 1.
    EXPECT_EQ(std::memcmp(&color, &read, sizeof(color)), 0);
    SetMeshServices(nullptr);
}

// The engine's own page: a script's colour is the sprite renderer's stored
// m_Color, and the stored one is what scripts read.
TEST_F(InputApi, ASpriteRenderersColourIsItsStoredColourThroughTheRendererPage)
{
    // Here the real page is installed in place of the scripted one, so both directions are checked
    // against the component itself: a colour written by the script is read natively, then one
    // written natively is read by the script.
    SetMeshServices(&GetRendererPage());
    ::SpriteRenderer& native = NewStandIn<::SpriteRenderer>();
    auto* renderer = module_bindings_testing::WrapperAs<KorvaEngine_SpriteRenderer>(native);
    EXPECT_EQ(KorvaEngine_SpriteRenderer_get_color(renderer, nullptr).a, 1.0f) << "opaque white when made";
    const KorvaEngine_Color faded{1.0f, 0.5f, 0.25f, 0.0f};
    KorvaEngine_SpriteRenderer_set_color(renderer, faded, nullptr);
    EXPECT_EQ(native.GetColor(), ColorRGBAf(1.0f, 0.5f, 0.25f, 0.0f));
    native.SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    const KorvaEngine_Color read = KorvaEngine_SpriteRenderer_get_color(renderer, nullptr);
    EXPECT_EQ(read.g, 1.0f);
    EXPECT_EQ(read.a, 0.5f);
    SetMeshServices(nullptr);
}

// ---- physics queries --------------------------------------------------------------------

// One collider on layer 2 ahead of every ray; each cast says what it was asked.
class ScriptedPhysics final : public IRaycast, public IPhysics2D
{
public:
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t trigger) override
    {
        // Goes through RaycastTest so that the request is recorded and counted in one place,
        // whichever cast was used. On a miss the hit is left as the caller passed it.
        if (!RaycastTest(ray, maxDistance, layerMask, trigger))
            return false;
        // Three units along the ray. With origin 0 and the normalised direction (0, 0, 1) the
        // point has z 3, equal to the distance; a direction that arrived with length 2 would give
        // 6.
        hit.point = ray.m_Origin + ray.m_Direction * 3.0f;
        hit.distance = 3.0f;
        hit.collider = collider;
        return true;
    }
    bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t trigger) override
    {
        asked = Asked{maxDistance, layerMask, trigger, ray.m_Direction};
        ++casts;
        // Layer 2 is bit 2, value 4. Masks 4 and -1 contain it, while -5 is all bits except that
        // one, so calls with the default mask miss.
        return (layerMask & (1 << 2)) != 0;
    }
    dynamic_array<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, int32_t trigger) override
    {
        dynamic_array<RaycastHit> hits(MemLabel::TempAlloc);
        RaycastHit hit;
        // Yields one hit or none, and a single call adds one to casts, since Raycast does the
        // counting.
        if (Raycast(ray, hit, maxDistance, layerMask, trigger))
            hits.push_back(hit);
        return hits;
    }
    // A non-null marker that says a world exists. There is no real world behind it, and Raycast2D
    // below ignores the parameter.
    Physics2DWorld* GetPhysics2DWorld() override { return reinterpret_cast<Physics2DWorld*>(this); }
    int32_t Raycast2D(Physics2DWorld&, const Vector2f&, const Vector2f&, float distance, int32_t layerMask, RaycastHit2D* results, int32_t,
                      float minDepth, float maxDepth) override
    {
        asked2D = Asked2D{distance, layerMask, minDepth, maxDepth};
        if ((layerMask & (1 << 2)) == 0)
            return 0;
        // The fraction follows the distance asked: 0.25 for a finite cast, and 0.25 * 100000 =
        // 25000 for an infinite one. The binding is expected to pass either on as it is.
        results->fraction = std::isinf(distance) ? 0.25f * 100000.0f : 0.25f;
        results->distance = 2.0f;
        results->collider = collider;
        return 1;
    }

    struct Asked
    {
        float maxDistance = 0.0f;
        int32_t layerMask = 0;
        // Starts at -1, which no row expects, so a cast that never arrived can't be mistaken for
        // one that asked with trigger 0.
        int32_t trigger = -1;
        Vector3f direction;
    };
    struct Asked2D
    {
        float distance = 0.0f;
        int32_t layerMask = 0;
        float minDepth = 0.0f;
        float maxDepth = 0.0f;
    };
    Asked asked;
    Asked2D asked2D;
    int casts = 0;
    Object* collider = nullptr;
};

// Each row calls one overload and compares what reached the scripted physics. The arguments an
// overload leaves out become an infinite distance, mask -5 and trigger 0. Since -5 leaves out the
// collider's layer, the rows with the default mask expect no hit, and those with -1 or 4 expect
// one.
TEST_F(InputApi, ThePhysicsOverloadsAddTheirDefaultsAndAZeroDirectionCastsNothing)
{
    ScriptedPhysics physics;
    SetIRaycast(&physics);
    physics.collider = &NewGameObject("Collider");
    const float infinity = std::numeric_limits<float>::infinity();
    const KorvaEngine_Vector3 origin{0, 0, 0};
    // Of length 2 on purpose, so that the z of 1 checked for each row proves that the direction
    // was normalised on the way, for the ray forms as well.
    const KorvaEngine_Vector3 ahead{0, 0, 2};
    KorvaEngine_Ray ray{};
    KorvaEngine_Ray_ctor(&ray, origin, ahead, nullptr);
    KorvaEngine_RaycastHit hit{};
    struct Row
    {
        const char* name;
        // The lambdas capture the locals by reference and run later in the loop, so the record
        // they write is the same hit that the loop resets first.
        std::function<bool()> cast;
        float maxDistance;
        int32_t layerMask;
        int32_t trigger;
        bool hits;
    };
    const Row rows[] = {
        {"origin, direction", [&] { return KorvaEngine_Physics_Raycast_Vector3_Vector3(origin, ahead, nullptr); }, infinity, -5, 0, false},
        {"with a distance", [&] { return KorvaEngine_Physics_Raycast_Vector3_Vector3_Single(origin, ahead, 7.0f, nullptr); }, 7.0f, -5, 0,
         false},
        {"mask -1 takes layer 2",
         [&] { return KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32(origin, ahead, 7.0f, -1, nullptr); }, 7.0f, -1, 0, true},
        {"every argument",
         [&]
         { return KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32_QueryTriggerInteraction(origin, ahead, 7.0f, 4, 2, nullptr); },
         7.0f, 4, 2, true},
        {"a record", [&] { return KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef(origin, ahead, &hit, nullptr); }, infinity, -5,
         0, false},
        {"a record with mask and trigger",
         [&]
         {
             return KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32_QueryTriggerInteraction(origin, ahead, &hit,
                                                                                                                   5.0f, -1, 1, nullptr);
         },
         5.0f, -1, 1, true},
        {"a ray", [&] { return KorvaEngine_Physics_Raycast_Ray(ray, nullptr); }, infinity, -5, 0, false},
        {"a ray with a mask", [&] { return KorvaEngine_Physics_Raycast_Ray_Single_Int32(ray, 9.0f, 4, nullptr); }, 9.0f, 4, 0, true},
        {"a ray and a record", [&] { return KorvaEngine_Physics_Raycast_Ray_RaycastHitRef_Single_Int32(ray, &hit, 9.0f, -1, nullptr); },
         9.0f, -1, 0, true},
        {"all", [&] { return tarvic::vm::Array::GetLength(KorvaEngine_Physics_RaycastAll_Vector3_Vector3(origin, ahead, nullptr)) == 1; },
         infinity, -5, 0, false},
        {"all of a ray with mask -1",
         [&] { return tarvic::vm::Array::GetLength(KorvaEngine_Physics_RaycastAll_Ray_Single_Int32(ray, 4.0f, -1, nullptr)) == 1; }, 4.0f,
         -1, 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        hit = KorvaEngine_RaycastHit{};
        // Clearing the record of the last request keeps one row from passing on the values left by
        // the row before.
        physics.asked = ScriptedPhysics::Asked{};
        EXPECT_EQ(row.cast(), row.hits);
        EXPECT_EQ(physics.asked.maxDistance, row.maxDistance);
        EXPECT_EQ(physics.asked.layerMask, row.layerMask);
        EXPECT_EQ(physics.asked.trigger, row.trigger);
        EXPECT_EQ(physics.asked.direction.z, 1.0f) << "the direction arrives normalised";
    }
    // The record's getters read what the cast wrote.
    ASSERT_TRUE(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32(origin, ahead, &hit, 5.0f, -1, nullptr));
    EXPECT_EQ(KorvaEngine_RaycastHit_get_point(&hit, nullptr).z, 3.0f);
    EXPECT_EQ(KorvaEngine_RaycastHit_get_distance(&hit, nullptr), 3.0f);
    ASSERT_NE(ScriptingWrapperFor(physics.collider), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(KorvaEngine_RaycastHit_get_collider(&hit, nullptr)),
              reinterpret_cast<void*>(ScriptingWrapperFor(physics.collider)));

    // A zero direction reaches no cast: false, the record untouched, no hits.
    const int before = physics.casts;
    const KorvaEngine_Vector3 none{0, 0, 0};
    hit = KorvaEngine_RaycastHit{};
    EXPECT_FALSE(KorvaEngine_Physics_Raycast_Vector3_Vector3_Single_Int32(origin, none, 7.0f, -1, nullptr));
    EXPECT_FALSE(KorvaEngine_Physics_Raycast_Vector3_Vector3_RaycastHitRef_Single_Int32(origin, none, &hit, 7.0f, -1, nullptr));
    // The hit was reset just before, so a null collider shows that the refused cast wrote nothing
    // into it.
    EXPECT_EQ(hit.m_Collider, nullptr);
    EXPECT_EQ(tarvic::vm::Array::GetLength(KorvaEngine_Physics_RaycastAll_Vector3_Vector3_Single_Int32(origin, none, 7.0f, -1, nullptr)),
              0u);
    // The results alone could also come from a miss. The unchanged count shows that the casts with
    // a zero direction, including the one for all hits, were stopped before the physics was asked.
    EXPECT_EQ(physics.casts, before);
    SetIRaycast(nullptr);
}

TEST_F(InputApi, The2DOverloadsAddTheirDefaultsAndPassTheDepthRangeAsGiven)
{
    ScriptedPhysics physics;
    SetIPhysics2D(&physics);
    physics.collider = &NewGameObject("Collider");
    const float infinity = std::numeric_limits<float>::infinity();
    const KorvaEngine_Vector2 origin{0, 0};
    const KorvaEngine_Vector2 right{1, 0};
    struct Row
    {
        const char* name;
        std::function<KorvaEngine_RaycastHit2D()> cast;
        // Filled in the order distance, layer mask, minimum depth, maximum depth. Left-out depths
        // are expected as minus and plus infinity, which compare equal to themselves, so EXPECT_EQ
        // works on them.
        ScriptedPhysics::Asked2D asked;
        float fraction;
    };
    const Row rows[] = {
        {"origin, direction: an infinite cast's fraction comes scaled",
         [&] { return KorvaEngine_Physics2D_Raycast_Vector2_Vector2(origin, right, nullptr); },
         {infinity, -5, -infinity, infinity},
         0.0f},
        {"mask -1 takes layer 2 and an infinite cast's fraction comes scaled",
         [&] { return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32(origin, right, infinity, -1, nullptr); },
         {infinity, -1, -infinity, infinity},
         25000.0f},
        {"a minimum depth",
         [&] { return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single(origin, right, 4.0f, -1, 1.0f, nullptr); },
         {4.0f, -1, 1.0f, infinity},
         0.25f},
        {"a reversed depth range goes to the front end as given",
         [&] {
             // The minimum 5 lies above the maximum -5. The binding must neither swap nor refuse
             // them, so the scripted physics has to see the same two numbers in the same order.
             return KorvaEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32_Single_Single(origin, right, 4.0f, -1, 5.0f, -5.0f, nullptr);
         },
         {4.0f, -1, 5.0f, -5.0f},
         0.25f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        KorvaEngine_RaycastHit2D hit = row.cast();
        EXPECT_EQ(physics.asked2D.distance, row.asked.distance);
        EXPECT_EQ(physics.asked2D.layerMask, row.asked.layerMask);
        EXPECT_EQ(physics.asked2D.minDepth, row.asked.minDepth);
        EXPECT_EQ(physics.asked2D.maxDepth, row.asked.maxDepth);
        // An expected fraction of 0 stands for no hit, as in the row with mask -5, and the
        // collider check below is derived from it. A row with a real hit therefore needs a
        // fraction other than 0.
        EXPECT_EQ(KorvaEngine_RaycastHit2D_get_fraction(&hit, nullptr), row.fraction);
        EXPECT_EQ(KorvaEngine_RaycastHit2D_get_collider(&hit, nullptr) != nullptr, row.fraction != 0.0f)
            << "no hit leaves the collider null";
    }
    SetIPhysics2D(nullptr);
}

// ---- rect transforms --------------------------------------------------------------------

class InputRectTransforms : public InputApi
{
protected:
    KorvaEngine_RectTransform* NewRect(const char* name)
    {
        // Builds the game object by hand instead of with NewGameObject, whose objects already come
        // with a transform, as the GUI tests show by asking for it. Here the rect transform takes
        // that place. Its ID is recorded at once so that TearDown destroys it.
        auto& gameObject = static_cast<GameObject&>(
            *CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Owned.push_back(gameObject.GetInstanceID());
        gameObject.ResetToDefaults();
        gameObject.SetName(name);
        gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        auto& rectTransform = static_cast<UI::RectTransform&>(
            *CreateObjectFromClassRecord(&UI::RectTransform::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(rectTransform);
        rectTransform.ResetToDefaults();
        rectTransform.ResetAndNotify();
        rectTransform.AwakeAfterLoad(kInstantiateOrCreateFromCode);
        gameObject.Activate();
        auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&rectTransform));
        // Sets each of the five values that Layout prints, so the tests don't lean on the class
        // defaults: anchors and pivot in the middle, 100 by 50, at position 0. That places the
        // corners at -50 and 50 across and at -25 and 25 up.
        KorvaEngine_RectTransform_set_anchorMin(rect, {0.5f, 0.5f}, nullptr);
        KorvaEngine_RectTransform_set_anchorMax(rect, {0.5f, 0.5f}, nullptr);
        KorvaEngine_RectTransform_set_pivot(rect, {0.5f, 0.5f}, nullptr);
        KorvaEngine_RectTransform_set_sizeDelta(rect, {100.0f, 50.0f}, nullptr);
        KorvaEngine_RectTransform_set_anchoredPosition(rect, {0.0f, 0.0f}, nullptr);
        return rect;
    }

    // Turns the layout into text for comparing before and after. std::to_string keeps six
    // decimals, so rounding noise disappears: 1 - 0.9f is about 0.10000002 and prints as 0.100000,
    // the same as 0.1.
    static std::string Layout(KorvaEngine_RectTransform* rect)
    {
        const KorvaEngine_Vector2 values[] = {
            KorvaEngine_RectTransform_get_anchorMin(rect, nullptr), KorvaEngine_RectTransform_get_anchorMax(rect, nullptr),
            KorvaEngine_RectTransform_get_pivot(rect, nullptr), KorvaEngine_RectTransform_get_sizeDelta(rect, nullptr),
            KorvaEngine_RectTransform_get_anchoredPosition(rect, nullptr)};
        std::string text;
        for (const KorvaEngine_Vector2& value : values)
            text += "(" + std::to_string(value.x) + "," + std::to_string(value.y) + ")";
        return text;
    }

    TarvicArray* Corners(uint32_t length) { return tarvic::vm::Array::New(SocialClass("KorvaEngine", "Vector3"), length); }
};

TEST_F(InputRectTransforms, TheLocalCornersGoRoundFromTheLowerLeftAndShortArraysAreRefused)
{
    KorvaEngine_RectTransform* rect = NewRect("Panel");
    TarvicArray* corners = Corners(4);
    KorvaEngine_RectTransform_FillLocalCorners(rect, corners, nullptr);
    // With the pivot in the middle of 100 by 50 the order is lower left, upper left, upper right,
    // lower right.
    const float expected[4][2] = {{-50, -25}, {-50, 25}, {50, 25}, {50, -25}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const auto* corner =
            reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetElementAddress(corners, sizeof(KorvaEngine_Vector3), i));
        EXPECT_EQ(corner->x, expected[i][0]) << i;
        EXPECT_EQ(corner->y, expected[i][1]) << i;
        EXPECT_EQ(corner->z, 0.0f) << i;
    }
    module_bindings_testing::s_Log.clear();
    TarvicArray* shortArray = Corners(3);
    KorvaEngine_RectTransform_FillLocalCorners(rect, shortArray, nullptr);
    KorvaEngine_RectTransform_FillWorldCorners(rect, shortArray, nullptr);
    KorvaEngine_RectTransform_FillWorldCorners(rect, nullptr, nullptr);
    // Two short arrays and one null give three entries, one for each refused call, with no
    // exception raised.
    EXPECT_EQ(module_bindings_testing::s_Log.size(), 3u);
    // The first element would be -50 if the corners had been written as far as the array goes. It
    // is still 0, so a short array is refused before the first write.
    const auto* untouched =
        reinterpret_cast<KorvaEngine_Vector3*>(tarvic::vm::Array::GetElementAddress(shortArray, sizeof(KorvaEngine_Vector3), 0));
    EXPECT_EQ(untouched->x, 0.0f);
}

TEST_F(InputRectTransforms, CornerOffsetsEdgesSizesAndFlips)
{
    KorvaEngine_RectTransform* rect = NewRect("Panel");
    const std::string start = Layout(rect);
    KorvaEngine_RectTransform_set_minCornerOffset(rect, KorvaEngine_RectTransform_get_minCornerOffset(rect, nullptr), nullptr);
    KorvaEngine_RectTransform_set_maxCornerOffset(rect, KorvaEngine_RectTransform_get_maxCornerOffset(rect, nullptr), nullptr);
    EXPECT_EQ(Layout(rect), start) << "a corner set to where it is changes nothing";

    // The lower-left corner moved by (-10, -4): the size grows by that much,
    // the centre moves half of it.
    KorvaEngine_RectTransform_set_minCornerOffset(rect, {-60.0f, -29.0f}, nullptr);
    // The lower-left corner starts at -50 and goes to -60 while the upper-right one stays at 50.
    // The width becomes 50 - (-60) = 110, and the pivot in the middle sits at (-60 + 50) / 2 = -5.
    EXPECT_EQ(KorvaEngine_RectTransform_get_sizeDelta(rect, nullptr).x, 110.0f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchoredPosition(rect, nullptr).x, -5.0f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_maxCornerOffset(rect, nullptr).x, 50.0f) << "the other corner stays";

    // One row for each edge number. From the expected values, 0 and 1 lie at the low and high end
    // of the x axis, 2 at the high end of y and 3 at its low end; the anchor goes to that end.
    struct Edge
    {
        int32_t edge;
        int axis;
        float anchor;
        float anchored;
    };
    // Inset 10, size 40, pivot 0.5 on both axes.
    for (const Edge& row : {Edge{0, 0, 0.0f, 30.0f}, Edge{1, 0, 1.0f, -30.0f}, Edge{2, 1, 1.0f, -30.0f}, Edge{3, 1, 0.0f, 30.0f}})
    {
        SCOPED_TRACE(row.edge);
        KorvaEngine_RectTransform* placed = NewRect("Placed");
        // The pivot lies half the size past the inset: 10 + 40 * 0.5 = 30 from the edge. It counts
        // positive from a low edge and negative from a high one, which gives -30 there.
        KorvaEngine_RectTransform_PlaceAtParentEdge(placed, row.edge, 10.0f, 40.0f, nullptr);
        const KorvaEngine_Vector2 anchorMin = KorvaEngine_RectTransform_get_anchorMin(placed, nullptr);
        const KorvaEngine_Vector2 anchorMax = KorvaEngine_RectTransform_get_anchorMax(placed, nullptr);
        const KorvaEngine_Vector2 size = KorvaEngine_RectTransform_get_sizeDelta(placed, nullptr);
        const KorvaEngine_Vector2 anchored = KorvaEngine_RectTransform_get_anchoredPosition(placed, nullptr);
        EXPECT_EQ(row.axis == 0 ? anchorMin.x : anchorMin.y, row.anchor);
        EXPECT_EQ(row.axis == 0 ? anchorMax.x : anchorMax.y, row.anchor);
        EXPECT_EQ(row.axis == 0 ? size.x : size.y, 40.0f);
        EXPECT_EQ(row.axis == 0 ? anchored.x : anchored.y, row.anchored);
        EXPECT_EQ(row.axis == 0 ? anchorMin.y : anchorMin.x, 0.5f) << "the other axis stays";
    }

    // Without a rect transform parent the size is the size delta.
    KorvaEngine_RectTransform* sized = NewRect("Sized");
    // Spreads the anchors from 0.5 to 1 on x, so that a parent's width would take part in the
    // size. There is no such parent, and the delta comes out as the full 70.
    KorvaEngine_RectTransform_set_anchorMax(sized, {1.0f, 0.5f}, nullptr);
    KorvaEngine_RectTransform_SetSizeKeepingAnchors(sized, 0, 70.0f, nullptr);
    EXPECT_EQ(KorvaEngine_RectTransform_get_sizeDelta(sized, nullptr).x, 70.0f);
    // The axis is an index into x and y, so 2 is the first value that must be refused.
    EXPECT_EQ(RaisedBy([&] { KorvaEngine_RectTransform_SetSizeKeepingAnchors(sized, 2, 70.0f, nullptr); }).className,
              "IndexOutOfRangeException");

    // Mirrored twice: back where it was; swapped: the axes trade places.
    KorvaEngine_RectTransform* flipped = NewRect("Flipped");
    KorvaEngine_RectTransform_set_anchorMin(flipped, {0.1f, 0.2f}, nullptr);
    KorvaEngine_RectTransform_set_anchorMax(flipped, {0.25f, 0.9f}, nullptr);
    KorvaEngine_RectTransform_set_pivot(flipped, {0.25f, 0.75f}, nullptr);
    KorvaEngine_RectTransform_set_anchoredPosition(flipped, {7.0f, -3.0f}, nullptr);
    const std::string before = Layout(flipped);
    // Mirroring x maps each anchor to 1 minus itself and swaps the two, so that the minimum stays
    // below the maximum: 0.1 and 0.25 become 0.75 and 0.9. The pivot goes from 0.25 to 0.75 and
    // the position from 7 to -7.
    KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(flipped, 0, false, true, nullptr);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchorMin(flipped, nullptr).x, 0.75f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchorMax(flipped, nullptr).x, 0.9f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchoredPosition(flipped, nullptr).x, -7.0f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_pivot(flipped, nullptr).x, 0.75f);
    KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(flipped, 0, false, true, nullptr);
    EXPECT_EQ(Layout(flipped), before);
    // With the third argument true the pivot still flips, 0.75 to 0.25, but the position stays.
    // The anchors stay as well: the swap below finds 0.2 as the old lower y anchor, where a
    // mirrored one would be 1 - 0.9 = 0.1.
    KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(flipped, 1, true, false, nullptr);
    EXPECT_EQ(KorvaEngine_RectTransform_get_pivot(flipped, nullptr).y, 0.25f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchoredPosition(flipped, nullptr).y, -3.0f) << "the position kept";
    // Each x takes the old y: the anchor 0.2, the position -3 and the size 50 out of 100 by 50.
    KorvaEngine_RectTransformUtility_SwapLayoutAxes(flipped, false, false, nullptr);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchorMin(flipped, nullptr).x, 0.2f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_anchoredPosition(flipped, nullptr).x, -3.0f);
    EXPECT_EQ(KorvaEngine_RectTransform_get_sizeDelta(flipped, nullptr).x, 50.0f);
    // There is nothing to compare here. A null rect transform must simply be accepted, since an
    // exception would fail the test.
    KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(nullptr, 0, false, true, nullptr);
}

// The listeners hang on a static of the class and not on one rect transform, so the test has to
// remove what it adds. The last check, that the static is null again, also guards the tests that
// run after it.
TEST_F(InputRectTransforms, DrivenPropertyListenersAreAddedRemovedAndCalledInOrder)
{
    KorvaEngine_RectTransform* rect = NewRect("Panel");
    KorvaEngine_RectTransform_DrivenPropertiesHandler* first = Fixtures_Input_DrivenJournal_Make(nullptr);
    KorvaEngine_RectTransform_DrivenPropertiesHandler* second = Fixtures_Input_DrivenJournal_Make(nullptr);
    behaviour_testing::TakeJournal();
    KorvaEngine_RectTransform_SendReapplyDrivenProperties(rect, nullptr);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "") << "no listener: nothing happens";
    KorvaEngine_RectTransform_add_reapplyDrivenProperties(first, nullptr);
    KorvaEngine_RectTransform_add_reapplyDrivenProperties(second, nullptr);
    KorvaEngine_RectTransform_SendReapplyDrivenProperties(rect, nullptr);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "driven Panel\ndriven Panel\n");
    // Removing the same listener twice must change nothing the second time. One message is left
    // afterwards, so the second listener is told apart from the first although both write the same
    // text.
    KorvaEngine_RectTransform_remove_reapplyDrivenProperties(first, nullptr);
    KorvaEngine_RectTransform_remove_reapplyDrivenProperties(first, nullptr);
    KorvaEngine_RectTransform_SendReapplyDrivenProperties(rect, nullptr);
    EXPECT_EQ(behaviour_testing::TakeJournal(), "driven Panel\n");
    KorvaEngine_RectTransform_remove_reapplyDrivenProperties(second, nullptr);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_RectTransform_StaticFields>(SocialClass("KorvaEngine", "RectTransform"));
    EXPECT_EQ(statics->drivenPropertiesListeners, nullptr);
}

TEST_F(InputRectTransforms, WithoutACameraTheScreenRayStartsBehindTheCanvas)
{
    // Without a camera the screen point itself becomes the origin's x and y, 100 units in front of
    // the plane z = 0, looking along +z. A rect transform lying in that plane is hit at (3, 4),
    // and as its pivot is at the origin the local point is the same.
    const KorvaEngine_Ray ray = KorvaEngine_RectTransformUtility_RayFromScreenPoint(nullptr, {3.0f, 4.0f}, nullptr);
    EXPECT_EQ(ray.m_Origin.x, 3.0f);
    EXPECT_EQ(ray.m_Origin.y, 4.0f);
    EXPECT_EQ(ray.m_Origin.z, -100.0f);
    EXPECT_EQ(ray.m_Direction.z, 1.0f);
    // A rect transform at the origin facing the screen: the point lands on it.
    KorvaEngine_RectTransform* rect = NewRect("Panel");
    // Starts away from the expected result, so a call that returned true without writing the point
    // would be noticed.
    KorvaEngine_Vector2 local{9.0f, 9.0f};
    EXPECT_TRUE(KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(rect, {3.0f, 4.0f}, nullptr, &local, nullptr));
    EXPECT_NEAR(local.x, 3.0f, 1e-4f);
    EXPECT_NEAR(local.y, 4.0f, 1e-4f);
}

// ---- the text generator -----------------------------------------------------------------

// Counts the layouts and keeps the settings of the last one.
class ScriptedText final : public TextServices
{
public:
    FontGlyphData* GetFontGlyphData(Object&) override { return &glyphs; }
    void PopulateText(TextGeneratorRecord& record, const EngineString&, FontGlyphData*, ColorRGBA32, const TextGenerationSettings& settings,
                      uint32_t& errors) override
    {
        // Counting here is how the tests tell a real layout from an answer taken from the last
        // one. The record is marked valid with no errors, which the binding reports as success.
        ++layouts;
        last = settings;
        record.valid = 1;
        record.extents = Vector2f(30.0f, 12.0f);
        errors = 0;
    }
    // Dynamic to begin with, the mode in which a requested font size is kept. A test changes the
    // mode to see the size dropped.
    FontGlyphData glyphs{FontGlyphData::kDynamicMode};
    int layouts = 0;
    TextGenerationSettings last;
};

class InputTextGenerator : public InputApi
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because it sets up what objects are created in. The text
        // service must be in place before the first Populate, and the generator is allocated and
        // then constructed, since New runs no constructor.
        InputApi::SetUp();
        SetTextServices(&m_Text);
        m_Generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(SocialClass("KorvaEngine", "TextGenerator")));
        KorvaEngine_TextGenerator_ctor_0(m_Generator, nullptr);
        m_Settings.font = module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>());
        m_Settings.color = KorvaEngine_Color{1.0f, 0.5f, 0.25f, 1.0f};
        m_Settings.fontSize = 14;
        m_Settings.scaleFactor = 2.0f;
        m_Settings.lineSpacing = 1.25f;
        m_Settings.generationExtents = KorvaEngine_Vector2{200.0f, 100.0f};
        m_Settings.pivot = KorvaEngine_Vector2{0.5f, 0.5f};
    }
    void TearDown() override
    {
        // The generator is disposed while the text service is still installed. One test has
        // disposed it already by then, so this relies on a second Dispose being harmless.
        KorvaEngine_TextGenerator_Dispose(m_Generator, nullptr);
        SetTextServices(nullptr);
        InputApi::TearDown();
    }
    // A true result means the layout reported no errors. It comes back true as well when the
    // generator keeps the last layout.
    bool Populate(const char* text, const KorvaEngine_TextGenerationSettings& settings)
    {
        return KorvaEngine_TextGenerator_Populate(m_Generator, InputText(text), settings, nullptr);
    }

    ScriptedText m_Text;
    KorvaEngine_TextGenerator* m_Generator = nullptr;
    KorvaEngine_TextGenerationSettings m_Settings{};
};

// One generator serves all rows, so their order matters: each request is compared with the one
// before it, and the expected layout count is a running total, from 1 for the first request to 7
// for the last.
TEST_F(InputTextGenerator, ARequestLikeTheLastOneIsNotLaidOutAgain)
{
    struct Row
    {
        const char* name;
        std::function<void(KorvaEngine_TextGenerationSettings&)> change;
        const char* text;
        // Set for the row that asks for the same text with the same settings again; forgetting the
        // last request is then the one reason for a new layout.
        bool invalidate;
        int layouts;
    };
    const Row rows[] = {
        {"the first request", [](KorvaEngine_TextGenerationSettings&) {}, "Hello", false, 1},
        {"the same request", [](KorvaEngine_TextGenerationSettings&) {}, "Hello", false, 1},
        {"only the out-of-bounds flag differs", [](KorvaEngine_TextGenerationSettings& s) { s.generateOutOfBounds = true; }, "Hello", false,
         1},
        {"a colour within the tolerance", [](KorvaEngine_TextGenerationSettings& s) { s.color.g += 1e-7f; }, "Hello", false, 1},
        {"invalidated", [](KorvaEngine_TextGenerationSettings&) {}, "Hello", true, 2},
        {"another text", [](KorvaEngine_TextGenerationSettings&) {}, "World", false, 3},
        {"another size", [](KorvaEngine_TextGenerationSettings& s) { s.fontSize = 15; }, "World", false, 4},
        {"another pivot", [](KorvaEngine_TextGenerationSettings& s) { s.pivot.y = 0.0f; }, "World", false, 5},
        {"another overflow", [](KorvaEngine_TextGenerationSettings& s) { s.horizontalOverflow = 1; }, "World", false, 6},
        {"another font",
         [this](KorvaEngine_TextGenerationSettings& s)
         { s.font = module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>()); },
         "World", false, 7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        KorvaEngine_TextGenerationSettings settings = m_Settings;
        row.change(settings);
        if (row.invalidate)
            KorvaEngine_TextGenerator_Invalidate(m_Generator, nullptr);
        EXPECT_TRUE(Populate(row.text, settings));
        EXPECT_EQ(m_Text.layouts, row.layouts);
        // Changes are kept from the third layout on. The earlier rows, such as the out-of-bounds
        // flag and the colour nudged by 1e-7, start again from the original settings. From there
        // each row builds on the last accepted one, so a single field differs at a time.
        if (row.layouts <= 2)
            continue;
        m_Settings = settings;
    }
    // The scale and the line spacing arrive in their own places.
    EXPECT_EQ(m_Text.last.scaleFactor, 2.0f);
    // The two values differ, 2 and 1.25, so passing them in each other's place would fail one of
    // the two checks.
    EXPECT_EQ(m_Text.last.lineSpacing, 1.25f);
    EXPECT_EQ(KorvaEngine_TextGenerator_get_rectExtents(m_Generator, nullptr).m_Width, 30.0f);
}

TEST_F(InputTextGenerator, ANonDynamicFontHasItsSizeResetWithAWarningAndNoFontFailsWithoutALayout)
{
    // Any mode but the dynamic one would do for the binding's question whether the font can be
    // drawn at other sizes. The request then has size 12 and best fit on, both of which must be
    // dropped before the layout is asked for.
    m_Text.glyphs.mode = 0;
    module_bindings_testing::s_Log.clear();
    m_Settings.fontSize = 12;
    m_Settings.resizeTextForBestFit = true;
    EXPECT_TRUE(Populate("Hello", m_Settings));
    EXPECT_EQ(m_Text.last.fontSize, 0);
    EXPECT_FALSE(m_Text.last.resizeTextForBestFit);
    EXPECT_EQ(module_bindings_testing::s_Log.size(), 2u) << "a warning for the size and one for best fit";

    // Derived from the settings that gave two warnings, so the missing font is the sole new
    // condition. It must be checked first, since the log may not grow and the layout count may not
    // move.
    KorvaEngine_TextGenerationSettings noFont = m_Settings;
    noFont.font = nullptr;
    const int before = m_Text.layouts;
    EXPECT_FALSE(Populate("Hello", noFont));
    // This form hands back the error bits instead of a yes or no, and 4 is what it gives for a
    // missing font.
    EXPECT_EQ(KorvaEngine_TextGenerator_PopulateCached(m_Generator, InputText("Hello"), noFont, nullptr), 4);
    EXPECT_FALSE(KorvaEngine_TextGenerator_PopulateAndReport(m_Generator, InputText("Hello"), noFont, nullptr, nullptr));
    EXPECT_EQ(m_Text.layouts, before);
    EXPECT_EQ(module_bindings_testing::s_Log.size(), 2u) << "no font alone reports nothing more";
}

TEST_F(InputTextGenerator, TheListsFillOnceALayoutTheVertexDefaultsAndDisposingTwice)
{
    ASSERT_TRUE(Populate("Hello", m_Settings));
    auto* vertices = KorvaEngine_TextGenerator_get_vertices(m_Generator, nullptr);
    // The second call returns the same list object, and just the flag for vertices is set: the
    // lines were not asked for and are not fetched along with them.
    EXPECT_EQ(KorvaEngine_TextGenerator_get_vertices(m_Generator, nullptr), vertices);
    EXPECT_TRUE(m_Generator->m_CachedVerts);
    EXPECT_FALSE(m_Generator->m_CachedLines);
    // Without this the second Populate would match the last request, no layout would run and the
    // flags would keep their values.
    KorvaEngine_TextGenerator_Invalidate(m_Generator, nullptr);
    ASSERT_TRUE(Populate("Hello", m_Settings));
    EXPECT_FALSE(m_Generator->m_CachedVerts) << "a new layout empties the flags";
    EXPECT_EQ(RaisedBy([&] { KorvaEngine_TextGenerator_GetLines(m_Generator, nullptr, nullptr); }).className, "ArgumentException");

    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UIVertex_StaticFields>(SocialClass("KorvaEngine", "UIVertex"));
    // Runs the static constructor directly, so the defaults are there whether or not something
    // else has touched the class before.
    KorvaEngine_UIVertex_cctor(nullptr);
    EXPECT_EQ(statics->s_DefaultTangent.w, -1.0f);
    EXPECT_EQ(statics->s_DefaultColor.a, 255);

    // Disposing twice and then finalizing must pass quietly. Using the generator afterwards must
    // not: a new request raises, because its native record is gone.
    KorvaEngine_TextGenerator_Dispose(m_Generator, nullptr);
    KorvaEngine_TextGenerator_Dispose(m_Generator, nullptr);
    KorvaEngine_TextGenerator_Finalize(m_Generator, nullptr);
    EXPECT_EQ(RaisedBy([&] { Populate("Again", m_Settings); }).className, "NullReferenceException");
}

// The hit records (physics and pointer) and the text records hold a managed
// reference: every conversion to or from native memory refuses with the
// record's own text, and neither side is written.
TEST_F(InputTextGenerator, RecordsHoldingAReferenceRefuseBothConversionsAndWriteNothing)
{
    using namespace korva::bindings;
    // Fills the generator first, so that there is a last text, last settings and a generated flag
    // that a conversion could damage.
    ASSERT_TRUE(Populate("Hello", m_Settings));
    auto* collider = reinterpret_cast<KorvaEngine_Collider*>(tarvic::vm::Object::New(SocialClass("KorvaEngine", "Collider")));
    auto* collider2D = reinterpret_cast<KorvaEngine_Collider2D*>(tarvic::vm::Object::New(SocialClass("KorvaEngine", "Collider2D")));
    KorvaEngine_RaycastHit hit{};
    hit.m_Distance = 3.0f;
    hit.m_Collider = collider;
    KorvaEngine_RaycastHit2D hit2D{};
    hit2D.m_Fraction = 0.5f;
    hit2D.m_Collider = collider2D;
    KorvaEngine_TextGenerationSettings settings = m_Settings;
    KorvaEngine_SendMouseEvents_HitInfo pointerHit{};
    // The collider object is used as a plain marker. The camera field is just compared by address
    // later, so its real type doesn't matter.
    pointerHit.camera = reinterpret_cast<KorvaEngine_Camera*>(collider);

    // Its address stands for the native references. The final checks compare pointers, so the
    // sentinel shows whether a field was overwritten without there being a real object behind it.
    int sentinel = 0;
    char text[] = "kept";
    RaycastHitNative nativeHit{{1, 2, 3}, {0, 1, 0}, 7, 4.0f, {0.25f, 0.5f}, &sentinel};
    RaycastHit2DNative nativeHit2D{{1, 2}, {1, 2}, {0, 1}, 5.0f, 0.75f, &sentinel};
    TextGenerationSettingsNative nativeSettings{};
    nativeSettings.font = &sentinel;
    nativeSettings.fontSize = 9;
    PointerHitNative nativePointerHit{&sentinel, &sentinel};
    TextGeneratorNative nativeGenerator{};
    nativeGenerator.generator = 11;
    nativeGenerator.lastString = text;
    nativeGenerator.lastSettings = nativeSettings;

    const std::string hitText = "Cannot marshal field 'm_Collider' of type 'RaycastHit': Reference type field marshaling is not supported.";
    const std::string hit2DText =
        "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': Reference type field marshaling is not supported.";
    const std::string settingsText =
        "Cannot marshal field 'font' of type 'TextGenerationSettings': Reference type field marshaling is not supported.";
    // This text names the nested settings as the field and lacks the sentence about reference
    // types that the other four carry, so it can't be built from the same pattern.
    const std::string generatorText = "Cannot marshal field 'm_LastSettings' of type 'TextGenerator'.";
    const std::string pointerHitText = "Cannot marshal field 'target' of type 'HitInfo': Reference type field marshaling is not supported.";
    struct Row
    {
        const char* name;
        std::function<void()> convert;
        // Refers to one of the strings above, which live until the end of the test. Both
        // directions of a record share the same one.
        const std::string& message;
    };
    const Row rows[] = {
        {"a 3D hit to native", [&] { RaycastHitToNative(&hit, nativeHit); }, hitText},
        {"a 3D hit from native", [&] { RaycastHitFromNative(nativeHit, &hit); }, hitText},
        {"a 2D hit to native", [&] { RaycastHit2DToNative(&hit2D, nativeHit2D); }, hit2DText},
        {"a 2D hit from native", [&] { RaycastHit2DFromNative(nativeHit2D, &hit2D); }, hit2DText},
        {"settings to native", [&] { TextGenerationSettingsToNative(&settings, nativeSettings); }, settingsText},
        {"settings from native", [&] { TextGenerationSettingsFromNative(nativeSettings, &settings); }, settingsText},
        {"a generator to native", [&] { TextGeneratorToNative(m_Generator, nativeGenerator); }, generatorText},
        {"a generator from native", [&] { TextGeneratorFromNative(nativeGenerator, m_Generator); }, generatorText},
        {"a pointer hit to native", [&] { PointerHitToNative(&pointerHit, nativePointerHit); }, pointerHitText},
        {"a pointer hit from native", [&] { PointerHitFromNative(nativePointerHit, &pointerHit); }, pointerHitText},
    };
    // Kept for the identity check after the loop: the generator must still hold the very same
    // string object, not an equal copy.
    System_String* lastString = m_Generator->m_LastString;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const behaviour_testing::RaisedException raised = RaisedBy(row.convert);
        EXPECT_EQ(raised.className, "MarshalDirectiveException");
        EXPECT_EQ(raised.message, row.message);
    }
    // From here on both sides are read back. The values differ between native and managed, for
    // example a native font size of 9 against 14, so a copy in either direction would replace one
    // with the other.
    EXPECT_EQ(nativeHit.faceIndex, 7u);
    EXPECT_EQ(nativeHit.collider, &sentinel);
    EXPECT_EQ(nativeHit2D.fraction, 0.75f);
    EXPECT_EQ(nativeHit2D.collider, &sentinel);
    EXPECT_EQ(nativeSettings.font, &sentinel);
    EXPECT_EQ(nativeGenerator.generator, 11);
    EXPECT_EQ(nativeGenerator.lastSettings.fontSize, 9);
    EXPECT_EQ(hit.m_Collider, collider);
    EXPECT_EQ(hit.m_Distance, 3.0f);
    EXPECT_EQ(hit2D.m_Collider, collider2D);
    EXPECT_EQ(settings.font, m_Settings.font);
    EXPECT_EQ(settings.fontSize, 14);
    EXPECT_EQ(m_Generator->m_LastString, lastString);
    EXPECT_EQ(m_Generator->m_LastSettings.font, m_Settings.font);
    EXPECT_TRUE(m_Generator->m_HasGenerated);
    EXPECT_EQ(nativePointerHit.target, &sentinel);
    EXPECT_EQ(pointerHit.target, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(pointerHit.camera), reinterpret_cast<void*>(collider));

    // The clean-ups have nothing to free and leave the native forms as they are.
    CleanUpRaycastHit(nativeHit);
    CleanUpRaycastHit2D(nativeHit2D);
    CleanUpTextGenerationSettings(nativeSettings);
    CleanUpTextGenerator(nativeGenerator);
    CleanUpPointerHit(nativePointerHit);
    EXPECT_EQ(nativePointerHit.camera, &sentinel);
    EXPECT_EQ(nativeHit.collider, &sentinel);
    EXPECT_EQ(nativeHit2D.collider, &sentinel);
    EXPECT_EQ(nativeSettings.font, &sentinel);
    // EXPECT_EQ on char pointers compares addresses, not characters. The string is a local array,
    // so a clean-up that tried to free it would be releasing memory that was never allocated on
    // the heap.
    EXPECT_EQ(nativeGenerator.lastString, text);
}
} // namespace
