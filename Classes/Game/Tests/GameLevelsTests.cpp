// The game's title and intro, level select and quick-launch receiver
// (Converted/Game) in the frames of the behaviour environment, under a time
// manager stepped by 0.02 s a frame, over the player's fakes, a text page, a
// sprite page and scripted touches of the test's own; scene names and scene
// loads seen through --wrap. The receiver gets its message through the
// shell's native send-message queue. Tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Classes/Game/QuickActionController.h"
#include "Classes/Game/QuickLaunchPlugin.h"
#include "Classes/Game/Tests/GameScriptsTestSupport.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Platform/UIKit/ShortcutItems.h"
#include "Runtime/Input/TouchPointer.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Time/RealClock.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Array.h"
#include "tools/TestSupport/LogCapture.h"

// The active scene's name as scripts read it; empty reads as null.
std::string s_LevelsSceneName;
// The linker's --wrap option sends calls of the engine's symbol here, so the mangled name must
// match that symbol exactly or the tests would no longer control the scene name. The scene handle
// is ignored: whichever scene a script asks about has the one name the test set.
extern "C" System_String* __wrap__ZN5korva6icalls11KorvaEngine15SceneManagement5Scene15GetNameInternalEi(int32_t)
{
    return s_LevelsSceneName.empty() ? nullptr : module_bindings_testing::ManagedString(s_LevelsSceneName.c_str());
}

// The scene loads asked for: the name, and " additive" for an additive load.
std::vector<std::string> s_LevelsLoads;
// Only records the request: no scene is loaded, so the objects of the test stay alive and the
// caller gets null instead of an operation. The unnamed index and flag parameters do not reach the
// record, so a test cannot tell loads apart by them.
extern "C" KorvaEngine_AsyncOperation*
__wrap__ZN5korva6icalls11KorvaEngine15SceneManagement12SceneManager31LoadSceneAsyncNameIndexInternalEP13System_Stringiii(
    System_String* name, int32_t, int32_t isAdditive, int32_t)
{
    s_LevelsLoads.push_back(module_bindings_testing::Utf8(name) + (isAdditive != 0 ? " additive" : ""));
    return nullptr;
}

namespace
{
using game_testing::NativeOf;
using game_testing::RaisedBy;
using game_testing::StaticsOf;
using game_testing::WrapperAs;
using Vec3 = KorvaEngine_Vector3;

// One frame's step in seconds. It turns the game's waits into frame counts: 1.5 s are 75 frames
// and 2.5 s are 125.
constexpr double kLevelsFrame = 0.02;

// A clock that stands still until the fixture's Frame moves it, so tween and wait times depend on
// the number of frames run and not on the speed of the machine.
class LevelsClock final : public RealClock
{
public:
    double GetTimeSinceStartup() override { return now; }
    double now = 0.0;
};

// TextMesh texts, kept per mesh.
class RecordingTexts final : public TextServices
{
public:
    void SetTextMeshText(TextRenderingPrivate::TextMesh& textMesh, const EngineString& text) override
    {
        // Keyed by instance ID, so a later text replaces the earlier one of the same mesh, while
        // the texts of other meshes stay apart.
        shown[textMesh.GetInstanceID()] = text.c_str();
    }
    std::map<InstanceID, std::string> shown;
};

// Sprite renderer colours, kept per renderer; white when never set.
class RecordingSprites final : public MeshServices
{
public:
    ColorRGBAf SpriteRendererGetColor(Object& renderer) override
    {
        const auto found = colors.find(renderer.GetInstanceID());
        // A lookup without insertion: reading a colour leaves no entry behind, and white stands
        // for a renderer that no script has coloured.
        return found != colors.end() ? found->second : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    void SpriteRendererSetColor(Object& renderer, const ColorRGBAf& color) override { colors[renderer.GetInstanceID()] = color; }
    std::map<InstanceID, ColorRGBAf> colors;
};

// The touches of the frame, as the shell records them.
class ScriptedTouches final : public TouchPointerServices
{
public:
    // Both counts give the whole list, so a touch in the ended phase still counts in the frame
    // that reports it.
    size_t GetActiveTouchCount() override { return touches.size(); }
    size_t GetTouchCount() override { return touches.size(); }
    bool GetTouch(size_t index, TouchRecord& out) override
    {
        // An index past the list is refused and leaves the caller's record untouched.
        if (index >= touches.size())
            return false;
        out = touches[index];
        return true;
    }
    // A fixed height, larger than the y values of the scripted touches (300 to 700).
    float GetScreenHeight() override { return 768.0f; }

