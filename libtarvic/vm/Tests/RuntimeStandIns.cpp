// Stand-ins for the runtime operations the class model calls or the converted
// Mini program links against but that are not part of the runtime yet: type
// initialisers and constructors, the thread pool and reflection objects.

#include "libtarvic/vm/Tests/RuntimeStandIns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "gc/GarbageCollector.h"

namespace tarvic::vm::testing
{
std::string ToUtf8(const TarvicString* string)
{
    std::string text;
    for (int32_t i = 0; string != nullptr && i < string->length; ++i)
        text += char(string->chars[i]);
    return text;
}

std::string ExceptionMessage(const TarvicObject* exception)
{
    const TarvicString* message = nullptr;
    std::memcpy(&message, reinterpret_cast<const uint8_t*>(exception) + kExceptionMessageOffset, sizeof(message));
    return ToUtf8(message);
}
TarvicClass* MiniClass(const char* name)
{
    const TarvicAssemblyDefinition* assembly = Assembly::Load("Mini");
    TarvicClass* klass = assembly != nullptr ? Image::ClassFromName(Assembly::GetImage(assembly), "Mini", name) : nullptr;
    if (klass == nullptr)
    {
        std::fprintf(stderr, "the Mini program has no class Mini.%s\n", name);
        std::abort();
    }
    return klass;
}
} // namespace tarvic::vm::testing

namespace tarvic::vm
{
using namespace testing;

void Runtime::ClassInit(TarvicClass* klass)
{
    Class::Init(klass);
}

void Runtime::RaiseMissingAotCode(const TarvicMethodInfo*)
{
    throw TarvicExceptionWrapper{nullptr};
}

// Runs the class's own parameterless constructor, if it has code; what it
// raises is dropped.
void Runtime::ObjectInitNoException(TarvicObject* object)
{
    void* iterator = nullptr;
    while (const TarvicMethodInfo* method = Class::GetMethods(object->klass, &iterator))
    {
        if (std::strcmp(method->name, ".ctor") != 0 || method->parametersCount != 0 || method->invoker == nullptr ||
            method->methodPointer == nullptr)
            continue;
        try
        {
            method->invoker(method, object, nullptr);
        }
        catch (const TarvicExceptionWrapper&)
        {
        }
        return;
    }
}

TarvicObject* ThreadPool::BeginInvoke(TarvicObject*, void**, TarvicObject*, TarvicObject*)
{
    std::abort();
}

TarvicObject* ThreadPool::EndInvoke(TarvicObject*, void**)
{
    std::abort();
}

TarvicObject* Reflection::GetTypeObject(const TarvicType*)
{
    return nullptr;
}
} // namespace tarvic::vm
