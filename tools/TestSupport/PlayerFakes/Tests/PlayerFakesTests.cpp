// The player's fakes over the scene's data-only components: camera order,
// pixel rects and rays, and audio on a game clock.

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
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"

namespace
{
// Held in a namespace-scope constant so that the registration is evaluated during static
// initialisation, before the tests run.
const ::testing::Environment* const s_PlayerFakesEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// The game objects a test made, destroyed at its end, and the fakes' lines.
class PlayerFakesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lambda keeps the fixture's this pointer, so TearDown has to replace it before the
        // fixture dies; a later line would otherwise be pushed into a destroyed vector.
        SetPlayerFakeOutput([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override
    {
        // The objects go first, while the output still points at live lines.
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
        SetPlayerFakeOutput(nullptr);
    }

    // The component names form a list closed by null, so pass third only together with second.
    GameObject& Make(const char* name, const char* component, const char* second = nullptr, const char* third = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, second, third, nullptr);
        made.push_back(gameObject);
        return *gameObject;
    }

    // The query result is dereferenced unchecked: the object must have been made with a component
    // of class T.
    template <class T> static T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
    }

    // TearDown destroys each entry, so a test must not destroy an object it got from Make.
    std::vector<GameObject*> made;
    std::vector<std::string> lines;
};

} // namespace

