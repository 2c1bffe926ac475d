// The engine API's transforms, scenes, resources, scriptable objects, waits,
// coroutine set-up, unhandled exceptions, small classes and network values
// (Converted/KorvaEngine) called as converted code calls them, over the
// Fixtures.Scenes scripts: tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/ResourceRequestMarshal.h"
#include "Runtime/ScriptingBindings/SkeletonBoneMarshal.h"
#include "Runtime/ScriptingBindings/Tests/ExceptionLogObservers.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Services/Networking.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

namespace
{
// The scene manager's loads as the managed API asks for them.
struct RecordedLoad
{
    // Held as an owned copy, because the string_view handed to the load is good for no longer than
    // the call, while the tests read the records afterwards.
    std::string name;
    int32_t buildIndex;
    SceneLoadMode mode;
    // True for the LoadScene forms, which want the scene by the next frame, and false for the
    // LoadSceneAsync forms. The flag is how the loads test tells the two families apart.
    bool mustCompleteNextFrame;
};
// Appended to by the wrapped load below, in call order, and emptied by the fixture's SetUp, so a
// test sees its own loads and can compare them by position.
std::vector<RecordedLoad> s_Loads;
} // namespace

// These two names follow the linker's --wrap convention: calls to the mangled symbol land in
// __wrap_, and __real_ reaches the true definition. The name encodes
// RuntimeSceneManager::LoadSceneAsync(std::string_view, int, SceneLoadMode, bool), so a change to
// that signature means a new mangled name here and in the link options. The object comes first
// because a member function takes its this pointer as a leading argument.
extern "C" LoadSceneOperation* __real__ZN19RuntimeSceneManager14LoadSceneAsyncESt17basic_string_viewIcSt11char_traitsIcEEi13SceneLoadModeb(
    RuntimeSceneManager* self, std::string_view name, int32_t buildIndex, SceneLoadMode mode, bool mustCompleteNextFrame);
extern "C" LoadSceneOperation* __wrap__ZN19RuntimeSceneManager14LoadSceneAsyncESt17basic_string_viewIcSt11char_traitsIcEEi13SceneLoadModeb(
    RuntimeSceneManager* self, std::string_view name, int32_t buildIndex, SceneLoadMode mode, bool mustCompleteNextFrame)
{
    // Recorded before the call goes on, so a load that the manager turns down, such as one of an
    // unknown scene, is in the list as well.
    s_Loads.push_back({std::string(name), buildIndex, mode, mustCompleteNextFrame});
    return __real__ZN19RuntimeSceneManager14LoadSceneAsyncESt17basic_string_viewIcSt11char_traitsIcEEi13SceneLoadModeb(
        self, name, buildIndex, mode, mustCompleteNextFrame);
}

namespace
{
// The exceptions the log reports, in order.
std::vector<ScriptingExceptionPtr> s_LoggedExceptions;
// Called for exceptions from anywhere in the process while the tests run, so the list can hold
// leftovers of an earlier test. Whoever reads it empties it first. The entries are compared by
// identity, never opened.
void ObserveScenesException(ScriptingExceptionPtr exception, int32_t, const char*)
{
    s_LoggedExceptions.push_back(exception);
}
// The bool exists to give the registration a place to run: its initialiser executes during static
// initialisation, before any test starts.
const bool s_ScenesExceptionObserver = module_bindings_testing::AddExceptionLogObserver(&ObserveScenesException);

using behaviour_testing::RaisedBy;
using module_bindings_testing::ManagedString;
using module_bindings_testing::s_Log;
using module_bindings_testing::Utf8;

TarvicClass* EngineClassNamed(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

TarvicClass* ScenesFixtureClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.Scenes", name));
}

System_Type* TypeOfClass(TarvicClass* klass)
{
    return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(klass)));
}

// Counts entries whose whole message equals the given text. A message with a word more or less
// counts as absent, so the expected strings in the tests have to be complete.
size_t LogCount(const std::string& message)
{
    size_t count = 0;
    for (const module_bindings_testing::LogEntry& entry : s_Log)
        count += entry.message == message ? 1 : 0;
    return count;
}

// A null managed string becomes a visible marker, so an expectation can tell it from an empty
// string and a failed one prints something readable.
std::string Text(System_String* text)
{
    return text == nullptr ? "<null>" : Utf8(text);
}

// Base of the tests in this file. It starts each test with an empty journal and load list, and it
// keeps the instance IDs of the game objects its New... helpers make so that TearDown can destroy
// them. Objects made in other ways, such as scriptable objects, are the test's own to destroy.
class ScenesApi : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        // Taking the journal also empties it. The text is dropped here on purpose, so lines
        // written before this test do not show up in its first comparison.
        behaviour_testing::TakeJournal();
        s_Loads.clear();
    }

    void TearDown() override
    {
        // IDs are kept in place of pointers because an object may be gone by the time the loop
        // reaches it. Its ID then looks up as null and is skipped, where a stored pointer would
        // dangle.
        for (InstanceID instanceID : m_GameObjects)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        // Taken after the objects are destroyed, so that anything fixture scripts write while they
        // go away is thrown out too, and before the base class takes down what it set up.
        behaviour_testing::TakeJournal();
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Returns the managed wrapper, since the converted API takes wrappers and not native
    // transforms. A parent is set with the world pose kept, so under an unmoved parent the child
    // stays at the origin.
    KorvaEngine_Transform* NewTransform(const char* name, KorvaEngine_Transform* parent = nullptr)
    {
        GameObject& gameObject = NewGameObject(name);
        auto* transform = reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(&gameObject.GetTransform()));
        if (parent != nullptr)
            KorvaEngine_Transform_SetParent_Transform_Boolean(transform, parent, true, nullptr);
        return transform;
    }

    // Builds the object by hand, because NewGameObject hands back an object that already has its
    // transform, and here that transform has to be a RectTransform. The order matters: the game
    // object is set up and named, the rect transform is attached and then initialised, and
    // Activate comes last, when the object is complete.
    KorvaEngine_Transform* NewRectTransform(const char* name)
    {
        auto& gameObject = static_cast<GameObject&>(
            *CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        // Registered as soon as the object exists, so TearDown finds it however far the test gets.
        m_GameObjects.push_back(gameObject.GetInstanceID());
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
        return reinterpret_cast<KorvaEngine_Transform*>(ScriptingWrapperFor(&rectTransform));
    }

    static std::string NameOf(KorvaEngine_Transform* transform)
    {
        return transform == nullptr ? "<null>"
                                    : Text(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(transform), nullptr));
    }

    std::vector<InstanceID> m_GameObjects;
};

