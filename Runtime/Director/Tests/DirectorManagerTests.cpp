/*
 * Drives the director manager through whole frames and single phase runs, and checks what is
 * registered, which thread prepares a graph and how record times move. A test makes playables,
 * binds them to a player with Play, then calls Frame, which moves the fake clock and runs the
 * loop, or RunPhase(2) to run that phase without moving the clock. The shared journal also holds
 * the prepare made at bind, so a count either includes that call or follows a Clear. Players from
 * NewPlayer are cleaned up and deleted by the fixture, while playables belong to the test that
 * made them.
 */
#include "Runtime/Director/DirectorManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/PlayerLoopSlots.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using director_testing::DirectorTest;
using director_testing::GetJournal;
using director_testing::NewPlayable;
using director_testing::RecordingPlayable;
using director_testing::TestDirectorPlayer;
using director_testing::TimeSettings;

using DirectorManagerTest = DirectorTest;

// The fixture has already created the manager on entry, so the first loop sees the slots filled
// without any call made here.
TEST_F(DirectorManagerTest, TheManagerWritesItsNineStepsAndTakesThemBack)
{
    const int32_t slots[] = {30, 33, 36, 41, 51, 54, 56, 67, 78};
    for (int32_t slot : slots)
        EXPECT_NE(nullptr, GetPlayerLoopCallbacks().steps[slot]) << slot;
    // A step left in its slot would still be called by a later frame loop, with no manager behind
    // it.
    DestroyDirectorManager(nullptr);
    for (int32_t slot : slots)
        EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().steps[slot]) << slot;
    // TearDown runs phase 2 and destroys the manager itself, so one has to exist again when the
    // test ends.
    CreateDirectorManager(nullptr);
}

TEST_F(DirectorManagerTest, APlainPlayerPreparesAndProcessesInPhase2EveryFrame)
{
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    player.Play(root->GetHandle(), nullptr);
    EXPECT_EQ(1u, GetJournal().Of("prepare").size()) << "prepared once at bind";
    ASSERT_EQ(1u, GetDirectorManager().GetJobSafeBindings(2).size());
    // Drops the prepare made at bind, so the counts below are one per frame.
    GetJournal().Clear();

    // A frame with a fixed step and frames too short for one.
    const double frames[] = {0.02, 0.004, 0.004, 0.05};
    // With a fixed step of 0.02 the four frames hold a varying number of fixed steps, some of them
    // none. A phase 2 record must not notice: four frames give four prepares and four processes.
    for (double seconds : frames)
        Frame(seconds);
    EXPECT_EQ(4u, GetJournal().Of("prepare", root).size());
    EXPECT_EQ(4u, GetJournal().Of("process", root).size());
    // The update id counts advances of the record. The prepare at bind did not raise it, so it
    // equals the number of frames.
    EXPECT_EQ(4u, player.GetPlayRecord()->m_FrameData.m_UpdateId);
    player.Stop();
    Playable::Destroy(root);
}

