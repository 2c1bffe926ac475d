// Playables with a managed counterpart: the script callbacks, their table and
// the cast, over the engine classes and the EngineScripts program.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;
using director_testing::TestDirectorPlayer;

// Reading takes the text out of the journal, so a call returns what the scripts wrote since the
// previous one. The tests rely on this to check one step at a time.
std::vector<std::string> JournalLines()
{
    std::vector<std::string> lines;
    std::istringstream text(TakeJournal());
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Creates the job queue and the manager if there are none yet, and remembers which of them it
// made, so that TearDown leaves alone what was there before.
class DirectorScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_MadeJobs = GetJobQueue() == nullptr;
        if (m_MadeJobs)
            CreateJobQueue("Korva Job System", "Worker Thread", 4);
        m_MadeManager = GetDirectorManagerPtr() == nullptr;
        if (m_MadeManager)
            CreateDirectorManager(nullptr);
        // Throws away lines left by earlier tests, which would otherwise show up in the first
        // comparison.
        TakeJournal();
    }
    void TearDown() override
    {
        // Finishes pending destroys and releases while the manager still exists. The teardown then
        // goes in reverse order of creation, the manager before the job queue.
        GetDirectorManager().RunPhase(2);
        GetDirectorManager().CleanupAtExitPlayMode();
        if (m_MadeManager)
            DestroyDirectorManager(nullptr);
        if (m_MadeJobs)
            DestroyJobSystem();
    }

    // One frame of the plain player's road: the advance, then phase 2.
    static void Frame()
    {
        // Stands in for the time manager with a fixed delta. The times must move before the phase
        // runs, because prepare and process receive the record's time.
        for (DirectorPlayRecord* record : GetDirectorManager().GetVariableStepRecords())
            DirectorManager::AdvanceRecordTime(*record, 0.02f);
        GetDirectorManager().RunPhase(2);
    }

    // A playable with no inputs, backed by the named script class. The caller owns it and has to
    // pass it to Playable::Destroy.
    static Playable* NewScriptPlayable(const char* name)
    {
        auto* playable = KORVA_NEW(Playable, MemLabel::Director);
        playable->Init(FixtureClass("Test", name), 0);
        return playable;
    }

    bool m_MadeJobs = false;
    bool m_MadeManager = false;
};

TEST_F(DirectorScriptTest, ACountingPlayableIsCalledEveryFrameUntilItStops)
{
    Playable* counting = NewScriptPlayable("CountingPlayable");
    ASSERT_NE(nullptr, counting->GetScriptObject());
    EXPECT_GE(counting->GetScriptCallbacksIndex(), 1);
    // A managed counterpart alone rules out jobs; no field of the playable had to be set for it.
    EXPECT_FALSE(counting->CanRunInJobs());

    TestDirectorPlayer player;
    player.Play(counting->GetHandle(), nullptr);
    EXPECT_EQ(std::vector<std::string>{"PrepareFrame 0"}, JournalLines()) << "prepared once at bind";
    EXPECT_EQ(1u, GetDirectorManager().GetMainThreadBindings(2).size()) << "a managed graph is prepared on the main thread";

    std::vector<std::string> expected;
    for (int32_t frame = 1; frame <= 60; ++frame)
    {
        Frame();
        char time[32];
        // Six significant digits hide the rounding of 0.02f: frame 3 is about 0.0599999987 and
        // prints as 0.06. Both callbacks of a frame get the same time, prepare first.
        std::snprintf(time, sizeof(time), "%g", static_cast<double>(0.02f) * frame);
        expected.push_back(std::string("PrepareFrame ") + time);
        expected.push_back(std::string("ProcessFrame ") + time);
    }
    EXPECT_EQ(expected, JournalLines());

    // Setting the time on the playable itself reaches the script at once, outside any frame.
    counting->SetTime(1.5);
    EXPECT_EQ(std::vector<std::string>{"OnSetTime 1.5"}, JournalLines());
    // This sets the record's time and does not call OnSetTime, so the frame yields its usual two
    // lines, now from 3.0 + 0.02.
    player.SetTime(3.0);
    Frame();
    const std::vector<std::string> afterSetTime = JournalLines();
    ASSERT_EQ(2u, afterSetTime.size());
    EXPECT_EQ("PrepareFrame 3.02", afterSetTime[0]) << "the player sets the record's time";

    player.Stop();
    // The phase run removes the released record before it prepares anything, so the frame after
    // Stop is already silent.
    Frame();
    EXPECT_TRUE(JournalLines().empty()) << "no call from the next phase run on";

    // Destroy just marks the playable. The script hears of it in the next phase run, when the
    // playable is taken down.
    Playable::Destroy(counting);
    EXPECT_TRUE(JournalLines().empty());
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(std::vector<std::string>{"OnDestroy"}, JournalLines());
    GetDirectorManager().RunPhase(2);
    EXPECT_TRUE(JournalLines().empty()) << "once";
    // The player lives on the stack, so it is cleaned up by hand before its destructor runs.
    player.CleanupBeforeDestroy();
}

