// Socket requests on the thread pool: a SocketAsyncCall of the "System" image
// waits in the polling thread until its socket is ready, then a worker of the
// I/O pool runs its transfer and the call. The runtime starts on a program of
// the core library and that test assembly; its shutdown stops the polling
// thread.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "libtarvic/os/SocketTable.h"
#include "libtarvic/os/Socket.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

// GoogleTest calls SetUp once before the first test and TearDown once after the last, so the tests
// here share one runtime. The class lookups below need it running and are therefore made inside
// test bodies, not in static initializers.
class RuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The directory has to be set before tarvic_init, which starts the runtime on it.
        tarvic_set_data_dir(POOL_SOCKETS_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
    }
    void TearDown() override { tarvic_shutdown(); }
};

// Defined for its initializer, which hands over the environment before the tests run. Nothing
// reads the pointer, hence maybe_unused.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new RuntimeEnvironment());

TarvicClass* SocketsClass(const char* name)
{
    const TarvicAssembly* assembly = tarvic_domain_assembly_open(tarvic_domain_get(), "System");
    // An assembly that cannot be opened gives a null class, so no image is asked of a null
    // assembly and the callers' ASSERT_NE can report it.
    return assembly != nullptr ? tarvic_class_from_name(tarvic_assembly_get_image(assembly), "System.Net.Sockets", name) : nullptr;
}

// A nested class is reached through its enclosing class, so this walks the nested types of Socket
// and compares the simple names. Null means that Socket or the nested class was not found.
TarvicClass* SocketAsyncCallClass()
{
    TarvicClass* socket = SocketsClass("Socket");
    void* iterator = nullptr;
    // The iterator starts null and carries the position from one call to the next. A null socket
    // turns the condition into nullptr and ends the loop before its first pass.
    while (TarvicClass* nested = socket != nullptr ? Class::GetNestedTypes(socket, &iterator) : nullptr)
    {
        if (std::strcmp(nested->name, "SocketAsyncCall") == 0)
            return nested;
    }
    return nullptr;
}

// What the call's body saw, on its worker.
std::string s_BodyThread;
// Starts at -1, which no transfer in these tests leaves as a total, so a body that never ran
// cannot pass for one that saw a count.
int32_t s_TotalSeen = -1;
// The request the body looks at. It is set before BeginInvoke, because the body may run on its
// worker before BeginInvoke has returned here.
TarvicSocketAsyncResult* s_Request = nullptr;

// Copies the request's total while the call is running. The test can then tell a transfer done
// before the call from one done after it, which the final total alone would not show.
void RequestBody(const TarvicMethodInfo*)
{
    s_BodyThread = tarvic::os::Thread::GetCurrentThread()->GetName();
    s_TotalSeen = s_Request->total;
}

TarvicObject* SocketCall()
{
    return tarvic::vm::testing::NativeBoundDelegate(SocketAsyncCallClass(), reinterpret_cast<void*>(&RequestBody));
}

// Makes a managed request and fills it through the C++ record, which works only while both layouts
// agree. Operation 2 is used below for a receive and 4 for a send. The buffer has exactly count
// bytes, and the fields not set here stay as Object::New leaves them.
TarvicSocketAsyncResult* NewRequest(int32_t handle, int32_t operation, int32_t count)
{
    auto* request = reinterpret_cast<TarvicSocketAsyncResult*>(Object::New(SocketsClass("SocketAsyncResult")));
    request->buffer = Array::New(g_CoreClasses.byteClass, count);
    request->handle = handle;
    request->count = count;
    request->operation = operation;
    return request;
}

// The system names of the process's threads.
bool HasSystemThreadName(const std::string& wanted)
{
    // Linux lists one directory per thread here, each with a comm file holding the thread's name.
    DIR* tasks = opendir("/proc/self/task");
    bool found = false;
    while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr)
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // Once found is true no further name is read. An entry without a readable comm file, such
        // as "." or a thread that has just ended, fails in getline and counts as no match.
        found = found || (std::getline(comm, name) && name == wanted);
    }
    if (tasks != nullptr)
        closedir(tasks);
    return found;
}