// Whether a graph may go to the workers is decided for the graph as a whole, and that choice puts
// its binding in one of two lists per phase. Processing stays on the main thread for both kinds.
TEST_F(DirectorManagerTest, AnAllNativeGraphIsPreparedOnTheWorkersAndAManagedOneOnTheMainThread)
{
    std::vector<RecordingPlayable*> roots;
    std::vector<TestDirectorPlayer*> played;
    // Sixteen roots sleeping 2 ms make about 32 ms of prepare work, too much for the main thread
    // to finish before a worker wakes up.
    for (int32_t i = 0; i < 16; ++i)
    {
        RecordingPlayable* root = NewPlayable();
        // Long enough that the workers take part while the main thread helps.
        root->prepareSleep = std::chrono::milliseconds(2);
        RecordingPlayable* child = NewPlayable();
        Playable::Connect(child, root, 0, -1);
        roots.push_back(root);
        TestDirectorPlayer& player = NewPlayer();
        player.Play(root->GetHandle(), nullptr);
        played.push_back(&player);
    }
    RecordingPlayable* managedRoot = NewPlayable();
    RecordingPlayable* managedChild = NewPlayable();
    // The root itself could run in jobs. One playable further down that cannot is enough to move
    // the whole graph to the main thread list.
    managedChild->jobSafe = false;
    Playable::Connect(managedChild, managedRoot, 0, -1);
    TestDirectorPlayer& managedPlayer = NewPlayer();
    managedPlayer.Play(managedRoot->GetHandle(), nullptr);

    EXPECT_EQ(16u, GetDirectorManager().GetJobSafeBindings(2).size());
    ASSERT_EQ(1u, GetDirectorManager().GetMainThreadBindings(2).size());
    EXPECT_EQ(managedRoot, GetDirectorManager().GetMainThreadBindings(2)[0].playable);
    EXPECT_FALSE(managedPlayer.GetPlayRecord()->m_AllJobSafe);

    GetJournal().Clear();
    Frame(0.02);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::set<std::thread::id> workers;
    // Looks at the roots because they are the ones that sleep; their prepares are the calls a
    // worker is likely to pick up.
    for (RecordingPlayable* root : roots)
        for (const auto& call : GetJournal().Of("prepare", root))
            if (call.thread != mainThread)
                workers.insert(call.thread);
    EXPECT_GE(workers.size(), 1u) << "prepared as jobs (the waiting main thread may take some)";
    for (const auto& call : GetJournal().Of("prepare", managedRoot))
        EXPECT_EQ(mainThread, call.thread);
    for (const auto& call : GetJournal().Of("process"))
        EXPECT_EQ(mainThread, call.thread) << "player callbacks run on the main thread";
    // Destroying a root takes its connected child along. The players are still bound here, and
    // TearDown cleans them up before it runs the phase in which the playables are released.
    for (RecordingPlayable* root : roots)
        Playable::Destroy(root);
    Playable::Destroy(managedRoot);
}

// A change is found by comparing the hash of the graph's ports between frames, so a new connection
// is reported once and a mere change of weight is not, unless it alters which ports the walk
// reaches.
TEST_F(DirectorManagerTest, ANewInputBelowABoundPlayableChangesTheGraphOnce)
{
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    player.Play(root->GetHandle(), nullptr);
    Frame(0.02);
    // The first frame after a bind has the graph it was bound with, so it does not count as a
    // change.
    EXPECT_EQ(0, player.sourceChanges);

    RecordingPlayable* input = NewPlayable();
    Playable::Connect(input, root, 0, -1);
    Frame(0.02);
    EXPECT_EQ(1, player.sourceChanges);
    // The flag is already set when the player is told, so SourcePlayableChanged can read it from
    // the frame data it is given.
    EXPECT_EQ(FrameData::kGraphChanged, player.flagsAtChange & FrameData::kGraphChanged);
    EXPECT_EQ(FrameData::kGraphChanged, player.GetPlayRecord()->m_FrameData.m_Flags);
    Frame(0.02);
    EXPECT_EQ(1, player.sourceChanges);
    EXPECT_EQ(0u, player.GetPlayRecord()->m_FrameData.m_Flags) << "the next advance clears the bit";

    // Between positive weights the hash stays; at 0 the skipped input's own
    // ports leave it.
    RecordingPlayable* grandchild = NewPlayable();
    // The new port lies two levels below the bound root, and still changes the hash of the whole
    // graph.
    Playable::Connect(grandchild, input, 0, -1);
    Frame(0.02);
    EXPECT_EQ(2, player.sourceChanges);
    root->SetInputWeight(0, 0.5f);
    Frame(0.02);
    EXPECT_EQ(2, player.sourceChanges);
    // A walk that follows playing inputs enters them even at weight 0, which would keep the
    // grandchild's port in the hash. Pausing the input first lets the zero weight cut it off. The
    // root's own port to the input still counts.
    input->SetPlayState(0);
    root->SetInputWeight(0, 0.0f);
    Frame(0.02);
    EXPECT_EQ(3, player.sourceChanges);
    player.Stop();
    Playable::Destroy(root);
}

