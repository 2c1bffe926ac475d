// Script fields through the stream write and read against what they stand for,
// in one run: 10,000 objects of 64 mixed fields against the native transfer of
// an equal C++ struct, an int[1,000,000] against memcpy of its bytes, a
// string[10,000] read against making the strings directly, and the command
// build of a 50-field class on three levels.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

namespace
{
// These counts size the subjects in MakeSubjects, bound the loops and scale the reported rates, so
// each pair of benchmarks handles equal amounts of data.
constexpr int32_t kObjectCount = 10000;
constexpr int32_t kIntCount = 1000000;
constexpr int32_t kStringCount = 10000;

// Borrowed from the BenchmarkScripting local in main and used unchecked by BenchClass, so it must
// be set before MakeSubjects runs.
MonoManager* s_Manager = nullptr;
// Held by handles while the runs use them.
std::vector<ScriptingGCHandle> s_Handles;
// Raw pointers to collected objects. They stay valid only while s_Handles holds a handle for each
// of the three; what hangs below them is kept alive through their elements and fields.
ScriptingArrayPtr s_Objects = nullptr;
ScriptingObjectPtr s_Ints = nullptr;
ScriptingObjectPtr s_Strings = nullptr;

ScriptingClassPtr BenchClass(const char* name)
{
    return s_Manager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Bench", name);
}

ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// Adds the field's offset to the start of the object, giving the place where the value itself is
// stored. The field is found by name on every call and the result is not checked, so the name must
// exist in the object's class.
void* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    return reinterpret_cast<char*>(object) +
           scripting_field_get_offset(scripting_class_get_field_from_name(scripting_object_get_class(object), name));
}

// The fields of Fixtures.Bench.Fields64 as a C++ struct with its transfer.
struct Native64
{
    // The array sizes add up to the 64 fields: 16 ints, 16 floats, 8 bools, 8 vectors, 8 strings
    // and 8 longs.
    int32_t ints[16] = {};
    float floats[16] = {};
    bool bools[8] = {};
    Vector3f vectors[8];
    EngineString strings[8];
    int64_t longs[8] = {};

    // The same function writes and reads, depending on the transfer type. The order of the loops
    // is thus the layout of the stream, and both directions follow it without further agreement.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Iterates by reference, because a reading transfer stores into the member; a copy would
        // lose the value.
        for (int32_t& value : ints)
            transfer.Transfer(value, "i");
        for (float& value : floats)
            transfer.Transfer(value, "f");
        for (bool& value : bools)
        {
            transfer.Transfer(value, "b");
            // A bool leaves the stream position unaligned, so padding follows each one. Reading
            // passes through the same call and skips the same padding.
            transfer.Align();
        }
        for (Vector3f& value : vectors)
            transfer.Transfer(value, "v");
        for (EngineString& value : strings)
            transfer.Transfer(value, "s");
        for (int64_t& value : longs)
            transfer.Transfer(value, "l");
    }
};

// A stream's bytes, written once and read back as often as asked.
class Stream
{
public:
    Stream() : m_Memory(MemLabel::Serialization) {}

