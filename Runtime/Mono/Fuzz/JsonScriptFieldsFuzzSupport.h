#pragma once

// What the JSON script-field entry and its seed writer share: the managed
// runtime started once on the EngineScripts program, the subjects whose fields
// are read, and their JSON write and read. The first input byte picks the
// subject; the rest is the JSON text.

#include <cstddef>
#include <cstdint>
#include <string>

enum JsonScriptFieldsFuzzSubject : uint8_t
{
    // Test.JsonKinds: every field kind, arrays and lists of it, nested objects
    // and arrays of them, the wrapped kinds through records.
    kJsonScriptFieldsFuzzKinds = 0,
    // Test.JsonStyles: a style and an array of them, with a GUI module that names
    // Test.FakeStyle as its style class.
    kJsonScriptFieldsFuzzStyles = 1,
    // Test.JsonProbe.
    kJsonScriptFieldsFuzzProbe = 2,
};
constexpr size_t kJsonScriptFieldsFuzzSubjectCount = 3;

void StartJsonScriptFieldsFuzzing();
void StopJsonScriptFieldsFuzzing();

// The JSON text our write entry makes of a subject, with values filled in when
// `filled` (otherwise those of a new object).
std::string WriteJsonScriptFieldsFuzzSeed(JsonScriptFieldsFuzzSubject subject, bool filled);

// The text read into a new object of the subject, which is written; that text is
// read into a fresh object and written twice more: the last two texts must be
// the same (aborts otherwise).
void RunJsonScriptFieldsFuzzInput(JsonScriptFieldsFuzzSubject subject, const uint8_t* bytes, size_t size);