TEST_F(DirectorManagerTest, TimeMode3IsPreparedOnceAndNeverRegistered)
{
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    // Set before Play, since registration happens there and this mode must be known by then.
    player.timeMode = 3;
    player.Play(root->GetHandle(), nullptr);
    EXPECT_EQ(1u, GetJournal().Of("prepare", root).size());
    EXPECT_TRUE(GetDirectorManager().GetVariableStepRecords().empty());
    EXPECT_TRUE(GetDirectorManager().GetJobSafeBindings(2).empty());
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(1u, GetJournal().Of("prepare", root).size());
    // Two frames passed without moving the time. It changes through SetTime alone, which works
    // although the record is not registered.
    EXPECT_EQ(0.0, player.GetTime());
    player.SetTime(1.5);
    EXPECT_EQ(1.5, player.GetTime());
    player.Stop();
    Playable::Destroy(root);
}

TEST_F(DirectorManagerTest, PlayingTwiceReleasesTheFirstRecordAtTheNextPhaseRun)
{
    RecordingPlayable* first = NewPlayable();
    RecordingPlayable* second = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    player.Play(first->GetHandle(), nullptr);
    // The pointer stays usable after the second Play, because the first record is then marked
    // released but remains registered until a phase run takes it out.
    DirectorPlayRecord* firstRecord = player.GetPlayRecord();
    player.Play(second->GetHandle(), nullptr);
    EXPECT_TRUE(firstRecord->m_Released);
    EXPECT_EQ(2u, GetDirectorManager().GetVariableStepRecords().size()) << "still registered until the next phase run";
    GetJournal().Clear();
    // Runs the phase alone, without a frame, so the removal is seen to belong to the phase run and
    // not to the time advance.
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetVariableStepRecords().size());
    EXPECT_TRUE(GetJournal().Of("prepare", first).empty()) << "unregistered before anything was prepared";
    EXPECT_EQ(1u, GetJournal().Of("prepare", second).size());
    player.Stop();
    DestroyAll({first, second});
}

// The phase walks its lists while it makes the callbacks, so a Play made from inside one is queued
// and joins at the start of the next run.
TEST_F(DirectorManagerTest, ARegistrationFromInsideACallbackWaitsForTheNextPhaseRun)
{
    // Statics, because the lambda below has no captures and still has to reach both.
    static RecordingPlayable* s_Late = nullptr;
    static TestDirectorPlayer* s_LatePlayer = nullptr;
    s_Late = NewPlayable();
    s_LatePlayer = &NewPlayer();
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    player.extraCallbacks.push_back({[](DirectorBindingList& entries)
                                     {
                                         // The null check makes the late player bind once. Without
                                         // it the second phase run would call Play again and
                                         // replace the record.
                                         if (!entries.empty() && s_LatePlayer->GetPlayRecord() == nullptr)
                                             s_LatePlayer->Play(s_Late->GetHandle(), nullptr);
                                     },
                                     2});
    player.Play(root->GetHandle(), nullptr);
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(1u, GetDirectorManager().GetVariableStepRecords().size()) << "queued while the phase ran";
    // Also removes the prepare that the late Play made at bind, so the one counted below comes
    // from the second run.
    GetJournal().Clear();
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(2u, GetDirectorManager().GetVariableStepRecords().size());
    EXPECT_EQ(1u, GetJournal().Of("prepare", s_Late).size());
    player.Stop();
    s_LatePlayer->Stop();
    DestroyAll({root, s_Late});
}