// Compares each component with an absolute tolerance of 1e-4, which suits the small coordinates
// used here but would be too tight for large ones. A NaN component makes the comparison false, so
// it fails the expectation.
bool Near(const KorvaEngine_Vector3& a, float x, float y, float z)
{
    return std::fabs(a.x - x) < 1e-4f && std::fabs(a.y - y) < 1e-4f && std::fabs(a.z - z) < 1e-4f;
}

// ---- Transforms ----------------------------------------------------------------------

bool EnumeratorMoveNext(System_Object* enumerator)
{
    return KorvaEngine_Transform_Enumerator_MoveNext(reinterpret_cast<KorvaEngine_Transform_Enumerator*>(enumerator), nullptr);
}

KorvaEngine_Transform* EnumeratorCurrent(System_Object* enumerator)
{
    // Current is typed as a plain object in the managed enumerator, hence the cast back to a
    // transform. It raises when the enumerator does not stand on a child, so the walks below call
    // MoveNext first, except where the exception is what they test.
    return reinterpret_cast<KorvaEngine_Transform*>(
        KorvaEngine_Transform_Enumerator_get_Current(reinterpret_cast<KorvaEngine_Transform_Enumerator*>(enumerator), nullptr));
}

TEST_F(ScenesApi, TheChildWalkReadsTheCountAnewAndRaisesOutOfBounds)
{
    KorvaEngine_Transform* leaf = NewTransform("Leaf");
    KorvaEngine_Transform* parent = NewTransform("Parent");
    KorvaEngine_Transform* first = NewTransform("First", parent);
    NewTransform("Second", parent);
    KorvaEngine_Transform* third = NewTransform("Third", parent);

    const std::string outOfBounds = "Transform child out of bounds";
    // With no children even index 0 is past the end. The call is made twice because one
    // expectation looks at the message and the next at the class of the exception.
    EXPECT_EQ(outOfBounds, RaisedBy([&] { KorvaEngine_Transform_GetChild(leaf, 0, nullptr); }).message);
    EXPECT_EQ("KorvaException", RaisedBy([&] { KorvaEngine_Transform_GetChild(leaf, 0, nullptr); }).className);
    System_Object* none = KorvaEngine_Transform_GetEnumerator(leaf, nullptr);
    EXPECT_FALSE(EnumeratorMoveNext(none));

    // Current before the first MoveNext asks for child -1.
    System_Object* walk = KorvaEngine_Transform_GetEnumerator(parent, nullptr);
    EXPECT_EQ(outOfBounds, RaisedBy([&] { EnumeratorCurrent(walk); }).message);

    // The third child leaves during the walk, which then ends after two.
    std::vector<std::string> seen;
    // This step lands on index 0 while the parent still has three children. Third is detached
    // straight after it, leaving two. The next MoveNext reaches index 1, which is below 2, and
    // gives Second; the one after reaches index 2, which is not, and the loop ends. A count stored
    // at the start would have let index 2 through, and Current would have raised.
    ASSERT_TRUE(EnumeratorMoveNext(walk));
    seen.push_back(NameOf(EnumeratorCurrent(walk)));
    KorvaEngine_Transform_SetParent_Transform_Boolean(third, nullptr, true, nullptr);
    while (EnumeratorMoveNext(walk))
        seen.push_back(NameOf(EnumeratorCurrent(walk)));
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), seen);

    // Reset starts over; root and IsChildOf.
    KorvaEngine_Transform_Enumerator_Reset(reinterpret_cast<KorvaEngine_Transform_Enumerator*>(walk), nullptr);
    // Reset puts the enumerator back before the first child, not on it, so Current raises again
    // until MoveNext is called.
    EXPECT_EQ(outOfBounds, RaisedBy([&] { EnumeratorCurrent(walk); }).message);
    ASSERT_TRUE(EnumeratorMoveNext(walk));
    EXPECT_EQ("First", NameOf(EnumeratorCurrent(walk)));
    // The calls run while the table is being built, before the loop starts. The loop merely
    // compares the stored results and names the row that differs.
    const struct
    {
        const char* what;
        bool got;
        bool expected;
    } rows[] = {
        {"root of a root is itself", KorvaEngine_Transform_get_root(leaf, nullptr) == leaf, true},
        {"root of a child is its parent", KorvaEngine_Transform_get_root(first, nullptr) == parent, true},
        {"IsChildOf(self)", KorvaEngine_Transform_IsChildOf(leaf, leaf, nullptr), true},
        {"child IsChildOf(parent)", KorvaEngine_Transform_IsChildOf(first, parent, nullptr), true},
        {"parent IsChildOf(child)", KorvaEngine_Transform_IsChildOf(parent, first, nullptr), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, row.got) << row.what;

    // A root's SetAsFirstSibling and the first child's change nothing.
    KorvaEngine_Transform_SetAsFirstSibling(leaf, nullptr);
    // First is already at index 0, so moving it to the front has to leave the order alone. The
    // leaf above has no parent at all, and the call must neither raise nor give it one.
    KorvaEngine_Transform_SetAsFirstSibling(first, nullptr);
    EXPECT_EQ(first, KorvaEngine_Transform_GetChild(parent, 0, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Transform_get_parent(leaf, nullptr));
}

TEST_F(ScenesApi, ReparentingKeepsTheWorldPoseOrTheLocalValues)
{
    // The target stands at x = 10 and the child at x = 1 with no parent, so its local and world
    // positions are both 1. Keeping the local value gives a world position of 10 + 1 = 11. Keeping
    // the world pose leaves 1, and the local value becomes 1 - 10 = -9.
    struct Row
    {
        const char* what;
        int how; // 0 SetParent(p, false), 1 SetParent(p, true), 2 SetParent(p), 3 parent = p
        KorvaEngine_Vector3 position;
        KorvaEngine_Vector3 localPosition;
    } rows[] = {
        {"SetParent(p, false) keeps the local values", 0, {11, 0, 0}, {1, 0, 0}},
        {"SetParent(p, true) keeps the world pose", 1, {1, 0, 0}, {-9, 0, 0}},
        {"SetParent(p) keeps the world pose", 2, {1, 0, 0}, {-9, 0, 0}},
        {"parent = p keeps the world pose", 3, {1, 0, 0}, {-9, 0, 0}},
    };
    for (const Row& row : rows)
    {
        // A new pair for each row, because the row before has already moved its child and left it
        // parented.
        KorvaEngine_Transform* target = NewTransform("Target");
        KorvaEngine_Transform_set_position(target, KorvaEngine_Vector3{10, 0, 0}, nullptr);
        KorvaEngine_Transform* child = NewTransform("Child");
        KorvaEngine_Transform_set_localPosition(child, KorvaEngine_Vector3{1, 0, 0}, nullptr);
        if (row.how == 0)
            KorvaEngine_Transform_SetParent_Transform_Boolean(child, target, false, nullptr);
        else if (row.how == 1)
            KorvaEngine_Transform_SetParent_Transform_Boolean(child, target, true, nullptr);
        else if (row.how == 2)
            KorvaEngine_Transform_SetParent_Transform(child, target, nullptr);
        else
            KorvaEngine_Transform_set_parent(child, target, nullptr);
        EXPECT_EQ(target, KorvaEngine_Transform_get_parent(child, nullptr)) << row.what;
        EXPECT_TRUE(Near(KorvaEngine_Transform_get_position(child, nullptr), row.position.x, row.position.y, row.position.z)) << row.what;
        EXPECT_TRUE(
            Near(KorvaEngine_Transform_get_localPosition(child, nullptr), row.localPosition.x, row.localPosition.y, row.localPosition.z))
            << row.what;
    }
    // Looks at the whole log and not for one message, so a line logged by any of the four ways of
    // setting the parent fails the test.
    EXPECT_TRUE(s_Log.empty()) << "a plain transform's parent set warns of nothing";
}

TEST_F(ScenesApi, ARectTransformsParentSetWarnsOnceAndStillReparents)
{
    const std::string warning =
        "Setting the parent of a RectTransform through the parent property keeps its world pose; call SetParent(parent, false) to keep its "
        "layout.";
    KorvaEngine_Transform* parent = NewTransform("Holder");
    KorvaEngine_Transform_set_position(parent, KorvaEngine_Vector3{5, 0, 0}, nullptr);
    KorvaEngine_Transform* panel = NewRectTransform("Panel");
    KorvaEngine_Transform_set_parent(panel, parent, nullptr);
    // Exactly one entry: the property must warn, and must not do so twice for a single set. The
    // checks after it show that the warning does not stop the reparenting.
    EXPECT_EQ(1u, LogCount(warning));
    EXPECT_EQ(parent, KorvaEngine_Transform_get_parent(panel, nullptr));
    // The panel was made at the origin and its parent stands at x = 5. A world position still at 0
    // shows the set went the world-pose way; keeping the local values would have moved the panel
    // to 5.
    EXPECT_TRUE(Near(KorvaEngine_Transform_get_position(panel, nullptr), 0, 0, 0)) << "the world pose is kept";
    // SetParent does not warn.
    KorvaEngine_Transform_SetParent_Transform_Boolean(panel, nullptr, false, nullptr);
    // The count is still the one from the property set, so the SetParent call, here back to no
    // parent, added nothing.
    EXPECT_EQ(1u, LogCount(warning));
}

TEST_F(ScenesApi, EulerAnglesDirectionsAndPointsGoThroughTheWorldRotation)
{
    KorvaEngine_Transform* parent = NewTransform("Turned");
    // 450 degrees is one full turn and 90 more, so the angle reads back as 90. A quarter turn
    // about z carries the right axis (1, 0, 0) to (0, 1, 0) and leaves the forward axis where it
    // was.
    KorvaEngine_Transform_set_eulerAngles(parent, KorvaEngine_Vector3{0, 0, 450}, nullptr);
    EXPECT_NEAR(90.0f, KorvaEngine_Transform_get_eulerAngles(parent, nullptr).z, 1e-3f);
    EXPECT_TRUE(Near(KorvaEngine_Transform_get_right(parent, nullptr), 0, 1, 0));
    EXPECT_TRUE(Near(KorvaEngine_Transform_get_forward(parent, nullptr), 0, 0, 1));
    KorvaEngine_Transform_set_position(parent, KorvaEngine_Vector3{1, 2, 3}, nullptr);
    // The rotation is applied before the translation: (1, 0, 0) turns into (0, 1, 0), and adding
    // the position (1, 2, 3) gives (1, 3, 3). The inverse then has to return the starting point.
    const KorvaEngine_Vector3 world = KorvaEngine_Transform_TransformPoint(parent, KorvaEngine_Vector3{1, 0, 0}, nullptr);
    EXPECT_TRUE(Near(world, 1, 3, 3));
    EXPECT_TRUE(Near(KorvaEngine_Transform_InverseTransformPoint(parent, world, nullptr), 1, 0, 0));
    // The inverse undoes the move and then the turn. The origin first becomes (-1, -2, -3), and a
    // quarter turn back sends (x, y) to (y, -x), which gives (-2, 1, -3). The first of these is
    // the element checked, e03.
    const KorvaEngine_Matrix4x4 toLocal = KorvaEngine_Transform_get_worldToLocalMatrix(parent, nullptr);
    EXPECT_NEAR(-2.0f, toLocal.e03, 1e-4f) << "translation row of the inverse";
}

// ---- Scenes ----------------------------------------------------------------------------

KorvaEngine_SceneManagement_Scene SceneOf(int32_t handle)
{
    KorvaEngine_SceneManagement_Scene scene{};
    scene.m_Handle = handle;
    return scene;
}

// The value is taken by copy so that it has an address to hand to Box, even when the caller passes
// a literal. The class must describe the same layout as T, since Box gets a bare address and
// cannot check it.
template <typename T> System_Object* Boxed(TarvicClass* klass, T value)
{
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(klass, &value));
}

