// The engine's whole life cycle on data our data tool builds, each run in a
// fresh child process (start-up and clean-up happen once per process): the
// shell's call order, pause states and their notifications, and the order in
// which the shutdown destroys the objects.

#include "Runtime/PlayerStartup/PlayerStartup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// Each test forks a child that drives the engine while the parent only judges the child's exit
// code and captured text. Inside the child, destroy listeners, global callbacks and stub service
// providers append to file-level lists, which the body compares with expected sequences at the
// end. Those lists and the failure count need no reset between tests, as each child starts from
// the parent's untouched copy. A body returns 0 when all checks held, 1 when a check failed, and a
// higher number when a start or stop call itself refused.
struct ChildResult
{
    int exitCode = -1;
    std::string output;
};

// Runs the body in a forked child whose standard output and error are kept;
// the body's result is the child's exit code.
ChildResult RunInChild(const std::function<int()>& body)
{
    // Text still buffered at the fork would be copied into the child, whose own flush would then
    // write it into the captured output as well.
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/korva-startup-XXXXXX";
    const int fd = mkstemp(path);
    // Removing the name at once leaves the open descriptor as the only hold on the file, so
    // nothing stays in the temporary folder even if the child crashes.
    unlink(path);
    ChildResult result;
    const pid_t pid = fork();
    if (pid == 0)
    {
        // Both streams share one open file and thus one offset, so error text lands after earlier
        // standard output instead of overwriting it.
        dup2(fd, 1);
        dup2(fd, 2);
        const int code = body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the static destructors and exit handlers inherited from the test process. It
        // also skips the flushing of stdio, which is why both streams are flushed just before.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal yields 128 plus the signal number, so a segmentation fault (11)
    // gives 139 and cannot be mistaken for a code the bodies return.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The child inherited this descriptor's offset and moved it to the end by writing; without the
    // rewind the first read would return 0 and the output would stay empty.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fd);
    return result;
}

// Checks inside the child: a failed one is printed and makes the exit code 1.
int s_Failures = 0;
// A failed check does not stop the body, so one run reports every broken expectation. Code after a
// check must therefore still cope with the condition being false, as the null tests on the error
// shader do.
void Check(bool condition, const std::string& what)
{
    if (!condition)
    {
        std::printf("CHECK FAILED: %s\n", what.c_str());
        ++s_Failures;
    }
}

// Destroy events and the two bracketed markers in order of arrival; the position of a marker among
// the names is what proves the order of the teardown.
std::vector<std::string> s_Events;
void RecordTeardown(const char* step);
// The user data is the name to record. Only the pointer is registered, so it must be a literal or
// an entry of the static name table, and it is only read here despite the const_cast at the
// registrations.
void RecordDestroy(void* userData, Object*, int32_t eventType)
{
    if (eventType != kWillDestroyEvent)
        return;
    s_Events.push_back(static_cast<const char*>(userData));
    // The error shader goes into both lists: here to place it among the destroyed objects, and
    // there to show that the built-in table was still filled when it went.
    if (std::string(static_cast<const char*>(userData)) == "error shader")
        RecordTeardown("error shader");
}
void BeforeObjectsDestroyed()
{
    s_Events.push_back("<before objects>");
}
void SceneObjectsDestroyed()
{
    s_Events.push_back("<scene objects destroyed>");
}
// The graphics side of the shutdown, each step with whether the built-in
// resources were still listed then.
std::vector<std::string> s_GraphicsTeardown;
// A missing manager counts the same as an empty table, so this can still be called after the
// managers are destroyed. An entry reads, for example, "texture pool, built-ins listed, pass
// context".
void RecordTeardown(const char* step)
{
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    const bool listed = builtins != nullptr && !builtins->GetResources().empty();
    s_GraphicsTeardown.push_back(std::string(step) + (listed ? ", built-ins listed" : ", built-ins gone") +
                                 (GetDefaultPassContextPtr() != nullptr ? ", pass context" : ", no pass context"));
}
// The cameras', textures' and shaders' providers, each recording into the one list.
class TeardownCameras : public CameraServices
{
public:
    void ReleaseGlobalDeviceBuffers() override { RecordTeardown("device buffers"); }
};
class TeardownTextures : public TextureServices
{
public:
    void DestroyTemporaryRenderTexturePool() override { RecordTeardown("texture pool"); }
};

// One entry per pause notification: true for the move to the background state 2, false for the
// return to 0.
std::vector<bool> s_Pauses;
void RecordPause(bool background)
{
    s_Pauses.push_back(background);
}

// Names that outlive the objects: the listeners' user data.
const char* const kManagerNames[] = {"manager 0",  "manager 1",  "manager 2",  "manager 3",  "manager 4",  "manager 5",  "manager 6",
                                     "manager 7",  "manager 8",  "manager 9",  "manager 10", "manager 11", "manager 12", "manager 13",
                                     "manager 14", "manager 15", "manager 16", "manager 17", "manager 18", "manager 19", "manager 20",
                                     "manager 21", "manager 22", "manager 23", "manager 24", "manager 25", "manager 26", "manager 27"};

class PlayerStartupTest : public ::testing::Test
{
protected:
    // The tests count on this scene: Camera and Hero are roots and Hat is Hero's child, which
    // makes two roots, one child and three transforms. The build runs in a child too, so whatever
    // engine state it sets up ends there. A failed build is fatal here, which keeps the test body
    // from running on absent data.
    void SetUp() override
    {
        m_Bundle = m_Folder.Path() + "/bundle";
        const std::string bundle = m_Bundle;
        const ChildResult built = RunInChild(
            [&bundle]
            {
                DataDescription description;
                std::string error;
                std::string summary;
                const char text[] = "scene Assets/Scenes/Start.korva\n"
                                    "object Camera\n"
                                    "object Hero\n"
                                    "object Hat parent Hero\n";
                if (!ParseDataDescription(text, "startup.txt", description, error) ||
                    !BuildDataBundle(description, bundle, DataBuildOptions(), summary, error))
                {
                    std::printf("%s\n", error.c_str());
                    return 1;
                }
                return 0;
            });
        ASSERT_EQ(built.exitCode, 0) << built.output;
    }

    TempFolder m_Folder;
    std::string m_Bundle;
};
} // namespace

