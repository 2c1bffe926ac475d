// The internal-call bodies of the animator, the audio source and listener and
// the director's playables, called through the generated stubs the way
// converted code calls them, over fakes of the animation and audio modules.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBindings/PlayableChecks.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using module_bindings_testing::RaiseCase;
using module_bindings_testing::RaisedBy;
using module_bindings_testing::WrapperAs;

using DirectorPlayable = KorvaEngine_Experimental_Director_Playable;

// ---- The fake animation module -------------------------------------------------------

// A playable of the fake graph: the record its handles point at, its ports and
// values.
struct FakePlayable
{
    // HandleOf and GetHandleRecord point the record back at this object, so a handle leads to its
    // playable through the record. The version in it decides which handles are still good.
    PlayableHandleRecord record;
    uint32_t flags = 0;
    // A null entry is a port that exists but has nothing connected; it still counts in
    // GetInputCount.
    std::vector<FakePlayable*> inputs;
    // Sized by hand in each test that needs weights, apart from inputs. Reading or writing the
    // weight of a port without an entry throws from at().
    std::vector<float> weights;
    std::vector<FakePlayable*> outputs;
    int32_t playState = 0;
    double time = 0.0;
    double duration = 0.0;
    // A count and not a flag, so that a test can tell one destroy from two.
    int32_t destroyed = 0;
    // The one class CastTo makes an object of; a request for another class gets null.
    ScriptingClassPtr castClass = nullptr;
};

// Behind a Playable reference in these tests there is really a FakePlayable: HandleOf and
// CreatePlayable cast it one way and this casts it back. No code may use such a reference as a
// real Playable. The const is cast away so that one helper serves both the getters and the
// setters.
FakePlayable& AsFake(const Playable& playable)
{
    return *reinterpret_cast<FakePlayable*>(const_cast<Playable*>(&playable));
}

// Takes the place of the animation module. Queries are answered from the FakePlayable behind the
// reference, calls such as SetTrigger and Connect are recorded in vectors, and their results come
// from fields that a test sets beforehand. It makes few checks of its own, so what the tests see
// refused was refused by the bindings.
class FakeAnimation : public AnimationServices
{
public:
    struct TriggerCall
    {
        // True for SetTrigger and false for ResetTrigger, which share one list so that a call to
        // the wrong one shows.
        bool set;
        Object* animator;
        int32_t hash;
    };
    struct ErrorReport
    {
        int32_t kind;
        std::string name;
    };
    struct ConnectCall
    {
        // Null when Connect was called without a source, which is allowed.
        FakePlayable* source;
        FakePlayable* target;
        int32_t outputPort;
        int32_t inputPort;
    };

    // A playable with version 1 whose record is made on the first handle.
    FakePlayable& NewPlayable()
    {
        FakePlayable& playable = playables.emplace_back();
        // Handles copy this number when they are made. Raising it later in the record makes those
        // handles stale, which is how the tests age them.
        playable.record.version = 1;
        return playable;
    }

    // Returns a handle with the version the record has at this moment. Call it before raising the
    // version to get a stale handle; called afterwards it gives a good one.
    PlayableHandle HandleOf(FakePlayable& playable)
    {
        playable.record.playable = reinterpret_cast<Playable*>(&playable);
        return {&playable.record, playable.record.version};
    }

    // Answers the same for whichever animator asks; null means that no controller is set.
    Object* GetRuntimeAnimatorController(Object&) override { return controller; }
    int32_t SetTrigger(Object& animator, int32_t hash) override
    {
        triggers.push_back({true, &animator, hash});
        return triggerResult;
    }
    int32_t ResetTrigger(Object& animator, int32_t hash) override
    {
        triggers.push_back({false, &animator, hash});
        return triggerResult;
    }
    // The name is copied into a std::string, so the report can be compared after the call's own
    // string is gone.
    void ReportParameterError(Object&, int32_t kind, const EngineString& name) override { errors.push_back({kind, name.c_str()}); }

    uint32_t GetPermissionFlags(const Playable& playable) override { return AsFake(playable).flags; }
    int32_t GetInputCount(const Playable& playable) override { return static_cast<int32_t>(AsFake(playable).inputs.size()); }
    int32_t GetOutputCount(const Playable& playable) override { return static_cast<int32_t>(AsFake(playable).outputs.size()); }
    Playable* GetInput(const Playable& playable, int32_t index) override
    {
        // With at() an index that the binding let through by mistake throws instead of reading
        // past the vector. An unconnected port gives null, which the binding has to turn into the
        // null handle.
        return reinterpret_cast<Playable*>(AsFake(playable).inputs.at(static_cast<size_t>(index)));
    }
    Playable* GetOutput(const Playable& playable, int32_t index) override
    {
        return reinterpret_cast<Playable*>(AsFake(playable).outputs.at(static_cast<size_t>(index)));
    }
    float GetInputWeight(const Playable& playable, int32_t index) override
    {
        return AsFake(playable).weights.at(static_cast<size_t>(index));
    }
    PlayableHandleRecord* GetHandleRecord(Playable& playable) override
    {
        FakePlayable& fake = AsFake(playable);
        // Sets the back pointer here as well, because a playable reached through a port may never
        // have gone through HandleOf. The clip in the ports test is such a case.
        fake.record.playable = &playable;
        return &fake.record;
    }
    int32_t GetPlayState(const Playable& playable) override { return AsFake(playable).playState; }
    void SetPlayState(Playable& playable, int32_t state) override { AsFake(playable).playState = state; }
    double GetTime(const Playable& playable) override { return AsFake(playable).time; }
    void SetTime(Playable& playable, double time) override { AsFake(playable).time = time; }
    double GetDuration(const Playable& playable) override { return AsFake(playable).duration; }
    void SetDuration(Playable& playable, double duration) override { AsFake(playable).duration = duration; }
    Playable* CreatePlayable(MemoryLabel label, int32_t kind) override
    {
        // Label and kind are kept for the test to compare. The playable itself belongs to the
        // deque, so the caller gets a pointer it does not own.
        createdLabel = label;
        createdKind = kind;
        return reinterpret_cast<Playable*>(&NewPlayable());
    }
    void Destroy(Playable& playable) override
    {
        FakePlayable& fake = AsFake(playable);
        ++fake.destroyed;
        // Cuts the record off from the playable but leaves the version alone. Raising the version
        // is the binding's part, and the destroy test checks for it.
        fake.record.playable = nullptr;
    }
    bool Connect(Playable* source, Playable& target, int32_t outputPort, int32_t inputPort) override
    {
        // Recorded before the result is given, so a connect that the module turns down can be told
        // from one that the binding never passed on.
        connects.push_back({source != nullptr ? &AsFake(*source) : nullptr, &AsFake(target), outputPort, inputPort});
        return connectResult;
    }
    void Disconnect(Playable& playable, int32_t inputPort) override { disconnects.push_back({&AsFake(playable), inputPort}); }
    void SetInputWeight(Playable& playable, int32_t index, float weight) override
    {
        AsFake(playable).weights.at(static_cast<size_t>(index)) = weight;
    }
    ScriptingObjectPtr CastTo(Playable& playable, ScriptingClassPtr klass) override
    {
        // The null for another class is what the binding turns into an InvalidCastException.
        return klass == AsFake(playable).castClass ? scripting_object_new(klass) : nullptr;
    }