TEST_F(ScenesApi, ScenesCompareByHandleOnlyWithBoxedScenes)
{
    KorvaEngine_SceneManagement_Scene a = SceneOf(7);
    // Scene sits in the nested SceneManagement namespace, so it is looked up with assembly,
    // namespace and name spelled out.
    TarvicClass* sceneClass = reinterpret_cast<TarvicClass*>(
        behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine.SceneManagement", "Scene"));
    ASSERT_NE(nullptr, sceneClass);
    // The boxed integer is the telling row: it holds the same 7 as the scene's handle, so nothing
    // but a check of the boxed type can make the comparison false.
    const struct
    {
        const char* what;
        System_Object* other;
        bool equal;
    } rows[] = {
        {"the same handle", Boxed(sceneClass, SceneOf(7)), true},
        {"another handle", Boxed(sceneClass, SceneOf(8)), false},
        {"a boxed int of the same value",
         Boxed(reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Int32")), 7), false},
        {"null", nullptr, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.equal, KorvaEngine_SceneManagement_Scene_Equals(&a, row.other, nullptr)) << row.what;
    KorvaEngine_SceneManagement_Scene b = SceneOf(7);
    // Two scenes that compare equal must hash alike, or they would be lost as dictionary keys.
    EXPECT_EQ(KorvaEngine_SceneManagement_Scene_GetHashCode(&a, nullptr), KorvaEngine_SceneManagement_Scene_GetHashCode(&b, nullptr));
    EXPECT_EQ(7, KorvaEngine_SceneManagement_Scene_get_handle(&a, nullptr));
}

TEST_F(ScenesApi, LoadsAskTheSceneManagerByNameAndOnlyModeOneAdds)
{
    // The manager is a global that may already exist. The test creates one when there is none and
    // remembers having done so, so that at the end it destroys its own and leaves a manager made
    // elsewhere in place.
    const bool made = GetRuntimeSceneManagerPtr() == nullptr;
    if (made)
        CreateRuntimeSceneManager();
    // No scene loaded: handle 0, whose name is null.
    const KorvaEngine_SceneManagement_Scene none = KorvaEngine_SceneManagement_SceneManager_GetActiveScene(nullptr);
    EXPECT_EQ(0, none.m_Handle);
    // The getter takes a pointer to a scene that is not const, so the const result is copied
    // first.
    KorvaEngine_SceneManagement_Scene copy = none;
    EXPECT_EQ(nullptr, KorvaEngine_SceneManagement_Scene_get_name(&copy, nullptr));

    System_String* name = ManagedString("Nowhere");
    // Three immediate loads and then three asynchronous ones. Mode 1 adds to what is loaded; the
    // forms without a mode, and the values 2 and -1, which name no mode, all end up as single
    // loads.
    KorvaEngine_SceneManagement_SceneManager_LoadScene_String(name, nullptr);
    KorvaEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode(name, 1, nullptr);
    KorvaEngine_SceneManagement_SceneManager_LoadScene_String_LoadSceneMode(name, 2, nullptr);
    KorvaEngine_AsyncOperation* single = KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String(name, nullptr);
    KorvaEngine_AsyncOperation* added = KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String_LoadSceneMode(name, 1, nullptr);
    KorvaEngine_SceneManagement_SceneManager_LoadSceneAsync_String_LoadSceneMode(name, -1, nullptr);
    EXPECT_EQ(nullptr, single) << "an unknown scene gives null";
    EXPECT_EQ(nullptr, added);
    // One row per call above, in the same order. The first three come from LoadScene and must
    // complete by the next frame; the last three come from LoadSceneAsync and need not.
    const struct
    {
        SceneLoadMode mode;
        bool nextFrame;
    } expected[] = {{kSceneLoadSingle, true},  {kSceneLoadAdditive, true},  {kSceneLoadSingle, true},
                    {kSceneLoadSingle, false}, {kSceneLoadAdditive, false}, {kSceneLoadSingle, false}};
    // Has to be an assertion that stops the test, because the loop runs over the recorded loads
    // and indexes the expected rows with the same number. With more loads than rows it would read
    // past the table.
    ASSERT_EQ(std::size(expected), s_Loads.size());
    for (size_t i = 0; i < s_Loads.size(); ++i)
    {
        EXPECT_EQ("Nowhere", s_Loads[i].name) << i;
        // A load by name carries -1 in place of a build index.
        EXPECT_EQ(-1, s_Loads[i].buildIndex) << i;
        EXPECT_EQ(expected[i].mode, s_Loads[i].mode) << i;
        EXPECT_EQ(expected[i].nextFrame, s_Loads[i].mustCompleteNextFrame) << i;
    }
    // One message for each of the six calls. The immediate forms return nothing to the script, so
    // for them the log is the one sign of the failure.
    EXPECT_EQ(6u,
              LogCount("Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not "
                       "been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."));
    if (made)
        DestroyRuntimeSceneManager();
}

TEST_F(ScenesApi, TheEngineEntriesCallTheSubscribedHandlersInOrder)
{
    // Nothing subscribed: nothing happens.
    const auto notify = []
    {
        KorvaEngine_SceneManagement_SceneManager_Internal_SceneLoaded(SceneOf(3), 1, nullptr);
        KorvaEngine_SceneManagement_SceneManager_Internal_SceneUnloaded(SceneOf(3), nullptr);
        KorvaEngine_SceneManagement_SceneManager_Internal_ActiveSceneChanged(SceneOf(0), SceneOf(3), nullptr);
        KorvaEngine_RemoteSettings_CallOnUpdate(nullptr);
    };
    notify();
    EXPECT_EQ("", behaviour_testing::TakeJournal());

    // A single Subscribe call adds the loaded handler twice, which is why the journal below has
    // two loaded lines, and adds one handler to each of the other events.
    Fixtures_Scenes_Listener_Subscribe(nullptr);
    notify();
    // The lines follow the order in which notify raises the events. The arguments come through as
    // given: handle 3 with mode 1 for the load, and handles 0 and 3 for the change of active
    // scene.
    EXPECT_EQ("loaded 3 1\nloaded 3 1\nunloaded 3\nactive 0 3\nremote\n", behaviour_testing::TakeJournal());
    // The cloud services call the remote-settings entry by its names, not
    // through the common-method table.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation("KorvaEngine.dll", "KorvaEngine", "RemoteSettings", "CallOnUpdate").InvokeNoArgsCheck(&exception);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ("remote\n", behaviour_testing::TakeJournal());
    // Takes one handler off each event. The loaded event had two and keeps one, so the next notify
    // writes a single line; the second Unsubscribe below removes that one, and the journal stays
    // empty.
    Fixtures_Scenes_Listener_Unsubscribe(nullptr);
    notify();
    EXPECT_EQ("loaded 3 1\n", behaviour_testing::TakeJournal()) << "one of the two loaded handlers stays";
    Fixtures_Scenes_Listener_Unsubscribe(nullptr);
    notify();
    EXPECT_EQ("", behaviour_testing::TakeJournal());
}

// ---- Resources and scriptable objects --------------------------------------------------

TEST_F(ScenesApi, ScriptableObjectsByNewNameAndTypeAndResourceLookups)
{
    const std::string warning =
        "Fixtures.Scenes.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings.";
    const std::string noScript = "Instance of Nope couldn't be created because there is no script with that name.";
    TarvicClass* settingsClass = ScenesFixtureClass("Settings");
    // Object::New allocates without running a constructor, so the constructor is called
    // separately, as converted code does for a new expression. That call is where the warning
    // comes from, and the object must still end up usable.
    auto* made = reinterpret_cast<KorvaEngine_ScriptableObject*>(tarvic::vm::Object::New(settingsClass));
    KorvaEngine_ScriptableObject_ctor(made, nullptr);
    EXPECT_EQ(1u, LogCount(warning));
    EXPECT_TRUE(KorvaEngine_Object_op_Implicit(reinterpret_cast<KorvaEngine_Object*>(made), nullptr)) << "made with new, it is usable";

    EXPECT_EQ(nullptr, KorvaEngine_ScriptableObject_CreateInstance_String(ManagedString("Nope"), nullptr));
    EXPECT_EQ(1u, LogCount(noScript));
    KorvaEngine_ScriptableObject* byType = KorvaEngine_ScriptableObject_CreateInstance_Type(TypeOfClass(settingsClass), nullptr);
    ASSERT_NE(nullptr, byType);
    EXPECT_EQ(settingsClass, tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(byType)));
    // A null type gives null without raising, unlike the null type in Resources.Load further down,
    // which raises a NullReferenceException.
    EXPECT_EQ(nullptr, KorvaEngine_ScriptableObject_CreateInstance_Type(nullptr, nullptr));
    EXPECT_EQ(1u, LogCount(warning)) << "CreateInstance does not warn";
    // These two have no game object, so the fixture's TearDown does not know them. The native
    // object is fetched from each wrapper and destroyed here.
    for (KorvaEngine_ScriptableObject* object : {made, byType})
        DestroyObjectHighLevel(reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(object))));

    EXPECT_EQ(nullptr, KorvaEngine_Resources_Load_String(ManagedString("Nothing/Here"), nullptr));
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { KorvaEngine_Resources_Load_String_Type(ManagedString("x"), nullptr, nullptr); }).className);
    // The request is allocated without its constructor and its fields are filled by hand. Reading
    // the asset looks up the stored path and type, and a path with nothing behind it gives null.
    auto* request = reinterpret_cast<KorvaEngine_ResourceRequest*>(tarvic::vm::Object::New(EngineClassNamed("ResourceRequest")));
    request->m_Path = ManagedString("Nothing/Here");
    request->m_Type = TypeOfClass(EngineClassNamed("Object"));
    EXPECT_EQ(nullptr, KorvaEngine_ResourceRequest_get_asset(request, nullptr));

    // The request's type field has no native form: both conversions refuse and
    // write nothing, the clean-up frees nothing.
    const std::string refused =
        "Cannot marshal field 'm_Type' of type 'ResourceRequest': Reference type field marshaling is not supported.";
    // A writable local array, because the native path is a plain char pointer. Together with the 7
    // it marks the native struct, so that a conversion which wrote something before refusing would
    // be noticed.
    char path[] = "kept";
    korva::bindings::ResourceRequestNative native{7, path, nullptr};
    const std::function<void()> conversions[] = {
        [&] { korva::bindings::ResourceRequestToNative(request, native); },
        [&] { korva::bindings::ResourceRequestFromNative(native, request); },
    };
    for (const auto& convert : conversions)
    {
        const behaviour_testing::RaisedException raised = RaisedBy(convert);
        EXPECT_EQ("MarshalDirectiveException", raised.className);
        EXPECT_EQ(refused, raised.message);
    }
    // The managed path is looked at as well, since the conversion back would have replaced
    // "Nothing/Here" with "kept" had it written the path before it reached the type field.
    EXPECT_EQ(7, native.operation);
    EXPECT_EQ("Nothing/Here", Text(request->m_Path)) << "the way back wrote nothing";
    // The pointer must come out unchanged. It points at the local array, which was never allocated
    // on a heap, so a clean-up that tried to free it would corrupt memory.
    korva::bindings::CleanUpResourceRequest(native);
    EXPECT_EQ(path, native.path);
}

