// The internal-call bodies of the application, time, random numbers, input,
// screen, preferences, system information, resources, scenes, asynchronous
// operations and the script log, called through the generated stubs the way
// converted code calls them.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/AssetBundleLoad/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/BundleAssetLoadOperation.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchPointer.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/PreloadManagerOperation.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "Runtime/ScriptingBindings/Tests/ExceptionLogObservers.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "tarvic-program.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// What the bodies hand the log, seen on the way through --wrap.
namespace
{
// One exception as it reached the log. Only the presence of a prefix is kept, because the observer
// receives a bare character pointer and the tests ask no more than whether there was one.
struct AppExceptionEntry
{
    // Held as a plain pointer and compared by identity, so the test that logs the exception must
    // keep the object itself alive.
    ScriptingExceptionPtr exception;
    // 0 when the entry carries no context object, which is what the off-thread test expects.
    int32_t instanceID;
    bool hasPrefix;
};

// Recorded only while a test runs.
std::vector<AppExceptionEntry> s_AppExceptions;

// Called for logged exceptions once registered, so the flag decides what counts: SetUp of the
// fixture below raises it and TearDown lowers it. The vector is appended to without a lock, so a
// test that logs from another thread has to join that thread before reading it.
void ObserveAppException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    if (module_bindings_testing::s_Recording)
        s_AppExceptions.push_back({exception, instanceID, prefix != nullptr});
}
// Initialized for the side effect of the call: the observer is registered during static
// initialization, before the test bodies run.
const bool s_AppExceptionObserver = module_bindings_testing::AddExceptionLogObserver(&ObserveAppException);
} // namespace

namespace
{
using behaviour_testing::RaisedBy;
using behaviour_testing::RaisedException;

// Makes a managed string from UTF-8 text. Tests pass nullptr to a stub directly when they mean a
// null string, since AppString("") gives an empty one and some cases need both.
System_String* AppString(const char* text)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text));
}

// The way back from a managed string to UTF-8 bytes, so results compare as std::string and a
// mismatch prints readable text.
std::string AppUtf8(System_String* text)
{
    return behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

// Goes from the class name to the runtime class and then to its managed type object, which is the
// form the resource stubs take their type argument in.
System_Type* AppTypeOf(const char* engineClass)
{
    return reinterpret_cast<System_Type*>(GetScriptingTypeObjectOfClass(behaviour_testing::EngineClass(engineClass)));
}

// The shell as tests see it: every answer set by the test, every request kept.
class FakeShellServices : public ApplicationShellServices
{
public:
    float GetScreenDPI() override { return dpi; }
    int32_t GetScreenOrientation() override { return orientation; }
    void RequestScreenOrientation(int32_t value) override { requestedOrientations.push_back(value); }
    // The display handle is used as a plain number, so no real display is needed. The four factors
    // here and below differ: handle 3 gives 30 by 60 for the system size and 15 by 21 for the
    // rendering size, and a swapped width or a mixed-up call shows.
    void GetDisplaySystemExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        width = static_cast<int32_t>(display) * 10;
        height = static_cast<int32_t>(display) * 20;
    }
    void GetDisplayRenderingExtents(intptr_t display, int32_t& width, int32_t& height) override
    {
        width = static_cast<int32_t>(display) * 5;
        height = static_cast<int32_t>(display) * 7;
    }
    // Copies the characters into a std::string, so the record does not depend on the engine string
    // outliving the call.
    void OpenURL(const EngineString& url) override { openedURLs.emplace_back(url.c_str()); }
    bool SetPlayerPrefsInt(const EngineString& key, int32_t value) override
    {
        prefs[key.c_str()] = value;
        return true;
    }
    // Looks up with find rather than operator[], so that asking for a missing key returns the
    // caller's default and does not create an entry.
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override
    {
        const auto found = prefs.find(key.c_str());
        return found != prefs.end() ? found->second : defaultValue;
    }

    float dpi = 326.0f;
    int32_t orientation = 3;
    std::vector<int32_t> requestedOrientations;
    std::vector<std::string> openedURLs;
    std::map<std::string, int32_t> prefs;
};

// Touch records set by the test; the platform refuses the indices listed.
class FakeTouches : public TouchPointerServices
{
public:
    size_t GetTouchCount() override { return records.size(); }
    // On refusal the output record is left as it was. An index can be refused although it is below
    // the count, which is how a test reaches the failure that comes after the bounds check.
    bool GetTouch(size_t index, TouchRecord& out) override
    {
        if (index >= records.size() || index == refusedIndex)
            return false;
        out = records[index];
        return true;
    }

    std::vector<TouchRecord> records;
    // SIZE_MAX refuses nothing extra: an index that large already fails the size test.
    size_t refusedIndex = SIZE_MAX;
};

// A procedural-texture system with queued work for a number of updates.
class FakeProceduralTextures : public ILoadingTextureServices
{
public:
    bool HasSubstanceSystem() override { return true; }
    bool IsSubstanceSystemBusy() override { return queued > 0; }
    // Takes one item off the queue per call but counts calls even when the queue is empty. Three
    // queued items and exactly three updates therefore show that the caller stopped as soon as the
    // system was no longer busy.
    void UpdateSubstanceSystem(bool) override
    {
        ++updates;
        if (queued > 0)
            --queued;
    }

    int queued = 0;
    int updates = 0;
};

// An operation whose destruction the test sees.
class TrackedOperation : public PreloadManagerOperation
{
public:
    // Keeps a reference to the caller's flag, so the flag has to be declared before the operation
    // and outlive it.
    explicit TrackedOperation(bool& destroyed) : m_Destroyed(destroyed) {}
    ~TrackedOperation() override { m_Destroyed = true; }

private:
    bool& m_Destroyed;
};

// A managed wrapper of the engine class holding the operation as its record.
template <class Layout> Layout* NewOperationWrapper(const char* engineClass, AsyncOperation* operation)
{
    ScriptingObjectPtr wrapper = scripting_object_new(behaviour_testing::EngineClass(engineClass));
    // Takes no reference of its own: the one that came with creating the operation now belongs to
    // the wrapper, and InternalDestroy or the finalizer gives it up. A null operation makes a
    // wrapper that reads as released.
    korva::bindings::StoreRecord(wrapper, operation);
    // The cast is unchecked. Callers have to pair the layout with the engine class of the same
    // name.
    return reinterpret_cast<Layout*>(wrapper);
}