    // Phases: 0 began, 1 moved, 2 stationary, 3 ended.
    static TouchRecord Touch(int32_t finger, float x, float y, int32_t phase)
    {
        // Value-initialised, so the fields not set below are zero. The finger's number goes to the
        // first shell word and the phase to the third, with the position between them.
        TouchRecord record{};
        record.shellWord0 = finger;
        record.position = Vector2f(x, y);
        record.shellWord2 = phase;
        return record;
    }
    std::vector<TouchRecord> touches;
};

// The game object's component of the class.
template <class T> T& Part(GameObject& gameObject)
{
    // The component must exist on the object, since the lookup's result is dereferenced without a
    // test.
    return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
}

Transform& TransformOf(KorvaEngine_GameObject* gameObject)
{
    return NativeOf<GameObject>(gameObject)->GetTransform();
}

// The fixture joins the stepped clock, the time manager and the recording fakes. A test builds
// objects, calls Frame to let them start and run, then reads the fakes, s_LevelsLoads and what
// TakeSaid or TakeLogged return. The services are installed as global pointers to members of the
// fixture, so they must be taken out again before it is destroyed.
class GameLevels : public game_testing::GameScriptsTest
{
protected:
    void SetUp() override
    {
        GameScriptsTest::SetUp();
        m_Time.ResetToDefaults();
        // Set before the first Update and before any frame, because the scripts' waits and tweens
        // read the time through this global.
        SetGlobalTimeManager(&m_Time);
        m_Time.Update();
        SetTextServices(&m_Texts);
        SetMeshServices(&m_Sprites);
        SetTouchPointerServices(&m_Touches);
        // A scene other than the title's. The receiver only logs on the title scene, so a test
        // that delivers a quick launch without choosing a scene depends on this name to see a
        // load.
        s_LevelsSceneName = "Level4";
        // The list is a global and outlives the fixture, so loads from an earlier test would
        // otherwise show up in this one.
        s_LevelsLoads.clear();
        // Ties the plug-in to the shell's real queue: from here on getMyInt leaves a message that
        // waits for DeliverNativeSendMessages.
        SetQuickLaunchMessageQueue(&QueueNativeSendMessage);
        // Tweens an earlier test left end in the first frame, their targets gone.
        Frame(2);
        // Drops what the two settling frames said, so that a test begins with an empty record.
        TakeSaid();
    }

    void TearDown() override
    {
        // The hook is a static of the plug-in, so it would stay installed for the tests that
        // follow.
        SetQuickLaunchMessageQueue(nullptr);
        GameScriptsTest::TearDown();
        // This frame runs after the base class's TearDown but before the fakes are taken out, so
        // whatever still ends in it finds the time manager, texts, sprites and touches installed.
        Frame();
        // What a test queued and did not deliver finds no object now.
        {
            // Takes the "not found" lines that undelivered messages cause, and lives only for this
            // block.
            LogCapture quiet;
            DeliverNativeSendMessages();
        }
        SetTouchPointerServices(nullptr);
        SetMeshServices(nullptr);
        SetTextServices(nullptr);
        SetGlobalTimeManager(nullptr);
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, then the time manager reads it, and only then do the scripts
            // run, so they see the new time in the same frame. Updating after the scripts would
            // shift the expected frame numbers by one.
            m_Clock.now += kLevelsFrame;
            m_Now = m_Clock.now;
            m_Time.Update();
            behaviour_testing::RunFrame();
        }
    }

    // Destroys what the test made after the mark (a table's row), then lets
    // the tweens of those objects end in a frame.
    void DestroySince(size_t mark)
    {
        // The mark is the size of m_Objects taken before the row built anything, so objects made
        // earlier, such as those of the fixture, are kept. An ID whose object is already gone
        // gives null and is skipped.
        for (size_t i = mark; i < m_Objects.size(); ++i)
        {
            if (Object* object = Object::IDToPointer(m_Objects[i]))
                DestroyObjectHighLevel(object, false);
        }
        // Cuts the list back to the mark, so that the next row starts from the same size. The mark
        // must not exceed the present size, or resize would add IDs instead.
        m_Objects.resize(mark);
        Frame();
    }

    // The progress singleton with that best, on an inactive game object: it
    // neither loads nor saves.
    GameProgress* NewProgress(int32_t best)
    {
        GameObject& holder = NewObject("Progress");
        holder.SetActive(false);
        auto* progress = NewScript<GameProgress>("GameProgress", &holder);
        progress->highestLevel = best;
        // The singleton is set by hand because the script on the inactive object does not do it.
        // The static keeps its value after the row, so a row that wants no progress has to clear
        // it.
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = progress;
        return progress;
    }

    KorvaEngine_GameObject* NewGameObject(const char* name, Vec3 position = {0, 0, 0}, bool active = true)
    {
        GameObject& gameObject = NewObject(name);
        // Placed before the activity is set, so an active object has its position by the time it
        // first runs.
        gameObject.GetTransform().SetPosition(Vector3f(position.x, position.y, position.z));
        gameObject.SetActive(active);
        return WrapperAs<KorvaEngine_GameObject>(gameObject);
    }

    // The title object with its intro text, its own sound, the Play control
    // (hidden) and the two points, the sound player beside it; it starts in
    // the next frame.
    TitleScreen* NewTitle()
    {
        NewSounds();
        GameObject& titleObject = NewObject("Title");
        // Inactive while its parts are attached, so the script cannot begin before the text, the
        // Play control and the points are in place.
        titleObject.SetActive(false);
        NewComponent<KorvaEngine_AudioSource>(titleObject, AudioSource::GetClassRecordStatic().classID);
        auto* title = NewScript<TitleScreen>("TitleScreen", &titleObject);
        GameObject& text = NewObject("IntroText");
        title->introText = NewComponent<KorvaEngine_TextMesh>(text, TextRenderingPrivate::TextMesh::GetClassRecordStatic().classID);
        title->playObject = NewGameObject("Play", {3, 0, 0}, false);
        title->targets = tarvic::vm::Array::New(game_testing::GameClass("KorvaEngine", "Transform"), 2);
        // The managed array's slots are written through the address of its first element. It was
        // made with two elements, so only the indices 0 and 1 are valid.
        auto** targets = reinterpret_cast<KorvaEngine_Transform**>(tarvic::vm::Array::GetFirstElementAddress(title->targets));
        targets[0] = WrapperAs<KorvaEngine_Transform>(TransformOf(NewGameObject("PointA", {-2, 1, 0})));
        targets[1] = WrapperAs<KorvaEngine_Transform>(TransformOf(NewGameObject("PointB", {2, -1, 0})));
        titleObject.SetActive(true);
        return title;
    }

