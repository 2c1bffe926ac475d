// Script fields through the JSON kinds against what they stand for, in one run:
// 10,000 probe objects written and read against hand-written JSON-library code
// (its SAX writer and its DOM read of the same fields into a C++ struct), a
// Vector3[1000] written against memcpy of its storage and against the same
// values written from native storage (with the memory manager's live blocks
// while the document holds them), and the cache build of a class with the JSON
// module's hooks against without.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/JsonSerializationModule.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// Managed subjects are built once and shared by the timed functions, which compare the engine's
// script JSON path with plain native code doing the same work. main starts scripting, sets
// s_Manager and calls MakeSubjects, and only then do the registered functions run and reach the
// subjects through the statics below. Script runs pair a CacheOf with a JSON transfer, while
// native runs use RapidJSON or raw storage and report the same item or byte counts, so the rates
// can be set side by side. The JSON hooks are global state: whoever initializes them also cleans
// them up, so the hook-free build run starts without them.
constexpr int32_t kObjectCount = 10000;
constexpr int32_t kVectorCount = 1000;

// Borrowed from the BenchmarkScripting in main. TestClass uses it without a check, so it has to be
// set before any class lookup.
MonoManager* s_Manager = nullptr;
// Handles for the two roots, the probe array and the vector object. The probes and their arrays
// stay alive only because they can be reached from these roots.
std::vector<ScriptingGCHandle> s_Handles;
ScriptingArrayPtr s_Probes = nullptr;
ScriptingObjectPtr s_Vectors = nullptr;

ScriptingClassPtr TestClass(const char* name)
{
    return s_Manager->GetScriptingClass("BehaviourFixtures.dll", "Test", name);
}

// Finds classes of the core library's System namespace, used here as element types for new managed
// arrays.
ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// Adds the field's offset to the object's own address, so the offset must count from the start of
// the object. The name is looked up on the object's actual class and has to exist there, as the
// result is not checked.
void* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    return reinterpret_cast<char*>(object) +
           scripting_field_get_offset(scripting_class_get_field_from_name(scripting_object_get_class(object), name));
}

// Copies exactly sizeof(T) raw bytes, so T must have the size of the managed field. That is why
// callers spell T out for literals: with SetField<uint8_t> the value 1 fills one byte, while a
// deduced int would write four and overrun the neighbouring fields.
template <class T> void SetField(ScriptingObjectPtr object, const char* name, const T& value)
{
    std::memcpy(FieldAddress(object, name), &value, sizeof(T));
}

// The probe's fields as a C++ struct.
struct NativeProbe
{
    // The values given here repeat those MakeSubjects stores in the managed probes. Change both
    // together, or the script and native runs no longer write the same data.
    bool on = true;
    uint16_t letter = 'A';
    int32_t n = -5;
    int64_t id = -1;
    float f = 0.1f;
    std::string s;
    Vector3f v{1, 2, 3};
    // In the order x, y, width, height, which the writer and the reader both rely on through their
    // rectNames tables.
    float r[4] = {0, 0, 2, 1};
    uint32_t mask = 5;
    std::vector<int32_t> arr{1, 2, 3};
    std::vector<std::string> names{"x"};
    float speed = 2.5f;
    int32_t fileID = 0;
    int64_t pathID = 0;
};

template <class Writer> void WriteVector3(Writer& writer, const Vector3f& v)
{
    writer.StartObject();
    writer.Key("x");
    writer.Double(v.x);
    writer.Key("y");
    writer.Double(v.y);
    writer.Key("z");
    writer.Double(v.z);
    writer.EndObject();
}

