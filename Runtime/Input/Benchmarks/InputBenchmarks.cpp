// Key-name lookups and axis lookups by name, each against the same lookups in a
// std::unordered_map<std::string, int>, measured in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Objects/ObjectFactory.h"

namespace
{
std::vector<std::string> AllKeyNames()
{
    std::vector<std::string> names;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        names.push_back(KeyCodeToName(code));
    return names;
}

std::unordered_map<std::string, int> KeyNameTable()
{
    std::unordered_map<std::string, int> table;
    // Should two codes share a name, the later one overwrites the earlier, so the table can hold
    // fewer entries than there are codes.
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        table[KeyCodeToName(code)] = code;
    return table;
}

void BM_KeyNameToCode_All570(benchmark::State& state)
{
    // The map has to exist before KeyNameToCode is timed; building it here keeps that cost out of
    // the loop.
    BuildKeyNameMap();
    const std::vector<std::string> names = AllKeyNames();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const std::string& name : names)
            sum += KeyNameToCode(name);
        // Consuming the sum keeps the compiler from dropping the lookups as dead code.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_KeyNameToCode_All570);

void BM_UnorderedMap_All570(benchmark::State& state)
{
    const std::vector<std::string> names = AllKeyNames();
    const std::unordered_map<std::string, int> table = KeyNameTable();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const std::string& name : names)
        {
            const auto found = table.find(name);
            sum += found != table.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UnorderedMap_All570);

// The names scripts ask for, known and unknown, cycled through 1,000 calls:
// even calls GetAxisRaw, odd calls GetButtonDown.
const char* const kAxisNames[] = {"Horizontal", "Vertical", "Fire1", "Jump", "Mouse X", "Submit", "Cancel", "Unknown"};
constexpr int kCalls = 1000;

void BM_InputManager_AxisAndButtonLookups1000(benchmark::State& state)
{
    // The manager's constructor turns default key names into codes, so the key map must be built
    // before the object is made.
    BuildKeyNameMap();
    InputManager* input = static_cast<InputManager*>(ProduceObject<InputManager>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
    // The key is pressed before the frame start, which computes axis values from held keys.
    // InputEndOfFrame is not called, so the down edge lasts through every iteration.
    input->SetKeyState(306, true);
    input->InputFrameStart();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCalls; ++i)
        {
            // Eight names and alternating calls keep a fixed pairing: GetAxisRaw gets the names at
            // even indices, such as "Horizontal", and GetButtonDown those at odd ones, including
            // "Unknown".
            const char* name = kAxisNames[i % 8];
            sum += (i & 1) == 0 ? input->GetAxisRaw(name) : (input->GetButtonDown(name) ? 1.0f : 0.0f);
        }
        benchmark::DoNotOptimize(sum);
    }
    DestructAndFreeObject(input);
}
BENCHMARK(BM_InputManager_AxisAndButtonLookups1000);

void BM_UnorderedMap_AxisAndButtonLookups1000(benchmark::State& state)
{
    std::unordered_map<std::string, int> table;
    // Stops at 7 to leave "Unknown" out, so one lookup in eight is a miss, 125 of the 1,000.
    for (int i = 0; i < 7; ++i)
        table[kAxisNames[i]] = i;
    for (auto _ : state)
    {
        int64_t sum = 0;
        // Each find builds a temporary std::string from the C string, and that cost is part of the
        // measured time.
        for (int i = 0; i < kCalls; ++i)
        {
            // The map is asked with the same C strings the manager gets.
            const auto found = table.find(kAxisNames[i % 8]);
            sum += found != table.end() ? found->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UnorderedMap_AxisAndButtonLookups1000);
} // namespace

BENCHMARK_MAIN();
