// The runtime generic data that generic code reads for the class it runs for.

#include "libtarvic/include/codegen/tarvic-codegen.h"
#include "libtarvic/include/vm/ClassRecords.h"

namespace tarvic::codegen
{
TarvicClass* GenericDataClassSlow(const TarvicMethodInfo* method, int32_t index)
{
    TarvicClass* klass = method->klass;
    if (!vm::HasClassFlag(klass, ClassFlag::Initialized)) [[unlikely]]
        vm::Class::Init(klass);
    const TarvicRgctxData* data = vm::LoadPublished(klass->rgctxData);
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
} // namespace tarvic::codegen