// Emits one probe as a single object. The writer places commas and colons itself from its nesting
// state, so each StartObject or StartArray needs its matching end, and each value inside an object
// needs its Key first.
void WriteNativeProbe(rapidjson::Writer<rapidjson::StringBuffer>& writer, const NativeProbe& p)
{
    writer.StartObject();
    writer.Key("on");
    writer.Bool(p.on);
    writer.Key("letter");
    // The character goes out as a number, 65 for 'A', and the reader accepts only an unsigned
    // integer here.
    writer.Uint(p.letter);
    writer.Key("n");
    writer.Int(p.n);
    writer.Key("id");
    writer.Int64(p.id);
    writer.Key("f");
    // The float widens to double before printing, so 0.1f comes out as 0.10000000149011612, which
    // makes the text longer than 0.1 would.
    writer.Double(p.f);
    writer.Key("s");
    writer.String(p.s.c_str(), static_cast<rapidjson::SizeType>(p.s.size()));
    writer.Key("v");
    WriteVector3(writer, p.v);
    writer.Key("r");
    writer.StartObject();
    // ReadNativeProbe ignores this key; it only adds its bytes to the text to be written and
    // parsed.
    writer.Key("serializedVersion");
    writer.String("2");
    const char* const rectNames[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i)
    {
        writer.Key(rectNames[i]);
        writer.Double(p.r[i]);
    }
    writer.EndObject();
    writer.Key("mask");
    writer.StartObject();
    writer.Key("serializedVersion");
    writer.String("2");
    writer.Key("m_Bits");
    writer.Uint(p.mask);
    writer.EndObject();
    writer.Key("arr");
    writer.StartArray();
    for (int32_t value : p.arr)
        writer.Int(value);
    writer.EndArray();
    writer.Key("names");
    writer.StartArray();
    for (const std::string& name : p.names)
        writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.EndArray();
    writer.Key("nested");
    writer.StartObject();
    writer.Key("speed");
    writer.Double(p.speed);
    writer.EndObject();
    writer.Key("target");
    writer.StartObject();
    writer.Key("m_FileID");
    writer.Int(p.fileID);
    writer.Key("m_PathID");
    writer.Int64(p.pathID);
    writer.EndObject();
    writer.EndObject();
}

// Accepts integers as well as fractions, and gives the fallback when the member is absent or not a
// number. Callers pass the current value as fallback: reading {"x":4} into (1, 2, 3) gives (4, 2,
// 3).
float FloatMember(const rapidjson::Value& object, const char* name, float fallback)
{
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsNumber() ? static_cast<float>(it->value.GetDouble()) : fallback;
}