// Surrounds each test with fakes placed in the process-wide slots the bindings read: shell,
// touches, input manager and time manager. GoogleTest builds a new fixture object per test, so
// TearDown has to empty those slots before the members they point to are gone.
class ApplicationBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both records outlive a test, so they are emptied before recording starts. Several tests
        // count entries or expect none, and leftovers from an earlier test would spoil that.
        module_bindings_testing::s_Log.clear();
        s_AppExceptions.clear();
        module_bindings_testing::s_Recording = true;
        SetApplicationShellServices(&m_Shell);
        SetTouchPointerServices(&m_Touches);
        // The screen manager may already exist in this process. It is created only when missing,
        // and the flag makes TearDown destroy only the one created here.
        if (GetScreenManagerPtr() == nullptr)
        {
            CreateScreenManager();
            m_MadeScreen = true;
        }
        m_Input = NewTestObject<InputManager>();
        // The default set-up supplies the named axes, such as "Jump", that the input tests ask for
        // without defining them.
        m_Input->ResetToDefaults();
        // The input bindings find their manager through this table slot, so it has to be filled
        // before a test calls one.
        SetGameManagerInTable(InputManager::kManagerTableIndex, m_Input);
        SetGlobalTimeManager(&m_Time);
    }

    void TearDown() override
    {
        SetGlobalTimeManager(nullptr);
        // The slot is emptied before the manager is destroyed, so the table never points at a
        // destroyed object.
        SetGameManagerInTable(InputManager::kManagerTableIndex, nullptr);
        DestroyObjectHighLevel(m_Input);
        if (m_MadeScreen)
            DestroyScreenManager();
        SetTouchPointerServices(nullptr);
        SetApplicationShellServices(nullptr);
        // Objects are remembered by instance ID, not by pointer, because a test may destroy one
        // itself, as the script log test does with "Gone". Its ID then resolves to null here and
        // it is not destroyed a second time.
        for (InstanceID instanceID : m_Owned)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        // Recording stops last, so messages from the steps above still land in the log. The next
        // SetUp clears them.
        module_bindings_testing::s_Recording = false;
    }

    // Creates a game object that TearDown will destroy. The reference stays good until then,
    // unless the test destroys the object first.
    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_Owned.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    FakeShellServices m_Shell;
    FakeTouches m_Touches;
    FakeRealClock m_Clock{10.0};
    // Declared after the clock it points to: members are built in declaration order and destroyed
    // in reverse, so the clock exists for the whole life of the manager.
    TimeManager m_Time{&m_Clock};
    InputManager* m_Input = nullptr;
    bool m_MadeScreen = false;
    std::vector<InstanceID> m_Owned;
};

// ---- Registration ---------------------------------------------------------------

TEST_F(ApplicationBindingsTest, FullSignatureNamesResolveToTheBodiesRegisteredWithoutParameters)
{
    struct Case
    {
        const char* signature;
        TarvicMethodPointer body;
    };
    // The names spell out the whole managed parameter list. The cases range from an empty list
    // through one built-in type to four parameters, engine types and a nested namespace.
    const Case cases[] = {
        {"KorvaEngine.Time::get_deltaTime()", reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Time::get_deltaTime)},
        {"KorvaEngine.Input::GetMouseButtonDown(System.Int32)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Input::GetMouseButtonDown)},
        {"KorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System."
         "Boolean)",
         reinterpret_cast<TarvicMethodPointer>(
             &korva::icalls::KorvaEngine::SceneManagement::SceneManager::LoadSceneAsyncNameIndexInternal)},
        {"KorvaEngine.DebugLogHandler::Internal_Log(KorvaEngine.LogType,System.String,KorvaEngine.Object)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::DebugLogHandler::Internal_Log)},
        {"KorvaEngine.AsyncOperation::InternalDestroy()",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        // Compares addresses only; none of the bodies is run here.
        EXPECT_EQ(c.body, tarvic::vm::InternalCalls::Resolve(c.signature));
    }
}

// ---- Application, system information, preferences --------------------------------------

TEST_F(ApplicationBindingsTest, ApplicationAnswersForThePlayerAndOpensURLsThroughTheShell)
{
    EXPECT_TRUE(KorvaEngine_Application_get_isPlaying(nullptr));
    EXPECT_FALSE(KorvaEngine_Application_get_isEditor(nullptr));
    EXPECT_EQ(8, KorvaEngine_Application_get_platform(nullptr));
    EXPECT_EQ(0, KorvaEngine_SystemInfo_get_operatingSystemFamily(nullptr));
    // The expected path is asked of the engine instead of written out, because it depends on the
    // machine running the test.
    EXPECT_EQ(std::string(GetPersistentDataPath().c_str()), AppUtf8(KorvaEngine_Application_get_persistentDataPath(nullptr)));

    // The last character is two bytes in UTF-8 but one unit in a managed UTF-16 string, so equal
    // bytes at the shell show that the conversion works in both directions.
    KorvaEngine_Application_OpenURL(AppString("https://example.org/caf\xc3\xa9"), nullptr);
    // A null URL does not raise. It still reaches the shell, as an empty string, which is the
    // second entry expected below.
    KorvaEngine_Application_OpenURL(nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"https://example.org/caf\xc3\xa9", ""}), m_Shell.openedURLs);
}

TEST_F(ApplicationBindingsTest, TargetFrameRateIsStoredAndPassedToTheDisplayLink)
{
    // Static so that the lambda below can reach it without a capture. It therefore keeps its
    // contents when the test is repeated in one process, hence the clear.
    static std::vector<int32_t> s_Notified;
    s_Notified.clear();
    PlayerLoopServices services;
    services.notifyFramerateChange = [](int32_t rate) { s_Notified.push_back(rate); };
    SetPlayerLoopServices(services);

    KorvaEngine_Application_set_targetFrameRate(30, nullptr);
    EXPECT_EQ(30, GetTargetFrameRate());
    // -1 is stored and handed on unchanged, not clamped to zero or held back from the display
    // link.
    KorvaEngine_Application_set_targetFrameRate(-1, nullptr);
    EXPECT_EQ(-1, GetTargetFrameRate());
    EXPECT_EQ((std::vector<int32_t>{30, -1}), s_Notified);
    // The services are shared by the whole process, so the default set is put back. Otherwise
    // later frame rate changes would still be recorded here.
    SetPlayerLoopServices(PlayerLoopServices());
}

