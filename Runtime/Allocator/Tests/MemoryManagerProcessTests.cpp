// The memory manager's whole life in a fresh child process: start-up, routing,
// moving a block between labels, running out of memory and the report, shutdown
// and the debug allocator set. Each scenario runs in a forked child so that it
// starts with a manager that no test has initialised.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

// g++ names the sanitizers with macros, clang 14 only through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVA_TEST_SANITIZED 1
#endif
#endif
#ifndef KORVA_TEST_SANITIZED
#define KORVA_TEST_SANITIZED 0
#endif

namespace
{
// 512 << 20 is 536870912 bytes. The scenarios request 1 << 30 bytes, twice as much, so that one
// request has to fail however little is in use, while ordinary blocks still fit.
constexpr size_t kAddressSpaceLimit = size_t(512) << 20;

// What the parent learns about a finished child. exitCode is the scenario's return value, or 128
// plus the signal number if a signal ended the child; out and err hold everything it wrote to the
// two streams.
struct ChildResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Takes over the descriptor: it is closed here and must not be used afterwards. A read error ends
// the loop like the end of the file does, so the text read so far is returned.
std::string ReadAll(int fd)
{
    std::string text;
    // The child wrote through duplicates of this descriptor, which share one file offset, so the
    // offset stands at the end of the text and has to go back first.
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

int TempFile()
{
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/korva-memory-XXXXXX";
    const int fd = mkstemp(path);
    // The name goes at once, but the file lives until its last descriptor is closed. Nothing is
    // left behind even when a child aborts.
    unlink(path);
    return fd;
}

// Runs the scenario in a child whose standard output and error go to files; the
// scenario's return value is the exit code.
ChildResult RunInChild(int (*scenario)())
{
    // Text still buffered at the fork would exist in both processes, and the child's copy would
    // end up in its captured output.
    fflush(stdout);
    fflush(stderr);
    const int outFd = TempFile();
    const int errFd = TempFile();
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int code = scenario();
        fflush(stdout);
        fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the test program. It
        // does not flush stdio either, which is why both streams are flushed just before.
        _exit(code);
    }
    ChildResult result;
    int status = 0;
    // The output goes to files and not to pipes, so the child cannot block on a full pipe while
    // the parent waits here and reads only afterwards.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadAll(outFd);
    result.err = ReadAll(errFd);
    return result;
}

// Checks inside the child: failures go to standard error and the exit code.
int g_Failures = 0;

// The attribute lets the compiler check the arguments against the format: parameter 2 is the
// format, and the values start at parameter 3.
void Check(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Check(bool condition, const char* format, ...)
{
    if (condition)
        return;
    // After the fork this is the child's own copy, and it starts at 0 because the parent does not
    // call Check. A failure does not end the scenario, so one run can list several.
    ++g_Failures;
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "CHECK FAILED: ");
    vfprintf(stderr, format, ap);
    fprintf(stderr, "\n");
    va_end(ap);
}

// Looks the owner up by address, whatever label the block was requested with. A block without an
// owner gives a printable text instead of null, so callers can pass the result straight to strcmp
// and %s.
const char* OwnerName(const void* p)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContainingPtr(p);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// The system heap fails above 512 MiB: through the address-space limit, or where
// the sanitizers reserve far more address space than that, through the low-level
// allocator's test limit.
void LimitTheHeap()
{
    if (KORVA_TEST_SANITIZED)
    {
        LowLevelAllocator::SetRequestLimitForTests(kAddressSpaceLimit);
        return;
    }
    // Both the soft and the hard limit are lowered, and an ordinary process cannot raise a hard
    // limit again. That is why this belongs in a forked child: the test program itself keeps its
    // limits.
    rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    Check(setrlimit(RLIMIT_AS, &limit) == 0, "setrlimit");
}

// Walks through early allocation, start-up, routing, a move between allocators and two failing
// requests. The report goes to standard output, while the figures to compare it with go to
// standard error, where the parent test picks them up.
int OutOfMemoryScenario()
{
    LimitTheHeap();
    Thread::InitMainThreadID();
    MemoryManager& manager = GetMemoryManager();
    Check(!manager.IsActive(), "the manager is inactive before start-up");
    // Requested before ThreadInitialize, when no stack allocator exists yet. The block is kept
    // across the start-up on purpose, to be freed by a manager that has changed its routing
    // meanwhile.
    void* early = MallocWithLabel(32, 16, MemLabel::TempAlloc);
    Check(manager.GetEarlyTemporaryAllocationCount() == 1, "early temporary allocations are counted");
    Check(strcmp(OwnerName(early), "ALLOC_FALLBACK") == 0, "early blocks come from the fallback allocator, not %s", OwnerName(early));

    manager.ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    Check(manager.IsActive() && manager.IsInitialized(), "active after the main thread's start-up");
    // TempAlloc now leads to the thread's stack allocator, which never held this block. The free
    // has to recognise the fallback allocator's block and take it off the early count.
    FreeWithLabel(early, MemLabel::TempAlloc);
    Check(manager.GetEarlyTemporaryAllocationCount() == 0, "early blocks freed after start-up still count down");

    struct Case
    {
        MemoryLabel label;
        const char* allocator;
    };
    const Case cases[] = {
        {MemLabel::Default, "ALLOC_DEFAULT"},       {MemLabel::TempJobAlloc, "ALLOC_TEMP_JOB"}, {MemLabel::NewDelete, "IOS new_delete"},
        {MemLabel::BaseObject, "ALLOC_GAMEOBJECT"}, {MemLabel::Geometry, "ALLOC_GFX"},          {MemLabel::Profiler, "ALLOC_PROFILER"},
        {MemLabel::TempAlloc, "ALLOC_TEMP_THREAD"}, {MemLabel::TempOverflow, "ALLOC_DEFAULT"},
    };
    // These blocks stay allocated until the end of the scenario, so each allocator in the table
    // has something in use when the report is written.
    void* blocks[sizeof(cases) / sizeof(cases[0])];
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        blocks[i] = MallocWithLabel(256, 16, cases[i].label);
        Check(blocks[i] != nullptr && strcmp(OwnerName(blocks[i]), cases[i].allocator) == 0, "%s is held by %s, not %s",
              GetMemoryLabelName(cases[i].label), cases[i].allocator, OwnerName(blocks[i]));
    }

