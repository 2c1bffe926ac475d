// A script filter called the way the audio module's mixer calls it: from
// threads of the module's own, each attached to scripting for the call through
// the table of four, with script behaviours made on the main thread.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Audio.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"

namespace
{
// What one mixer thread saw.
struct MixResult
{
    bool attached = false;
    bool called = false;
    float firstSample = -1.0f;
};

// The audio module as script behaviours see it: it makes a filter for each
// behaviour with "OnAudioFilterRead" and runs it on a mixer thread. Each run
// attaches for the call and, once attached, waits for Release so that a test
// can hold several attachments at once.
class FakeAudioMixer : public IAudio
{
public:
    bool HasAudioModule() const override { return true; }
    // The filter is the address of the behaviour's entry in the list.
    AudioCustomFilter* CreateFilterDSP(MonoBehaviour& behaviour) override
    {
        filters.push_back(&behaviour);
        return reinterpret_cast<AudioCustomFilter*>(&filters.back());
    }
    void* GetFilterDSPView(AudioCustomFilter* filter) override { return filter; }

    // A mixer thread running the filter with a buffer of 8 samples.
    std::thread Mix(void* dsp, int32_t channels, MixResult& result)
    {
        MonoBehaviour& behaviour = **static_cast<MonoBehaviour**>(dsp);
        const ScriptingMethodPtr method = behaviour.GetMethod(kScriptMessageOnAudioFilterRead);
        const ScriptingObjectPtr instance = behaviour.GetInstance();
        const int32_t instanceID = behaviour.GetInstanceID();
        return std::thread(
            [this, method, instance, instanceID, channels, &result]
            {
                ScopedThreadAttach attach(scripting_domain_get());
                result.attached = attach.IsAttached();
                // A thread the table has no room for must not touch managed code.
                if (!attach.IsAttached())
                    return;
                {
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    ++m_Attached;
                    m_Changed.notify_all();
                    m_Changed.wait(lock, [this] { return m_Released; });
                }
                ScriptingArrayPtr samples =
                    scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "Single"), sizeof(float), 8);
                ScriptingInvocation call(instance, method);
                call.AddArray(samples);
                call.AddInt(channels);
                call.SetInstanceID(instanceID);
                ScriptingExceptionPtr exception = nullptr;
                call.Invoke(&exception);
                result.called = exception == nullptr;
                result.firstSample = *static_cast<float*>(GetScriptingArrayElementPtr(samples, 0, sizeof(float)));
            });
    }

    void WaitUntilAttached(int32_t count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Attached >= count; });
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }

    // Stable addresses: a filter's DSP is its entry.
    std::deque<MonoBehaviour*> filters;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Attached = 0;
    bool m_Released = false;
};

class AudioThreadBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetIAudio(&mixer);
    }

    void TearDown() override
    {
        if (m_GameObject != 0)
        {
            if (Object* gameObject = Object::IDToPointer(m_GameObject))
                DestroyObjectHighLevel(gameObject);
        }
        SetIAudio(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // A filter script on an active game object, awake.
    MonoBehaviour& AddFilter()
    {
        GameObject* gameObject = CreateGameObjectWithName("Filtered");
        m_GameObject = gameObject->GetInstanceID();
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject->AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Audio", "Filter"), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    FakeAudioMixer mixer;

private:
    InstanceID m_GameObject = 0;
};

TEST_F(AudioThreadBindingsTest, MixerThreadsAttachForTheFilterCallAndAFifthAtOnceMakesNoCall)
{
    MonoBehaviour& behaviour = AddFilter();
    ASSERT_NE(nullptr, behaviour.GetMethod(kScriptMessageOnAudioFilterRead).method);
    void* dsp = behaviour.GetOrCreateAudioFilterDSP();
    ASSERT_NE(nullptr, dsp);
    ASSERT_EQ(1u, mixer.filters.size());

    MixResult results[6];
    std::vector<std::thread> holding;
    for (int32_t channels = 1; channels <= 4; ++channels)
        holding.push_back(mixer.Mix(dsp, channels, results[channels - 1]));
    mixer.WaitUntilAttached(4);
    // The table is full: the fifth thread gets no entry and calls nothing.
    mixer.Mix(dsp, 5, results[4]).join();
    mixer.Release();
    for (std::thread& thread : holding)
        thread.join();
    // The four detached: a later thread finds room again.
    mixer.Mix(dsp, 6, results[5]).join();

    for (int32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(testing::Message() << "mixer thread " << i + 1);
        const bool expectCall = i != 4;
        EXPECT_EQ(expectCall, results[i].attached);
        EXPECT_EQ(expectCall, results[i].called);
        EXPECT_EQ(expectCall ? static_cast<float>(i + 1) : -1.0f, results[i].firstSample);
    }
    EXPECT_TRUE(module_bindings_testing::s_Log.empty()) << "a full table is not logged";
}
} // namespace
