// The game's level flow (the piece, the level manager, the result panel, the
// pickup's fade, the banner) and its presentation components (Converted/Game)
// in frames of 0.02 s as the engine runs them: delayed calls on the behaviour
// environment's clock, a time manager stepped with it, the 2D fake's step
// after the fixed updates, taps through the input manager and the GUI
// module's passes, over the player's fakes of audio, analytics, Game Center,
// cameras and 2D physics. The active scene is one the test names (the scene
// manager's handle lookup seen through --wrap), and the scene loads the
// scripts ask for are recorded through --wrap instead of run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Game/Tests/GameScriptsTestSupport.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ServiceFakes/FakeGUIModule.h"

namespace
{
// The scenes the test made active, by handle.
std::vector<KorvaScene*> s_LevelScenes;

// A scene load the scripts asked for.
struct AskedLoad
{
    std::string name;
    SceneLoadMode mode;
    // True for a load that must finish in the next frame, which Loads prints as LoadScene. False
    // is printed as LoadSceneAsync.
    bool nextFrame;

    bool operator==(const AskedLoad&) const = default;
};
std::vector<AskedLoad> s_AskedLoads;
} // namespace

// The linker's --wrap sends calls of the symbol to __wrap_ and keeps the engine's own function
// under __real_. The mangled name spells out the parameter types, so a change to the member's
// signature has to be carried over here, and the object itself arrives as the first parameter.
extern "C" KorvaScene* __real__ZNK19RuntimeSceneManager16GetSceneByHandleEi(const RuntimeSceneManager* self, SceneHandle handle);
extern "C" KorvaScene* __wrap__ZNK19RuntimeSceneManager16GetSceneByHandleEi(const RuntimeSceneManager* self, SceneHandle handle)
{
    // The test's own scenes are searched first; any other handle goes to the real lookup, so
    // scenes the engine made are still found.
    for (KorvaScene* scene : s_LevelScenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return __real__ZNK19RuntimeSceneManager16GetSceneByHandleEi(self, handle);
}

// Nothing is loaded: the request is noted and the script gets a null operation back. No __real_
// function is declared, because the real load is not wanted in any of these tests.
extern "C" LoadSceneOperation* __wrap__ZN19RuntimeSceneManager14LoadSceneAsyncESt17basic_string_viewIcSt11char_traitsIcEEi13SceneLoadModeb(
    RuntimeSceneManager*, std::string_view name, int32_t, SceneLoadMode mode, bool mustCompleteNextFrame)
{
    s_AskedLoads.push_back({std::string(name), mode, mustCompleteNextFrame});
    return nullptr;
}

namespace
{
using game_testing::GameClass;
using game_testing::ManagedString;
using game_testing::NativeOf;
using game_testing::RaisedBy;
using game_testing::StaticsOf;
using game_testing::Utf8;
using game_testing::WrapperAs;
using Vec3 = KorvaEngine_Vector3;

constexpr uint16_t kPickupTag = 20000;
constexpr uint16_t kObstacleTag = 20001;
// Tolerance for positions, angles and scales that have passed through float arithmetic over many
// frames.
constexpr float kNear = 1e-4f;

// Game objects of a level scene as the Levels bundle lays them out.
struct Level
{
    PlayerController* piece = nullptr;
    GameObject* pieceObject = nullptr;
    LevelManager* manager = nullptr;
    ResultPanels* panels = nullptr;
    GameObject* hud = nullptr;
    GameObject* end = nullptr;
    GameObject* panel = nullptr;
    // The active pickups come first and the inactive ones last. The trigger table relies on that
    // order when it takes an uncounted pickup from the back.
    std::vector<GameObject*> pickups;
    GameObject* wall = nullptr;
};

// The managers and pages a level's scripts reach, on top of the game scripts'
// fixture: a 640 x 1136 screen, the input and time managers, the tags, the 2D
// fake, the camera page and a scene manager whose active scene
// is the last one Enter named.
class LevelScripts : public game_testing::GameScriptsTest
{
protected:
    void SetUp() override
    {
        GameScriptsTest::SetUp();
        UserDefaults::SetStorageFolder(game_testing::Documents().Path().c_str());
        // The fake audio runs on the same clock as the frames, so a one-shot ends, and its source
        // becomes free, as Frame advances the time.
        m_Audio.SetClock([this] { return m_Seconds.GetTimeSinceStartup(); });
        // The screen manager, like the 2D manager and world below, may already exist in the
        // process. The m_Made flags note what this test created, and TearDown removes just that.
        if (GetScreenManagerPtr() == nullptr)
        {
            CreateScreenManager();
            m_MadeScreen = true;
        }
        GetScreenManager().RequestResolution(640, 1136);
        // A requested resolution only waits until it is applied, so both calls are needed before a
        // script can see 640 x 1136.
        GetScreenManager().ApplyPendingResolutionRequest();
        m_Input = NewTestObject<InputManager>();
        m_Input->ResetToDefaults();
        SetGameManagerInTable(InputManager::kManagerTableIndex, m_Input);
        m_Time.ResetToDefaults();
        SetGlobalTimeManager(&m_Time);
        m_Time.Update();
        // Registered once: tag names stay known after a test, so a later test finds "Pickup" and
        // skips both calls.
        if (GetTagManager().StringToTag("Pickup") < 0)
        {
            GetTagManager().RegisterDefaultTag(kPickupTag, "Pickup");
            GetTagManager().RegisterDefaultTag(kObstacleTag, "Obstacle");
        }
        // The 2D world as the engine starts it: the manager, then the world.
        if (GetPhysics2DManagerPtr() == nullptr)
        {
            SetPhysics2DManager(&m_Physics);
            m_MadePhysics = true;
        }
        if (GetPhysics2DState() == nullptr)
        {
            InitializePhysics2D();
            m_MadeWorld = true;
        }
        SetIPhysics2D(GetPhysics2DManagerPtr());
        SetCameraServices(&GetCameraPage());
        SetMeshServices(&GetRendererPage());
        CreateRuntimeSceneManager();
        s_AskedLoads.clear();
        // Tweens an earlier test left end in the first frames, their targets gone.
        TweenKit_Tweens_Init({}, {true, true}, {}, nullptr);
        // A tween whose target is gone needs a frame to notice it and end. The loop stops at four
        // frames, and the check after it keeps a leftover tween from disturbing the counts and
        // timings below.
        for (int i = 0; i < 4 && TweenKit_Tweens_ActiveCount(nullptr) != 0; ++i)
            Frame();
        ASSERT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));
        TakeSaid();
        // Marks where the fixture's own objects end, so that ClearLevel destroys only what a test
        // added later.
        m_FirstLevelObject = m_Objects.size();
    }

    // The objects made since SetUp go, and the singletons are unset, as a
    // scene change leaves them.
    void ClearLevel()
    {
        for (size_t i = m_FirstLevelObject; i < m_Objects.size(); ++i)
        {
            // The list holds instance IDs, not pointers. An object the test or a script has
            // already destroyed looks up as null and is skipped.
            if (Object* object = Object::IDToPointer(m_Objects[i]))
                DestroyObjectHighLevel(object, false);
        }
        m_Objects.resize(m_FirstLevelObject);
        // With the old instances still set, the next level's scripts would find them and not take
        // their place.
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
        StaticsOf<GameSounds_StaticFields>("GameSounds")->instance = nullptr;
        StaticsOf<GameCenterManager_StaticFields>("GameCenterManager")->instance = nullptr;
        // A save left behind would load into the next row. With best 3 on disk, finishing Level3
        // again is no new best, and the expected score and analytics lines would be missing.
        std::remove(game_testing::SavePath().c_str());
        // The frame runs before the records are emptied, so that anything said or logged while the
        // old level goes does not count for the next one.
        Frame();
        TakeSaid();
        TakeLogged();
        s_AskedLoads.clear();
    }

    void TearDown() override
    {
        // The base fixture ends first, while the managers and pages it may still need are
        // standing. The rest is then taken down roughly in the reverse order of SetUp.
        GameScriptsTest::TearDown();
        for (KorvaScene* scene : s_LevelScenes)
        {
            scene->DetachRoots();
            scene->Release();
        }
        s_LevelScenes.clear();
        DestroyRuntimeSceneManager();
        SetMeshServices(nullptr);
        SetCameraServices(nullptr);
        SetIPhysics2D(nullptr);
        // The world goes before its manager, the opposite of the order in which they were made.
        if (m_MadeWorld)
            CleanupPhysics2D();
        if (m_MadePhysics)
            SetPhysics2DManager(nullptr);
        SetGlobalTimeManager(nullptr);
        // The table entry is cleared before the input manager is destroyed, so the table does not
        // point at a dead object.
        SetGameManagerInTable(InputManager::kManagerTableIndex, nullptr);
        DestroyObjectHighLevel(m_Input);
        if (m_MadeScreen)
            DestroyScreenManager();
    }

    // The scene of that name becomes the active one: being activated, so that
    // the scene manager answers it, with no scene active before.
    void Enter(const char* name)
    {
        // The scene's name is the last part of the path without its ending, so "Level3" here is
        // the name the scripts read their level number from. Each call adds a scene that stays in
        // the list until TearDown, also across ClearLevel.
        auto* scene = new KorvaScene(EngineString((std::string("Assets/Scenes/") + name + ".korva").c_str()), EngineString(), -1);
        s_LevelScenes.push_back(scene);
        GetRuntimeSceneManager().PushIntegratingScene(*scene);
    }

    // Advances the clock by 0.02 s, lets the time manager read it, runs the behaviours with the 2D
    // step after their fixed updates, and closes the input frame last so a press is new in one
    // frame only. Frame(50) is therefore one second of game time.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Seconds.Advance(0.02);
            m_Time.Update();
            behaviour_testing::RunFrame(true, [] { GetIPhysics2D().Simulate(); });
            m_Input->InputEndOfFrame();
        }
    }

    // A press of the primary pointer in the next frame, released after it.
    void Tap()
    {
        m_Input->SetKeyState(kMouseButtonKeyCode, true);
        Frame();
        m_Input->SetKeyState(kMouseButtonKeyCode, false);
    }

    // A script of the game's class on an inactive new game object: the caller
    // sets its references, then Wake makes it active, which runs Awake.
    template <class Layout> Layout* Unwoken(const char* className, const char* objectName)
    {
        GameObject& holder = NewObject(objectName);
        holder.SetActive(false);
        return NewScript<Layout>(className, &holder);
    }

    // Goes from the managed script to its native behaviour to reach the game object. References
    // the script uses in Awake must be set before this call.
    template <class Layout> static void Wake(Layout* script) { NativeOf<MonoBehaviour>(script)->GetGameObject().SetActive(true); }

    GameObject& NewBox(const char* name, uint16_t tag, Vec3 position, bool trigger, bool sprite = false)
    {
        GameObject& box = NewObject(name);
        box.SetTag(tag);
        box.GetTransform().SetPosition(Vector3f(position.x, position.y, position.z));
        auto* collider = static_cast<BoxCollider2D*>(AddComponentToGameObject(box, BoxCollider2D::GetClassRecordStatic().classID));
        collider->SetIsTrigger(trigger);
        // A square of side 0.4 reaches 0.2 to each side of its position, which decides when the
        // piece touches the wall.
        collider->SetSize(Vector2f(0.4f, 0.4f));
        if (sprite)
            AddComponentToGameObject(box, SpriteRenderer::GetClassRecordStatic().classID);
        return box;
    }

    static KorvaEngine_Collider2D* ColliderOf(GameObject& gameObject)
    {
        // The query is by the base class Collider2D, so it finds the box collider that NewBox
        // added.
        return WrapperAs<KorvaEngine_Collider2D>(*gameObject.QueryComponentByType(Collider2D::GetClassRecordStatic()));
    }

    static KorvaEngine_GameObject* Wrapped(GameObject& gameObject) { return WrapperAs<KorvaEngine_GameObject>(gameObject); }

    // A level scene of that name: the sounds, the progress with Game Center, a
    // hud, an end object shown by the last level, the result panel with its
    // child, the pickups (the inactive ones not counted) above the piece's
    // way, a wall to the left and the piece at the origin heading +x; their
    // Starts ran in one frame.
    Level NewLevel(const char* scene, int pickups, bool last = false, const char* achievement = "", int inactivePickups = 0)
    {
        // The scene comes first, because the scripts made below take the level's number from the
        // active scene's name.
        Enter(scene);
        NewSounds();
        NewProgress();
        Level level;
        level.hud = &NewObject("Hud");
        level.end = &NewObject("End");
        level.end->SetActive(false);
        level.panel = &NewObject("Panel");
        level.panel->SetActive(false);
        level.panels = Unwoken<ResultPanels>("ResultPanels", "Panels");
        // The panel reference is set between Unwoken and Wake, so that it is in place when Awake
        // runs. The manager and the piece below follow the same pattern.
        level.panels->panel = Wrapped(*level.panel);
        Wake(level.panels);
        for (int i = 0; i < pickups + inactivePickups; ++i)
        {
            const std::string name = "Pickup" + std::to_string(i);
            // Pickups stand at y = 3 from x = 2 on, while the piece runs along y = 0, so none is
            // collected unless a test sends the message itself.
            GameObject& pickup = NewBox(name.c_str(), kPickupTag, {2.0f + float(i), 3.0f, 0.0f}, true, true);
            pickup.SetActive(i < pickups);
            level.pickups.push_back(&pickup);
        }
        level.wall = &NewBox("Wall", kObstacleTag, {-3.0f, 0.0f, 0.0f}, true);
        level.manager = Unwoken<LevelManager>("LevelManager", "Level");
        level.manager->hud = Wrapped(*level.hud);
        level.manager->endObject = Wrapped(*level.end);
        level.manager->isLastLevel = last;
        level.manager->achievementId = ManagedString(achievement);
        Wake(level.manager);
        level.piece = Unwoken<PlayerController>("PlayerController", "Piece");
        level.pieceObject = &NativeOf<MonoBehaviour>(level.piece)->GetGameObject();
        auto* body = static_cast<Rigidbody2D*>(AddComponentToGameObject(*level.pieceObject, Rigidbody2D::GetClassRecordStatic().classID));
        // A kinematic body is not moved by gravity or forces, so the piece's place depends on what
        // its script does.
        body->SetBodyType(Rigidbody2D::kKinematic);
        static_cast<BoxCollider2D*>(AddComponentToGameObject(*level.pieceObject, BoxCollider2D::GetClassRecordStatic().classID))
            ->SetSize(Vector2f(0.4f, 0.4f));
        level.piece->levelManager = level.manager;
        Wake(level.piece);
        // This frame runs the Starts of the scripts woken above, and what they say is dropped, so
        // a test begins with an empty record.
        Frame();
        TakeSaid();
        return level;
    }

    static Vec3 EulerOf(GameObject& gameObject)
    {
        // Read through the managed getter, so the test sees the angles a script would see: a
        // rotation set as -90 comes back as 270.
        return KorvaEngine_Transform_get_eulerAngles(WrapperAs<KorvaEngine_Transform>(gameObject.GetTransform()), nullptr);
    }

    static Vector3f PositionOf(GameObject& gameObject) { return gameObject.GetTransform().GetPosition(); }
    static Vector3f ScaleOf(GameObject& gameObject) { return gameObject.GetTransform().GetLocalScale(); }

    // Declared before m_Time, which is built with its address. Tests move the time through this
    // clock, either with Frame or directly with Advance.
    FakeRealClock m_Seconds;
    TimeManager m_Time{&m_Seconds};
    InputManager* m_Input = nullptr;
    bool m_MadeScreen = false;
    Physics2DManager m_Physics;
    bool m_MadePhysics = false;
    bool m_MadeWorld = false;
    size_t m_FirstLevelObject = 0;
};

