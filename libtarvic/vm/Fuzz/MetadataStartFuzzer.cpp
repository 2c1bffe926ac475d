// The fuzz entry of the runtime's start on a metadata file, over the Mini
// program it links: the start-up check against the program's registration, and
// for every file it accepts the real start, MetadataCache::Initialize and the
// initialisation of every class. The input's id is made to match its contents
// and expected instead of the program's, so that damage inside the file, not
// the id, is what the check judges. The runtime starts once per process: each
// accepted file starts it in a child of its own (FuzzChild.h, which hands the
// child's coverage back), whose fault ends the entry.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/utils/RuntimeInitializeCallbacks.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/MetadataVerifier.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tools/FuzzSupport/FuzzChild.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

using namespace tarvic::vm;

// The leak check's hook, where it is linked in: a child that gave up (a fatal
// line, exit 1) is not leak-checked, as it keeps what it had.

namespace
{
bool s_InChild = false;

// The registrations of the linked program, made once.
const std::string& Folder()
{
    static const std::string s_Folder = []
    {
        SilenceEngineConsole();
        tarvic::utils::ExecuteRuntimeInitializeCallbacks();
        const std::string folder = MakeFuzzFolder("metadata-start");
        mkdir((folder + "/Metadata").c_str(), 0700);
        return folder;
    }();
    return s_Folder;
}

int StartInChild(const std::string& folder, uint32_t buildId)
{
    s_InChild = true;
    MetadataCache::SetExpectedBuildIdForTesting(buildId);
    tarvic::vm::testing::StartClassModel(folder);
    for (uint32_t i = 0; i < MetadataCache::TypeDefinitionCount(); ++i)
    {
        TarvicClass* klass = MetadataCache::ClassFromTypeDefinitionIndex(int32_t(i));
        if (klass != nullptr && klass->genericContainerIndex == -1)
            Class::Init(klass);
    }
    return 0;
}
} // namespace

extern "C" int __lsan_is_turned_off()
{
    return s_InChild ? 1 : 0;
}

KORVA_FUZZ_ENTRY(MetadataStartFuzzer)(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    // The runtime maps files page-aligned; give the bytes the same alignment.
    std::vector<uint64_t> storage((size + 7) / 8 + 1);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(storage.data());
    if (size != 0)
        std::memcpy(bytes, data, size);
    if (!MetadataLoader::CheckBounds(bytes, size).empty())
        return 0;
    const uint32_t buildId = ComputeMetadataBuildId(bytes, size);
    std::memcpy(bytes + 4, &buildId, 4);
    const std::string path = folder + "/Metadata/global-metadata.dat";
    if (!CheckProgramMetadata(path, bytes, size, *MetadataCache::GetCodeRegistration(), *MetadataCache::GetMetadataRegistration(), buildId)
             .empty())
        return 0;

    if (!WriteWholeFile(path, bytes, size))
        std::abort();
    const int status = FuzzChild::Run([&] { return StartInChild(folder, buildId); });
    // A refusal on the way (one fatal line, exit 1) is an answer; a fault is not.
    if (FuzzChild::Faulted(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1))
    {
        std::fprintf(stderr, "the runtime's start on an accepted metadata file faulted (status %d)\n", status);
        std::abort();
    }
    return 0;
}
