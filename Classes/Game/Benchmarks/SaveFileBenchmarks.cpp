// GameProgress.Save then Load (the formatter's record written beside the save
// file, flushed, renamed over it, then opened and read back) against a plain
// C++ writer and reader of the same bytes through the same steps, in one run
// over the EngineScripts program. Before measuring, main checks that the
// game's save writes the plain writer's bytes and that each side loads back
// what it saved.
//
// One run pinned to one core of the busy 15-core machine
// (`taskset -c 3 SaveFileBenchmarks --benchmark_repetitions=7
// --benchmark_enable_random_interleaving=true`), the game's time over the
// plain one's per repetition, min / median / max: wall time 0.67 / 0.97 /
// 1.30 (325 / 447 / 515 us against 360 / 374 / 488 us: the file system's
// create, flush and rename, which vary more than the sides differ);
// processor time 0.97 / 1.24 / 1.27 (170 / 180 / 239 us against 139 / 153 /
// 193 us).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "tarvic-program.h"
#include "tools/TestSupport/PosixTestFiles.h"

// The documents folder, the benchmark's own (the engine's file layer is not started here).
std::string& SaveBenchFolder()
{
    static std::string path;
    return path;
}
extern "C" EngineString __wrap__Z21GetPersistentDataPathB5cxx11v()
{
    return EngineString(SaveBenchFolder().c_str());
}

namespace
{
GameProgress* s_SaveBenchProgress = nullptr;

GameProgress* NewBenchProgress()
{
    TarvicClass* klass = nullptr;
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
        if ((klass = tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), "", "GameProgress")) != nullptr)
            break;
    GameObject* gameObject = CreateGameObjectWithName("Progress");
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    gameObject->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
    return reinterpret_cast<GameProgress*>(behaviour->GetInstance());
}

void GameProgressSaveThenLoad(benchmark::State& state)
{
    GameProgress* progress = s_SaveBenchProgress;
    progress->languageIndex = 1;
    int32_t loaded = 0;
    for (auto _ : state)
    {
        progress->highestLevel = 12;
        GameProgress_Save(progress, nullptr);
        progress->highestLevel = 0;
        GameProgress_Load(progress, nullptr);
        loaded += progress->highestLevel;
    }
    benchmark::DoNotOptimize(loaded);
}
BENCHMARK(GameProgressSaveThenLoad)->Unit(benchmark::kMicrosecond);

// The record's bytes as the formatter lays them out.
void PutInt(std::string& out, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutName(std::string& out, const char* name)
{
    out.push_back(static_cast<char>(std::strlen(name)));
    out += name;
}

const char kBenchLibrary[] = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

std::string PlainRecord(int32_t language, int32_t best)
{
    std::string out;
    out.push_back(0);
    PutInt(out, 1);
    PutInt(out, -1);
    PutInt(out, 1);
    PutInt(out, 0);
    out.push_back(12);
    PutInt(out, 2);
    PutName(out, kBenchLibrary);
    out.push_back(5);
    PutInt(out, 1);
    PutName(out, "SaveData");
    PutInt(out, 2);
    PutName(out, "languageIndex");
    PutName(out, "highestLevel");
    out.push_back(0);
    out.push_back(0);
    out.push_back(8);
    out.push_back(8);
    PutInt(out, 2);
    PutInt(out, language);
    PutInt(out, best);
    out.push_back(11);
    return out;
}

// The same steps in C++: the record made, written to the temporary file,
// flushed and renamed; then the file read whole, its records checked against
// the expected layout and the two values taken (0 for a file that differs).
struct PlainLoaded
{
    int32_t language = 0;
    int32_t best = 0;
};

PlainLoaded PlainSaveThenLoadOnce(const std::string& path, const std::string& temporary, int32_t language, int32_t best)
{
    const std::string bytes = PlainRecord(language, best);
    FILE* out = std::fopen(temporary.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
    std::fclose(out);
    std::rename(temporary.c_str(), path.c_str());

    char buffer[8192];
    FILE* in = std::fopen(path.c_str(), "rb");
    const size_t size = std::fread(buffer, 1, sizeof(buffer), in);
    std::fclose(in);
    const std::string expected = PlainRecord(0, 0);
    const size_t values = expected.size() - 9;
    PlainLoaded loaded;
    if (size == expected.size() && std::memcmp(buffer, expected.data(), values) == 0 && buffer[size - 1] == 11)
    {
        std::memcpy(&loaded.language, buffer + values, 4);
        std::memcpy(&loaded.best, buffer + values + 4, 4);
    }
    return loaded;
}

void PlainSaveThenLoad(benchmark::State& state)
{
    const std::string path = SaveBenchFolder() + "/plain.dat";
    const std::string temporary = path + ".tmp";
    int32_t loaded = 0;
    for (auto _ : state)
    {
        const PlainLoaded values = PlainSaveThenLoadOnce(path, temporary, 1, 12);
        loaded += values.best + values.language - 1;
    }
    benchmark::DoNotOptimize(loaded);
}
BENCHMARK(PlainSaveThenLoad)->Unit(benchmark::kMicrosecond);

std::string SavedBytes(const std::string& path)
{
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb"))
    {
        char buffer[8192];
        bytes.assign(buffer, std::fread(buffer, 1, sizeof(buffer), in));
        std::fclose(in);
    }
    return bytes;
}

// Before measuring: the game's save writes the plain writer's bytes, and each
// side loads back the values it saved.
bool BothSidesAgree()
{
    GameProgress* progress = s_SaveBenchProgress;
    progress->languageIndex = 1;
    progress->highestLevel = 12;
    GameProgress_Save(progress, nullptr);
    const bool sameBytes = SavedBytes(SaveBenchFolder() + "/progress.dat") == PlainRecord(1, 12);
    progress->languageIndex = 0;
    progress->highestLevel = 0;
    GameProgress_Load(progress, nullptr);
    const std::string plainPath = SaveBenchFolder() + "/plain.dat";
    const PlainLoaded plain = PlainSaveThenLoadOnce(plainPath, plainPath + ".tmp", 1, 12);
    if (sameBytes && progress->languageIndex == 1 && progress->highestLevel == 12 && plain.language == 1 && plain.best == 12)
        return true;
    std::fprintf(stderr, "the sides differ: same bytes %d, loaded %d %d by the game, %d %d by the plain reader\n", sameBytes ? 1 : 0,
                 progress->languageIndex, progress->highestLevel, plain.language, plain.best);
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TempFolder folder;
    SaveBenchFolder() = folder.Path();
    const BenchmarkScripting scripting(SAVE_BENCH_DATA_DIR "/Managed", {"KorvaEngine.dll", "Game.dll"}, argv);
    s_SaveBenchProgress = NewBenchProgress();
    if (!BothSidesAgree())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
