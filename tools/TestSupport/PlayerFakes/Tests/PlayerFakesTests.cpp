// The player's fakes over the scene's data-only components: camera order,
// pixel rects and rays, 2D triggers and moves, and audio on a game clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"

namespace
{
const ::testing::Environment* const s_PlayerFakesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// The game objects a test made, destroyed at its end, and the fakes' lines.
class PlayerFakesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPlayerFakeOutput([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
        SetPlayerFakeOutput(nullptr);
    }

    GameObject& Make(const char* name, const char* component, const char* second = nullptr, const char* third = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, second, third, nullptr);
        made.push_back(gameObject);
        return *gameObject;
    }

    template <class T> static T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
    }

    std::vector<GameObject*> made;
    std::vector<std::string> lines;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}
} // namespace

TEST_F(PlayerFakesTest, TriggerPairsEnterOnceByTheirRules)
{
    struct Box
    {
        const char* name;
        bool body;
        bool trigger;
        Vector2f position;
        Vector2f size;
        float turnDegrees;
        bool enabled;
    };
    struct Case
    {
        const char* what;
        std::vector<Box> boxes;
        // The pairs that enter, by name, in any order.
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"overlap",
         {{"Piece", true, false, {0, 0}, {0.4f, 0.4f}, 0, true}, {"Pickup", false, true, {0.3f, 0}, {0.4f, 0.4f}, 0, true}},
         {{"Piece", "Pickup"}}},
        {"touching edges", {{"Piece", true, false, {0, 0}, {1, 1}, 0, true}, {"Pickup", false, true, {1, 0}, {1, 1}, 0, true}}, {}},
        {"two triggers without a body",
         {{"First", false, true, {0, 0}, {1, 1}, 0, true}, {"Second", false, true, {0.5f, 0}, {1, 1}, 0, true}},
         {}},
        {"a disabled collider",
         {{"Piece", true, false, {0, 0}, {1, 1}, 0, true}, {"Pickup", false, true, {0.5f, 0}, {1, 1}, 0, false}},
         {}},
        {"a rotated box",
         {{"Bar", true, false, {0, 0}, {2, 0.2f}, 90, true}, {"Coin", false, true, {0, 0.9f}, {0.2f, 0.2f}, 0, true}},
         {{"Bar", "Coin"}}},
        {"the same box unrotated",
         {{"Bar", true, false, {0, 0}, {2, 0.2f}, 0, true}, {"Coin", false, true, {0, 0.9f}, {0.2f, 0.2f}, 0, true}},
         {}},
        {"two enters in one step",
         {{"Piece", true, false, {0, 0}, {1, 1}, 0, true},
          {"Left", false, true, {-0.5f, 0}, {0.5f, 0.5f}, 0, true},
          {"Right", false, true, {0.5f, 0}, {0.5f, 0.5f}, 0, true}},
         {{"Piece", "Left"}, {"Piece", "Right"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        lines.clear();
        for (const Box& box : c.boxes)
        {
            GameObject& gameObject = box.body ? Make(box.name, "Rigidbody2D", "BoxCollider2D") : Make(box.name, "BoxCollider2D");
            gameObject.GetTransform().SetPosition(Vector3f(box.position.x, box.position.y, 0));
            gameObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, 0, box.turnDegrees * 3.14159265f / 180.0f)));
            BoxCollider2D& collider = Get<BoxCollider2D>(gameObject);
            collider.SetSize(box.size);
            collider.SetIsTrigger(box.trigger);
            collider.SetEnabled(box.enabled);
            if (box.body)
                Get<Rigidbody2D>(gameObject).SetBodyType(Rigidbody2D::kKinematic);
        }
        // Each pair names the lower instance identifier first; pairs go in that order.
        std::vector<std::pair<std::pair<InstanceID, InstanceID>, std::string>> ordered;
        for (const auto& [first, second] : c.pairs)
        {
            InstanceID a = 0, b = 0;
            for (GameObject* gameObject : made)
            {
                if (first == gameObject->GetName())
                    a = Get<BoxCollider2D>(*gameObject).GetInstanceID();
                if (second == gameObject->GetName())
                    b = Get<BoxCollider2D>(*gameObject).GetInstanceID();
            }
            const bool firstLower = a < b;
            ordered.push_back({{std::min(a, b), std::max(a, b)},
                               "trigger: '" + (firstLower ? first : second) + "' and '" + (firstLower ? second : first) + "'"});
        }
        std::sort(ordered.begin(), ordered.end());
        std::vector<std::string> expected;
        for (const auto& entry : ordered)
            expected.push_back(entry.second);
        FakePhysics2DPage page;
        page.Step();
        EXPECT_EQ(lines, expected);
        page.Step();
        EXPECT_EQ(lines, expected) << "a pair that stays enters once";
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
        made.clear();
    }
}