// ---- Time ---------------------------------------------------------------------------

class SteppedRealClock : public RealClock
{
public:
    // Time stands still until the test assigns a new value, so the deltas below are exact and do
    // not depend on how fast the machine runs.
    double GetTimeSinceStartup() override { return now; }
    double now = 0.0;
};

TEST_F(ScenesApi, TheClocksReadTheActiveRecordAndTheLiveRealTime)
{
    SteppedRealClock clock;
    // The time manager keeps working with the clock it is given, so the clock is declared first
    // and is destroyed last. The global pointer set below refers to this local object and is
    // cleared at the end of the test, before the object goes away.
    TimeManager time(&clock);
    time.ResetToDefaults();
    SetGlobalTimeManager(&time);
    // Frames 0.05 s apart; after a reset the first advances nothing and the
    // second the nominal step.
    for (double now : {0.0, 0.05, 0.1})
    {
        clock.now = now;
        time.Update();
    }
    // Comes from the third update, the first measured one: 0.1 - 0.05 = 0.05.
    const float frameDelta = KorvaEngine_Time_get_deltaTime(nullptr);
    EXPECT_NEAR(0.05f, frameDelta, 1e-6f) << "outside the fixed step: the frame delta";
    // A true result means a fixed step is now in progress, and during it deltaTime reports the
    // fixed step, 0.02, in place of the frame's 0.05.
    ASSERT_TRUE(time.StepFixedTime());
    EXPECT_EQ(time.GetFixedDeltaTime(), KorvaEngine_Time_get_deltaTime(nullptr)) << "inside the fixed step: the fixed step";
    EXPECT_NEAR(0.02f, KorvaEngine_Time_get_deltaTime(nullptr), 1e-6f);
    // Runs the remaining fixed steps. The call that returns false ends the fixed phase, and until
    // then deltaTime would not go back to the frame's value.
    while (time.StepFixedTime())
    {
    }
    EXPECT_EQ(frameDelta, KorvaEngine_Time_get_deltaTime(nullptr)) << "after the fixed phase: the frame delta again";

    // Within one frame the real time moves on, the frame's unscaled time does not.
    const float unscaled = KorvaEngine_Time_get_unscaledTime(nullptr);
    const float first = KorvaEngine_Time_get_realtimeSinceStartup(nullptr);
    // The clock moves without an Update, so the frame stays the same. The live reading goes from
    // 0.1 to 0.125, a difference of 0.025, while the unscaled time read before and after must be
    // equal.
    clock.now = 0.125;
    const float second = KorvaEngine_Time_get_realtimeSinceStartup(nullptr);
    EXPECT_GT(second, first);
    EXPECT_NEAR(0.025f, second - first, 1e-6f);
    EXPECT_EQ(unscaled, KorvaEngine_Time_get_unscaledTime(nullptr));

    // A real-time wait of 0.01 s is over once the real clock has passed it.
    auto* wait = reinterpret_cast<KorvaEngine_WaitForRealtimeSeconds*>(tarvic::vm::Object::New(EngineClassNamed("WaitForRealtimeSeconds")));
    // The wait starts at 0.125 and so ends at about 0.135. With the clock unmoved it is still
    // waiting; at 0.2 it is over.
    KorvaEngine_WaitForRealtimeSeconds_ctor(wait, 0.01f, nullptr);
    EXPECT_TRUE(KorvaEngine_WaitForRealtimeSeconds_get_stillWaiting(wait, nullptr));
    clock.now = 0.2;
    EXPECT_FALSE(KorvaEngine_WaitForRealtimeSeconds_get_stillWaiting(wait, nullptr));
    SetGlobalTimeManager(nullptr);
}

