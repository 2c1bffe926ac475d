// The GI manager's frame step over the fixture scene without a graphics device:
// when it runs, a busy kit, the albedo queue, emission notices, the worker
// count, readiness, the synchronous mode and the module's registration.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/EngineClasses/EngineModuleList.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GI/Enlighten/GIModuleStatics.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "Runtime/LightingSettings/LightingSettingsModule.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Services/GI.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

constexpr const char* kNoDevice = "Error: Global Illumination requires a graphics device to render albedo.";

class GIManagerTest : public GIRuntimeTest
{
protected:
    void Load()
    {
        m_Manager->LoadSceneData(m_Folder.c_str());
        ASSERT_EQ(m_Manager->GetSystems().size(), 2u);
        m_Manager->SetFrameInputs(m_Sky, m_Lights.data(), m_Lights.size());
    }

    // One frame, its kit update waited for.
    void Frame()
    {
        m_Manager->Update();
        m_Manager->GetUpdateManager()->WaitForWorkersIdle();
    }
};

TEST_F(GIManagerTest, NothingRunsWithRealtimeLightmapsOffAndAlwaysOnClear)
{
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    Load();
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    kit.WaitForWorkersIdle();
    const uint64_t commands = kit.GetCommandCount();
    const uint64_t queued = m_Manager->GetMaterialQueueSize();
    m_Manager->Update();
    EXPECT_EQ(kit.GetCommandCount(), commands);
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetMaterialQueueSize(), queued);
    EXPECT_EQ(m_Manager->GetLightCount(), 0u);

    // The always-on flag runs it all the same.
    m_Manager->SetAlwaysOn(true);
    LogCapture log;
    Frame();
    EXPECT_EQ(m_Manager->GetUpdateCount(), 1u);
    EXPECT_EQ(m_Manager->GetLightCount(), 1u);
}

TEST_F(GIManagerTest, ABusyKitSkipsTheWholeFrame)
{
    Load();
    LogCapture log;
    Frame();
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    // A frame whose kit is still solving: the step adds nothing at all. The
    // solve may end before the step looks, so try until one frame saw it busy.
    bool sawBusy = false;
    for (int32_t attempt = 0; attempt < 200 && !sawBusy; ++attempt)
    {
        m_Manager->UpdateAllMaterials();
        m_Manager->QueueAlbedoUpdate(m_Scene.inputA);
        m_Lights[0].position[0] += 0.25f;
        m_Manager->SetFrameInputs(m_Sky, m_Lights.data(), m_Lights.size());
        const uint64_t updates = m_Manager->GetUpdateCount();
        const uint32_t albedo = m_Manager->GetAlbedoUpdateCount();
        const uint64_t materials = m_Manager->GetMaterialQueueSize();
        kit.Update();
        const uint64_t commands = kit.GetCommandCount();
        m_Manager->Update();
        if (m_Manager->GetUpdateCount() == updates)
        {
            sawBusy = true;
            EXPECT_EQ(kit.GetCommandCount(), commands) << "no environment, light or albedo command";
            EXPECT_EQ(m_Manager->GetMaterialQueueSize(), materials);
            EXPECT_EQ(m_Manager->GetAlbedoQueueSize(), 1u);
            EXPECT_EQ(m_Manager->GetAlbedoUpdateCount(), albedo);
        }
        kit.WaitForWorkersIdle();
        Frame();
    }
    EXPECT_TRUE(sawBusy);
}

TEST_F(GIManagerTest, AnAlbedoUpdateOfUnloadedDataFailsOnceAndEmptiesTheQueue)
{
    Load();
    LogCapture log;
    m_Manager->QueueAlbedoUpdate(MakeHash(0x9999, 0x9));
    Frame();
    EXPECT_EQ(LogCapture::Count("Failed to issue albedo update."), 1);
    EXPECT_EQ(m_Manager->GetAlbedoQueueSize(), 0u);
    Frame();
    EXPECT_EQ(LogCapture::Count("Failed to issue albedo update."), 1);
}

