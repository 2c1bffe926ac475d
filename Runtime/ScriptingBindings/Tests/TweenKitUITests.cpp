// The game's tween kit (Converted/TweenKit) and UI stand-ins
// (Converted/KorvaEngine.UI) through the EngineScripts program: tweens
// advanced by their runner behaviour's LateUpdate in the behaviour
// environment's frames, under a time manager stepped by 0.02 s a frame, and
// buttons pressed through their pointer message.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/Tests/ExceptionLogObservers.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// The class names of the exceptions the log reports, in order.
std::vector<std::string> s_LoggedExceptions;
// Keeps just the class name of each exception, which is what the tests compare. A null exception
// still adds an entry, "<null>", so an empty list means nothing was reported.
void ObserveTweenKitException(ScriptingExceptionPtr exception, int32_t, const char*)
{
    s_LoggedExceptions.push_back(exception != nullptr ? scripting_class_get_name(scripting_object_get_class(exception)) : "<null>");
}
// Registered once, while the program's statics are initialised, and after s_LoggedExceptions
// because that is defined above it in the same file. The observer stays on for every test here,
// which is why SetUp has to clear the list.
const bool s_TweenKitExceptionObserver = module_bindings_testing::AddExceptionLogObserver(&ObserveTweenKitException);

using Vec3 = KorvaEngine_Vector3;
// Tween lengths in the tests are read in these steps: 0.1 s is five of them, and 1 s is fifty.
constexpr float kFrame = 0.02f;
// Wide enough to absorb the float error of adding up hundreds of 0.02 s steps, and far below the
// change a single frame makes in most samples.
constexpr float kNear = 1e-3f;

// Time stands still unless a test moves it, so the samples don't depend on how fast the machine
// runs.
class SteppedRealClock : public RealClock
{
public:
    double GetTimeSinceStartup() override { return now; }
    double now = 0.0;
};

System_String* Text(const char* utf8)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(utf8));
}

// A class of the UI stand-ins, an assembly the fixtures' manager does not list.
ScriptingClassPtr UIClass(const char* name)
{
    // The assembly is loaded by name. When that fails the caller gets a null class instead of a
    // lookup in a null image.
    const tarvic::vm::TarvicAssemblyDefinition* assembly = tarvic::vm::Assembly::Load("KorvaEngine.UI");
    return assembly != nullptr ? reinterpret_cast<ScriptingClassPtr>(
                                     tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(assembly), "KorvaEngine.UI", name))
                               : nullptr;
}

// The second member marks the value as present. An empty {} in the same place is an absent option,
// which Tweens_Init leaves as it was.
System_Nullable_System_Boolean Flag(bool value)
{
    return {value, true};
}