// ---- Waits and the coroutine set-up ----------------------------------------------------

TEST_F(ScenesApi, TheRealTimeWaitAndTheCoroutineSetUp)
{
    // Without a time manager the real-time clock stands at 0.
    const struct
    {
        float seconds;
        bool waiting;
    } waits[] = {{0.0f, false}, {-1.0f, false}, {5.0f, true}};
    for (const auto& wait : waits)
    {
        auto* yield =
            reinterpret_cast<KorvaEngine_WaitForRealtimeSeconds*>(tarvic::vm::Object::New(EngineClassNamed("WaitForRealtimeSeconds")));
        KorvaEngine_WaitForRealtimeSeconds_ctor(yield, wait.seconds, nullptr);
        EXPECT_EQ(wait.waiting, KorvaEngine_WaitForRealtimeSeconds_get_stillWaiting(yield, nullptr)) << wait.seconds;
        auto* scripted = reinterpret_cast<KorvaEngine_ScriptedYield*>(yield);
        EXPECT_EQ(nullptr, KorvaEngine_ScriptedYield_get_Current(scripted, nullptr));
        KorvaEngine_ScriptedYield_Reset(scripted, nullptr);
        // The engine's stepper writes the byte whatever it held.
        uint8_t byte = 0xAA;
        KorvaEngine_SetupCoroutine_InvokeMoveNext(reinterpret_cast<System_Object*>(yield), reinterpret_cast<intptr_t>(&byte), nullptr);
        EXPECT_EQ(wait.waiting ? 1 : 0, byte) << wait.seconds;
    }
    // Both arguments are bad here, and the exception names the address, so the address is checked
    // before the enumerator is used. With a good address, as below, the null enumerator raises a
    // NullReferenceException.
    const behaviour_testing::RaisedException zero = RaisedBy([] { KorvaEngine_SetupCoroutine_InvokeMoveNext(nullptr, 0, nullptr); });
    EXPECT_EQ("ArgumentException", zero.className);
    EXPECT_EQ("returnValueAddress", zero.parameter);
    uint8_t byte = 0;
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { KorvaEngine_SetupCoroutine_InvokeMoveNext(nullptr, reinterpret_cast<intptr_t>(&byte), nullptr); }).className);

    // InvokeMember: instance members public or not; a static one is not found.
    GameObject& holder = NewGameObject("Invoked");
    // The native behaviour is made and attached first, and then gets a managed instance of the
    // fixture class. That instance is the target of the calls by name.
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    holder.AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Scenes", "Invoked"), nullptr);
    auto* target = reinterpret_cast<System_Object*>(behaviour->GetInstance());
    int32_t seven = 7;
    System_Object* boxedSeven =
        Boxed(reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Int32")), seven);
    // A null argument means a call with no arguments and writes "Hidden 0". The boxed 7 is passed
    // as the single argument and writes "Hidden 1 7".
    KorvaEngine_SetupCoroutine_InvokeMember(target, ManagedString("Hidden"), nullptr, nullptr);
    KorvaEngine_SetupCoroutine_InvokeMember(target, ManagedString("Hidden"), boxedSeven, nullptr);
    EXPECT_EQ("Hidden 0\nHidden 1 7\n", behaviour_testing::TakeJournal());
    EXPECT_EQ("MissingMethodException",
              RaisedBy([&] { KorvaEngine_SetupCoroutine_InvokeMember(target, ManagedString("Shared"), nullptr, nullptr); }).className);
    // An empty journal shows that the static member did not run before the exception was raised.
    EXPECT_EQ("", behaviour_testing::TakeJournal());
}

