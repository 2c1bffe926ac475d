/*
 * Checks playables without any player: how ports are connected, weighted and emptied, how nodes
 * and handle records are reused, when a destroyed graph gives up its memory, and what a graph walk
 * calls and hashes. Graphs are built with Connect, which keeps both ends of a link, or with
 * SetInputConnection, which sets an input port alone, and are then read back or walked.
 * Destruction is completed by a phase run, so tests that count nodes afterwards call RunPhase(2)
 * first. The exact pool counts hold only while no other playables are alive.
 */
#include "Runtime/Director/Playable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using director_testing::DirectorTest;
using director_testing::GetJournal;
using director_testing::NewPlayable;
using director_testing::RecordingPlayable;

using PlayablePortTest = DirectorTest;

// A node moves to a larger size class as soon as its inputs fill the capacity, not when one more
// is added. A move copies the ports to another node, so connections and weights are checked again
// after it.
TEST_F(PlayablePortTest, AppendingInputsMovesThroughTheSizeClassesAndKeepsThePorts)
{
    RecordingPlayable* mixer = NewPlayable();
    std::vector<RecordingPlayable*> sources;
    struct Step
    {
        int32_t input; // 1-based: the input being appended
        int32_t sizeClass;
        size_t capacity;
    };
    // The 4th input fills a capacity of 4 and moves the node to class 1 with 8; the 32nd takes it
    // to class 4 with 64. That is the last class used here: the 64th input doubles the array to
    // 128 and the class stays 4.
    const Step steps[] = {{3, 0, 4}, {4, 1, 8}, {8, 2, 16}, {16, 3, 32}, {32, 4, 64}, {63, 4, 64}, {64, 4, 128}};
    int32_t appended = 0;
    for (const Step& step : steps)
    {
        // The mixer is kept from one row to the next, so a row adds just the difference, such as
        // 31 inputs between 32 and 63.
        while (appended < step.input)
        {
            RecordingPlayable* source = NewPlayable();
            sources.push_back(source);
            // The first -1 stands for output port 0, the second appends a new input to the target.
            ASSERT_TRUE(Playable::Connect(source, mixer, -1, -1));
            // A different weight for each port, 0.07 for input 7, so ports swapped or lost in a
            // move would show.
            mixer->SetInputWeight(appended, 0.01f * static_cast<float>(appended));
            ++appended;
        }
        SCOPED_TRACE(step.input);
        EXPECT_EQ(step.sizeClass, mixer->GetNode()->sizeClass);
        EXPECT_EQ(step.capacity, mixer->GetNode()->inputs.capacity());
        ASSERT_EQ(step.input, mixer->GetInputCount());
        // Goes back over the ports from the start, since a move touches the old ones as well as
        // the one just added.
        for (int32_t i = 0; i < appended; ++i)
        {
            EXPECT_EQ(sources[static_cast<size_t>(i)], mixer->GetInput(i));
            EXPECT_FLOAT_EQ(0.01f * static_cast<float>(i), mixer->GetInputWeight(i));
        }
        EXPECT_EQ(1, mixer->GetOutputCount()) << "the output array never grows";
    }
    EXPECT_EQ(static_cast<int32_t>(sources.size()), PlayableNodePool::GetInUseCount(0))
        << "every source keeps a class-0 node, the mixer moved on";
    EXPECT_EQ(1, PlayableNodePool::GetInUseCount(4));
    Playable::Destroy(mixer);
}