// Joins the loads asked for into one line and empties the list, so each call reports only what
// came since the last. A failed Level3 reads "LoadScene Level3;".
std::string Loads()
{
    std::string text;
    for (const AskedLoad& load : s_AskedLoads)
        text += (load.nextFrame ? "LoadScene " : "LoadSceneAsync ") + load.name + (load.mode == kSceneLoadSingle ? "" : " additive") + ";";
    s_AskedLoads.clear();
    return text;
}

class LevelFlow : public LevelScripts
{
};
} // namespace

// ---- The piece -----------------------------------------------------------------------------

TEST_F(LevelFlow, ALevelCountsItsActivePickupsAndTheTapTurnsThePieceFromTheAnglesTheEngineReports)
{
    Level level = NewLevel("Level3", 2, false, "", 1);
    EXPECT_EQ(60, GetTargetFrameRate());
    EXPECT_EQ(2, level.manager->pickupsRemaining) << "the inactive pickup is not counted";
    EXPECT_EQ(level.panels, level.manager->resultPanels);
    EXPECT_EQ(StaticsOf<GameSounds_StaticFields>("GameSounds")->instance, level.piece->sounds);
    EXPECT_NE(nullptr, level.piece->body);
    EXPECT_FLOAT_EQ(3.0f, level.piece->speed);

    struct Row
    {
        Vec3 before;
        float reported; // the z the engine reports before the tap
        float after;    // the z it reports after
    };
    // The turn adds 90 to the reported z, and the sum comes back reduced to one circle: 270 gives
    // 0, and 405 is read as 45 and gives 135. The second row shows that the tilt around x and y,
    // here 10 and 20, is cleared by the turn.
    const Row rows[] = {
        {{0.0f, 0.0f, 0.0f}, 0.0f, 90.0f},    {{10.0f, 20.0f, 30.0f}, 30.0f, 120.0f}, {{0.0f, 0.0f, 270.0f}, 270.0f, 0.0f},
        {{0.0f, 0.0f, -90.0f}, 270.0f, 0.0f}, {{0.0f, 0.0f, 405.0f}, 45.0f, 135.0f},
    };
    KorvaEngine_Transform* transform = WrapperAs<KorvaEngine_Transform>(level.pieceObject->GetTransform());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.before.z);
        KorvaEngine_Transform_set_eulerAngles(transform, row.before, nullptr);
        TakeSaid();
        Tap();
        // The script keeps the angle it read before turning, not the new one.
        EXPECT_NEAR(row.reported, level.piece->angle, kNear);
        const Vec3 turned = EulerOf(*level.pieceObject);
        EXPECT_NEAR(0.0f, turned.x, kNear);
        EXPECT_NEAR(0.0f, turned.y, kNear);
        EXPECT_NEAR(row.after, turned.z, kNear);
        EXPECT_EQ(std::vector<std::string>{"audio: play '' on 'Tap'"}, TakeSaid());
        // The button is up in this frame, so neither a turn nor a tap sound may follow.
        Frame();
        EXPECT_TRUE(TakeSaid().empty()) << "one turn per press";
    }

    // Each fixed step moves the piece 0.06 along its x axis, here turned to +y.
    KorvaEngine_Transform_set_eulerAngles(transform, {0.0f, 0.0f, 0.0f}, nullptr);
    level.pieceObject->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    Tap();
    const Vector3f first = PositionOf(*level.pieceObject);
    EXPECT_NEAR(0.06f, first.x, kNear) << "the tap's frame stepped before its Update turned the piece";
    // Speed 3 x 0.02 s is 0.06 a step, so ten steps after the turn give 0.6 along y while x stays
    // at 0.06.
    Frame(10);
    EXPECT_NEAR(0.06f, PositionOf(*level.pieceObject).x, kNear);
    EXPECT_NEAR(0.6f, PositionOf(*level.pieceObject).y, kNear);
}