// Game objects and probes the test owns, gone when it ends; frames of 0.02 s
// of game time. Tweens an earlier test left behind end in the first frame,
// their targets destroyed.
class TweenKitRuns : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first. The time manager is then reset, made global and updated
        // once before any frame runs, so the first Frame measures its 0.02 s from a known start.
        ModuleBindingsTest::SetUp();
        m_Time.ResetToDefaults();
        SetGlobalTimeManager(&m_Time);
        m_Time.Update();
        // The second option is safe mode. It must be on before the clean-up frames below, so that
        // tweens whose targets are gone end without logging an error.
        TweenKit_Tweens_Init({}, Flag(true), {}, nullptr);
        for (int i = 0; i < 4 && TweenKit_Tweens_ActiveCount(nullptr) != 0; ++i)
            Frame();
        // A fatal failure here makes gtest skip the test body, since the tests compare ActiveCount
        // with exact numbers that a leftover tween would spoil.
        ASSERT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
        // The journal and both logs are emptied last, because the clean-up frames above may have
        // written to them.
        behaviour_testing::TakeJournal();
        module_bindings_testing::s_Log.clear();
        s_LoggedExceptions.clear();
    }

    void TearDown() override
    {
        // Objects are remembered by instance ID and not by pointer, because some tests destroy
        // their own. The lookup then gives null and the object is skipped.
        for (InstanceID instanceID : m_GameObjects)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        // Safe mode goes back on before the frame, as a test may have turned it off. The frame
        // then lets the runner drop tweens whose targets were just destroyed, endless ones
        // included.
        TweenKit_Tweens_Init({}, Flag(true), {}, nullptr);
        Frame();
        // The global pointer is cleared only after that last frame, which still needs game time,
        // and before m_Time dies with the fixture.
        SetGlobalTimeManager(nullptr);
        behaviour_testing::TakeJournal();
        ModuleBindingsTest::TearDown();
    }

    // The order matters: the clock moves, the time manager reads it, and only then do the
    // behaviours run, so they see this frame's time. A count of zero runs nothing.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Clock.now += double(kFrame);
            m_Time.Update();
            behaviour_testing::RunFrame();
        }
    }

    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        // Recorded at creation, so TearDown destroys the object even when the test stops early.
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    KorvaEngine_Transform* NewTransform(const char* name, Vec3 position)
    {
        auto* transform = module_bindings_testing::WrapperAs<KorvaEngine_Transform>(NewGameObject(name).GetTransform());
        KorvaEngine_Transform_set_position(transform, position, nullptr);
        return transform;
    }

    // An awake script behaviour of the class on a new game object.
    MonoBehaviour& NewBehaviour(ScriptingClassPtr klass, const char* name)
    {
        GameObject& gameObject = NewGameObject(name);
        // The behaviour is assembled step by step: reset, attached to its game object, given its
        // script instance of klass, and woken last. When AwakeAfterLoad runs, it already has both
        // its game object and its instance.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, klass, nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    Fixtures_Tweens_Probe* NewProbe(const char* label)
    {
        auto* probe = reinterpret_cast<Fixtures_Tweens_Probe*>(
            NewBehaviour(behaviour_testing::FixtureClass("Fixtures.Tweens", "Probe"), label).GetInstance());
        // The label is set after the probe has woken. It is what follows "done " in the journal
        // when the probe's callback runs, as in "done logo".
        probe->label = Text(label);
        return probe;
    }

    // Hooks the probe's callback to the tween's completion and hands the tween back, so the call
    // can wrap a factory call or be wrapped by another setter.
    static TweenKit_Tween* Done(TweenKit_Tween* tween, Fixtures_Tweens_Probe* probe)
    {
        return TweenKit_Tween_OnComplete(tween, Fixtures_Tweens_Probe_DoneCallback(probe, nullptr), nullptr);
    }

    static Vec3 Position(KorvaEngine_Transform* transform) { return KorvaEngine_Transform_get_position(transform, nullptr); }
    static Vec3 Scale(KorvaEngine_Transform* transform) { return KorvaEngine_Transform_get_localScale(transform, nullptr); }
    static Vec3 Euler(KorvaEngine_Transform* transform) { return KorvaEngine_Transform_get_eulerAngles(transform, nullptr); }

    // Goes from the script wrapper to the native object behind it and destroys that at once. A
    // tween that still holds the wrapper meets a destroyed target on its next pass.
    static void Destroy(KorvaEngine_Object* object)
    {
        DestroyObjectHighLevel(reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(object))));
    }

    // Takes the whole game object down, not just the transform component.
    static void DestroyGameObjectOf(KorvaEngine_Transform* transform)
    {
        Destroy(reinterpret_cast<KorvaEngine_Object*>(
            KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(transform), nullptr)));
    }

    // Declared before m_Time, which is built with its address. Members are destroyed in reverse
    // order, so the clock also outlives the time manager.
    SteppedRealClock m_Clock;
    TimeManager m_Time{&m_Clock};
    std::vector<InstanceID> m_GameObjects;
};

// One axis of a value a tween drives, read after each of a run of frames.
struct Sample
{
    int frames; // frames run before the reading
    float value;
    int done; // completions seen by then
};

