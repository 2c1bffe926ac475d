// Environment, locale, clocks, time zones, random bytes, sockets, the native
// stack, the executable image, and blocking calls that signals interrupt.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "os/SocketTable.h"
#include "os/Cryptography.h"
#include "os/Environment.h"
#include "os/ErrorCodes.h"
#include "os/File.h"
#include "os/Image.h"
#include "os/LibraryLoader.h"
#include "os/Locale.h"
#include "os/Memory.h"
#include "os/Socket.h"
#include "os/StackTrace.h"
#include "os/Thread.h"
#include "os/Time.h"
#include "os/WaitObject.h"
#include "os/WindowsRuntime.h"

using namespace tarvic::os;

namespace
{
// Sets or clears environment variables for one test and restores them.
class ScopedEnvironment
{
public:
    // Call this before the variable is used; a null value clears it. The old value is copied
    // because setenv may invalidate the pointer from getenv, and an empty optional records that
    // the variable was not set, which differs from set but empty.
    void Set(const char* name, const char* value)
    {
        const char* old = getenv(name);
        m_Saved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restoring backwards matters when a name was set more than once: the first saved entry
        // holds the value from before the test and must be written last.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // The C library keeps the zone it last read from TZ, so without this a test's zone would
        // leak into later ones.
        tzset();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

// A connected pair whose ends close with the test. An end of -1 is skipped, so a test that closes
// an end or hands it over must set it to -1, or the descriptor would be closed twice.
struct SocketPair
{
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends)); }
    ~SocketPair()
    {
        for (int end : ends)
        {
            if (end != -1)
                close(end);
        }
    }
};
} // namespace

TEST(Environment, HomeVariablesAndSystemFacts)
{
    {
        ScopedEnvironment environment;
        environment.Set("HOME", nullptr);
        // The fallback is not kept, but the first HOME found is kept for the rest of the process.
        // This test therefore needs to be the first in the program to ask while HOME is set.
        EXPECT_EQ("/", Environment::GetHomeDirectory());
        // Unset before, so it is read again now.
        environment.Set("HOME", "/home/player");
        EXPECT_EQ("/home/player", Environment::GetHomeDirectory());
        environment.Set("HOME", "/elsewhere");
        EXPECT_EQ("/home/player", Environment::GetHomeDirectory());
    }

    ScopedEnvironment environment;
    environment.Set("TARVIC_OS_TEST_VARIABLE", nullptr);
    EXPECT_EQ("", Environment::GetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE"));
    Environment::SetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE", "one");
    EXPECT_EQ("one", Environment::GetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE"));
    Environment::SetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE", "two");
    EXPECT_EQ("two", Environment::GetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE"));
    // Setting an empty value removes the variable altogether, which getenv shows by returning
    // null.
    Environment::SetEnvironmentVariable("TARVIC_OS_TEST_VARIABLE", "");
    EXPECT_EQ(nullptr, getenv("TARVIC_OS_TEST_VARIABLE"));

    EXPECT_FALSE(Environment::GetOsVersionString().empty());
    EXPECT_EQ("", Environment::GetMachineName());
    EXPECT_GE(Environment::GetProcessorCount(), 1);
    EXPECT_EQ("UTF-8", Environment::GetDefaultCharacterSet());

    char self[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self));
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(self, static_cast<size_t>(length)), Environment::GetExecutablePath());
}

// The load bias is where the program was mapped less where it was linked to
// be: the mapped start for a position-independent program (linked at 0), and
// 0 for one linked at a fixed address.
TEST(Environment, ImageBaseIsTheExecutablesLoadBias)
{
    Dl_info info;
    // dladdr reports the mapped start of the module that holds this function. That matches the
    // headers below, which belong to the executable, as long as the function is linked into the
    // executable itself.
    ASSERT_NE(0, dladdr(reinterpret_cast<void*>(&Image::GetImageBase), &info));
    const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(getauxval(AT_PHDR));
    const size_t count = getauxval(AT_PHNUM);
    ASSERT_NE(nullptr, headers);
    uintptr_t linkedStart = UINTPTR_MAX;
    for (size_t i = 0; i < count; ++i)
    {
        // The lowest loadable segment, rounded down to its alignment, is the linked start. Linked
        // at 0x400000 and mapped there, the bias is 0; linked at 0, it is the mapped address
        // itself.
        if (headers[i].p_type == PT_LOAD)
            linkedStart = std::min<uintptr_t>(linkedStart, headers[i].p_vaddr & ~(uintptr_t(headers[i].p_align) - 1));
    }
    ASSERT_NE(UINTPTR_MAX, linkedStart);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.dli_fbase) - linkedStart, Image::GetImageBase());
}