// ---- Unhandled exceptions ----------------------------------------------------------------

int s_CrashHookCalls = 0;
void RecordCrash()
{
    ++s_CrashHookCalls;
}

// Allocates the exception and runs the constructor that takes a message and an inner exception.
// The inner one may be null, which ends the chain; nesting the calls builds a chain from the
// inside out.
System_Exception* NewException(const char* message, System_Exception* inner)
{
    auto* exception = reinterpret_cast<System_Exception*>(
        tarvic::vm::Object::New(reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Exception"))));
    System_Exception_ctor_String_Exception(exception, ManagedString(message), inner, nullptr);
    return exception;
}

TEST_F(ScenesApi, AnUnhandledExceptionLogsItsChainOutermostFirstAndCrashesOnlyTheMainThread)
{
    s_CrashHookCalls = 0;
    // With the hook in place a forced crash shows up as a count and the test goes on. It is taken
    // out again at the end, so later tests do not run with it.
    SetKorvaForceCrashHook(&RecordCrash);
    System_Exception* chain = NewException("outer", NewException("middle", NewException("inner", nullptr)));
    auto* args = reinterpret_cast<System_UnhandledExceptionEventArgs*>(tarvic::vm::Object::New(
        reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "UnhandledExceptionEventArgs"))));
    System_UnhandledExceptionEventArgs_ctor(args, reinterpret_cast<System_Object*>(chain), true, nullptr);

    System_Exception* middle = System_Exception_get_InnerException(chain, nullptr);
    // The expected list is gathered by walking the chain itself, so the comparison is by object
    // identity: the log has to report these very exceptions, not copies of them.
    const std::vector<ScriptingExceptionPtr> outermostFirst = {
        reinterpret_cast<ScriptingExceptionPtr>(chain), reinterpret_cast<ScriptingExceptionPtr>(middle),
        reinterpret_cast<ScriptingExceptionPtr>(System_Exception_get_InnerException(middle, nullptr))};
    // Swaps the list out and returns it, so each check sees just what was logged since the one
    // before.
    const auto logged = []
    {
        std::vector<ScriptingExceptionPtr> exceptions;
        exceptions.swap(s_LoggedExceptions);
        return exceptions;
    };
    // The observer stays registered from start-up on, so exceptions logged by earlier tests may
    // still be in the list.
    s_LoggedExceptions.clear();
    KorvaEngine_UnhandledExceptionHandler_OnUnhandledException(nullptr, args, nullptr);
    EXPECT_EQ(outermostFirst, logged());
    EXPECT_EQ(1, s_CrashHookCalls);

    // The runtime's own path reaches the handler the script manager registered
    // when it loaded the assemblies.
    tarvic::vm::Runtime::UnhandledException(reinterpret_cast<TarvicObject*>(chain));
    EXPECT_EQ(outermostFirst, logged());
    EXPECT_EQ(2, s_CrashHookCalls);

    std::thread worker(
        [&]
        {
            // A thread has to be attached to the scripting domain before it runs managed code. The
            // attachment lasts for this scope and ends before the thread does.
            ScopedThreadAttach attach(scripting_domain_get());
            KorvaEngine_UnhandledExceptionHandler_OnUnhandledException(nullptr, args, nullptr);
        });
    // Joined before the counter is read, so the worker has finished and its effect, if there were
    // one, would be visible.
    worker.join();
    EXPECT_EQ(2, s_CrashHookCalls) << "a worker's exception does not end the process";
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { KorvaEngine_UnhandledExceptionHandler_OnUnhandledException(nullptr, nullptr, nullptr); }).className);
    SetKorvaForceCrashHook(nullptr);
}

