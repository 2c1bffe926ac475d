// Property sheets and parameter packing against their plain peers, in one run:
// PrepareValues of 20 values and 4 textures from a material sheet against a
// memcpy of the packed bytes; CopyToFlat plus CopyFromFlat of a 40-property
// sheet against a memcpy of its block; FastPropertyName::Init of known names
// from 8 threads against a std::shared_mutex-guarded std::map; and
// FindVectorProperty in a 40-property sheet against std::unordered_map<int, int>.
// Median ratios of one 7-repetition run: 45 (426 ns against 9 ns; the peer
// copies what packing computes), 5.6 (95 ns, the block check included), 0.89
// and 3.3 (7.5 ns against 2.0 ns: linear scans of one range, no hashing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Core/ShaderValueLookups.h"

namespace
{
// Has to stay at 40 or more, because FillBenchSheet and FillBenchProgram index the names up to 39.
constexpr int kBenchNameCount = 64;

// Material-sheet lookups, as the pass application will answer them.
class BenchSheetLookups : public ShaderValueLookups
{
public:
    // The fallback names the base class explicitly. An unqualified call would come back to this
    // override and recurse without end for a property the material lacks.
    ShaderValueWithCount FindFloatValue(const ShaderPropertySheet* m, const ShaderPropertySheet* g, int32_t id, uint64_t& s) const override
    {
        return Find(m, id, kShaderPropertyFloat, s, [&] { return ShaderValueLookups::FindFloatValue(m, g, id, s); });
    }
    ShaderValueWithCount FindVectorValue(const ShaderPropertySheet* m, const ShaderPropertySheet* g, int32_t id, uint64_t& s) const override
    {
        return Find(m, id, kShaderPropertyVector, s, [&] { return ShaderValueLookups::FindVectorValue(m, g, id, s); });
    }
    ShaderValueWithCount FindMatrixValue(const ShaderPropertySheet* m, const ShaderPropertySheet* g, int32_t id, uint64_t& s) const override
    {
        return Find(m, id, kShaderPropertyMatrix, s, [&] { return ShaderValueLookups::FindMatrixValue(m, g, id, s); });
    }
    const ShaderTexEnv* FindTextureValue(const ShaderPropertySheet* m, const ShaderPropertySheet* g, int32_t id, int32_t dimension,
                                         uint64_t& s) const override
    {
        const int32_t offset = m->FindTextureProperty(id);
        if (offset < 0)
            return ShaderValueLookups::FindTextureValue(m, g, id, dimension, s);
        // The source carries the texture's offset in the sheet, where Find below records a
        // position within the type's range.
        s = MakeShaderValueSource(kShaderValueFromMaterial, static_cast<uint32_t>(offset));
        return reinterpret_cast<const ShaderTexEnv*>(&m->GetTextureAtOffset(offset));
    }

private:
    // The fallback is a callable, so the default lookup runs only when the material has no such
    // property. In that case s is left for the fallback to set.
    template <class Default>
    static ShaderValueWithCount Find(const ShaderPropertySheet* m, int32_t id, int32_t type, uint64_t& s, Default fallback)
    {
        const int32_t index = m->FindInType(id, type);
        if (index < 0)
            return fallback();
        // The position is counted from the start of the type's range: with a range that begins at
        // 10, index 13 is recorded as 3.
        s = MakeShaderValueSource(kShaderValueFromMaterial, static_cast<uint32_t>(index - m->GetRangeBegin(type)));
        // The result points into the sheet's own value bytes, so it is good only while the sheet
        // lives and its storage stays put.
        return {m->GetValueBytes() + m->GetValueOffsetAt(index), m->GetArrayCountAt(index)};
    }
};

// Sheet, program and peer maps all derive their names from here, so the same i means the same
// property everywhere; 12 gives "_BenchProperty12".
std::string BenchName(int i)
{
    return "_BenchProperty" + std::to_string(i);
}

// The registry with kBenchNameCount names, made once for the run.
const std::vector<int32_t>& BenchIDs()
{
    // Position i holds the id of BenchName(i). The static initialiser runs once even when 8
    // threads arrive together, and the registry is initialised before the first name is added.
    static const std::vector<int32_t> s_IDs = []
    {
        FastPropertyName::InitializeRegistry();
        std::vector<int32_t> ids;
        for (int i = 0; i < kBenchNameCount; ++i)
        {
            FastPropertyName property;
            property.Init(BenchName(i).c_str());
            ids.push_back(property.index);
        }
        return ids;
    }();
    return s_IDs;
}

// 40 properties: 10 floats, 16 vectors, 10 matrices, 4 textures (bound by id,
// so without derived vectors).
void FillBenchSheet(ShaderPropertySheet& sheet)
{
    const std::vector<int32_t>& ids = BenchIDs();
    for (int i = 0; i < 10; ++i)
        sheet.SetFloat(ids[static_cast<size_t>(i)], 0, static_cast<float>(i));
    // Positions 10 to 25 are the vectors, and both vector lookup benchmarks rely on exactly this
    // range.
    for (int i = 10; i < 26; ++i)
        sheet.SetVector(ids[static_cast<size_t>(i)], ShaderVector4f{1, 2, 3, static_cast<float>(i)}, 0);
    for (int i = 26; i < 36; ++i)
        sheet.SetMatrix(ids[static_cast<size_t>(i)], Matrix4x4f::identity, 0);
    for (int i = 36; i < 40; ++i)
        sheet.SetTextureWithID(ids[static_cast<size_t>(i)], 100 + i, 2, 0);
    // Comes after the last property is set, so that the hash is taken of the full sheet.
    sheet.ComputeHash();
}

// 20 values (8 scalars, 8 vectors, 4 matrices) and 4 textures.
void FillBenchProgram(GpuProgramParameters& parameters)
{
    // Each group of names lies inside the sheet's range of the same type: 0 to 7 within the
    // floats, 10 to 17 within the vectors, 26 to 29 within the matrices, and 36 to 39 are the
    // textures. So the lookups are answered by the material sheet and not by the defaults.
    for (int i = 0; i < 8; ++i)
        parameters.AddValueParam(BenchName(i).c_str(), i, 0, 0, 1, 1, -1, 0);
    for (int i = 10; i < 18; ++i)
        parameters.AddVectorParam(BenchName(i).c_str(), i, 0, 0, 4, -1);
    for (int i = 26; i < 30; ++i)
        parameters.AddMatrixParam(BenchName(i).c_str(), i, 0, 0, 4, -1);
    for (int i = 36; i < 40; ++i)
        parameters.AddTextureParam(BenchName(i).c_str(), i - 36, i - 36, 2);
    // Must follow the last added parameter, since the size depends on all of them.
    parameters.ComputeValuesBufferSize();
}

void BM_PrepareValues20Values4Textures(benchmark::State& state)
{
    BenchSheetLookups lookups;
    // The registered object is a local, so the pointer has to be cleared before the function
    // returns.
    SetShaderValueLookups(&lookups);
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    GpuProgramParameters parameters;
    FillBenchProgram(parameters);
    dynamic_array<uint8_t> out(MemLabel::TempAlloc);
    // Reserved up front to the upper bound, so that growing the buffer is not part of the timed
    // packing.
    out.reserve(static_cast<size_t>(parameters.GetValuesSizeBound()));
    for (auto _ : state)
    {
        // Each iteration packs into an emptied buffer, so the output does not pile up from one to
        // the next.
        out.clear();
        benchmark::DoNotOptimize(parameters.PrepareValues(&sheet, nullptr, out, 0, nullptr));
        benchmark::DoNotOptimize(out.data());
    }
    SetShaderValueLookups(nullptr);
}
BENCHMARK(BM_PrepareValues20Values4Textures);

void BM_MemcpyPackedValues(benchmark::State& state)
{
    BenchSheetLookups lookups;
    SetShaderValueLookups(&lookups);
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    GpuProgramParameters parameters;
    FillBenchProgram(parameters);
    dynamic_array<uint8_t> packed(MemLabel::TempAlloc);
    // Packs once, untimed, so that the memcpy moves exactly the bytes and the size that packing
    // produces.
    parameters.PrepareValues(&sheet, nullptr, packed, 0, nullptr);
    SetShaderValueLookups(nullptr);
    std::vector<uint8_t> out(packed.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(packed.data());
        std::memcpy(out.data(), packed.data(), packed.size());
        benchmark::DoNotOptimize(out.data());
        // Tells the compiler that memory may be read here, so the copy cannot be dropped although
        // nobody uses its result.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyPackedValues);

void BM_FlatCopyOf40Properties(benchmark::State& state)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    // The flat size is in bytes and the block in 32-bit words: 160 bytes need 40 words. This
    // counts on a size that is a multiple of 4, and the word type gives the block its alignment.
    std::vector<uint32_t> block(sheet.GetFlatSize() / 4);
    for (auto _ : state)
    {
        sheet.CopyToFlat(block.data());
        // Made inside the loop, so constructing the copy, its allocations and its destruction
        // count towards the measured time.
        ShaderPropertySheet copy(MemLabel::TempAlloc);
        benchmark::DoNotOptimize(copy.CopyFromFlat(block.data(), sheet.GetFlatSize()));
        benchmark::DoNotOptimize(copy.GetPropertyCount());
    }
}
BENCHMARK(BM_FlatCopyOf40Properties);

void BM_MemcpyFlatBlock(benchmark::State& state)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    std::vector<uint32_t> source(sheet.GetFlatSize() / 4);
    sheet.CopyToFlat(source.data());
    std::vector<uint32_t> block(source.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source.data());
        std::memcpy(block.data(), source.data(), source.size() * 4);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyFlatBlock);

void BM_FastPropertyNameInit8Threads(benchmark::State& state)
{
    // Called for its side effect: the names are registered before the loop, so Init meets known
    // names and does not time an insertion.
    BenchIDs();
    std::vector<std::string> names;
    for (int i = 0; i < kBenchNameCount; ++i)
        names.push_back(BenchName(i));
    // Each thread starts at a different name and wraps after 64: thread 3 begins at names[3] and
    // reaches names[0] 61 steps later.
    size_t i = static_cast<size_t>(state.thread_index());
    for (auto _ : state)
    {
        FastPropertyName property;
        property.Init(names[i % names.size()].c_str());
        benchmark::DoNotOptimize(property.index);
        ++i;
    }
}
BENCHMARK(BM_FastPropertyNameInit8Threads)->Threads(8)->UseRealTime();

// is_transparent lets the map be searched with a C string without building a std::string for it.
// All three overloads must give the same order, which strcmp and the string comparison do for
// names without embedded zeros.
struct CStringLess
{
    bool operator()(const std::string& a, const char* b) const { return std::strcmp(a.c_str(), b) < 0; }
    bool operator()(const char* a, const std::string& b) const { return std::strcmp(a, b.c_str()) < 0; }
    bool operator()(const std::string& a, const std::string& b) const { return a < b; }
    using is_transparent = void;
};

std::shared_mutex s_BenchMapMutex;
std::map<std::string, int32_t, CStringLess> s_BenchMap;

void BM_SharedMutexMapLookup8Threads(benchmark::State& state)
{
    std::vector<std::string> names;
    for (int i = 0; i < kBenchNameCount; ++i)
        names.push_back(BenchName(i));
    // Only one thread fills the map. The library holds all threads at the start of the timed loop
    // until each has arrived, so no lookup sees a half-filled map. When the function is run again,
    // emplace finds the names present and changes nothing.
    if (state.thread_index() == 0)
    {
        std::unique_lock lock(s_BenchMapMutex);
        for (int i = 0; i < kBenchNameCount; ++i)
            s_BenchMap.emplace(names[static_cast<size_t>(i)], i);
    }
    size_t i = static_cast<size_t>(state.thread_index());
    for (auto _ : state)
    {
        int32_t id = -1;
        {
            // The inner block ends the shared lock before the result is consumed, so the lock
            // covers just the search.
            std::shared_lock lock(s_BenchMapMutex);
            const auto it = s_BenchMap.find(names[i % names.size()].c_str());
            if (it != s_BenchMap.end())
                id = it->second;
        }
        benchmark::DoNotOptimize(id);
        ++i;
    }
}
BENCHMARK(BM_SharedMutexMapLookup8Threads)->Threads(8)->UseRealTime();

void BM_FindVectorPropertyIn40(benchmark::State& state)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    const std::vector<int32_t>& ids = BenchIDs();
    size_t i = 0;
    for (auto _ : state)
    {
        // Cycles through the 16 vectors, so every search hits: i = 17 asks for ids[11].
        benchmark::DoNotOptimize(sheet.FindVectorProperty(ids[10 + i % 16]));
        ++i;
    }
}
BENCHMARK(BM_FindVectorPropertyIn40);

void BM_UnorderedMapFindIn40(benchmark::State& state)
{
    ShaderPropertySheet sheet(MemLabel::Material);
    FillBenchSheet(sheet);
    std::unordered_map<int, int> map;
    // Takes in all 40 properties and not just the vectors, so that the map is as large as the
    // sheet it is compared with.
    for (int32_t index = 0; index < sheet.GetPropertyCount(); ++index)
        map.emplace(sheet.GetNameAt(index), sheet.GetValueOffsetAt(index));
    const std::vector<int32_t>& ids = BenchIDs();
    size_t i = 0;
    for (auto _ : state)
    {
        const auto it = map.find(ids[10 + i % 16]);
        benchmark::DoNotOptimize(it == map.end() ? -1 : it->second);
        ++i;
    }
}
BENCHMARK(BM_UnorderedMapFindIn40);
} // namespace

BENCHMARK_MAIN();