// Trigger messages as the 2D step sends them, in the given order, and what
// the level does with them: its state at once, the sounds and reports, and
// the loads it asks for once its delays have passed.
TEST_F(LevelFlow, TheFirstOfFailAndCompletionWinsAndTheLevelsEndAsksForItsLoad)
{
    struct Row
    {
        const char* name;
        const char* scene;
        int pickups;
        bool last;
        const char* achievement;
        const char* triggers; // O an obstacle, P the next pickup, p an uncounted pickup
        bool failed;
        bool completed;
        int remaining;
        float speed;
        std::vector<std::string> said;
        const char* loads;
        bool endShown;
    };
    // Completion needs the count to reach exactly 0. With no pickups counted, an extra one takes
    // it to -1 and the level runs on. In "OP" the count does reach 0 and the completion sound
    // plays, but the fail came first, so there is no score and Level3 is loaded again. In "PO" the
    // later obstacle adds only its sound. Two obstacles ask for two reloads, and the last level
    // shows its end object instead of loading a next one.
    const Row rows[] = {
        {"a level without pickups",
         "Level3",
         0,
         false,
         "",
         "p",
         false,
         false,
         -1,
         3.0f,
         {"audio: one-shot 'pickup' on 'Effects'"},
         "",
         false},
        {"a pickup before the last",
         "Level3",
         2,
         false,
         "",
         "P",
         false,
         false,
         1,
         3.0f,
         {"audio: one-shot 'pickup' on 'Effects'"},
         "",
         false},
        {"the last pickup",
         "Level3",
         1,
         false,
         "",
         "P",
         false,
         true,
         0,
         0.0f,
         {"audio: one-shot 'complete' on 'Effects'", "gamecenter: score 3 'best_level'", "analytics: Level3_complete"},
         "LoadSceneAsync Level4;",
         false},
        {"an obstacle, then the last pickup in the same step",
         "Level3",
         1,
         false,
         "",
         "OP",
         true,
         false,
         0,
         0.0f,
         {"audio: one-shot 'fail' on 'Effects'", "analytics: Level3_fail", "audio: one-shot 'complete' on 'Effects2'"},
         "LoadScene Level3;",
         false},
        {"an obstacle after completion",
         "Level3",
         1,
         false,
         "",
         "PO",
         false,
         true,
         0,
         0.0f,
         {"audio: one-shot 'complete' on 'Effects'", "gamecenter: score 3 'best_level'", "analytics: Level3_complete",
          "audio: one-shot 'fail' on 'Effects2'"},
         "LoadSceneAsync Level4;",
         false},
        {"a second obstacle before the reload",
         "Level3",
         1,
         false,
         "",
         "OO",
         true,
         false,
         1,
         0.0f,
         {"audio: one-shot 'fail' on 'Effects'", "analytics: Level3_fail", "audio: one-shot 'fail' on 'Effects2'",
          "analytics: Level3_fail"},
         "LoadScene Level3;LoadScene Level3;",
         false},
        {"the last level",
         "Level56",
         1,
         true,
         "achievement_level_56",
         "P",
         false,
         true,
         0,
         0.0f,
         {"audio: one-shot 'complete' on 'Effects'", "gamecenter: score 56 'best_level'", "analytics: Level56_complete",
          "gamecenter: progress 'achievement_level_56' 100"},
         "",
         true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // One inactive pickup is always added, so a row with a 'p' has something to use, and the
        // check below shows that it is not counted.
        Level level = NewLevel(row.scene, row.pickups, row.last, row.achievement, 1);
        EXPECT_EQ(row.pickups, level.manager->pickupsRemaining);
        size_t next = 0;
        for (const char* trigger = row.triggers; *trigger != '\0'; ++trigger)
        {
            GameObject* other = level.wall;
            if (*trigger == 'P')
                other = level.pickups[next++];
            else if (*trigger == 'p')
                (other = level.pickups.back())->SetActive(true);
            // The message is sent by a direct call with no frame in between, so the order of two
            // contacts within one step is fixed by the row and not by the 2D engine.
            PlayerController_OnTriggerEnter2D(level.piece, ColliderOf(*other), nullptr);
        }
        EXPECT_EQ(row.failed, level.manager->failed);
        EXPECT_EQ(row.completed, level.manager->completed);
        EXPECT_EQ(row.remaining, level.manager->pickupsRemaining);
        EXPECT_FLOAT_EQ(row.speed, level.piece->speed);
        EXPECT_EQ(row.said, TakeSaid());
        // The hud is hidden at once by either end of the level, before any delay has passed.
        EXPECT_EQ(row.failed || row.completed, !level.hud->IsSelfActive());
        // The fail's 1.0 s and the completion's 1.2 s, and then some.
        Frame(70);
        EXPECT_EQ(row.loads, Loads());
        EXPECT_EQ(row.endShown, level.end->IsSelfActive());
        // Lets a waiting Game Center answer arrive while this row's objects still exist.
        m_GameCenter.DeliverGameCenterCallbacks();
        ClearLevel();
    }
}

TEST_F(LevelFlow, ATapAfterTheEndStillTurnsThePieceWhichStaysWhereItStopped)
{
    Level level = NewLevel("Level3", 1);
    PlayerController_OnTriggerEnter2D(level.piece, ColliderOf(*level.pickups[0]), nullptr);
    ASSERT_TRUE(level.manager->completed);
    const Vector3f stopped = PositionOf(*level.pieceObject);
    // Turning does not depend on the level's state. The tap still rotates the piece, but with its
    // speed at 0 the following steps leave it in place.
    Tap();
    EXPECT_NEAR(90.0f, EulerOf(*level.pieceObject).z, kNear);
    EXPECT_FLOAT_EQ(0.0f, level.piece->speed);
    Frame(5);
    EXPECT_NEAR(stopped.x, PositionOf(*level.pieceObject).x, kNear);
    EXPECT_NEAR(stopped.y, PositionOf(*level.pieceObject).y, kNear);
}

// The piece runs into the wall through the 2D step: the fail's reload; a null
// collider fails only its own message.
TEST_F(LevelFlow, ThePieceRunsIntoTheWallThroughTheStepAndANullColliderFailsOnlyItsMessage)
{
    Level level = NewLevel("Level7", 1);
    // The exception comes before the script changes anything: the speed is still 3, and the same
    // level goes on to be used for the run into the wall.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { PlayerController_OnTriggerEnter2D(level.piece, nullptr, nullptr); }).className);
    EXPECT_FLOAT_EQ(3.0f, level.piece->speed);
    // Turned to face the wall at x = -3, 0.06 a step: there within 50 steps.
    KorvaEngine_Transform_set_eulerAngles(WrapperAs<KorvaEngine_Transform>(level.pieceObject->GetTransform()), {0.0f, 0.0f, 180.0f},
                                          nullptr);
    int steps = 0;
    // The limit of 60 ends the loop with a failed check, not a hang, if the contact never comes.
    while (!level.manager->failed && steps < 60)
    {
        Frame();
        ++steps;
    }
    EXPECT_TRUE(level.manager->failed);
    // The two boxes meet when the piece's centre is near x = -2.6, which is 0.2 + 0.2 short of the
    // wall's centre. At 0.06 a step that takes about 44 steps, so a contact before 40 would be too
    // early.
    EXPECT_GE(steps, 40);
    const std::vector<std::string> said = TakeSaid();
    EXPECT_EQ((std::vector<std::string>{"audio: one-shot 'fail' on 'Effects'", "analytics: Level7_fail"}), said);
    // The reload waits 1.0 s, which is 50 frames, and one more frame lets the delayed call run.
    Frame(51);
    EXPECT_EQ("LoadScene Level7;", Loads());
}

TEST_F(LevelFlow, TheMenuButtonLoadsTheMenuThenClicks)
{
    Level level = NewLevel("Level9", 1);
    LevelManager_BackToMenu(level.manager, nullptr);
    // The menu is loaded in the same way as the next level. Only the reload after a fail uses the
    // kind that must finish in the next frame.
    EXPECT_EQ("LoadSceneAsync Menu;", Loads());
    EXPECT_EQ(std::vector<std::string>{"audio: one-shot 'click' on 'Effects'"}, TakeSaid());
}

// ---- The pickup's fade, the result panel and the banner ------------------------------------------

TEST_F(LevelFlow, ACollectedPickupShrinksAndFadesOutThenGoesAFrameAfterItsAlphaReachedZero)
{
    // Two pickups, so that collecting one does not complete the level while its fade is being
    // watched.
    Level level = NewLevel("Level3", 2);
    GameObject& pickup = *level.pickups[0];
    auto* renderer = static_cast<SpriteRenderer*>(pickup.QueryComponentByType(SpriteRenderer::GetClassRecordStatic()));
    renderer->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // The ID is kept because the pickup is destroyed further down. Looking the ID up gives null
    // then, where the pointer could no longer be used.
    const InstanceID pickupID = pickup.GetInstanceID();
    PlayerController_OnTriggerEnter2D(level.piece, ColliderOf(pickup), nullptr);
    // NewBox adds no script, so the behaviour found here is the fader that the piece's trigger
    // message added to the pickup.
    auto* faderBehaviour = static_cast<MonoBehaviour*>(pickup.QueryComponentByType(MonoBehaviour::GetClassRecordStatic()));
    ASSERT_NE(nullptr, faderBehaviour);
    auto* fader = reinterpret_cast<SpriteFader*>(faderBehaviour->GetInstance());
    EXPECT_FLOAT_EQ(0.8f, fader->duration);
    EXPECT_FLOAT_EQ(1.0f, fader->color.a) << "white until Start";

    Frame();
    // With its collider off from the first frame, the fading pickup cannot be collected a second
    // time.
    EXPECT_FALSE(static_cast<Collider2D*>(pickup.QueryComponentByType(Collider2D::GetClassRecordStatic()))->GetEnabled());
    EXPECT_FLOAT_EQ(0.5f, fader->color.g) << "the renderer's colour";
    int frames = 1;
    float previous = 1.0f;
    // Reading the renderer after each frame relies on the pickup outliving the frame in which its
    // alpha reaches 0. The limit of 60 ends the loop if the fade never finishes.
    while (renderer->GetColor().a > 0.0f && frames < 60)
    {
        Frame();
        ++frames;
        const float alpha = renderer->GetColor().a;
        EXPECT_LE(alpha, previous);
        EXPECT_FLOAT_EQ(0.25f, renderer->GetColor().b);
        previous = alpha;
    }
    // 0.8 s at 0.02 s a frame is 40 frames. The range allows for the frames lost around the start.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 42);
    ASSERT_NE(nullptr, Object::IDToPointer(pickupID)) << "still there in the frame its alpha reached 0";
    // The pickup ends at half its size in x, while its z scale stays at 1.
    EXPECT_NEAR(0.5f, ScaleOf(pickup).x, kNear);
    EXPECT_NEAR(1.0f, ScaleOf(pickup).z, kNear);
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(pickupID));

    // The iterator does not restart; disposed, it is finished.
    auto* other = NewScript<SpriteFader>("SpriteFader");
    // The iterator is taken directly and not started as a coroutine, so the test decides when it
    // is advanced.
    auto* routine = reinterpret_cast<SpriteFader_FadeOutRoutine*>(SpriteFader_FadeOut(other, nullptr));
    EXPECT_EQ("NotSupportedException", RaisedBy([&] { SpriteFader_FadeOutRoutine_Reset(routine, nullptr); }).className);
    SpriteFader_FadeOutRoutine_Dispose(routine, nullptr);
    EXPECT_FALSE(SpriteFader_FadeOutRoutine_MoveNext(routine, nullptr));
}