// ---- Small classes ---------------------------------------------------------------------

TEST_F(ScenesApi, MakeInitialUrlResolvesOnlyRelativeTargets)
{
    // A target with a leading slash replaces the whole path of the local address, and one without
    // replaces its last segment, so b.txt next to /dir/page.html becomes /dir/b.txt. An empty
    // raises column means that the row must succeed.
    const struct
    {
        const char* target;
        const char* local;
        const char* expected;
        const char* raises;
    } rows[] = {
        {"/files/a.txt", "http://host.example/dir/page.html", "http://host.example/files/a.txt", ""},
        {"b.txt", "http://host.example/dir/page.html", "http://host.example/dir/b.txt", ""},
        // An absolute target comes back byte for byte, not normalised.
        {"HTTP://Host.Example/a/../b%7e", "http://other.example/", "HTTP://Host.Example/a/../b%7e", ""},
        {"", "http://host.example/", "", "IndexOutOfRangeException"},
        {nullptr, "http://host.example/", "", "NullReferenceException"},
    };
    for (const auto& row : rows)
    {
        System_String* target = row.target != nullptr ? ManagedString(row.target) : nullptr;
        if (*row.raises != 0)
        {
            EXPECT_EQ(row.raises,
                      RaisedBy([&] { KorvaEngine_UrlUtility_MakeInitialUrl(target, ManagedString(row.local), nullptr); }).className)
                << (row.target != nullptr ? row.target : "null");
            continue;
        }
        System_String* result = KorvaEngine_UrlUtility_MakeInitialUrl(target, ManagedString(row.local), nullptr);
        EXPECT_EQ(row.expected, Text(result)) << row.target;
        // The comparison is case sensitive, so it picks the one row with the upper-case scheme.
        // For that row equal text is not enough: the string object passed in must be the one
        // returned.
        if (std::strncmp(row.target, "HTTP", 4) == 0)
        {
            EXPECT_EQ(reinterpret_cast<void*>(target), reinterpret_cast<void*>(result)) << "the very target string";
        }
    }
}