    // The map's index operator adds an empty entry for a mesh that was never written, so the intro
    // text reads as empty before its first change.
    std::string IntroTextOf(TitleScreen* title) { return m_Texts.shown[NativeOf<Object>(title->introText)->GetInstanceID()]; }

    static Transform& TitleTransform(TitleScreen* title) { return NativeOf<Korva::Component>(title)->GetGameObject().GetTransform(); }

    LevelsClock m_Clock;
    TimeManager m_Time{&m_Clock};
    RecordingTexts m_Texts;
    RecordingSprites m_Sprites;
    ScriptedTouches m_Touches;
};

bool Near(const Vector3f& a, const Vector3f& b)
{
    // Each axis is compared on its own with a strict tolerance of 0.001, enough to absorb the
    // float rounding at the end of a tween.
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    // Whole lines are compared, and repeated lines count each time.
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}
} // namespace

// ---- Title and intro ----------------------------------------------------------------------

TEST_F(GameLevels, OnlySoundKeyOneMutesTheListenerAtTheTitlesStart)
{
    struct Row
    {
        const char* name;
        int32_t key; // -1 for none stored
        bool muted;
    };
    // The row with key 2 tells "equal to 1" from "not zero": a check for any non-zero value would
    // mute there too.
    const Row rows[] = {{"no key", -1, false}, {"key 0", 0, false}, {"key 1", 1, true}, {"key 2", 2, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const size_t mark = m_Objects.size();
        // Removes the key of the row before, so that "no key" really means that none is stored.
        m_Preferences.values.clear();
        if (row.key >= 0)
            m_Preferences.values["sound_muted"] = row.key;
        NewTitle();
        // Drops what building the title said; only the frame that runs its Start is counted below.
        TakeSaid();
        Frame();
        EXPECT_EQ(row.muted ? 1u : 0u, CountOf(TakeSaid(), "audio: listener volume 0"));
        DestroySince(mark);
    }
}

TEST_F(GameLevels, TheIntroShowsItsTextsOnTimeReadsTheQuickLaunchValueAndLoopsTheStepsUntilPlay)
{
    // The plug-in's value stays 1 once an action was chosen.
    iOSBridge().getMyInt(1);
    // The same plug-in value is read differently by platform: on 8 the intro's end copies the 1
    // into the title, on 9 the title keeps 0. The timing of the steps must be equal on both.
    for (int32_t platform : {8, 9})
    {
        SCOPED_TRACE("platform " + std::to_string(platform));
        const size_t mark = m_Objects.size();
        s_GamePlatform = platform;
        TitleScreen* title = NewTitle();
        KorvaEngine_GameObject* play = title->playObject;
        Transform& transform = TitleTransform(title);
        auto* const* targets = reinterpret_cast<KorvaEngine_Transform* const*>(tarvic::vm::Array::GetFirstElementAddress(title->targets));
        // Both points are copied before the first frame, so the moves are compared with where the
        // points stood at the start.
        const Vector3f pointA = NativeOf<Transform>(targets[0])->GetPosition();
        const Vector3f pointB = NativeOf<Transform>(targets[1])->GetPosition();
        TakeSaid();
        // What happened in which frame (from 1, the title's Start).
        std::vector<std::pair<std::string, int>> events;
        // The text seen last. An event is added only when the text differs from it, and the
        // assignment inside the emplace call brings it up to date.
        std::string shown;
        bool playShown = false;
        bool small = false;
        bool atA = false;
        bool atB = false;
        // 800 frames are 16 s. The expected steps add up to frame 757, so the loop covers the
        // second tap but ends before the next move of 126 frames, which would bring a third round
        // of events.
        for (int frame = 1; frame <= 800; ++frame)
        {
            Frame();
            if (IntroTextOf(title) != shown)
                events.emplace_back(shown = IntroTextOf(title), frame);
            for (const std::string& line : TakeSaid())
            {
                // Every tap sound is recorded, unlike the states below, which are recorded once.
                // The sound is what shows that the steps loop, since it comes again with the
                // second arrival at A.
                if (line == "audio: play '' on 'Tap'")
                    events.emplace_back("tap sound", frame);
            }
            // Adds an event for the first frame in which a state holds and then stays silent,
            // because seen is a reference to the flag outside. Without it, a state such as the
            // visible Play control would add an event in each later frame.
            const auto note = [&](bool& seen, bool now, const char* what)
            {
                if (!seen && now)
                {
                    events.emplace_back(what, frame);
                    seen = true;
                }
            };
            // Within one frame the events are added in a fixed order: text, sounds, then these
            // states. The expected table relies on it, with "play shown" before "scaled small" and
            // "tap sound" before "at A", each pair 0 frames apart.
            note(playShown, NativeOf<GameObject>(play)->IsSelfActive(), "play shown");
            note(small, Near(transform.GetLocalScale(), Vector3f(0.25f, 0.25f, 1.0f)), "scaled small");
            note(atA, Near(transform.GetPosition(), pointA), "at A");
            note(atB, Near(transform.GetPosition(), pointB), "at B");
            // This text comes one step before "Go!", so the value must still be 0 although the
            // plug-in has held 1 since the start.
            if (shown == "Always left.")
            {
                EXPECT_EQ(0, title->quickLaunchValue) << "read only at the intro's last step";
            }
        }
        EXPECT_EQ(platform == 8 ? 1 : 0, title->quickLaunchValue);
        // Each after the one before: the texts 0.5 s apart from 1.5 s, then
        // the steps each at the end of its tween (its duration and a frame):
        // "Grow" 1.25 s after the last text, 0.7 s to the small scale (Play
        // shown), 2.5 s to A, the tap and 2.5 s to B, 0.4 s to the medium
        // scale and the start text, and 1.2 s later MoveToFirstPoint again,
        // whose move ends in the second tap. The clock's rounding may add a frame.
        const std::vector<std::pair<std::string, int>> expected = {
            {"Ready?", 75}, {"One piece.", 25},        {"One tap.", 25},    {"One turn.", 25},  {"Always left.", 25},
            {"Go!", 25},    {"play shown", 98},        {"scaled small", 0}, {"tap sound", 126}, {"at A", 0},
            {"at B", 126},  {"Tap Play to start", 21}, {"tap sound", 186},
        };
        // A fatal check, since the loop below indexes both lists by the size of the expected one.
        ASSERT_EQ(expected.size(), events.size()) << ::testing::PrintToString(events);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(expected[i].first, events[i].first) << i;
            // Compares the distance from the event before, not the absolute frame, so a late frame
            // in one step does not add up over the later ones. For example, "One piece." at frame
            // 100 after "Ready?" at 75 gives 25; the first event is measured from 0.
            EXPECT_NEAR(expected[i].second, events[i].second - (i > 0 ? events[i - 1].second : 0), 2)
                << ::testing::PrintToString(events[i]);
        }
        // The turn is read once, after the last frame, as an angle about the z axis.
        EXPECT_NEAR(45.0f, KorvaEngine_Transform_get_eulerAngles(WrapperAs<KorvaEngine_Transform>(transform), nullptr).z, 1e-3f);
        // Reading a quick-launch value is not enough to leave the title: no scene load is asked
        // for while Play is not pressed.
        EXPECT_TRUE(s_LevelsLoads.empty());
        DestroySince(mark);
    }
}