TEST_F(PlayerFakesTest, MovePositionWaitsForTheStepAndStaticBodiesRefuseIt)
{
    GameObject& piece = Make("Piece", "Rigidbody2D", "BoxCollider2D");
    GameObject& wall = Make("Wall", "Rigidbody2D");
    piece.GetTransform().SetPosition(Vector3f(0, 0, 2));
    Get<Rigidbody2D>(piece).SetBodyType(Rigidbody2D::kKinematic);
    Get<Rigidbody2D>(wall).SetBodyType(Rigidbody2D::kStatic);
    FakePhysics2DPage page;
    page.MovePosition(Get<Rigidbody2D>(piece), Vector2f(3, 4));
    ExpectNear(piece.GetTransform().GetPosition(), Vector3f(0, 0, 2), "before the step");
    {
        LogCapture log;
        page.MovePosition(Get<Rigidbody2D>(wall), Vector2f(1, 1));
        EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Cannot use 'MovePosition' on a static body."});
    }
    page.Step();
    ExpectNear(piece.GetTransform().GetPosition(), Vector3f(3, 4, 2), "after the step, z kept");
    ExpectNear(wall.GetTransform().GetPosition(), Vector3f(0, 0, 0), "the static body");

    // The casts find the moved box.
    RaycastHit2D hit;
    EXPECT_EQ(page.Raycast2D(*page.GetPhysics2DWorld(), Vector2f(0, 4), Vector2f(1, 0), 10, -1, nullptr, &hit, 1, 0, 0), 1);
    EXPECT_EQ(hit.collider, &Get<BoxCollider2D>(piece));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
    EXPECT_EQ(page.Raycast2D(*page.GetPhysics2DWorld(), Vector2f(0, 0), Vector2f(1, 0), 10, -1, nullptr, &hit, 1, 0, 0), 0);
    EXPECT_EQ(page.CameraRaycast2D(Ray(Vector3f(3, 4, -10), Vector3f(0, 0, 1)), 100, -1), &piece);
    EXPECT_EQ(page.CameraRaycast2D(Ray(Vector3f(3, 4, -10), Vector3f(0, 0, 1)), 5, -1), nullptr) << "beyond the distance";
}

