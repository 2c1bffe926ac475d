// The configuration-changed notification as a script receives it: a change of
// the kit's driver list reaches the handler a fixture script stored in
// AudioSettings, with deviceWasChanged true, in the next frame's update.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/FMOD/FMOD.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// FMOD's host clock passes back the pointer given to Host_SetClock, here the address of the
// fixture's m_Seconds, so a test moves time by changing that member.
double ReadNotificationClock(void* seconds)
{
    return *static_cast<double*>(seconds);
}

// Runs a static script method by name. The ASSERT returns from this helper alone, so a script
// exception marks the test as failed but the caller goes on.
void CallListener(const char* method)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation("BehaviourFixtures.dll", "Fixtures.Audio", "ConfigurationListener", method).InvokeNoArgsCheck(&exception);
    ASSERT_EQ(exception, nullptr) << method;
}

class AudioNotification : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korva-audio-notify-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_WavPath = m_Folder + "/out.wav";
        // Clock and output are set before the manager wakes, so they are already in place when it
        // starts the sound system.
        FMOD::Host_SetClock(&ReadNotificationClock, &m_Seconds);
        FMOD::Host_SetOutput(FMOD::HostOutput::WavFile, m_WavPath.c_str());
        m_Manager = NewSampleAudioManager();
        m_Manager->AwakeAfterLoad(kDidLoadFromDisk);
        // Empties the journal, so that entries from waking up or from an earlier test are not
        // taken for a notification.
        behaviour_testing::TakeJournal();
    }

    void TearDown() override
    {
        CallListener("Unsubscribe");
        // The table entry goes before the object does, so the table is not left pointing at a
        // destroyed manager.
        ClearGameManagerFromTable(m_Manager);
        DestroyObjectHighLevel(m_Manager, false);
        // The clock holds the address of a fixture member and must be unset before the fixture
        // dies.
        FMOD::Host_SetClock(nullptr, nullptr);
        FMOD::Host_SetOutput(FMOD::HostOutput::None, nullptr);
        std::remove(m_WavPath.c_str());
        // A directory can be removed only when empty, hence after the WAV file.
        std::remove(m_Folder.c_str());
        behaviour_testing::TakeJournal();
    }

    void Frame()
    {
        m_Seconds += 0.02;
        AudioModule module;
        module.Update();
    }

    std::string m_Folder;
    std::string m_WavPath;
    double m_Seconds = 0.0;
    AudioManager* m_Manager = nullptr;
};

TEST_F(AudioNotification, ADriverListChangeReachesTheScriptAtTheNextFrame)
{
    // Nothing subscribed: the engine's call finds no handler.
    FMOD::Host_SetDrivers(FMOD::HostOutput::WavFile, m_WavPath.c_str());
    // This frame also uses up the first driver change, so the single call expected after Subscribe
    // can come only from the second change.
    Frame();
    EXPECT_EQ(behaviour_testing::TakeJournal(), "");

    CallListener("Subscribe");
    FMOD::Host_SetDrivers(FMOD::HostOutput::WavFile, m_WavPath.c_str());
    EXPECT_EQ(behaviour_testing::TakeJournal(), "") << "the kit reports the change in its next update";
    Frame();
    EXPECT_EQ(behaviour_testing::TakeJournal(), "OnAudioConfigurationChanged true\n");
    Frame();
    EXPECT_EQ(behaviour_testing::TakeJournal(), "") << "one change, one call";
}
} // namespace