    // Hands a ready transfer to the callback and completes the writing afterwards. Size and Read
    // use the length of the memory, so they belong after a finished Fill. The write benchmarks
    // call it repeatedly on one stream.
    template <class WriteFunction> void Fill(WriteFunction write)
    {
        StreamWriteTransfer transfer;
        transfer.SetFlagsAndTarget(0, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(m_Memory);
        write(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }

    // Builds a new reader over the stored blocks each time, starting at 0 and running to the full
    // length. The bytes are not used up, so one Fill can serve any number of reads. The callback
    // must read in the order in which the data was written.
    template <class ReadFunction> void Read(ReadFunction read)
    {
        // Declared ahead of the transfer, whose reader works on it, so that it is destroyed after
        // the transfer.
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        StreamReadTransfer transfer;
        transfer.SetFlags(0);
        transfer.GetCachedReader().InitRead(source, 0, m_Memory.GetFileLength());
        read(transfer);
        transfer.GetCachedReader().End();
    }

    uint64_t Size() const { return m_Memory.GetFileLength(); }

private:
    BlockMemoryCacheWriter m_Memory;
};

// The script cache of a class for the runs, released after them.
class CacheOf
{
public:
    // The cache is built here, and the benchmarks construct this object before their loops, so the
    // cost of building it is not in their timings.
    explicit CacheOf(ScriptingClassPtr klass) : m_Class(klass), m_Cache(BuildMonoScriptCache(klass, nullptr, 0)) {}
    ~CacheOf() { ReleaseMonoScriptCache(*m_Cache); }
    // The destructor releases the cache, so a copy would release the same one a second time.
    CacheOf(const CacheOf&) = delete;
    CacheOf& operator=(const CacheOf&) = delete;

    // The type of the transfer decides the direction: a StreamWriteTransfer takes the fields out
    // of the instance, a StreamReadTransfer puts them into it. The instance must be of the class
    // the cache was built for.
    template <class TransferFunction> void Transfer(TransferFunction& transfer, ScriptingObjectPtr instance)
    {
        TransferScriptObject(transfer, instance, m_Class, m_Cache);
    }

private:
    ScriptingClassPtr m_Class;
    MonoScriptCache* m_Cache;
};

ScriptingObjectPtr ObjectAt(int32_t index)
{
    return GetScriptingArrayObjectElement(s_Objects, index);
}

void Script64Write(benchmark::State& state)
{
    CacheOf cache(BenchClass("Fields64"));
    // One sink for every run, as memcpy reuses its target.
    Stream stream;
    for (auto _ : state)
    {
        // One iteration writes all 10,000 objects into one stream, so the time shown is for the
        // whole set while the item rate is per object.
        stream.Fill(
            [&](StreamWriteTransfer& transfer)
            {
                for (int32_t i = 0; i < kObjectCount; ++i)
                    cache.Transfer(transfer, ObjectAt(i));
            });
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Script64Write)->Unit(benchmark::kMillisecond);

void Native64Write(benchmark::State& state)
{
    std::vector<Native64> objects(kObjectCount);
    // Gives the strings the same text as the script objects from MakeSubjects: the eight strings
    // of object 42 are all "name 42". The texts decide the length of the string data, so they have
    // to agree for the two streams to be comparable.
    for (int32_t i = 0; i < kObjectCount; ++i)
        for (EngineString& text : objects[i].strings)
            text = ("name " + std::to_string(i)).c_str();
    // One sink for every run, as memcpy reuses its target.
    Stream stream;
    for (auto _ : state)
    {
        stream.Fill(
            [&](StreamWriteTransfer& transfer)
            {
                for (Native64& object : objects)
                    object.Transfer(transfer);
            });
        benchmark::DoNotOptimize(stream.Size());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Native64Write)->Unit(benchmark::kMillisecond);

void Script64Read(benchmark::State& state)
{
    CacheOf cache(BenchClass("Fields64"));
    Stream stream;
    // Written once, before timing, from the very objects the loop reads into. Every read therefore
    // restores the values they already had, and later benchmarks find the subjects unchanged.
    stream.Fill(
        [&](StreamWriteTransfer& transfer)
        {
            for (int32_t i = 0; i < kObjectCount; ++i)
                cache.Transfer(transfer, ObjectAt(i));
        });
    for (auto _ : state)
    {
        stream.Read(
            [&](StreamReadTransfer& transfer)
            {
                for (int32_t i = 0; i < kObjectCount; ++i)
                    cache.Transfer(transfer, ObjectAt(i));
            });
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Script64Read)->Unit(benchmark::kMillisecond);

void Native64Read(benchmark::State& state)
{
    std::vector<Native64> objects(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i)
        for (EngineString& text : objects[i].strings)
            text = ("name " + std::to_string(i)).c_str();
    Stream stream;
    // Like the script version, the source objects are also the target of the reads, so each
    // iteration repeats the same work on the same values.
    stream.Fill(
        [&](StreamWriteTransfer& transfer)
        {
            for (Native64& object : objects)
                object.Transfer(transfer);
        });
    for (auto _ : state)
    {
        stream.Read(
            [&](StreamReadTransfer& transfer)
            {
                for (Native64& object : objects)
                    object.Transfer(transfer);
            });
        // Makes the objects' storage visible to the outside as far as the compiler knows, so the
        // values read into it cannot be discarded as unused.
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Native64Read)->Unit(benchmark::kMillisecond);

void ScriptIntArrayWrite(benchmark::State& state)
{
    CacheOf cache(BenchClass("IntArray"));
    // One sink for every run, as memcpy reuses its target.
    Stream stream;
    for (auto _ : state)
    {
        // The subject is a single object, and its one million ints are in the array held by its
        // "values" field; the time is almost wholly that of one large array.
        stream.Fill([&](StreamWriteTransfer& transfer) { cache.Transfer(transfer, s_Ints); });
        benchmark::DoNotOptimize(stream.Size());
    }
    // The product is formed in 64 bits: 1,000 iterations of 4,000,000 bytes make 4,000,000,000,
    // which is beyond a 32-bit int.
    state.SetBytesProcessed(state.iterations() * int64_t(kIntCount) * 4);
}
BENCHMARK(ScriptIntArrayWrite)->Unit(benchmark::kMicrosecond);

void ScriptIntArrayRead(benchmark::State& state)
{
    CacheOf cache(BenchClass("IntArray"));
    Stream stream;
    stream.Fill([&](StreamWriteTransfer& transfer) { cache.Transfer(transfer, s_Ints); });
    for (auto _ : state)
        stream.Read([&](StreamReadTransfer& transfer) { cache.Transfer(transfer, s_Ints); });
    state.SetBytesProcessed(state.iterations() * int64_t(kIntCount) * 4);
}
BENCHMARK(ScriptIntArrayRead)->Unit(benchmark::kMicrosecond);

void MemcpyInts(benchmark::State& state)
{
    // Both vectors are filled on construction, so their memory has been touched before timing
    // starts. The value 7 has no influence on the cost of the copy.
    std::vector<int32_t> from(kIntCount, 7);
    std::vector<int32_t> to(kIntCount);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(to.data());
        // Together with the escaped pointer above, this makes the compiler assume the copied bytes
        // are looked at, so no memcpy can be removed as a repeat of the previous one.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kIntCount) * 4);
}
BENCHMARK(MemcpyInts)->Unit(benchmark::kMicrosecond);

void ScriptStringArrayRead(benchmark::State& state)
{
    CacheOf cache(BenchClass("StringArray"));
    Stream stream;
    stream.Fill([&](StreamWriteTransfer& transfer) { cache.Transfer(transfer, s_Strings); });
    // Reads back the texts the array was filled with, so s_Strings holds equal strings after every
    // pass.
    for (auto _ : state)
        stream.Read([&](StreamReadTransfer& transfer) { cache.Transfer(transfer, s_Strings); });
    state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(ScriptStringArrayRead)->Unit(benchmark::kMicrosecond);

// The same strings made directly into a new array, as the read ends up with.
void MakeStrings(benchmark::State& state)
{
    // The texts are formatted ahead of the loop, leaving only the creation of the array and its
    // script strings in the measured time.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < kStringCount; ++i)
        texts.push_back("string " + std::to_string(i));
    ScriptingClassPtr stringClass = CoreClass("String");
    for (auto _ : state)
    {
        // A new array for every iteration, so the allocation is part of the baseline. The elements
        // are references, hence the pointer size.
        ScriptingArrayPtr array = scripting_array_new(stringClass, sizeof(void*), kStringCount);
        for (int32_t i = 0; i < kStringCount; ++i)
            SetScriptingArrayObjectElement(array, i,
                                           reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_len(
                                               texts[size_t(i)].data(), static_cast<uint32_t>(texts[size_t(i)].size()))));
        // Puts the array into an object held by a handle, which keeps the new one reachable and
        // lets go of the one from the previous iteration. The texts match those from MakeSubjects,
        // so the subject is still fit for the string read.
        std::memcpy(FieldAddress(s_Strings, "values"), &array, sizeof(array));
    }
    state.SetItemsProcessed(state.iterations() * kStringCount);
}
BENCHMARK(MakeStrings)->Unit(benchmark::kMicrosecond);

void BuildDeepCommands(benchmark::State& state)
{
    ScriptingClassPtr deep = BenchClass("Deep");
    for (auto _ : state)
    {
        // A fresh build state for each pass, so nothing it gathered in one build can shorten the
        // next. The free at the end of the pass is timed as well.
        ScriptTransferBuildState build;
        ScriptTransferCache* cache = BuildScriptTransferCommands(deep, build);
        benchmark::DoNotOptimize(cache);
        FreeScriptTransferCommands(cache);
    }
}
BENCHMARK(BuildDeepCommands)->Unit(benchmark::kMicrosecond);

// Needs s_Manager and a running script runtime. Each subject gets its handle before its contents
// are allocated, since later allocations may start a collection.
void MakeSubjects()
{
    ScriptingClassPtr fields64 = BenchClass("Fields64");
    s_Objects = scripting_array_new(CoreClass("Object"), sizeof(void*), kObjectCount);
    s_Handles.push_back(scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(s_Objects)));
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        ScriptingObjectPtr object = scripting_object_new(fields64);
        const std::string name = "name " + std::to_string(i);
        // Every field gets a string object of its own, although the text is the same: object 3 has
        // eight separate strings reading "name 3".
        for (int32_t s = 0; s < 8; ++s)
        {
            ScriptingStringPtr text = scripting_string_new_wrapper(name.c_str());
            std::memcpy(FieldAddress(object, ("fstring" + std::to_string(s)).c_str()), &text, sizeof(text));
        }
        for (int32_t f = 0; f < 16; ++f)
        {
            // Gives neighbouring fields and objects different values: fint5 of object 10 holds 15,
            // and the largest value is 9,999 + 15 = 10,014.
            const int32_t value = i + f;
            std::memcpy(FieldAddress(object, ("fint" + std::to_string(f)).c_str()), &value, sizeof(value));
        }
        // From here the held array keeps the object alive; until this store only the local
        // variable refers to it.
        SetScriptingArrayObjectElement(s_Objects, i, object);
    }

    s_Ints = scripting_object_new(BenchClass("IntArray"));
    s_Handles.push_back(scripting_gchandle_new(s_Ints));
    // The element size must match the Int32 class, as GetScriptingArrayElementPtr below is given
    // the same size to find element i.
    ScriptingArrayPtr ints = scripting_array_new(CoreClass("Int32"), sizeof(int32_t), kIntCount);
    for (int32_t i = 0; i < kIntCount; ++i)
        *static_cast<int32_t*>(GetScriptingArrayElementPtr(ints, i, sizeof(int32_t))) = i;
    std::memcpy(FieldAddress(s_Ints, "values"), &ints, sizeof(ints));

    s_Strings = scripting_object_new(BenchClass("StringArray"));
    s_Handles.push_back(scripting_gchandle_new(s_Strings));
    ScriptingArrayPtr strings = scripting_array_new(CoreClass("String"), sizeof(void*), kStringCount);
    for (int32_t i = 0; i < kStringCount; ++i)
        SetScriptingArrayObjectElement(
            strings, i, reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(("string " + std::to_string(i)).c_str())));
    // Copies the reference, not the elements: the field now points to the array, which stays alive
    // through the held s_Strings.
    std::memcpy(FieldAddress(s_Strings, "values"), &strings, sizeof(strings));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_Manager = &scripting.Manager();
    // Has to come after the manager is set and before the runs, whose bodies use the subjects
    // without checking them.
    MakeSubjects();
    benchmark::RunSpecifiedBenchmarks();
    // The handles are freed while the runtime still exists, as scripting is destroyed only when
    // main returns.
    for (ScriptingGCHandle handle : s_Handles)
        scripting_gchandle_free(handle);
    // With the handles gone the collector may reclaim the objects, so the raw pointers are cleared
    // along with them.
    s_Objects = nullptr;
    s_Ints = nullptr;
    s_Strings = nullptr;
    benchmark::Shutdown();
    return 0;
}
