// The other transfer kinds of script fields against what they stand for, in
// one run: the type-tree build, the converting read (over the class's own
// tree) and the reference remap (8 references an object) of 10,000 objects of
// 64 fields against the same transfers of an equal C++ struct, and the swapped
// stream read of big-endian bytes against the plain read of the same values.

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Times transfers of script objects beside the same transfers of an equal C++ struct. main starts
// scripting, fills the two static object arrays and then runs the benchmarks, which read those
// statics directly, so the arrays and the manager must be set first. The script benchmarks push
// objects through a CacheOf, while the native ones go through Native64::Transfer. For the read
// benchmarks, a Stream is filled before the timed loop and its bytes are then read back into the
// objects they came from, so repeated iterations meet the same data.
constexpr int32_t kObjectCount = 10000;

MonoManager* s_Manager = nullptr;
// One handle per managed array. The handle keeps the array alive, and the array's elements keep
// the 10,000 objects alive, so the objects need no handles of their own. main frees these after
// the benchmarks have run.
std::vector<ScriptingGCHandle> s_Handles;
ScriptingArrayPtr s_Objects = nullptr;
ScriptingArrayPtr s_RefObjects = nullptr;

ScriptingClassPtr BenchClass(const char* name)
{
    return s_Manager->GetScriptingClass("BehaviourFixtures.dll", "Fixtures.Bench", name);
}

// Adds the field's offset to the object's own address, so the offset must count from the start of
// the object. The field is looked up by name on each call and the result is not checked, so the
// class must have a field of that name.
void* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    return reinterpret_cast<char*>(object) +
           scripting_field_get_offset(scripting_class_get_field_from_name(scripting_object_get_class(object), name));
}

// Fixtures.Bench.Fields64 (or, with references, Refs64) as a C++ struct.
template <bool kReferences> struct Native64
{
    // The groups add up to 64 transferred values: 16 ints, 16 floats, 8 bools, 8 vectors, 8
    // strings, and 8 longs or 8 references. Both of the last two arrays exist in either
    // instantiation, but Transfer visits just one of them.
    int32_t ints[16] = {};
    float floats[16] = {};
    bool bools[8] = {};
    Vector3f vectors[8];
    EngineString strings[8];
    int64_t longs[8] = {};
    PPtr<Object> references[8];

    static const char* GetTypeString() { return "Native64"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (int32_t& value : ints)
            transfer.Transfer(value, "i");
        for (float& value : floats)
            transfer.Transfer(value, "f");
        for (bool& value : bools)
        {
            transfer.Transfer(value, "b");
            // Aligns after each bool and not once after the group. The same Transfer writes the
            // stream and reads it back, so a change here changes both sides together.
            transfer.Align();
        }
        for (Vector3f& value : vectors)
            transfer.Transfer(value, "v");
        for (EngineString& value : strings)
            transfer.Transfer(value, "s");
        // Decided at compile time: the remap benchmark takes the references in place of the longs,
        // which keeps the count at 64 either way.
        if constexpr (kReferences)
        {
            for (PPtr<Object>& value : references)
                transfer.Transfer(value, "r");
        }
        else
        {
            for (int64_t& value : longs)
                transfer.Transfer(value, "l");
        }
    }
};

// Stream bytes with the start of each object.
class Stream
{
public:
    Stream() : m_Memory(MemLabel::Serialization) {}