    // Stable addresses: handles point into the records.
    std::deque<FakePlayable> playables;
    // Null until a test sets it, which covers an animator without a controller.
    Object* controller = nullptr;
    // The answer to both SetTrigger and ResetTrigger; anything but success makes the binding
    // report an error.
    int32_t triggerResult = kAnimatorParameterSuccess;
    std::vector<TriggerCall> triggers;
    std::vector<ErrorReport> errors;
    // This and createdKind stay at -1 until CreatePlayable runs, so a create that never reached
    // the module would fail the comparison.
    MemoryLabel createdLabel = -1;
    int32_t createdKind = -1;
    bool connectResult = true;
    std::vector<ConnectCall> connects;
    // Each entry is the playable and the input port that was to be disconnected.
    std::vector<std::pair<FakePlayable*, int32_t>> disconnects;
};

// ---- The fake audio module -------------------------------------------------------------

class FakeAudio : public IAudio
{
public:
    struct PlayCall
    {
        Object* source;
        // The start as the binding passes it: a delay arrives as a negative number of seconds.
        double time;
    };
    struct OneShotCall
    {
        Object* source;
        Object* clip;
        float volumeScale;
    };

    Object* GetAudioManager() override { return manager; }
    void SetVolume(Object& target, float volume) override { volumes.push_back({&target, volume}); }
    // Keeps only the last value, so a refused pitch shows as the earlier one still being there.
    void SetPitch(AudioSource&, float value) override { pitch = value; }
    void Stop(AudioSource& source, int32_t mode) override { stops.push_back({&source, mode}); }
    bool IsPlaying(AudioSource&) override { return playing; }
    void PlayOneShot(AudioSource& source, AudioClip& clip, float volumeScale) override
    {
        oneShots.push_back({&source, &clip, volumeScale});
    }
    void Play(AudioSource& source, double time) override { plays.push_back({&source, time}); }

    // Null until a test sets it, which is the case without an audio manager.
    Object* manager = nullptr;
    std::vector<std::pair<Object*, float>> volumes;
    float pitch = 1.0f;
    std::vector<std::pair<Object*, int32_t>> stops;
    bool playing = false;
    std::vector<OneShotCall> oneShots;
    std::vector<PlayCall> plays;
};

// ---- Fixture ---------------------------------------------------------------------------

class AnimationAudioBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the fakes are installed only
        // while its environment stands.
        ModuleBindingsTest::SetUp();
        SetAnimationServices(&animation);
        SetIAudio(&audio);
    }

    void TearDown() override
    {
        // The fakes are members of the fixture and die with it, so the global service pointers
        // must let go of them here.
        SetAnimationServices(nullptr);
        SetIAudio(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // Copies the handle's bytes into the struct that the generated stubs take. This relies on both
    // types laying out the record pointer and the version alike.
    static DirectorPlayable Managed(const PlayableHandle& handle)
    {
        DirectorPlayable managed{};
        std::memcpy(&managed, &handle, sizeof(managed));
        return managed;
    }

    // The copy back, byte for byte, so that a test can read record and version out of a managed
    // value.
    static PlayableHandle Native(const DirectorPlayable& managed)
    {
        PlayableHandle handle;
        std::memcpy(static_cast<void*>(&handle), &managed, sizeof(handle));
        return handle;
    }

    FakeAnimation animation;
    FakeAudio audio;
};

// A read-only view of the log shared by the module tests. Tests that need an empty log between
// steps clear s_Log itself.
const std::vector<module_bindings_testing::LogEntry>& AnimationAudioLog()
{
    return module_bindings_testing::s_Log;
}

// ---- Animator ------------------------------------------------------------------------------

TEST_F(AnimationAudioBindingsTest, NamesHashAsTheirCrc32WithoutAnAnimationModule)
{
    // With the services taken out, the calls below can answer only if hashing does not go through
    // the module.
    SetAnimationServices(nullptr);
    // The CRC-32 check value.
    EXPECT_EQ(static_cast<int32_t>(0xCBF43926u), KorvaEngine_Animator_StringToHash(ManagedString("123456789"), nullptr));
    // A null name hashes to 0 and raises nothing, which the null trigger in the next test relies
    // on.
    EXPECT_EQ(0, KorvaEngine_Animator_StringToHash(nullptr, nullptr));
    EXPECT_EQ(0, KorvaEngine_Animator_StringToHash(ManagedString(""), nullptr));
}

TEST_F(AnimationAudioBindingsTest, TriggersGoByTheNamesHashAndFailuresAreReportedWithTheName)
{
    Object& animator = NewStandIn<Animator>();
    auto* wrapper = WrapperAs<KorvaEngine_Animator>(animator);
    // Hashed through the public binding, so the test ties the triggers to the same number that
    // scripts get from StringToHash.
    const int32_t jump = KorvaEngine_Animator_StringToHash(ManagedString("Jump"), nullptr);

    struct Case
    {
        const char* name;
        bool set;
        System_String* trigger;
        int32_t result;
        int32_t hash;
        // Null in a row means that no error report may reach the module.
        const char* reported;
    };
    // Each row chooses what the module answers and then checks which call arrived, with which
    // hash, and whether an error followed. The last row shows that a null name is not stopped
    // early: it goes to the module with hash 0 and only the module's answer leads to a report.
    const Case cases[] = {
        {"set, found", true, ManagedString("Jump"), kAnimatorParameterSuccess, jump, nullptr},
        {"reset, found", false, ManagedString("Jump"), kAnimatorParameterSuccess, jump, nullptr},
        {"set, missing", true, ManagedString("Jump"), kAnimatorParameterDoesNotExist, jump, "Jump"},
        {"reset, another type", false, ManagedString("Jump"), kAnimatorParameterTypeMismatch, jump, "Jump"},
        {"set, no graph, null name", true, nullptr, kAnimatorNoValidGraph, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fake keeps its records from row to row, so without clearing the counts of one below
        // would fail in the second row.
        animation.triggers.clear();
        animation.errors.clear();
        animation.triggerResult = c.result;
        if (c.set)
            KorvaEngine_Animator_SetTrigger(wrapper, c.trigger, nullptr);
        else
            KorvaEngine_Animator_ResetTrigger(wrapper, c.trigger, nullptr);
        ASSERT_EQ(1u, animation.triggers.size());
        EXPECT_EQ(c.set, animation.triggers[0].set);
        EXPECT_EQ(&animator, animation.triggers[0].animator);
        EXPECT_EQ(c.hash, animation.triggers[0].hash);
        if (c.reported == nullptr)
        {
            EXPECT_TRUE(animation.errors.empty());
            continue;
        }
        ASSERT_EQ(1u, animation.errors.size());
        // The module's result code comes back to it as the kind of the report. In the third row
        // kAnimatorParameterDoesNotExist goes out through triggerResult and must return here
        // unchanged.
        EXPECT_EQ(c.result, animation.errors[0].kind);
        EXPECT_EQ(c.reported, animation.errors[0].name);
    }
}

TEST_F(AnimationAudioBindingsTest, TheControllerComesBackAsItsWrapperOrNull)
{
    auto* wrapper = WrapperAs<KorvaEngine_Animator>(NewStandIn<Animator>());
    // The fake has no controller yet, so the module's null has to reach the script as null and not
    // as a wrapper around nothing.
    EXPECT_EQ(nullptr, KorvaEngine_Animator_get_runtimeAnimatorController(wrapper, nullptr));
    Object& controller = NewStandIn<::RuntimeAnimatorController>();
    animation.controller = &controller;
    KorvaEngine_RuntimeAnimatorController* managed = KorvaEngine_Animator_get_runtimeAnimatorController(wrapper, nullptr);
    // Compares identity: the script must get the very wrapper that belongs to the controller, not
    // a second one for the same object.
    EXPECT_EQ(ScriptingWrapperFor(&controller), reinterpret_cast<ScriptingObjectPtr>(managed));
    EXPECT_EQ(behaviour_testing::EngineClass("RuntimeAnimatorController"),
              scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(managed)));
}

// ---- Destroyed animators and sources ---------------------------------------------------

TEST_F(AnimationAudioBindingsTest, DestroyedAnimatorsAndSourcesRaiseAnEmptyNullReferenceException)
{
    auto* animator = DestroyedWrapper<Animator, KorvaEngine_Animator>();
    auto* source = DestroyedWrapper<::AudioSource, KorvaEngine_AudioSource>();
    // This clip is alive, so a raise from PlayOneShot can come only from the destroyed source.
    auto* clip = WrapperAs<KorvaEngine_AudioClip>(NewStandIn<::AudioClip>());
    // The infinite pitch and the delay of 44100 would each log a warning on a live source. They
    // are here to fix the order of checks: the source is resolved first, so the raise comes and
    // the log stays empty.
    const RaiseCase cases[] = {
        {"Animator.runtimeAnimatorController", [&] { KorvaEngine_Animator_get_runtimeAnimatorController(animator, nullptr); },
         "NullReferenceException", ""},
        {"Animator.SetTrigger", [&] { KorvaEngine_Animator_SetTriggerString(animator, ManagedString("Jump"), nullptr); },
         "NullReferenceException", ""},
        {"Animator.ResetTrigger of null", [&] { KorvaEngine_Animator_ResetTriggerString(nullptr, ManagedString("Jump"), nullptr); },
         "NullReferenceException", ""},
        {"AudioSource.pitch", [&] { KorvaEngine_AudioSource_set_pitch(source, 2.0f, nullptr); }, "NullReferenceException", ""},
        {"AudioSource.pitch infinite", [&] { KorvaEngine_AudioSource_set_pitch(source, INFINITY, nullptr); }, "NullReferenceException", ""},
        {"AudioSource.Play", [&] { KorvaEngine_AudioSource_Play_UInt64(source, 44100, nullptr); }, "NullReferenceException", ""},
        {"AudioSource.Stop", [&] { KorvaEngine_AudioSource_Stop(source, nullptr); }, "NullReferenceException", ""},
        {"AudioSource.isPlaying", [&] { KorvaEngine_AudioSource_get_isPlaying(source, nullptr); }, "NullReferenceException", ""},
        {"AudioSource.PlayOneShot", [&] { KorvaEngine_AudioSource_PlayOneShot_AudioClip_Single(source, clip, 1.0f, nullptr); },
         "NullReferenceException", ""},
        // Without a clip the source is not even looked at.
        {"AudioSource.PlayOneShot(null)", [&] { KorvaEngine_AudioSource_PlayOneShot_AudioClip_Single(source, nullptr, 1.0f, nullptr); }, "",
         ""},
    };
    module_bindings_testing::ExpectRaises(cases);
    // A raise has to stop the call before the module is reached, so the fakes must have recorded
    // nothing.
    EXPECT_TRUE(animation.triggers.empty());
    EXPECT_TRUE(audio.plays.empty());
    EXPECT_TRUE(audio.oneShots.empty());
    EXPECT_TRUE(AnimationAudioLog().empty()) << "nothing is logged before the source is resolved";
}

// ---- Audio ---------------------------------------------------------------------------

TEST_F(AnimationAudioBindingsTest, PitchesThatAreNoNumberAreRefusedWithTheirOwnWarning)
{
    Object& source = NewStandIn<::AudioSource>();
    auto* wrapper = WrapperAs<KorvaEngine_AudioSource>(source);
    // A good value comes first. It moves the fake's pitch from 1.0 to 1.5, so the rows below can
    // show that a refused value left it alone.
    KorvaEngine_AudioSource_set_pitch(wrapper, 1.5f, nullptr);
    EXPECT_EQ(1.5f, audio.pitch);
    EXPECT_TRUE(AnimationAudioLog().empty());

    struct Case
    {
        float pitch;
        const char* message;
        // Compared exactly with the line in the log entry. Infinity and NaN have different lines,
        // so the two warnings are told apart by line as well as by text.
        int32_t line;
    };
    // Both infinities share one warning. NaN needs its own row because it equals nothing, itself
    // included, so a comparison with infinity does not catch it.
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!", 620},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!", 620},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!", 625},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        module_bindings_testing::s_Log.clear();
        KorvaEngine_AudioSource_set_pitch(wrapper, c.pitch, nullptr);
        EXPECT_EQ(1.5f, audio.pitch) << "the old pitch stays";
        ASSERT_EQ(1u, AnimationAudioLog().size());
        EXPECT_EQ(c.message, AnimationAudioLog()[0].message);
        EXPECT_EQ(c.line, AnimationAudioLog()[0].line);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeWarning), AnimationAudioLog()[0].mode);
        // The entry carries the source's instance ID, which ties the warning to the object that
        // caused it.
        EXPECT_EQ(source.GetInstanceID(), AnimationAudioLog()[0].instanceID);
    }
}