TEST_F(ApplicationBindingsTest, IntegerPreferencesRoundTripThroughTheShell)
{
    // Written through the stub, looked up in the fake's map, then read back through the stub, so a
    // fault in writing can be told from one in reading.
    KorvaEngine_PlayerPrefs_SetInt(AppString("best"), 42, nullptr);
    EXPECT_EQ(42, m_Shell.prefs["best"]);
    EXPECT_EQ(42, KorvaEngine_PlayerPrefs_GetInt_String_Int32(AppString("best"), 7, nullptr));
    EXPECT_EQ(7, KorvaEngine_PlayerPrefs_GetInt_String_Int32(AppString("other"), 7, nullptr));

    // Without a shell nothing is kept.
    SetApplicationShellServices(nullptr);
    KorvaEngine_PlayerPrefs_SetInt(AppString("best"), 43, nullptr);
    // Reading 7, the default, rules out both the 43 just written and the 42 still held in the
    // detached fake.
    EXPECT_EQ(7, KorvaEngine_PlayerPrefs_GetInt_String_Int32(AppString("best"), 7, nullptr));
}

// ---- Time ------------------------------------------------------------------------

TEST_F(ApplicationBindingsTest, TimeGettersReadTheTimeManager)
{
    // The steps between frames are uneven, 0.05, 0.03 and 0.05 seconds, so the smoothed delta does
    // not settle on the latest one.
    for (double now : {10.0, 10.05, 10.08, 10.13})
    {
        m_Clock.Set(now);
        m_Time.Update();
    }
    // The clock moves on without an Update. The frame values stay at those of the last frame,
    // while the real time since startup has to follow: 10.5 less the starting 10.0 is 0.5.
    m_Clock.Set(10.5);
    // The stub returns a float, so the manager's value is narrowed the same way first. Without the
    // cast the exact comparison could fail on rounding alone.
    EXPECT_EQ(static_cast<float>(m_Time.GetCurTime()), KorvaEngine_Time_get_time(nullptr));
    EXPECT_EQ(m_Time.GetDeltaTime(), KorvaEngine_Time_get_deltaTime(nullptr));
    EXPECT_EQ(static_cast<float>(m_Time.GetUnscaledTime()), KorvaEngine_Time_get_unscaledTime(nullptr));
    EXPECT_EQ(static_cast<float>(m_Time.GetUnscaledDeltaTime()), KorvaEngine_Time_get_unscaledDeltaTime(nullptr));
    EXPECT_EQ(m_Time.GetSmoothDeltaTime(), KorvaEngine_Time_get_smoothDeltaTime(nullptr));
    EXPECT_EQ(m_Time.GetTimeScale(), KorvaEngine_Time_get_timeScale(nullptr));
    EXPECT_FLOAT_EQ(0.5f, KorvaEngine_Time_get_realtimeSinceStartup(nullptr)) << "read live from the clock";
    // The frames above give every field its own value, so a getter reading the
    // wrong one shows.
    EXPECT_NE(m_Time.GetCurTime(), m_Time.GetUnscaledTime());
    EXPECT_NE(m_Time.GetDeltaTime(), m_Time.GetSmoothDeltaTime());
    EXPECT_NE(static_cast<double>(m_Time.GetDeltaTime()), m_Time.GetUnscaledDeltaTime());
}

// ---- Random numbers ------------------------------------------------------------------

class ApplicationRandomTest : public ApplicationBindingsTest
{
protected:
    // These tests overwrite or reseed the one global generator. Its state is copied here and put
    // back in TearDown, so the sequence other tests see does not depend on whether these ran.
    void SetUp() override
    {
        ApplicationBindingsTest::SetUp();
        m_Saved = GetGlobalRandom();
    }
    void TearDown() override
    {
        GetGlobalRandom() = m_Saved;
        ApplicationBindingsTest::TearDown();
    }

    // A state whose next output has the given low 23 bits: with x = 0 the step
    // gives w ^ (w >> 19).
    static void SetNextOutput(uint32_t w)
    {
        Rand& random = GetGlobalRandom();
        // With x at zero, y and z have no part in the next output and matter only to later ones. A
        // draw shifts the state along, so the output is fixed for one draw only and this has to be
        // called again before each.
        random.x = 0;
        random.y = 1;
        random.z = 2;
        random.w = w;
    }

    Rand m_Saved;
};

// The result runs from max down to min as the fraction f grows from 0 to 1, and both ends can come
// out. The ends are exact, hence the plain equality checks.
TEST_F(ApplicationRandomTest, FloatRangeReachesBothEnds)
{
    // 0 ^ (0 >> 19) is 0, so the low 23 bits and with them f are zero.
    SetNextOutput(0);
    EXPECT_EQ(1.0f, KorvaEngine_Random_Range_Single_Single(0.0f, 1.0f, nullptr)) << "f = 0 gives max";
    // 0x7FFFF0 ^ (0x7FFFF0 >> 19) = 0x7FFFFF: f = 1.
    SetNextOutput(0x7FFFF0u);
    EXPECT_EQ(0.0f, KorvaEngine_Random_Range_Single_Single(0.0f, 1.0f, nullptr)) << "f = 1 gives min";
    // Set again because the previous draw advanced the generator. The same f = 1 must give min for
    // a range that does not start at zero.
    SetNextOutput(0x7FFFF0u);
    EXPECT_EQ(-3.0f, KorvaEngine_Random_Range_Single_Single(-3.0f, 5.0f, nullptr));
}

