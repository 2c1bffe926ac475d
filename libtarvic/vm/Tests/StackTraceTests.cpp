// Traces of raised exceptions over the Mini program's code, and the lookup
// of native addresses with the method address table alone and with a symbol
// map written here.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodAddressMap.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/StackTrace.h"
#include "libtarvic/vm/Fuzz/SymbolMapWriter.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

using DeepMethod = int32_t (*)(const TarvicMethodInfo* method);

// Looks for a method of that name without parameters. A failed lookup is reported with the name
// but null is still returned, so a caller that goes on to use the record would dereference null.
const TarvicMethodInfo* DeepMethodNamed(const char* name)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(MiniClass("Deep"), name, 0);
    EXPECT_NE(nullptr, method) << name;
    return method;
}

// Calls the method's native code directly, without a runtime invoke in between. The method takes
// no managed arguments, so its own record is the only parameter, as the DeepMethod type says.
int32_t CallOuter()
{
    const TarvicMethodInfo* outer = DeepMethodNamed("Outer");
    return reinterpret_cast<DeepMethod>(outer->methodPointer)(outer);
}

// Reads the trace reference from its fixed byte offset in the exception object. It is null when no
// trace was stored, which is different from an array of length 0.
TarvicArray* TraceOf(const TarvicObject* exception)
{
    TarvicArray* trace = nullptr;
    std::memcpy(&trace, reinterpret_cast<const uint8_t*>(exception) + kExceptionTraceOffset, sizeof(trace));
    return trace;
}

// The trace's elements are method pointers stored as native integers, innermost first. They are
// copied into a vector, and an array of length 0 gives an empty one. The trace itself must not be
// null.
std::vector<const TarvicMethodInfo*> Methods(TarvicArray* trace)
{
    const auto* first = reinterpret_cast<const TarvicMethodInfo* const*>(Array::GetFirstElementAddress(trace));
    return std::vector<const TarvicMethodInfo*>(first, first + Array::GetLength(trace));
}

TEST(TarvicObjectsStackTraces, RaisedThreeFramesDeepStartsWithTheInnermostMethod)
{
    TarvicObject* exception = Raised([] { CallOuter(); });
    ASSERT_NE(nullptr, exception);
    EXPECT_EQ("deep", ExceptionMessage(exception));
    TarvicArray* trace = TraceOf(exception);
    ASSERT_NE(nullptr, trace);
    // The array's class is that of a one-dimensional IntPtr array, the element size that Methods
    // relies on.
    EXPECT_EQ(Class::GetArrayClass(g_CoreClasses.intPtrClass, 1), trace->obj.klass);
    const std::vector<const TarvicMethodInfo*> methods = Methods(trace);
    // At least three, because the checks below index 0 to 2. Frames after Outer are allowed.
    ASSERT_GE(methods.size(), 3u);
    EXPECT_EQ(DeepMethodNamed("Inner"), methods[0]);
    EXPECT_EQ(DeepMethodNamed("Middle"), methods[1]);
    EXPECT_EQ(DeepMethodNamed("Outer"), methods[2]);

    // Raised again, it keeps its first trace.
    EXPECT_EQ(exception, Raised([&] { Exception::Raise(exception); }));
    // Compares the array references, not their contents: a second capture with equal frames would
    // still fail here.
    EXPECT_EQ(trace, TraceOf(exception));

    // Raised outside managed code: an empty trace, not a missing one.
    TarvicObject* outside = Raised([] { Exception::Raise(Exception::GetInvalidOperationException("outside")); });
    ASSERT_NE(nullptr, TraceOf(outside));
    EXPECT_EQ(0u, Array::GetLength(TraceOf(outside)));
}

