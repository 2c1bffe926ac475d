// A generic-class cache hit against std::unordered_map with the same key hash
// and equality (the map alone, no lock), a generic instance type's class
// against a plain class type's, and an uncontended monitor enter and exit
// against std::recursive_mutex, each in one run.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Monitor.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/vm/Internal/GenericKeys.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

// The data all the lookups share, built before any timing. The first three members get one entry
// for each pairing of a definition with an argument, eight in all.
struct Fixture
{
    // Keys of the lookups: a definition's index and an interned argument list.
    std::vector<TarvicGenericClass> keys;
    // The keys are pointers, but the lookups pass the address of a separate record, so a hit
    // depends on the hash and equality reading what is pointed at, not the address. The map owns
    // none of the records.
    std::unordered_map<const TarvicGenericClass*, TarvicGenericClass*, GenericClassKeyHash, GenericClassKeyEqual> peer;
    // The instances' own types, and the types of plain classes and value types.
    std::vector<const TarvicType*> instanceTypes;
    // Four entries: the two generic definitions themselves, then Large and Counter.
    std::vector<const TarvicType*> classTypes;
};

// Starts the class model once and builds the fixture on the first call. The fixture is never
// deleted, so references to it hold until the process ends and no destructor runs at exit.
const Fixture& Started()
{
    static const Fixture* s_Fixture = []
    {
        testing::StartClassModel(std::string(MINI_DATA_DIR) + "/Managed");
        auto* fixture = new Fixture();
        const TarvicImage* mini = Assembly::GetImage(Assembly::Load("Mini"));
        TarvicClass* definitions[] = {Image::ClassFromName(Image::GetCorlib(), "System.Collections.Generic", "List`1"),
                                      Image::ClassFromName(mini, "Mini", "Box`1")};
        const TarvicType* arguments[] = {g_CoreClasses.int32Class->byvalType, g_CoreClasses.stringClass->byvalType,
                                         g_CoreClasses.objectClass->byvalType, Image::ClassFromName(mini, "Mini", "Large")->byvalType};
        for (TarvicClass* definition : definitions)
            for (const TarvicType* argument : arguments)
            {
                // One argument makes a list of length 1, so the address of the loop variable
                // serves as the array.
                const TarvicGenericInst* inst = MetadataCache::GetGenericInst(&argument, 1);
                TarvicGenericClass* interned = Generics::GetGenericClass(definition, inst);
                // A fresh record with the same index and argument list as the interned one, at
                // another address, so the peer map has to match it by content.
                fixture->keys.push_back(TarvicGenericClass{interned->typeDefinitionIndex, {inst, nullptr}, nullptr});
                fixture->peer.emplace(interned, interned);
                // The instance's class is obtained here, ahead of the timed loops, so
                // Class::FromType is later asked only for classes already requested once.
                fixture->instanceTypes.push_back(GenericClass::GetClass(interned)->byvalType);
            }
        for (TarvicClass* definition : definitions)
            fixture->classTypes.push_back(definition->byvalType);
        for (const char* name : {"Large", "Counter"})
            fixture->classTypes.push_back(Image::ClassFromName(mini, "Mini", name)->byvalType);
        return fixture;
    }();
    return *s_Fixture;
}

void GenericClassCacheHit(benchmark::State& state)
{
    const std::vector<TarvicGenericClass>& keys = Started().keys;
    size_t i = 0;
    for (auto _ : state)
    {
        // Cycles through the eight keys, the ninth lookup using the first again. The peer loop has
        // the same remainder and indexing, so that cost falls on both sides.
        const TarvicGenericClass& key = keys[i++ % keys.size()];
        benchmark::DoNotOptimize(Generics::GetGenericClassByIndex(key.typeDefinitionIndex, key.context.classInst));
    }
}
BENCHMARK(GenericClassCacheHit);

void UnorderedMapGenericClassHit(benchmark::State& state)
{
    const Fixture& fixture = Started();
    size_t i = 0;
    for (auto _ : state)
    {
        const TarvicGenericClass& key = fixture.keys[i++ % fixture.keys.size()];
        // There is no test against end: each key has its interned twin in the map, so find can't
        // miss.
        benchmark::DoNotOptimize(fixture.peer.find(&key)->second);
    }
}
BENCHMARK(UnorderedMapGenericClassHit);

void ClassOfGenericInstanceType(benchmark::State& state)
{
    const std::vector<const TarvicType*>& types = Started().instanceTypes;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Class::FromType(types[i++ % types.size()]));
}
BENCHMARK(ClassOfGenericInstanceType);

// The peer: the class of a plain class or value type, one table slot.
void ClassOfClassType(benchmark::State& state)
{
    // The loop is the same as for the instance types, so the difference between the two lies in
    // Class::FromType.
    const std::vector<const TarvicType*>& types = Started().classTypes;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Class::FromType(types[i++ % types.size()]));
}
BENCHMARK(ClassOfClassType);

void MonitorEnterExit(benchmark::State& state)
{
    // The object is local to this benchmark, so no other thread can contend for its monitor.
    TarvicObject object{};
    for (auto _ : state)
    {
        Monitor::Enter(&object);
        Monitor::Exit(&object);
    }
}
BENCHMARK(MonitorEnterExit);

void MonitorNestedEnterExit(benchmark::State& state)
{
    TarvicObject object{};
    // The outer Enter is held through the whole loop, so each timed pair goes from depth 1 to 2
    // and back and never takes or frees the monitor outright.
    Monitor::Enter(&object);
    for (auto _ : state)
    {
        Monitor::Enter(&object);
        Monitor::Exit(&object);
    }
    // Balances the outer Enter, so the monitor is free before the object goes out of scope.
    Monitor::Exit(&object);
}
BENCHMARK(MonitorNestedEnterExit);

void RecursiveMutexLockUnlock(benchmark::State& state)
{
    // The mutex is free at the start of each iteration, which makes this the peer of
    // MonitorEnterExit, not of the nested case.
    std::recursive_mutex mutex;
    for (auto _ : state)
    {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(RecursiveMutexLockUnlock);
} // namespace

BENCHMARK_MAIN();
