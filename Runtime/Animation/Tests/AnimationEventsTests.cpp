// The walk over a played clip stretch: which events fire, in which order,
// over loop repetitions and backwards, and what an inactive object receives.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Tests/Common/AnimationPlayableFixture.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
// The animation environment these tests run in, set up by the initializer before any of them
// starts.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new animation_test::AnimationTestEnvironment());

// At namespace scope because the callback below captures nothing and needs a place to record to.
// It holds event times in firing order.
std::vector<float> s_Fired;

class AnimationEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObjectWithComponents("Receiver", "Transform", "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Object->GetComponentAtIndex(1));
        s_Fired.clear();
        // Replaces the call to script methods, so the walk can be tested without scripts. It
        // records the event's time and returns true, as for a handled event.
        Animator::SetAnimationEventCallback(
            [](Animator&, const AnimationClip& clip, int32_t index, const AnimationEventRequest&)
            {
                s_Fired.push_back(clip.m_Events[static_cast<size_t>(index)].time);
                return true;
            });
    }
    void TearDown() override
    {
        // The callback is static state of Animator, so leaving it set would affect whatever runs
        // afterwards.
        Animator::SetAnimationEventCallback(nullptr);
        DestroyObjectHighLevel(m_Object, true);
    }

    GameObject* m_Object = nullptr;
    Animator* m_Animator = nullptr;
};

// A clip of the given length with events at the given times.
struct EventClip : animation_test::FloatClip
{
    // The float curve is constant and only makes the clip valid. Events are added in the order
    // given, without sorting, so callers pass ascending times.
    EventClip(float length, bool looping, const std::vector<float>& times) : FloatClip(1, {{0, 0.0f}}, length, looping)
    {
        for (float time : times)
            clip.m_Events.push_back({time});
    }
};

TEST_F(AnimationEventsTest, TheStretchDecidesWhatFires)
{
    struct Row
    {
        const char* name;
        float length;
        bool looping;
        std::vector<float> events;
        bool reversed;
        float from;
        float to;
        std::vector<float> fired;
    };
    // Going forward, an event fires when from < t <= to, so 0.2 to 0.5 leaves out 0.2 and fires
    // 0.5. Neighbouring stretches share an end point, and this way its event fires once. The
    // looping row splits 0 to 2.5 into 0 to 1, 1 to 2 and 2 to 2.5; the last half reaches 0.25 but
    // not 0.75, which makes five events.
    const std::vector<Row> rows = {
        {"an event at the previous time does not fire, one at the current time does", 1.0f, false, {0.2f, 0.5f}, false, 0.2f, 0.5f, {0.5f}},
        {"equal times fire nothing", 1.0f, false, {0.5f}, false, 0.5f, 0.5f, {}},
        {"backwards fires to <= t < from from the last event", 1.0f, false, {0.2f, 0.5f, 0.8f}, true, 0.8f, 0.2f, {0.5f, 0.2f}},
        {"a smaller current time plays backwards without the flag", 1.0f, false, {0.2f, 0.5f}, false, 0.6f, 0.1f, {0.5f, 0.2f}},
        {"forward times with the reversed flag fire nothing", 1.0f, false, {0.5f}, true, 0.1f, 0.9f, {}},
        {"2.5 lengths fire three repetitions", 1.0f, true, {0.25f, 0.75f}, false, 0.0f, 2.5f, {0.25f, 0.75f, 0.25f, 0.75f, 0.25f}},
        {"a clip that does not loop plays one repetition", 1.0f, false, {0.25f}, false, 0.0f, 2.5f, {0.25f}},
        {"a clip of length 0 fires each event once and ends", 0.0f, true, {0.0f, 0.0f}, false, -1.0f, 3.0f, {0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EventClip clip(row.length, row.looping, row.events);
        // The record is shared by all rows and would otherwise still hold the previous row's
        // events.
        s_Fired.clear();
        AnimationEventRequest request{};
        FireClipEvents(clip.clip, *m_Animator, request, row.reversed, row.from, row.to);
        EXPECT_EQ(row.fired, s_Fired);
    }
}

TEST_F(AnimationEventsTest, AnInactiveGameObjectReceivesNothing)
{
    EventClip clip(1.0f, false, {0.5f});
    AnimationEventRequest request{};
    m_Object->SetActive(false);
    // The callback would return true, so false shows that the call stops at the inactive object
    // before reaching it.
    EXPECT_FALSE(FireAnimationEvent(*m_Animator, clip.clip, 0, request));
    // The walk over the stretch has to respect the same rule; the event at 0.5 lies inside it.
    FireClipEvents(clip.clip, *m_Animator, request, false, 0.0f, 1.0f);
    EXPECT_TRUE(s_Fired.empty());
    m_Object->SetActive(true);
    // The same call succeeds once the object is active again, so nothing but the active flag held
    // it back.
    EXPECT_TRUE(FireAnimationEvent(*m_Animator, clip.clip, 0, request));
}
} // namespace
