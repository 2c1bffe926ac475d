/*
 * Turns native method records into managed stack frame data from two sources. GetFrameInfo reads
 * the calling thread's live frames, which are ordered outermost first, so it indexes from the end.
 * GetTrace reads the array captured in an exception, which is ordered innermost first, so it
 * indexes from the front.
 */
#include "libtarvic/icalls/mscorlib/System.Diagnostics/StackFrame.h"

#include <cstring>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/StackTrace.h"

namespace tarvic::icalls::mscorlib::System::Diagnostics
{
namespace
{
// A null record or null class matches nothing, so it adds no frame to the discount.
bool IsClass(const TarvicMethodInfo* method, const TarvicClass* klass)
{
    return method != nullptr && klass != nullptr && method->klass == klass;
}
} // namespace

bool StackFrame::GetFrameInfo(int32_t skip, bool, System_Reflection_MethodBase** method, int32_t*, int32_t*, System_String**, int32_t*,
                              int32_t*)
{
    const vm::StackTrace::Frames& frames = vm::StackTrace::GetStackFrames();
    TarvicClass* frameClass = vm::g_CoreClasses.stackFrameClass;
    TarvicClass* traceClass = vm::g_CoreClasses.stackTraceClass;
    bool fromTrace = false;
    // Held in 64 bits so that a skip near the int32 limit cannot overflow as frames are added.
    int64_t adjusted = skip;
    for (const TarvicMethodInfo* frame : frames)
    {
        fromTrace = fromTrace || IsClass(frame, traceClass);
        if (IsClass(frame, frameClass) || IsClass(frame, traceClass))
            ++adjusted;
    }
    // Example: skip 2 with four frames, the last two of StackFrame, gives 2 + 2 - 2 = 2 and then
    // index 4 - 1 - 2 = 1, the frame just outside them. A StackTrace frame anywhere makes the
    // constant 4.
    adjusted += fromTrace ? -4 : -2;
    const int64_t count = int64_t(frames.size());
    if (adjusted < 0 || adjusted >= count)
        return false;
    const TarvicMethodInfo* found = frames[size_t(count - 1 - adjusted)];
    *method = detail::As<System_Reflection_MethodBase>(vm::Reflection::GetMethodObject(found, nullptr));
    return true;
}

TarvicArray* StackTrace::GetTrace(System_Exception* exceptionObject, int32_t skip, bool)
{
    TarvicObject* exception = detail::Obj(exceptionObject);
    TarvicClass* frameClass = vm::g_CoreClasses.stackFrameClass;
    TarvicArray* trace = nullptr;
    if (exception != nullptr)
        std::memcpy(&trace, reinterpret_cast<uint8_t*>(exception) + vm::kExceptionTraceOffset, sizeof trace);
    if (trace == nullptr)
        return vm::Array::New(frameClass, 0);

    const int64_t length = int64_t(vm::Array::GetLength(trace)) - skip;
    // A trace of 5 with skip 2 gives 3 frames, from entries 2 to 4. A skip at or past the end
    // gives none, and so does a negative one, which would index before the trace.
    const int32_t count = length > 0 && skip >= 0 ? int32_t(length) : 0;
    TarvicArray* result = vm::Array::New(frameClass, count);
    const TarvicFieldInfo* methodField = vm::Class::GetFieldFromName(frameClass, "methodBase");
    for (int32_t i = 0; i < count; ++i)
    {
        // Entries are method records, innermost first.
        const TarvicMethodInfo* entry = nullptr;
        std::memcpy(&entry, vm::Array::GetElementAddress(trace, sizeof entry, size_t(skip + i)), sizeof entry);
        TarvicObject* frame = vm::Object::New(frameClass);
        // A null entry still yields a frame, only without a method, so positions in the result
        // match the trace.
        if (methodField != nullptr && entry != nullptr)
            vm::Field::SetValue(frame, methodField, vm::Reflection::GetMethodObject(entry, nullptr));
        *reinterpret_cast<TarvicObject**>(vm::Array::GetElementAddress(result, sizeof(TarvicObject*), size_t(i))) = frame;
    }
    return result;
}
} // namespace tarvic::icalls::mscorlib::System::Diagnostics