TEST_F(AnimationAudioBindingsTest, ADelayedPlayWarnsAndStartsAtTheNegatedDelayInSeconds)
{
    Object& source = NewStandIn<::AudioSource>();
    auto* wrapper = WrapperAs<KorvaEngine_AudioSource>(source);
    struct Case
    {
        const char* name;
        std::function<void()> play;
        // Minus the delay divided by 44100: a delay of 22050 gives -(22050 / 44100) = -0.5
        // seconds. No delay gives negative zero.
        double time;
        // Only a delay above zero warns; Play(0) counts as no delay, just like Play().
        bool warns;
    };
    const Case cases[] = {
        {"Play(44100)", [&] { KorvaEngine_AudioSource_Play_UInt64(wrapper, 44100, nullptr); }, -1.0, true},
        {"Play(22050)", [&] { KorvaEngine_AudioSource_Play_UInt64(wrapper, 22050, nullptr); }, -0.5, true},
        {"Play(0)", [&] { KorvaEngine_AudioSource_Play_UInt64(wrapper, 0, nullptr); }, -0.0, false},
        {"Play()", [&] { KorvaEngine_AudioSource_Play_0(wrapper, nullptr); }, -0.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        audio.plays.clear();
        module_bindings_testing::s_Log.clear();
        c.play();
        ASSERT_EQ(1u, audio.plays.size());
        EXPECT_EQ(&source, audio.plays[0].source);
        // Equality cannot tell -0.0 from 0.0, so for the two rows without a delay the sign is left
        // to the signbit check that follows.
        EXPECT_EQ(c.time, audio.plays[0].time);
        EXPECT_TRUE(std::signbit(audio.plays[0].time)) << "the start is a negative time, zero included";
        if (!c.warns)
        {
            EXPECT_TRUE(AnimationAudioLog().empty());
            continue;
        }
        ASSERT_EQ(1u, AnimationAudioLog().size());
        EXPECT_EQ("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                  AnimationAudioLog()[0].message);
        EXPECT_EQ(916, AnimationAudioLog()[0].line);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeWarning), AnimationAudioLog()[0].mode);
        EXPECT_EQ(source.GetInstanceID(), AnimationAudioLog()[0].instanceID);
    }
}