TEST_F(ApplicationRandomTest, IntegerRangeLeavesOutTheFarEndAndEqualBoundsTakeNoStep)
{
    // A fixed seed makes every draw in this test repeatable, including the loops that look for
    // each value of a range.
    GetGlobalRandom().SetSeed(1234);
    const Rand before = GetGlobalRandom();
    EXPECT_EQ(5, KorvaEngine_Random_Range_Int32_Int32(5, 5, nullptr));
    EXPECT_EQ(0, std::memcmp(&before, &GetGlobalRandom(), sizeof(Rand))) << "no generator step";

    // The copy starts from the same state as the global generator, so stepping it once predicts
    // the next draw without disturbing that generator. The remainder by 10 is 0 to 9, giving 3 to
    // 12 and never 13.
    Rand next = before;
    EXPECT_EQ(static_cast<int32_t>(3 + next.Get() % 10), KorvaEngine_Random_Range_Int32_Int32(3, 13, nullptr));

    struct Case
    {
        // The bounds passed in, then the smallest and largest values that may come out.
        int32_t min, max, low, high;
    };
    // Reversed bounds count down from min and never give max.
    for (const Case& c : {Case{0, 3, 0, 2}, Case{10, 0, 1, 10}, Case{-2, 2, -2, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.min << ", " << c.max);
        // The map is ordered by key, so its first and last entries are the smallest and largest
        // values drawn. Its size shows there are no gaps: for bounds 10 and 0 the values are 1 to
        // 10, so 10 - 1 + 1 = 10 keys.
        std::map<int32_t, int> seen;
        for (int i = 0; i < 400; ++i)
            ++seen[KorvaEngine_Random_Range_Int32_Int32(c.min, c.max, nullptr)];
        EXPECT_EQ(c.low, seen.begin()->first);
        EXPECT_EQ(c.high, seen.rbegin()->first);
        EXPECT_EQ(static_cast<size_t>(c.high - c.low + 1), seen.size());
    }
    // The widest span does not overflow.
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(INT_MAX, KorvaEngine_Random_Range_Int32_Int32(INT_MIN, INT_MAX, nullptr));
}

// ---- Input -----------------------------------------------------------------------

TEST_F(ApplicationBindingsTest, MouseButtonsAreKeyCodes323To329AndOtherButtonsRaise)
{
    // Button n is key 323 + n, so key 329 is button 6, the last one allowed.
    m_Input->SetKeyState(329, true);
    EXPECT_TRUE(KorvaEngine_Input_GetMouseButton(6, nullptr));
    EXPECT_TRUE(KorvaEngine_Input_GetMouseButtonDown(6, nullptr));
    EXPECT_FALSE(KorvaEngine_Input_GetMouseButtonUp(6, nullptr));
    EXPECT_FALSE(KorvaEngine_Input_GetMouseButton(5, nullptr));
    // Ends the frame, so the press above is no longer news. The release below then belongs to a
    // new frame and shows up as button 6 going up.
    m_Input->InputEndOfFrame();
    m_Input->SetKeyState(323, true);
    m_Input->SetKeyState(329, false);
    EXPECT_TRUE(KorvaEngine_Input_GetMouseButton(0, nullptr));
    EXPECT_FALSE(KorvaEngine_Input_GetMouseButton(6, nullptr));
    EXPECT_TRUE(KorvaEngine_Input_GetMouseButtonUp(6, nullptr));

    using ButtonQuery = bool (*)(int32_t, const TarvicMethodInfo*);
    for (ButtonQuery query :
         {&KorvaEngine_Input_GetMouseButton, &KorvaEngine_Input_GetMouseButtonDown, &KorvaEngine_Input_GetMouseButtonUp})
    {
        // The nearest values outside 0 to 6, and the most negative integer. Without the range
        // check, -1 and 7 would ask about keys 322 and 330 instead of raising.
        for (int32_t button : {7, -1, INT_MIN})
        {
            SCOPED_TRACE(button);
            // RaisedBy runs the call and hands back the class name and message of the managed
            // exception, so the loop goes on after each raise.
            const RaisedException raised = RaisedBy([&] { query(button, nullptr); });
            EXPECT_EQ("ArgumentException", raised.className);
            EXPECT_EQ("Invalid mouse button index.", raised.message);
        }
    }
}

TEST_F(ApplicationBindingsTest, AxesButtonsPointerAndCompositionReadTheInputManager)
{
    m_Input->SetKeyState(32, true); // "space", a key of "Jump"
    EXPECT_TRUE(KorvaEngine_Input_GetButtonDown(AppString("Jump"), nullptr));
    EXPECT_FALSE(KorvaEngine_Input_GetButtonDown(AppString("Fire1"), nullptr));
    // A name no axis has and a null name both answer false. Neither raises.
    EXPECT_FALSE(KorvaEngine_Input_GetButtonDown(AppString("Nothing"), nullptr));
    EXPECT_FALSE(KorvaEngine_Input_GetButtonDown(nullptr, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_Input_GetAxisRaw(AppString("Nothing"), nullptr));

    m_Input->SetMousePosition(Vector2f(12.0f, 34.0f));
    m_Input->SetScrollDelta(Vector2f(0.5f, -1.5f));
    // The manager holds two coordinates but scripts receive a three-part vector, so z has to be
    // filled with zero.
    const KorvaEngine_Vector3 position = KorvaEngine_Input_get_mousePosition(nullptr);
    EXPECT_EQ(12.0f, position.x);
    EXPECT_EQ(34.0f, position.y);
    EXPECT_EQ(0.0f, position.z);
    const KorvaEngine_Vector2 scroll = KorvaEngine_Input_get_mouseScrollDelta(nullptr);
    EXPECT_EQ(0.5f, scroll.x);
    EXPECT_EQ(-1.5f, scroll.y);
    EXPECT_FALSE(KorvaEngine_Input_get_mousePresent(nullptr));
    EXPECT_TRUE(KorvaEngine_Input_get_touchSupported(nullptr));

    KorvaEngine_Input_set_imeCompositionMode(2, nullptr);
    // Checks the manager first and the getter second, so a setter and getter that agree with each
    // other but miss the manager would still fail.
    EXPECT_EQ(2, m_Input->GetIMECompositionMode());
    EXPECT_EQ(2, KorvaEngine_Input_get_imeCompositionMode(nullptr));
    // Three UTF-8 bytes forming one character, so a conversion that treated bytes as characters
    // would not give the same text back.
    m_Input->SetCompositionString(EngineString("\xe3\x81\x8b"));
    EXPECT_EQ("\xe3\x81\x8b", AppUtf8(KorvaEngine_Input_get_compositionString(nullptr)));
    KorvaEngine_Input_set_compositionCursorPos(KorvaEngine_Vector2{3.0f, 4.0f}, nullptr);
    EXPECT_EQ(Vector2f(3.0f, 4.0f), m_Input->GetCompositionCursorPos());
    const KorvaEngine_Vector2 cursor = KorvaEngine_Input_get_compositionCursorPos(nullptr);
    EXPECT_EQ(3.0f, cursor.x);
    EXPECT_EQ(4.0f, cursor.y);
}

TEST_F(ApplicationBindingsTest, TouchesAreCopiedWholeAndBadIndicesRaise)
{
    // Starts zeroed, then gets marks at both named fields and shell words. A copy that carried
    // over only the fields scripts can name would lose the 77 and fail the byte comparison.
    TouchRecord first{};
    first.shellWord0 = 9;
    first.position = Vector2f(1.0f, 2.0f);
    first.tapCount = 2;
    first.type = TouchRecord::kIndirect;
    first.shellWords3[5] = 77;
    m_Touches.records = {first, TouchRecord{}};
    // Index 1 is below the count of 2, so it passes the bounds check and is then refused by the
    // platform. That gives the different exception in the last case below.
    m_Touches.refusedIndex = 1;

    EXPECT_EQ(2, KorvaEngine_Input_get_touchCount(nullptr));
    const KorvaEngine_Touch touch = KorvaEngine_Input_GetTouch(0, nullptr);
    // The comparison below reads the size of the record from both objects, so the two layouts must
    // be equally large.
    static_assert(sizeof(touch) == sizeof(first));
    EXPECT_EQ(0, std::memcmp(&touch, &first, sizeof(first)));
    // Equal bytes alone do not show that the managed fields sit at the right offsets; these checks
    // do.
    EXPECT_EQ(9, touch.m_FingerId);
    EXPECT_EQ(2.0f, touch.m_Position.y);
    EXPECT_EQ(2, touch.m_TapCount);

    struct Case
    {
        int32_t index;
        const char* className;
        const char* message;
    };
    // Index 2 equals the count, the first one past the end. -1 must be caught before it is turned
    // into an unsigned index.
    for (const Case& c : {Case{2, "ArgumentException", "Index out of bounds."}, Case{-1, "ArgumentException", "Index out of bounds."},
                          Case{1, "KorvaException", "Internal error."}})
    {
        SCOPED_TRACE(c.index);
        const RaisedException raised = RaisedBy([&] { KorvaEngine_Input_GetTouch(c.index, nullptr); });
        EXPECT_EQ(c.className, raised.className);
        EXPECT_EQ(c.message, raised.message);
    }
}

// ---- Screen, cursor, displays ------------------------------------------------------

TEST_F(ApplicationBindingsTest, ScreenSizeComesFromTheScreenManagerAndTheRestFromTheShell)
{
    EXPECT_EQ(GetScreenManager().GetWidth(), KorvaEngine_Screen_get_width(nullptr));
    EXPECT_EQ(GetScreenManager().GetHeight(), KorvaEngine_Screen_get_height(nullptr));
    EXPECT_EQ(326.0f, KorvaEngine_Screen_get_dpi(nullptr));
    EXPECT_EQ(3, KorvaEngine_Screen_get_orientation(nullptr));
    KorvaEngine_Screen_set_orientation(5, nullptr);
    EXPECT_EQ((std::vector<int32_t>{5}), m_Shell.requestedOrientations);

    EXPECT_EQ(0, KorvaEngine_Cursor_get_lockState(nullptr));
    GetScreenManager().SetCursorLocked(true);
    EXPECT_EQ(1, KorvaEngine_Cursor_get_lockState(nullptr));
    // Put back because the screen manager may be one that was there before this fixture and will
    // outlive the test.
    GetScreenManager().SetCursorLocked(false);

    // The starting -1 is no valid answer here, so an output the body failed to write would show.
    int32_t width = -1;
    int32_t height = -1;
    // Calls the body directly instead of through a generated stub, with the results coming back
    // through the pointers.
    korva::icalls::KorvaEngine::Display::GetSystemExtImpl(3, &width, &height);
    EXPECT_EQ(30, width);
    EXPECT_EQ(60, height);
    korva::icalls::KorvaEngine::Display::GetRenderingExtImpl(3, &width, &height);
    EXPECT_EQ(15, width);
    EXPECT_EQ(21, height);
    int32_t x = -1;
    int32_t y = -1;
    // Returns 0 and writes zero to both outputs, whatever position is passed in.
    EXPECT_EQ(0, korva::icalls::KorvaEngine::Display::RelativeMouseAtImpl(100, 200, &x, &y));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

// ---- Script log ------------------------------------------------------------------------

TEST_F(ApplicationBindingsTest, ScriptLogEntriesCarryTheModeOfTheirTypeAndTheContext)
{
    GameObject& context = NewGameObject("Context");
    auto* wrapper = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&context));
    struct Case
    {
        int32_t logType;
        uint32_t mode;
    };
    // Every expected mode contains the bit 0x4000, and the type decides what is added to it: type
    // 0 adds 0x100 and type 2 adds 0x200. The numbers 7 and -1 give the same mode as type 1.
    const Case cases[] = {
        {0, 0x4100}, {1, 0x204000}, {2, 0x4200}, {3, 0x4400}, {4, 0x24000}, {7, 0x204000}, {-1, 0x204000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logType);
        module_bindings_testing::s_Log.clear();
        KorvaEngine_DebugLogHandler_Internal_Log(c.logType, AppString("said"), wrapper, nullptr);
        // An assertion that stops the test, because the checks below read the first entry and
        // would otherwise index an empty vector.
        ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
        EXPECT_EQ("said", module_bindings_testing::s_Log[0].message);
        // File and line are the same for every type, so they are part of what the body must
        // report, not of the caller's place.
        EXPECT_EQ("artifacts/generated/common/runtime/DebugBindings.gen", module_bindings_testing::s_Log[0].file);
        EXPECT_EQ(51, module_bindings_testing::s_Log[0].line);
        EXPECT_EQ(c.mode, module_bindings_testing::s_Log[0].mode);
        EXPECT_EQ(context.GetInstanceID(), module_bindings_testing::s_Log[0].instanceID);
    }

    module_bindings_testing::s_Log.clear();
    // A null message is logged as empty text and a null context as ID 0. The entry is written all
    // the same.
    KorvaEngine_DebugLogHandler_Internal_Log(3, nullptr, nullptr, nullptr);
    GameObject& gone = NewGameObject("Gone");
    // The wrapper is fetched while the object still exists. After the destruction it is a live
    // managed object with no engine object behind it, and the log must then report 0, not the old
    // ID.
    auto* goneWrapper = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&gone));
    DestroyObjectHighLevel(&gone);
    KorvaEngine_DebugLogHandler_Internal_Log(3, AppString("gone"), goneWrapper, nullptr);
    ASSERT_EQ(2u, module_bindings_testing::s_Log.size());
    EXPECT_EQ("", module_bindings_testing::s_Log[0].message);
    EXPECT_EQ(0, module_bindings_testing::s_Log[0].instanceID);
    EXPECT_EQ(0, module_bindings_testing::s_Log[1].instanceID);
}