    // Writes count objects back to back and notes where each begins. The starts are appended and
    // not cleared first, so a Stream is meant to be filled once.
    template <class WriteOne> void Fill(int32_t count, WriteOne write)
    {
        StreamWriteTransfer transfer;
        transfer.SetFlagsAndTarget(0, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(m_Memory);
        for (int32_t i = 0; i < count; ++i)
        {
            m_Starts.push_back(transfer.GetCachedWriter().GetPosition());
            write(transfer, i);
        }
        // The extra entry closes the last object: object i covers m_Starts[i] up to m_Starts[i +
        // 1], and 10,000 objects give 10,001 entries.
        m_Starts.push_back(transfer.GetCachedWriter().GetPosition());
        transfer.GetCachedWriter().CompleteWriting();
    }

    // The same objects' bytes in the other byte order, each swapped through the tree.
    void FillSwappedFrom(Stream& source, const TypeTree& tree)
    {
        // The source is first copied into one contiguous buffer, so that an object can be cut out
        // by its two positions even where it crosses a cache block.
        std::vector<uint8_t> all(source.m_Memory.GetFileLength());
        MemoryCacherReadBlocks blocks(source.m_Memory.GetCacheBlocks(), source.m_Memory.GetFileLength(), source.m_Memory.GetCacheSize());
        if (!all.empty())
            ReadFileCache(blocks, all.data(), 0, all.size());
        StreamWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(m_Memory);
        for (size_t i = 0; i + 1 < source.m_Starts.size(); ++i)
        {
            // The tree describes a single object, so the swap needs the bytes of exactly one
            // object at a time. Working on a copy leaves the source stream as it was for the plain
            // read.
            std::vector<uint8_t> object(all.begin() + static_cast<std::ptrdiff_t>(source.m_Starts[i]),
                                        all.begin() + static_cast<std::ptrdiff_t>(source.m_Starts[i + 1]));
            SwapObjectBytes(tree, object, true);
            m_Starts.push_back(transfer.GetCachedWriter().GetPosition());
            transfer.GetCachedWriter().Write(object.data(), object.size());
        }
        m_Starts.push_back(transfer.GetCachedWriter().GetPosition());
        transfer.GetCachedWriter().CompleteWriting();
    }

    // Runs one reader over the whole stream without seeking between objects; m_Starts supplies
    // just the number of objects. readOne must therefore consume exactly the bytes of its object,
    // or the following ones are read from the wrong position.
    template <class Read> void ReadAll(uint32_t flags, const std::function<void(Read&, int32_t)>& readOne)
    {
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        Read transfer;
        transfer.SetFlags(flags);
        transfer.GetCachedReader().InitRead(source, 0, m_Memory.GetFileLength());
        // Comparing i + 1 with the size, and not i with size - 1, makes an unfilled stream read
        // nothing: 1 < 0 is false.
        for (int32_t i = 0; i + 1 < static_cast<int32_t>(m_Starts.size()); ++i)
            readOne(transfer, i);
        transfer.GetCachedReader().End();
    }

    // Each object through its own converting read over the stored tree.
    template <class ReadOne> void ConvertAll(const TypeTree& tree, ReadOne readOne)
    {
        MemoryCacherReadBlocks source(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
        for (size_t i = 0; i + 1 < m_Starts.size(); ++i)
        {
            // A new transfer is set up for each object over its own byte range, so the cost of
            // SetupRead and EndRead is part of the measured time. Unlike in ReadAll, an object
            // that leaves bytes unread does not shift the next one.
            ConvertingReadTransfer transfer;
            transfer.SetupRead(tree, source, m_Starts[i], m_Starts[i + 1] - m_Starts[i], 0, MemLabel::Serialization);
            readOne(transfer, static_cast<int32_t>(i));
            transfer.EndRead();
        }
    }

private:
    BlockMemoryCacheWriter m_Memory;
    std::vector<uint64_t> m_Starts;
};

// Owns the script cache built for one class and releases it on destruction. Copying is deleted
// because two copies would release the same cache twice.
class CacheOf
{
public:
    explicit CacheOf(ScriptingClassPtr klass) : m_Class(klass), m_Cache(BuildMonoScriptCache(klass, nullptr, 0)) {}
    ~CacheOf() { ReleaseMonoScriptCache(*m_Cache); }
    CacheOf(const CacheOf&) = delete;
    CacheOf& operator=(const CacheOf&) = delete;

    template <class TransferFunction> void Transfer(TransferFunction& transfer, ScriptingObjectPtr instance)
    {
        TransferScriptObject(transfer, instance, m_Class, m_Cache);
    }
    ScriptingClassPtr Class() const { return m_Class; }

private:
    ScriptingClassPtr m_Class;
    MonoScriptCache* m_Cache;
};

ScriptingObjectPtr ObjectAt(ScriptingArrayPtr objects, int32_t index)
{
    return GetScriptingArrayObjectElement(objects, index);
}

// Gives the native objects the same names and ints as MakeObjects gives the script objects, so
// both sides handle strings of equal length. Object 3 has eight strings \"name 3\" and ints from 3
// to 18.
template <bool kReferences> std::vector<Native64<kReferences>> NativeObjects()
{
    std::vector<Native64<kReferences>> objects(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        for (EngineString& text : objects[i].strings)
            text = ("name " + std::to_string(i)).c_str();
        for (int32_t f = 0; f < 16; ++f)
            objects[i].ints[f] = i + f;
    }
    return objects;
}

// Wraps the class's fields in a root node, which the fields must be transferred inside. The
// converting read opens its root with the same \"Base\" and \"Fields64\", so the names here and
// there have to change together.
void ScriptTree(CacheOf& cache, ScriptingObjectPtr object, TypeTree& tree)
{
    TypeTreeBuildTransfer transfer(tree, 0, nullptr, 0, object, scripting_class_instance_size(cache.Class()));
    transfer.BeginTransfer("Base", "Fields64", nullptr, 0);
    cache.Transfer(transfer, object);
    transfer.EndTransfer();
}

void Script64TypeTree(benchmark::State& state)
{
    CacheOf cache(BenchClass("Fields64"));
    TypeTree tree;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            // The tree is reused across objects, so it is emptied before each build and ends up
            // holding the nodes of the last object.
            tree.Reset();
            ScriptTree(cache, ObjectAt(s_Objects, i), tree);
        }
        benchmark::DoNotOptimize(tree.GetNodeCount());
    }
    // Items are objects, not fields, so the rates of the script and native benchmarks compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Script64TypeTree)->Unit(benchmark::kMillisecond);

void Native64TypeTree(benchmark::State& state)
{
    std::vector<Native64<false>> objects = NativeObjects<false>();
    TypeTree tree;
    for (auto _ : state)
    {
        for (Native64<false>& object : objects)
            GenerateTypeTree(object, tree, 0);
        benchmark::DoNotOptimize(tree.GetNodeCount());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Native64TypeTree)->Unit(benchmark::kMillisecond);

void Script64ConvertingRead(benchmark::State& state)
{
    CacheOf cache(BenchClass("Fields64"));
    TypeTree tree;
    // The tree of object 0 serves for the whole stream, since the objects share one class and
    // differ in values, not in fields.
    ScriptTree(cache, ObjectAt(s_Objects, 0), tree);
    Stream stream;
    stream.Fill(kObjectCount, [&](StreamWriteTransfer& transfer, int32_t i) { cache.Transfer(transfer, ObjectAt(s_Objects, i)); });
    for (auto _ : state)
    {
        stream.ConvertAll(tree,
                          [&](ConvertingReadTransfer& transfer, int32_t i)
                          {
                              // On zero the object is left as it is, and EndTransfer is skipped
                              // together with the fields, so that it pairs with a begun transfer.
                              if (transfer.BeginTransfer("Base", "Fields64", nullptr, true) == 0)
                                  return;
                              cache.Transfer(transfer, ObjectAt(s_Objects, i));
                              transfer.EndTransfer();
                          });
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Script64ConvertingRead)->Unit(benchmark::kMillisecond);

void Native64ConvertingRead(benchmark::State& state)
{
    std::vector<Native64<false>> objects = NativeObjects<false>();
    TypeTree tree;
    GenerateTypeTree(objects[0], tree, 0);
    Stream stream;
    stream.Fill(kObjectCount, [&](StreamWriteTransfer& transfer, int32_t i) { objects[static_cast<size_t>(i)].Transfer(transfer); });
    for (auto _ : state)
    {
        stream.ConvertAll(tree,
                          [&](ConvertingReadTransfer& transfer, int32_t i) { transfer.TransferRoot(objects[static_cast<size_t>(i)]); });
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Native64ConvertingRead)->Unit(benchmark::kMillisecond);

// Every reference kept: the functor's answer is its argument.
class SameID final : public GenerateIDFunctor
{
public:
    // Because the identifiers come back unchanged, remapping does not alter the objects and each
    // iteration repeats the same work.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID; }
};

void Script64Remap(benchmark::State& state)
{
    CacheOf cache(BenchClass("Refs64"));
    SameID functor;
    for (auto _ : state)
    {
        PPtrRemapTransfer transfer;
        // One remap transfer serves the 10,000 objects of an iteration, so its setup hardly weighs
        // on the result. It is given the functor's address, which is why the functor is declared
        // outside the loop.
        transfer.SetFlagsAndFunctor(0, &functor, true);
        for (int32_t i = 0; i < kObjectCount; ++i)
            cache.Transfer(transfer, ObjectAt(s_RefObjects, i));
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Script64Remap)->Unit(benchmark::kMillisecond);

void Native64Remap(benchmark::State& state)
{
    std::vector<Native64<true>> objects = NativeObjects<true>();
    SameID functor;
    for (auto _ : state)
    {
        PPtrRemapTransfer transfer;
        transfer.SetFlagsAndFunctor(0, &functor, true);
        for (Native64<true>& object : objects)
            object.Transfer(transfer);
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(Native64Remap)->Unit(benchmark::kMillisecond);

// Both streams are built whichever reader is chosen, and before timing starts, so the two
// instantiations differ in the timed part just by the reader and the byte order it reads.
template <class Read> void Script64StreamRead(benchmark::State& state)
{
    CacheOf cache(BenchClass("Fields64"));
    Stream plain;
    plain.Fill(kObjectCount, [&](StreamWriteTransfer& transfer, int32_t i) { cache.Transfer(transfer, ObjectAt(s_Objects, i)); });
    Stream swapped;
    TypeTree tree;
    ScriptTree(cache, ObjectAt(s_Objects, 0), tree);
    swapped.FillSwappedFrom(plain, tree);
    Stream& stream = std::is_same_v<Read, StreamReadSwappedTransfer> ? swapped : plain;
    // Wrapped once, outside the timed loop; both readers pay the same indirect call for each
    // object.
    const std::function<void(Read&, int32_t)> readOne = [&](Read& transfer, int32_t i)
    { cache.Transfer(transfer, ObjectAt(s_Objects, i)); };
    for (auto _ : state)
        stream.ReadAll<Read>(0, readOne);
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
// The same values both ways, the swapped read over their big-endian bytes.
BENCHMARK(Script64StreamRead<StreamReadSwappedTransfer>)->Name("Script64SwappedRead")->Unit(benchmark::kMillisecond);
BENCHMARK(Script64StreamRead<StreamReadTransfer>)->Name("Script64PlainRead")->Unit(benchmark::kMillisecond);

ScriptingArrayPtr MakeObjects(const char* className)
{
    ScriptingClassPtr klass = BenchClass(className);
    ScriptingArrayPtr objects =
        scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "Object"), sizeof(void*), kObjectCount);
    // The handle is taken before the loop because the allocations that follow may start a
    // collection, and at this point nothing else on the managed side refers to the array.
    s_Handles.push_back(scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(objects)));
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        ScriptingObjectPtr object = scripting_object_new(klass);
        const std::string name = "name " + std::to_string(i);
        for (int32_t s = 0; s < 8; ++s)
        {
            ScriptingStringPtr text = scripting_string_new_wrapper(name.c_str());
            // Copies the reference itself, not the characters: the field holds a pointer to the
            // managed string, so sizeof(text) is the size of a pointer.
            std::memcpy(FieldAddress(object, ("fstring" + std::to_string(s)).c_str()), &text, sizeof(text));
        }
        for (int32_t f = 0; f < 16; ++f)
        {
            // Matches NativeObjects: object 5 gets 5 in fint0 and 20 in fint15.
            const int32_t value = i + f;
            std::memcpy(FieldAddress(object, ("fint" + std::to_string(f)).c_str()), &value, sizeof(value));
        }
        SetScriptingArrayObjectElement(objects, i, object);
    }
    return objects;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must outlive the benchmarks, as s_Manager points to its manager. Being a local of main, it
    // is destroyed after the handles have been freed.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_Manager = &scripting.Manager();
    s_Objects = MakeObjects("Fields64");
    s_RefObjects = MakeObjects("Refs64");
    benchmark::RunSpecifiedBenchmarks();
    for (ScriptingGCHandle handle : s_Handles)
        scripting_gchandle_free(handle);
    s_Objects = nullptr;
    s_RefObjects = nullptr;
    benchmark::Shutdown();
    return 0;
}
