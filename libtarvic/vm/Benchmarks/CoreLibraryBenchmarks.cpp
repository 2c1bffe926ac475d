// The core library's hand-written bodies over the Play program against their
// plain C++ peers, in one run: Dictionary<string,int> lookups against
// std::unordered_map<std::u16string,int>, String.Format of three numbers against
// snprintf, List<Vector3>.Add of a million against std::vector::push_back, a
// four-member multicast Invoke against four std::function calls, and an
// interface call on a boxed struct through its unboxing entry against a direct
// call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

void Start()
{
    static const bool s_Started = []
    {
        tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed");
        return true;
    }();
    (void)s_Started;
}

// Looks only in the core library and passes the result on unchecked, so callers must give a name
// that exists there. It starts the class model itself, so it can be a benchmark's first call.
TarvicClass* CoreClass(const char* ns, const char* name)
{
    Start();
    TarvicClass* klass = Class::FromName(Image::GetCorlib(), ns, name);
    Class::Init(klass);
    return klass;
}

// Tries the assemblies in the order they are listed and takes the first match, initialised. The
// result is null when none has the name, and the benchmarks here use it without a test.
TarvicClass* NamedClass(const char* ns, const char* name)
{
    Start();
    for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
        if (TarvicClass* klass = Class::FromName(Assembly::GetImage(assembly), ns, name))
        {
            Class::Init(klass);
            return klass;
        }
    return nullptr;
}

// Builds a closed generic class in steps: the arguments' types are collected, turned into an
// argument list, paired with the definition, and the class of that pair is initialised. The order
// of the arguments is that of the type parameters, so {string, int} on Dictionary`2 gives string
// keys and int values.
TarvicClass* Instance(TarvicClass* generic, std::initializer_list<TarvicClass*> arguments)
{
    std::vector<const TarvicType*> types;
    for (TarvicClass* argument : arguments)
        types.push_back(argument->byvalType);
    TarvicClass* klass =
        GenericClass::GetClass(Generics::GetGenericClass(generic, MetadataCache::GetGenericInst(types.data(), uint32_t(types.size()))));
    Class::Init(klass);
    return klass;
}

constexpr int kKeys = 1000;

// Spreads the keys so that neighbouring indices give unlike texts: 13 * 7919 is 102947, which
// leaves 2944, so the text is "key2944". The two numbers have no common factor, so indices below
// 100003 give distinct keys, and for kKeys indices the product stays well inside an int.
std::string KeyText(int i)
{
    return "key" + std::to_string(i * 7919 % 100003);
}

// Lookups of present keys in a dictionary of a thousand strings.
void DictionaryLookup(benchmark::State& state)
{
    // Arguments of a call may be evaluated in any order, so the reads of g_CoreClasses below could
    // otherwise run before the Start inside CoreClass.
    Start(); // before the core classes are read
    TarvicClass* klass =
        Instance(CoreClass("System.Collections.Generic", "Dictionary`2"), {g_CoreClasses.stringClass, g_CoreClasses.int32Class});
    using Map = System_Collections_Generic_Dictionary_System_Object_System_Int32;
    auto* map = reinterpret_cast<Map*>(Object::New(klass));
    // These bodies take the key as a System_Object, so the strings are cast. The method records
    // passed last are looked up on klass, the instance with string keys, and must match the body
    // they go with.
    System_Collections_Generic_Dictionary_Shared_System_Int32_ctor_0(map, Class::GetMethodFromName(klass, ".ctor", 0));
    const TarvicMethodInfo* set = Class::GetMethodFromName(klass, "set_Item", 2);
    const TarvicMethodInfo* tryGet = Class::GetMethodFromName(klass, "TryGetValue", 2);
    // Separate string objects for the lookups, so equality compares the text.
    TarvicArray* keys = Array::New(g_CoreClasses.stringClass, kKeys);
    auto** probes = reinterpret_cast<System_Object**>(Array::GetFirstElementAddress(keys));
    for (int i = 0; i < kKeys; ++i)
    {
        // Key i is stored with the value i, and probe i has the same text in another object, so
        // each timed lookup is a hit.
        System_Collections_Generic_Dictionary_Shared_System_Int32_set_Item(
            map, reinterpret_cast<System_Object*>(String::New(KeyText(i).c_str())), i, set);
        probes[i] = reinterpret_cast<System_Object*>(String::New(KeyText(i).c_str()));
    }
    int i = 0;
    for (auto _ : state)
    {
        int32_t value = 0;
        benchmark::DoNotOptimize(System_Collections_Generic_Dictionary_Shared_System_Int32_TryGetValue(map, probes[i], &value, tryGet));
        benchmark::DoNotOptimize(value);
        // Wraps by comparison rather than by a remainder, so no division is timed: after 999 comes
        // 0.
        i = i + 1 == kKeys ? 0 : i + 1;
    }
    // The loop reaches the array only through probes, so this use keeps keys live until the
    // lookups are over.
    benchmark::DoNotOptimize(keys);
}
BENCHMARK(DictionaryLookup);