    // Moving a block to another label's allocator moves contents and statistics.
    BaseAllocator* defaults = manager.GetAllocator(MemLabel::Default);
    BaseAllocator* objects = manager.GetAllocator(MemLabel::BaseObject);
    // Read before the block is made, so the checks after the move compare only what this one block
    // changed.
    const size_t defaultsUsed = defaults->GetAllocatedMemorySize();
    const size_t objectsUsed = objects->GetAllocatedMemorySize();
    char* moving = static_cast<char*>(MallocWithLabel(1000, 16, MemLabel::Default));
    // The values wrap at 256 (i = 100 stores 300 - 256 = 44), and since 3 and 256 have no common
    // factor the pattern repeats only every 256 bytes. A copy shifted by a few bytes would
    // therefore not match.
    for (int i = 0; i < 1000; ++i)
        moving[i] = static_cast<char>(i * 3);
    char* moved = static_cast<char*>(ReallocWithLabel(moving, 2000, 16, MemLabel::BaseObject));
    // A failed move starts as false, which also keeps the loop from reading through a null
    // pointer.
    bool same = moved != nullptr;
    for (int i = 0; same && i < 1000; ++i)
        same = moved[i] == static_cast<char>(i * 3);
    Check(same, "contents survive the move");
    Check(strcmp(OwnerName(moved), "ALLOC_GAMEOBJECT") == 0, "the moved block is held by ALLOC_GAMEOBJECT");
    Check(defaults->GetAllocatedMemorySize() == defaultsUsed, "ALLOC_DEFAULT gave the block back");
    // The statistics count the bytes requested: the 1000 bytes leave the old allocator and the new
    // one gains exactly 2000.
    Check(objects->GetAllocatedMemorySize() == objectsUsed + 2000, "ALLOC_GAMEOBJECT holds the moved block");

