// Writes the seed corpora of the formatter, regular-expression and address
// entries: `nrbf` the streams our formatter writes for the play fixtures'
// records and the game's save record (and cut or damaged copies of them), `regex` the patterns and inputs
// of the tests' tables, `uri` their bases and references.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/vm/Fuzz/ClassLibraryExtrasFuzz.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Each row is a pattern, then its input. The last five rows have an empty input, so there the
// pattern itself is what gets exercised. The long run of a's gives (a|aa)*b very many ways to
// split it, which is costly for a backtracking matcher. In the row with \xC3\xA9, the UTF-8 bytes
// of one accented letter, the escape ends only because l is not a hex digit; a letter from a to f
// there would be swallowed by it.
const char* const kPatterns[][2] = {
    {"[^0-9]", "Level56"},
    {"[^0-9]", "L1e2v3"},
    {"a{2,3}", "aaaaaaa"},
    {"cat|dog", "hotdog cat"},
    {"\\D", "a1b2"},
    {"(a|aa)*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab"},
    {"(a|ab)(c|bcd)", "abcd"},
    {"\\s", "a b\tc\nd"},
    {"\\w+", "h\xC3\xA9llo"},
    {"[]a]", "]a"},
    {"[\\d.]", "1.5x"},
    {"(?:a|b)c", "acbcc"},
    {".", "a\nb"},
    {"\\u0041\\x42", "ABC"},
    {"^a", "aa"},
    {"a$", "aa\n"},
    {"x*", "abc"},
    {"(a*)*b", "aab"},
    {"a{0}", "ab"},
    {"[", ""},
    {"a{3,1}", ""},
    {"a**", ""},
    {"(?<n>a)", ""},
    {"[a-[b]]", ""},
};

// Each row is a base, then a reference to resolve against it. Among the edge cases are a reference
// that climbs above the root, an IPv6 host, a port above 65535 and a mailto base with no path
// hierarchy.
const char* const kAddresses[][2] = {
    {"http://a/b/c/d;p?q", "g:h"},
    {"http://a/b/c/d;p?q", "../g"},
    {"http://a/b/c/d;p?q", "//g"},
    {"http://a/b/c/d;p?q", "?y"},
    {"http://a/b/c/d;p?q", "#s"},
    {"http://a/b/c/d;p?q", "../../../g"},
    {"http://a/b/c/d;p?q", "g;x?y#s"},
    {"http://example.org/base/page", "/files/a.txt"},
    {"http://example.org/base/page", "../x"},
    {"http://[::1]:80/x", "y"},
    {"http://host:99999/", "z"},
    {"mailto:a@b", "c"},
};

// A zero byte divides the two texts. Neither C string can contain one, so the first zero in the
// seed is the boundary.
SeedInput Pair(const char* first, const char* second)
{
    SeedInput input;
    AppendText(input, first);
    input.push_back(0);
    AppendText(input, second);
    return input;
}

// Runs the program's own BinaryFormatter over the object graph into a memory stream and copies the
// bytes out. NewCore only allocates, so both constructors must be called here before the objects
// are used.
SeedInput Saved(TarvicObject* graph)
{
    auto* stream = reinterpret_cast<System_IO_MemoryStream*>(extrasfuzz::NewCore("System.IO", "MemoryStream"));
    System_IO_MemoryStream_ctor_0(stream, nullptr);
    auto* formatter = reinterpret_cast<System_Runtime_Serialization_Formatters_Binary_BinaryFormatter*>(
        extrasfuzz::NewCore("System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter"));
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(formatter, nullptr);
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(formatter, reinterpret_cast<System_IO_Stream*>(stream),
                                                                             reinterpret_cast<System_Object*>(graph), nullptr);
    TarvicArray* bytes = System_IO_MemoryStream_ToArray(stream, nullptr);
    const uint8_t* first = tarvic::vm::Array::GetFirstElementAddress(bytes);
    return SeedInput(first, first + tarvic::vm::Array::GetLength(bytes));
}

// Takes the first assembly that has the class. No constructor is run, so callers set the fields
// they need directly.
TarvicObject* NewFixture(const char* name, const char* namespaze = "Test")
{
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
        if (TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), namespaze, name))
        {
            tarvic::vm::Class::Init(klass);
            return tarvic::vm::Object::New(klass);
        }
    KORVA_FUZZ_CHECK(false, "the play fixtures have the class");
    return nullptr;
}

SeedCorpus FormatterSeeds()
{
    // The class model has to be started before NewFixture searches the assemblies.
    extrasfuzz::StartOnce();
    auto* record = reinterpret_cast<Test_Record*>(NewFixture("Record"));
    record->a = 3;
    record->b = 7;
    auto* values = reinterpret_cast<Test_Primitives*>(NewFixture("Primitives"));
    values->letter = u'\u20AC';
    values->i64 = -1;
    values->real = 0.5;
    SeedCorpus seeds = {Saved(reinterpret_cast<TarvicObject*>(record)), Saved(reinterpret_cast<TarvicObject*>(values))};
    // The record cut in half, and with its class record made another.
    const SeedInput whole = seeds[0];
    // The half is cut from whole, a copy: push_back can move the elements of seeds, which would
    // leave a reference into it dangling.
    seeds.push_back(SeedInput(whole.begin(), whole.begin() + long(whole.size() / 2)));
    SeedInput other = whole;
    // Finds the type byte of the record after the library record. The stream header takes 17
    // bytes, then come a type byte and a 4-byte id, so index 22 is the length of the library name
    // and the name starts at 23. With a 40-byte name the byte changed is 17 + 6 + 40 = 63. This
    // holds while the name is under 128 bytes, as a longer one needs a second length byte.
    other[17 + 6 + other[22]] = 2;
    seeds.push_back(other);
    // The game's save files: a first best with a language, values beyond the
    // game's ranges, and a save cut where a failed write would stop.
    for (const auto& [language, best] : {std::pair<int32_t, int32_t>{1, 1}, std::pair<int32_t, int32_t>{11, 99}})
    {
        // SaveData is looked up in the global namespace, hence the empty string in place of the
        // default Test.
        auto* save = reinterpret_cast<SaveData*>(NewFixture("SaveData", ""));
        save->languageIndex = language;
        save->highestLevel = best;
        seeds.push_back(Saved(reinterpret_cast<TarvicObject*>(save)));
    }
    const SeedInput game = seeds.back();
    // The save with language 11 and best 99 must be at least 64 bytes long for this range to be
    // valid.
    seeds.push_back(SeedInput(game.begin(), game.begin() + 64));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ClassLibraryExtrasSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& options)
                         {
                             SeedCorpus seeds;
                             // The first option picks the corpus; without one, or with an unknown
                             // kind, the corpus stays empty. Only nrbf starts the class model,
                             // since the other two kinds are plain text.
                             const std::string kind = options.empty() ? std::string() : options[0];
                             if (kind == "nrbf")
                                 seeds = FormatterSeeds();
                             else if (kind == "regex")
                                 for (const auto& pair : kPatterns)
                                     seeds.push_back(Pair(pair[0], pair[1]));
                             else if (kind == "uri")
                                 for (const auto& pair : kAddresses)
                                     seeds.push_back(Pair(pair[0], pair[1]));
                             return seeds;
                         });
}