TEST_F(GameLevels, PlayLoadsAfterItsDelayTheMenuOrTheLevelAfterTheBestTheIntroSawAQuickLaunchFor)
{
    // The plug-in holds 1 for all the rows, so the row pressed during the intro shows that the
    // title uses its own copy, which is still 0 then.
    iOSBridge().getMyInt(1);
    struct Row
    {
        const char* name;
        bool introEnded; // Play after the intro's end, which read the plug-in's value 1
        int32_t best;    // -1 for no progress
        const char* load;
        const char* raised;
    };
    // With the value read, the level is the best plus one, up to 56: 12 gives Level13 and 55 gives
    // Level56. A best of 56 has no level after it and goes to the menu, as does Play before the
    // value was read. Without a progress object the delayed step raises and nothing is loaded.
    const Row rows[] = {
        {"Play during the intro", false, 12, "Menu", ""},
        {"a quick launch at best 0", true, 0, "Level1", ""},
        {"a quick launch at best 12", true, 12, "Level13", ""},
        {"a quick launch at best 55", true, 55, "Level56", ""},
        {"a quick launch after the last level", true, 56, "Menu", ""},
        {"a quick launch without progress", true, -1, "", "NullReferenceException"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const size_t mark = m_Objects.size();
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
        if (row.best >= 0)
            NewProgress(row.best);
        // The loop below runs either until "Go!" appears, near frame 200 and with 300 as the
        // limit, or for 50 frames. Those 50 frames are 1 s, which is before the first text at 1.5
        // s.
        TitleScreen* title = NewTitle();
        // The intro's last text ends it, 4 s after the start.
        for (int frame = 0; frame < (row.introEnded ? 300 : 50) && IntroTextOf(title) != "Go!"; ++frame)
            Frame();
        Frame();
        EXPECT_EQ(row.introEnded ? 1 : 0, title->quickLaunchValue);
        // The sounds and exceptions up to here belong to the intro, so both records are emptied
        // before Play is pressed.
        TakeSaid();
        s_GameExceptions.clear();
        TitleScreen_OnPlayButton(title, nullptr);
        EXPECT_EQ(1u, CountOf(TakeSaid(), "audio: one-shot 'fail' on 'Effects'"));
        EXPECT_FALSE(NativeOf<GameObject>(title->playObject)->IsSelfActive());
        // 20 frames are 0.4 s, by which time the title has shrunk to nothing.
        Frame(20);
        EXPECT_TRUE(Near(TitleTransform(title).GetLocalScale(), Vector3f(0, 0, 0)));
        // Brings the total to 61 frames, or 1.22 s, when the load must not have been asked for
        // yet. The 3 frames after it make 64, or 1.28 s, so the delay is pinned between the two.
        Frame(41);
        EXPECT_TRUE(s_LevelsLoads.empty()) << "1.22 s after Play";
        Frame(3);
        // An empty text in the row means an empty list. A list holding one empty string would not
        // equal a record without entries.
        EXPECT_EQ(std::string(row.load).empty() ? std::vector<std::string>{} : std::vector<std::string>{row.load}, s_LevelsLoads);
        EXPECT_EQ(std::string(row.raised).empty() ? std::vector<std::string>{} : std::vector<std::string>{row.raised}, s_GameExceptions);
        // The next row expects only its own load, and the record is not tied to the objects
        // destroyed below.
        s_LevelsLoads.clear();
        DestroySince(mark);
    }
}

TEST_F(GameLevels, AMoveStepWithoutItsPointRaisesAndEndsTheChain)
{
    // No frame runs in this test, so the title has not started and the steps are called on their
    // own.
    TitleScreen* title = NewTitle();
    struct Row
    {
        int32_t points;
        std::function<void()> step;
    };
    // Each step gets exactly one point too few: the first needs index 0 of an empty array, the
    // second index 1 of an array with one element.
    const Row rows[] = {
        {0, [&] { TitleScreen_MoveToFirstPoint(title, nullptr); }},
        {1, [&] { TitleScreen_MoveToSecondPoint(title, nullptr); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.points);
        title->targets = tarvic::vm::Array::New(game_testing::GameClass("KorvaEngine", "Transform"), row.points);
        // The slots that do exist are filled, so the exception can only come from the index and
        // not from a null point.
        for (int32_t i = 0; i < row.points; ++i)
            reinterpret_cast<KorvaEngine_Transform**>(tarvic::vm::Array::GetFirstElementAddress(title->targets))[i] =
                WrapperAs<KorvaEngine_Transform>(TransformOf(NewGameObject("Point")));
        EXPECT_EQ("IndexOutOfRangeException", RaisedBy(row.step).className);
    }
}

// ---- Level select --------------------------------------------------------------------------

namespace
{
// The menu scene: a loader, 56 buttons named by their levels (each with a box
// collider and a sprite), the marker, and the pager's seven hidden pages and
// two page buttons.
struct Menu
{
    // The button at index i is that of level i + 1.
    std::vector<LevelButton*> buttons;
    KorvaEngine_GameObject* marker = nullptr;
    LevelPager* pager = nullptr;
    std::vector<KorvaEngine_GameObject*> pages;
};
} // namespace

// Adds the menu scene to the fixture. NewMenu builds buttons and pager on inactive objects, Open
// activates them, and the next Frame runs their Start, which reads the progress. A test that needs
// other conditions calls NewMenu alone and uses the pager's methods directly.
class LevelSelect : public GameLevels
{
protected:
    Menu NewMenu(int32_t pages = 7)
    {
        Menu menu;
        NewSounds();
        NewScript<LevelLoader>("LevelLoader");
        // Hidden at first, so a visible marker later proves that a button claimed it.
        menu.marker = NewGameObject("Marker", {0, 0, 0}, false);
        for (int level = 1; level <= 56; ++level)
        {
            // The name is the input of the button: it takes its level from the object's name, so
            // the text must be a plain number.
            GameObject& gameObject = NewObject(std::to_string(level).c_str());
            // Kept inactive so that no Start runs before the marker is assigned and the whole menu
            // exists.
            gameObject.SetActive(false);
            AddComponentToGameObject(gameObject, BoxCollider2D::GetClassRecordStatic().classID);
            AddComponentToGameObject(gameObject, SpriteRenderer::GetClassRecordStatic().classID);
            auto* button = NewScript<LevelButton>("LevelButton", &gameObject);
            button->marker = menu.marker;
            menu.buttons.push_back(button);
        }
        GameObject& pagerObject = NewObject("Pager");
        pagerObject.SetActive(false);
        menu.pager = NewScript<LevelPager>("LevelPager", &pagerObject);
        menu.pager->pages = tarvic::vm::Array::New(game_testing::GameClass("KorvaEngine", "GameObject"), pages);
        for (int32_t i = 0; i < pages; ++i)
        {
            // All pages begin hidden, so the pages found active later are the ones the pager
            // showed.
            menu.pages.push_back(NewGameObject(("Page" + std::to_string(i)).c_str(), {0, 0, 0}, false));
            reinterpret_cast<KorvaEngine_GameObject**>(tarvic::vm::Array::GetFirstElementAddress(menu.pager->pages))[i] = menu.pages.back();
        }
        menu.pager->nextButton = NewScript<KorvaEngine_UI_Button>("Button");
        menu.pager->previousButton = NewScript<KorvaEngine_UI_Button>("Button");
        // The swipe rows are measured against these 50 units: 60 turns a page, exactly 50 does
        // not.
        menu.pager->minSwipeDistance = 50.0f;
        return menu;
    }

    // The menu at that best, started in a frame; what it said is taken.
    Menu OpenedMenu(int32_t best)
    {
        // The progress must be in place before the frame below, because buttons and pager read it
        // when they start.
        NewProgress(best);
        Menu menu = NewMenu();
        Open(menu);
        Frame();
        TakeSaid();
        return menu;
    }

    // Everything starts in the next frame.
    static void Open(const Menu& menu)
    {
        for (LevelButton* button : menu.buttons)
            NativeOf<Korva::Component>(button)->GetGameObject().SetActive(true);
        NativeOf<Korva::Component>(menu.pager)->GetGameObject().SetActive(true);
    }

    // One digit for each page in order, so "0100000" means that only the page with index 1 is
    // active. A string also shows two active pages or none, which a page number could not.
    static std::string ActivePages(const Menu& menu)
    {
        std::string text;
        for (KorvaEngine_GameObject* page : menu.pages)
            text += NativeOf<GameObject>(page)->IsSelfActive() ? "1" : "0";
        return text;
    }

    static bool Interactable(KorvaEngine_UI_Button* button)
    {
        return KorvaEngine_UI_Selectable_get_interactable(reinterpret_cast<KorvaEngine_UI_Selectable*>(button), nullptr);
    }

    // Each step's guard flags agree with the page buttons.
    static void ExpectGuardsMatchButtons(const Menu& menu)
    {
        // The flags decide whether a page turn is allowed, and the buttons are what the player
        // sees. They are separate state, so a change to one without the other fails here.
        EXPECT_EQ(menu.pager->canNext, Interactable(menu.pager->nextButton));
        EXPECT_EQ(menu.pager->canPrevious, Interactable(menu.pager->previousButton));
    }
};

TEST_F(LevelSelect, LocksTheMarkerAndThePageFollowTheProgress)
{
    struct Row
    {
        int32_t best;
        int32_t playable; // levels 1 to playable keep their collider and colour
        int32_t marked;   // 0 for none
        const char* pages;
        bool canPrevious;
        bool canNext;
    };
    // The playable levels end at the best plus one, but never beyond 56: best 8 leaves 1 to 9 open
    // and marks 9. At best 56 everything is open, no level is left to mark, and the last page
    // stays the one shown.
    const Row rows[] = {
        {0, 1, 1, "1000000", false, true},
        {8, 9, 9, "0100000", true, true},
        {56, 56, 0, "0000001", true, false},
        // Past the last band: no page, and page keeps its value 0.
        {57, 56, 0, "0000000", false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.best);
        const size_t mark = m_Objects.size();
        Menu menu = OpenedMenu(row.best);
        const ColorRGBAf grey(169.0f / 255.0f, 169.0f / 255.0f, 169.0f / 255.0f, 1.0f);
        for (LevelButton* button : menu.buttons)
        {
            GameObject& gameObject = NativeOf<Korva::Component>(button)->GetGameObject();
            // Both effects of the lock are checked for each button: a disabled collider, so that
            // it cannot be pressed, and the grey colour. An open button that was never coloured
            // passes as well, since the fake reports white.
            const bool locked = button->level > row.playable;
            EXPECT_EQ(!locked, Part<BoxCollider2D>(gameObject).GetEnabled()) << button->level;
            const ColorRGBAf color = m_Sprites.SpriteRendererGetColor(Part<SpriteRenderer>(gameObject));
            EXPECT_EQ(locked ? grey.r : 1.0f, color.r) << button->level;
            EXPECT_EQ(1.0f, color.a) << button->level;
        }
        Transform& marker = TransformOf(menu.marker);
        EXPECT_EQ(row.marked != 0, NativeOf<GameObject>(menu.marker)->IsSelfActive());
        if (row.marked != 0)
        {
            // The marker is moved under the button of the marked level, so the parent identifies
            // it. The index is one less than the level.
            Transform& button = NativeOf<Korva::Component>(menu.buttons[row.marked - 1])->GetGameObject().GetTransform();
            EXPECT_EQ(&button, marker.GetParent());
            EXPECT_TRUE(Near(Vector3f(1.1f, 1.1f, 1.0f), marker.GetLocalScale()));
        }
        EXPECT_EQ(row.pages, ActivePages(menu));
        // The pager keeps the best as it is, even for 57, where no page matches.
        EXPECT_EQ(row.best, menu.pager->highestLevel);
        EXPECT_EQ(row.canPrevious, menu.pager->canPrevious);
        EXPECT_EQ(row.canNext, menu.pager->canNext);
        ExpectGuardsMatchButtons(menu);
        DestroySince(mark);
    }
}

TEST_F(LevelSelect, TooFewPagesForTheProgressRaiseInTheStartAndNoProgressRaisesToo)
{
    // The menu is never opened here, so the pager's method can be called directly and its
    // exception caught. A best of 50 belongs to a page with an index above 2, which the three
    // pages do not have.
    NewProgress(50);
    Menu menu = NewMenu(3);
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { LevelPager_ShowPageForProgress(menu.pager, nullptr); }).className);
    // With the singleton gone the same call fails earlier, on reading the best.
    StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { LevelPager_ShowPageForProgress(menu.pager, nullptr); }).className);
}

