// The runtime generic data that generic code reads for the class it runs for.

#include "libtarvic/include/codegen/tarvic-codegen.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/MetadataCache.h"

namespace tarvic::codegen
{
namespace
{
// The class's data, set up first, kept in the record for the inline reads.
// Every thread keeps the same pointer.
const TarvicRgctxData* KeptClassData(const TarvicMethodInfo* method)
{
    TarvicClass* klass = method->klass;
    if (!vm::HasClassFlag(klass, ClassFlag::Initialized)) [[unlikely]]
        vm::Class::Init(klass);
    const TarvicRgctxData* data = vm::LoadPublished(klass->rgctxData);
    if (data != nullptr)
        vm::Publish(const_cast<TarvicMethodInfo*>(method)->klassGenericData, data);
    return data;
}
} // namespace

TarvicClass* GenericDataClassSlow(const TarvicMethodInfo* method, int32_t index)
{
    const TarvicRgctxData* data = KeptClassData(method);
    // Data is left unbuilt for instances nested too deeply to convert.
    TarvicClass* entry = data != nullptr ? data[index].klass : nullptr;
    if (entry == nullptr)
        vm::Exception::Raise(vm::Exception::GetMaximumNestedGenericsException());
    return entry;
}

TarvicClass* GenericMethodDataClass(const TarvicMethodInfo* method, int32_t index)
{
    // Only inflated records of generic method instances carry the data; a
    // definition reached here was called without its type arguments.
    const TarvicRgctxData* data = method->isInflated && method->genericMethod != nullptr ? method->rgctxData : nullptr;
    TarvicClass* entry = data != nullptr ? data[index].klass : nullptr;
    if (entry == nullptr)
        vm::Exception::Raise(vm::Exception::GetMaximumNestedGenericsException());
    return entry;
}

// The callee's erased entry is found by the first call that gets here, and
// every thread finds the same one.
GenericCallee GenericDataMethodSlow(const TarvicMethodInfo* method, int32_t index)
{
    const TarvicRgctxData* data = KeptClassData(method);
    const TarvicMethodInfo* callee = data != nullptr ? data[index].method : nullptr;
    if (callee == nullptr)
        vm::Exception::Raise(vm::Exception::GetMaximumNestedGenericsException());
    TarvicMethodPointer entry = vm::LoadPublished(data[index + 1].entry);
    if (entry == nullptr)
    {
        entry = vm::MetadataCache::GetObjectEntry(callee);
        vm::Publish(const_cast<TarvicRgctxData*>(data)[index + 1].entry, entry);
    }
    return {callee, entry};
}
} // namespace tarvic::codegen