// Even threads raise inside managed code and odd ones outside it. A frame buffer shared between
// them would give an odd thread frames or an even thread a wrong or empty trace.
TEST(TarvicObjectsStackTraces, ThreadsRaisingAtOnceKeepTheirOwnTraces)
{
    // Every thread captures into its own buffer: one thread's frames never
    // show in another's trace, the first lookups included.
    constexpr int kThreads = 4;
    constexpr int kRaises = 50;
    // Start line for the threads: each adds one when it is set up and raises nothing until the
    // count reaches kThreads, so that the first captures overlap.
    std::atomic<int> ready{0};
    // Threads only count their failures here, and the test checks the sum after joining them.
    std::atomic<int> wrong{0};
    // Looked up before the threads start, so they only compare pointers.
    const TarvicMethodInfo* inner = DeepMethodNamed("Inner");
    const TarvicMethodInfo* outer = DeepMethodNamed("Outer");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // A local of the thread's outermost function, whose address tells the collector
                // where this stack begins. The registration comes before the thread creates its
                // first managed object.
                int stackBase = 0;
                tarvic::gc::GarbageCollector::RegisterThread(&stackBase);
                StackTrace::InitializeStackTracesForCurrentThread();
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int i = 0; i < kRaises; ++i)
                {
                    // Every other thread raises outside managed code.
                    TarvicObject* exception = t % 2 == 0 ? Raised([] { CallOuter(); })
                                                         : Raised([] { Exception::Raise(Exception::GetInvalidOperationException("x")); });
                    const std::vector<const TarvicMethodInfo*> methods = Methods(TraceOf(exception));
                    // The size is tested first, so methods[0] and methods[2] are read only when
                    // they exist. An odd thread is right only with no frames at all.
                    const bool right = t % 2 == 0 ? methods.size() >= 3 && methods[0] == inner && methods[2] == outer : methods.empty();
                    if (!right)
                        wrong.fetch_add(1);
                }
                // Undone in the reverse order of the setup. The thread stays registered with the
                // collector until its last managed object has been used.
                StackTrace::CleanupStackTracesForCurrentThread();
                tarvic::gc::GarbageCollector::UnregisterThread();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}

// Compares addresses: two calls on one thread must return the same buffer, not equal copies. The
// pointer kept in first is not used again after the cleanup.
TEST(TarvicObjectsStackTraces, TheFrameBufferIsPerThreadAndReused)
{
    StackTrace::InitializeStackTracesForCurrentThread();
    const StackTrace::Frames* first = &StackTrace::GetStackFrames();
    EXPECT_EQ(first, &StackTrace::GetStackFrames());
    StackTrace::CleanupStackTracesForCurrentThread();
    // A thread without a buffer gets one on its first capture.
    EXPECT_TRUE(StackTrace::GetStackFrames().empty());
}

TEST(TarvicObjectsStackTraces, AddressesOfTheProgram)
{
    size_t count = 0;
    const MethodAddressEntry* table = MetadataCache::GetMethodAddressTable(&count);
    // The test reads table[0] to table[2], so fewer than three entries must stop it here.
    ASSERT_GE(count, 3u);
    // Mini.Members::Pick<String> has no code, so no address of its own.
    EXPECT_NE(0u, table[0].address);
    const auto at = [](uint64_t address) { return Runtime::MethodFromNativeAddress(reinterpret_cast<const void*>(address)); };
    EXPECT_EQ(MetadataCache::MethodFromDefinitionIndex(table[0].methodDefinitionIndex), at(table[0].address));
    // A method reaches up to the start of the next one: the last byte before table[2] still
    // belongs to table[1].
    EXPECT_EQ(MetadataCache::MethodFromDefinitionIndex(table[1].methodDefinitionIndex), at(table[2].address - 1));
    // No entry starts at or below this address, so there is no method to name.
    EXPECT_EQ(nullptr, at(table[0].address - 1));
    EXPECT_EQ(nullptr, at(table[count - 1].address)) << "the last method has no known end";
    const TarvicMethodInfo* inner = DeepMethodNamed("Inner");
    // One byte past the start stands for an address inside the body, as return addresses are,
    // rather than the entry point itself.
    EXPECT_EQ(inner, at(uint64_t(reinterpret_cast<uintptr_t>(inner->methodPointer)) + 1));
}

