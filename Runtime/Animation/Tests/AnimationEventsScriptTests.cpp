// Animation events at script methods: the argument kinds by parameter class on
// Test.EventReceiver, the error for a method it cannot call, and a looping
// clip played across its loop boundary by an Animator.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Tests/Common/AnimationScriptTest.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Vorbelt/Clip.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
using animation_test::JournalLines;
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

// Sets only the time and the method name. The rows and clips below add the one parameter they
// need, and the others keep their defaults.
AnimationClip::Event Event(float time, const char* function)
{
    AnimationClip::Event event;
    event.time = time;
    event.functionName = function;
    return event;
}

// Sets up an Animator and a script receiver on one object, plus a looping runtime clip to which
// each test adds its own events. The receiver's methods write journal lines, and the tests compare
// those.
class AnimationEventsScriptTest : public animation_test::AnimationScriptTest
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObjectWithComponents("Receiver", "Transform", "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Object->GetComponentAtIndex(1));
        EngineString message;
        m_Receiver = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
            *m_Object, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(FixtureClass("Test", "EventReceiver")), &message));
        ASSERT_NE(nullptr, m_Receiver) << message;
        vorbelt_test::ClipDescription description;
        // The receiver's own position, constant at the origin.
        description.constants = {0.0f, 0.0f, 0.0f};
        description.looping = true;
        m_Blob = vorbelt_test::WriteClip(description);
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        GenericBinding position{};
        // The path stays 0 from the value initialization, so the binding addresses the Animator's
        // own object and not a child.
        position.attribute = 1;
        position.classID = 4;
        bindings.push_back(position);
        // The clip is given a pointer into the blob, so the blob must stay alive and unchanged
        // while the clip is in use.
        m_Clip.SetRuntimeClip(&m_Blob.Root<vorbelt::ClipConstant>(), m_Blob.bytes.size(), std::move(bindings));
        // Discards whatever the receiver wrote while it was being created, so each test starts
        // with an empty journal.
        TakeJournal();
    }
    void TearDown() override
    {
        // A test that destroys the object itself sets the pointer to null, and this check then
        // prevents a second destruction.
        if (m_Object != nullptr)
            DestroyObjectHighLevel(m_Object, true);
    }

    GameObject* m_Object = nullptr;
    Animator* m_Animator = nullptr;
    MonoBehaviour* m_Receiver = nullptr;
    // Declared before the clip, so it is destroyed after it and the clip never outlives the data
    // it points to.
    vorbelt_test::VorbeltBlob m_Blob;
    AnimationClip m_Clip{MemLabel::BaseObject, kCreateObjectDefault};
};

TEST_F(AnimationEventsScriptTest, ArgumentsByParameterClass)
{
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    // The expected line has three states: text for a call that is journalled, null for a method
    // that exists but cannot be called, and an empty string for a method that does not exist,
    // where nothing is journalled.
    struct Row
    {
        AnimationClip::Event event;
        const char* line; // journal line, or null for the error
    };
    std::vector<Row> rows;
    rows.push_back({Event(0.1f, "Ping"), "ping"});
    rows.push_back({Event(0.1f, "TakeFloat"), "float 0.500000"});
    rows.back().event.floatParameter = 0.5f;
    rows.push_back({Event(0.1f, "TakeInt"), "int 3"});
    rows.back().event.intParameter = 3;
    rows.push_back({Event(0.1f, "TakeString"), "string hello"});
    rows.back().event.stringParameter = "hello";
    rows.push_back({Event(0.1f, "TakeObject"), "object null"});
    rows.push_back({Event(0.1f, "TakeObject"), "object"});
    // The same method as in the row before, now with a reference set: a missing reference arrives
    // as null and does not block the call.
    rows.back().event.objectReferenceParameter = PPtr<Object>(other->GetInstanceID());
    rows.push_back({Event(0.1f, "TakeTransform"), nullptr}); // a game object is no transform
    rows.back().event.objectReferenceParameter = PPtr<Object>(other->GetInstanceID());
    // An enum parameter is filled from the integer parameter, so 1 arrives as mood 1.
    rows.push_back({Event(0.1f, "TakeMood"), "mood 1"});
    rows.back().event.intParameter = 1;
    // A method that takes the whole event sees its name and all its parameters at once, so both
    // the float and the integer are set.
    rows.push_back({Event(0.1f, "TakeEvent"), "event TakeEvent 0.250000 7 2"});
    rows.back().event.floatParameter = 0.25f;
    rows.back().event.intParameter = 7;
    rows.push_back({Event(0.1f, "TwoArguments"), nullptr});
    rows.push_back({Event(0.1f, "Missing"), ""});

    AnimationEventRequest request{};
    request.clip = &m_Clip;
    request.clipWeight = 1.0f;
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.event.functionName.c_str());
        // The clip holds just the current row's event, which is why index 0 is the right one to
        // fire.
        m_Clip.m_Events.clear();
        m_Clip.m_Events.push_back(row.event);
        LogCapture log;
        // True even for the rows that log an error or find no method, so the result does not tell
        // whether a script method ran.
        EXPECT_TRUE(FireAnimationEvent(*m_Animator, m_Clip, 0, request));
        const std::vector<std::string> lines = JournalLines();
        if (row.line == nullptr)
        {
            EXPECT_TRUE(lines.empty());
            // Must stop the test on a mismatch, because the next check reads entry 0.
            ASSERT_EQ(1u, LogCapture::Entries().size());
            EXPECT_EQ(
                "Failed to call AnimationEvent " + std::string(row.event.functionName.c_str()) +
                    " of class EventReceiver.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, "
                    "float, int, enum, Object and AnimationEvent.",
                LogCapture::Entries()[0].message);
        }
        else if (*row.line == '\0')
            EXPECT_TRUE(lines.empty()) << "no method of that name";
        else
            EXPECT_EQ(std::vector<std::string>{row.line}, lines);
        // Checked on the clip's own event, since that is the one fired. A pointer left there would
        // refer to a request that may be gone.
        EXPECT_EQ(nullptr, m_Clip.m_Events[0].clipInfo) << "the context is cleared after the call";
    }
    DestroyObjectHighLevel(other, true);
}