TEST_F(LevelSelect, OnlyASwipeOfTheFirstTouchPastTheDistanceTurnsAPageWithinTheGuards)
{
    using Touches = std::vector<TouchRecord>;
    const auto touch = &ScriptedTouches::Touch;
    struct Row
    {
        const char* name;
        int32_t best;
        std::vector<Touches> frames;
        const char* pages;
        size_t swipes;
    };
    // The distance runs from where the touch began to where it ended, along x only. In "moved,
    // then ended" the last two positions are equal, yet 500 to 300 still turns the page. The
    // second finger covers 500 units without effect, because only the first touch is followed. The
    // rows on the first and last page go far enough but meet a closed guard.
    const Row rows[] = {
        {"left by 60: next", 0, {{touch(0, 500, 300, 0)}, {touch(0, 440, 300, 3)}}, "0100000", 1},
        {"right by 60: previous", 8, {{touch(0, 500, 300, 0)}, {touch(0, 560, 300, 3)}}, "1000000", 1},
        {"exactly the distance", 0, {{touch(0, 500, 300, 0)}, {touch(0, 450, 300, 3)}}, "1000000", 0},
        {"vertical", 0, {{touch(0, 500, 300, 0)}, {touch(0, 500, 700, 3)}}, "1000000", 0},
        {"moved, then ended", 0, {{touch(0, 500, 300, 0)}, {touch(0, 300, 300, 1)}, {touch(0, 300, 300, 3)}}, "0100000", 1},
        {"right on page 0", 0, {{touch(0, 500, 300, 0)}, {touch(0, 700, 300, 3)}}, "1000000", 0},
        {"left on the last page", 56, {{touch(0, 500, 300, 0)}, {touch(0, 300, 300, 3)}}, "0000001", 0},
        {"a second finger",
         0,
         {{touch(0, 500, 300, 0)}, {touch(0, 500, 300, 2), touch(1, 600, 300, 0)}, {touch(0, 500, 300, 2), touch(1, 100, 300, 3)}},
         "1000000",
         0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const size_t mark = m_Objects.size();
        Menu menu = OpenedMenu(row.best);
        for (const Touches& frame : row.frames)
        {
            // The fake holds the touches of one frame, so they are replaced before each frame and
            // the pager sees one phase at a time.
            m_Touches.touches = frame;
            Frame();
        }
        // Otherwise the ended touch would be reported again in the frames of the next row.
        m_Touches.touches.clear();
        EXPECT_EQ(row.pages, ActivePages(menu));
        // The sound belongs to the page turn and not to the gesture: a swipe stopped by a guard is
        // silent.
        EXPECT_EQ(row.swipes, CountOf(TakeSaid(), "audio: one-shot 'swipe' on 'Effects'"));
        ExpectGuardsMatchButtons(menu);
        DestroySince(mark);
    }
}

TEST_F(LevelSelect, PagingToTheEndAndBackKeepsTheGuardsAndTheButtonsInStep)
{
    Menu menu = OpenedMenu(0);
    // Seven calls for six turns: the seventh meets the closed guard on the last page, so the final
    // entry repeats the one before. The way back is built alike.
    const char* const forward[] = {"0100000", "0010000", "0001000", "0000100", "0000010", "0000001", "0000001"};
    for (const char* pages : forward)
    {
        LevelPager_NextPage(menu.pager, nullptr);
        EXPECT_EQ(pages, ActivePages(menu));
        ExpectGuardsMatchButtons(menu);
    }
    EXPECT_FALSE(menu.pager->canNext);
    const char* const back[] = {"0000010", "0000100", "0001000", "0010000", "0100000", "1000000", "1000000"};
    for (const char* pages : back)
    {
        LevelPager_PreviousPage(menu.pager, nullptr);
        EXPECT_EQ(pages, ActivePages(menu));
        ExpectGuardsMatchButtons(menu);
    }
    EXPECT_FALSE(menu.pager->canPrevious);
    // Six turns forward and six back.
    EXPECT_EQ(12u, CountOf(TakeSaid(), "audio: one-shot 'swipe' on 'Effects'")) << "the two ignored steps play nothing";
}

TEST_F(LevelSelect, AButtonScalesOnThePressAndLoadsItsLevelOnTheRelease)
{
    Menu menu = OpenedMenu(8);
    // Level 5, which is open because best 8 unlocks the levels up to 9.
    LevelButton* five = menu.buttons[4];
    Transform& transform = NativeOf<Korva::Component>(five)->GetGameObject().GetTransform();
    LevelButton_OnPress(five, nullptr);
    EXPECT_TRUE(Near(Vector3f(0.25f, 0.25f, 1.0f), transform.GetLocalScale()));
    LevelButton_OnRelease(five, nullptr);
    EXPECT_TRUE(Near(Vector3f(0.4f, 0.4f, 1.0f), transform.GetLocalScale()));
    // The whole record is compared, so press and release together make this one sound and no
    // other.
    EXPECT_EQ(std::vector<std::string>{"audio: one-shot 'click' on 'Effects'"}, TakeSaid());
    // No frame runs between the release and this check, so the load is asked for at once, unlike
    // Play on the title, which waits.
    EXPECT_EQ(std::vector<std::string>{"Level5"}, s_LevelsLoads);

    // A name that is no number fails the Start and keeps the default look.
    GameObject& odd = NewObject("Bonus");
    // The object has the parts a normal button has, so the name is the only thing that can fail
    // its Start.
    AddComponentToGameObject(odd, BoxCollider2D::GetClassRecordStatic().classID);
    AddComponentToGameObject(odd, SpriteRenderer::GetClassRecordStatic().classID);
    s_GameExceptions.clear();
    NewScript<LevelButton>("LevelButton", &odd);
    Frame();
    EXPECT_EQ(std::vector<std::string>{"FormatException"}, s_GameExceptions);
    // The exception comes before the lock is applied, so the collider stays enabled and the colour
    // white.
    EXPECT_TRUE(Part<BoxCollider2D>(odd).GetEnabled());
    EXPECT_EQ(1.0f, m_Sprites.SpriteRendererGetColor(Part<SpriteRenderer>(odd)).g);
}

TEST_F(LevelSelect, NameLevelsNamesEachChildAndItsTextByLevelUntilTheChildrenRunOut)
{
    GameObject& grid = NewObject("Grid");
    auto* levels = NewScript<LevelGrid>("LevelGrid", &grid);
    std::vector<GameObject*> children;
    std::vector<Object*> labels;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& child = NewObject("Button");
        // The children are attached one after another, and their order under the grid decides
        // which level each one gets. The label sits one step deeper, where the text is looked for.
        child.GetTransform().SetParent(&grid.GetTransform());
        GameObject& label = NewObject("Label");
        label.GetTransform().SetParent(&child.GetTransform());
        labels.push_back(AddComponentToGameObject(label, TextRenderingPrivate::TextMesh::GetClassRecordStatic().classID));
        children.push_back(&child);
    }
    levels->firstLevel = 9;
    levels->count = 3;
    LevelGrid_NameLevels(levels, nullptr);
    // The second run uses other numbers, so the final check can tell its names from those of the
    // first, 9 to 11.
    levels->firstLevel = 17;
    levels->count = 4;
    // Any exception is accepted here. The loop below then shows that the run had already renamed
    // the three existing children to 17, 18 and 19 before it failed on the fourth.
    EXPECT_NE("", RaisedBy([&] { LevelGrid_NameLevels(levels, nullptr); }).className) << "the fourth child is missing";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(std::to_string(17 + i), children[i]->GetName());
        EXPECT_EQ(std::to_string(17 + i), m_Texts.shown[labels[i]->GetInstanceID()]);
    }
}