// Counts each "done" in the text: "done loops\ndone loops\n" gives 2. A probe's label must not
// contain the word itself, or it would be counted twice.
int DoneLines(const std::string& journal)
{
    int lines = 0;
    for (size_t at = journal.find("done"); at != std::string::npos; at = journal.find("done", at + 1))
        ++lines;
    return lines;
}

// Frame numbers in the samples count from this call and must rise. Samples at 1, 2, 5, 6 and 20
// run 1, 1, 3, 1 and 14 frames. Completions are summed over the whole run, so a second one shows
// up in any later sample.
void ExpectSamples(const std::function<void(int)>& frame, const std::function<float()>& read, const std::vector<Sample>& samples)
{
    int ran = 0;
    int done = 0;
    for (const Sample& sample : samples)
    {
        frame(sample.frames - ran);
        ran = sample.frames;
        // Taking the journal also empties it, so each reading adds only the lines written since
        // the last sample.
        done += DoneLines(behaviour_testing::TakeJournal());
        SCOPED_TRACE("after frame " + std::to_string(sample.frames));
        EXPECT_NEAR(sample.value, read(), kNear);
        EXPECT_EQ(sample.done, done);
    }
}

TEST_F(TweenKitRuns, ATweenStartsInItsCreationFramesPassMovesFromTheNextAndCompletesOnceAfterItsFinalValue)
{
    KorvaEngine_Transform* mover = NewTransform("Mover", {0, 0, 0});
    Fixtures_Tweens_Probe* probe = NewProbe("move");
    Done(TweenKit_Tweens_Move(mover, {1, 2, 0}, 0.1f, nullptr), probe);
    // Moved after the tween was made, before the pass: the start is here.
    KorvaEngine_Transform_set_position(mover, {0.5f, 0, 0}, nullptr);
    // Frame 1 takes the start, 0.5, and moves nothing. Each later frame adds a fifth of the way to
    // 1: frame 2 gives 0.5 + 0.5 * 0.2 = 0.6, frame 5 gives 0.9, and frame 6 reaches 1 and
    // completes. Frame 20 shows that it doesn't complete again.
    ExpectSamples([this](int n) { Frame(n); }, [&] { return Position(mover).x; },
                  {{1, 0.5f, 0}, {2, 0.6f, 0}, {5, 0.9f, 0}, {6, 1.0f, 1}, {20, 1.0f, 1}});
    EXPECT_NEAR(2.0f, Position(mover).y, kNear);
    EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
}

// The runner's pass comes after every Update of the frame: a tween made in
// an Update takes the value that Update left as its start, in that frame,
// and each later frame ends on the tween's value whatever the frame's
// Updates wrote, until the tween ends.
TEST_F(TweenKitRuns, TweensRunAfterTheFramesUpdatesAndStartInTheFrameThatMadeThem)
{
    auto* pusher = reinterpret_cast<Fixtures_Tweens_Pusher*>(
        NewBehaviour(behaviour_testing::FixtureClass("Fixtures.Tweens", "Pusher"), "Pusher").GetInstance());
    pusher->probe = NewProbe("pushed");
    pusher->pushed = -5;
    auto* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(pusher), nullptr);
    // From -5 to 1 in five steps, frame 2 reads -5 + 6 * 0.2 = -3.8 and frame 4 reads -1.4. Once
    // the tween has ended at frame 6, nothing overwrites the Update's value, and -5 is back from
    // frame 7.
    ExpectSamples([this](int n) { Frame(n); }, [&] { return Position(transform).x; },
                  {{1, -5, 0}, {2, -3.8f, 0}, {4, -1.4f, 0}, {6, 1, 1}, {7, -5, 1}, {9, -5, 1}});
    EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
}