TEST_F(AnimationAudioBindingsTest, SourcesStopPlayOneShotsAndReportWhetherTheyPlay)
{
    Object& source = NewStandIn<::AudioSource>();
    Object& clip = NewStandIn<::AudioClip>();
    auto* wrapper = WrapperAs<KorvaEngine_AudioSource>(source);

    KorvaEngine_AudioSource_Stop(wrapper, nullptr);
    ASSERT_EQ(1u, audio.stops.size());
    EXPECT_EQ(&source, audio.stops[0].first);
    EXPECT_EQ(1, audio.stops[0].second) << "stops the channels and removes their DSPs";

    // The fake starts with playing false, and asking twice around the change shows that the
    // binding asks the module each time.
    EXPECT_FALSE(KorvaEngine_AudioSource_get_isPlaying(wrapper, nullptr));
    audio.playing = true;
    EXPECT_TRUE(KorvaEngine_AudioSource_get_isPlaying(wrapper, nullptr));

    KorvaEngine_AudioSource_PlayOneShot_AudioClip_Single(wrapper, WrapperAs<KorvaEngine_AudioClip>(clip), 0.25f, nullptr);
    KorvaEngine_AudioSource_PlayOneShot_AudioClip(wrapper, WrapperAs<KorvaEngine_AudioClip>(clip), nullptr);
    // A destroyed clip is dropped quietly, whereas a destroyed source raises. The third call
    // therefore adds no entry and the count stays at two.
    KorvaEngine_AudioSource_PlayOneShot_AudioClip(wrapper, DestroyedWrapper<::AudioClip, KorvaEngine_AudioClip>(), nullptr);
    ASSERT_EQ(2u, audio.oneShots.size()) << "a destroyed clip plays nothing";
    EXPECT_EQ(&source, audio.oneShots[0].source);
    EXPECT_EQ(&clip, audio.oneShots[0].clip);
    EXPECT_EQ(0.25f, audio.oneShots[0].volumeScale);
    EXPECT_EQ(1.0f, audio.oneShots[1].volumeScale) << "the managed overload's default";
}

TEST_F(AnimationAudioBindingsTest, TheListenersVolumeGoesToTheAudioManagerWhenThereIsOne)
{
    // Without a manager the volume is dropped, not kept for later: once a manager exists, the list
    // holds only the 0.75 of the second call.
    KorvaEngine_AudioListener_set_volume(0.5f, nullptr);
    EXPECT_TRUE(audio.volumes.empty());
    Object& manager = NewStandIn<ObjectStandIns::AudioManager>();
    audio.manager = &manager;
    KorvaEngine_AudioListener_set_volume(0.75f, nullptr);
    ASSERT_EQ(1u, audio.volumes.size());
    EXPECT_EQ(&manager, audio.volumes[0].first);
    EXPECT_EQ(0.75f, audio.volumes[0].second);
}

// ---- Playables -----------------------------------------------------------------------

TEST_F(AnimationAudioBindingsTest, EveryValidatedPlayableCallRejectsDefaultNullAndStaleHandles)
{
    FakePlayable& stale = animation.NewPlayable();
    // Taken before the version is raised. The handle keeps version 1 while the record moves to 2,
    // so it is stale although its playable still exists.
    PlayableHandle staleHandle = animation.HandleOf(stale);
    ++stale.record.version;
    FakePlayable& valid = animation.NewPlayable();
    const DirectorPlayable validManaged = Managed(animation.HandleOf(valid));

    struct Handle
    {
        const char* name;
        DirectorPlayable value;
        const char* className;
        const char* message;
    };
    // Three ways for a handle to be unusable, each with its own message. The default one has no
    // record and version 0, the null one is what the services give for no playable, and the stale
    // one has a record whose version has moved on. The null handle alone raises a
    // NullReferenceException.
    const Handle handles[] = {
        {"default", Managed({nullptr, 0}), "InvalidOperationException",
         "This playable is invalid. To create a valid playable, please use the Create method for your playable type"},
        {"null", Managed(animation.GetNullHandle()), "NullReferenceException",
         "This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them."},
        {"stale", Managed(staleHandle), "InvalidOperationException", "This playable is invalid. It may have been deleted."},
    };
    using Call = std::function<void(DirectorPlayable*)>;
    struct Body
    {
        const char* name;
        Call call;
    };
    DirectorPlayable out{};
    // A valid source, so the Connect row can fail only on its target. It lives outside the table,
    // like out, because the lambdas capture both by reference.
    DirectorPlayable source = validManaged;
    // The calls that must check their handle before anything else. The other arguments are plain
    // values, so whatever is raised comes from the handle. A new call that takes a playable
    // belongs in this table.
    const Body bodies[] = {
        {"GetPlayState",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetPlayStateInternal(p, nullptr); }},
        {"SetPlayState",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetPlayStateInternal(p, 1, nullptr); }},
        {"GetTime", [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetTimeInternal(p, nullptr); }},
        {"SetTime", [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetTimeInternal(p, 1.0, nullptr); }},
        {"GetDuration",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetDurationInternal(p, nullptr); }},
        {"SetDuration",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetDurationInternal(p, 1.0, nullptr); }},
        {"GetInputCount",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputCountInternal(p, nullptr); }},
        {"GetOutputCount",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputCountInternal(p, nullptr); }},
        {"GetInput",
         [&](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputInternal(p, 0, &out, nullptr); }},
        {"GetOutput",
         [&](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputInternal(p, 0, &out, nullptr); }},
        {"SetInputWeight", [](DirectorPlayable* p)
         { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetInputWeightFromIndexInternal(p, 0, 1.0f, nullptr); }},
        {"GetInputWeight",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputWeightInternal(p, 0, nullptr); }},
        {"InternalDestroy",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_InternalDestroy(p, nullptr); }},
        {"Connect's target", [&](DirectorPlayable* p)
         { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&source, p, 0, 0, nullptr); }},
        {"Disconnect",
         [](DirectorPlayable* p) { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_DisconnectInternal(p, 0, nullptr); }},
    };
    // Runs each call with each handle, 15 times 3, so 45 raises are compared by class and message.
    for (const Handle& handle : handles)
    {
        // A copy for each handle, because the stubs take a mutable pointer and the table is const.
        DirectorPlayable value = handle.value;
        // Asking whether a handle is valid answers false and does not raise, so it stays out of
        // the table of bodies.
        EXPECT_FALSE(KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(&value, nullptr)) << handle.name;
        for (const Body& body : bodies)
        {
            SCOPED_TRACE(std::string(body.name) + " with the " + handle.name + " handle");
            const module_bindings_testing::Raised raised = RaisedBy([&] { body.call(&value); });
            EXPECT_EQ(handle.className, raised.className);
            EXPECT_EQ(handle.message, raised.message);
        }
    }
    // The counterpart: a good handle has to pass, or a check that always answered false would go
    // unnoticed above.
    DirectorPlayable live = validManaged;
    EXPECT_TRUE(KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(&live, nullptr));
    // The sum is zero only if neither playable was destroyed, so the InternalDestroy rows raised
    // before they reached the module.
    EXPECT_EQ(0, stale.destroyed + valid.destroyed);
    EXPECT_TRUE(animation.connects.empty());
    EXPECT_TRUE(animation.disconnects.empty());
}

