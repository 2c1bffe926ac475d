/*
 * Runs a PreloadManager with operations that only record what happens to them: Perform on the
 * loading thread, then the time slices and the final integration on the main thread. Both threads
 * write to one locked journal, whose lines are compared with the expected order. Time comes from
 * clocks moved by hand where a test depends on budgets or reported timings. The tests keep a
 * reference of their own to each operation, so state and reference count can be read after the
 * manager has let go, and they stop the manager before it is destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/PreloadManagerOperation.h"
#include "Runtime/Loading/Tests/LoadingTestSupport.h"

namespace
{
// What the operations of a test did, in order, from either thread.
struct Journal
{
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    // Hands out a copy made under the lock, so a test can walk through it while the loading thread
    // still adds lines.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    // The journal is kept by reference and must outlive the operation; the tests declare it first.
    // The priority has to be set before queuing, as it decides the place in the queue.
    RecordingOperation(Journal& journal, std::string name, int32_t priority = 0) : m_Journal(journal), m_Name(std::move(name))
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        // The sleep comes before the journal line, so the line marks the end of the work. The
        // loading thread reads this field without a lock, so set it before the operation is
        // queued.
        if (m_PerformSeconds > 0.0)
            Thread::Sleep(m_PerformSeconds);
        m_Journal.Add("perform " + m_Name);
    }
    bool AllowsLoadingThreadToContinue() override { return m_LetThreadContinue; }
    bool IntegrateTimeSliced(int32_t budgetMs) override
    {
        // Keeps the budget it was offered, then pretends to have used m_SliceMs of it by moving
        // the fake clock. That has an effect only where a test installed ScopedFakeTicks.
        // Answering true ends the slicing after one call.
        m_Budgets.push_back(budgetMs);
        FakeTicks::AdvanceMs(m_SliceMs);
        return true;
    }
    void IntegrateMainThread() override { m_Journal.Add("integrate " + m_Name); }
    bool MustCompleteNextFrame() override { return m_MustComplete; }

    Journal& m_Journal;
    std::string m_Name;
    std::vector<int32_t> m_Budgets;
    uint64_t m_SliceMs = 0;
    double m_PerformSeconds = 0.0;
    bool m_LetThreadContinue = true;
    std::atomic<bool> m_MustComplete{false};
};

// Steps the manager until every operation was performed; activation held back
// keeps them from completing meanwhile.
void StepUntilPerformed(PreloadManager& manager, std::initializer_list<PreloadManagerOperation*> operations)
{
    // The limit ends the wait if the thread gets stuck. Comparing with "at least performed" also
    // accepts operations that have gone further.
    for (int i = 0; i < 100000; ++i)
    {
        bool all = true;
        for (PreloadManagerOperation* operation : operations)
            all = all && operation->GetState() >= PreloadManagerOperation::kPerformed;
        if (all)
            return;
        manager.UpdatePreloadingSingleStep(0, 0);
        Thread::Sleep(0.0005);
    }
    // FAIL leaves only this helper; the calling test records the failure and carries on.
    FAIL() << "the loading thread never performed the operations";
}

// Gives back the reference the test got from new when the scope ends, also when a fatal assertion
// leaves the test early.
struct Holder
{
    explicit Holder(PreloadManagerOperation* operation) : op(operation) {}
    ~Holder() { op->Release(); }
    PreloadManagerOperation* op;
};
} // namespace

TEST(PreloadManagerBudget, ComesFromTheLoadingThreadPriority)
{
    // Only 0, 2 and 4 have budgets of their own. The unlisted values 3, 7 and -1 fall back to 4
    // ms, the same as priority 1.
    const struct
    {
        int32_t priority;
        int32_t budget;
    } cases[] = {{0, 2}, {1, 4}, {2, 10}, {3, 4}, {4, 50}, {7, 4}, {-1, 4}};
    for (const auto& row : cases)
        EXPECT_EQ(PreloadManager::BudgetForPriority(row.priority), row.budget) << row.priority;
}

TEST(PreloadManager, AStepEndingAfterThreeOfFourMillisecondsLeavesOne)
{
    ScopedFakeTicks ticks;
    Journal journal;
    PreloadManager manager;
    // This priority gives the frame its 4 ms.
    manager.GetThread().SetPriority(Thread::kBelowNormalPriority);
    auto* first = new RecordingOperation(journal, "first");
    auto* second = new RecordingOperation(journal, "second");
    auto* third = new RecordingOperation(journal, "third");
    Holder h1(first), h2(second), h3(third);
    for (RecordingOperation* operation : {first, second, third})
    {
        // Held back so that all three are performed before the measured frame; otherwise the
        // thread's speed would decide how many take part in it.
        operation->SetAllowSceneActivation(false);
        manager.AddToQueue(operation);
    }
    StepUntilPerformed(manager, {first, second, third});
    // Set only now, so that the steps spent waiting for the thread did not move the clock.
    first->m_SliceMs = 3;
    second->m_SliceMs = 1;
    for (RecordingOperation* operation : {first, second, third})
    {
        // The waiting steps may have offered slices already; only those of the measured frame
        // should count.
        operation->m_Budgets.clear();
        operation->SetAllowSceneActivation(true);
    }

    // The first slice is offered 4 ms and uses 3, so the second is offered 1 and uses it up. With
    // 0 left the third is not even asked and has to wait for the next frame.
    manager.UpdatePreloading();
    EXPECT_EQ(first->m_Budgets, (std::vector<int32_t>{4}));
    EXPECT_EQ(second->m_Budgets, (std::vector<int32_t>{1}));
    // Four milliseconds are used up: the frame ends before the third.
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone());
    EXPECT_FALSE(third->IsDone());
    EXPECT_TRUE(third->m_Budgets.empty());

    manager.UpdatePreloading();
    EXPECT_TRUE(third->IsDone());
    EXPECT_FALSE(manager.IsLoading());
    manager.Stop();
}

// On a stepped clock a frame's step waits for the thread and integrates without
// a budget, so what was queued before the frame completes in it, in one order,
// however slowly the thread performs and however long the slices take.
TEST(PreloadManager, ASteppedFrameCompletesWhatWasQueuedBeforeIt)
{
    ScopedFakeTicks ticks;
    Journal journal;
    PreloadManager manager;
    manager.SetStepped(true);
    auto* slow = new RecordingOperation(journal, "slow");
    auto* blocking = new RecordingOperation(journal, "blocking");
    auto* last = new RecordingOperation(journal, "last");
    Holder h1(slow), h2(blocking), h3(last);
    slow->m_PerformSeconds = 0.03;
    // Far beyond any normal frame budget, so an ordinary frame would have ended after this slice.
    slow->m_SliceMs = 500;
    // Keeps the thread from taking "last" until this one is integrated.
    blocking->m_LetThreadContinue = false;
    last->m_PerformSeconds = 0.01;
    for (RecordingOperation* operation : {slow, blocking, last})
        manager.AddToQueue(operation);

    manager.UpdatePreloading();
    for (RecordingOperation* operation : {slow, blocking, last})
    {
        EXPECT_TRUE(operation->IsDone()) << operation->m_Name;
        EXPECT_EQ(operation->m_Budgets, (std::vector<int32_t>{PreloadManager::kUnlimitedBudget})) << operation->m_Name;
    }
    // "perform blocking" precedes "integrate slow" because the step waits for the thread before it
    // integrates. "perform last" comes after "integrate blocking" because the thread was not
    // allowed past that operation.
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"perform slow", "perform blocking", "integrate slow", "integrate blocking",
                                                         "perform last", "integrate last"}));

    // Held back, a performed operation waits in a stepped frame as in any other.
    auto* held = new RecordingOperation(journal, "held");
    Holder h4(held);
    held->SetAllowSceneActivation(false);
    manager.AddToQueue(held);
    // The stepped wait covers the loading thread only, not the activation, so this call returns
    // instead of hanging on the held operation.
    manager.UpdatePreloading();
    EXPECT_EQ(held->GetState(), PreloadManagerOperation::kPerformed);
    held->SetAllowSceneActivation(true);
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    manager.Stop();
}

namespace
{
// A stepped host's report clock, moved by hand in nanoseconds.
std::atomic<uint64_t> s_ReportNow{0};

uint64_t ReadReportClock()
{
    return s_ReportNow.load();
}

// Its slices and main-thread integration take report-clock time; it keeps
// the timings it reports.
class TimedOperation : public RecordingOperation
{
public:
    using RecordingOperation::RecordingOperation;

    // Moves the report clock by 5 ms, while the base class moves the loading ticks by m_SliceMs.
    // The two differ on purpose, so the reported numbers show which clock was read.
    bool IntegrateTimeSliced(int32_t budgetMs) override
    {
        s_ReportNow.fetch_add(5'000'000);
        return RecordingOperation::IntegrateTimeSliced(budgetMs);
    }
    void IntegrateMainThread() override
    {
        s_ReportNow.fetch_add(2'000'000);
        RecordingOperation::IntegrateMainThread();
    }
    void ReportTimings(float performMs, float integrateMs, float timeSlicedMs, float totalMs) override
    {
        // Stored in the order perform, integrate, time-sliced, total, which the tests rely on when
        // they compare or index.
        timings = {performMs, integrateMs, timeSlicedMs, totalMs};
    }

    std::vector<float> timings;
};
} // namespace

// With a report clock the timings follow it, whatever the loading thread and
// the loading ticks did: the same on every run. Without one they are the
// loading ticks'.
TEST(PreloadManager, AReportClockTimesTheLoadFromItsQueueToItsIntegration)
{
    ScopedFakeTicks ticks;
    Journal journal;
    {
        PreloadManager manager;
        manager.SetStepped(true);
        // Set before queuing, since the load is timed from the moment it joins the queue.
        manager.SetReportClock(&ReadReportClock);
        auto* operation = new TimedOperation(journal, "timed");
        Holder holder(operation);
        // A real sleep on the loading thread that must not show in the timings. The reported 20 ms
        // come from moving the report clock between queuing and the step.
        operation->m_PerformSeconds = 0.02;
        operation->m_SliceMs = 500;
        s_ReportNow.store(1'000'000'000);
        manager.AddToQueue(operation);
        // The next frame's step, 20 ms later on the host's clock.
        s_ReportNow.fetch_add(20'000'000);
        manager.UpdatePreloading();
        ASSERT_TRUE(operation->IsDone());
        // 20 ms from queuing to the step, 2 ms of main-thread integration and 5 ms of slices add
        // up to 27. The 500 ms on the loading ticks appear nowhere.
        EXPECT_EQ(operation->timings, (std::vector<float>{20.0f, 2.0f, 5.0f, 27.0f}));
        manager.Stop();
    }
    {
        PreloadManager manager;
        manager.SetStepped(true);
        auto* operation = new TimedOperation(journal, "ticks");
        Holder holder(operation);
        operation->m_SliceMs = 500;
        manager.AddToQueue(operation);
        manager.UpdatePreloading();
        ASSERT_TRUE(operation->IsDone());
        // Fatal, because the next lines index into the vector.
        ASSERT_EQ(operation->timings.size(), 4u);
        // Without a report clock the slice is measured in loading ticks, which only this slice
        // moves, so exactly 500 ms come out.
        EXPECT_EQ(operation->timings[2], 500.0f);
        EXPECT_GE(operation->timings[3], 500.0f);
        manager.Stop();
    }
}

TEST(PreloadManager, HigherPriorityOvertakesQueuedOperationsAndEqualOnesKeepTheirOrder)
{
    Journal journal;
    PreloadManager manager;
    auto* a = new RecordingOperation(journal, "a", 0);
    auto* b = new RecordingOperation(journal, "b", 0);
    auto* c = new RecordingOperation(journal, "c", 2);
    Holder ha(a), hb(b), hc(c);
    manager.AddToQueue(a);
    manager.AddToQueue(b);
    manager.AddToQueue(c);
    // Queuing alone starts nothing.
    Thread::Sleep(0.01);
    // The thread starts with the first step or wait, not with AddToQueue, so all three are in the
    // queue before one is taken and the priorities can take effect.
    EXPECT_FALSE(manager.GetThread().IsRunning());
    EXPECT_TRUE(journal.Lines().empty());
    // One reference is the test's, the other the queue's.
    EXPECT_EQ(a->GetRefCount(), 2);

    manager.WaitForAllOperations();
    std::vector<std::string> performed;
    std::vector<std::string> integrated;
    // Split by kind because only the order within each thread is fixed: "perform a" may land
    // before or after "integrate c", depending on timing.
    for (const std::string& line : journal.Lines())
        (line.rfind("perform", 0) == 0 ? performed : integrated).push_back(line);
    EXPECT_EQ(performed, (std::vector<std::string>{"perform c", "perform a", "perform b"}));
    EXPECT_EQ(integrated, (std::vector<std::string>{"integrate c", "integrate a", "integrate b"}));
    for (RecordingOperation* operation : {a, b, c})
    {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(operation->GetRefCount(), 1);
    }
    manager.Stop();
}

TEST(PreloadManager, HeldBackActivationBlocksLaterOperationsUntilAllowed)
{
    Journal journal;
    PreloadManager manager;
    auto* held = new RecordingOperation(journal, "held");
    auto* later = new RecordingOperation(journal, "later");
    Holder h1(held), h2(later);
    held->SetAllowSceneActivation(false);
    manager.AddToQueue(held);
    manager.AddToQueue(later);
    // Reaching this state for both shows that a held activation does not stop the loading thread;
    // only the integration behind it waits.
    StepUntilPerformed(manager, {held, later});
    for (int frame = 0; frame < 5; ++frame)
    {
        manager.UpdatePreloading();
        EXPECT_EQ(held->GetState(), PreloadManagerOperation::kPerformed);
        EXPECT_FALSE(later->IsDone());
    }
    held->SetAllowSceneActivation(true);
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(later->IsDone());
    manager.Stop();
}

TEST(PreloadManager, AnOperationThatMustCompleteMakesTheFrameWaitForAll)
{
    Journal journal;
    PreloadManager manager;
    auto* held = new RecordingOperation(journal, "held");
    auto* urgent = new RecordingOperation(journal, "urgent");
    Holder h1(held), h2(urgent);
    held->SetAllowSceneActivation(false);
    // The urgent operation stands behind a held one. As the integration keeps the queue's order,
    // the frame has to complete the held one too, although its activation was never allowed.
    urgent->m_MustComplete = true;
    manager.AddToQueue(held);
    manager.AddToQueue(urgent);
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_EQ(manager.GetThread().GetPriority(), Thread::kNormalPriority);
    manager.Stop();
}

namespace
{
// Counted outside the test because the callbacks are plain functions; the test that uses the
// counts sets them to zero first.
int s_Completions = 0;
int s_Cleanups = 0;
void CountCompletion(Object*, void*)
{
    ++s_Completions;
}
void CountCleanup(void*)
{
    ++s_Cleanups;
}
} // namespace

TEST(PreloadManager, StopCompletesTheTakenOperationAndOnlyCleansUpTheOthers)
{
    Journal journal;
    PreloadManager manager;
    auto* taken = new RecordingOperation(journal, "taken");
    auto* never = new RecordingOperation(journal, "never");
    Holder h1(taken), h2(never);
    // The thread waits for the first one's integration, so the second is never
    // taken before the stop.
    taken->m_LetThreadContinue = false;
    taken->SetAllowSceneActivation(false);
    s_Completions = 0;
    s_Cleanups = 0;
    // Completion and cleanup are separate callbacks: an operation dropped by the stop runs the
    // cleanup alone, so what was registered with it can be let go without reporting a load that
    // never happened.
    never->SetCoroutineCallback(&CountCompletion, nullptr, nullptr, &CountCleanup);
    manager.AddToQueue(taken);
    manager.AddToQueue(never);
    StepUntilPerformed(manager, {taken});

    // The stop does not wait for permission: the operation already taken is integrated although
    // its activation is still held back.
    manager.Stop();
    EXPECT_TRUE(taken->IsDone());
    EXPECT_EQ(never->GetState(), PreloadManagerOperation::kQueued);
    EXPECT_EQ(s_Completions, 0);
    EXPECT_EQ(s_Cleanups, 1);
    // The queue gave up its reference to the dropped operation too, leaving the test's.
    EXPECT_EQ(never->GetRefCount(), 1);
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"perform taken", "integrate taken"}));
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_FALSE(manager.GetThread().IsRunning());
}

namespace
{
class RecordingScripting : public ILoadingScriptingServices
{
public:
    // The domain is the address of a number of the fake's own.
    ScriptingDomainPtr GetDomain() override { return reinterpret_cast<ScriptingDomainPtr>(&m_Domain); }
    // Called for the loading thread, hence the atomics. 0 means never attached, 1 attached to this
    // fake's domain and -1 to another one.
    void AttachThread(ScriptingDomainPtr domain) override { m_Attached.store(domain == GetDomain() ? 1 : -1); }
    void DetachCurrentThread() override { m_Detached.store(true); }
    int m_Domain = 0;
    std::atomic<int> m_Attached{0};
    std::atomic<bool> m_Detached{false};
};

class RecordingTextures : public ILoadingTextureServices
{
public:
    void ApplyUploadQualitySettings() override { ++m_Applied; }
    bool HasSubstanceSystem() override { return true; }
    bool IsSubstanceSystemBusy() override { return true; }
    void UpdateSubstanceSystem(bool) override { ++m_SubstanceUpdates; }
    int m_Applied = 0;
    int m_SubstanceUpdates = 0;
};
} // namespace

TEST(PreloadManager, TheThreadAttachesToTheDomainAndEveryStepServesTheTextureSystem)
{
    // Both fakes are declared outside the inner block, so they are still there when the manager
    // and its thread end.
    RecordingScripting scripting;
    RecordingTextures textures;
    SetLoadingScriptingServices(&scripting);
    SetLoadingTextureServices(&textures);
    {
        PreloadManager manager;
        // A step with an empty queue still serves the texture system, once, and starts no thread.
        // The counts are checked here because the number of steps taken by the later wait is not
        // fixed.
        manager.UpdatePreloading();
        EXPECT_EQ(textures.m_Applied, 1);
        EXPECT_EQ(textures.m_SubstanceUpdates, 1);
        EXPECT_FALSE(manager.GetThread().IsRunning());

        Journal journal;
        auto* operation = new RecordingOperation(journal, "one");
        Holder holder(operation);
        manager.AddToQueue(operation);
        manager.WaitForAllOperations();
        EXPECT_STREQ(manager.GetThread().GetName(), "KorvaPreload");
        // Ends the thread, so the detach has happened by the time the flag is read below.
        manager.Stop();
    }
    EXPECT_EQ(scripting.m_Attached.load(), 1);
    EXPECT_TRUE(scripting.m_Detached.load());
    // The fakes live on this test's stack; left installed, they would be dangling pointers for the
    // tests that follow.
    SetLoadingScriptingServices(nullptr);
    SetLoadingTextureServices(nullptr);
}
