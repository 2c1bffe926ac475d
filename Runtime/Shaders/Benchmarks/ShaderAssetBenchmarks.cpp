// Shader assets on the null device, in one run: 100 baked shaders read and
// awakened (their run-time form built) against reading their bytes through
// the same cursor; and Shader::Parse of a shader with a two-step fallback
// chain against one without. Measured (9 repetitions, one core of a busy
// machine): loading is 113 / 120 / 141 times reading the bytes (min / median /
// max; building the passes, programs and state objects dominates); the chain
// costs 1.06 / 1.08 / 1.20 times the build without it (a copy is a reference
// per pass). ScriptMapper::FindShader over 200 names is 1.40 / 1.60 / 1.71
// times a hash map of names to shaders (9 interleaved repetitions, one pinned
// core of a machine loaded to all its cores; 1.72 / 2.45 / 2.76 with the
// standard hash map of runs and the tree walk it replaced). The name's run is
// found by one word-at-a-time hash and a probe of a flat table, its references
// lie in one array, and each entry's shader is then looked up by identifier, a
// probe of the process-wide object table (no lock: main thread) that a
// 200-entry map does not pay. SetGlobalShaderTime is 0.85 / 1.14 / 1.71 times
// computing and storing the five vectors by hand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
constexpr int kAssetCount = 100;
constexpr uint64_t kAssetBlockSize = 4096;

Shader* NewShader()
{
    return static_cast<Shader*>(
        CreateObjectFromClassRecord(&Shader::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// The engine on a null device and the example baked: its bytes 100 times.
struct ShaderAssetWorld
{
    ShaderAssetWorld()
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
                RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
                RegisterClassForTest<ObjectStandIns::GameManager>(registry, ClassID::kGameManager, "GameManager", true);
                RegisterClassForTest<ObjectStandIns::GlobalGameManager>(registry, ClassID::kGlobalGameManager, "GlobalGameManager", true);
                RegisterClassForTest<ScriptMapper>(registry, ScriptMapper::kClassID, "ScriptMapper");
            });
        Shader::RegisterTransfers();
        RegisterDefaultTypeConverters();
        if (!FastPropertyName::IsRegistryInitialized())
            FastPropertyName::InitializeRegistry();
        if (!ShaderKeywordMap::IsInitialized())
            InitializeQuenlar();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeNullGfxDevice();
        // As the OpenGL ES device reports: the example's blend needs it.
        GetGraphicsCaps()->hasSeparateAlphaBlend = true;
        CreateDefaultPassContext();
        std::string error;
        std::vector<std::string> warnings;
        if (!BakeShaderDescription(std::string(KORVA_SHADERBAKE_EXAMPLES) + "/two-pass.txt", baked, error, warnings))
            abort();
        std::vector<uint8_t> one;
        WriteObjectBytes(baked[0].record, one);
        objectSize = one.size();
        for (int i = 0; i < kAssetCount; ++i)
            bytes.insert(bytes.end(), one.begin(), one.end());
        for (size_t at = 0; at < bytes.size(); at += kAssetBlockSize)
            blocks.push_back(bytes.data() + at);
    }
    std::vector<BakedShader> baked;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
    uint64_t objectSize = 0;
};

ShaderAssetWorld& World()
{
    static ShaderAssetWorld s_World;
    return s_World;
}

void BM_LoadBakedShadersAwake(benchmark::State& state)
{
    ShaderAssetWorld& world = World();
    MemoryCacherReadBlocks source(world.blocks.data(), world.bytes.size(), kAssetBlockSize);
    std::vector<Shader*> shaders(kAssetCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kAssetCount; ++i)
        {
            Shader* shader = NewShader();
            StreamReadTransfer transfer;
            transfer.GetCachedReader().InitRead(source, uint64_t(i) * world.objectSize, world.objectSize);
            shader->Transfer(transfer);
            transfer.GetCachedReader().End();
            shader->AwakeAfterLoadThreaded();
            shader->AwakeAfterLoad(kDidLoadFromDisk);
            benchmark::DoNotOptimize(shader->GetParsedShader());
            shaders[static_cast<size_t>(i)] = shader;
        }
        state.PauseTiming();
        for (Shader* shader : shaders)
            DestroySingleObject(shader);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadBakedShadersAwake);

void BM_ReadBakedShaderAssetBytes(benchmark::State& state)
{
    ShaderAssetWorld& world = World();
    MemoryCacherReadBlocks source(world.blocks.data(), world.bytes.size(), kAssetBlockSize);
    std::vector<uint8_t> copy(world.objectSize);
    for (auto _ : state)
    {
        for (int i = 0; i < kAssetCount; ++i)
        {
            CachedReader reader;
            reader.InitRead(source, uint64_t(i) * world.objectSize, world.objectSize);
            reader.Read(copy.data(), world.objectSize);
            reader.End();
            benchmark::DoNotOptimize(copy.data());
        }
    }
}
BENCHMARK(BM_ReadBakedShaderAssetBytes);