TEST_F(AnimationAudioBindingsTest, DestroyingAPlayableInvalidatesEveryCopyOfItsHandle)
{
    FakePlayable& playable = animation.NewPlayable();
    const PlayableHandle handle = animation.HandleOf(playable);
    DirectorPlayable first = Managed(handle);
    // Destroying goes through first and the later checks through this copy. It must go stale too,
    // because validity depends on the version in the shared record and not on the struct that was
    // passed.
    DirectorPlayable copy = first;

    KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_InternalDestroy(&first, nullptr);
    EXPECT_EQ(1, playable.destroyed);
    // The fake's Destroy does not touch the version, so this step is the binding's. The handles
    // hold 1 and the record now holds 2, and that mismatch is what makes them stale.
    EXPECT_EQ(handle.version + 1, playable.record.version);
    EXPECT_FALSE(KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(&copy, nullptr));
    const module_bindings_testing::Raised raised =
        RaisedBy([&] { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetTimeInternal(&copy, nullptr); });
    EXPECT_EQ("InvalidOperationException", raised.className);
    EXPECT_EQ("This playable is invalid. It may have been deleted.", raised.message);
    // This call takes the record's address and the version apart instead of a handle. On a version
    // mismatch it answers null where the calls above raise.
    EXPECT_EQ(nullptr, KorvaEngine_Experimental_Director_Playables_CastToInternal(
                           reinterpret_cast<System_Type*>(GetScriptingTypeObjectOfClass(behaviour_testing::EngineClass("Object"))),
                           reinterpret_cast<intptr_t>(handle.record), handle.version, nullptr))
        << "a stale version casts to null";
    // The struct used for the first destroy is stale as well, so a second destroy raises before
    // the module sees it.
    EXPECT_EQ("InvalidOperationException",
              RaisedBy([&] { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_InternalDestroy(&first, nullptr); }).className);
    EXPECT_EQ(1, playable.destroyed) << "destroyed once";
}

TEST_F(AnimationAudioBindingsTest, PortsOutsideTheListOrUnconnectedGiveTheNullHandleAndNoWeight)
{
    FakePlayable& mixer = animation.NewPlayable();
    FakePlayable& clip = animation.NewPlayable();
    // Differs from the mixer's version 1, so a handle to the clip cannot be mistaken for one to
    // the mixer.
    clip.record.version = 7;
    // Input 0 exists without a connection and input 1 leads to the clip, which gives the table
    // both kinds of port.
    mixer.inputs = {nullptr, &clip};
    mixer.weights = {0.25f, 0.75f};
    mixer.outputs = {&clip};
    DirectorPlayable managed = Managed(animation.HandleOf(mixer));
    const PlayableHandle none = animation.GetNullHandle();

    struct Case
    {
        int32_t index;
        bool output;
        PlayableHandleRecord* record;
        uint32_t version;
        float weight;
    };
    // Indices -1 and 2 lie just outside the two inputs and give the null handle and weight 0.
    // Input 0 is inside but unconnected: its handle is null, yet its weight is still 0.25, because
    // the weight belongs to the port and not to the connection. The weight is not compared in the
    // output rows.
    const Case cases[] = {
        {-1, false, none.record, none.version, 0.0f},
        {0, false, none.record, none.version, 0.25f},
        {1, false, &clip.record, 7, 0.75f},
        {2, false, none.record, none.version, 0.0f},
        {0, true, &clip.record, 7, 0.0f},
        {1, true, none.record, none.version, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.output ? "output " : "input ") << c.index);
        // Filled with the mixer's record and version 99 beforehand, so a call that left out
        // unwritten would fail the comparison in every row.
        DirectorPlayable out = Managed({&mixer.record, 99});
        if (c.output)
            KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputInternal(&managed, c.index, &out, nullptr);
        else
            KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputInternal(&managed, c.index, &out, nullptr);
        EXPECT_EQ(c.record, Native(out).record);
        EXPECT_EQ(c.version, Native(out).version);
        if (!c.output)
        {
            EXPECT_EQ(c.weight,
                      KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputWeightInternal(&managed, c.index, nullptr));
        }
    }
    // The unconnected port counts as well: two inputs, though only one has a playable.
    EXPECT_EQ(2, KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetInputCountInternal(&managed, nullptr));
    EXPECT_EQ(1, KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetOutputCountInternal(&managed, nullptr));
}