TEST_F(PlayerFakesTest, SourcesPlayForTheClipsLengthOverThePitch)
{
    auto* clip = static_cast<AudioClip*>(
        CreateObjectFromClassRecord(&AudioClip::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip->SetName("Beep");
    clip->SetLength(0.05f);
    GameObject& piece = Make("Piece", "AudioSource");
    AudioSource& source = Get<AudioSource>(piece);
    source.SetClip(PPtr<AudioClip>(clip));
    double now = 0.0;
    struct Case
    {
        const char* what;
        float pitch;
        bool oneShot;
        bool stop;
        std::vector<std::pair<double, bool>> playing;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"play", 1.0f, false, false, {{0.0, true}, {0.049, true}, {0.051, false}}, {"audio: play 'Beep' on 'Piece'"}},
        {"one-shot", 1.0f, true, false, {{0.0, true}, {0.049, true}, {0.051, false}}, {"audio: one-shot 'Beep' on 'Piece'"}},
        {"pitch 0.5", 0.5f, false, false, {{0.0, true}, {0.099, true}, {0.101, false}}, {"audio: play 'Beep' on 'Piece'"}},
        {"stop", 1.0f, false, true, {{0.0, false}, {0.01, false}}, {"audio: play 'Beep' on 'Piece'", "audio: stop 'Piece'"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeAudioPage page;
        page.SetClock([&now]() { return now; });
        lines.clear();
        now = 10.0;
        page.SetPitch(source, c.pitch);
        if (c.oneShot)
            page.PlayOneShot(source, *clip, 1.0f);
        else
            page.Play(source, 0.0);
        if (c.stop)
            page.Stop(source, 1);
        for (const auto& [at, playing] : c.playing)
        {
            now = 10.0 + at;
            EXPECT_EQ(page.IsPlaying(source), playing) << at;
        }
        EXPECT_EQ(lines, c.lines);
    }

    FakeAudioPage page;
    page.SetVolume(source, 0.25f);
    EXPECT_EQ(page.GetListenerVolume(), 0.25f);
    EXPECT_EQ(lines.back(), "audio: listener volume 0.25");
    source.SetEnabled(false);
    LogCapture log;
    page.Play(source, 0.0);
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Can not play a disabled audio source"});
    EXPECT_FALSE(page.IsPlaying(source));
    DestroySingleObject(clip);
}

TEST_F(PlayerFakesTest, UrlsAnalyticsAndLogSayWhatTheyWereAskedAndTheShellKeepsTheRest)
{
    // A shell page of its own whose preferences the URL fake leaves to it.
    struct Shell : ApplicationShellServices
    {
        int32_t GetPlayerPrefsInt(const EngineString&, int32_t) override { return 42; }
        void OpenURL(const EngineString&) override { ++opened; }
        int opened = 0;
    } shell;
    SetApplicationShellServices(&shell);
    PlayerFakeSelection selection;
    selection.urls = true;
    selection.analytics = true;
    selection.log = true;
    InstallPlayerFakes(selection);
    GetApplicationShellServices().OpenURL("https://example.org/a b");
    EXPECT_EQ(GetApplicationShellServices().GetPlayerPrefsInt("k", 0), 42);
    AnalyticsServices& analytics = GetAnalyticsServices();
    EXPECT_TRUE(analytics.IsAnalyticsEnabled());
    UserCustomEvent* event = analytics.CustomEventDataCreate("levelWon");
    EXPECT_EQ(analytics.AnalyticsHandlerSendCustomEvent(*analytics.GetAnalyticsClient(Make("Holder", "BoxCollider2D")), *event), 0);
    KORVA_DELETE(event, MemLabel::Default);
    LogString("hello");
    RemovePlayerFakes();
    EXPECT_EQ(&GetApplicationShellServices(), &shell) << "the replaced page is back";
    EXPECT_TRUE(IsDefaultAnalyticsServices());
    LogString("after");
    SetApplicationShellServices(nullptr);
    EXPECT_EQ(shell.opened, 0) << "the URL was never opened";
    EXPECT_EQ(lines, (std::vector<std::string>{"url: https://example.org/a b", "analytics: levelWon", "log: hello"}));
}

TEST(PlayerFakeSelection, NamesAreParsedAndUnknownOnesRefused)
{
    PlayerFakeSelection selection;
    std::string error;
    EXPECT_TRUE(ParsePlayerFakeList("physics2d,audio", selection, error));
    EXPECT_TRUE(selection.physics2d && selection.audio);
    PlayerFakeSelection none;
    EXPECT_FALSE(ParsePlayerFakeList("physics2d,radio", none, error));
    EXPECT_EQ(error, "unknown fake 'radio' (physics2d, audio, analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)");
    EXPECT_FALSE(ParsePlayerFakeList("cameras", none, error)) << "the real cameras answer";
    EXPECT_FALSE(ParsePlayerFakeList("", none, error));
    EXPECT_EQ(error, "unknown fake '' (physics2d, audio, analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)");
    PlayerFakeSelection rest;
    EXPECT_TRUE(ParsePlayerFakeList("analytics,urls,scenes,log", rest, error));
    EXPECT_TRUE(rest.analytics && rest.urls && rest.scenes && rest.log && !rest.physics2d);
    PlayerFakeSelection gameCenter;
    EXPECT_TRUE(ParsePlayerFakeList("gamecenter", gameCenter, error));
    EXPECT_TRUE(gameCenter.gamecenter && !gameCenter.gamecenterFail);
    PlayerFakeSelection failing;
    EXPECT_TRUE(ParsePlayerFakeList("log,gamecenter-fail", failing, error));
    EXPECT_TRUE(failing.gamecenterFail && !failing.gamecenter && failing.log);
}