TEST_F(PlayerStartupTest, StartsInTheShellsOrderAndTearsTheWorldDownInItsOrder)
{
    const std::string bundle = m_Bundle;
    const ChildResult run = RunInChild(
        [&bundle]
        {
            // The providers live on this body's stack and are registered before the engine starts,
            // so the whole shutdown reaches them. They have to be unregistered before the body
            // returns.
            TeardownCameras cameras;
            TeardownTextures textures;
            SetCameraServices(&cameras);
            SetTextureServices(&textures);
            RuntimeInitialize();
            RuntimeInitialize();
            Check(IsRuntimeInitialized(), "initialised once");
            Check(NotifyPlayerQuit(false), "a quit before anything is loaded goes ahead");

            const std::string data = bundle + "/Data";
            // Each stage that can refuse has its own code: 2 for the engine, 6 for the device, 3
            // for graphics, 4 for the first scene and 5 for the quit; 1 is left for failed checks.
            // Returning early without cleaning up is fine, as the child exits right after.
            if (!PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()))
                return 2;
            // The device has to exist before the graphics start. This one also counts presents,
            // which the frame check below reads.
            NullGfxDevice* device = InitializeNullGfxDevice();
            if (device == nullptr)
                return 6;
            if (!PlayerInitEngineGraphics())
                return 3;
            Check(IsEngineGraphicsInitialized(), "graphics initialised");
            Check(PlayerInitEngineGraphics(), "a second graphics start changes nothing");

            // The graphics start filled the built-in table and loaded the error
            // shader from the default resources; nothing else asks for it.
            Check(GetBuiltinResourceManager().IsReady(), "the built-in table is filled");
            // The lookup needs both the class and the name; an ID of 0 is treated below as not
            // found.
            const InstanceID errorShaderID =
                GetBuiltinResourceManager().FindInstanceID(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
            Object* errorShader = Object::IDToPointer(errorShaderID);
            Check(errorShaderID != 0 && errorShader != nullptr && errorShader->IsPersistent(), "the error shader was loaded at start");
            Check(errorShader != nullptr && GetErrorShader() == errorShader, "the cache hands out the loaded shader");
            // The graphics-initialised callbacks made the default material.
            const Material* defaultMaterial = GetDefaultMaterial();
            Check(defaultMaterial != nullptr && defaultMaterial->GetHideFlags() == 61 && GetDefaultMaterial() == defaultMaterial,
                  "the default material exists once, hidden as a built-in");
            // The synchronous form has finished loading on return, so the active scene can be
            // examined on the next line without running a frame.
            if (!PlayerStartFirstScene(false))
                return 4;
            KorvaScene* scene = GetRuntimeSceneManager().GetActiveScene();
            // Only Camera and Hero count as roots; Hat hangs under Hero, so a size of 3 would mean
            // that the parent link was lost.
            Check(scene != nullptr && scene->GetPath() == "Assets/Scenes/Start.korva" && scene->GetRoots().size() == 2,
                  "the first scene is active with its two roots");
            for (int frame = 0; frame < 3; ++frame)
            {
                SetIsRenderingThisFrame(true);
                PlayerLoop();
            }
            // Three turns of the loop must give exactly 3, so neither a skipped frame nor a
            // doubled present passes.
            Check(device->GetPresentCount() == 3, "one present per frame");

            // Listeners on every game object of the scene and its transform
            // (not the renderers' hidden identity object) and on each manager.
            std::vector<Object*> objects;
            {
                // The inner block ends this array's life before the shutdown; in the outer scope
                // its memory would be released only after RuntimeCleanup.
                dynamic_array<Object*> found(MemLabel::BaseObject);
                Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
                for (Object* object : found)
                    if (object->GetHideFlags() == 0)
                        objects.push_back(object);
            }
            // These are raw pointers, good only until PlayerCleanup destroys the objects; nothing
            // reads them after that.
            for (Object* object : objects)
            {
                GameObject& gameObject = static_cast<GameObject&>(*object);
                const bool root = gameObject.QueryTransform()->GetParent() == nullptr;
                EventManager::AddEvent(gameObject, &RecordDestroy, const_cast<char*>(root ? "root" : "child"));
                EventManager::AddEvent(*gameObject.QueryTransform(), &RecordDestroy, const_cast<char*>("transform"));
            }
            std::vector<std::string> expectedManagers;
            // Walking from the last index to 0 builds the expected list in destruction order.
            // Empty table entries are skipped in the listeners and the list alike, so the later
            // comparison covers just the managers that exist.
            for (int index = ManagerContext::kManagerCount - 1; index >= 0; --index)
            {
                if (Object* manager = GetManagerByIndex(index))
                {
                    EventManager::AddEvent(*manager, &RecordDestroy, const_cast<char*>(kManagerNames[index]));
                    expectedManagers.push_back(kManagerNames[index]);
                }
            }
            // The lower bound keeps the comparison below meaningful: with an empty table, an empty
            // list of destroyed managers would match.
            Check(expectedManagers.size() > 5 && expectedManagers.back() == "manager 0", "the settings are in the table");
            if (errorShader != nullptr)
                EventManager::AddEvent(*errorShader, &RecordDestroy, const_cast<char*>("error shader"));
            GetGlobalCallbacks().beforeObjectsDestroyed.Register(&BeforeObjectsDestroyed);
            GetGlobalCallbacks().sceneObjectsDestroyed.Register(&SceneObjectsDestroyed);

            if (!PlayerCleanup(false))
                return 5;
            // Taken after PlayerCleanup but before the device goes, this last entry shows what the
            // engine shutdown alone has removed.
            RecordTeardown("shut down");
            DestroyGfxDevice();
            RuntimeCleanup();
            RuntimeCleanup();
            SetTextureServices(nullptr);
            SetCameraServices(nullptr);
            Check(!IsRuntimeInitialized(), "cleaned up once");

            // Roots first (their transforms and children with them), then the
            // rest, then the managers from the last table entry down to 0.
            const auto marker = std::find(s_Events.begin(), s_Events.end(), "<scene objects destroyed>");
            Check(!s_Events.empty() && s_Events.front() == "<before objects>", "the teardown is announced first");
            Check(marker != s_Events.end(), "the scene objects' end is announced");
            // Events before the marker are counted by kind: two roots, one child and three
            // transforms. The order among them is left open, and an object destroyed twice or only
            // after the marker changes a count.
            Check(std::count(s_Events.begin(), marker, "root") == 2 && std::count(s_Events.begin(), marker, "child") == 1 &&
                      std::count(s_Events.begin(), marker, "transform") == 3,
                  "every game object and transform before the managers");
            // A loaded built-in asset is the engine's, not a scene's: it goes
            // after the scene objects, before the managers. The built-in table
            // is emptied after the device buffers and the texture pool; the
            // default pass context lives as long and is gone at the end.
            std::vector<std::string> afterScene(marker == s_Events.end() ? s_Events.end() : marker + 1, s_Events.end());
            // The whole tail is compared, so a late scene object, a manager that was never
            // destroyed or one destroyed twice fails as surely as a wrong order.
            std::vector<std::string> expectedAfterScene = {"error shader"};
            expectedAfterScene.insert(expectedAfterScene.end(), expectedManagers.begin(), expectedManagers.end());
            Check(afterScene == expectedAfterScene, "the error shader, then the managers from the last entry down");
            const std::vector<std::string> graphicsTeardown = {
                "error shader, built-ins listed, pass context", "device buffers, built-ins listed, pass context",
                "texture pool, built-ins listed, pass context", "shut down, built-ins gone, no pass context"};
            Check(s_GraphicsTeardown == graphicsTeardown,
                  "the built-ins and the default pass context live through the pool and are gone at the end");
            // Printing both lists puts the actual order into the captured output, which the parent
            // shows when an expectation fails.
            for (const std::string& event : s_Events)
                std::printf("%s\n", event.c_str());
            for (const std::string& step : s_GraphicsTeardown)
                std::printf("%s\n", step.c_str());
            return s_Failures == 0 ? 0 : 1;
        });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The text stops at the opening bracket because the revision behind it depends on the build.
    // The next line then rejects a run whose log reports something that failed to load, even if
    // every check in the child held.
    EXPECT_NE(run.output.find("Initialize engine version: 5.5.1p1 ("), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("could not be loaded"), std::string::npos) << run.output;
}