TEST_F(AnimationAudioBindingsTest, PlayStateTimeAndDurationReachThePlayable)
{
    FakePlayable& playable = animation.NewPlayable();
    DirectorPlayable managed = Managed(animation.HandleOf(playable));
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetPlayStateInternal(&managed, 1, nullptr);
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetTimeInternal(&managed, 2.5, nullptr);
    KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetDurationInternal(&managed, 10.25, nullptr);
    // Looks at the fake directly before using the getters, since a setter and a getter that were
    // wrong in the same way would otherwise agree with each other.
    EXPECT_EQ(1, playable.playState);
    // 2.5 and 10.25 are exact in binary, so comparing for equality is enough.
    EXPECT_EQ(2.5, playable.time);
    EXPECT_EQ(10.25, playable.duration);
    EXPECT_EQ(1, KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetPlayStateInternal(&managed, nullptr));
    EXPECT_EQ(2.5, KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetTimeInternal(&managed, nullptr));
    EXPECT_EQ(10.25, KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_GetDurationInternal(&managed, nullptr));
}

TEST_F(AnimationAudioBindingsTest, PermissionFlagsRefuseTheirChangeWithALoggedError)
{
    FakePlayable& target = animation.NewPlayable();
    // Differs from the 1.0 that the calls write, so the check at the end shows that the permitted
    // call went through.
    target.weights = {0.5f};
    target.inputs = {nullptr};
    DirectorPlayable managed = Managed(animation.HandleOf(target));
    // The null handle is a permitted source for Connect, so nothing but the target's flag can stop
    // that row.
    DirectorPlayable none = Managed(animation.GetNullHandle());
    const char* inputsRefused = "Cannot change inputs on playables where canChangeInputs is false.";
    // Connect's answers, refused then permitted: false, then the module's.
    std::vector<bool> connected;

    struct Case
    {
        const char* name;
        // The permission bit that has to make this row's call refuse. A refusal logs one error and
        // returns; it does not raise.
        uint32_t flag;
        std::function<void()> call;
        const char* message;
        int32_t line;
    };
    const Case cases[] = {
        {"SetInputWeight", kPlayableCannotSetWeights,
         [&] { KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_SetInputWeightFromIndexInternal(&managed, 0, 1.0f, nullptr); },
         "Cannot change weights on playables where canSetWeights is false.", 251},
        {"Connect", kPlayableCannotChangeInputs,
         [&] {
             connected.push_back(KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&none, &managed, 0, 0, nullptr));
         },
         inputsRefused, 394},
        {"Disconnect", kPlayableCannotChangeInputs,
         [&] { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_DisconnectInternal(&managed, 0, nullptr); }, inputsRefused, 414},
        // Last: once destroyed the handle is stale.
        {"InternalDestroy", kPlayableCannotDestroy,
         [&] { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_InternalDestroy(&managed, nullptr); },
         "Cannot destroy playables where canDestroy is false.", 371},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        module_bindings_testing::s_Log.clear();
        // Only this row's bit is set for the first run, so the refusal is known to come from it.
        target.flags = c.flag;
        c.call();
        ASSERT_EQ(1u, AnimationAudioLog().size());
        EXPECT_EQ(c.message, AnimationAudioLog()[0].message);
        EXPECT_EQ(c.line, AnimationAudioLog()[0].line);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeError), AnimationAudioLog()[0].mode);
        // The other flags leave the call alone.
        target.flags = ~c.flag & (kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotDestroy);
        module_bindings_testing::s_Log.clear();
        // The second run has the other two bits set and must go through without a log entry. Each
        // call therefore takes effect exactly once in the whole loop, which the totals below
        // count.
        c.call();
        EXPECT_TRUE(AnimationAudioLog().empty());
    }
    EXPECT_EQ(1.0f, target.weights[0]);
    // One and not two: the refused destroy never reached the module.
    EXPECT_EQ(1, target.destroyed);
    EXPECT_EQ(1u, animation.connects.size());
    EXPECT_EQ((std::vector<bool>{false, true}), connected);
    EXPECT_EQ(1u, animation.disconnects.size());
}