    fflush(stdout);
    // File and line are passed by hand because the report quotes them, and the parent test looks
    // for exactly "Line:77 in OutOfMemoryTest.cpp".
    void* huge = MallocWithLabel(size_t(1) << 30, 16, MemLabel::Default, kAllocateOptionsNone, "OutOfMemoryTest.cpp", 77);
    fflush(stdout);
    Check(huge == nullptr, "1 GiB under a 512 MiB limit fails");
    // The report's lines as the allocators stand now (the temporary allocators held
    // the report's own buffer while it was written).
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        const BaseAllocator* a = manager.GetAllocatorAt(i);
        // Name, bytes used, peak and reserved, separated by single spaces. The parent test
        // rebuilds this line from the numbers in the report, so the two formats have to change
        // together.
        fprintf(stderr, "ALLOCATOR %s %zu %zu %zu\n", a->GetName(), a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(),
                a->GetReservedMemorySize());
    }
    Check(MallocWithLabel(size_t(1) << 30, 16, MemLabel::Default, kAllocateOptionsCanFail) == nullptr, "a failure that may fail is silent");

    FreeWithLabel(moved, MemLabel::BaseObject);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        FreeWithLabel(blocks[i], cases[i].label);
    return g_Failures;
}

// Finds the report's head in the child's output, then walks the allocator lines behind it one by
// one and compares their numbers with the ALLOCATOR lines on standard error.
TEST(MemoryManagerProcess, OutOfMemoryReportListsEveryAllocator)
{
    const ChildResult child = RunInChild(OutOfMemoryScenario);
    ASSERT_EQ(child.exitCode, 0) << child.err << child.out;

    // 1073741824 is 1 << 30, the size the scenario asks for. The text is matched letter by letter,
    // including the spelling "happend".
    const std::string head = "Could not allocate memory: System out of memory!\n"
                             "Trying to allocate: 1073741824B with 16 alignment. MemoryLabel: Default\n"
                             "Allocation happend at: Line:77 in OutOfMemoryTest.cpp\n"
                             "Memory overview\n\n";
    const size_t start = child.out.find(head);
    ASSERT_NE(start, std::string::npos) << child.out;
    // Printed, and logged (the log's console copy), once: the failure that may
    // fail made no report.
    int reports = 0;
    for (size_t at = child.out.find(head); at != std::string::npos; at = child.out.find(head, at + 1))
        ++reports;
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, 2);

    const char* names[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete",   "ALLOC_GAMEOBJECT",
                           "ALLOC_GFX",     "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    // Position of the next line to match. It moves on by the length of each match, so the
    // allocators have to appear in the order of names with nothing between them.
    size_t at = start + head.size();
    for (const char* name : names)
    {
        // The name goes into the pattern unescaped, which works because none of the names contains
        // a special character. The space before the line break is part of the report's line.
        const std::regex line(std::string("\\[ ") + name + " \\] used: ([0-9]+)B \\| peak: ([0-9]+)B \\| reserved: ([0-9]+)B \n");
        std::smatch match;
        const std::string rest = child.out.substr(at);
        // match_continuous ties the match to the start of rest. Without it the search could skip
        // over a missing or misplaced line.
        ASSERT_TRUE(std::regex_search(rest, match, line, std::regex_constants::match_continuous)) << name << "\n" << rest;
        // Allocators the report itself does not use read the same afterwards.
        const std::string now = std::string("ALLOCATOR ") + name + " " + match[1].str() + " ";
        if (strcmp(name, "ALLOC_TEMP_THREAD") != 0 && strcmp(name, "ALLOC_DEFAULT") != 0)
        {
            EXPECT_NE(child.err.find(now + match[2].str() + " " + match[3].str() + "\n"), std::string::npos) << now << "\n" << child.err;
        }
        at += match.length(0);
    }
}