// NewRequest and the checks below reach managed objects through TarvicSocketAsyncResult, so a
// field that moved on one side would make them read or write another field.
TEST(TarvicSocketPolling, RequestRecordLayoutMatchesTheRuntimesRecord)
{
    TarvicClass* record = SocketsClass("SocketAsyncResult");
    ASSERT_NE(nullptr, record);
    ASSERT_NE(nullptr, SocketAsyncCallClass());
    struct Expected
    {
        const char* field;
        size_t offset;
    };
    // Managed field names are paired with record members by hand because their spelling differs,
    // as in socket_flags and socketFlags.
    const Expected rows[] = {
        {"async_result", offsetof(TarvicSocketAsyncResult, asyncResult)},
        {"buffer", offsetof(TarvicSocketAsyncResult, buffer)},
        {"handle", offsetof(TarvicSocketAsyncResult, handle)},
        {"offset", offsetof(TarvicSocketAsyncResult, offset)},
        {"count", offsetof(TarvicSocketAsyncResult, count)},
        {"socket_flags", offsetof(TarvicSocketAsyncResult, socketFlags)},
        {"total", offsetof(TarvicSocketAsyncResult, total)},
        {"error", offsetof(TarvicSocketAsyncResult, error)},
        {"operation", offsetof(TarvicSocketAsyncResult, operation)},
        {"blocking", offsetof(TarvicSocketAsyncResult, blocking)},
    };
    for (const Expected& row : rows)
    {
        const TarvicFieldInfo* field = Class::GetFieldFromName(record, row.field);
        // Stops at a missing field, naming it, before the next line would read its offset through
        // null.
        ASSERT_NE(nullptr, field) << row.field;
        EXPECT_EQ(row.offset, size_t(field->offset)) << row.field;
    }
}

TEST(TarvicSocketPolling, AReceiveWaitsForItsSocketThenRunsOnTheIoPool)
{
    // Two connected ends: ends[0] goes to the runtime as a Socket, ends[1] stays a plain
    // descriptor that the test writes to and reads from.
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    // The key in the socket table, not a descriptor number. Requests name their socket by this
    // key.
    constexpr int32_t kHandle = 51;
    ASSERT_TRUE(tarvic::os::InsertSocketHandle(kHandle, new tarvic::os::Socket(ends[0])));

    TarvicSocketAsyncResult* request = NewRequest(kHandle, 2, 4);
    s_Request = request;
    TarvicObject* call = SocketCall();
    void* params[] = {nullptr};
    // The request travels as the call's state object, which is how the pool gets at the handle,
    // the operation and the buffer.
    TarvicObject* pending = ThreadPool::BeginInvoke(call, params, nullptr, &request->obj);
    EXPECT_EQ(pending, request->asyncResult);
    // The name has 15 characters, the most that Linux keeps for a thread, so it can be compared
    // whole.
    EXPECT_TRUE(HasSystemThreadName("Socket I/O Poll"));

    // Nothing to read yet: the request waits in the poll set.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, reinterpret_cast<TarvicAsyncResult*>(pending)->completed);

    // These four bytes make ends[0] readable, which is what the waiting request needs to move on
    // to a worker.
    ASSERT_EQ(4, ::write(ends[1], "wxyz", 4));
    // Returns only after the call has completed, so the request and the statics written by the
    // body can be read from here on.
    ThreadPool::EndInvoke(pending, nullptr);
    EXPECT_EQ(4, request->total);
    EXPECT_EQ(0, request->error);
    EXPECT_EQ(0, std::memcmp(Array::GetFirstElementAddress(request->buffer), "wxyz", 4));
    // The transfer ran before the call, on a worker of the I/O pool.
    EXPECT_EQ(4, s_TotalSeen);
    // A result of 0 from rfind with start position 0 means that the name begins with the prefix.
    // The number after it depends on which worker took the call.
    EXPECT_EQ(0u, s_BodyThread.rfind("Async I/O Pool Thread #", 0)) << s_BodyThread;

    // A send is polled too; its socket is writable at once.
    request = NewRequest(kHandle, 4, 3);
    // The payload must be in the buffer before BeginInvoke, since the send may start at once.
    std::memcpy(Array::GetFirstElementAddress(request->buffer), "abc", 3);
    s_Request = request;
    ThreadPool::EndInvoke(ThreadPool::BeginInvoke(call, params, nullptr, &request->obj), nullptr);
    EXPECT_EQ(3, request->total);
    char sent[3] = {};
    ASSERT_EQ(3, ::read(ends[1], sent, 3));
    EXPECT_EQ(0, std::memcmp(sent, "abc", 3));

    // Only the table entry is released for ends[0], which was handed to the Socket. The test
    // closes its own end itself.
    tarvic::os::Socket::ReleaseSocketHandle(kHandle);
    ::close(ends[1]);
}

// With operation 2 and count 4 this is the same request as the first receive, but for handle 999,
// which no test here inserts.
TEST(TarvicSocketPolling, ARequestForAnUnknownSocketCompletesWithItsError)
{
    // Its descriptor would be -1, which never becomes ready: it goes to a worker at once.
    TarvicSocketAsyncResult* request = NewRequest(999, 2, 4);
    s_Request = request;
    void* params[] = {nullptr};
    ThreadPool::EndInvoke(ThreadPool::BeginInvoke(SocketCall(), params, nullptr, &request->obj), nullptr);
    // Nothing was transferred, yet the call still completed, so EndInvoke returned and the failure
    // shows only in the request's error field.
    EXPECT_EQ(0, request->total);
    EXPECT_EQ(6, request->error);
}
} // namespace