TEST_F(TweenKitRuns, RelativeTweensMoveByTheirValueFromTheStartTakenAtTheirFirstPass)
{
    const struct
    {
        const char* name;
        std::function<TweenKit_Tween*(KorvaEngine_Transform*)> make;
        std::function<float(KorvaEngine_Transform*)> read;
        float start;
        float end;
    } rows[] = {
        {"move x by 4", [](KorvaEngine_Transform* t) { return TweenKit_Tweens_MoveX(t, 4, 0.1f, nullptr); },
         [](KorvaEngine_Transform* t) { return Position(t).x; }, 3, 7},
        {"move by (-2, 2, 0)",
         [](KorvaEngine_Transform* t) {
             return TweenKit_Tweens_Move(t, {-2, 2, 0}, 0.1f, nullptr);
         },
         [](KorvaEngine_Transform* t) { return Position(t).y; }, 0, 2},
        {"y-scale by 0.5", [](KorvaEngine_Transform* t) { return TweenKit_Tweens_ScaleY(t, 0.5f, 0.1f, nullptr); },
         [](KorvaEngine_Transform* t) { return Scale(t).y; }, 1, 1.5f},
        {"turn by 450",
         [](KorvaEngine_Transform* t) {
             // 450 degrees is a full turn and 90 more, so the angle reads back as 90.
             return TweenKit_Tweens_Rotate(t, {0, 0, 450}, 0.1f, 0, nullptr);
         },
         [](KorvaEngine_Transform* t) { return Euler(t).z; }, 0, 90},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        KorvaEngine_Transform* target = NewTransform(row.name, {0, 0, 0});
        TweenKit_Tween_SetRelative(row.make(target), true, nullptr);
        // The target moves after the tween was made but before its first pass. The x row must
        // therefore end at 3 + 4 = 7; a start taken at creation would end it at 4.
        KorvaEngine_Transform_set_position(target, {3, 0, 0}, nullptr);
        // One frame takes the start, and the five after it cover the 0.1 s.
        Frame();
        EXPECT_NEAR(row.start, row.read(target), kNear);
        Frame(5);
        EXPECT_NEAR(row.end, row.read(target), kNear);
    }
}

TEST_F(TweenKitRuns, LoopsRestartOrPlayBackAndForthAndCompleteOnceAtTheLastLoopsEnd)
{
    const struct
    {
        int loops;
        // 1 plays back and forth, 0 starts again from the beginning.
        int32_t loopType;
        // Frame n stands at (n - 1) * 0.02 s. In the first row frame 9 is 0.16 s, 0.06 s into the
        // second loop, which plays back: 2 - 0.6 = 1.4. With restarting loops the same frame reads
        // 1.6. An even number of yoyo loops ends at the start value, so the second row completes
        // at 1.
        std::vector<Sample> samples;
    } rows[] = {
        // 0.1 s a loop from 1 to 2; a yoyo loop of odd index plays back.
        {3, 1, {{1, 1, 0}, {6, 2, 0}, {9, 1.4f, 0}, {11, 1, 0}, {14, 1.6f, 0}, {16, 2, 1}, {30, 2, 1}}},
        {2, 1, {{6, 2, 0}, {9, 1.4f, 0}, {11, 1, 1}, {30, 1, 1}}},
        {2, 0, {{4, 1.6f, 0}, {9, 1.6f, 0}, {11, 2, 1}}},
        // Endless: never complete.
        {-1, 1, {{6, 2, 0}, {11, 1, 0}, {101, 1, 0}, {106, 2, 0}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.loops) + " loops of type " + std::to_string(row.loopType));
        KorvaEngine_Transform* target = NewTransform("Looped", {0, 0, 0});
        Fixtures_Tweens_Probe* probe = NewProbe("loops");
        TweenKit_Tween* tween = Done(TweenKit_Tweens_ScaleX(target, 2, 0.1f, nullptr), probe);
        TweenKit_Tween_SetLoops(tween, row.loops, row.loopType, nullptr);
        // With true the duration covers all loops, so it is infinite for a negative loop count.
        // With false it is the length of one loop.
        const float whole = TweenKit_Tween_Duration(tween, true, nullptr);
        if (row.loops < 0)
            EXPECT_TRUE(std::isinf(whole));
        else
            EXPECT_NEAR(0.1f * float(row.loops), whole, 1e-6f);
        EXPECT_NEAR(0.1f, TweenKit_Tween_Duration(tween, false, nullptr), 1e-6f);
        ExpectSamples([this](int n) { Frame(n); }, [&] { return Scale(target).x; }, row.samples);
        // Destroying the target ends the tween in safe mode, and the next frame takes it off the
        // runner. The endless row would otherwise still be running after the loop.
        DestroyGameObjectOf(target);
        Frame();
    }
}