TEST_F(LevelFlow, ThePanelAndTheBannerRunTheirStepsOnTheirDelaysAndCompletions)
{
    Level level = NewLevel("Level3", 1);
    GameObject& extra = NewObject("Extra");
    extra.SetActive(false);
    auto* textA = NewScript<KorvaEngine_UI_Text>("Text");
    auto* banner = Unwoken<LevelTitle>("LevelTitle", "Banner");
    banner->text = textA;
    banner->extraObject = Wrapped(extra);
    Wake(banner);
    GameObject& bannerObject = NativeOf<MonoBehaviour>(banner)->GetGameObject();
    GameObject& panels = NativeOf<MonoBehaviour>(level.panels)->GetGameObject();
    Frame();
    // The number is shown with two digits, so level 3 reads "03", while levelNumber holds the
    // plain 3.
    EXPECT_EQ("03", Utf8(KorvaEngine_UI_Text_get_text(textA, nullptr)));
    EXPECT_EQ(3, banner->levelNumber);
    EXPECT_NEAR(0.0f, ScaleOf(bannerObject).x, kNear);
    TakeSaid();

    // The samples in frames after the first: (seconds) what holds by then.
    struct Sample
    {
        int frames;
        const char* what;
        std::function<bool()> holds;
    };
    // Counted from the first frame at 0.02 s each, 18 frames are 0.36 s and 22 are 0.44 s, either
    // side of the 0.4 s delay. 50 frames are 1.0 s, before the panel is due at 1.1 s, and 58 are
    // 1.16 s. The first two samples empty the record of what was said, so the second sees the
    // music line alone.
    const Sample samples[] = {
        {18, "no music before 0.4 s", [&] { return TakeSaid().empty(); }},
        {22, "the music at 0.4 s", [&] { return TakeSaid() == std::vector<std::string>{"audio: play '' on 'Music'"}; }},
        {50, "the panel hidden before its hint's end", [&] { return !level.panel->IsSelfActive(); }},
        {58, "the panel shown after 0.4 + 0.7 s",
         [&] { return level.panel->IsSelfActive() && std::fabs(ScaleOf(panels).x - 0.25f) < kNear; }},
        {48, "the banner open", [&] { return std::fabs(ScaleOf(bannerObject).x - 1.0f) < kNear && !extra.IsSelfActive(); }},
        {73, "the extra object at 1.4 s", [&] { return extra.IsSelfActive() && bannerObject.IsSelfActive(); }},
        {104, "the banner closed and inactive by 2.0 s", [&] { return !bannerObject.IsSelfActive(); }},
    };
    // Starts at 1 because the frame that ran the Starts has already been counted.
    int ran = 1;
    for (const Sample& sample : samples)
    {
        // A sample whose frame is already past runs no more frames: the one marked 48 follows 58
        // and is checked at that later moment.
        if (sample.frames > ran)
        {
            Frame(sample.frames - ran);
            ran = sample.frames;
        }
        EXPECT_TRUE(sample.holds()) << sample.what;
    }

    // The completed level's panel grows for 0.4 s (from the frame after its
    // start), then hides.
    LevelManager_LevelComplete(level.manager, nullptr);
    // 20 frames are the 0.4 s of growth and one more is the start, so the scale has gone from 0.25
    // to 0.4. The next 20 frames bring it down to 0.
    Frame(21);
    EXPECT_NEAR(0.4f, ScaleOf(panels).x, kNear);
    EXPECT_FALSE(level.panel->IsSelfActive());
    Frame(20);
    EXPECT_NEAR(0.0f, ScaleOf(panels).x, kNear);
}