// Makes blocks before the main thread's clean-up and frees them after it, when their allocators
// are gone, and checks that new requests still succeed.
int ShutdownScenario()
{
    Thread::InitMainThreadID();
    MemoryManager& manager = GetMemoryManager();
    manager.ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    void* before = MallocWithLabel(64, 16, MemLabel::Default);
    int* object = new int(3);
    manager.FrameMaintenance(true);
    // Called on the main thread, this shuts the whole manager down, as the two checks after it
    // show.
    manager.ThreadCleanup();
    Check(!manager.IsActive(), "inactive after the main thread's clean-up");
    Check(manager.GetAllocatorCount() == 0, "the allocator list is empty");
    void* after = MallocWithLabel(64, 16, MemLabel::Default);
    Check(after != nullptr && strcmp(OwnerName(after), "ALLOC_FALLBACK") == 0, "later requests use the fallback allocator");
    void* temp = MallocWithLabel(64, 16, MemLabel::TempAlloc);
    Check(temp != nullptr, "TempAlloc still works");
    FreeWithLabel(temp, MemLabel::TempAlloc);
    FreeWithLabel(after, MemLabel::Default);
    // Blocks of the destroyed allocators are left alone, silently.
    FreeWithLabel(before, MemLabel::Default);
    // operator delete gets the same treatment as FreeWithLabel: the int was made before the
    // clean-up.
    delete object;
    // 100 characters do not fit into the string's inline buffer, so constructing it really goes
    // through operator new.
    std::string text(100, 'x');
    Check(text.size() == 100, "the standard library still allocates");
    return g_Failures;
}

TEST(MemoryManagerProcess, AllocationWorksAfterTheMainThreadsCleanup)
{
    const ChildResult child = RunInChild(ShutdownScenario);
    EXPECT_EQ(child.exitCode, 0) << child.err << child.out;
    // The exit code cannot show a complaint about the old blocks, so the captured output is
    // searched for one.
    EXPECT_EQ(child.out.find("Could not free memory"), std::string::npos) << child.out;
}

int DebugAllocatorScenario()
{
    Thread::InitMainThreadID();
    // Installed before the manager is first used, so the answer is there whichever step of the
    // start-up asks for it. The value "1" stands for mode 1, which the guard mode check below
    // expects.
    MemoryManager::SetDebugAllocatorModeQuery([] { return MemoryManager::DebugAllocatorModeFromValue("1"); });
    MemoryManager& manager = GetMemoryManager();
    manager.ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    Check(manager.IsUsingDebugAllocators(), "the debug allocator set is in use");
    Check(manager.GetAllocatorCount() == 2, "ALLOC_DEBUG and ALLOC_TEMP_THREAD are registered");
    // The cast is not checked at run time. It relies on ALLOC_DEBUG being registered first, and
    // the next check confirms that by name.
    const DebugAllocator* debug = static_cast<const DebugAllocator*>(manager.GetAllocatorAt(0));
    Check(strcmp(debug->GetName(), "ALLOC_DEBUG") == 0 && debug->GetGuardMode() == 1, "ALLOC_DEBUG with the flag's mode");
    // These labels lead to different allocators in the normal set; here even TempAlloc has to end
    // up in ALLOC_DEBUG.
    for (MemoryLabel label : {MemLabel::Default, MemLabel::NewDelete, MemLabel::TempJobAlloc, MemLabel::Texture, MemLabel::TempAlloc})
    {
        void* p = MallocWithLabel(100, 16, label);
        Check(strcmp(OwnerName(p), "ALLOC_DEBUG") == 0, "%s is served by ALLOC_DEBUG", GetMemoryLabelName(label));
        p = ReallocWithLabel(p, 200, 16, label);
        FreeWithLabel(p, label);
    }
    // ALLOC_TEMP_THREAD is registered, but this thread has no stack behind it.
    Check(!manager.GetAllocator(MemLabel::TempAlloc)->IsAssigned(), "no stack allocators with the debug set");
    // Read before the string below, whose 300 characters take a block from the same allocator.
    Check(debug->GetAllocatedMemorySize() == 0, "everything was given back");
    std::string text(300, 'y');
    Check(text[299] == 'y', "operator new works on the debug set");
    return g_Failures;
}