TEST_F(ScenesApi, AttributesHandlesLimitsAndTheSkeletonBone)
{
    auto* spacing = reinterpret_cast<KorvaEngine_SpacingAttribute*>(tarvic::vm::Object::New(EngineClassNamed("SpacingAttribute")));
    KorvaEngine_SpacingAttribute_ctor_0(spacing, nullptr);
    EXPECT_EQ(8.0f, spacing->height);
    auto* rule =
        reinterpret_cast<KorvaEngine_ReturnTypeRuleAttribute*>(tarvic::vm::Object::New(EngineClassNamed("ReturnTypeRuleAttribute")));
    KorvaEngine_ReturnTypeRuleAttribute_ctor_String(rule, ManagedString("NotNull"), nullptr);
    EXPECT_EQ("NotNull", Text(KorvaEngine_ReturnTypeRuleAttribute_ToString(rule, nullptr)));

    // Makes a reference around a made-up number. The constructor is not run and no native object
    // stands behind the value, which is enough here because the comparisons look at the handle
    // alone.
    auto handle = [](intptr_t value)
    {
        auto* reference =
            reinterpret_cast<KorvaEngine_NativeHandleReference*>(tarvic::vm::Object::New(EngineClassNamed("NativeHandleReference")));
        reference->m_Handle = value;
        return reference;
    };
    KorvaEngine_NativeHandleReference* a = handle(42);
    // Equality treats a reference with a zero handle and a null reference as the same thing, while
    // a null and a real handle differ. The first row uses two separate objects, so it cannot pass
    // by comparing references.
    const struct
    {
        const char* what;
        KorvaEngine_NativeHandleReference* x;
        KorvaEngine_NativeHandleReference* y;
        bool equal;
    } rows[] = {
        {"same handle", a, handle(42), true},
        {"other handle", a, handle(43), false},
        {"zero handle and null", handle(0), nullptr, true},
        {"null and a handle", nullptr, a, false},
        {"null and null", nullptr, nullptr, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.equal, KorvaEngine_NativeHandleReference_op_Equality(row.x, row.y, nullptr)) << row.what;
    EXPECT_TRUE(KorvaEngine_NativeHandleReference_Equals(a, reinterpret_cast<System_Object*>(handle(42)), nullptr));
    // An object of another type is unequal without raising, even when its text matches the number.
    EXPECT_FALSE(KorvaEngine_NativeHandleReference_Equals(a, reinterpret_cast<System_Object*>(ManagedString("42")), nullptr));
    EXPECT_EQ(42, KorvaEngine_NativeHandleReference_GetHashCode(a, nullptr));

    TarvicClass* limits = EngineClassNamed("FloatLimits");
    // The static fields are filled by the class's static initialisation, so that has to run before
    // they are read straight from memory.
    tarvic::vm::Runtime::ClassInit(limits);
    const auto* statics = static_cast<const KorvaEngine_FloatLimits_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(limits));
    uint32_t normal = 0;
    uint32_t denormal = 0;
    const float minNormal = statics->kMinNormal;
    const float minDenormal = statics->kMinDenormal;
    // The bits are compared and not the floats, because with denormals flushed to zero the
    // smallest denormal would compare equal to 0. 0x00800000 has an exponent field of 1 and an
    // empty fraction, the smallest normal float; 0x00000001 has just the lowest fraction bit set,
    // the smallest denormal.
    std::memcpy(&normal, &minNormal, 4);
    std::memcpy(&denormal, &minDenormal, 4);
    EXPECT_EQ(0x00800000u, normal);
    EXPECT_EQ(0x00000001u, denormal);
    EXPECT_TRUE(statics->IsFlushToZeroEnabled);

    // A bone with null names converts to null pointers and back to null strings.
    KorvaEngine_SkeletonBone bone{};
    bone.position = KorvaEngine_Vector3{1, 2, 3};
    bone.rotation = KorvaEngine_Quaternion{0, 0, 0, 1};
    bone.scale = KorvaEngine_Vector3{4, 5, 6};
    korva::bindings::SkeletonBoneNative native{};
    korva::bindings::SkeletonBoneToNative(&bone, native);
    EXPECT_EQ(nullptr, native.name);
    EXPECT_EQ(nullptr, native.parentName);
    // Each check picks one element whose value differs from its neighbours, so a shifted or
    // swapped component is noticed: y of the position, w of the rotation, z of the scale.
    EXPECT_EQ(2.0f, native.position[1]);
    EXPECT_EQ(1.0f, native.rotation[3]);
    EXPECT_EQ(6.0f, native.scale[2]);
    KorvaEngine_SkeletonBone back{};
    // Filled beforehand so that the conversion has to overwrite it. Had it been left null, a
    // conversion that skipped null names would pass unnoticed.
    back.name = ManagedString("stale");
    korva::bindings::SkeletonBoneFromNative(native, &back);
    EXPECT_EQ(nullptr, back.name);
    EXPECT_EQ(nullptr, back.parentName);
    EXPECT_EQ(5.0f, back.scale.y);
    bone.name = ManagedString("Hips");
    bone.parentName = ManagedString("Root");
    // The native struct is used again without a clean-up in between. Its names are null at this
    // point, so overwriting them loses no memory.
    korva::bindings::SkeletonBoneToNative(&bone, native);
    EXPECT_STREQ("Hips", native.name);
    EXPECT_STREQ("Root", native.parentName);
    korva::bindings::SkeletonBoneFromNative(native, &back);
    EXPECT_EQ("Root", Text(back.parentName));
    // Releases the native names and also sets them to null, so no dangling pointers stay behind.
    // The managed strings are not affected.
    korva::bindings::CleanUpSkeletonBone(native);
    EXPECT_EQ(nullptr, native.name);
    EXPECT_EQ(nullptr, native.parentName);
    // The setter's value is not kept: after setting 5 the getter still gives 0.
    KorvaEngine_SkeletonBone_set_transformModified(&bone, 5, nullptr);
    EXPECT_EQ(0, KorvaEngine_SkeletonBone_get_transformModified(&bone, nullptr));
}

// ---- Network values --------------------------------------------------------------------

class KindNetworking : public NetworkingServices
{
public:
    // Gives the two kinds of ID different texts, so the expected strings below show which fields
    // of the managed value arrive in which native ones.
    EngineString NetworkViewIDGetString(const NetworkViewID& id) override
    {
        return id.kind == 1 ? Format("SceneID: %u Level Prefix: %u", id.identifier, id.levelPrefix)
                            : Format("AllocatedID: %u", id.identifier);
    }
};

TEST_F(ScenesApi, NetworkValuesCompareTextAndLogTheUnassignedViewOnEveryRead)
{
    KindNetworking networking;
    SetNetworkingServices(&networking);
    KorvaEngine_NetworkViewID scene{};
    scene.a = 2; // level prefix
    scene.b = 9; // identifier
    scene.c = 1; // given in the scene
    KorvaEngine_NetworkViewID allocated{};
    allocated.b = 6;
    EXPECT_EQ("SceneID: 9 Level Prefix: 2", Text(KorvaEngine_NetworkViewID_ToString(&scene, nullptr)));
    EXPECT_EQ("AllocatedID: 6", Text(KorvaEngine_NetworkViewID_ToString(&allocated, nullptr)));
    // The hash is the three fields combined by exclusive or: 2 ^ 9 is 11, and 11 ^ 1 is 10.
    EXPECT_EQ(2 ^ 9 ^ 1, KorvaEngine_NetworkViewID_GetHashCode(&scene, nullptr));

    KorvaEngine_NetworkPlayer player{};
    player.index = 3;
    TarvicClass* intClass = reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Int32"));
    // The boxed 3 equals the player's index, so the type of the box has to decide. The next row
    // boxes a real player with the same index and must be equal.
    EXPECT_FALSE(KorvaEngine_NetworkPlayer_Equals(&player, Boxed(intClass, 3), nullptr)) << "never a boxed integer";
    EXPECT_TRUE(KorvaEngine_NetworkPlayer_Equals(&player, Boxed(EngineClassNamed("NetworkPlayer"), player), nullptr));
    EXPECT_EQ(-1, KorvaEngine_NetworkPlayer_get_unassigned(nullptr).index);
    EXPECT_EQ("3", Text(KorvaEngine_NetworkPlayer_ToString(&player, nullptr)));

    const std::string unassigned = "The network message info has no network view assigned.";
    KorvaEngine_NetworkMessageInfo info{};
    // Read twice on purpose: the message has to appear for both reads, so a version that reported
    // it just once would give a count of 1.
    KorvaEngine_NetworkMessageInfo_get_networkView(&info, nullptr);
    KorvaEngine_NetworkMessageInfo_get_networkView(&info, nullptr);
    EXPECT_EQ(2u, LogCount(unassigned));
    // The services object is local to this test, so the global pointer to it is cleared before it
    // goes out of scope.
    SetNetworkingServices(nullptr);
}
} // namespace