TEST_F(TweenKitRuns, RotationTakesTheShortestWayPerAxis)
{
    const struct
    {
        float from;
        float to;
        // The signed turn expected, which can differ from to - from: 270 to -180 is -450 by
        // subtraction but turns only -90.
        float turn;
    } rows[] = {
        {270, 360, 90},                   // not -270
        {90, 180, 90},  {270, -180, -90}, // the negative turns that keep decreasing
        {350, 10, 20},  {10, 350, -20},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
        KorvaEngine_Transform* target = NewTransform("Turned", {0, 0, 0});
        KorvaEngine_Transform_set_eulerAngles(target, {0, 0, row.from}, nullptr);
        TweenKit_Tweens_Rotate(target, {0, 0, row.to}, 0.1f, 0, nullptr);
        // 0.06 s of 0.1 s.
        Frame(1 + 3);
        // The first frame takes the start and three more make 0.06 s, so 60% of the turn is done:
        // 270 to 360 stands at 270 + 54 = 324, where the long way would be at 108. The remainder
        // compares angles modulo 360, so 350 + 12 = 362 matches a reading of 2.
        EXPECT_NEAR(0.0f, std::remainder(Euler(target).z - (row.from + row.turn * 0.6f), 360.0f), 0.01f);
        Frame(2);
        EXPECT_NEAR(0.0f, std::remainder(Euler(target).z - row.to, 360.0f), 0.01f);
    }
}

