// Pass application's costs against their plain peers, in one run:
// ApplyPass of a cached variant on the null device against the null device's
// bookkeeping for the same calls made directly; on llvmpipe, ApplyPass
// switching between a pass's two cached variants against the GL calls that
// switch issues (one glUseProgram each), made raw; FindBestSubProgram over 256
// variants against a plain popcount loop over the same sets; variant cache
// hits against std::unordered_map keyed by the 32 bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"

namespace
{
constexpr int32_t kVariantCount = 256;
// Requests in one pass of a timed loop; SetItemsProcessed multiplies by it, so the reported rate
// is per lookup and not per batch of 64.
constexpr int32_t kRequestCount = 64;

// std::mt19937 gives a fixed sequence for a seed, so equal seed and count give equal sets. The
// benchmarks that are compared rely on this: 7 and 11 for the two searches, 13 for the two caches.
std::vector<ShaderKeywordSet> MakeSets(uint32_t seed, int32_t count)
{
    std::mt19937 random(seed);
    std::vector<ShaderKeywordSet> sets;
    for (int32_t i = 0; i < count; ++i)
    {
        ShaderKeywordSet set;
        // n is drawn once, before the loop. An index drawn twice enables one keyword, so n = 5 may
        // give fewer than five, and n = 0 gives an empty set; repeated sets in the result are
        // therefore to be expected.
        for (int32_t k = 0, n = static_cast<int32_t>(random() % 6); k < n; ++k)
            set.Enable(static_cast<int32_t>(random() % 64));
        sets.push_back(set);
    }
    return sets;
}

void BM_ApplyPassCachedVariant(benchmark::State& state)
{
    QuenlarTesting::QuenlarEnvironment environment;
    environment.device->SetCommandLogEnabled(false);
    Quenlar::Pass* pass = QuenlarTesting::MakeRedOrColorPass().Build();
    ShaderPropertySheet material(MemLabel::Shader);
    material.SetVector(QuenlarTesting::PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
    ShaderPassContext context;
    context.keywords = QuenlarTesting::Keywords({"KORVA_TEST_RED"});
    // Applied once before timing, so that the first choice of a variant for this keyword set is
    // not measured.
    pass->ApplyPass(0, material, context, nullptr, nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(pass->ApplyPass(0, material, context, nullptr, nullptr, nullptr));
    pass->Release();
}
BENCHMARK(BM_ApplyPassCachedVariant);

void BM_ApplyPassDeviceCallsDirectly(benchmark::State& state)
{
    QuenlarTesting::QuenlarEnvironment environment;
    environment.device->SetCommandLogEnabled(false);
    Quenlar::Pass* pass = QuenlarTesting::MakeRedOrColorPass().Build();
    // Index 0 is also the entry PassState::Apply falls back to when no key matches, so Build must
    // have made at least one.
    const Quenlar::PassStateObjects entry = pass->m_State.m_StateObjects[0];
    GfxThreadableDevice* device = environment.device;
    GfxShaderStages stages = {};
    // Slots 1 and 2 are the vertex and fragment stages. Only the programs are filled in; the other
    // members stay zero, so the value packing that PassState::Apply does through
    // GraphicsHelper::SetShaders is not part of this baseline.
    stages.programs[1] = pass->m_State.m_Programs[1]->GetSubProgram(1);
    stages.programs[2] = pass->m_State.m_Programs[2]->GetSubProgram(1);
    for (auto _ : state)
    {
        // Makes the pointer opaque to the compiler in each iteration, so it cannot reason about
        // the device across the loop.
        benchmark::DoNotOptimize(device);
        // The same device calls in the same order as ApplyPass makes them for a normal pass with
        // stencil on.
        device->NotifyApplyPass(nullptr);
        device->SetShadersThreadable(stages);
        device->SetBlendState(entry.blend);
        device->SetDepthState(entry.depth);
        device->SetRasterState(entry.raster);
        device->SetStencilState(entry.stencil, 0);
    }
    pass->Release();
}
BENCHMARK(BM_ApplyPassDeviceCallsDirectly);

// The pass on the OpenGL ES 3 device over Mesa, its GL calls not recorded,
// with both variants made and applied once.
struct GlesPassBench
{
    // Declared first and so destroyed last: the destructor body releases the pass while the device
    // still exists.
    QuenlarTesting::QuenlarGlesEnvironment environment;
    Quenlar::Pass* pass = nullptr;
    ShaderPropertySheet material{MemLabel::Shader};
    ShaderPassContext red;
    ShaderPassContext color;

    // The pass and ProgramName may be used only after this returns true. On false the state is
    // already marked as skipped and the caller must return without entering its loop.
    bool Start(benchmark::State& state)
    {
        if (!environment.Start(kGLLevelES3, 64, false))
        {
            state.SkipWithError("no OpenGL ES 3 context");
            return false;
        }
        pass = QuenlarTesting::MakeRedOrColorPass(4).Build();
        material.SetVector(QuenlarTesting::PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
        // Both contexts start as the default one and only red gets a keyword, so the two differ in
        // nothing but the variant they choose.
        red.CopyFrom(GetDefaultPassContext());
        color.CopyFrom(GetDefaultPassContext());
        red.keywords = QuenlarTesting::Keywords({"KORVA_TEST_RED"});
        // Red first, then color: the timed loop begins with red again, so its very first call is
        // already a switch.
        pass->ApplyPass(0, material, red, nullptr, nullptr, nullptr);
        pass->ApplyPass(0, material, color, nullptr, nullptr, nullptr);
        return true;
    }
    // The pass is still null when Start failed.
    ~GlesPassBench()
    {
        if (pass != nullptr)
            pass->Release();
    }
    // Call it only for a variant that has been applied, since the GPU program is used unchecked.
    // The downcast holds because this environment runs the OpenGL ES device. Variant 1 is red, 0
    // is color.
    uint32_t ProgramName(size_t variant) const
    {
        const GpuProgram* gpu = pass->m_State.m_Programs[1]->GetSubProgram(variant)->GetGpuProgram();
        return static_cast<const GlslGpuProgramGLES*>(gpu)->GetProgramName();
    }
};

void BM_ApplyPassCachedVariantLlvmpipe(benchmark::State& state)
{
    GlesPassBench bench;
    if (!bench.Start(state))
        return;
    for (auto _ : state)
    {
        // Alternating the two contexts keeps either call from finding its own program already
        // current.
        benchmark::DoNotOptimize(bench.pass->ApplyPass(0, bench.material, bench.red, nullptr, nullptr, nullptr));
        benchmark::DoNotOptimize(bench.pass->ApplyPass(0, bench.material, bench.color, nullptr, nullptr, nullptr));
    }
    // Two applications an iteration, matching the two glUseProgram calls of the raw benchmark.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ApplyPassCachedVariantLlvmpipe);

void BM_ApplyPassRawGLLlvmpipe(benchmark::State& state)
{
    GlesPassBench bench;
    if (!bench.Start(state))
        return;
    GLESFunctions& gl = GetGfxDeviceGLESApi(bench.environment.Device());
    // Names are read before the loop, so that only the GL calls are timed.
    const uint32_t redProgram = bench.ProgramName(1);
    const uint32_t colorProgram = bench.ProgramName(0);
    for (auto _ : state)
    {
        gl.glUseProgram(redProgram);
        gl.glUseProgram(colorProgram);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ApplyPassRawGLLlvmpipe);

void BM_FindBestSubProgram256(benchmark::State& state)
{
    InitializeQuenlar();
    dynamic_array<int32_t> ids(MemLabel::Shader);
    auto* program = new Quenlar::Program(kVariantCount, 1);
    // Same seed and order as the plain loop below, so both search the same 256 sets. The range-for
    // keeps the temporary vector alive until it ends.
    for (const ShaderKeywordSet& set : MakeSets(7, kVariantCount))
        program->AddSubProgram(new Quenlar::SubProgram("Bench", 4, "", 0, &ids, set));
    const std::vector<ShaderKeywordSet> requests = MakeSets(11, kRequestCount);
    for (auto _ : state)
    {
        for (const ShaderKeywordSet& request : requests)
            benchmark::DoNotOptimize(program->FindBestSubProgram(request));
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
    // The program goes before CleanupQuenlar, which undoes the InitializeQuenlar at the top.
    program->Release();
    CleanupQuenlar();
}
BENCHMARK(BM_FindBestSubProgram256);

void BM_PlainPopcountLoop256(benchmark::State& state)
{
    const std::vector<ShaderKeywordSet> sets = MakeSets(7, kVariantCount);
    const std::vector<ShaderKeywordSet> requests = MakeSets(11, kRequestCount);
    for (auto _ : state)
    {
        for (const ShaderKeywordSet& request : requests)
        {
            // Below any possible score, so the first set is taken even when its score is negative.
            int32_t best = INT32_MIN;
            size_t chosen = 0;
            for (size_t i = 0; i < sets.size(); ++i)
            {
                int32_t matched = 0;
                int32_t extra = 0;
                for (int32_t w = 0; w < 4; ++w)
                {
                    matched += __builtin_popcountll(sets[i].words[w] & request.words[w]);
                    extra += __builtin_popcountll(sets[i].words[w] & ~request.words[w]);
                }
                // A set has at most five keywords, so one keyword that was not requested outweighs
                // all matches: two matched and one extra give 2 - 16 = -14, which loses to the
                // empty set's 0.
                const int32_t score = matched - 16 * extra;
                // Strictly greater, so the lowest index wins a tie.
                if (score > best)
                {
                    best = score;
                    chosen = i;
                }
            }
            benchmark::DoNotOptimize(chosen);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
}
BENCHMARK(BM_PlainPopcountLoop256);

void BM_VariantCacheHits(benchmark::State& state)
{
    Quenlar::KeywordVariantCache cache;
    const std::vector<ShaderKeywordSet> sets = MakeSets(13, kRequestCount);
    for (size_t i = 0; i < sets.size(); ++i)
    {
        // Sets can repeat, so a set is inserted only if it is not found yet. The pointers are
        // made-up numbers, 16, 32 and so on: distinct, never null, and not dereferenced by this
        // benchmark.
        if (cache.Find(sets[i], HashKeywordSet(sets[i])) == nullptr)
            cache.Insert(sets[i], HashKeywordSet(sets[i]), reinterpret_cast<Quenlar::SubProgram*>(16 * (i + 1)));
    }
    for (auto _ : state)
    {
        // The hash is computed inside the timed loop, because the map below also hashes its key on
        // every find.
        for (const ShaderKeywordSet& set : sets)
            benchmark::DoNotOptimize(cache.Find(set, HashKeywordSet(set)));
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
}
BENCHMARK(BM_VariantCacheHits);

// Hashes the words as raw bytes, which suits the map only while sets that compare equal have
// identical words.
struct KeywordBytesHash
{
    size_t operator()(const ShaderKeywordSet& set) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(set.words), sizeof(set.words)));
    }
};

void BM_UnorderedMapHits(benchmark::State& state)
{
    std::unordered_map<ShaderKeywordSet, Quenlar::SubProgram*, KeywordBytesHash> map;
    const std::vector<ShaderKeywordSet> sets = MakeSets(13, kRequestCount);
    // emplace keeps the first entry for a repeated set, the same outcome as the Find before Insert
    // above.
    for (size_t i = 0; i < sets.size(); ++i)
        map.emplace(sets[i], reinterpret_cast<Quenlar::SubProgram*>(16 * (i + 1)));
    for (auto _ : state)
    {
        for (const ShaderKeywordSet& set : sets)
        {
            const auto found = map.find(set);
            benchmark::DoNotOptimize(found != map.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
}
BENCHMARK(BM_UnorderedMapHits);
} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
