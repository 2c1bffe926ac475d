// The probe calls of tvplay's scripts: each prints one line on standard
// output, flushed so that it keeps its place among the log's lines.

#include <cstdint>
#include <cstdio>

#include "Runtime/Scripting/ScriptingLayer.h"

struct System_String;

namespace
{
EngineString ProbeText(System_String* text)
{
    return ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text));
}
} // namespace

namespace korva::icalls::Test::Probe
{
void Say(System_String* text)
{
    std::printf("%s\n", ProbeText(text).c_str());
    std::fflush(stdout);
}

void SayInt(System_String* text, int32_t value)
{
    std::printf("%s %d\n", ProbeText(text).c_str(), value);
    std::fflush(stdout);
}
} // namespace korva::icalls::Test::Probe