TEST_F(LevelFlow, ABannerOnASceneWithoutDigitsStopsAtItsStart)
{
    Enter("Title");
    NewSounds();
    auto* banner = Unwoken<LevelTitle>("LevelTitle", "Banner");
    banner->text = NewScript<KorvaEngine_UI_Text>("Text");
    GameObject& bannerObject = NativeOf<MonoBehaviour>(banner)->GetGameObject();
    Wake(banner);
    Frame();
    // An exception in a script's Start is collected in the list and does not reach the test. The
    // name "Title" gives no level number to parse.
    EXPECT_EQ(std::vector<std::string>{"FormatException"}, s_GameExceptions);
    EXPECT_NEAR(1.0f, ScaleOf(bannerObject).x, kNear) << "the scale is set after the number";
    // 30 frames are 0.6 s, past the 0.4 s at which a banner that had started would begin the
    // music.
    Frame(30);
    EXPECT_TRUE(TakeSaid().empty()) << "no Show";
}

// ---- The presentation components -------------------------------------------------------------

namespace
{
class Presentation : public LevelScripts
{
protected:
    // An orthographic camera at (0, 0, -10) with a CameraFit of the design
    // size, woken.
    CameraFit* NewCameraFit(float width, float height, bool alignBottom = true)
    {
        auto* fit = Unwoken<CameraFit>("CameraFit", "Main");
        GameObject& main = NativeOf<MonoBehaviour>(fit)->GetGameObject();
        main.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        // The camera is added while the object is inactive and its reference is set before Wake,
        // because the fit works on it in Awake.
        auto* camera = static_cast<Camera*>(AddComponentToGameObject(main, Camera::GetClassRecordStatic().classID));
        camera->SetOrthographic(true);
        fit->camera = WrapperAs<KorvaEngine_Camera>(*camera);
        fit->designWidth = width;
        fit->designHeight = height;
        EXPECT_TRUE(fit->alignBottom) << "the default";
        fit->alignBottom = alignBottom;
        Wake(fit);
        return fit;
    }

    static float SizeOf(CameraFit* fit) { return NativeOf<Camera>(fit->camera)->GetOrthographicSize(); }
    static Vector3f CameraPosition(CameraFit* fit) { return NativeOf<MonoBehaviour>(fit)->GetGameObject().GetTransform().GetPosition(); }