// ---- The quick-launch receiver through the native send-message queue ----------------------

TEST_F(GameLevels, TheReceiverLogsOnTheTitleAndElsewhereLoadsTheLevelAfterTheBestWhileOneIsLeft)
{
    struct Row
    {
        const char* scene;
        int32_t best; // -1 for no progress
        std::vector<std::string> logged;
        std::vector<std::string> loads;
        const char* raised;
    };
    // The title scene gets a second log line and no load. Elsewhere the level is the best plus
    // one, so 55 still gives Level56. At 56 nothing is loaded, which differs from Play on the
    // title, where the same best leads to the menu. Without progress the first line is logged
    // before the exception.
    const Row rows[] = {
        {"Title", 12, {"Quick launch: My Msg", "Quick launch on the title scene: Title"}, {}, ""},
        {"Level4", 12, {"Quick launch: My Msg"}, {"Level13"}, ""},
        {"Menu", 55, {"Quick launch: My Msg"}, {"Level56"}, ""},
        {"Level56", 56, {"Quick launch: My Msg"}, {}, ""},
        {"Level2", -1, {"Quick launch: My Msg"}, {}, "NullReferenceException"},
    };
    // One receiver serves all the rows, so each row has to reset the scene name, the progress, the
    // logs, the exceptions and the loads itself.
    GameObject& receiver = NewObject("QuickLaunch");
    NewScript<QuickLaunchReceiver>("QuickLaunchReceiver", &receiver);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.scene);
        s_LevelsSceneName = row.scene;
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
        if (row.best >= 0)
            NewProgress(row.best);
        TakeLogged();
        s_GameExceptions.clear();
        s_LevelsLoads.clear();
        QueueNativeSendMessage("QuickLaunch", "_QuickLaunchLevel", "My Msg");
        // Queuing must not call the script by itself; taking the log here also leaves only the
        // delivery's lines for the next check.
        EXPECT_TRUE(TakeLogged().empty()) << "nothing before the frame's delivery";
        DeliverNativeSendMessages();
        std::vector<std::string> logged = TakeLogged();
        // The exception's own entry follows the receiver's.
        if (!std::string(row.raised).empty() && logged.size() > row.logged.size())
            logged.resize(row.logged.size());
        EXPECT_EQ(row.logged, logged);
        EXPECT_EQ(row.loads, s_LevelsLoads);
        EXPECT_EQ(std::string(row.raised).empty() ? std::vector<std::string>{} : std::vector<std::string>{row.raised}, s_GameExceptions);
        // The message is gone even when the receiver raised, so a failing call is not tried again.
        EXPECT_EQ(0u, GetQueuedNativeSendMessageCount());
    }
}