TEST_F(GIManagerTest, EmissionOfAnUnmappedRendererIsRefused)
{
    Load();
    EXPECT_FALSE(m_Manager->SetEmissive(nullptr, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_FALSE(m_Manager->SetEmissive(m_Settings, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_EQ(m_Manager->GetAlbedoQueueSize(), 0u);
    EXPECT_FALSE(m_Manager->UpdateMaterials(12345));
}

TEST_F(GIManagerTest, AWorkerUsageChangeRebuildsTheKitOnTheNextFrame)
{
    MakeManager(8);
    Load();
    LogCapture log;
    Frame();
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 2);
    m_Settings->SetRuntimeCPUUsage(100);
    Frame();
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 8);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    Frame();
    // Rebuilt once, not every frame: one thread group of eight was set up.
    const std::vector<std::string> lines = LogCapture::ConsoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Setting up 8 worker threads for Enlighten.\n")), 1);
}

// A scene without GI data, like the game's: its load makes no kit, and its
// frames do nothing.
TEST_F(GIManagerTest, ASceneMappingNothingMakesNoKitAndItsFramesDoNothing)
{
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(m_Manager->GetUpdateManager(), nullptr);
    m_Manager->SetFrameInputs(m_Sky, m_Lights.data(), m_Lights.size());
    for (int32_t frame = 0; frame < 3; ++frame)
        m_Manager->Update();
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128()) << "no environment work";
    EXPECT_TRUE(m_Manager->AreAllSystemsReady());
    EXPECT_TRUE(LogCapture::Console().empty());

    // The mapping arrives with a later scene: its load makes the kit.
    m_Settings->GetEnlightenSceneMapping() = m_Scene.Mapping();
    Load();
    EXPECT_NE(m_Manager->GetUpdateManager(), nullptr);
}

TEST_F(GIManagerTest, SystemsBecomeReadyOnceTheKitConverges)
{
    EXPECT_TRUE(m_Manager->AreAllSystemsReady()) << "no systems";
    Load();
    LogCapture log;
    Frame();
    EXPECT_FALSE(m_Manager->AreAllSystemsReady());
    int32_t frames = 1;
    while (!m_Manager->AreAllSystemsReady() && frames < 64)
    {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(m_Manager->AreAllSystemsReady()) << frames;
    EXPECT_GT(frames, 2);
}

TEST_F(GIManagerTest, TheSynchronousFlagRunsUpdatesUntilEveryCounterIsSpent)
{
    Load();
    LogCapture log;
    m_Manager->SetSynchronous(true);
    m_Manager->Update();
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    EXPECT_FALSE(kit.IsUpdateBusy());
    EXPECT_EQ(kit.GetMaxSystemUpdateCounter(), 0);
    EXPECT_GE(m_Manager->GetUpdateCount(), 1u);
    EXPECT_EQ(kit.GetSolvedUpdateCount(), m_Manager->GetUpdateCount());
}

// Without any device, and on the null device.
class GIManagerDeviceTest : public GIManagerTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
        {
            GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
            ASSERT_NE(InitializeNullGfxDevice(), nullptr);
            ASSERT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
        }
        GIManagerTest::SetUp();
    }
    void TearDown() override
    {
        GIManagerTest::TearDown();
        if (GetParam())
        {
            DestroyGfxDevice();
            GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Devices, GIManagerDeviceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "NullDevice" : "NoDevice"; });

TEST_P(GIManagerDeviceTest, TheFirstMaterialUpdateFailsAndTheAlbedoStaysZero)
{
    Load();
    // Each system is queued when it is added and again after the load.
    const int queued = static_cast<int>(m_Manager->GetMaterialQueueSize());
    EXPECT_EQ(queued, 4);
    LogCapture log;
    Frame();
    EXPECT_EQ(LogCapture::Count(kNoDevice), queued) << "one per queued render";
    EXPECT_EQ(m_Manager->GetMaterialQueueSize(), 0u);
    EXPECT_EQ(m_Manager->GetAlbedoUpdateCount(), 0u);
    RadiosityData* data = m_Manager->FindRadiosityData(m_Scene.inputA);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_AlbedoTextureData, nullptr);
    const auto* albedo = static_cast<const uint8_t*>(data->m_AlbedoTextureData);
    int32_t w = 0, h = 0;
    Enlighten::GetTextureSize(data->m_SystemCore, w, h);
    EXPECT_EQ(std::count(albedo, albedo + w * h * 4, 0), w * h * 4);
    // The rest of the frame ran: the light reached the kit and it solved.
    EXPECT_EQ(m_Manager->GetLightCount(), 1u);
    EXPECT_EQ(m_Manager->GetUpdateCount(), 1u);
    Frame();
    EXPECT_EQ(LogCapture::Count(kNoDevice), queued) << "nothing queued again";
}

