// Script filters and their sample arrays with the managed runtime: fixture
// scripts' "OnAudioFilterRead" on the kit's mixer thread, the enabled test,
// exceptions, the source-or-listener rule and the bypass across a reset.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Audio/ScriptSampleBuffers.h"
#include "Runtime/Audio/Tests/ScriptFilterTestSupport.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using script_filter_testing::ScriptFilterTest;

// Runs script filters through a fixture that adds behaviours, then feeds them audio either one
// block at a time with RunBlock or through whole manager frames. The first test follows a played
// constant all the way to the written samples; the next ones look at single blocks, at who owns a
// filter and at its bypass state. The sample array tests skip the mixer and compare array
// identity, contents and pins. The last test has audio disabled, so it builds and removes a
// manager of its own instead of using the fixture's.
TEST_F(ScriptFilterTest, AListenerScriptHalvesEveryBlockOnTheMixerThread)
{
    MonoBehaviour& behaviour = AddScript("Halver", "AudioListener");
    AudioCustomFilter* filter = FilterOf(behaviour);
    ASSERT_NE(filter, nullptr) << "the listener took the filter";
    EXPECT_NE(filter->GetListener(), nullptr);
    // Preset to the opposite of the expected answer, so a call that writes nothing fails the
    // check.
    bool bypassed = true;
    filter->GetDSP()->getBypass(&bypassed);
    EXPECT_FALSE(bypassed) << "an enabled behaviour's filter runs";
    PlayConstant(0.25f);
    for (int i = 0; i < 4; ++i)
        Frame();
    // The output is read once the manager has stopped, so no later block can add to the exact
    // count checked below.
    StopManager();
    const std::vector<int16_t> samples = WavSamples();
    ASSERT_EQ(samples.size(), 4u * 960);
    // 0.25 halved is 0.125, and 0.125 * 32768 = 4096. The first sample counts too, so the filter
    // has to be running from the first block.
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 4096) << "sample " << i; // 0.125 of full scale
}

TEST_F(ScriptFilterTest, DisabledAndThrowingScriptsLeaveTheBlockAsItWas)
{
    MonoBehaviour& halver = AddScript("Halver");
    // The last argument is what the output holds before the filter runs. The script turns 0.5 into
    // 0.25 at both ends of the block.
    std::vector<float> out = RunBlock(halver, 0.5f, 0.0f);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out.back(), 0.25f);

    halver.SetEnabled(false);
    bool bypassed = false;
    FilterOf(halver)->GetDSP()->getBypass(&bypassed);
    EXPECT_TRUE(bypassed);
    // Neither copying nor halving 0.5 can give 7, so finding 7 means the output was left
    // untouched.
    out = RunBlock(halver, 0.5f, 7.0f);
    EXPECT_EQ(out[0], 7.0f) << "a disabled behaviour's filter does not write";

    MonoBehaviour& thrower = AddScript("Thrower");
    LogRecorder log;
    out = RunBlock(thrower, 0.5f, 7.0f);
    EXPECT_EQ(out[0], 7.0f) << "the block the script threw in is not taken";
    EXPECT_EQ(out.back(), 7.0f);
    EXPECT_EQ(log.CountContaining("InvalidOperationException", kLogTypeException), 1);
}

TEST_F(ScriptFilterTest, AFilterServesTheListenerFirstAndTheSourceIsWarned)
{
    GameObject* gameObject = CreateGameObjectWithComponents("Both", "Transform", "AudioListener", "AudioSource", nullptr);
    // The object is made here and not by AddScript, so its ID joins the fixture's list by hand.
    m_GameObjects.push_back(gameObject->GetInstanceID());
    MonoBehaviour& behaviour = AddScriptTo(*gameObject, "Halver");
    AudioCustomFilter* filter = FilterOf(behaviour);
    ASSERT_NE(filter, nullptr);
    // Indices follow the creation order: Transform 0, AudioListener 1, AudioSource 2.
    auto* source = static_cast<AudioSource*>(gameObject->GetComponentAtIndex(2));
    LogRecorder log;
    // The listener already holds the filter, so the source's own setup must warn once and leave
    // the ownership alone.
    source->SetupFilterChain();
    EXPECT_EQ(log.Count(kFilterOwnerWarning, kLogTypeWarning), 1);
    EXPECT_EQ(filter->GetSource(), nullptr);
    EXPECT_NE(filter->GetListener(), nullptr);
}