TEST_F(PlayerStartupTest, PauseStatesMoveAndNotifyAsTheShellAsks)
{
    const std::string bundle = m_Bundle;
    const ChildResult run = RunInChild(
        [&bundle]
        {
            RuntimeInitialize();
            GetGlobalCallbacks().playerPaused.Register(&RecordPause);
            // Before the build settings are loaded nothing changes.
            SetPlayerPause(2, true);
            Check(GetPlayerPause() == 0 && s_Pauses.empty(), "no pause before the settings");

            const std::string data = bundle + "/Data";
            if (!PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()))
                return 2;
            // One call and its outcome: the state and the flag handed to SetPlayerPause, the state
            // stored afterwards, and the flags the callback is expected to receive.
            struct Step
            {
                int32_t state;
                bool notify;
                int32_t stored;
                std::vector<bool> notified;
            };
            // Each step starts from the state the one before left. Going to 1 is silent even with
            // notifications on; 2 reports true; asking for 1 while at 2 keeps 2 and reports
            // nothing; 0 then reports false. The last two steps make the same moves with
            // notifications off, so the state changes and the list stays empty.
            const Step steps[] = {
                {1, true, 1, {}},      {1, true, 1, {}},  {2, true, 2, {true}}, {1, true, 2, {}},
                {0, true, 0, {false}}, {2, false, 2, {}}, {0, false, 0, {}},
            };
            int index = 0;
            for (const Step& step : steps)
            {
                // Cleared before each call, so a step is compared with its own notifications only.
                s_Pauses.clear();
                SetPlayerPause(step.state, step.notify);
                Check(GetPlayerPause() == step.stored, "step " + std::to_string(index) + ": stored state");
                Check(s_Pauses == step.notified, "step " + std::to_string(index) + ": notifications");
                ++index;
            }

            // The quit leaves the pause state at 2 while it is decided.
            Check(PlayerCleanup(false), "a quit that no script cancels");
            // The last step stored 0, so the 2 found here can only come from the quit.
            Check(GetPlayerPause() == 2, "paused in the background at the end");
            RuntimeCleanup();
            return s_Failures == 0 ? 0 : 1;
        });
    EXPECT_EQ(run.exitCode, 0) << run.output;
}