// The logo: a y-move to 2 joined by a turn to (0, 135, 0), then a y-scale to
// 0.2, a relative x-move of 4 over the whole 2 s inserted at 0, four yoyo
// loops: 8 s in all.
TEST_F(TweenKitRuns, TheLogoSequenceKeepsItsTimingsOverFourYoyoLoops)
{
    KorvaEngine_Transform* logo = NewTransform("Logo", {0, 0, 0});
    Fixtures_Tweens_Probe* probe = NewProbe("logo");
    TweenKit_Sequence* sequence = TweenKit_Tweens_Sequence(nullptr);
    // Append places a tween at the sequence's current end, and Join starts one together with the
    // tween appended before it. The move and the turn thus share the first second, and the y-scale
    // fills the next.
    TweenKit_Sequence_Append(sequence, TweenKit_Tweens_MoveY(logo, 2.0f, 1, nullptr), nullptr);
    TweenKit_Sequence_Join(sequence, TweenKit_Tweens_Rotate(logo, {0, 135, 0}, 1, 0, nullptr), nullptr);
    TweenKit_Sequence_Append(sequence, TweenKit_Tweens_ScaleY(logo, 0.2f, 1, nullptr), nullptr);
    auto* whole = reinterpret_cast<TweenKit_Tween*>(sequence);
    // Read before the x-move goes in, because that move takes this length as its own duration. The
    // turn was joined and adds nothing: 1 + 1 = 2.
    const float span = TweenKit_Tween_Duration(whole, true, nullptr);
    EXPECT_FLOAT_EQ(2.0f, span);
    // Inserted at 0 with a length of 2 s, it runs beside the others and doesn't lengthen the
    // sequence, so four loops make 8 s.
    TweenKit_Sequence_Insert(sequence, 0, TweenKit_Tween_SetRelative(TweenKit_Tweens_MoveX(logo, 4.0f, span, nullptr), true, nullptr),
                             nullptr);
    Done(TweenKit_Tween_SetLoops(whole, 4, 1, nullptr), probe);
    EXPECT_FLOAT_EQ(8.0f, TweenKit_Tween_Duration(whole, true, nullptr));
    EXPECT_FLOAT_EQ(2.0f, TweenKit_Tween_Duration(whole, false, nullptr));
    EXPECT_EQ(1, TweenKit_Tweens_ActiveCount(nullptr)) << "the sequence's tweens leave the runner";

    // Frame 76 is 1.5 s: x is 4 * 0.75 = 3 and the y-scale is halfway from 1 to 0.2, at 0.6. Frame
    // 151 is 3 s, one second into a loop played back, so it reads as at 1 s. Frame 400 is 0.02 s
    // before the end, where the turn is 135 * 0.02 = 2.7.
    const struct
    {
        int frames;
        float x, y, turn, scaleY;
        int done;
    } samples[] = {
        {1, 0, 0, 0, 1, 0},        {26, 1, 1, 67.5f, 1, 0},         {51, 2, 2, 135, 1, 0}, {76, 3, 2, 135, 0.6f, 0},
        {101, 4, 2, 135, 0.2f, 0}, {151, 2, 2, 135, 1, 0},          {201, 0, 0, 0, 1, 0},  {301, 4, 2, 135, 0.2f, 0},
        {376, 1, 1, 67.5f, 1, 0},  {400, 0.04f, 0.04f, 2.7f, 1, 0}, {401, 0, 0, 0, 1, 1},  {450, 0, 0, 0, 1, 1},
    };
    int ran = 0;
    int done = 0;
    for (const auto& sample : samples)
    {
        Frame(sample.frames - ran);
        ran = sample.frames;
        // The whole journal must be this one line. Two completions between samples would not match
        // and would leave the count short, so the check below would fail.
        if (behaviour_testing::TakeJournal() == "done logo\n")
            ++done;
        SCOPED_TRACE("after frame " + std::to_string(sample.frames));
        const Vec3 position = Position(logo);
        EXPECT_NEAR(sample.x, position.x, kNear);
        EXPECT_NEAR(sample.y, position.y, kNear);
        EXPECT_NEAR(sample.scaleY, Scale(logo).y, kNear);
        const Vec3 euler = Euler(logo);
        // (0, a, 0) may read back as (180, 180 - a, 180).
        const float turn = std::fabs(euler.x) > 90 ? 180 - euler.y : euler.y;
        // Adding 360 before fmod brings a negative turn into range, -45 to 315, and leaves 135 at
        // 135.
        EXPECT_NEAR(sample.turn, std::fmod(turn + 360.0f, 360.0f), 0.01f);
        EXPECT_EQ(sample.done, done);
    }
    EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
}

// Floating motion: a generic tween over a getter and setter, relative and
// endless in yoyo loops.
TEST_F(TweenKitRuns, AGenericTweenGoesThroughItsGetterAndSetter)
{
    Fixtures_Tweens_Probe* probe = NewProbe("value");
    probe->value = {1, 1, 1};
    // The target is the offset (-2, 2, 0). Made relative below, it carries the value from (1, 1,
    // 1) to (-1, 3, 1).
    TweenKit_Tween* tween = TweenKit_Tweens_To(Fixtures_Tweens_Probe_Getter(probe, nullptr), Fixtures_Tweens_Probe_Setter(probe, nullptr),
                                               {-2, 2, 0}, 1, nullptr);
    TweenKit_Tween_SetLoops(TweenKit_Tween_SetRelative(tween, true, nullptr), -1, 1, nullptr);
    Frame();
    EXPECT_EQ(0, probe->sets) << "the first pass only reads the start";
    const struct
    {
        // At frame 26, 0.5 s in, x is 1 - 1 = 0 and y is 1 + 1 = 2. Frame 51 is the far end, frame
        // 76 is halfway back and frame 101 is at the start again.
        int frames;
        float x, y;
    } samples[] = {{26, 0, 2}, {51, -1, 3}, {76, 0, 2}, {101, 1, 1}, {126, 0, 2}};
    // Starts at 1 because the frame that took the start has already run.
    int ran = 1;
    for (const auto& sample : samples)
    {
        Frame(sample.frames - ran);
        ran = sample.frames;
        EXPECT_NEAR(sample.x, probe->value.x, kNear) << sample.frames;
        EXPECT_NEAR(sample.y, probe->value.y, kNear) << sample.frames;
        EXPECT_NEAR(1, probe->value.z, kNear);
    }
    // An endless tween stays on the runner. TearDown ends it by destroying the probe that its
    // getter and setter belong to.
    EXPECT_EQ(1, TweenKit_Tweens_ActiveCount(nullptr));
}