// A bad output port and a taken output are refused with a message, a bad target port without one.
// A refused call must leave both ends as they were, which is why the source's output and the
// target's input count are checked too.
TEST_F(PlayablePortTest, ConnectAndDisconnectFollowTheRules)
{
    LogCapture log;
    const std::string taken = "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first";
    const std::string noPort = "attempting to explicitely set an output connection to a non-existing port";
    struct Case
    {
        const char* name;
        // Runs on a fresh source, a target with two empty inputs and a second target.
        bool (*run)(Playable& source, Playable& target, Playable& other);
        // What the last call in run returns.
        bool answer;
        std::vector<std::string> messages;
        // The source's output target afterwards (0 none, 1 target, 2 other).
        int32_t outputNames;
        int32_t targetInputs;
    };
    // In the taken output case the first Connect fills port 0 of the target, so the count stays 2.
    // The second is refused, and the source still names the first target. A case that appends ends
    // with 3 inputs.
    const Case cases[] = {
        {"output port 1", [](Playable& s, Playable& t, Playable&) { return Playable::Connect(&s, &t, 1, -1); }, false, {noPort}, 0, 2},
        {"output port -1 means 0", [](Playable& s, Playable& t, Playable&) { return Playable::Connect(&s, &t, -1, -1); }, true, {}, 1, 3},
        {"output port -2", [](Playable& s, Playable& t, Playable&) { return Playable::Connect(&s, &t, -2, -1); }, false, {noPort}, 0, 2},
        {"a second target on a taken output",
         [](Playable& s, Playable& t, Playable& o) { return Playable::Connect(&s, &t, 0, 0) && Playable::Connect(&s, &o, 0, -1); },
         false,
         {taken},
         1,
         2},
        {"a target port past the count",
         [](Playable& s, Playable& t, Playable&) { return Playable::Connect(&s, &t, 0, 2); },
         false,
         {},
         0,
         2},
        {"target port -2", [](Playable& s, Playable& t, Playable&) { return Playable::Connect(&s, &t, 0, -2); }, false, {}, 0, 2},
        {"no source appends", [](Playable&, Playable& t, Playable&) { return Playable::Connect(nullptr, &t, 0, -1); }, true, {}, 0, 3},
        {"no source sets", [](Playable&, Playable& t, Playable&) { return Playable::Connect(nullptr, &t, 0, 1); }, true, {}, 0, 2},
        {"no target", [](Playable& s, Playable&, Playable&) { return Playable::Connect(&s, nullptr, 0, 0); }, true, {}, 0, 2},
        {"freeing the output lets it connect again",
         [](Playable& s, Playable& t, Playable& o)
         {
             // Port 1 exists and is empty, so it is filled rather than added. Disconnect clears
             // the source's output as well, and without that the second Connect would be refused
             // as taken.
             Playable::Connect(&s, &t, 0, 1);
             Playable::Disconnect(t, 1);
             return Playable::Connect(&s, &o, 0, -1);
         },
         true,
         {},
         2,
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingPlayable* source = NewPlayable();
        RecordingPlayable* target = NewPlayable();
        RecordingPlayable* other = NewPlayable();
        // Connecting no source appends an empty port, so the target starts with ports 0 and 1.
        Playable::Connect(nullptr, target, 0, -1);
        Playable::Connect(nullptr, target, 0, -1);
        // Leaves in the log just what the case itself writes.
        LogCapture::Clear();
        EXPECT_EQ(c.answer, c.run(*source, *target, *other));
        EXPECT_EQ(c.messages, LogCapture::Messages());
        Playable* const expectedOutput[] = {nullptr, target, other};
        EXPECT_EQ(expectedOutput[c.outputNames], source->GetOutput(0));
        EXPECT_EQ(c.targetInputs, target->GetInputCount());
        // Unlinks the source from whichever target took it, so that the three can be destroyed
        // separately. Disconnect empties a port without removing it, so the count and the indices
        // hold while the loop runs.
        for (Playable* playable : {static_cast<Playable*>(target), static_cast<Playable*>(other)})
            for (int32_t i = 0; i < playable->GetInputCount(); ++i)
                if (playable->GetInput(i) == source)
                    Playable::Disconnect(*playable, i);
        DirectorTest::DestroyAll({source, target, other});
    }
}

TEST_F(PlayablePortTest, DisconnectKeepsTheCountAndTheWeight)
{
    LogCapture log;
    RecordingPlayable* lone = NewPlayable();
    // With no inputs at all even port 0 is outside the range.
    Playable::Disconnect(*lone, 0);
    EXPECT_EQ(std::vector<std::string>{"Attempt to disconnect invalid input (0)"}, LogCapture::Messages());

    RecordingPlayable* mixer = NewPlayable();
    RecordingPlayable* source = NewPlayable();
    Playable::Connect(nullptr, mixer, 0, -1);
    Playable::Connect(source, mixer, 0, -1);
    mixer->SetInputWeight(1, 0.25f);
    LogCapture::Clear();
    Playable::Disconnect(*mixer, 0);
    EXPECT_TRUE(LogCapture::Messages().empty()) << "an empty existing port changes nothing";
    // The port stays in place with its weight, and the source's output is freed too. Ports after
    // it would therefore keep their numbers.
    Playable::Disconnect(*mixer, 1);
    EXPECT_EQ(2, mixer->GetInputCount());
    EXPECT_EQ(nullptr, mixer->GetInput(1));
    EXPECT_FLOAT_EQ(0.25f, mixer->GetInputWeight(1));
    EXPECT_EQ(nullptr, source->GetOutput(0));
    // For Disconnect -1 is an invalid port, unlike for Connect, where it means append.
    Playable::Disconnect(*mixer, -1);
    Playable::Disconnect(*mixer, 3);
    EXPECT_EQ((std::vector<std::string>{"Attempt to disconnect invalid input (-1)", "Attempt to disconnect invalid input (3)"}),
              LogCapture::Messages());
    DestroyAll({lone, mixer, source});
}

// Since negative weights are not stored, an answer of -1 can be told apart from any weight a port
// holds.
TEST_F(PlayablePortTest, WeightsIgnoreNegativeValuesAndAnswerMinusOneOutside)
{
    RecordingPlayable* mixer = NewPlayable();
    Playable::Connect(nullptr, mixer, 0, -1);
    Playable::Connect(nullptr, mixer, 0, -1);
    mixer->SetInputWeight(0, 0.5f);
    // Ignored rather than clamped to 0: the port keeps 0.5.
    mixer->SetInputWeight(0, -0.5f);
    // Writing outside the range adds no port and logs nothing that this test looks for; reading
    // port 5 afterwards still gives -1.
    mixer->SetInputWeight(5, 0.75f);
    mixer->SetInputWeight(-1, 0.75f);
    EXPECT_FLOAT_EQ(0.5f, mixer->GetInputWeight(0));
    EXPECT_FLOAT_EQ(1.0f, mixer->GetInputWeight(1)) << "a new port weighs 1";
    EXPECT_FLOAT_EQ(-1.0f, mixer->GetInputWeight(5));
    EXPECT_FLOAT_EQ(-1.0f, mixer->GetInputWeight(-1));
    EXPECT_EQ(0.0, mixer->GetDuration()) << "a new playable has no duration yet";
    Playable::Destroy(mixer);
}

// Refill doubles a class that ran dry: 3 nodes in use and none free become 6 with 3 free. The
// request flag tells whether there is anything to do.
TEST_F(PlayablePortTest, RefillGivesAnEmptyClassAsManyNodesAsItHad)
{
    std::vector<RecordingPlayable*> playables;
    for (int32_t i = 0; i < 3; ++i)
        playables.push_back(NewPlayable());
    EXPECT_TRUE(PlayableNodePool::IsRefillRequested());
    EXPECT_EQ(3, PlayableNodePool::GetAllocatedCount(0));
    EXPECT_EQ(0, PlayableNodePool::GetFreeCount(0));
    PlayableNodePool::Refill();
    EXPECT_FALSE(PlayableNodePool::IsRefillRequested());
    EXPECT_EQ(6, PlayableNodePool::GetAllocatedCount(0));
    EXPECT_EQ(3, PlayableNodePool::GetFreeCount(0));
    EXPECT_EQ(3, PlayableNodePool::GetInUseCount(0));
    // As many again as none is still none, so an unused class costs nothing.
    EXPECT_EQ(0, PlayableNodePool::GetAllocatedCount(1)) << "a class never used gets none";

    for (int32_t i = 0; i < 3; ++i)
        playables.push_back(NewPlayable());
    EXPECT_FALSE(PlayableNodePool::IsRefillRequested()) << "taken from the spares";
    // Without a request this does nothing, although the last spare has just been taken and the
    // free count is 0.
    PlayableNodePool::Refill();
    EXPECT_EQ(6, PlayableNodePool::GetAllocatedCount(0));
    for (RecordingPlayable* playable : playables)
        Playable::Destroy(playable);
    // The nodes come back in the phase run, not in Destroy. They return to the free list, so all 6
    // stay allocated.
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(0, PlayableNodePool::GetInUseCount(0));
    EXPECT_EQ(6, PlayableNodePool::GetFreeCount(0));
}

using PlayableDestructionTest = DirectorTest;

TEST_F(PlayableDestructionTest, DestroyingARootDestroysItsSubtreeAtTheNextPhaseRun)
{
    const auto [root, middle, leaf] = director_testing::NewChain();
    // Taken before the destroy, because the handle's record is read again after the playable is
    // gone.
    const PlayableHandle leafHandle = leaf->GetHandle();

    Playable::Destroy(root);
    // A second Destroy of the same root has to be harmless: the subtree must not be queued for
    // release twice.
    Playable::Destroy(root);
    EXPECT_TRUE(root->IsDestroying());
    EXPECT_TRUE(middle->IsDestroying());
    EXPECT_TRUE(leaf->IsDestroying());
    EXPECT_EQ(3, PlayableNodePool::GetInUseCount(0)) << "memory stays until the next phase run";
    // Until the phase run the record still points at the playable, so code holding a handle can
    // reach it.
    EXPECT_EQ(leaf, leafHandle.record->playable);
    GetDirectorManager().RunPhase(2);
    EXPECT_EQ(0, PlayableNodePool::GetInUseCount(0));
    // Reading the record here is allowed because it is not freed together with its playable.
    EXPECT_EQ(leafHandle.version, leafHandle.record->version) << "a native destroy leaves the version";
}

// The mixer outlives its input. The port must be cleared when the source goes, or it would keep a
// pointer to released memory, and the weight waits for the next source.
TEST_F(PlayableDestructionTest, ADestroyedInputLeavesItsPortEmptyAndItsWeight)
{
    RecordingPlayable* mixer = NewPlayable();
    RecordingPlayable* source = NewPlayable();
    Playable::Connect(source, mixer, 0, -1);
    mixer->SetInputWeight(0, 0.75f);
    Playable::Destroy(source);
    GetDirectorManager().RunPhase(2);
    ASSERT_EQ(1, mixer->GetInputCount());
    EXPECT_EQ(nullptr, mixer->GetInput(0));
    EXPECT_FLOAT_EQ(0.75f, mixer->GetInputWeight(0));
    Playable::Destroy(mixer);
}

TEST_F(PlayableDestructionTest, HandleRecordsComeFromTheFreeListThenNew)
{
    std::vector<RecordingPlayable*> playables;
    // The comparison includes the limit, so one playable more is made than there are preallocated
    // records.
    for (int32_t i = 0; i <= DirectorManager::kPreallocatedHandleRecords; ++i)
        playables.push_back(NewPlayable());
    // A record from the free list shows version 11, a newly made one 10, so the version tells
    // where a record came from.
    for (int32_t i = 0; i < DirectorManager::kPreallocatedHandleRecords; ++i)
        EXPECT_EQ(11u, playables[static_cast<size_t>(i)]->GetHandle().version);
    RecordingPlayable* last = playables.back();
    const PlayableHandle handle = last->GetHandle();
    EXPECT_EQ(10u, handle.version) << "the free list ran out";
    EXPECT_EQ(handle.record, last->GetHandle().record) << "a playable keeps its record";
    EXPECT_TRUE(handle.IsValid());
    // The handle keeps its own copy of the version, so raising the one in the shared record
    // invalidates this handle and other copies like it.
    ++handle.record->version;
    EXPECT_FALSE(handle.IsValid()) << "a managed destroy moves the version on";
    // A null record is checked before the version, which would have nothing to be compared with.
    EXPECT_FALSE((PlayableHandle{nullptr, 10}).IsValid());
    for (RecordingPlayable* playable : playables)
        Playable::Destroy(playable);
}

using PlayableWalkTest = DirectorTest;

// Has the signature of a visitor callback. The user data is the vector of playables that Walk
// passes in.
void RecordVisit(void* userData, Playable& playable, Playable*, void*, void*, void*)
{
    static_cast<std::vector<const Playable*>*>(userData)->push_back(&playable);
}

// The playables a walk called back, in order, and its hash.
struct WalkResult
{
    std::vector<const Playable*> order;
    uint64_t hash;
};

// Uses a new visitor for each walk, because the hash is gathered in the visitor and would
// otherwise carry over from an earlier walk.
WalkResult Walk(Playable* root, bool followPlayingInputs)
{
    WalkResult result;
    PlayableGraphVisitor visitor;
    visitor.callback = &RecordVisit;
    visitor.followPlayingInputs = followPlayingInputs;
    // The last argument is the weight the root starts with. At 1 the root itself is called, and
    // the products below it are made of port weights alone.
    PlayableGraphVisitor::Traverse(visitor, &result.order, root, nullptr, nullptr, nullptr, nullptr, 1.0f);
    result.hash = visitor.graphHash;
    return result;
}

// The walk keeps no record of where it has been, so a shared playable is called once for each path
// whose product of weights is above 0.
TEST_F(PlayableWalkTest, APlayableReachedTwiceIsVisitedOncePerPath)
{
    // root -> a (0.5) -> shared (0.5); root -> b (1) -> shared (0.25)
    RecordingPlayable* root = NewPlayable();
    RecordingPlayable* a = NewPlayable();
    RecordingPlayable* b = NewPlayable();
    RecordingPlayable* shared = NewPlayable();
    Playable::Connect(a, root, 0, -1);
    Playable::Connect(b, root, 0, -1);
    Playable::Connect(shared, a, 0, -1);
    // The shared playable's single output is already taken by the other branch, so Connect would
    // refuse it. An empty port is added instead and filled directly, which does not ask for a free
    // output.
    Playable::Connect(nullptr, b, 0, -1);
    b->SetInputConnection(shared, 0);
    root->SetInputWeight(0, 0.5f);
    a->SetInputWeight(0, 0.5f);
    b->SetInputWeight(0, 0.25f);

    // Both products are 0.25: 0.5 * 0.5 on one branch and 1 * 0.25 on the other.
    EXPECT_EQ((std::vector<const Playable*>{root, a, shared, b, shared}), Walk(root, true).order);
    // A path whose product is 0 still walks (the input plays) but calls nothing.
    b->SetInputWeight(0, 0.0f);
    EXPECT_EQ((std::vector<const Playable*>{root, a, shared, b}), Walk(root, true).order);
    // Removes the link made by hand, so that the shared playable is reached by a single path when
    // the root is destroyed.
    b->SetInputConnection(nullptr, 0);
    DestroyAll({root, shared});
}

// Two decisions are made for an input: whether to enter it, which depends on its weight or play
// state, and whether to call it, which depends on the product of weights down to it.
TEST_F(PlayableWalkTest, FollowingPlayingInputsVisitsAZeroWeightInputWithoutCallingIt)
{
    const auto [root, muted, below] = director_testing::NewChain();
    root->SetInputWeight(0, 0.0f);

    for (bool follow : {true, false})
    {
        SCOPED_TRACE(follow);
        const WalkResult walk = Walk(root, follow);
        EXPECT_EQ(std::vector<const Playable*>{root}, walk.order) << "a zero product calls nothing";
        // The walk reached 'below' only when following: its port then counts.
        EXPECT_EQ(follow, walk.hash != Walk(root, false).hash);
    }
    // Play state is the sole reason to enter an input at weight 0, so pausing it makes both kinds
    // of walk stop at the same place.
    muted->SetPlayState(0);
    EXPECT_EQ(Walk(root, true).hash, Walk(root, false).hash) << "a paused input at weight 0 is skipped either way";
    Playable::Destroy(root);
}

// The hash covers the sources in the ports and not the root, so two mixers with the same sources
// can differ through the order alone.
TEST_F(PlayableWalkTest, TheHashFollowsPortOrderAndIgnoresEmptyPorts)
{
    RecordingPlayable* first = NewPlayable();
    RecordingPlayable* second = NewPlayable();
    RecordingPlayable* forward = NewPlayable();
    RecordingPlayable* backward = NewPlayable();
    // With port -1 this appends, and it lets both sources sit in two mixers at once, which Connect
    // would not allow.
    forward->SetInputConnection(first, -1);
    forward->SetInputConnection(second, -1);
    backward->SetInputConnection(second, -1);
    backward->SetInputConnection(first, -1);
    auto hashOf = [](Playable* root) { return Walk(root, false).hash; };
    const uint64_t forwardHash = hashOf(forward);
    EXPECT_NE(forwardHash, hashOf(backward));
    const uint64_t k = PlayableGraphVisitor::kHashMultiplier;
    // Rotates left by r bits. r has to lie between 1 and 63, since a shift by 64 is undefined.
    auto rotl = [](uint64_t v, unsigned r) { return (v << r) | (v >> (64 - r)); };
    // The term of a port is the source's address times the multiplier, rotated by the port number
    // plus 1. XOR gives the same result in any order, so the rotation is what makes the port
    // count.
    EXPECT_EQ(rotl(reinterpret_cast<uintptr_t>(first) * k, 1) ^ rotl(reinterpret_cast<uintptr_t>(second) * k, 2), forwardHash);
    forward->SetInputConnection(nullptr, -1);
    EXPECT_EQ(forwardHash, hashOf(forward)) << "an empty port adds nothing";
    // Empties the ports first, so that destroying the two mixers does not reach the same sources
    // from both sides.
    forward->SetInputConnection(nullptr, 0);
    forward->SetInputConnection(nullptr, 1);
    backward->SetInputConnection(nullptr, 0);
    backward->SetInputConnection(nullptr, 1);
    DestroyAll({first, second, forward, backward});
}

// One callback of a walk: the playable and the parent it was given.
struct Visit
{
    const Playable* playable;
    const Playable* parent;
};

struct WeightedWalk
{
    std::vector<Visit> visits;
    uint64_t hash = 0;
    bool allJobSafe = true;
};

// The walk as a plain recursion, the reference of the flat walk.
void ReferenceWalk(WeightedWalk& walk, Playable& playable, Playable* parent, float weight, bool follow)
{
    // Asked before the weight is looked at, so a playable that is entered but not called still
    // counts for job safety.
    walk.allJobSafe = walk.allJobSafe && playable.CanRunInJobs();
    if (weight > 0.0f)
        walk.visits.push_back({&playable, parent});
    for (int32_t k = 0; k < playable.GetInputCount(); ++k)
    {
        Playable* source = playable.GetInput(k);
        if (source == nullptr)
            continue;
        const uint64_t term = reinterpret_cast<uintptr_t>(source) * PlayableGraphVisitor::kHashMultiplier;
        // Port 63 gives 64 % 64 = 0. Shifting right by 64 - 0 would be undefined, so that term is
        // used as it is. Port 64 starts again at rotation 1.
        const unsigned rotation = static_cast<unsigned>(k + 1) % 64;
        walk.hash ^= rotation == 0 ? term : (term << rotation) | (term >> (64 - rotation));
        const float w = playable.GetInputWeight(k);
        // The term above is added whether or not the input is entered, so a port at weight 0 is
        // part of the hash and only what lies below it can drop out. The port's own weight decides
        // here, not the product.
        if (w > 0.0f || (follow && source->GetPlayState() == Playable::kPlayStatePlaying))
            ReferenceWalk(walk, *source, &playable, w * weight, follow);
    }
}

// Compares the flat walk with ReferenceWalk call by call, including the order and the parent
// given, on a graph meant to reach its limits in depth and width.
TEST_F(PlayableWalkTest, DeepAndWideGraphsWalkAsTheRecursionDoes)
{
    // A chain far deeper than the walk keeps on its own stack, with a side
    // input at every level (weights 0.5, 0 and 1 in turn, some paused), and a
    // mixer of 70 inputs, so port 63 hashes without rotation.
    std::vector<RecordingPlayable*> chain{NewPlayable()};
    std::vector<RecordingPlayable*> sides;
    for (int32_t level = 1; level < 300; ++level)
    {
        RecordingPlayable* next = NewPlayable();
        RecordingPlayable* side = NewPlayable();
        RecordingPlayable* above = chain.back();
        // The side input takes port 0 and the chain goes on through port 1, so at every level the
        // walk must finish the side and then return for the next port.
        Playable::Connect(side, above, 0, -1);
        Playable::Connect(next, above, 0, -1);
        // Level 3 gets 0.5, level 1 gets 0 and level 2 gets 1. The port of the chain keeps its
        // weight of 1, so the product along the chain stays 1 down to the mixer.
        above->SetInputWeight(0, level % 3 == 0 ? 0.5f : (level % 3 == 1 ? 0.0f : 1.0f));
        // Level 1 has weight 0 and plays, so it is entered only when following. Level 10 has
        // weight 0 and is paused, so it is skipped either way.
        if (level % 5 == 0)
            side->SetPlayState(0);
        // 200 % 3 is 2, so this side has weight 1 and is entered in both walks, paused or not. Its
        // refusal must therefore show in both.
        side->jobSafe = level != 200;
        chain.push_back(next);
        sides.push_back(side);
    }
    for (int32_t i = 0; i < 70; ++i)
    {
        RecordingPlayable* source = NewPlayable();
        Playable::Connect(source, chain.back(), 0, -1);
        // Every fourth source gets weight 0. Port 63 gets 0.25, so the input with the unrotated
        // term is also called.
        chain.back()->SetInputWeight(i, i % 4 == 0 ? 0.0f : 0.25f);
    }
    // Makes a gap between filled ports. The walk has to skip it and still hash port 6 with
    // rotation 7, by its number and not by how many sources came before.
    chain.back()->SetInputConnection(nullptr, 5);

    for (bool follow : {true, false})
    {
        SCOPED_TRACE(follow);
        WeightedWalk expected;
        ReferenceWalk(expected, *chain[0], nullptr, 1.0f, follow);
        WeightedWalk actual;
        PlayableGraphVisitor visitor;
        // Gathers just the calls. The hash and the job flag of the flat walk are kept by the
        // visitor and are read from there below.
        visitor.callback = [](void* userData, Playable& playable, Playable* parent, void*, void*, void*)
        {
            auto& walk = *static_cast<WeightedWalk*>(userData);
            walk.visits.push_back({&playable, parent});
        };
        visitor.followPlayingInputs = follow;
        PlayableGraphVisitor::Traverse(visitor, &actual, chain[0], nullptr, nullptr, nullptr, nullptr, 1.0f);
        // Stops the test on a different length, because the loop below indexes both lists by the
        // same number.
        ASSERT_EQ(expected.visits.size(), actual.visits.size());
        for (size_t i = 0; i < expected.visits.size(); ++i)
        {
            ASSERT_EQ(expected.visits[i].playable, actual.visits[i].playable) << i;
            ASSERT_EQ(expected.visits[i].parent, actual.visits[i].parent) << i;
        }
        EXPECT_EQ(expected.hash, visitor.graphHash);
        // Compared with a fixed value as well as with the reference, so the check cannot pass by
        // both walks missing the side input.
        EXPECT_FALSE(visitor.allJobSafe) << "one side input cannot run in jobs";
        EXPECT_EQ(expected.allJobSafe, visitor.allJobSafe);
    }
    Playable::Destroy(chain[0]);
}

// Both setters are called on the root and checked two levels down, so a setter that stopped at the
// direct inputs would fail the play state check.
TEST_F(PlayableWalkTest, TimeAndPlayStateReachTheWholeGraph)
{
    const auto [root, child, grandchild] = director_testing::NewChain();
    root->SetPlayState(0);
    EXPECT_EQ(0u, grandchild->GetPlayState());
    root->SetTime(1.5);
    EXPECT_EQ(0.0, grandchild->GetTime()) << "the base class keeps no time";
    Playable::Destroy(root);
}
} // namespace