// A shader as read, named and falling back as given; built when asked.
Shader* ReadNamed(MemoryStream& stream, const char* name, const char* fallback)
{
    Shader* shader = NewShader();
    stream.Read(*shader);
    shader->GetParsedForm()->m_Name = name;
    shader->GetParsedForm()->m_FallbackName = fallback;
    return shader;
}

void ParseRepeatedly(benchmark::State& state, bool withChain)
{
    ShaderAssetWorld& world = World();
    MemoryStream stream;
    stream.Write(world.baked[0].record);
    // A -> B -> C, B and C built once; A is read again before each build.
    Shader* c = ReadNamed(stream, "Bench/C", "");
    Shader* b = ReadNamed(stream, "Bench/B", "Bench/C");
    b->GetDependencies() = {PPtr<Shader>(c)};
    for (Shader* shader : {c, b})
    {
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(kDidLoadFromDisk);
    }
    Shader* a = NewShader();
    for (auto _ : state)
    {
        state.PauseTiming();
        stream.Read(*a);
        a->GetParsedForm()->m_Name = "Bench/A";
        a->GetParsedForm()->m_FallbackName = withChain ? "Bench/B" : "";
        a->GetDependencies() = {PPtr<Shader>(b)};
        state.ResumeTiming();
        a->Parse();
        benchmark::DoNotOptimize(a->GetParsedShader());
    }
    // With the chain: its own, then B's own and B's copy of C's; without, its own.
    if (a->GetParsedShader() == nullptr || a->GetParsedShader()->GetSubShaderCount() != (withChain ? 3u : 1u))
        state.SkipWithError("the shader did not build as expected");
    for (Shader* shader : {a, b, c})
        DestroySingleObject(shader);
}

void BM_ParseWithTwoStepFallbackChain(benchmark::State& state)
{
    ParseRepeatedly(state, true);
}
BENCHMARK(BM_ParseWithTwoStepFallbackChain);

void BM_ParseWithoutFallback(benchmark::State& state)
{
    ParseRepeatedly(state, false);
}
BENCHMARK(BM_ParseWithoutFallback);

// 200 shaders named in the name map and in a hash map of names; every name
// looked up once per iteration (a fifth of them share their name with another).
struct NamedShaders
{
    NamedShaders()
    {
        World();
        mapper = static_cast<ScriptMapper*>(
            CreateObjectFromClassRecord(&ScriptMapper::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        for (int i = 0; i < kNamedShaderCount; ++i)
        {
            Shader* shader = NewShader();
            const std::string name = "Bench/Named Shader " + std::to_string(i % (kNamedShaderCount - kNamedShaderCount / 5));
            mapper->m_Shaders.m_ObjectToName[PPtr<Shader>(shader)] = name.c_str();
            byName[name] = shader;
            if (i < kNamedShaderCount - kNamedShaderCount / 5)
                names.push_back(name);
        }
        mapper->m_Shaders.RebuildNameIndex();
        while (names.size() < size_t(kNamedShaderCount))
            names.push_back(names[names.size() % 37]);
    }
    static constexpr int kNamedShaderCount = 200;
    ScriptMapper* mapper = nullptr;
    std::unordered_map<std::string, Shader*> byName;
    std::vector<std::string> names;
};

NamedShaders& Named()
{
    static NamedShaders s_Named;
    return s_Named;
}

void BM_ScriptMapperFindShader(benchmark::State& state)
{
    NamedShaders& named = Named();
    for (auto _ : state)
    {
        for (const std::string& name : named.names)
            benchmark::DoNotOptimize(named.mapper->FindShader(name.c_str()));
    }
}
BENCHMARK(BM_ScriptMapperFindShader);

void BM_UnorderedMapFindShader(benchmark::State& state)
{
    NamedShaders& named = Named();
    for (auto _ : state)
    {
        for (const std::string& name : named.names)
        {
            const auto found = named.byName.find(name);
            benchmark::DoNotOptimize(found != named.byName.end() ? found->second : nullptr);
        }
    }
}
BENCHMARK(BM_UnorderedMapFindShader);

// The time vectors through SetGlobalShaderTime against the same five vectors
// computed and stored by hand.
void BM_SetGlobalShaderTime(benchmark::State& state)
{
    World();
    float t = 1.0f;
    for (auto _ : state)
    {
        SetGlobalShaderTime(t);
        t += 0.0001f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetGlobalShaderTime);

void BM_WriteTimeVectorsDirectly(benchmark::State& state)
{
    World();
    GfxDevice& device = GetGfxDevice();
    const float pi = 3.1415927f;
    const float dt = 0.005f;
    float t = 1.0f;
    for (auto _ : state)
    {
        device.GetBuiltinVector(70) = {t * 0.05f, t, 2.0f * t, 3.0f * t};
        device.GetBuiltinVector(71) = {std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)};
        device.GetBuiltinVector(72) = {std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)};
        device.GetBuiltinVector(73) = {std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)};
        device.GetBuiltinVector(74) = {dt, 1.0f / dt, dt, 1.0f / dt};
        t += 0.0001f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteTimeVectorsDirectly);
} // namespace
BENCHMARK_MAIN();