TEST_F(ApplicationBindingsTest, ScriptLogOffTheMainThreadLeavesTheContextOut)
{
    GameObject& context = NewGameObject("Context");
    auto* wrapper = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&context));
    auto* exception =
        reinterpret_cast<System_Exception*>(scripting_object_new(scripting_class_from_name(scripting_get_corlib(), "System", "Exception")));

    // Logged on the main thread first, as the counterpart: the same exception and wrapper give the
    // context's ID here and 0 from the other thread.
    KorvaEngine_DebugLogHandler_Internal_LogException(exception, wrapper, nullptr);
    std::thread other(
        [&]
        {
            // A thread has to be attached to the scripting domain before it makes or touches
            // managed objects. The assertion below leaves only the lambda, and the counts after
            // the join would then fail.
            ScopedThreadAttach attach(scripting_domain_get());
            ASSERT_TRUE(attach.IsAttached());
            KorvaEngine_DebugLogHandler_Internal_Log(3, AppString("from afar"), wrapper, nullptr);
            KorvaEngine_DebugLogHandler_Internal_LogException(exception, wrapper, nullptr);
        });
    // The join comes before any record is read. It orders the other thread's writes ahead of the
    // checks and fixes which exception entry is first.
    other.join();

    ASSERT_EQ(2u, s_AppExceptions.size());
    EXPECT_EQ(reinterpret_cast<ScriptingExceptionPtr>(exception), s_AppExceptions[0].exception);
    EXPECT_EQ(context.GetInstanceID(), s_AppExceptions[0].instanceID);
    EXPECT_FALSE(s_AppExceptions[0].hasPrefix);
    EXPECT_EQ(0, s_AppExceptions[1].instanceID);
    int fromAfar = 0;
    // Searches by text instead of position, so other entries in the log do not affect the check.
    for (const module_bindings_testing::LogEntry& entry : module_bindings_testing::s_Log)
    {
        if (entry.message == "from afar")
        {
            ++fromAfar;
            EXPECT_EQ(0, entry.instanceID);
        }
    }
    EXPECT_EQ(1, fromAfar);
}