// Real "EnlightenWorker" threads: the frame step alone orders the main
// thread's reads of what the workers write (texels, pending bytes, probes)
// and its removals after their updates; the test itself never waits.
TEST_F(GIManagerTest, FramesOnFourWorkersNeedNoWaitsOfTheirOwn)
{
    MakeManager(16);
    m_Settings->SetRuntimeCPUUsage(25);
    Load();
    LogCapture log;
    std::vector<uint8_t> last;
    for (int32_t frame = 0; frame < 12; ++frame)
    {
        m_Lights[0].position[1] = 1.0f + 0.05f * static_cast<float>(frame);
        m_Manager->SetFrameInputs(m_Sky, m_Lights.data(), m_Lights.size());
        if (frame == 4)
        {
            EXPECT_FALSE(m_Manager->SetEmissive(nullptr, ColorRGBAf(1, 0, 0, 1)));
        }
        m_Manager->Update();
        last = AtlasBytes(0);
        EXPECT_FALSE(ProbeBytes().empty());
    }
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 4);
    EXPECT_GT(m_Manager->GetOutputUpdateCount(), 0u);
    EXPECT_EQ(last.size(), 64u * 64u * 4u);
    m_Manager->Update();
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    m_Manager->LoadSceneData("");
    EXPECT_TRUE(m_Manager->GetSystems().empty());
    m_Manager->Update();
}

// The quality page's GI members answer through the installed manager.
TEST_F(GIManagerTest, TheQualityPageAsksTheInstalledManagerWhetherSystemsAreReady)
{
    Load();
    IEnlighten* installed = GetIEnlighten();
    SetIEnlighten(m_Manager.get());
    LightingSettingsPage page;
    LogCapture log;
    Frame();
    EXPECT_FALSE(page.AreAllGISystemsReady());
    for (int32_t frame = 0; frame < 64 && !m_Manager->AreAllSystemsReady(); ++frame)
        Frame();
    EXPECT_TRUE(page.AreAllGISystemsReady());
    page.RenderGIDebugAfterCamera(); // the default record draws nothing
    SetIEnlighten(nullptr);
    EXPECT_TRUE(page.AreAllGISystemsReady()) << "without the module";
    SetIEnlighten(installed);
}

TEST(GIModule, RegistrationInstallsTheManagerItsInterfaceAndSlot74)
{
    // Run-time initialisation registered the module.
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(GetIEnlighten(), manager);
    PlayerLoopStep step = GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate];
    ASSERT_NE(step, nullptr);
    step(); // no update manager yet: nothing to do
    EXPECT_EQ(manager->GetUpdateCount(), 0u);

    // The engine's destroy-objects notice cleans it up.
    CallbackArray<>& destroy = GetGlobalCallbacks().beforeObjectsDestroyed;
    const uint32_t registered = destroy.GetCount();
    EXPECT_GE(registered, 1u);
    CleanupRealtimeGIModule();
    EXPECT_EQ(destroy.GetCount(), registered - 1);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate], nullptr);
    RegisterRealtimeGIModule();
    EXPECT_NE(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), GetEnlightenRuntimeManager());
}

// The module's line of the engine module list: its registration asks for the
// manager at the modules' initialisation; its removal takes the manager, its
// interface and slot 74 away again.
TEST(GIModule, TheEngineModuleListCarriesTheModule)
{
    const EngineModuleRecord* record = g_EngineModules;
    while (record->library != nullptr && std::string(record->library) != "korva_gi")
        ++record;
    ASSERT_NE(record->library, nullptr);
    EXPECT_STREQ(record->layer, "modules");
    ASSERT_NE(GetEnlightenRuntimeManager(), nullptr);

    CallbackArray<>& initialize = GetModuleCallbacks().initialize;
    const uint32_t entries = initialize.GetCount();
    record->removeModule();
    EXPECT_EQ(initialize.GetCount(), entries - 1);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate], nullptr);
    record->registerModule();
    EXPECT_EQ(initialize.GetCount(), entries);
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr) << "made at the modules' initialisation, not before";
    RegisterRealtimeGIModule();
    EXPECT_NE(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::RealtimeGIUpdate], nullptr);
}

// The engine walks its destroy-objects notice once at shutdown: the module's
// clean-up there leaves the entry after its own to run too (the renderers'
// entry that lets their identity transform go).
TEST(GIModule, TheDestroyObjectsNoticeStillRunsTheEntryAfterTheModules)
{
    CleanupRealtimeGIModule();
    RegisterRealtimeGIModule();
    static int32_t s_After = 0;
    void (*after)() = [] { ++s_After; };
    CallbackArray<>& destroy = GetGlobalCallbacks().beforeObjectsDestroyed;
    destroy.Register(after);
    destroy.Invoke();
    EXPECT_EQ(GetEnlightenRuntimeManager(), nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(s_After, 1);
    destroy.Unregister(after);
    RegisterRealtimeGIModule();
    EXPECT_NE(GetEnlightenRuntimeManager(), nullptr);
}
} // namespace