TEST_F(AnimationEventsScriptTest, ALoopingClipFiresAcrossItsLoopBoundary)
{
    // Has to exist before the Animator plays and stays until the end of the test, past the release
    // of the playable.
    animation_test::JobsAndDirector world(1);
    m_Clip.m_Events.push_back(Event(0.0f, "Ping"));
    m_Clip.m_Events.push_back(Event(0.5f, "TakeFloat"));
    m_Clip.m_Events.back().floatParameter = 0.5f;
    m_Clip.m_Events.push_back(Event(1.0f, "TakeInt"));
    m_Clip.m_Events.back().intParameter = 1;
    // The same allocator creates the playable and releases it at the end, so it must outlive it.
    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(allocator, 16);
    playable->SetClip(&m_Clip);
    playable->m_EventStateInfo.m_Speed = 1.0f;
    m_Animator->Play(playable->GetHandle(), nullptr);
    EXPECT_TRUE(m_Animator->IsInitialized());
    // A reference into the Animator's play record, so the steps below move the time that the
    // update passes read.
    FrameData& frame = m_Animator->GetPlayRecord()->m_FrameData;
    // Stands in for the player loop: seven steps of 0.2 move the time on by 1.4 in all, with a new
    // update id for each step.
    for (uint32_t update = 1; update <= 7; ++update)
    {
        // Saved before the time moves on. The two values bound the stretch played in this update,
        // and in the other order the stretch would be empty.
        frame.m_LastTime = frame.m_Time;
        frame.m_Time += 0.2;
        frame.m_UpdateId = update;
        // The playable is prepared before the passes run, and the update pass comes before the
        // evaluate pass.
        playable->PrepareFrame(frame, nullptr);
        DirectorBindingList entries(MemLabel::TempAlloc);
        entries.push_back({m_Animator->GetPlayRecord(), m_Animator, 0, playable, 0});
        Animator::AnimatorUpdatePass(entries);
        Animator::AnimatorEvaluatePass(entries);
    }
    // Every event shows up exactly once over the seven updates, so no stretch is played twice
    // where two updates meet.
    EXPECT_EQ((std::vector<std::string>{"ping", "float 0.500000", "int 1"}), JournalLines());

    // An inactive game object receives nothing.
    m_Object->SetActive(false);
    AnimationEventRequest request{};
    // The stretch from 0 to 1 contains the events at 0.5 and 1.0, so an active object would have
    // journalled lines here.
    FireClipEvents(m_Clip, *m_Animator, request, false, 0.0f, 1.0f);
    EXPECT_TRUE(JournalLines().empty());
    m_Object->SetActive(true);
    // The Animator's play record goes with the director.
    DestroyObjectHighLevel(m_Object, true);
    // Tells TearDown that the object is already gone.
    m_Object = nullptr;
    // Released last, after the Animator that played it has been destroyed.
    playable->ReleaseRecursive(allocator);
}
} // namespace
