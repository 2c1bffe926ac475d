// The probe calls of the play programs' scripts: each prints one line on
// standard output, flushed so that it keeps its place among the log's lines.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Transform/Transform.h"

// Lets scripts report values and engine state as text lines that a test can compare. Each call
// turns its managed label into native text, builds the line in a std::string and passes it to
// SayLine, the one place that writes. The array calls share SayElements, and floats go through
// FloatText so that they look the same everywhere. The later calls look up native objects or
// services and print what they hold, and no call keeps state of its own.
struct System_String;
struct KorvaEngine_Transform;
struct KorvaEngine_TextGenerator;

namespace
{
EngineString ProbeText(System_String* text)
{
    // The managed string type and the scripting layer's string pointer name the same object, so
    // only the pointer type changes.
    return ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text));
}

void SayLine(const std::string& line)
{
    // The text goes through "%s", so a percent sign from a script is printed as it is.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The label, then a space and each element as the format gives it; a null
// array prints the label alone.
template <class Element, class Format> void SayElements(System_String* text, TarvicArray* values, Format format)
{
    // The converted text is a temporary, so it is copied into the line before the statement ends.
    std::string line = ProbeText(text).c_str();
    const uint32_t count = GetScriptingArraySize(values);
    // Element must be the type the managed array holds, because its size is the step between
    // elements. The label "a" with 1 and 2 gives "a 1 2".
    for (uint32_t i = 0; i < count; ++i)
        line += " " + format(*static_cast<Element*>(GetScriptingArrayElementPtr(values, static_cast<int32_t>(i), sizeof(Element))));
    SayLine(line);
}

// Nine significant digits are enough to tell any two floats apart, so a changed bit shows in the
// text: 0.1f prints as 0.100000001. The longest such text fits well within the buffer.
std::string FloatText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.9g", static_cast<double>(value));
    return buffer;
}
} // namespace

namespace korva::icalls::Test::Probe
{
void Say(System_String* text)
{
    SayLine(ProbeText(text).c_str());
}

void SayInt(System_String* text, int32_t value)
{
    SayLine(std::string(ProbeText(text).c_str()) + " " + std::to_string(value));
}

void SayText(System_String* text, System_String* value)
{
    // A null value prints the word, while an empty string leaves only the space after the label.
    SayLine(std::string(ProbeText(text).c_str()) + " " + (value != nullptr ? ProbeText(value).c_str() : "null"));
}

void SayFloat(System_String* text, float value)
{
    SayLine(std::string(ProbeText(text).c_str()) + " " + FloatText(value));
}

void SayLong(System_String* text, int64_t value)
{
    SayLine(std::string(ProbeText(text).c_str()) + " " + std::to_string(value));
}

void SayInts(System_String* text, TarvicArray* values)
{
    SayElements<int32_t>(text, values, [](int32_t value) { return std::to_string(value); });
}

void SayFloats(System_String* text, TarvicArray* values)
{
    SayElements<float>(text, values, &FloatText);
}

void SayTexts(System_String* text, TarvicArray* values)
{
    // An array of strings holds references, so each element is itself a pointer and may be null.
    SayElements<System_String*>(text, values,
                                [](System_String* value) { return std::string(value != nullptr ? ProbeText(value).c_str() : "null"); });
}
void SayPolygonCollider(System_String* text, KorvaEngine_Transform* transform)
{
    Transform& native = bindings::ResolveNativeObject<Transform>(transform);
    // The query asks for exactly this class, which is what permits the downcast; a missing
    // component gives null and the "none" line.
    const auto* collider =
        static_cast<const PolygonCollider2D*>(native.GetGameObject().QueryComponentByType(PolygonCollider2D::GetClassRecordStatic()));
    if (collider == nullptr)
    {
        SayLine(std::string(ProbeText(text).c_str()) + " none");
        return;
    }
    int32_t most = 0;
    // The cast relies on each fixture of a polygon collider holding a polygon shape. With no
    // fixtures the maximum stays 0.
    for (const Box2DAdapter::FixtureRecord& record : collider->GetFixtures())
        most = std::max(most, static_cast<int32_t>(static_cast<const b2PolygonShape*>(record.fixture->GetShape())->m_count));
    // The order is create state, fixture count, largest vertex count: state 0 with fixtures of 4
    // and 7 vertices prints "0 2 7" after the label.
    SayLine(std::string(ProbeText(text).c_str()) + " " + std::to_string(collider->GetCreateState()) + " " +
            std::to_string(collider->GetFixtures().size()) + " " + std::to_string(most));
}

void SayTextMeshGenerators(System_String* text)
{
    SayLine(std::string(ProbeText(text).c_str()) + " " + std::to_string(TextRendering::GetTextMeshGeneratorCount()));
}

void SayQualityLevel(System_String* text)
{
    const QualityLevelSettings& level = GetQualityServices().GetCurrentQualityLevel();
    SayLine(std::string(ProbeText(text).c_str()) + " " + std::to_string(level.antiAliasing) + " " + FloatText(level.shadowDistance));
}

// The populated and error numbers are the script's own and are only echoed; the rest is read from
// the generator's native record. One summary line comes first, then one line per character and one
// per text line, each with its index.
void SayTextGenerator(System_String* text, KorvaEngine_TextGenerator* generator, int32_t populated, int32_t errors)
{
    const std::string label = ProbeText(text).c_str();
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(generator);
    SayLine(label + " populated " + std::to_string(populated) + " errors " + std::to_string(errors) + " vertices " +
            std::to_string(record.vertices.size()) + " extents " + FloatText(record.extents.x) + " " + FloatText(record.extents.y));
    for (size_t i = 0; i < record.characters.size(); ++i)
    {
        const UICharInfo& character = record.characters[i];
        SayLine(label + " character " + std::to_string(i) + " " + FloatText(character.cursorPos.x) + " " +
                FloatText(character.cursorPos.y) + " " + FloatText(character.charWidth));
    }
    for (size_t i = 0; i < record.lines.size(); ++i)
    {
        const UILineInfo& line = record.lines[i];
        SayLine(label + " line " + std::to_string(i) + " " + std::to_string(line.startCharIdx) + " " + std::to_string(line.height) + " " +
                FloatText(line.topY));
    }
}
} // namespace korva::icalls::Test::Probe