TEST_F(TweenKitRuns, InSafeModeATweenWhoseTargetIsDestroyedEndsSilently)
{
    const struct
    {
        const char* name;
        // Chooses what the tween depends on: a transform it moves directly, or a behaviour it
        // reaches only through getter and setter callbacks.
        bool ofASetter;
    } rows[] = {{"a transform", false}, {"a setter's behaviour", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        KorvaEngine_Transform* target = NewTransform("Target", {0, 0, 0});
        Fixtures_Tweens_Probe* probe = NewProbe("gone");
        Fixtures_Tweens_Probe* bystander = NewProbe("kept");
        TweenKit_Tween* tween = row.ofASetter ? TweenKit_Tweens_To(Fixtures_Tweens_Probe_Getter(probe, nullptr),
                                                                   Fixtures_Tweens_Probe_Setter(probe, nullptr), {1, 1, 1}, 0.1f, nullptr)
                                              : TweenKit_Tweens_Move(target, {1, 1, 1}, 0.1f, nullptr);
        Done(tween, probe);
        KorvaEngine_Transform* other = NewTransform("Other", {0, 0, 0});
        // A second tween with its own target and probe shows that losing the first target doesn't
        // disturb the rest of the runner's pass.
        Done(TweenKit_Tweens_MoveX(other, 1, 0.1f, nullptr), bystander);
        // Three frames are the start and two of the five steps, so the target is destroyed while
        // its tween is under way.
        Frame(3);
        if (row.ofASetter)
            Destroy(reinterpret_cast<KorvaEngine_Object*>(probe));
        else
            DestroyGameObjectOf(target);
        Frame(10);
        EXPECT_EQ("done kept\n", behaviour_testing::TakeJournal()) << "the tween of the destroyed target never completes";
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty log. The same holds for the line below.
        EXPECT_TRUE(module_bindings_testing::s_Log.empty()) << module_bindings_testing::s_Log.front().message;
        EXPECT_TRUE(s_LoggedExceptions.empty()) << s_LoggedExceptions.front();
        EXPECT_NEAR(1, Position(other).x, kNear);
        EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
    }
}

TEST_F(TweenKitRuns, WithoutSafeModeADestroyedTargetsErrorIsLoggedAndEndsOnlyItsTween)
{
    // Set before the tweens are made; the second option turns safe mode off.
    TweenKit_Tweens_Init(Flag(false), Flag(false), System_Nullable_System_Int32{2, true}, nullptr);
    KorvaEngine_Transform* target = NewTransform("Target", {0, 0, 0});
    KorvaEngine_Transform* other = NewTransform("Other", {0, 0, 0});
    Fixtures_Tweens_Probe* probe = NewProbe("kept");
    TweenKit_Tweens_Move(target, {1, 1, 1}, 0.1f, nullptr);
    Done(TweenKit_Tweens_MoveX(other, 1, 0.1f, nullptr), probe);
    Frame(2);
    DestroyGameObjectOf(target);
    Frame(10);
    EXPECT_EQ("done kept\n", behaviour_testing::TakeJournal());
    // One entry for ten frames: the failing tween is removed at its first error and doesn't throw
    // again on each pass.
    EXPECT_EQ(std::vector<std::string>{"NullReferenceException"}, s_LoggedExceptions);
    EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
    // Absent options keep the current ones; safe mode comes back on.
    TweenKit_Tweens_Init({}, Flag(true), {}, nullptr);
}

// ---- Buttons -----------------------------------------------------------------------------

class UIStandIns : public TweenKitRuns
{
protected:
    // A button on its own game object whose stored click handler calls a
    // listener's Ping, which writes "ping" to the journal.
    KorvaEngine_UI_Button* NewButton()
    {
        auto* button = reinterpret_cast<KorvaEngine_UI_Button*>(NewBehaviour(ButtonClass(), "Button").GetInstance());
        // The listener gets a game object of its own, so it stays active when a test deactivates
        // the button's.
        auto* listener = reinterpret_cast<Fixtures_Events_Listener*>(
            NewBehaviour(behaviour_testing::FixtureClass("Fixtures.Events", "Listener"), "Listener").GetInstance());
        // The handler is stored as a target object and a method name. The casts let the int
        // event's helper take the button's click event.
        Fixtures_Events_EventProbe_AddStored(reinterpret_cast<Fixtures_Events_IntEvent*>(button->m_OnClick),
                                             reinterpret_cast<KorvaEngine_Object*>(listener), Text("Ping"), 1, 0, nullptr, nullptr, 2,
                                             nullptr);
        return button;
    }

    static ScriptingClassPtr ButtonClass() { return UIClass("Button"); }
};

// The button presses through the event system's click alone: its collider's
// pointer message leaves it alone, while a direct press calls the stored
// handler only when it is active and interactable.
TEST_F(UIStandIns, AButtonPressesOnlyThroughItsClickAndOnlyWhenActiveAndInteractable)
{
    // "pressed" is the base case. Each of the three rows after it turns off one condition, so a
    // silent journal can be put down to that condition alone.
    const struct
    {
        const char* name;
        bool interactable;
        bool enabled;
        bool active;
        bool throughMessage; // else it is pressed directly
        const char* journal;
    } rows[] = {
        {"the collider's message", true, true, true, true, ""},       {"pressed", true, true, true, false, "ping\n"},
        {"not interactable", false, true, true, false, ""},           {"disabled", true, false, true, false, ""},
        {"on an inactive game object", true, true, false, false, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new button for each row keeps the flags of one row out of the next. The earlier ones
        // live until TearDown, but neither the message nor the press goes to them.
        KorvaEngine_UI_Button* button = NewButton();
        EXPECT_TRUE(KorvaEngine_UI_Selectable_get_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(button), nullptr))
            << "interactable by default";
        KorvaEngine_UI_Selectable_set_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(button), row.interactable, nullptr);
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(button), row.enabled, nullptr);
        auto* gameObject = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(button), nullptr);
        KorvaEngine_GameObject_SetActive(gameObject, row.active, nullptr);
        if (row.throughMessage)
            KorvaEngine_GameObject_SendMessage(gameObject, Text("OnReleaseOnTarget"), nullptr, 1, nullptr);
        else
            KorvaEngine_UI_Button_Press(button, nullptr);
        // Taking the journal also empties it, so the ping of one row can't be counted in the next.
        EXPECT_EQ(row.journal, behaviour_testing::TakeJournal());
    }
}

TEST_F(UIStandIns, ATextKeepsItsStringAndANullOneIsEmpty)
{
    auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(NewBehaviour(UIClass("Text"), "Label").GetInstance());
    // A text that was never given a string reads as empty, not as null.
    EXPECT_EQ("", module_bindings_testing::Utf8(KorvaEngine_UI_Text_get_text(text, nullptr)));
    KorvaEngine_UI_Text_set_text(text, Text("Français"), nullptr);
    // Reads the field and not the getter, so it shows what the setter stored. The ç takes two
    // bytes in UTF-8 and so also checks the conversion both ways.
    EXPECT_EQ("Français", module_bindings_testing::Utf8(text->m_Text));
    KorvaEngine_UI_Text_set_text(text, nullptr, nullptr);
    EXPECT_EQ("", module_bindings_testing::Utf8(KorvaEngine_UI_Text_get_text(text, nullptr)));
}
} // namespace
