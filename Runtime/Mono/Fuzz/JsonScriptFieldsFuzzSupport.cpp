/*
 * Checks that script fields survive being written as JSON and read back. An input is read into a
 * fresh script object and written out, and that text goes through two more such passes; texts that
 * disagree abort the process. The same objects, optionally filled with sample values, also supply
 * seed texts. Wrapped fields point at native records in NativeValues, which must outlive the
 * object's use within a pass, and the scripting runtime is started before any object is made.
 */
#include "Runtime/Mono/Fuzz/JsonScriptFieldsFuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/JSON/Fuzz/JsonWrittenTexts.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Mono/Fuzz/ScriptFieldFuzzRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/IMGUI.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
using ScriptFieldFuzz::EngineClass;
using ScriptFieldFuzz::FixtureClass;
using ScriptFieldFuzz::SetField;
using ScriptFieldFuzz::Wrapper;

ScriptingClassPtr CoreClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// The fixtures' stand-in names the style class.
ScriptFieldFuzz::StyleClassIMGUI s_IMGUI([] { return FixtureClass("FakeStyle"); });

// Subjects without a case of their own get JsonProbe, and Fill's default branch sets that class's
// fields, so the two switches must be changed together.
const char* SubjectClassName(JsonScriptFieldsFuzzSubject subject)
{
    switch (subject)
    {
    case kJsonScriptFieldsFuzzKinds:
        return "JsonKinds";
    case kJsonScriptFieldsFuzzStyles:
        return "JsonStyles";
    default:
        return "JsonProbe";
    }
}

// Elements are references, hence the pointer-sized slots and the element setter. A null in the
// list stays a null element.
ScriptingArrayPtr ObjectArray(ScriptingClassPtr elementClass, std::initializer_list<ScriptingObjectPtr> values)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(void*), static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (ScriptingObjectPtr value : values)
        SetScriptingArrayObjectElement(array, i++, value);
    return array;
}

// Copies raw bytes, so T must have exactly the size of one element of elementClass, such as
// uint8_t for Boolean or int32_t for Int32. The same size sets the stride when the slots are
// addressed.
template <class T> ScriptingArrayPtr ValueArray(ScriptingClassPtr elementClass, std::initializer_list<T> values)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(T), static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        std::memcpy(GetScriptingArrayElementPtr(array, i++, sizeof(T)), &value, sizeof(T));
    return array;
}

ScriptingObjectPtr Text(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(text));
}

// The native values a subject's wrappers point at, alive for one pass.
struct NativeValues
{
    AnimationCurve curve;
    Gradient gradient;
    RectOffsetRecord offset;
    AnimationCurve curves[2];
    Gradient gradients[2];
    RectOffsetRecord offsets[2];
    GUIStyleRecord style;
    GUIStyleRecord styles[2];
};

// Wrapped fields hold wrappers of the records, so that what is read lands
// somewhere the next write sees.
ScriptingObjectPtr NewSubject(JsonScriptFieldsFuzzSubject subject, NativeValues& values)
{
    // JsonProbe matches neither branch below and gets no wrappers, so its values stay unused.
    ScriptingObjectPtr object = scripting_object_new(FixtureClass(SubjectClassName(subject)));
    if (subject == kJsonScriptFieldsFuzzKinds)
    {
        SetField(object, "curve", Wrapper(EngineClass("AnimationCurve"), &values.curve));
        SetField(object, "gradient", Wrapper(EngineClass("Gradient"), &values.gradient));
        SetField(object, "offset", Wrapper(EngineClass("RectOffset"), &values.offset));
        // Both elements have a record of their own, so reading one element cannot change the
        // other.
        SetField(object, "curves",
                 ObjectArray(EngineClass("AnimationCurve"), {Wrapper(EngineClass("AnimationCurve"), &values.curves[0]),
                                                             Wrapper(EngineClass("AnimationCurve"), &values.curves[1])}));
        SetField(object, "gradients",
                 ObjectArray(EngineClass("Gradient"), {Wrapper(EngineClass("Gradient"), &values.gradients[0]),
                                                       Wrapper(EngineClass("Gradient"), &values.gradients[1])}));
        SetField(object, "offsets",
                 ObjectArray(EngineClass("RectOffset"), {Wrapper(EngineClass("RectOffset"), &values.offsets[0]),
                                                         Wrapper(EngineClass("RectOffset"), &values.offsets[1])}));
    }
    else if (subject == kJsonScriptFieldsFuzzStyles)
    {
        ScriptingClassPtr style = FixtureClass("FakeStyle");
        SetField(object, "style", Wrapper(style, &values.style));
        SetField(object, "styles", ObjectArray(style, {Wrapper(style, &values.styles[0]), Wrapper(style, &values.styles[1])}));
    }
    return object;
}