TEST(MemoryManagerProcess, DebugAllocatorFlagServesEveryLabel)
{
    const ChildResult child = RunInChild(DebugAllocatorScenario);
    EXPECT_EQ(child.exitCode, 0) << child.err << child.out;

    struct Case
    {
        const char* value;
        int mode;
    };
    // "10" gives the same mode as "1", and a null pointer is accepted and gives 2, as "x" does.
    // The function is static, so the parent can call it without a child.
    const Case cases[] = {{"0", 0}, {"1", 1}, {"10", 1}, {"x", 2}, {"", 2}, {nullptr, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(MemoryManager::DebugAllocatorModeFromValue(c.value), c.mode) << (c.value != nullptr ? c.value : "(none)");
}

// Covers operator new in the order that works within one process: the calls that return come
// first, and the one that must abort comes last.
int NewDeleteScenario()
{
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    BaseAllocator* newDelete = GetMemoryManager().GetAllocator(MemLabel::NewDelete);
    void* zero = ::operator new(0);
    Check(newDelete->Contains(zero) && newDelete->GetPtrSize(zero) >= 4, "operator new(0) gives a 4-byte block");
    ::operator delete(zero);
    void* zeroNothrow = ::operator new(0, std::nothrow);
    Check(newDelete->Contains(zeroNothrow), "the non-throwing form gives a block for 0 bytes");
    ::operator delete(zeroNothrow);

    // Set only after the start-up, so it affects just the large requests below.
    LowLevelAllocator::SetRequestLimitForTests(kAddressSpaceLimit);
    // volatile hides the size from the compiler, which could otherwise warn about the constant or
    // drop an allocation whose result is not used.
    volatile size_t huge = size_t(1) << 30;
    Check(::operator new(huge, std::nothrow) == nullptr, "the non-throwing form returns null");
    // The only array request in the scenario, so the "Overloaded New[]" report that the parent
    // looks for has to come from here: a non-throwing form reports before it returns null.
    Check(::operator new[](huge, std::nothrow) == nullptr, "the non-throwing array form returns null");
    // An abort need not flush stdio, so both streams are written out first. Otherwise the earlier
    // reports and the marker could be lost.
    fflush(stdout);
    fprintf(stderr, "THROWING\n");
    fflush(stderr);
    void* never = ::operator new(huge);
    fprintf(stderr, "returned %p\n", never);
    // Reached only if the throwing form returns. Adding 100 keeps that apart from a plain count of
    // failures.
    return 100 + g_Failures;
}

TEST(MemoryManagerProcess, ThrowingNewAbortsAfterTheReport)
{
    const ChildResult child = RunInChild(NewDeleteScenario);
    // SIGABRT is 6 on Linux, so RunInChild returns 128 + 6 = 134.
    EXPECT_EQ(child.exitCode, 128 + SIGABRT) << child.err << child.out;
    // The exit code carries the signal here and not g_Failures, so failed checks can only be found
    // by their text.
    EXPECT_EQ(child.err.find("CHECK FAILED"), std::string::npos) << child.err;
    EXPECT_NE(child.err.find("THROWING"), std::string::npos) << child.err;
    EXPECT_EQ(child.err.find("returned"), std::string::npos) << child.err;
    const std::string report = "Could not allocate memory: System out of memory!\nTrying to allocate: 1073741824B with 16 alignment. "
                               "MemoryLabel: NewDelete\nAllocation happend at: Line:0 in Overloaded New";
    // The line break is added here so that the plain form cannot be satisfied by the report that
    // ends in "New[]".
    EXPECT_NE(child.out.find(report + "\n"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find(report + "[]\n"), std::string::npos) << child.out;
}
} // namespace