TEST_F(DirectorScriptTest, AClassWithoutCallbacksMapsToMinusOne)
{
    ScriptingClassPtr silent = FixtureClass("Test", "SilentPlayable");
    ASSERT_NE(nullptr, silent);
    EXPECT_EQ(Playable::kNoCallbacks, GetDirectorManager().GetScriptCallbacksIndex(silent));
    // Asked twice on purpose: a class found to have no callbacks has to give the same answer when
    // it is looked up again.
    EXPECT_EQ(Playable::kNoCallbacks, GetDirectorManager().GetScriptCallbacksIndex(silent));
    const int16_t counting = GetDirectorManager().GetScriptCallbacksIndex(FixtureClass("Test", "CountingPlayable"));
    EXPECT_GE(counting, 1);
    EXPECT_EQ(counting, GetDirectorManager().GetScriptCallbacksIndex(FixtureClass("Test", "CountingPlayable")));
    // The index selects a row of methods with one entry per callback. A callback the class does
    // not have is null there, so a caller must test the entry before invoking it.
    const ScriptingMethodPtr* methods = GetDirectorManager().GetScriptCallbacks(counting);
    EXPECT_NE(nullptr, methods[DirectorManager::kPrepareFrame]);
    EXPECT_NE(nullptr, methods[DirectorManager::kProcessFrame]);
    EXPECT_NE(nullptr, methods[DirectorManager::kOnSetTime]);
    EXPECT_EQ(nullptr, methods[DirectorManager::kOnSetPlayState]);
    EXPECT_NE(nullptr, methods[DirectorManager::kOnDestroy]);
}

// Lookups on a generic instance and on a class derived from it take different routes: the instance
// shares the row of its parent, while the derived class gets a row of its own.
TEST_F(DirectorScriptTest, AGenericInstanceResolvesThroughItsParent)
{
    ScriptingClassPtr closed = FixtureClass("Test", "ClosedCountingPlayable");
    ASSERT_NE(nullptr, closed);
    // The generic instance has no name of its own to look up, so it is reached as the parent of
    // the closed class.
    ScriptingClassPtr instance = scripting_class_get_parent(closed);
    ASSERT_TRUE(scripting_class_is_inflated(instance));
    DirectorManager& manager = GetDirectorManager();
    const int16_t counting = manager.GetScriptCallbacksIndex(FixtureClass("Test", "CountingPlayable"));
    EXPECT_EQ(counting, manager.GetScriptCallbacksIndex(instance)) << "keyed by the parent below the outermost ancestor";
    const int16_t own = manager.GetScriptCallbacksIndex(closed);
    EXPECT_NE(counting, own);
    // CountingPlayable has no such method, so this entry also shows that the two rows differ in
    // content and not just in index.
    EXPECT_NE(nullptr, manager.GetScriptCallbacks(own)[DirectorManager::kOnSetPlayState]) << "found in its generic parent";
}

TEST_F(DirectorScriptTest, CastToAnswersNullForAnotherClassAndGivesAValueTypeItsHandle)
{
    auto* mixer = KORVA_NEW(Playable, MemLabel::Director);
    // No script class and three inputs, so there is no script object that a cast could return.
    mixer->Init(nullptr, 3);
    EXPECT_EQ(nullptr, Playable::CastTo(*mixer, FixtureClass("Test", "CountingPlayable")));
    ScriptingClassPtr managedPlayable = GetCommonScriptingClasses().playable;
    ASSERT_NE(nullptr, managedPlayable);
    ScriptingObjectPtr cast = Playable::CastTo(*mixer, managedPlayable);
    ASSERT_NE(nullptr, cast);
    const PlayableHandle handle = mixer->GetHandle();
    PlayableHandle written;
    // Unboxing gives the address of the value inside the boxed object. The bytes there must be the
    // handle itself, record and version.
    std::memcpy(&written, scripting_object_unbox(cast), sizeof(written));
    EXPECT_EQ(handle.record, written.record);
    EXPECT_EQ(handle.version, written.version);
    Playable::Destroy(mixer);
}
} // namespace