// Must follow NewSubject with the same values: plain fields are set on the object, while curves,
// offsets and styles are changed in the native records its wrappers already point at.
void Fill(JsonScriptFieldsFuzzSubject subject, ScriptingObjectPtr object, NativeValues& values)
{
    switch (subject)
    {
    case kJsonScriptFieldsFuzzKinds:
    {
        SetField<uint8_t>(object, "flag", 1);
        SetField<uint16_t>(object, "letter", 'A');
        SetField<int8_t>(object, "tiny", -3);
        // This is -1099511627776, which does not fit in 32 bits.
        SetField<int64_t>(object, "big", -(int64_t{1} << 40));
        // The largest 64-bit value, 18446744073709551615, has no exact double, so a path through
        // floating point would show up as a changed number.
        SetField<uint64_t>(object, "unsignedBig", UINT64_MAX);
        SetField<float>(object, "ratio", 0.1f);
        // Far beyond the range of a float, so the value survives only if it is handled as a
        // double.
        SetField<double>(object, "precise", 1e300);
        // The bytes c3 a9 are the UTF-8 form of one accented letter, so these 6 bytes spell 5
        // characters.
        SetField(object, "title", Text("h\xc3\xa9llo"));
        SetField<uint32_t>(object, "mask", 32);
        SetField<int32_t>(object, "mode", 2);
        // An identity matrix except for the 5 at index 12.
        const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
        SetField(object, "matrix", matrix);
        SetField(object, "flags", ValueArray<uint8_t>(CoreClass("Boolean"), {1, 0, 1}));
        SetField(object, "numbers", ValueArray<int32_t>(CoreClass("Int32"), {1, 2, 3}));
        // A null string next to a real one, so the null element is written too.
        SetField(object, "titles", ObjectArray(CoreClass("String"), {Text("a"), nullptr}));
        // An empty array and not a null one. With no elements the float-sized stride addresses
        // nothing; adding vectors would need a T of the vector's full size.
        SetField(object, "v3s", ValueArray<float>(EngineClass("Vector3"), {}));
        SetField(object, "masks", ValueArray<uint32_t>(EngineClass("LayerMask"), {32, 5}));
        SetField(object, "items", ObjectArray(FixtureClass("JsonItem"), {nullptr, nullptr}));
        values.curve.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
        // The first curve of the array keeps no keys, so an empty and a filled curve are written
        // side by side.
        values.curves[1].AddKey(AnimationCurve::Keyframe(1.0f, 3.0f));
        values.offset.left = 4;
        values.offsets[0].bottom = -2;
        break;
    }
    case kJsonScriptFieldsFuzzStyles:
        values.style.name = "button";
        values.style.fontSize = 14;
        values.styles[1].wordWrap = 1;
        break;
    default:
        SetField<uint8_t>(object, "on", 1);
        SetField<uint16_t>(object, "letter", 'A');
        SetField<int32_t>(object, "n", -5);
        SetField<int64_t>(object, "id", -1);
        SetField<float>(object, "f", 0.1f);
        SetField(object, "arr", ValueArray<int32_t>(CoreClass("Int32"), {1, 2, 3}));
        break;
    }
}

// Walks the fields of the object's own class into the transfer, which turns them into text at the
// end.
std::string Write(ScriptingObjectPtr object)
{
    JsonWriteTransfer transfer(0);
    TransferScriptObject(transfer, object, scripting_object_get_class(object), nullptr);
    std::string text;
    transfer.OutputToString(text, false);
    return text;
}

void Read(ScriptingObjectPtr object, const std::string& text)
{
    JsonReadTransfer transfer(text.data(), text.size(), 0, MemLabel::TempAlloc, false);
    TransferScriptObject(transfer, object, scripting_object_get_class(object), nullptr);
}

// A fresh object of the subject reads the text; its write is the result.
std::string ReadAndWrite(JsonScriptFieldsFuzzSubject subject, const std::string& text)
{
    // Every pass starts from new records and a new object, so the text is all that carries over
    // from the pass before. The records are declared first and live until the write is done.
    NativeValues values;
    ScriptingObjectPtr object = NewSubject(subject, values);
    Read(object, text);
    return Write(object);
}
} // namespace

void StartJsonScriptFieldsFuzzing()
{
    // Static, so the argument array remains valid after this function returns.
    static const char* const kArguments[] = {"JsonScriptFieldsFuzzer"};
    ScriptFieldFuzz::StartRuntime(kArguments, &s_IMGUI);
}

// Neither the seed writer nor the input runner calls this, so the runtime stays up from one input
// to the next.
void StopJsonScriptFieldsFuzzing()
{
    ScriptFieldFuzz::StopRuntime();
}

std::string WriteJsonScriptFieldsFuzzSeed(JsonScriptFieldsFuzzSubject subject, bool filled)
{
    StartJsonScriptFieldsFuzzing();
    NativeValues values;
    ScriptingObjectPtr object = NewSubject(subject, values);
    // Unfilled, the seed shows the object just as NewSubject leaves it, with wrappers around
    // untouched records.
    if (filled)
        Fill(subject, object, values);
    return Write(object);
}

void RunJsonScriptFieldsFuzzInput(JsonScriptFieldsFuzzSubject subject, const uint8_t* bytes, size_t size)
{
    StartJsonScriptFieldsFuzzing();
    // Built from pointer and length, so the input needs no terminator and zero bytes inside it are
    // kept.
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    const std::string first = ReadAndWrite(subject, input);
    const std::string second = ReadAndWrite(subject, first);
    const std::string third = ReadAndWrite(subject, second);
    // The input itself is not compared, since arbitrary bytes need not look like written JSON. The
    // first two texts are compared by JsonWrittenTextsAgree, while the second and third must be
    // equal byte for byte: by then the text has to have settled.
    if (!JsonWrittenTextsAgree(first, second) || second != third)
    {
        std::fprintf(stderr, "The JSON of script fields changed after a write and read:\n%s\n%s\n%s\n", first.c_str(), second.c_str(),
                     third.c_str());
        // Ends the process after the three texts are printed, so that the fuzzer records this
        // input as a failure.
        abort();
    }
    // Reached after an input that passed, so journal entries do not pile up over a long run.
    ScriptFieldFuzz::ClearJournal();
}