// Looks fields up by name, so their order in the text does not matter, and an absent field keeps
// its value. A root that is not an object changes nothing, which covers a fresh document whose
// parse failed, since that stays null.
void ReadNativeProbe(const rapidjson::Document& document, NativeProbe& p)
{
    if (!document.IsObject())
        return;
    // Each call searches the members from the front. The pointer returned points into the document
    // and lasts only as long as the document is left unchanged.
    auto member = [&](const char* name) -> const rapidjson::Value*
    {
        auto it = document.FindMember(name);
        return it != document.MemberEnd() ? &it->value : nullptr;
    };
    if (const rapidjson::Value* on = member("on"); on != nullptr && on->IsBool())
        p.on = on->GetBool();
    if (const rapidjson::Value* letter = member("letter"); letter != nullptr && letter->IsUint())
        p.letter = static_cast<uint16_t>(letter->GetUint());
    if (const rapidjson::Value* n = member("n"); n != nullptr && n->IsInt())
        p.n = n->GetInt();
    // IsInt64 also holds for numbers that fit 32 bits, so -1 passes.
    if (const rapidjson::Value* id = member("id"); id != nullptr && id->IsInt64())
        p.id = id->GetInt64();
    if (const rapidjson::Value* f = member("f"); f != nullptr && f->IsNumber())
        p.f = static_cast<float>(f->GetDouble());
    if (const rapidjson::Value* s = member("s"); s != nullptr && s->IsString())
        p.s.assign(s->GetString(), s->GetStringLength());
    if (const rapidjson::Value* v = member("v"); v != nullptr && v->IsObject())
        p.v = Vector3f(FloatMember(*v, "x", p.v.x), FloatMember(*v, "y", p.v.y), FloatMember(*v, "z", p.v.z));
    if (const rapidjson::Value* r = member("r"); r != nullptr && r->IsObject())
    {
        const char* const rectNames[4] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i)
            p.r[i] = FloatMember(*r, rectNames[i], p.r[i]);
    }
    if (const rapidjson::Value* mask = member("mask"); mask != nullptr && mask->IsObject() && mask->HasMember("m_Bits"))
        p.mask = (*mask)["m_Bits"].GetUint();
    if (const rapidjson::Value* arr = member("arr"); arr != nullptr && arr->IsArray())
    {
        // Sized to the stored count, replacing the old length. An element that is not an int
        // becomes 0 and keeps its place: [1,"a",3] reads as 1, 0, 3.
        p.arr.resize(arr->Size());
        for (rapidjson::SizeType i = 0; i < arr->Size(); ++i)
            p.arr[i] = (*arr)[i].IsInt() ? (*arr)[i].GetInt() : 0;
    }
    if (const rapidjson::Value* names = member("names"); names != nullptr && names->IsArray())
    {
        p.names.resize(names->Size());
        for (rapidjson::SizeType i = 0; i < names->Size(); ++i)
            p.names[i] = (*names)[i].IsString() ? (*names)[i].GetString() : "";
    }
    if (const rapidjson::Value* nested = member("nested"); nested != nullptr && nested->IsObject())
        p.speed = FloatMember(*nested, "speed", p.speed);
    if (const rapidjson::Value* target = member("target"); target != nullptr && target->IsObject() && target->HasMember("m_FileID"))
        p.fileID = (*target)["m_FileID"].GetInt();
}

// Covers the whole write path, filling the transfer's document from the object and then printing
// it to text. The cache is passed in so that callers can build it once, outside their timed loops.
std::string WriteScript(ScriptingObjectPtr object, MonoScriptCache* cache)
{
    JsonWriteTransfer transfer(0);
    TransferScriptObject(transfer, object, scripting_object_get_class(object), cache);
    std::string text;
    transfer.OutputToString(text, false);
    return text;
}

// The script cache of a class with the JSON entries, released after the runs.
class CacheOf
{
public:
    // The hooks are in place only during this constructor. Initialize must come before the cache
    // is built, and Cleanup leaves the global state free of hooks for the runs that follow.
    explicit CacheOf(const char* name)
    {
        JsonSerializationModule::Initialize();
        m_Cache = BuildMonoScriptCache(TestClass(name), nullptr, 0);
        // Built now, while the hooks are in.
        ScriptTransferBuildState state;
        // Called for its effect on the cache; the result is dropped. Without it the JSON commands
        // would be left to the first transfer, after Cleanup has taken the hooks out.
        MonoScriptCache::FindSerializedField(m_Cache, kScriptTransferJsonWrite, state);
        JsonSerializationModule::Cleanup();
    }
    ~CacheOf() { ReleaseMonoScriptCache(*m_Cache); }
    CacheOf(const CacheOf&) = delete;
    CacheOf& operator=(const CacheOf&) = delete;
    // Borrowed: the pointer is valid only while this CacheOf lives, so the benchmarks keep one as
    // a local around their loop.
    MonoScriptCache* Get() const { return m_Cache; }

private:
    MonoScriptCache* m_Cache = nullptr;
};

ScriptingObjectPtr ProbeAt(int32_t index)
{
    return GetScriptingArrayObjectElement(s_Probes, index);
}

// One iteration writes all the probes. The cache is built before the loop and so is not timed, and
// the summed text sizes keep the compiler from dropping the work.
void ScriptProbeWrite(benchmark::State& state)
{
    CacheOf cache("JsonProbe");
    size_t bytes = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kObjectCount; ++i)
            bytes += WriteScript(ProbeAt(i), cache.Get()).size();
        benchmark::DoNotOptimize(bytes);
    }
    // Turns iterations into objects, so 50 iterations count as 500,000 and the rate is per probe.
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(ScriptProbeWrite)->Unit(benchmark::kMillisecond);