TEST_F(AnimationAudioBindingsTest, ConnectChecksItsSourceAsAnArgumentThatMayBeNone)
{
    FakePlayable& target = animation.NewPlayable();
    FakePlayable& source = animation.NewPlayable();
    FakePlayable& gone = animation.NewPlayable();
    DirectorPlayable targetManaged = Managed(animation.HandleOf(target));
    DirectorPlayable sourceManaged = Managed(animation.HandleOf(source));
    DirectorPlayable goneManaged = Managed(animation.HandleOf(gone));
    // Raised after goneManaged was made, so that handle stays one version behind and is stale.
    ++gone.record.version;
    DirectorPlayable defaultManaged = Managed({nullptr, 0});
    DirectorPlayable none = Managed(animation.GetNullHandle());

    // The source is checked as an argument, so its messages differ from the target's, and a
    // default handle raises ArgumentException here instead of InvalidOperationException. The
    // target is good in both rows.
    const RaiseCase cases[] = {
        {"default source",
         [&] { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&defaultManaged, &targetManaged, 0, 0, nullptr); },
         "ArgumentException",
         "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method"},
        {"stale source",
         [&] { KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&goneManaged, &targetManaged, 0, 0, nullptr); },
         "InvalidOperationException", "The playable passed as an argument is invalid. It may have been deleted."},
    };
    module_bindings_testing::ExpectRaises(cases);
    EXPECT_TRUE(animation.connects.empty());

    // The null handle passes as a source and reaches the module as a null pointer. The ports 1 and
    // 2, then 3 and 4, all differ, so swapping output and input would show.
    EXPECT_TRUE(KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&none, &targetManaged, 1, 2, nullptr));
    // From here on the module turns connects down, and its false has to come back to the script as
    // the call's result.
    animation.connectResult = false;
    EXPECT_FALSE(KorvaEngine_Experimental_Director_Playables_INTERNAL_CALL_ConnectInternal(&sourceManaged, &targetManaged, 3, 4, nullptr));
    ASSERT_EQ(2u, animation.connects.size());
    EXPECT_EQ(nullptr, animation.connects[0].source);
    EXPECT_EQ(&target, animation.connects[0].target);
    EXPECT_EQ(1, animation.connects[0].outputPort);
    EXPECT_EQ(2, animation.connects[0].inputPort);
    EXPECT_EQ(&source, animation.connects[1].source);
    EXPECT_EQ(3, animation.connects[1].outputPort);
    EXPECT_EQ(4, animation.connects[1].inputPort);

    // An argument that must be there names the problem as the parameter.
    const module_bindings_testing::Raised required = RaisedBy([&] { CheckPlayableArgument(Native(none), false); });
    // The same null handle that Connect accepts is refused when CheckPlayableArgument gets false
    // as its second argument.
    EXPECT_EQ("ArgumentNullException", required.className);
    // The text is looked for in the parameter and not in the message, because
    // ArgumentNullException's constructor with a single string takes a parameter name.
    EXPECT_EQ("The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.",
              required.parameter);
}

TEST_F(AnimationAudioBindingsTest, AMixerIsMadeInDirectorMemoryAndWithoutAModuleIsTheNullHandle)
{
    DirectorPlayable made{};
    KorvaEngine_Experimental_Director_GenericMixerPlayable_InternalCreate(&made, nullptr);
    EXPECT_EQ(MemLabel::Director, animation.createdLabel);
    EXPECT_EQ(3, animation.createdKind);
    ASSERT_EQ(1u, animation.playables.size());
    // The handle has to point at the record of the playable that was just made, with the version 1
    // that NewPlayable gave it.
    EXPECT_EQ(&animation.playables[0].record, Native(made).record);
    EXPECT_EQ(1u, Native(made).version);
    EXPECT_TRUE(KorvaEngine_Experimental_Director_Playable_INTERNAL_CALL_IsValidInternal(&made, nullptr));

    SetAnimationServices(nullptr);
    // Still holds the good handle of the first create, so the checks below show that it is
    // overwritten even when nothing can be made.
    KorvaEngine_Experimental_Director_GenericMixerPlayable_InternalCreate(&made, nullptr);
    EXPECT_EQ(nullptr, Native(made).record);
    // The null handle has no record but version 10, which sets it apart from a default handle with
    // no record and version 0.
    EXPECT_EQ(10u, Native(made).version);
}

TEST_F(AnimationAudioBindingsTest, CastsGiveTheModulesObjectOrRaise)
{
    ScriptingClassPtr mixerClass =
        GetScriptingClassByName(kEngineAssemblyName, "KorvaEngine.Experimental.Director", "AnimationMixerPlayable");
    ScriptingClassPtr clipClass =
        GetScriptingClassByName(kEngineAssemblyName, "KorvaEngine.Experimental.Director", "AnimationClipPlayable");
    ASSERT_NE(nullptr, mixerClass);
    auto* mixerType = reinterpret_cast<System_Type*>(GetScriptingTypeObjectOfClass(mixerClass));
    auto* clipType = reinterpret_cast<System_Type*>(GetScriptingTypeObjectOfClass(clipClass));
    FakePlayable& playable = animation.NewPlayable();
    // Makes the mixer class the only one that the fake will cast this playable to; the clip class
    // then serves as the unrelated one.
    playable.castClass = mixerClass;
    const PlayableHandle handle = animation.HandleOf(playable);
    FakePlayable& empty = animation.NewPlayable();
    // A record that leads to no playable. Its version still matches in the row below, so the raise
    // comes from the missing playable and not from a stale handle.
    empty.record.playable = nullptr;
    // The cast takes the record's address as an integer, so the handle is passed as this number
    // and its version.
    const auto node = reinterpret_cast<intptr_t>(handle.record);

    System_Object* cast = KorvaEngine_Experimental_Director_Playables_CastToInternal(mixerType, node, handle.version, nullptr);
    ASSERT_NE(nullptr, cast);
    EXPECT_EQ(mixerClass, scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(cast)));

    // Each row spoils one thing and keeps the rest good. The clip type reaches the module and gets
    // null from it, which becomes the InvalidCastException; a missing node, playable or type
    // raises a NullReferenceException.
    const RaiseCase cases[] = {
        {"unrelated class", [&] { KorvaEngine_Experimental_Director_Playables_CastToInternal(clipType, node, handle.version, nullptr); },
         "InvalidCastException", "Invalid cast between unrelated Playable types"},
        {"no node", [&] { KorvaEngine_Experimental_Director_Playables_CastToInternal(mixerType, 0, 1, nullptr); }, "NullReferenceException",
         "(null)"},
        {"node without playable",
         [&]
         {
             KorvaEngine_Experimental_Director_Playables_CastToInternal(mixerType, reinterpret_cast<intptr_t>(&empty.record),
                                                                        empty.record.version, nullptr);
         },
         "NullReferenceException", "(null)"},
        {"no type", [&] { KorvaEngine_Experimental_Director_Playables_CastToInternal(nullptr, node, handle.version, nullptr); },
         "NullReferenceException", "(null)"},
    };
    module_bindings_testing::ExpectRaises(cases);
}
} // namespace