    // A behaviour of the class on a new game object at that pose, woken.
    template <class Layout> Layout* NewPosed(const char* className, Vector3f position, Vector3f euler, Vector3f scale)
    {
        // The script comes back on an inactive object. Callers set their own fields, such as a
        // target or a direction, and then call Wake.
        auto* script = Unwoken<Layout>(className, className);
        Transform& transform = NativeOf<MonoBehaviour>(script)->GetGameObject().GetTransform();
        transform.SetPosition(position);
        transform.SetLocalScale(scale);
        KorvaEngine_Transform_set_eulerAngles(WrapperAs<KorvaEngine_Transform>(transform), {euler.x, euler.y, euler.z}, nullptr);
        return script;
    }

    template <class Layout> static GameObject& HolderOf(Layout* script) { return NativeOf<MonoBehaviour>(script)->GetGameObject(); }
};

// The fake GUI module's drawing lines, read back from its file.
class DrawLines
{
public:
    DrawLines() : m_File(std::tmpfile()) {}
    // A file from tmpfile is removed when it is closed. Copying is disabled because two owners
    // would close the same file twice.
    ~DrawLines() { std::fclose(m_File); }
    DrawLines(const DrawLines&) = delete;
    DrawLines& operator=(const DrawLines&) = delete;

    std::FILE* File() const { return m_File; }

    // The lines written since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        // The same stream is written by the fake module and read here. C requires a flush or a
        // seek when going from writing to reading.
        std::fflush(m_File);
        std::fseek(m_File, m_Read, SEEK_SET);
        char line[256];
        // Lines are read in pieces of at most 255 characters, and a longer one would come back as
        // two entries.
        while (std::fgets(line, sizeof(line), m_File) != nullptr)
            lines.emplace_back(line, std::strcspn(line, "\n"));
        // Reading stopped at the end of the file, so this position is where the next drawing lines
        // will begin.
        m_Read = std::ftell(m_File);
        return lines;
    }

private:
    std::FILE* m_File;
    long m_Read = 0;
};
} // namespace

TEST_F(Presentation, TheCameraFitsTheScreensWidthAndEachRefitMovesItByTheOffsetAgain)
{
    CameraFit* fit = NewCameraFit(10.0f, 16.0f);
    // The width decides the size: 10 / 640 x 1136 x 0.5 = 8.875. The offset is half the design
    // height less that, 8 - 8.875 = -0.875, and the camera moves the opposite way, up by 0.875.
    // These values are exact in binary, so exact comparison works.
    EXPECT_EQ(8.875f, SizeOf(fit));
    EXPECT_EQ(-0.875f, fit->offset);
    EXPECT_EQ(0.875f, CameraPosition(fit).y) << "up by 0.875";
    EXPECT_EQ(-10.0f, CameraPosition(fit).z);
    EXPECT_EQ(0.875f, fit->targetPosition.y);
    EXPECT_EQ(&HolderOf(fit).GetTransform(), NativeOf<Transform>(fit->cachedTransform));

    auto* layout = NewScript<OrientationLayout>("OrientationLayout");
    Frame();
    ASSERT_EQ(fit, layout->fit);
    // A refit starts from where the camera now stands, not from where it began: 0.875 + 0.875 =
    // 1.75, then 2.625.
    for (float y : {1.75f, 2.625f})
    {
        OrientationLayout_RefitCamera(layout, nullptr);
        EXPECT_EQ(8.875f, SizeOf(fit));
        EXPECT_EQ(y, CameraPosition(fit).y) << "the refit moves the camera by the offset again";
    }
    // A landscape screen: 10 / 1024 x 768 x 0.5, the camera down by 4.25.
    GetScreenManager().RequestResolution(1024, 768);
    GetScreenManager().ApplyPendingResolutionRequest();
    OrientationLayout_RefitCamera(layout, nullptr);
    EXPECT_EQ(3.75f, SizeOf(fit));
    EXPECT_EQ(4.25f, fit->offset);
    EXPECT_EQ(2.625f - 4.25f, CameraPosition(fit).y);

    // Not aligned: the target is worked out, the camera stays.
    GetScreenManager().RequestResolution(640, 1136);
    GetScreenManager().ApplyPendingResolutionRequest();
    CameraFit* still = NewCameraFit(10.0f, 16.0f, false);
    EXPECT_EQ(8.875f, SizeOf(still));
    // Without the alignment the size is still fitted, and only the move to the target is left out.
    EXPECT_EQ(0.0f, CameraPosition(still).y);
    EXPECT_EQ(0.875f, still->targetPosition.y);

    // A fit that is gone is not refitted; one without a camera fails its Awake.
    DestroyObjectHighLevel(&HolderOf(fit));
    DestroyObjectHighLevel(&HolderOf(still));
    // The layout still holds its reference although the fit's object has been destroyed. An empty
    // class name means that nothing was raised.
    EXPECT_EQ("", RaisedBy([&] { OrientationLayout_RefitCamera(layout, nullptr); }).className);
    auto* blind = Unwoken<CameraFit>("CameraFit", "Blind");
    s_GameExceptions.clear();
    Wake(blind);
    EXPECT_EQ(std::vector<std::string>{"NullReferenceException"}, s_GameExceptions);
}

TEST_F(Presentation, TheLayoutShowsTheSetOfTheOrientationAndTheToggleAsksForTheOther)
{
    NewSounds();
    GameObject& portrait = NewObject("Portrait");
    GameObject& landscape = NewObject("Landscape");
    struct Row
    {
        int32_t orientation;
        bool switchSets;
        const char* shown; // portrait, landscape; both start shown
        int32_t toggled;
    };
    // Orientation 3 shows the landscape set and toggles to 1; 1 shows the portrait set and toggles
    // to 3. The values 0 and 4 change neither the sets nor the orientation. With switchSets off
    // both sets stay shown, yet the toggle still goes from 3 to 1.
    const Row rows[] = {
        {3, true, "01", 1}, {1, true, "10", 3}, {0, true, "11", 0}, {4, true, "11", 4}, {3, false, "11", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.orientation);
        // Both sets are shown again, since an earlier row may have hidden one of them.
        portrait.SetActive(true);
        landscape.SetActive(true);
        m_Preferences.orientation = row.orientation;
        auto* layout = Unwoken<OrientationLayout>("OrientationLayout", "Layout");
        layout->switchSets = row.switchSets;
        layout->portraitSet = Wrapped(portrait);
        layout->landscapeSet = Wrapped(landscape);
        Wake(layout);
        Frame();
        EXPECT_EQ(row.shown, std::string(portrait.IsSelfActive() ? "1" : "0") + (landscape.IsSelfActive() ? "1" : "0"));
        EXPECT_EQ(nullptr, layout->fit) << "no CameraFit in the scene";
        TakeSaid();
        auto* toggle = NewScript<OrientationToggle>("OrientationToggle");
        OrientationToggle_Toggle(toggle, nullptr);
        EXPECT_EQ(row.toggled, m_Preferences.orientation);
        EXPECT_EQ(std::vector<std::string>{"audio: one-shot 'click' on 'Effects'"}, TakeSaid());
        // A second is enough for the click to end. Otherwise the next row's click would find the
        // first source busy and go to 'Effects2'.
        m_Seconds.Advance(1.0);
    }
}

