#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Strings/EngineString.h"

// The JSON transfers against the library they wrap, in the same run: parsing 1 MiB
// of analytics-like records (the library on its plain and its pool allocator, in
// place and copying), reading a 20-member record 100,000 times, and building and
// printing 10,000 members (the library's SAX writer as the floor).
//
// Ratios measured (5 repetitions pinned to one core of a shared machine, min /
// median / max, ours over the peer): copying parse 0.95 / 0.99 / 1.20 against
// the plain allocator and 1.09 / 1.20 / 1.55 against the pool (the iterative
// parse, the depth and UTF-8 checks, and every number read from its text
// correctly rounded where the peer's conversion is off by an ulp or two); in
// place 2.14 / 1.92 / 1.37 against the pool and 0.96 / 0.86 / 0.70 over copying
// (the session texts hold exponent-like runs, so the look for numbers past the
// double range sends the parse to a copy); record reads 0.54 / 0.52 / 0.53
// against FindMember + GetInt; building and
// printing 0.88 / 0.97 / 1.48 against a Document, 2.97 / 4.29 / 5.31 over the SAX floor.
namespace
{
constexpr size_t kParseTextBytes = 1 << 20;
constexpr int kRecordReads = 100000;
constexpr int kRecordMembers = 20;
constexpr int kBuiltMembers = 10000;

// Event records like those the analytics queue stores, from a fixed seed.
std::string MakeAnalyticsText()
{
    uint32_t state = 12345;
    auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::string text = "{\"events\":[";
    char event[512];
    for (int i = 0; text.size() < kParseTextBytes - sizeof(event); ++i)
    {
        snprintf(event, sizeof(event),
                 "%s{\"type\":\"custom\",\"name\":\"level_%u\",\"ts\":%u%06u,\"session\":\"%08x%08x\",\"seq\":%d,"
                 "\"params\":{\"score\":%u,\"time\":%u.%03u,\"won\":%s,\"tag\":\"t\\u00e9st %u\"},\"ids\":[%u,%u,%u]}",
                 i == 0 ? "" : ",", next() % 56, 1500000 + next() % 100000, next() % 1000000, next(), next(), i, next() % 100000,
                 next() % 300, next() % 1000, (next() & 1) != 0 ? "true" : "false", next() % 100, next(), next(), next());
        text += event;
    }
    text += "]}";
    return text;
}

const std::string& AnalyticsText()
{
    static const std::string s_Text = MakeAnalyticsText();
    return s_Text;
}

void BM_ParseCopying_JsonReadTransfer(benchmark::State& state)
{
    const std::string& text = AnalyticsText();
    for (auto _ : state)
    {
        JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
        benchmark::DoNotOptimize(transfer.GetRoot().IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseInPlace_JsonReadTransfer(benchmark::State& state)
{
    const std::string& text = AnalyticsText();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state)
    {
        memcpy(buffer.data(), text.c_str(), text.size() + 1);
        JsonReadTransfer transfer(buffer.data(), 0, MemLabel::TempAlloc, true);
        benchmark::DoNotOptimize(transfer.GetRoot().IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseCopying_RapidJsonCrt(benchmark::State& state)
{
    const std::string& text = AnalyticsText();
    for (auto _ : state)
    {
        rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::CrtAllocator> document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseCopying_RapidJsonPool(benchmark::State& state)
{
    const std::string& text = AnalyticsText();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParseInPlace_RapidJsonPool(benchmark::State& state)
{
    const std::string& text = AnalyticsText();
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state)
    {
        memcpy(buffer.data(), text.c_str(), text.size() + 1);
        rapidjson::Document document;
        document.ParseInsitu(buffer.data());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

std::vector<std::string> RecordNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kRecordMembers; ++i)
        names.push_back("member" + std::to_string(i));
    return names;
}

std::string RecordText()
{
    std::string text = "{";
    for (int i = 0; i < kRecordMembers; ++i)
        text += (i == 0 ? "\"member" : ",\"member") + std::to_string(i) + "\":" + std::to_string(i * 1000);
    return text + "}";
}

void BM_RecordReads_JsonReadTransfer(benchmark::State& state)
{
    const std::string text = RecordText();
    const std::vector<std::string> names = RecordNames();
    JsonReadTransfer transfer(text.c_str(), 0, MemLabel::TempAlloc, false);
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i = 0; i < kRecordReads; ++i)
        {
            int32_t value = 0;
            transfer.TransferSInt32(value, names[i % kRecordMembers].c_str());
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RecordReads_RapidJsonFindMember(benchmark::State& state)
{
    const std::string text = RecordText();
    const std::vector<std::string> names = RecordNames();
    rapidjson::Document document;
    document.Parse(text.c_str());
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (int i = 0; i < kRecordReads; ++i)
        {
            const auto member = document.FindMember(names[i % kRecordMembers].c_str());
            if (member != document.MemberEnd() && member->value.IsInt())
                sum += member->value.GetInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}

std::vector<std::string> BuiltNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kBuiltMembers; ++i)
        names.push_back("m" + std::to_string(i));
    return names;
}

void BM_BuildAndPrint_JsonWriteTransfer(benchmark::State& state)
{
    const std::vector<std::string> names = BuiltNames();
    for (auto _ : state)
    {
        JsonWriteTransfer transfer(0);
        for (int i = 0; i < kBuiltMembers; ++i)
            transfer.TransferSInt32(i, names[i].c_str());
        EngineString text;
        transfer.OutputToString(text, false);
        benchmark::DoNotOptimize(text.size());
    }
}

void BM_BuildAndPrint_RapidJsonDocument(benchmark::State& state)
{
    const std::vector<std::string> names = BuiltNames();
    for (auto _ : state)
    {
        rapidjson::Document document(rapidjson::kObjectType);
        auto& allocator = document.GetAllocator();
        for (int i = 0; i < kBuiltMembers; ++i)
        {
            rapidjson::Value name(names[i].c_str(), static_cast<rapidjson::SizeType>(names[i].size()), allocator);
            document.AddMember(name, rapidjson::Value(i), allocator);
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetSize());
    }
}

void BM_BuildAndPrint_RapidJsonSaxFloor(benchmark::State& state)
{
    const std::vector<std::string> names = BuiltNames();
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        for (int i = 0; i < kBuiltMembers; ++i)
        {
            writer.Key(names[i].c_str(), static_cast<rapidjson::SizeType>(names[i].size()));
            writer.Int(i);
        }
        writer.EndObject();
        benchmark::DoNotOptimize(buffer.GetSize());
    }
}
} // namespace

BENCHMARK(BM_ParseCopying_JsonReadTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCopying_RapidJsonCrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCopying_RapidJsonPool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInPlace_JsonReadTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInPlace_RapidJsonPool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordReads_JsonReadTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordReads_RapidJsonFindMember)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPrint_JsonWriteTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPrint_RapidJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndPrint_RapidJsonSaxFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
