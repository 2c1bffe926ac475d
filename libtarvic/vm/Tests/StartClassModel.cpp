#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/utils/BlobReader.h"
#include "libtarvic/include/utils/RuntimeInitializeCallbacks.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataLoader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace tarvic::vm::testing
{
void StartClassModel(const std::string& dataDirectory)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    ::Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    MetadataAllocInitialize();
    utils::ExecuteRuntimeInitializeCallbacks();
    MetadataLoader::SetDataDirectory(dataDirectory);
    MetadataCache::Initialize();
    gc::GarbageCollector::Initialize();
    Reflection::Initialize();
    BindCoreClasses();
    String::Empty(g_CoreClasses.stringClass);
    utils::SetBlobStringFactory(&String::NewLen);
    Class::Init(g_CoreClasses.stringClass);
    TarvicDomain* domain = Domain::GetCurrent();
    domain->domainId = 1;
    domain->friendlyName = "TARVIC Root Domain";
    Thread::Initialize();
    Thread::Attach(domain);
    MetadataCache::InitializeGCDependentTables();
    Domain::ContextInit(domain);
    Domain::ContextSet(reinterpret_cast<TarvicAppContext*>(domain->defaultContext));
}
} // namespace tarvic::vm::testing
