// Stand-ins for the runtime operations the class model calls or the converted
// Mini program links against but that are not part of the runtime yet:
// internal calls and the current managed thread.

#include "libtarvic/vm/Tests/RuntimeStandIns.h"

#include <cstdlib>
#include <cstring>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "gc/GarbageCollector.h"

namespace tarvic::vm::testing
{
namespace
{
void* Keep(size_t size)
{
    void* block = std::calloc(1, size == 0 ? 1 : size);
    if (block == nullptr)
        std::abort();
    return block;
}
} // namespace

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
} // namespace tarvic::vm::testing

namespace tarvic::vm
{
using namespace testing;

void InternalCalls::Add(const char*, TarvicMethodPointer)
{
}

TarvicMethodPointer InternalCalls::Resolve(const char*)
{
    return nullptr;
}

TarvicThread* Thread::Current()
{
    thread_local TarvicThread* s_Thread = static_cast<TarvicThread*>(Keep(sizeof(TarvicThread)));
    return s_Thread;
}
} // namespace tarvic::vm