TEST_F(DirectorManagerTest, DestroyingAPlayerUnregistersItsRecordAtOnce)
{
    RecordingPlayable* root = NewPlayable();
    // Made with new rather than NewPlayer, because the test deletes it here and TearDown would
    // delete it a second time.
    auto* player = new TestDirectorPlayer();
    player->Play(root->GetHandle(), nullptr);
    EXPECT_EQ(1u, GetDirectorManager().GetVariableStepRecords().size());
    // Unlike Stop, this does not wait for a phase run: an entry that stayed until then would
    // outlive the player it calls. It has to come before the delete.
    player->CleanupBeforeDestroy();
    EXPECT_TRUE(GetDirectorManager().GetVariableStepRecords().empty());
    EXPECT_TRUE(GetDirectorManager().GetJobSafeBindings(2).empty());
    EXPECT_EQ(0, GetDirectorManager().GetCallbackEntryCount(2));
    delete player;
    Playable::Destroy(root);
}

TEST_F(DirectorManagerTest, AStaleHandleBindsNothing)
{
    LogCapture log;
    RecordingPlayable* root = NewPlayable();
    PlayableHandle stale = root->GetHandle();
    // Moves the shared record past the version copied into the handle. The handle is stale from
    // here on, while the playable itself is alive and can still be destroyed by pointer.
    ++stale.record->version;
    TestDirectorPlayer& player = NewPlayer();
    player.Play(stale, nullptr);
    EXPECT_EQ(std::vector<std::string>{"The playable you are trying to bind is null."}, LogCapture::Messages());
    ASSERT_NE(nullptr, player.GetPlayRecord());
    EXPECT_TRUE(player.GetPlayRecord()->m_Playables.empty());
    EXPECT_EQ(1u, GetDirectorManager().GetVariableStepRecords().size()) << "registered with no entries; its time still runs";
    EXPECT_TRUE(GetDirectorManager().GetJobSafeBindings(2).empty());

    // The null player is passed straight to Bind, so this record is created and released by the
    // test and has no player to do it.
    DirectorPlayRecord* record = DirectorPlayRecord::Create(1);
    DirectorPlayRecord::Bind(*record, root, nullptr, -1, nullptr);
    EXPECT_EQ("The player you are trying to bind is null.", LogCapture::Messages().back());
    DirectorPlayRecord::Release(*record);
    player.Stop();
    Playable::Destroy(root);
}

// A playable's prepare writes its own fields without a lock, so two jobs preparing the same one
// would race. The second bind therefore also moves the first player's binding: one job entry
// becomes none, and two entries appear on the main thread list.
TEST_F(DirectorManagerTest, TwoRecordsSharingAPlayablePrepareItOnTheMainThread)
{
    RecordingPlayable* shared = NewPlayable();
    TestDirectorPlayer& first = NewPlayer();
    TestDirectorPlayer& second = NewPlayer();
    first.Play(shared->GetHandle(), nullptr);
    EXPECT_EQ(1u, GetDirectorManager().GetJobSafeBindings(2).size());
    second.Play(shared->GetHandle(), nullptr);
    EXPECT_TRUE(GetDirectorManager().GetJobSafeBindings(2).empty());
    EXPECT_EQ(2u, GetDirectorManager().GetMainThreadBindings(2).size());
    GetJournal().Clear();
    Frame(0.02);
    // Prepared once for each record that binds it, not once per frame.
    ASSERT_EQ(2u, GetJournal().Of("prepare", shared).size());
    for (const auto& call : GetJournal().Of("prepare", shared))
        EXPECT_EQ(std::this_thread::get_id(), call.thread);
    first.Stop();
    second.Stop();
    Playable::Destroy(shared);
}