TEST_F(Presentation, TheGameCenterButtonClicksThenShowsTheAchievementsOrFailsWithoutAManager)
{
    NewSounds();
    auto* layout = NewScript<OrientationLayout>("OrientationLayout");
    TakeSaid();
    // No progress has been made yet, so there is no Game Center manager for the button to use.
    // NewProgress then supplies one, and the same call succeeds.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { OrientationLayout_OnGameCenterButton(layout, nullptr); }).className);
    EXPECT_EQ(std::vector<std::string>{"audio: one-shot 'click' on 'Effects'"}, TakeSaid()) << "the click comes first";
    NewProgress();
    TakeSaid();
    m_Seconds.Advance(1.0);
    OrientationLayout_OnGameCenterButton(layout, nullptr);
    EXPECT_EQ((std::vector<std::string>{"audio: one-shot 'click' on 'Effects'", "gamecenter: show achievements"}), TakeSaid());
}

TEST_F(Presentation, AFollowerTakesItsTargetsPlaceEachFrame)
{
    GameObject& target = NewObject("Target");
    auto* follower = NewPosed<TargetFollower>("TargetFollower", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    follower->target = WrapperAs<KorvaEngine_Transform>(target.GetTransform());
    Wake(follower);
    // Two different poses, so that a follower which copied its target only once would fail on the
    // second. The rotation is followed as well as the position, at 45 and then 90 degrees.
    for (float step : {1.0f, 2.0f})
    {
        target.GetTransform().SetPosition(Vector3f(step, 2.0f * step, 3.0f));
        KorvaEngine_Transform_set_eulerAngles(WrapperAs<KorvaEngine_Transform>(target.GetTransform()), {0.0f, 0.0f, 45.0f * step}, nullptr);
        Frame();
        EXPECT_NEAR(step, PositionOf(HolderOf(follower)).x, kNear);
        EXPECT_NEAR(2.0f * step, PositionOf(HolderOf(follower)).y, kNear);
        EXPECT_NEAR(45.0f * step, EulerOf(HolderOf(follower)).z, kNear);
    }
    follower->target = nullptr;
    s_GameExceptions.clear();
    // The missing target raises in the frame's own call, and the exception is collected, not
    // thrown into the test.
    Frame();
    EXPECT_EQ(std::vector<std::string>{"NullReferenceException"}, s_GameExceptions);
}

// The rotator's angles at its steps (2 s after Start, then every 3.5 s), and
// its turn the short way: the first 0.25 s of the 0.5 s tween turns half.
TEST_F(Presentation, ARotatorStepsItsAngleAndTurnsTheShortWay)
{
    struct Row
    {
        float start;
        bool positive;
        float first;
        float second;
        // The reported z part of the way into the first turn lies between
        // these, on the short way round.
        float low;
        float high;
    };
    // The stored angle is not brought back into 0..360 after a step: 270 + 90 stays 360 and 0 - 90
    // stays -90, while 90 - 90 is held as 360. After 360 the next positive step gives 90. The last
    // two columns bound the reported z during the first turn, so 0 to -90 is seen between 270 and
    // 360.
    const Row rows[] = {
        {270.0f, true, 360.0f, 90.0f, 270.0f, 360.0f},
        {0.0f, true, 90.0f, 180.0f, 0.0f, 90.0f},
        {90.0f, false, 360.0f, 270.0f, 0.0f, 90.0f},
        {0.0f, false, -90.0f, -180.0f, 270.0f, 360.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.start) + (row.positive ? " +" : " -"));
        auto* rotator = NewPosed<Rotator>("Rotator", {0, 0, 0}, {0, 0, row.start}, {1, 1, 1});
        rotator->positiveTurn = row.positive;
        Wake(rotator);
        Frame();
        EXPECT_NEAR(std::fmod(row.start + 360.0f, 360.0f), rotator->angle, kNear);
        // 98 frames have run by now, 1.96 s, just before the first step is due. Four more make
        // 2.04 s and the step has happened.
        Frame(97);
        EXPECT_NEAR(std::fmod(row.start + 360.0f, 360.0f), rotator->angle, kNear) << "no step before 2 s";
        Frame(4);
        EXPECT_EQ(row.first, rotator->angle);
        Frame(12);
        const float turning = EulerOf(HolderOf(rotator)).z;
        // The margin of 10 degrees shows that the turn is really under way, neither still at its
        // start nor already at its end, and on the short side of the circle.
        EXPECT_GT(turning, row.low + 10.0f);
        EXPECT_LT(turning, row.high - 10.0f);
        Frame(40);
        EXPECT_NEAR(std::fmod(row.first + 720.0f, 360.0f), std::fmod(EulerOf(HolderOf(rotator)).z + 360.0f, 360.0f), kNear);
        // This brings the count to 280 frames, 5.6 s, just after the second step at 2 + 3.5 = 5.5
        // s.
        Frame(126);
        EXPECT_EQ(row.second, rotator->angle);
        DestroyObjectHighLevel(&HolderOf(rotator));
    }
}

