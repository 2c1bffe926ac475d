// Class::Init on an initialised class against the one byte load it reduces to,
// and Image::ClassFromName against std::unordered_map<std::string> and
// sparsehash's dense_hash_map over the same names (every top-level type of
// the Mini program), each lookup a hit.
#include <benchmark/benchmark.h>

#include <sparsehash/dense_hash_map>
#include <string>
#include <unordered_map>
#include <vector>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

// One top-level type in the forms both kinds of lookup take: the image and two C strings for
// Image::ClassFromName, and the joined string for the maps. Only fullName is an owned copy; the
// other members point into what the runtime hands out.
struct Name
{
    const TarvicImage* image;
    const char* namespaze;
    const char* name;
    std::string fullName;
};

struct Fixture
{
    std::vector<Name> names;
    TarvicClass* initialised = nullptr;
};

// The function-local static runs its lambda once, so the class model starts once however many
// benchmarks call this. Each benchmark calls it before its timed loop, which keeps the setup out
// of the figures.
const Fixture& Started()
{
    static const Fixture s_Fixture = []
    {
        testing::StartClassModel(std::string(MINI_DATA_DIR) + "/Managed");
        Fixture fixture;
        const MetadataFile& file = MetadataCache::File();
        for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
        {
            const TarvicImage* image = Assembly::GetImage(assembly);
            for (uint32_t i = 0; i < image->typeCount; ++i)
            {
                // An image's types are one contiguous run of the definitions table: a typeStart of
                // 10 and a typeCount of 3 read definitions 10, 11 and 12.
                const TarvicTypeDefinition* type = file.TypeDefinition(image->typeStart + int32_t(i));
                // A declaring type index other than -1 marks a nested type, which is skipped.
                if (type->declaringTypeIndex != -1)
                    continue;
                const char* namespaze = file.String(type->namespaceIndex);
                const char* name = file.String(type->nameIndex);
                fixture.names.push_back(Name{image, namespaze, name, std::string(namespaze) + "." + name});
            }
        }
        // Initialising the class here means the timed Class::Init calls find it already done.
        fixture.initialised = Image::ClassFromName(Image::GetCorlib(), "System", "Object");
        Class::Init(fixture.initialised);
        return fixture;
    }();
    return s_Fixture;
}

void ClassInitFastPath(benchmark::State& state)
{
    TarvicClass* klass = Started().initialised;
    for (auto _ : state)
        benchmark::DoNotOptimize(Class::Init(klass));
}
BENCHMARK(ClassInitFastPath);

void InlineInitialisedByteLoad(benchmark::State& state)
{
    TarvicClass* klass = Started().initialised;
    for (auto _ : state)
        benchmark::DoNotOptimize(HasClassFlag(klass, ClassFlag::Initialized));
}
BENCHMARK(InlineInitialisedByteLoad);

void ImageClassFromName(benchmark::State& state)
{
    const Fixture& fixture = Started();
    for (auto _ : state)
        for (const Name& name : fixture.names)
            benchmark::DoNotOptimize(Image::ClassFromName(name.image, name.namespaze, name.name));
    // One iteration looks up the whole list, so the time reported is for a full pass. Counting
    // items gives the rate per lookup: 200 names over 1000 iterations count as 200000.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.names.size()));
}
BENCHMARK(ImageClassFromName);

// The peers: the same names as one "namespace.name" string each.
template <typename Map> void LookUpInStringMap(benchmark::State& state, Map& map)
{
    const Fixture& fixture = Started();
    // A full name that occurs in two images overwrites the earlier entry, so the map may hold
    // fewer entries than there are names, yet each name is still found.
    for (const Name& name : fixture.names)
        map[name.fullName] = Image::ClassFromName(name.image, name.namespaze, name.name);
    // The result of find is dereferenced without a test against end, which holds only because the
    // map was filled from this same list.
    for (auto _ : state)
        for (const Name& name : fixture.names)
            benchmark::DoNotOptimize(map.find(name.fullName)->second);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fixture.names.size()));
}

void UnorderedMapOfStrings(benchmark::State& state)
{
    std::unordered_map<std::string, TarvicClass*> map;
    LookUpInStringMap(state, map);
}
BENCHMARK(UnorderedMapOfStrings);

void DenseHashMapOfStrings(benchmark::State& state)
{
    google::dense_hash_map<std::string, TarvicClass*> map;
    // dense_hash_map needs its empty key set before the first insertion, and that key may never be
    // inserted. Each fullName contains at least the joining dot, so none equals it.
    map.set_empty_key(std::string());
    LookUpInStringMap(state, map);
}
BENCHMARK(DenseHashMapOfStrings);
} // namespace

BENCHMARK_MAIN();