void UnorderedMapLookup(benchmark::State& state)
{
    std::unordered_map<std::u16string, int> map;
    std::vector<std::u16string> probes;
    for (int i = 0; i < kKeys; ++i)
    {
        const std::string text = KeyText(i);
        // Copying char by char into 16-bit units is a correct widening here because KeyText yields
        // only ASCII.
        map[std::u16string(text.begin(), text.end())] = i;
        probes.emplace_back(text.begin(), text.end());
    }
    int i = 0;
    for (auto _ : state)
    {
        auto found = map.find(probes[size_t(i)]);
        benchmark::DoNotOptimize(found);
        i = i + 1 == kKeys ? 0 : i + 1;
    }
}
BENCHMARK(UnorderedMapLookup);

// "{0} {1:F2} {2:X}" of an int, a float and an int, boxing included.
void StringFormatThreeNumbers(benchmark::State& state)
{
    TarvicClass* string = CoreClass("System", "String");
    // String.Format(String, Object, Object, Object), the only one of four.
    const TarvicMethodInfo* format = Class::GetMethodFromName(string, "Format", 4);
    System_String* pattern = reinterpret_cast<System_String*>(String::New("{0} {1:F2} {2:X}"));
    int32_t a = 1234;
    float b = 2.5f;
    int32_t c = 48879;
    for (auto _ : state)
    {
        // Boxing takes the address of each local and happens inside the timed loop, so an
        // iteration pays for three boxes as well as the formatting.
        System_String* text = System_String_Format_String_Object_Object_Object(
            pattern, reinterpret_cast<System_Object*>(Object::Box(g_CoreClasses.int32Class, &a)),
            reinterpret_cast<System_Object*>(Object::Box(g_CoreClasses.singleClass, &b)),
            reinterpret_cast<System_Object*>(Object::Box(g_CoreClasses.int32Class, &c)), format);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(StringFormatThreeNumbers);

void SnprintfThreeNumbers(benchmark::State& state)
{
    int32_t a = 1234;
    float b = 2.5f;
    int32_t c = 48879;
    for (auto _ : state)
    {
        char text[64];
        // Makes the compiler treat the three values as unknown in each iteration, so it can't fold
        // the formatting of constants.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(c);
        // Writes "1234 2.50 BEEF", 14 characters and a terminator, well within the 64 bytes.
        std::snprintf(text, sizeof text, "%d %.2f %X", a, double(b), unsigned(c));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(SnprintfThreeNumbers);

constexpr int kMillion = 1000000;

// A new list given a million vectors, growing from empty.
void ListAddMillionVectors(benchmark::State& state)
{
    TarvicClass* klass = Instance(CoreClass("System.Collections.Generic", "List`1"), {NamedClass("KorvaEngine", "Vector3")});
    const TarvicMethodInfo* ctor = Class::GetMethodFromName(klass, ".ctor", 0);
    const TarvicMethodInfo* add = Class::GetMethodFromName(klass, "Add", 1);
    using Vectors = System_Collections_Generic_List_KorvaEngine_Vector3;
    // An iteration covers the new list and all its additions, so the time is per million, not per
    // Add.
    for (auto _ : state)
    {
        auto* list = reinterpret_cast<Vectors*>(Object::New(klass));
        System_Collections_Generic_List_KorvaEngine_Vector3_ctor_0(list, ctor);
        for (int i = 0; i < kMillion; ++i)
            System_Collections_Generic_List_KorvaEngine_Vector3_Add(list, KorvaEngine_Vector3{float(i), 1, 2}, add);
        // Hands the finished list to the compiler as used, so the additions can't be dropped as
        // dead work.
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(ListAddMillionVectors)->Unit(benchmark::kMillisecond);

struct PlainVector3
{
    float x, y, z;
};

void VectorPushBackMillion(benchmark::State& state)
{
    for (auto _ : state)
    {
        // There is no reserve, so the vector also grows from empty. It is destroyed at the end of
        // each iteration, and freeing its storage is part of the time.
        std::vector<PlainVector3> list;
        for (int i = 0; i < kMillion; ++i)
            list.push_back(PlainVector3{float(i), 1, 2});
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(VectorPushBackMillion)->Unit(benchmark::kMillisecond);

// Shared by the two delegate benchmarks and never reset; it exists to give the calls an effect,
// not to check their number.
int s_Calls = 0;

// The parameter is the method record a converted call passes last, unused here. ClobberMemory
// forces the new count out to memory, so successive calls can't be merged into one addition.
void CountCall(const TarvicMethodInfo*)
{
    ++s_Calls;
    benchmark::ClobberMemory();
}

// Test.Step (void ()) combined of four members bound to one native body.
void MulticastInvokeFourMembers(benchmark::State& state)
{
    TarvicClass* step = NamedClass("Test", "Step");
    TarvicClass* delegateClass = CoreClass("System", "Delegate");
    const TarvicMethodInfo* combine = Class::GetMethodFromName(delegateClass, "Combine", 2);
    auto* all = reinterpret_cast<System_Delegate*>(tarvic::vm::testing::NativeBoundDelegate(step, reinterpret_cast<void*>(&CountCall)));
    // The first delegate is already in all, so three combinations make the four members, and one
    // Invoke makes four calls of CountCall.
    for (int i = 0; i < 3; ++i)
        all = System_Delegate_Combine(
            all, reinterpret_cast<System_Delegate*>(tarvic::vm::testing::NativeBoundDelegate(step, reinterpret_cast<void*>(&CountCall))),
            combine);
    const TarvicMethodInfo* invoke = Class::GetMethodFromName(step, "Invoke", 0);
    for (auto _ : state)
        Test_Step_Invoke(reinterpret_cast<Test_Step*>(all), invoke);
    benchmark::DoNotOptimize(s_Calls);
}
BENCHMARK(MulticastInvokeFourMembers);

void FourStdFunctionCalls(benchmark::State& state)
{
    std::vector<std::function<void()>> members(4, [] { CountCall(nullptr); });
    // Lets the array escape, so the compiler can't assume which targets the functions hold and
    // inline them.
    benchmark::DoNotOptimize(members.data());
    for (auto _ : state)
        for (const std::function<void()>& member : members)
            member();
    benchmark::DoNotOptimize(s_Calls);
}
BENCHMARK(FourStdFunctionCalls);

// ICount.Get on a boxed Test.Tally: the slot's unboxing entry, found per call
// as converted code finds it.
void InterfaceCallThroughUnboxingEntry(benchmark::State& state)
{
    TarvicClass* tally = NamedClass("Test", "Tally");
    // The record comes from the interface, not from Test.Tally; the lookup in the loop turns it
    // into the boxed object's own entry.
    const TarvicMethodInfo* get = Class::GetMethodFromName(NamedClass("Test", "ICount"), "Get", 0);
    Test_Tally value{};
    value.Value = 5;
    TarvicObject* boxed = Object::Box(tally, &value);
    for (auto _ : state)
    {
        // The code pointer and the record must be used as a pair: the call passes entry.method,
        // not get, and the box itself as the receiver.
        const TarvicVirtualInvokeData entry = Object::GetVirtualInvokeData(boxed, get);
        benchmark::DoNotOptimize(reinterpret_cast<int32_t (*)(void*, const TarvicMethodInfo*)>(entry.methodPtr)(boxed, entry.method));
    }
}
BENCHMARK(InterfaceCallThroughUnboxingEntry);

void DirectCallOfTheStructMethod(benchmark::State& state)
{
    // Here the record is the struct's own, and the call gets the address of the plain value, with
    // no box and no lookup.
    const TarvicMethodInfo* get = Class::GetMethodFromName(NamedClass("Test", "Tally"), "Get", 0);
    Test_Tally value{};
    value.Value = 5;
    for (auto _ : state)
    {
        // Makes the value's contents unknown to the compiler each time round, so the field is read
        // again rather than taken as 5.
        benchmark::DoNotOptimize(&value);
        benchmark::DoNotOptimize(Test_Tally_Get(&value, get));
    }
}
BENCHMARK(DirectCallOfTheStructMethod);
} // namespace

BENCHMARK_MAIN();