TEST_F(ScriptFilterTest, EachFiltersBypassIsCarriedAcrossAReset)
{
    MonoBehaviour& enabled = AddScript("Halver", "AudioListener");
    // An enabled behaviour's filter would normally not be bypassed. Setting the opposite makes a
    // carried-over state distinguishable from a freshly derived one.
    FilterOf(enabled)->GetDSP()->setBypass(true); // as the mixer last had it
    m_Manager->ResetSoundSystem();
    // Looked up again, since the reset renews the DSP behind it.
    AudioCustomFilter* filter = FilterOf(enabled);
    ASSERT_NE(filter, nullptr);
    bool bypassed = false;
    filter->GetDSP()->getBypass(&bypassed);
    EXPECT_TRUE(bypassed) << "the saved state, not the new DSP's";
    EXPECT_TRUE(filter->m_SavedBypassState);
}

TEST_F(ScriptFilterTest, SampleArraysAreSharedAtTheirLengthsAndRenewedWithTheWorld)
{
    ScriptSampleBuffers& buffers = m_Manager->GetScriptSampleBuffers();
    ScriptingArrayPtr shared = buffers.GetPCMReadArray(4096);
    ASSERT_EQ(GetScriptingArraySize(shared), 4096u);
    EXPECT_EQ(buffers.GetPCMReadArray(4096), shared);
    float* values = static_cast<float*>(GetScriptingArrayElementPtr(shared, 0, sizeof(float)));
    // No element is 0, so copied values can be told from zero filling in the rows below.
    for (int i = 0; i < 4096; ++i)
        values[i] = static_cast<float>(i + 1);

    struct Row
    {
        int32_t length;
        uint32_t copied;
    };
    // A shorter array takes the shared one's first 1000 values, a longer one takes all 4096 and
    // has 904 zeros after them, and an empty one takes none.
    for (const Row& row : {Row{1000, 1000}, Row{5000, 4096}, Row{0, 0}})
    {
        ScriptingArrayPtr made = buffers.GetPCMReadArray(row.length);
        ASSERT_NE(made, shared);
        ASSERT_EQ(GetScriptingArraySize(made), static_cast<uint32_t>(row.length));
        for (int32_t i = 0; i < row.length; ++i)
            ASSERT_EQ(*static_cast<float*>(GetScriptingArrayElementPtr(made, i, sizeof(float))),
                      static_cast<uint32_t>(i) < row.copied ? static_cast<float>(i + 1) : 0.0f)
                << row.length << " at " << i;
    }
    const int32_t filterLength = buffers.GetFilterArrayLength();
    int outputs = 0;
    int inputs = 0;
    m_Manager->GetFMODSystem()->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs, nullptr, nullptr);
    EXPECT_EQ(filterLength, 480 * std::max(outputs, inputs));
    ScriptingArrayPtr filterArray = buffers.GetFilterArray(filterLength);
    EXPECT_EQ(buffers.GetFilterArray(filterLength), filterArray);

    // The handles are read before the world goes, because the requests after it pin new arrays.
    const ScriptingGCHandle oldPCM = buffers.GetPCMArrayHandle();
    const ScriptingGCHandle oldFilter = buffers.GetFilterArrayHandle();
    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_NE(buffers.GetPCMReadArray(4096), shared);
    EXPECT_NE(buffers.GetFilterArray(filterLength), filterArray);
    EXPECT_NE(scripting_gchandle_get_target(oldPCM), reinterpret_cast<ScriptingObjectPtr>(shared)) << "the old pin is released";
    EXPECT_NE(scripting_gchandle_get_target(oldFilter), reinterpret_cast<ScriptingObjectPtr>(filterArray));
}

TEST(ScriptSampleBuffersDisabled, WithAudioDisabledEveryRequestIsANewEmptyArray)
{
    AudioManager* manager = NewSampleAudioManager();
    manager->SetDisableAudio(true);
    manager->AwakeAfterLoad(kDidLoadFromDisk);
    {
        // The inner scope destroys the buffers before the manager is taken down.
        ScriptSampleBuffers buffers;
        for (int32_t length : {4096, 1000, 0})
        {
            ScriptingArrayPtr made = buffers.GetPCMReadArray(length);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(GetScriptingArraySize(made), 0u) << length;
            // Even two requests in a row for the same length share nothing here.
            EXPECT_NE(buffers.GetPCMReadArray(length), made);
            EXPECT_EQ(GetScriptingArraySize(buffers.GetFilterArray(length)), 0u);
        }
    }
    ClearGameManagerFromTable(manager);
    DestroyObjectHighLevel(manager, false);
}
} // namespace
