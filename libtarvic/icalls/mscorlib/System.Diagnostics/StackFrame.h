#pragma once

// Stack frames of System.Diagnostics: the calling thread's managed frames and
// the frames of an exception's captured trace.

#include <cstdint>

struct TarvicArray;
struct System_Exception;
struct System_Reflection_MethodBase;
struct System_String;

namespace tarvic::icalls::mscorlib::System::Diagnostics
{
struct StackFrame
{
    // The method object of the frame skip positions in from the innermost
    // end (after discounting the frames of the stack-trace classes); false
    // when there is no such frame. Only the method is written.
    static bool GetFrameInfo(int32_t skip, bool needFileInfo, System_Reflection_MethodBase** method, int32_t* ilOffset,
                             int32_t* nativeOffset, System_String** file, int32_t* line, int32_t* column);
};

struct StackTrace
{
    // One new StackFrame per trace entry from skip on; empty without a trace.
    static TarvicArray* GetTrace(System_Exception* exception, int32_t skip, bool needFileInfo);
};
} // namespace tarvic::icalls::mscorlib::System::Diagnostics