// Writes the bytes to a temporary file and removes it when the object goes out of scope. The file
// is closed in the constructor, so its contents are complete before anything maps it.
class SymbolMapFile
{
public:
    explicit SymbolMapFile(const std::vector<uint8_t>& bytes) : m_Path(::testing::TempDir() + "SymbolMap-64-" + std::to_string(s_Next++))
    {
        std::FILE* file = std::fopen(m_Path.c_str(), "wb");
        EXPECT_NE(nullptr, file);
        // A file that could not be opened has been reported above. Leaving here keeps the null
        // pointer from fwrite and fclose.
        if (file == nullptr)
            return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    ~SymbolMapFile() { std::remove(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    // Shared by all instances and raised by each, so that two files alive in the same test get
    // different names.
    static inline int s_Next = 0;
    std::string m_Path;
};

TEST(TarvicObjectsStackTraces, SymbolMapNarrowsTheLookup)
{
    // The load address. The table holds absolute addresses and the map holds offsets from the load
    // address, so a lookup must subtract this value before it searches the map.
    constexpr uint64_t kSlide = 0x10000;
    const MethodAddressEntry table[] = {{kSlide + 0x100, 7}, {kSlide + 0x200, 8}, {kSlide + 0x300, 9}};
    // The record at 0x280 has no method at its start.
    SymbolMapFile file(WriteSymbolMap({{0x100, 0x40}, {0x200, 0x80}, {0x280, 0x10}, {0x300, 0x20}}));
    SymbolMap map;
    ASSERT_TRUE(MethodAddressMap::MapSymbolFile(file.Path(), map));
    ASSERT_EQ(4, map.count);
    // Holds no records, so lookups with it use the method table alone.
    const SymbolMap none;
    // Offset 0x285 lies in the map record at 0x280, whose start is no method, so the result is -1;
    // without the map, the nearest start below is 0x200 and gives 8. Offset 0x150 is past the
    // record 0x100 + 0x40 and gives -1 instead of 7. Offset 0x300 gives 9 only with the map, which
    // supplies the size that the table lacks for its last method.
    const struct
    {
        uint64_t offset;
        int32_t withMap;
        int32_t withoutMap;
    } cases[] = {
        {0x100, 7, 7},  {0x120, 7, 7},  {0x13f, 7, 7},  {0x150, -1, 7},  {0x200, 8, 8},  {0x27f, 8, 8},
        {0x285, -1, 8}, {0x300, 9, -1}, {0x31f, 9, -1}, {0x400, -1, -1}, {0x50, -1, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.withMap, MethodAddressMap::FindMethodIndex(table, 3, map, kSlide, kSlide + c.offset)) << std::hex << c.offset;
        EXPECT_EQ(c.withoutMap, MethodAddressMap::FindMethodIndex(table, 3, none, kSlide, kSlide + c.offset)) << std::hex << c.offset;
    }
    // 0x200 would match as an offset, but as an address it is smaller than kSlide, and the
    // unsigned subtraction would wrap around.
    EXPECT_EQ(-1, MethodAddressMap::FindMethodIndex(table, 3, map, kSlide, 0x200)) << "below the load address";
    EXPECT_EQ(-1, MethodAddressMap::FindMethodIndex(table, 0, none, kSlide, kSlide + 0x100));

    // A count beyond the records there are, or no file: no map.
    SymbolMapFile truncated(WriteSymbolMap({{0x100, 0x40}}, 5));
    EXPECT_FALSE(MethodAddressMap::MapSymbolFile(truncated.Path(), map));
    // The four records mapped earlier are gone: a failed call leaves the map empty, not with its
    // old contents.
    EXPECT_EQ(0, map.count);
    EXPECT_FALSE(MethodAddressMap::MapSymbolFile(::testing::TempDir() + "no-such-symbol-map", map));
    SymbolMap negative;
    // As a signed 32-bit count 0xFFFFFFFF is -1. Reading it succeeds, unlike the count of 5 with
    // one record above.
    const std::vector<uint8_t> bytes = WriteSymbolMap({}, 0xFFFFFFFF);
    EXPECT_TRUE(MethodAddressMap::ReadSymbolMap(bytes.data(), bytes.size(), negative));
    // Offset 0x300 tells the two cases apart: a usable map gave 9 for it, the table alone gives
    // -1.
    EXPECT_EQ(-1, MethodAddressMap::FindMethodIndex(table, 3, negative, kSlide, kSlide + 0x300)) << "a count below 1 is no map";
}
} // namespace
