// The scripting layer's hot paths against their peers, in one run: a call
// record's Invoke of an empty static method against tarvic_runtime_invoke of
// it, and a 100-unit managed string to an engine string against ICU's
// u_strToUTF8 into a buffer that then becomes the same engine string.

#include <benchmark/benchmark.h>

#include <unicode/ustring.h>

#include <string>

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"

namespace
{
ScriptingMethodPtr EmptyMethod()
{
    const TarvicAssembly* assembly = tarvic_domain_assembly_open(tarvic_domain_get(), "Mini");
    ScriptingClassPtr klass = tarvic_class_from_name(tarvic_assembly_get_image(assembly), "Mini", "ScriptParent");
    return scripting_class_get_method_from_name(klass, "Empty", 0);
}

// 100 UTF-16 units, mostly ASCII with a few two- and three-byte characters.
ScriptingStringPtr HundredUnitString()
{
    std::string text;
    for (int i = 0; i < 96; ++i)
        text += char('a' + i % 26);
    text += "\xC3\xA9\xC3\xBC\xE2\x82\xAC\xE2\x84\xA2";
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

void InvocationInvokeEmptyStatic(benchmark::State& state)
{
    const ScriptingMethodPtr method = EmptyMethod();
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        ScriptingExceptionPtr exception;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(InvocationInvokeEmptyStatic);

void RuntimeInvokeEmptyStatic(benchmark::State& state)
{
    const ScriptingMethodPtr method = EmptyMethod();
    for (auto _ : state)
    {
        TarvicObject* exception = nullptr;
        benchmark::DoNotOptimize(tarvic_runtime_invoke(method.method, nullptr, nullptr, &exception));
    }
}
BENCHMARK(RuntimeInvokeEmptyStatic);

void ScriptingStringToEngineString100(benchmark::State& state)
{
    ScriptingStringPtr string = HundredUnitString();
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptingStringToEngineString(string));
}
BENCHMARK(ScriptingStringToEngineString100);

void IcuStrToUTF8_100(benchmark::State& state)
{
    ScriptingStringPtr string = HundredUnitString();
    const UChar* chars = reinterpret_cast<const UChar*>(ScriptingStringRefToChars(ScriptingStringRef{string}));
    const int32_t length = 100;
    for (auto _ : state)
    {
        char buffer[400];
        int32_t written = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(buffer, sizeof(buffer), &written, chars, length, &status);
        benchmark::DoNotOptimize(EngineString(buffer, static_cast<size_t>(written)));
    }
}
BENCHMARK(IcuStrToUTF8_100);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
    tarvic_init("TARVIC Root Domain");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tarvic_shutdown();
    return 0;
}