TEST_F(GameLevels, AChosenActionReachesTheReceiverInTheFramesDelivery)
{
    GameObject& receiver = NewObject("QuickLaunch");
    NewScript<QuickLaunchReceiver>("QuickLaunchReceiver", &receiver);
    NewProgress(12);
    TakeLogged();
    // Shaped like the item that createDynamicShortcutItems installs: the same type and no
    // subtitle, without which the action would be refused.
    UIKitShortcutItem item;
    item.type = "com.tolvard.Lumora.activeLevel";
    item.localizedTitle = "Level 13";
    item.iconType = 1;
    EXPECT_TRUE(GameQuickAction::performActionForShortcutItem(item));
    // The title appears only in this log line. The level loaded at the end comes from the
    // progress, where best 12 gives Level13, and not from the title's text.
    EXPECT_EQ(std::vector<std::string>{"A shortcut item was pressed. It was Level 13."}, TakeLogged());
    // The press has passed through the plug-in and the hook set in SetUp, and now waits as one
    // message; nothing has reached the script yet.
    EXPECT_EQ(1u, GetQueuedNativeSendMessageCount());
    DeliverNativeSendMessages();
    EXPECT_EQ(std::vector<std::string>{"Quick launch: My Msg"}, TakeLogged());
    EXPECT_EQ(std::vector<std::string>{"Level13"}, s_LevelsLoads);
}