TEST(SystemMemory, AlignedBlocksStayAlignedWhenTheyGrow)
{
    char* block = static_cast<char*>(tarvic::os::Memory::AlignedAlloc(40, 256));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 256);
    // Five bytes take in the terminator, so the text can be compared as a string after each move.
    std::memcpy(block, "kept", 5);
    // The sizes grow twice and then shrink to 24, still above the 5 bytes in use. An ordinary
    // realloc would keep the contents but does not promise an alignment of 256.
    for (const size_t size : {4096, 100000, 24})
    {
        block = static_cast<char*>(tarvic::os::Memory::AlignedReAlloc(block, size, 256));
        ASSERT_NE(nullptr, block);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 256) << size;
        EXPECT_STREQ("kept", block) << size;
    }
    tarvic::os::Memory::AlignedFree(block);
    void* plain = tarvic::os::Memory::Malloc(10);
    EXPECT_NE(nullptr, plain);
    tarvic::os::Memory::Free(plain);
}

TEST(Locale, NameFromTheEnvironment)
{
    struct Row
    {
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // LC_ALL wins over LANG, even when it is "C": the last row does not fall back to de_DE. A path
    // or a text with a space is not accepted as a locale name.
    const Row rows[] = {
        {nullptr, "C", ""},          {nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {"fr_FR", "de_DE", "fr_FR"}, {nullptr, "/usr/share/locale", ""},
        {nullptr, "en US", ""},      {"C", "de_DE", ""},
    };
    for (const Row& row : rows)
    {
        ScopedEnvironment environment;
        // A null row clears LC_ALL, since a value set on the machine would override LANG.
        environment.Set("LC_ALL", row.lcAll);
        environment.Set("LANG", row.lang);
        EXPECT_EQ(row.expected, Locale::GetLocale()) << (row.lang != nullptr ? row.lang : "");
    }
}

TEST(Locale, ParsesWithItsOwnLocaleObject)
{
    ScopedEnvironment environment;
    environment.Set("LC_ALL", "C");
    Locale::Initialize();
    char* end = nullptr;
    const char text[] = "2.5e3xyz";
    // Parsing stops at the first character that cannot belong to the number, and end is left
    // there: 2.5e3 is read and xyz remains.
    EXPECT_DOUBLE_EQ(2500.0, Locale::ParseDouble(text, &end));
    EXPECT_STREQ("xyz", end);
    Locale::Uninitialize();
    // Parsing must also work once the locale object has been given up.
    EXPECT_DOUBLE_EQ(-0.125, Locale::ParseDouble("-0.125", &end));
}

TEST(Clocks, TicksAndMilliseconds)
{
    const int64_t ticks = Time::GetTicks100NanosecondsMonotonic();
    const int64_t now = static_cast<int64_t>(std::time(nullptr)) * 10000000;
    // Despite its name, this clock is compared with the wall clock: 100-nanosecond ticks since
    // 1970. The 2 seconds allowed cover the fraction that time() cuts off.
    EXPECT_LT(std::llabs(ticks - now), 20000000);
    // The two clocks differ by the ticks from year 1 to 1970. The tolerance of 1 second covers the
    // time between the calls and the rounding of such large numbers in a double.
    EXPECT_NEAR(static_cast<double>(Time::GetTicks100NanosecondsDateTime() - Time::GetTicks100NanosecondsMonotonic()), 621355968000000000.0,
                1e7);
    const uint32_t first = Time::GetTicksMillisecondsMonotonic();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t second = Time::GetTicksMillisecondsMonotonic();
    // The unsigned difference stays right when the counter wraps: from 4294967290 to 44 is 50. The
    // limit of 45 leaves room for coarse clocks.
    EXPECT_GE(second - first, 45u);
}

TEST(Clocks, TimeZoneData)
{
    ScopedEnvironment environment;
    // Marker values show that a year before 1970 succeeds without touching the array.
    int64_t data[4] = {11, 22, 33, 44};
    std::string names[2];
    EXPECT_TRUE(TimeZone::GetTimeZoneData(1969, data, names));
    EXPECT_EQ((std::vector<int64_t>{11, 22, 33, 44}), std::vector<int64_t>(data, data + 4));

    // The sign in TZ is reversed: JST-9 lies 9 hours ahead of UTC, which gives 324000000000 ticks.
    // Without summer time the other three numbers are 0, and both names are the same.
    environment.Set("TZ", "JST-9");
    tzset();
    ASSERT_TRUE(TimeZone::GetTimeZoneData(2024, data, names));
    EXPECT_EQ((std::vector<int64_t>{0, 0, 9 * 3600 * 10000000LL, 0}), std::vector<int64_t>(data, data + 4));
    EXPECT_EQ("JST", names[0]);
    EXPECT_EQ("JST", names[1]);

    // Summer time starts on the last Sunday of March at the default 02:00 and ends on the last
    // Sunday of October at 03:00. The array holds start, end, offset from UTC and the extra summer
    // offset, so the last two are one hour each.
    environment.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    ASSERT_TRUE(TimeZone::GetTimeZoneData(2024, data, names));
    // 2024-03-31 02:00 and 2024-10-27 03:00 local, in ticks since 0001-01-01.
    const auto localTicks = [](int year, int month, int day, int hour)
    {
        tm at{};
        at.tm_year = year - 1900;
        at.tm_mon = month - 1;
        at.tm_mday = day;
        at.tm_hour = hour;
        // timegm reads the fields as UTC and applies no zone, so the result stays in local
        // wall-clock time. The constant moves the origin from 1970 to year 1.
        return static_cast<int64_t>(timegm(&at)) * 10000000 + 621355968000000000LL;
    };
    EXPECT_EQ(localTicks(2024, 3, 31, 2), data[0]);
    EXPECT_EQ(localTicks(2024, 10, 27, 3), data[1]);
    EXPECT_EQ(3600 * 10000000LL, data[2]);
    EXPECT_EQ(3600 * 10000000LL, data[3]);
    EXPECT_EQ("CET", names[0]);
    EXPECT_EQ("CEST", names[1]);
}

TEST(Cryptography, RandomBytesThroughTheKeptProvider)
{
    // The provider must be opened before it can be fetched or used.
    ASSERT_TRUE(Cryptography::OpenCryptographyProvider());
    void* provider = Cryptography::GetCryptographyProvider();
    ASSERT_NE(nullptr, provider);
    unsigned char first[64] = {};
    unsigned char second[64] = {};
    EXPECT_TRUE(Cryptography::FillBufferWithRandomBytes(provider, sizeof(first), first));
    EXPECT_TRUE(Cryptography::FillBufferWithRandomBytes(provider, sizeof(second), second));
    // Two draws of 64 random bytes are practically never equal, so a match means the buffers were
    // not filled.
    EXPECT_NE(0, memcmp(first, second, sizeof(first)));
    // A provider value that was not handed out must end in false and not in a crash.
    EXPECT_FALSE(Cryptography::FillBufferWithRandomBytes(reinterpret_cast<void*>(intptr_t(987654)), 4, first));
    // Asking again keeps the one descriptor instead of opening another.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(Cryptography::OpenCryptographyProvider());
    EXPECT_EQ(provider, Cryptography::GetCryptographyProvider());
    // The release comes last, because the comparison above needs the provider to be still open.
    Cryptography::ReleaseCryptographyProvider(provider);
}

TEST(Sockets, SendReceiveAndUnsupportedFlags)
{
    SocketPair pair;
    Socket* socket = new Socket(pair.ends[0]);
    // The socket has taken over the descriptor, so the pair must no longer close it.
    pair.ends[0] = -1;
    // From here on the table decides the socket's lifetime: its last release frees the object, so
    // the test does not delete it.
    ASSERT_TRUE(InsertSocketHandle(7, socket));
    EXPECT_FALSE(InsertSocketHandle(7, socket));
    EXPECT_FALSE(InsertSocketHandle(0, socket));
    EXPECT_EQ(nullptr, Socket::AcquireSocketHandle(0));
    EXPECT_EQ(nullptr, Socket::AcquireSocketHandle(8));
    Socket::HandleEntry* entry = Socket::AcquireSocketHandle(7);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(socket, entry->socket);
    // One reference comes from the insertion and one from the acquire.
    EXPECT_EQ(2u, entry->referenceCount);

    const uint8_t message[] = {'p', 'i', 'n', 'g'};
    int32_t sent = -1;
    // Clearing the thread's error first shows that the failed send sets it as well as the socket's
    // own.
    SetLastError(0);
    EXPECT_EQ(1, socket->Send(message, 4, 0x20, &sent));
    EXPECT_EQ(10045, socket->GetLastError());
    EXPECT_EQ(10045, GetLastError());
    char peek[8] = {};
    // MSG_DONTWAIT is needed because nothing should have arrived, and a plain recv would wait for
    // data.
    EXPECT_EQ(-1, recv(pair.ends[1], peek, sizeof(peek), MSG_DONTWAIT));

    EXPECT_EQ(0, socket->Send(message, 4, 0, &sent));
    EXPECT_EQ(4, sent);
    EXPECT_EQ(4, read(pair.ends[1], peek, sizeof(peek)));
    EXPECT_EQ(4, write(pair.ends[1], "pong", 4));
    uint8_t received[8] = {};
    int32_t count = -1;
    EXPECT_EQ(1, socket->Receive(received, 4, 0x40, &count));
    EXPECT_EQ(10045, socket->GetLastError());
    EXPECT_EQ(0, count);
    // A peek leaves the bytes queued, so the next receive still gets all 4 of "pong" and not the
    // last 2.
    EXPECT_EQ(0, socket->Receive(received, 2, 0x2, &count)); // peek
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, socket->Receive(received, 8, 0, &count));
    EXPECT_EQ(4, count);
    EXPECT_EQ(0, memcmp(received, "pong", 4));

    pollfd request{socket->GetDescriptor(), POLLIN, 0};
    // The time-out is in microseconds, so this waits 20 milliseconds for data that does not come.
    EXPECT_EQ(0, Socket::Poll(&request, 1, 20000));
    // The peer goes: a read of nothing on a socket not marked still readable
    // reads as an interrupted call.
    close(pair.ends[1]);
    pair.ends[1] = -1;
    // A closed peer counts as ready, so a wait without a limit returns at once.
    EXPECT_EQ(1, Socket::Poll(&request, 1, -1));
    EXPECT_EQ(1, socket->Receive(received, 8, 0, &count));
    EXPECT_EQ(10004, socket->GetLastError());
    socket->SetStillReadable(true);
    EXPECT_EQ(0, socket->Receive(received, 8, 0, &count));
    EXPECT_EQ(0, count);

    // The count goes from 2 to 1, back to 2 with the acquire, then to 1 and 0. The entry is gone
    // after that, the socket pointer must not be used again, and a further release of the unknown
    // handle has to be harmless.
    Socket::ReleaseSocketHandle(7);
    EXPECT_NE(nullptr, Socket::AcquireSocketHandle(7));
    Socket::ReleaseSocketHandle(7);
    Socket::ReleaseSocketHandle(7);
    EXPECT_EQ(nullptr, Socket::AcquireSocketHandle(7));
    Socket::ReleaseSocketHandle(7);

    // Closing a socket without a descriptor succeeds, and the destructor runs on the closed object
    // afterwards.
    Socket closed(-1);
    EXPECT_EQ(0, closed.Close());
    EXPECT_EQ(0, closed.GetLastError());
}

TEST(NativeStack, WalksInBothOrdersAndStopsOnFalse)
{
    std::vector<void*> inwards;
    std::vector<void*> outwards;
    // A lambda that captures nothing converts to the plain function pointer WalkStack takes, so
    // the vector travels through the context.
    auto collect = [](void* address, void* context)
    {
        static_cast<std::vector<void*>*>(context)->push_back(address);
        return true;
    };
    StackTrace::WalkStack(collect, &outwards, StackTrace::kLastCalledToFirstCalled);
    StackTrace::WalkStack(collect, &inwards, StackTrace::kFirstCalledToLastCalled);
    ASSERT_GT(outwards.size(), 2u);
    ASSERT_EQ(outwards.size(), inwards.size());
    // Only the outermost frame is compared across the walks. The innermost addresses may differ,
    // because the two calls return to different places in this test.
    EXPECT_EQ(outwards.back(), inwards.front());
    int visited = 0;
    // The counter reaches 1 and the walk goes on; at 2 the callback returns false, so there must
    // be no third visit.
    StackTrace::WalkStack([](void*, void* context) { return ++*static_cast<int*>(context) < 2; }, &visited,
                          StackTrace::kLastCalledToFirstCalled);
    EXPECT_EQ(2, visited);
}

namespace
{
// The raise hook receives a code and no context, so the result has to go through a global.
std::atomic<int32_t> s_Raised{0};
void RecordRaise(int32_t code)
{
    s_Raised.store(code);
}
} // namespace

TEST(WindowsRuntime, EveryOperationIsRefused)
{
    // The pointer starts out non-null, so the check below shows that a refusal clears it.
    void* marshal = &s_Raised;
    EXPECT_EQ(static_cast<int32_t>(0x80131539u), WindowsRuntime::CreateFreeThreadedMarshaler(nullptr, &marshal));
    EXPECT_EQ(nullptr, marshal);
    void* hstring = nullptr;
    EXPECT_EQ(static_cast<int32_t>(0x80131539u), WindowsRuntime::CreateHString(u"x", 1, &hstring));
    WindowsRuntime::SetRaiseHook(&RecordRaise);
    WindowsRuntime::RefuseRuntimeObject();
    EXPECT_EQ(static_cast<int32_t>(0x80131539u), s_Raised.load());
    // The hook is shared by the process and must not stay installed for later tests.
    WindowsRuntime::SetRaiseHook(nullptr);

    // Each pair is a prefix and a suffix for a library name; entry 7 turns "name" into
    // "libname.bundle".
    const std::pair<const char*, const char*>* variants = LibraryLoader::GetNameVariants();
    EXPECT_STREQ("", variants[0].first);
    EXPECT_STREQ(".so", variants[0].second);
    EXPECT_STREQ("lib", variants[7].first);
    EXPECT_STREQ(".bundle", variants[7].second);
    LibraryLoader::CleanupLoadedLibraries();
    tarvic::os::Initialize();
    tarvic::os::Uninitialize();
}

namespace
{
// An empty handler is not the same as SIG_IGN: an ignored signal would not interrupt a blocking
// call, and the test would prove nothing.
void IgnoreSignal(int)
{
}
} // namespace

TEST(Signals, BlockingCallsRetryWhenASignalInterruptsThem)
{
    // A handler without SA_RESTART, as a collector that stops threads with
    // signals might install: every blocking call must go on by itself.
    struct sigaction action
    {
    };
    action.sa_handler = &IgnoreSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous
    {
    };
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    // The handle is built by hand around the pipe's read end, so the values must follow the order
    // of the struct's fields.
    FileHandle reader{pipeEnds[0], kFileTypePipe, "", 0, 3, 1, 0, 0, nullptr, nullptr};
    std::atomic<pthread_t> blocked{};
    std::atomic<bool> started{false};
    int readCount = -1;
    int readError = -1;
    bool slept = false;
    std::thread thread(
        [&]()
        {
            // The thread id is stored before the flag is raised, so the main thread never signals
            // an id that is not yet set.
            blocked.store(pthread_self());
            started.store(true);
            char buffer[4] = {};
            readCount = File::Read(&reader, buffer, 4, &readError);
            const auto start = std::chrono::steady_clock::now();
            Thread::Sleep(60, false);
            // The millisecond of slack allows for rounding in the clocks. A sleep that ended at
            // the first signal would fall far short of it.
            slept = std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(59);
        });
    while (!started.load())
        std::this_thread::yield();
    // About 40 milliseconds of signals arrive while the pipe is empty. One alone might come before
    // the thread has reached the read.
    for (int i = 0; i < 20; ++i)
    {
        pthread_kill(blocked.load(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The reader asked for 4 bytes; a pipe returns what it has, so the expected count is 3.
    ASSERT_EQ(3, write(pipeEnds[1], "abc", 3));
    // This second burst falls into the 60 millisecond sleep. The thread is not joined until
    // afterwards, so its id stays valid throughout.
    for (int i = 0; i < 20; ++i)
    {
        pthread_kill(blocked.load(), SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The results are plain variables, and the join is what makes the thread's writes visible
    // here.
    thread.join();
    EXPECT_EQ(3, readCount);
    EXPECT_EQ(kErrorCodeSuccess, readError);
    EXPECT_TRUE(slept);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    sigaction(SIGUSR1, &previous, nullptr);

    // The layer leaves the collector's signals alone.
    for (const int signal : {SIGPWR, SIGXCPU})
    {
        struct sigaction current
        {
        };
        // A null new action only asks for the current one, so the check changes nothing.
        ASSERT_EQ(0, sigaction(signal, nullptr, &current));
        EXPECT_EQ(SIG_DFL, current.sa_handler) << signal;
    }
}