void NativeProbeSaxWrite(benchmark::State& state)
{
    std::vector<NativeProbe> probes(kObjectCount);
    size_t bytes = 0;
    for (auto _ : state)
    {
        for (const NativeProbe& probe : probes)
        {
            // A new buffer and writer for each probe, then a copy into a string, matches
            // WriteScript, which makes a transfer and a string per object. Reusing the buffer
            // would spare the native side allocations that the script side pays for.
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            WriteNativeProbe(writer, probe);
            std::string text(buffer.GetString(), buffer.GetSize());
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(NativeProbeSaxWrite)->Unit(benchmark::kMillisecond);

// The probes are built alike, so the text of the first serves for all. The shared probes are
// overwritten, so reading different text here would also change what later write runs measure.
void ScriptProbeRead(benchmark::State& state)
{
    CacheOf cache("JsonProbe");
    const std::string text = WriteScript(ProbeAt(0), cache.Get());
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kObjectCount; ++i)
        {
            // Made anew for each object so that taking in the text is part of the time, as the
            // Document inside the loop of NativeProbeDomRead is.
            JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
            TransferScriptObject(transfer, ProbeAt(i), scripting_object_get_class(ProbeAt(i)), cache.Get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(ScriptProbeRead)->Unit(benchmark::kMillisecond);

void NativeProbeDomRead(benchmark::State& state)
{
    std::vector<NativeProbe> probes(kObjectCount);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteNativeProbe(writer, probes[0]);
    const std::string text(buffer.GetString(), buffer.GetSize());
    for (auto _ : state)
    {
        for (NativeProbe& probe : probes)
        {
            rapidjson::Document document;
            document.Parse(text.c_str());
            ReadNativeProbe(document, probe);
        }
        // Lets the probes' address escape, so the compiler has to keep the stores made by the
        // reads.
        benchmark::DoNotOptimize(probes.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(NativeProbeDomRead)->Unit(benchmark::kMillisecond);

// The blocks the memory manager's allocators hold now (the fallback allocator
// serves everything until the manager is active).
uint64_t LiveBlocks()
{
    MemoryManager& memory = GetMemoryManager();
    // The fallback and temporary allocators are added by hand and may already be among the indexed
    // ones, so the list can hold null or repeated entries.
    std::vector<BaseAllocator*> allocators;
    for (int i = 0; i < memory.GetAllocatorCount(); ++i)
        allocators.push_back(memory.GetAllocatorAt(i));
    allocators.push_back(memory.GetFallbackAllocator());
    allocators.push_back(memory.GetAllocator(MemLabel::TempAlloc));
    uint64_t blocks = 0;
    for (size_t i = 0; i < allocators.size(); ++i)
    {
        // A null entry starts as seen and is skipped; any other is compared with the entries
        // before it. A list of A, B, A therefore adds the blocks of A once and of B once.
        bool seen = allocators[i] == nullptr;
        for (size_t j = 0; j < i && !seen; ++j)
            seen = allocators[j] == allocators[i];
        if (!seen)
            blocks += allocators[i]->GetNumberOfAllocations();
    }
    return blocks;
}

void ScriptVector3ArrayWrite(benchmark::State& state)
{
    CacheOf cache("OneVector3Array");
    ScriptingClassPtr klass = scripting_object_get_class(s_Vectors);
    double blocksPerElement = 0;
    for (auto _ : state)
    {
        // The counting lies inside the timed loop, here and in NativeVector3ArrayWrite alike, so
        // its cost weighs on both times.
        const uint64_t before = LiveBlocks();
        JsonWriteTransfer transfer(0);
        TransferScriptObject(transfer, s_Vectors, klass, cache.Get());
        // Counted while the transfer is still alive and holds its document; after the end of this
        // scope the blocks would be gone. Growth by 3,000 blocks gives 3 per element. Each
        // iteration overwrites the value, so the counters show the last one.
        blocksPerElement = double(LiveBlocks() - before) / kVectorCount;
        benchmark::DoNotOptimize(transfer.GetRoot());
    }
    state.counters["live_blocks_per_element"] = blocksPerElement;
    state.counters["live_blocks"] = blocksPerElement * kVectorCount;
    // Counts the vectors' own storage, 1000 * 12 = 12,000 bytes per iteration, not the length of
    // any JSON, so the rate compares with that of the memcpy run.
    state.SetBytesProcessed(state.iterations() * int64_t(kVectorCount) * 12);
}
BENCHMARK(ScriptVector3ArrayWrite)->Unit(benchmark::kMicrosecond);

// The same array from native storage through the same transfer: the document's
// own blocks (one member block per element object), which the script write
// should not exceed.
void NativeVector3ArrayWrite(benchmark::State& state)
{
    // Filled before the loop with the values MakeSubjects gives the managed array. Its own storage
    // is present in both block counts and cancels out of the difference.
    dynamic_array<Vector3f> vectors(MemLabel::TempAlloc);
    for (int32_t i = 0; i < kVectorCount; ++i)
        vectors.push_back(Vector3f(float(i), 1.5f, -2.0f));
    double blocks = 0;
    for (auto _ : state)
    {
        const uint64_t before = LiveBlocks();
        JsonWriteTransfer transfer(0);
        transfer.TransferArray(vectors, "v");
        blocks = double(LiveBlocks() - before);
        benchmark::DoNotOptimize(transfer.GetRoot());
    }
    state.counters["live_blocks"] = blocks;
    state.SetBytesProcessed(state.iterations() * int64_t(kVectorCount) * 12);
}
BENCHMARK(NativeVector3ArrayWrite)->Unit(benchmark::kMicrosecond);

void MemcpyVector3Storage(benchmark::State& state)
{
    // The field holds a reference to the array, not the elements, so it is read as a pointer
    // first. The elements lie 12 bytes apart without gaps, so one copy from element 0 covers them
    // all.
    ScriptingArrayPtr array = *static_cast<ScriptingArrayPtr*>(FieldAddress(s_Vectors, "v"));
    const void* storage = GetScriptingArrayElementPtr(array, 0, 12);
    std::vector<uint8_t> to(size_t(kVectorCount) * 12);
    for (auto _ : state)
    {
        std::memcpy(to.data(), storage, to.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so the copy is really done in each
        // iteration.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kVectorCount) * 12);
}
BENCHMARK(MemcpyVector3Storage)->Unit(benchmark::kMicrosecond);

// The hooks go in once, before the loop, so installing them is not timed. Each iteration builds
// and frees the commands, so the time holds both, just as in the run without hooks.
void BuildCacheWithJsonHooks(benchmark::State& state)
{
    ScriptingClassPtr klass = TestClass("JsonKinds");
    JsonSerializationModule::Initialize();
    for (auto _ : state)
    {
        // A fresh state for each build, so nothing recorded in it by one iteration carries over to
        // the next.
        ScriptTransferBuildState build;
        ScriptTransferCache* cache = BuildScriptTransferCommands(klass, build);
        benchmark::DoNotOptimize(cache);
        FreeScriptTransferCommands(cache);
    }
    JsonSerializationModule::Cleanup();
}
BENCHMARK(BuildCacheWithJsonHooks)->Unit(benchmark::kMicrosecond);

// Depends on the hooks being out, which holds because CacheOf and BuildCacheWithJsonHooks both
// call Cleanup when they are done with them.
void BuildCacheWithoutJsonHooks(benchmark::State& state)
{
    ScriptingClassPtr klass = TestClass("JsonKinds");
    for (auto _ : state)
    {
        ScriptTransferBuildState build;
        ScriptTransferCache* cache = BuildScriptTransferCommands(klass, build);
        benchmark::DoNotOptimize(cache);
        FreeScriptTransferCommands(cache);
    }
}
BENCHMARK(BuildCacheWithoutJsonHooks)->Unit(benchmark::kMicrosecond);

// Must run after s_Manager is set and before any benchmark that uses the subjects.
void MakeSubjects()
{
    ScriptingClassPtr probe = TestClass("JsonProbe");
    s_Probes = scripting_array_new(CoreClass("Object"), sizeof(void*), kObjectCount);
    // Rooted before the loop, because the many allocations that follow may start a garbage
    // collection.
    s_Handles.push_back(scripting_gchandle_new(reinterpret_cast<ScriptingObjectPtr>(s_Probes)));
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        ScriptingObjectPtr object = scripting_object_new(probe);
        SetField<uint8_t>(object, "on", 1);
        SetField<uint16_t>(object, "letter", 'A');
        SetField<int32_t>(object, "n", -5);
        SetField<int64_t>(object, "id", -1);
        SetField<float>(object, "f", 0.1f);
        SetField(object, "v", Vector3f(1, 2, 3));
        // T is deduced as float[4], so all 16 bytes of the rectangle are copied in one call.
        const float rect[4] = {0, 0, 2, 1};
        SetField(object, "r", rect);
        SetField<uint32_t>(object, "mask", 5);
        ScriptingArrayPtr arr = scripting_array_new(CoreClass("Int32"), 4, 3);
        for (int32_t k = 0; k < 3; ++k)
            *static_cast<int32_t*>(GetScriptingArrayElementPtr(arr, k, 4)) = k + 1;
        SetField(object, "arr", arr);
        ScriptingArrayPtr names = scripting_array_new(CoreClass("String"), sizeof(void*), 1);
        SetScriptingArrayObjectElement(names, 0, reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper("x")));
        // Set through the field accessor, which takes the array together with its element count,
        // rather than by a raw copy as for arr.
        ScriptingArrayOrListField(ScriptFieldOwner{true, object, probe, -1}, scripting_class_get_field_from_name(probe, "names"))
            .SetArray(ScriptingArrayWithCount{names, 1});
        // The nested object has to exist before its speed can be set; the owner returned carries
        // it in data.
        const ScriptFieldOwner nested =
            GetOrCreateFieldObject(scripting_class_get_field_from_name(probe, "nested"), ScriptFieldOwner{true, object, probe, -1}, true);
        SetField<float>(static_cast<ScriptingObjectPtr>(nested.data), "speed", 2.5f);
        // From here on the rooted array keeps the probe and what it refers to alive.
        SetScriptingArrayObjectElement(s_Probes, i, object);
    }

    s_Vectors = scripting_object_new(TestClass("OneVector3Array"));
    s_Handles.push_back(scripting_gchandle_new(s_Vectors));
    // 12 is the size of one element, three floats, and has to agree with the element size used to
    // address the array below.
    ScriptingArrayPtr vectors =
        scripting_array_new(s_Manager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "Vector3"), 12, kVectorCount);
    for (int32_t i = 0; i < kVectorCount; ++i)
        *static_cast<Vector3f*>(GetScriptingArrayElementPtr(vectors, i, 12)) = Vector3f(float(i), 1.5f, -2.0f);
    SetField(s_Vectors, "v", vectors);
}
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, so whatever remains is reported as unrecognized
    // and ends the program before the scripting runtime is started.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Lives until main returns, so its destructor shuts the runtime down after the handles below
    // have been freed.
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    s_Manager = &scripting.Manager();
    MakeSubjects();
    benchmark::RunSpecifiedBenchmarks();
    // Handles belong to the running runtime and must go before it does. The statics are cleared
    // afterwards, as nothing keeps their objects alive any more.
    for (ScriptingGCHandle handle : s_Handles)
        scripting_gchandle_free(handle);
    s_Probes = nullptr;
    s_Vectors = nullptr;
    benchmark::Shutdown();
    return 0;
}