TEST_F(DirectorManagerTest, APhase0RecordAdvancesOncePerFixedStep)
{
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    // Chosen before Play, so the record is registered among the fixed step records from the start.
    player.updatePhase = 0;
    player.Play(root->GetHandle(), nullptr);
    ASSERT_EQ(1u, GetDirectorManager().GetFixedStepRecords().size());
    const FrameData& frame = player.GetPlayRecord()->m_FrameData;
    Frame(0.02);
    // Taken as the base for the checks below, so they do not depend on how many fixed steps the
    // first frame ran.
    const uint32_t afterFirst = frame.m_UpdateId;
    Frame(0.06);
    EXPECT_EQ(afterFirst + 3, frame.m_UpdateId) << "three fixed steps";
    // The record's time is the number of steps times 0.02; a base of 1, for example, gives 4 steps
    // and 0.08.
    EXPECT_NEAR(static_cast<double>(afterFirst + 3) * 0.02, frame.m_Time, 1e-6);
    Frame(0.005);
    EXPECT_EQ(afterFirst + 3, frame.m_UpdateId) << "no fixed step";
    player.Stop();
    Playable::Destroy(root);
}

// Three players differ in nothing but their time mode, so the times they end with show which modes
// follow the scale.
TEST_F(DirectorManagerTest, AtTimeScale0OnlyTimeMode2Advances)
{
    RecordingPlayable* roots[3];
    TestDirectorPlayer* byMode[3];
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        roots[mode] = NewPlayable();
        byMode[mode] = &NewPlayer();
        byMode[mode]->timeMode = mode;
        byMode[mode]->Play(roots[mode]->GetHandle(), nullptr);
    }
    TimeSettings settings;
    settings.timeScale = 0.0f;
    SetTimeSettings(settings);
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(0.0, byMode[0]->GetTime());
    EXPECT_EQ(0.0, byMode[1]->GetTime());
    // Two frames of 0.02 at full length, although the scale is 0.
    EXPECT_NEAR(0.04, byMode[2]->GetTime(), 1e-6);
    // The scale is still handed on in the frame data, even to the record whose time ignores it.
    EXPECT_EQ(0.0f, byMode[2]->GetPlayRecord()->m_FrameData.m_TimeScale);
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        byMode[mode]->Stop();
        Playable::Destroy(roots[mode]);
    }
}

TEST_F(DirectorManagerTest, TheTimeAdvancesByTheFrameDeltaAndSetTimeSetsIt)
{
    RecordingPlayable* root = NewPlayable();
    TestDirectorPlayer& player = NewPlayer();
    player.Play(root->GetHandle(), nullptr);
    for (int32_t i = 0; i < 5; ++i)
        Frame(0.02);
    const auto prepares = GetJournal().Of("prepare", root);
    // One prepare from the bind and five from the frames.
    ASSERT_EQ(6u, prepares.size());
    // Entry 0 is the bind and entry 1 the first frame. Starting at 2 compares frames with frames
    // and leaves the step from bind to first frame unchecked.
    for (size_t i = 2; i < prepares.size(); ++i)
        EXPECT_NEAR(0.02, prepares[i].time - prepares[i - 1].time, 1e-5);
    player.SetTime(1.5);
    EXPECT_EQ(1.5, player.GetTime());
    Frame(0.02);
    // SetTime moves the record's own time, so the next frame adds its delta to the new value: 1.5
    // + 0.02.
    EXPECT_NEAR(1.52, player.GetTime(), 1e-5);
    player.Stop();
    Playable::Destroy(root);
}

TEST_F(DirectorManagerTest, TheStoredFormIsTheBehaviourPartAlignedTo4)
{
    // Pins the object's size, so a field added to the player shows up here.
    EXPECT_EQ(64u, sizeof(DirectorPlayer));
    TestDirectorPlayer& player = NewPlayer();
    player.SetEnabled(true);
    std::vector<uint8_t> bytes;
    // The cast makes the base class the type that is written, so the test player's own fields play
    // no part.
    ASSERT_TRUE(WriteObjectBytes(static_cast<DirectorPlayer&>(player), bytes));
    // The component's game object reference (none: 12 zero bytes), the enabled
    // byte, then alignment to 4.
    std::vector<uint8_t> expected(12, 0);
    // 13 bytes of data, padded to the next multiple of 4, give 16.
    expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(expected, bytes);
}
} // namespace