TEST_F(GameLevels, AMissingObjectOrReceiverIsReportedWithItsTextAndTheRequestDropped)
{
    struct Row
    {
        const char* name;
        std::function<void()> scene;
        const char* printed;
    };
    // The lookup passes over inactive objects, so the second row prints the same text as a missing
    // one. In the third the object is found, but its only script has no method of that name, hence
    // the other message.
    const Row rows[] = {
        {"no such object", [] {}, "SendMessage: object QuickLaunch not found!\n"},
        {"an inactive object",
         [this]
         {
             GameObject& hidden = NewObject("QuickLaunch");
             NewScript<QuickLaunchReceiver>("QuickLaunchReceiver", &hidden);
             hidden.SetActive(false);
         },
         "SendMessage: object QuickLaunch not found!\n"},
        {"no receiver", [this] { NewScript<GameSounds>("GameSounds", &NewObject("QuickLaunch")); },
         "SendMessage: object QuickLaunch does not have receiver for function _QuickLaunchLevel!\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.scene();
        s_LevelsLoads.clear();
        QueueNativeSendMessage("QuickLaunch", "_QuickLaunchLevel", "My Msg");
        // Created after the message is queued and alive until the end of the row, so it gathers
        // the lines of both deliveries.
        LogCapture capture;
        DeliverNativeSendMessages();
        EXPECT_EQ(std::vector<std::string>{row.printed}, LogCapture::Messages());
        EXPECT_TRUE(s_LevelsLoads.empty());
        EXPECT_EQ(0u, GetQueuedNativeSendMessageCount());
        DeliverNativeSendMessages();
        // The capture still holds the first line, so a count of one means that the second delivery
        // printed nothing.
        EXPECT_EQ(1u, LogCapture::Messages().size()) << "dropped";
        // The object must go before the next row, whose lookup by name would otherwise find it.
        // The list is not shortened here, so IDs of destroyed objects remain in it and are passed
        // over as null.
        for (InstanceID id : m_Objects)
        {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && std::string(object->GetName()) == "QuickLaunch")
                DestroyObjectHighLevel(object);
        }
    }
}