// ---- Resources ---------------------------------------------------------------------

class ApplicationResourcesTest : public ApplicationBindingsTest
{
protected:
    // The base set-up runs first and its tear-down last, so the resource manager exists only while
    // the rest of the fixture does.
    void SetUp() override
    {
        ApplicationBindingsTest::SetUp();
        m_Resources = NewTestObject<ResourceManager>();
        SetGameManagerInTable(ResourceManager::kManagerTableIndex, m_Resources);
    }
    void TearDown() override
    {
        // One test installs a fake that lives on its own stack. The slot is emptied for every
        // test, before the manager and the game objects are destroyed.
        SetLoadingTextureServices(nullptr);
        SetGameManagerInTable(ResourceManager::kManagerTableIndex, nullptr);
        DestroyObjectHighLevel(m_Resources);
        ApplicationBindingsTest::TearDown();
    }

    ResourceManager* m_Resources = nullptr;
};

TEST_F(ApplicationResourcesTest, LoadFindsTheResourceOfTheTypeOrAComponentOfItsGameObject)
{
    GameObject& hero = NewGameObject("Hero");
    // The container key is in lower case with forward slashes. "Prefabs\Hero" has to find it too,
    // so the lookup must bring the requested path to that form.
    m_Resources->m_Container.emplace(EngineString("prefabs/hero"), PPtr<Object>(&hero));
    // The results are compared by wrapper identity: loading has to return the wrapper the object
    // already has, not a second one.
    ScriptingObjectPtr heroWrapper = ScriptingWrapperFor(&hero);
    ScriptingObjectPtr transformWrapper = ScriptingWrapperFor(&hero.GetTransform());

    struct Case
    {
        const char* path;
        const char* type;
        ScriptingObjectPtr expected;
    };
    // The entry is a game object, so asking for that class or its base gives the object itself.
    // Asking for Transform gives its component. A component it lacks, or an unknown path, gives
    // null without raising.
    const Case cases[] = {
        {"prefabs/hero", "GameObject", heroWrapper}, {"Prefabs\\Hero", "GameObject", heroWrapper},
        {"prefabs/hero", "Object", heroWrapper},     {"prefabs/hero", "Transform", transformWrapper},
        {"prefabs/hero", "MonoBehaviour", nullptr},  {"prefabs/villain", "GameObject", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.path << " as " << c.type);
        EXPECT_EQ(c.expected, reinterpret_cast<ScriptingObjectPtr>(
                                  KorvaEngine_Resources_Load_String_Type(AppString(c.path), AppTypeOf(c.type), nullptr)));
    }

    const RaisedException raised = RaisedBy([&] { KorvaEngine_Resources_Load_String_Type(AppString("prefabs/hero"), nullptr, nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("(null)", raised.message);
}

TEST_F(ApplicationResourcesTest, LoadWaitsForTheQueuedProceduralTextures)
{
    FakeProceduralTextures textures;
    textures.queued = 3;
    SetLoadingTextureServices(&textures);
    // Nothing is found under this path, yet the queue must be empty afterwards, so the wait does
    // not depend on a resource being there.
    EXPECT_EQ(nullptr, KorvaEngine_Resources_Load_String_Type(AppString("nothing"), AppTypeOf("Object"), nullptr));
    EXPECT_EQ(0, textures.queued);
    EXPECT_EQ(3, textures.updates);
}

TEST_F(ApplicationResourcesTest, BuiltinResourcesNeedATypeAndAPath)
{
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* className;
        const char* message;
    };
    // An empty and a null path raise the same error, while a null type raises a different one.
    const Case cases[] = {
        {"null type", [] { KorvaEngine_Resources_GetBuiltinResource_Type_String(nullptr, AppString("Arial.ttf"), nullptr); },
         "NullReferenceException", "(null)"},
        {"empty path", [] { KorvaEngine_Resources_GetBuiltinResource_Type_String(AppTypeOf("Object"), AppString(""), nullptr); },
         "ArgumentException", "Invalid path"},
        {"null path", [] { KorvaEngine_Resources_GetBuiltinResource_Type_String(AppTypeOf("Object"), nullptr, nullptr); },
         "ArgumentException", "Invalid path"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RaisedException raised = RaisedBy(c.call);
        EXPECT_EQ(c.className, raised.className);
        EXPECT_EQ(c.message, raised.message);
    }
    // A well-formed request for a name that does not exist returns null and raises nothing.
    EXPECT_EQ(nullptr, KorvaEngine_Resources_GetBuiltinResource_Type_String(AppTypeOf("Object"), AppString("No such resource"), nullptr));
}

// ---- Scenes --------------------------------------------------------------------------

class ApplicationScenesTest : public ApplicationBindingsTest
{
protected:
    // As with the screen manager, the scene manager is created only if absent, and only a created
    // one is destroyed.
    void SetUp() override
    {
        ApplicationBindingsTest::SetUp();
        if (GetRuntimeSceneManagerPtr() == nullptr)
        {
            CreateRuntimeSceneManager();
            m_MadeScenes = true;
        }
    }
    void TearDown() override
    {
        if (m_MadeScenes)
        {
            // Loaded scenes are cleaned up while their manager still exists, then the manager
            // goes, then the base fixture.
            GetRuntimeSceneManager().CleanupLoadedScenes();
            DestroyRuntimeSceneManager();
        }
        ApplicationBindingsTest::TearDown();
    }

    bool m_MadeScenes = false;
};

TEST_F(ApplicationScenesTest, MissingScenesGiveNullAndTheActiveSceneCrossesAsItsHandle)
{
    // With no active scene the struct still comes back, with handle 0.
    EXPECT_EQ(0, KorvaEngine_SceneManagement_SceneManager_GetActiveScene(nullptr).m_Handle);
    // The first call looks up by name with index -1, the second by index 12 with a null name. Both
    // fail by returning null, and each leaves one error in the log, hence the count of 2.
    EXPECT_EQ(nullptr,
              KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(AppString("Nowhere"), -1, false, false, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(nullptr, 12, true, false, nullptr));
    int errors = 0;
    for (const module_bindings_testing::LogEntry& entry : module_bindings_testing::s_Log)
        errors += entry.message.find("couldn't be loaded") != std::string::npos ? 1 : 0;
    EXPECT_EQ(2, errors) << "the scene manager says why";

    ASSERT_TRUE(GetRuntimeSceneManager().CreateAndActivateEmptyScene());
    KorvaEngine_SceneManagement_Scene active = KorvaEngine_SceneManagement_SceneManager_GetActiveScene(nullptr);
    // Checked before the pointer is followed below.
    ASSERT_NE(nullptr, GetRuntimeSceneManager().GetActiveScene());
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene()->GetHandle(), active.m_Handle);
    // Scene is a value type, so the stub takes the address of the local copy as its instance.
    System_String* name = KorvaEngine_SceneManagement_Scene_get_name(&active, nullptr);
    ASSERT_NE(nullptr, name) << "a loaded scene has a name, if only an empty one";
    EXPECT_EQ(std::string(GetRuntimeSceneManager().GetActiveScene()->GetName().c_str()), AppUtf8(name));
    // A handle away from the active one names no loaded scene. The name is then null, which
    // scripts can tell from the empty name of a loaded scene.
    KorvaEngine_SceneManagement_Scene unknown{active.m_Handle + 1000};
    EXPECT_EQ(nullptr, KorvaEngine_SceneManagement_Scene_get_name(&unknown, nullptr));
}

// ---- Asynchronous operations ---------------------------------------------------------------

TEST_F(ApplicationBindingsTest, OperationsReportTheirStateAndNegativePrioritiesBecomeZero)
{
    bool destroyed = false;
    auto* operation = new TrackedOperation(destroyed);
    // The wrapper now owns the operation. The raw pointer is used only until InternalDestroy
    // below.
    auto* wrapper = NewOperationWrapper<KorvaEngine_AsyncOperation>("AsyncOperation", operation);

    EXPECT_FALSE(KorvaEngine_AsyncOperation_get_isDone(wrapper, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_AsyncOperation_get_progress(wrapper, nullptr));
    // Sets the state by hand instead of running a load. Done alone is enough for the progress to
    // read 1.
    operation->SetState(PreloadManagerOperation::kDone);
    EXPECT_TRUE(KorvaEngine_AsyncOperation_get_isDone(wrapper, nullptr));
    EXPECT_EQ(1.0f, KorvaEngine_AsyncOperation_get_progress(wrapper, nullptr));

    KorvaEngine_AsyncOperation_set_allowSceneActivation(wrapper, false, nullptr);
    EXPECT_FALSE(operation->GetAllowSceneActivation());
    EXPECT_FALSE(KorvaEngine_AsyncOperation_get_allowSceneActivation(wrapper, nullptr));

    KorvaEngine_AsyncOperation_set_priority(wrapper, 3, nullptr);
    EXPECT_EQ(3, KorvaEngine_AsyncOperation_get_priority(wrapper, nullptr));
    // A valid priority logs nothing, so the single entry counted after the next call can only come
    // from the negative value.
    EXPECT_TRUE(module_bindings_testing::s_Log.empty());
    KorvaEngine_AsyncOperation_set_priority(wrapper, -5, nullptr);
    EXPECT_EQ(0, operation->GetPriority());
    ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
    EXPECT_EQ("Priority can't be set to negative value", module_bindings_testing::s_Log[0].message);
    EXPECT_EQ(71, module_bindings_testing::s_Log[0].line);
    EXPECT_EQ(static_cast<uint32_t>(kLogModeError), module_bindings_testing::s_Log[0].mode);

    // The wrapper held the only reference.
    korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy(wrapper);
    // The operation is destroyed inside the call, not at some later collection.
    EXPECT_TRUE(destroyed);
    // The first call cleared the record, so a second one has nothing to release. A null wrapper is
    // accepted as well.
    korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy(wrapper);
    korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy(nullptr);
    const RaisedException raised = RaisedBy([&] { KorvaEngine_AsyncOperation_get_isDone(wrapper, nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("GetRef", raised.message) << "a released wrapper reads as released";

    // A wrapper the scripts dropped releases its reference when finalized, and
    // one released already gives nothing back twice.
    bool finalizedDestroyed = false;
    auto* dropped = NewOperationWrapper<KorvaEngine_AsyncOperation>("AsyncOperation", new TrackedOperation(finalizedDestroyed));
    // The finalizer is called directly, so the check does not wait on the garbage collector's
    // timing.
    KorvaEngine_AsyncOperation_Finalize(dropped, nullptr);
    EXPECT_TRUE(finalizedDestroyed);
    KorvaEngine_AsyncOperation_Finalize(wrapper, nullptr);
}

TEST_F(ApplicationBindingsTest, OperationWrappersWithoutOperationRaiseGetRef)
{
    // Three wrapper classes with a null record. The cases below mix these with null wrappers, and
    // both must raise the same exception.
    auto* operation = NewOperationWrapper<KorvaEngine_AsyncOperation>("AsyncOperation", nullptr);
    auto* create = NewOperationWrapper<KorvaEngine_AssetBundleCreateRequest>("AssetBundleCreateRequest", nullptr);
    auto* request = NewOperationWrapper<KorvaEngine_AssetBundleRequest>("AssetBundleRequest", nullptr);
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The priority case passes -1, which on a live operation would log an error. The empty log at
    // the end shows that the operation is looked up before the value is examined.
    const Case cases[] = {
        {"isDone", [&] { KorvaEngine_AsyncOperation_get_isDone(operation, nullptr); }},
        {"progress of null", [&] { KorvaEngine_AsyncOperation_get_progress(nullptr, nullptr); }},
        {"priority", [&] { KorvaEngine_AsyncOperation_set_priority(operation, -1, nullptr); }},
        {"allowSceneActivation", [&] { KorvaEngine_AsyncOperation_get_allowSceneActivation(operation, nullptr); }},
        {"assetBundle", [&] { KorvaEngine_AssetBundleCreateRequest_get_assetBundle(create, nullptr); }},
        {"DisableCompatibilityChecks", [&] { KorvaEngine_AssetBundleCreateRequest_DisableCompatibilityChecks(create, nullptr); }},
        {"asset", [&] { KorvaEngine_AssetBundleRequest_get_asset(request, nullptr); }},
        {"allAssets of null", [&] { KorvaEngine_AssetBundleRequest_get_allAssets(nullptr, nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RaisedException raised = RaisedBy(c.call);
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("GetRef", raised.message);
    }
    EXPECT_TRUE(module_bindings_testing::s_Log.empty()) << "nothing is logged before the raise";
}

TEST_F(ApplicationBindingsTest, AssetBundleOfACreateRequestWaitsForTheLoad)
{
    // A load without archive: the loading thread performs it, the main-thread
    // steps the getter drives integrate it, and no bundle comes of it.
    auto* operation = new AssetBundleLoadFromAsyncOperation("nothing.bundle");
    GetPreloadManager().AddToQueue(operation);
    auto* request = NewOperationWrapper<KorvaEngine_AssetBundleCreateRequest>("AssetBundleCreateRequest", operation);
    // Blocks until the load is done. The null result is the outcome of a finished load that
    // produced no bundle, as the IsDone check confirms.
    EXPECT_EQ(nullptr, KorvaEngine_AssetBundleCreateRequest_get_assetBundle(request, nullptr));
    EXPECT_TRUE(operation->IsDone());
    korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy(reinterpret_cast<KorvaEngine_AsyncOperation*>(request));
    // InternalDestroy gave up the wrapper's reference and this gives up another, so the operation
    // must not be used after this line.
    operation->Release();
    // Stops the loading started for this test before TearDown takes the managers away.
    StopPreloadManager();
}

TEST_F(ApplicationBindingsTest, AssetRequestsGiveTheLoadedAssetsOfTheirTypeInLoadOrder)
{
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    // The operation is asked for game objects, and this class is what the getters filter the
    // entries by.
    auto* operation = new BundleAssetLoadOperation(0, &GameObject::GetClassRecordStatic());
    // The first entry is a Transform, which does not match. A getter that ignored the type would
    // return it as the asset and count three in the array.
    operation->m_AssetEntries.emplace(EngineString("a"), AssetInfo{0, 0, PPtr<Object>(&first.GetTransform())});
    operation->m_AssetEntries.emplace(EngineString("b"), AssetInfo{0, 0, PPtr<Object>(&first)});
    operation->m_AssetEntries.emplace(EngineString("c"), AssetInfo{0, 0, PPtr<Object>(&second)});
    // Marked done by hand, so the getters answer at once and no loading thread takes part.
    operation->SetDone();
    auto* request = NewOperationWrapper<KorvaEngine_AssetBundleRequest>("AssetBundleRequest", operation);

    // The first entry that matches the type, "b", not simply the first entry.
    EXPECT_EQ(ScriptingWrapperFor(&first),
              reinterpret_cast<ScriptingObjectPtr>(KorvaEngine_AssetBundleRequest_get_asset(request, nullptr)));
    ScriptingArrayPtr all = KorvaEngine_AssetBundleRequest_get_allAssets(request, nullptr);
    ASSERT_EQ(2u, GetScriptingArraySize(all));
    EXPECT_EQ(ScriptingWrapperFor(&first), GetScriptingArrayObjectElement(all, 0));
    EXPECT_EQ(ScriptingWrapperFor(&second), GetScriptingArrayObjectElement(all, 1));
    // The array's element class is Object even though the request was for game objects, so scripts
    // always receive the same array type.
    EXPECT_EQ(scripting_array_class_get(behaviour_testing::EngineClass("Object"), 1),
              scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(all)));
    // The body takes the base layout, so the request is cast to it. This drops the reference the
    // wrapper was given.
    korva::icalls::KorvaEngine::AsyncOperation::InternalDestroy(reinterpret_cast<KorvaEngine_AsyncOperation*>(request));
}
} // namespace