TEST_F(PlayerFakesTest, SourcesPlayForTheClipsLengthOverThePitch)
{
    auto* clip = static_cast<AudioClip*>(
        CreateObjectFromClassRecord(&AudioClip::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    clip->SetName("Beep");
    // At pitch 1 the sound ends 0.05 s after its start, at pitch 0.5 after 0.05 / 0.5 = 0.1 s. The
    // table samples just before and just after those ends.
    clip->SetLength(0.05f);
    GameObject& piece = Make("Piece", "AudioSource");
    AudioSource& source = Get<AudioSource>(piece);
    source.SetClip(PPtr<AudioClip>(clip));
    // Each page's clock reads this variable by reference, so assigning it moves game time without
    // waiting.
    double now = 0.0;
    struct Case
    {
        const char* what;
        float pitch;
        bool oneShot;
        bool stop;
        // Seconds since the start, paired with the answer IsPlaying must give then.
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
        // A page keeps its own sounds per source, so a new one per case starts without those of
        // the previous case.
        FakeAudioPage page;
        page.SetClock([&now]() { return now; });
        lines.clear();
        // Starting at 10 rather than 0 shows that the run time counts from the recorded start:
        // measured from zero, the 0.05 s clip would already be over.
        now = 10.0;
        // One source serves the whole table, so every case sets its pitch; the 0.5 must not carry
        // over into the stop case.
        page.SetPitch(source, c.pitch);
        if (c.oneShot)
            page.PlayOneShot(source, *clip, 1.0f);
        else
            page.Play(source, 0.0);
        // The clock has not moved since the start, so the expected false at 0.0 comes from Stop
        // and not from the clip running out.
        if (c.stop)
            page.Stop(source, 1);
        for (const auto& [at, playing] : c.playing)
        {
            now = 10.0 + at;
            EXPECT_EQ(page.IsPlaying(source), playing) << at;
        }
        // The whole list is compared, so an extra or reordered line fails too.
        EXPECT_EQ(lines, c.lines);
    }

    FakeAudioPage page;
    // The manager parameter takes any Object, so the source is passed; the value is expected in
    // the page's listener volume.
    page.SetVolume(source, 0.25f);
    EXPECT_EQ(page.GetListenerVolume(), 0.25f);
    EXPECT_EQ(lines.back(), "audio: listener volume 0.25");
    source.SetEnabled(false);
    // Capturing starts after SetEnabled and before Play, so the single expected message is the one
    // Play logs.
    LogCapture log;
    page.Play(source, 0.0);
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Can not play a disabled audio source"});
    EXPECT_FALSE(page.IsPlaying(source));
    // The clip is not a game object in made, so the test destroys it itself.
    DestroySingleObject(clip);
}

TEST_F(PlayerFakesTest, UrlsAnalyticsAndLogSayWhatTheyWereAskedAndTheShellKeepsTheRest)
{
    // A shell page of its own whose preferences the URL fake leaves to it.
    struct Shell : ApplicationShellServices
    {
        // 42 differs from the default of 0 passed below, so getting it back proves the call
        // reached this page.
        int32_t GetPlayerPrefsInt(const EngineString&, int32_t) override { return 42; }
        void OpenURL(const EngineString&) override { ++opened; }
        int opened = 0;
    } shell;
    // This must come before InstallPlayerFakes, because the URL fake wraps the page that is
    // current when it is installed.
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
    // A plain game object serves as the manager, and 0 is the success result.
    EXPECT_EQ(analytics.AnalyticsHandlerSendCustomEvent(*analytics.GetAnalyticsClient(Make("Holder", "BoxCollider2D")), *event), 0);
    // Sending leaves the event with the caller, which frees it here.
    KORVA_DELETE(event, MemLabel::Default);
    LogString("hello");
    RemovePlayerFakes();
    EXPECT_EQ(&GetApplicationShellServices(), &shell) << "the replaced page is back";
    EXPECT_TRUE(IsDefaultAnalyticsServices());
    // Logged after the removal, so it must be absent from the lines compared at the end.
    LogString("after");
    // The shell is a local of this test and must be uninstalled before it goes out of scope.
    SetApplicationShellServices(nullptr);
    EXPECT_EQ(shell.opened, 0) << "the URL was never opened";
    EXPECT_EQ(lines, (std::vector<std::string>{"url: https://example.org/a b", "analytics: levelWon", "log: hello"}));
}

TEST(PlayerFakeSelection, NamesAreParsedAndUnknownOnesRefused)
{
    PlayerFakeSelection selection;
    std::string error;
    EXPECT_TRUE(ParsePlayerFakeList("analytics,log", selection, error));
    EXPECT_TRUE(selection.analytics && selection.log);
    PlayerFakeSelection none;
    EXPECT_FALSE(ParsePlayerFakeList("audio", none, error)) << "the players play real sound";
    EXPECT_EQ(error, "unknown fake 'audio' (analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)");
    // A known name ahead of the unknown one does not rescue the list, and the error quotes only
    // the name that failed.
    EXPECT_FALSE(ParsePlayerFakeList("log,radio", none, error));
    EXPECT_EQ(error, "unknown fake 'radio' (analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)");
    EXPECT_FALSE(ParsePlayerFakeList("cameras", none, error)) << "the real cameras answer";
    EXPECT_FALSE(ParsePlayerFakeList("physics2d", none, error)) << "the real 2D world answers";
    // Empty text counts as one empty name and is refused, rather than read as a selection of
    // nothing.
    EXPECT_FALSE(ParsePlayerFakeList("", none, error));
    EXPECT_EQ(error, "unknown fake '' (analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)");
    PlayerFakeSelection rest;
    EXPECT_TRUE(ParsePlayerFakeList("analytics,urls,scenes,log", rest, error));
    EXPECT_TRUE(rest.analytics && rest.urls && rest.scenes && rest.log);
    PlayerFakeSelection gameCenter;
    EXPECT_TRUE(ParsePlayerFakeList("gamecenter", gameCenter, error));
    EXPECT_TRUE(gameCenter.gamecenter && !gameCenter.gamecenterFail);
    PlayerFakeSelection failing;
    EXPECT_TRUE(ParsePlayerFakeList("log,gamecenter-fail", failing, error));
    // The failing variant sets its own flag and leaves gamecenter false, so code asking whether
    // Game Center is faked has to look at both.
    EXPECT_TRUE(failing.gamecenterFail && !failing.gamecenter && failing.log);
}