TEST_F(Presentation, APulseShrinksAndGrowsOnItsDelaysAndAPopInGrowsFromNothing)
{
    struct Sample
    {
        int frames; // since Start
        float scale;
    };
    struct Row
    {
        bool startSmall;
        std::vector<Sample> samples;
    };
    // Shrink at 2 s (done 0.5 s later), Grow 3.5 s after that; starting small,
    // the other way round.
    const Row rows[] = {
        {false, {{1, 2.0f}, {99, 2.0f}, {130, 1.0f}, {274, 1.0f}, {305, 2.0f}}},
        {true, {{1, 1.0f}, {99, 1.0f}, {130, 2.0f}, {274, 2.0f}, {305, 1.0f}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.startSmall);
        auto* pulse = NewPosed<Pulse>("Pulse", {0, 0, 0}, {0, 0, 0}, {2, 2, 2});
        pulse->startSmall = row.startSmall;
        Wake(pulse);
        int ran = 0;
        for (const Sample& sample : row.samples)
        {
            Frame(sample.frames - ran);
            ran = sample.frames;
            EXPECT_NEAR(sample.scale, ScaleOf(HolderOf(pulse)).x, kNear) << sample.frames;
            EXPECT_NEAR(sample.scale, ScaleOf(HolderOf(pulse)).z, kNear) << sample.frames;
        }
        EXPECT_EQ(2.0f, pulse->normalScale.y);
        EXPECT_EQ(1.0f, pulse->smallScale.y);
        DestroyObjectHighLevel(&HolderOf(pulse));
    }

    // Three different scale values show which one is used: x and y both grow to the initial x of
    // 3, not y to its own 2, and z ends at 1, not 5.
    auto* pop = NewPosed<PopInEffect>("PopInEffect", {0, 0, 0}, {0, 0, 0}, {3, 2, 5});
    Wake(pop);
    Frame();
    EXPECT_EQ(3.0f, pop->initialScaleX);
    EXPECT_NEAR(0.0f, ScaleOf(HolderOf(pop)).y, kNear);
    Frame(31);
    EXPECT_NEAR(3.0f, ScaleOf(HolderOf(pop)).y, kNear);
    EXPECT_NEAR(1.0f, ScaleOf(HolderOf(pop)).z, kNear);
}

// Both floating tweens move by (-2, 2, 0) from where they start, there and
// back for ever; the logo's sequence plays its 2 s four times, there and back.
TEST_F(Presentation, TheFloatingPairMovesThereAndBackAndTheLogosSequenceEndsAfterFourLoops)
{
    GameObject& first = NewObject("First");
    GameObject& second = NewObject("Second");
    first.GetTransform().SetPosition(Vector3f(1.0f, 1.0f, 0.0f));
    second.GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    auto* floating = Unwoken<FloatingMotion>("FloatingMotion", "Floating");
    floating->first = WrapperAs<KorvaEngine_Transform>(first.GetTransform());
    floating->second = WrapperAs<KorvaEngine_Transform>(second.GetTransform());
    Wake(floating);
    Frame();
    auto* kit = tarvic::codegen::StaticFieldsOf<TweenKit_Tweens_StaticFields>(GameClass("TweenKit", "Tweens"));
    EXPECT_FALSE(kit->s_SafeModeOff);
    EXPECT_FALSE(kit->s_Recycle);
    EXPECT_EQ(2, kit->s_LogBehaviour);
    struct Sample
    {
        int frames;
        Vector3f first;
        Vector3f second;
    };
    // One way takes 1 s. With the first frame spent on the start, 26 frames are 0.5 s and half the
    // distance, (-1, 1). 51 frames are the whole (-2, 2), 101 are back at the start, and 151 are
    // out again.
    const Sample samples[] = {
        {26, {0.0f, 2.0f, 0.0f}, {4.0f, 1.0f, 0.0f}},
        {51, {-1.0f, 3.0f, 0.0f}, {3.0f, 2.0f, 0.0f}},
        {101, {1.0f, 1.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},
        {151, {-1.0f, 3.0f, 0.0f}, {3.0f, 2.0f, 0.0f}},
    };
    int ran = 1;
    for (const Sample& sample : samples)
    {
        Frame(sample.frames - ran);
        ran = sample.frames;
        SCOPED_TRACE(sample.frames);
        EXPECT_NEAR(sample.first.x, PositionOf(first).x, 1e-3f);
        EXPECT_NEAR(sample.first.y, PositionOf(first).y, 1e-3f);
        EXPECT_NEAR(sample.second.x, PositionOf(second).x, 1e-3f);
        EXPECT_NEAR(sample.second.y, PositionOf(second).y, 1e-3f);
    }
    // The pair's tweens never end by themselves, so the script and its targets are destroyed and
    // two frames let the tweens go. The logo's part below counts active tweens and needs to begin
    // from 0.
    DestroyObjectHighLevel(&HolderOf(floating));
    DestroyObjectHighLevel(&first);
    DestroyObjectHighLevel(&second);
    Frame(2);
    ASSERT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr));

    GameObject& target = NewObject("Logo");
    auto* logo = Unwoken<LogoSequence>("LogoSequence", "Sequence");
    logo->target = WrapperAs<KorvaEngine_Transform>(target.GetTransform());
    Wake(logo);
    Frame();
    // The sequence counts as one active tween, whatever it moves, scales and turns.
    EXPECT_EQ(1, TweenKit_Tweens_ActiveCount(nullptr));
    Frame(100);
    EXPECT_NEAR(4.0f, PositionOf(target).x, 1e-3f);
    EXPECT_NEAR(2.0f, PositionOf(target).y, 1e-3f);
    EXPECT_NEAR(0.2f, ScaleOf(target).y, 1e-3f);
    EXPECT_NEAR(135.0f, EulerOf(target).y, 1e-2f);
    Frame(100);
    EXPECT_NEAR(0.0f, PositionOf(target).x, 1e-3f) << "the second loop plays backwards";
    EXPECT_NEAR(1.0f, ScaleOf(target).y, 1e-3f);
    // 399 frames after the start are 7.98 s, just short of four loops of 2 s, and the two that
    // follow pass the end. The fourth loop runs backwards, so the logo finishes where it began.
    Frame(199);
    EXPECT_EQ(1, TweenKit_Tweens_ActiveCount(nullptr));
    Frame(2);
    EXPECT_EQ(0, TweenKit_Tweens_ActiveCount(nullptr)) << "four loops of 2 s";
    EXPECT_NEAR(0.0f, PositionOf(target).y, 1e-3f);
}

// The fader through the fake GUI module: a layout and a repaint pass each
// frame, each moving alpha by 0.2 x 0.02, only the repaint drawing.
TEST_F(Presentation, AFadeOutStopsDrawingAtZeroAndAFadeInNeverDisablesItself)
{
    // Declared before the GUI module, which writes to its file, so the file is closed only after
    // the module is gone.
    DrawLines drawn;
    FakeGUIModule gui;
    gui.output = drawn.File();
    gui.Install();
    struct Row
    {
        const char* name;
        float alpha;
        float direction;
        int frames;
        float finalAlpha;
        bool enabled;
        size_t draws;
        const char* firstDraw; // two steps of 0.004 before it
        const char* lastDraw;
    };
    // Two passes change alpha by 0.008 a frame. From 1.0 the fade reaches 0 after 125 frames, and
    // the fader disables itself, so 5 of the 130 draw nothing. The first draw has 0.992 x 255 =
    // 252.96, written as 252. Fading in from 0.5, the first is 0.508 x 255, written as 129; alpha
    // is held at 1 from frame 63 on, and the drawing continues for all 70.
    const Row rows[] = {
        {"fading out", 1.0f, -1.0f, 130, 0.0f, false, 125, "draw (0, 0, 640, 1136) (0, 0, 1, 1) (0, 0, 0, 252)",
         "draw (0, 0, 640, 1136) (0, 0, 1, 1) (0, 0, 0, 0)"},
        {"fading in", 0.5f, 1.0f, 70, 1.0f, true, 70, "draw (0, 0, 640, 1136) (0, 0, 1, 1) (0, 0, 0, 129)",
         "draw (0, 0, 640, 1136) (0, 0, 1, 1) (0, 0, 0, 255)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* fader = Unwoken<ScreenFader>("ScreenFader", "Fader");
        // The defaults are read before Wake and before the row replaces alpha and direction, so
        // these checks see what the constructor set.
        EXPECT_FLOAT_EQ(0.2f, fader->fadeSpeed);
        EXPECT_FLOAT_EQ(-1000.0f, fader->drawDepth);
        EXPECT_FLOAT_EQ(1.0f, fader->alpha);
        EXPECT_FLOAT_EQ(-1.0f, fader->fadeDirection);
        fader->texture = WrapperAs<KorvaEngine_Texture2D>(*GetTextureServices().GetWhiteTexture());
        fader->alpha = row.alpha;
        fader->fadeDirection = row.direction;
        Wake(fader);
        for (int i = 0; i < row.frames; ++i)
        {
            Frame();
            gui.RunFrame();
        }
        EXPECT_NEAR(row.finalAlpha, fader->alpha, 1e-6f);
        EXPECT_EQ(row.enabled, NativeOf<MonoBehaviour>(fader)->GetEnabled());
        // The fader's drawDepth has reached the GUI state, where it sets the order in which
        // scripts draw.
        EXPECT_EQ(-1000, gui.currentState.depth);
        const std::vector<std::string> lines = drawn.Take();
        // An assertion, because front and back below may not be called on an empty list.
        ASSERT_EQ(row.draws, lines.size());
        EXPECT_EQ(row.firstDraw, lines.front());
        EXPECT_EQ(row.lastDraw, lines.back());
        const InstanceID holder = HolderOf(fader).GetInstanceID();
        // The object is looked up by its ID after the next frame, because the destruction takes
        // effect only once that frame has run.
        ScreenFader_DestroySelf(fader, nullptr);
        Frame();
        EXPECT_EQ(nullptr, Object::IDToPointer(holder));
    }
    gui.Uninstall();
}
