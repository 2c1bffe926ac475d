/*
 * Turns Metal shader source into an entry-point function owned by a GpuProgramMetal, and packs
 * float constants into the types a shader stores. CreateGpuProgramMetal validates a blob and
 * passes its name and source to CreateFromQuenlarSource, while CreateFromSource takes the text
 * directly. Both set the stage and go through Compile, which gets a library from
 * CompileMetalLibrary and picks the function out of it in LoadEntryPoint. The library belongs to
 * the current autorelease pool; the function lives until it is replaced or the program is
 * destroyed. WriteConvertedConstants shares no state with the rest.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/HalfFloat.h"

namespace
{
// Truncation toward zero, saturated where the value does not fit (the C++
// conversion of such a float is undefined).
template <class Integer> Integer TruncateTo(float value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(static_cast<double>(value));
    // Compared as double because it holds both int32 limits exactly, while float would round
    // 2147483647 up to 2147483648. For int16, 70000.0 gives 32767, -1.9 gives -1, and infinities
    // end at the limits.
    if (truncated <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(truncated);
}
} // namespace

GpuProgramMetal::GpuProgramMetal()
{
    m_BackEndKind = 2;
}

GpuProgramMetal::~GpuProgramMetal()
{
    MTLRelease(function);
}

void GpuProgramMetal::SetFunction(MTLFunction* value)
{
    MTLAssign(function, value);
}

void GpuProgramMetal::CreateFromQuenlarSource(MTLDevice& device, const MetalClasses& classes, int32_t programType, const char* entryName,
                                              const char* source, size_t length)
{
    stage = programType == 23 ? 1 : 2;
    m_Stage = stage;
    // A failed build is recorded in the flag because this path returns nothing; CreateFromSource
    // reports it through its result instead.
    if (!Compile(device, classes, source, length, entryName))
        m_NotSupported = 1;
}

bool GpuProgramMetal::CreateFromSource(MTLDevice& device, const MetalClasses& classes, int32_t programStage, const char* source,
                                       size_t length, const char* entryName)
{
    stage = programStage == 1 ? 1 : 2;
    m_Stage = stage;
    return Compile(device, classes, source, length, entryName);
}

bool GpuProgramMetal::Compile(MTLDevice& device, const MetalClasses& classes, const char* source, size_t length, const char* entryName)
{
    MTLLibrary* library = CompileMetalLibrary(device, classes, source, length);
    // The null test must come first, since LoadEntryPoint dereferences the library. The library is
    // autoreleased, so it is not released here.
    return library != nullptr && LoadEntryPoint(library, entryName);
}

bool GpuProgramMetal::LoadEntryPoint(MTLLibrary* library, const char* entryName)
{
    // Returns a reference this method owns, or nil when the library has no function of that name.
    MTLFunction* found = library->newFunctionWithName(entryName);
    SetFunction(found);
    // Drops the local reference once SetFunction has stored the function, leaving the program's
    // own, which the destructor releases. A missing name stores null, so a reload that fails does
    // not keep the earlier function.
    MTLRelease(found);
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", entryName);
    return function != nullptr;
}

GpuProgramMetal* CreateGpuProgramMetal(MTLDevice& device, const MetalClasses& classes, int32_t programType, const uint8_t* blob,
                                       size_t size)
{
    // The caller owns the result. The early returns below hand it back with a null function and
    // stage 0.
    auto* program = new GpuProgramMetal();
    if (blob == nullptr || size < 4)
        return program;
    uint32_t sourceOffset;
    // Copied rather than read through a cast pointer, as the blob need not be aligned for a 32-bit
    // load.
    std::memcpy(&sourceOffset, blob, 4);
    // The entry name is read only inside [4, S).
    if (sourceOffset < 5 || sourceOffset >= size || std::memchr(blob + 4, 0, sourceOffset - 4) == nullptr)
        return program;
    // With S = 9, the name "main" fills bytes 4 to 7, its NUL is byte 8 and the source starts at
    // 9; a 100-byte blob then has 91 bytes of source. The source needs no NUL because its length
    // is passed on.
    const char* entryName = reinterpret_cast<const char*>(blob + 4);
    program->CreateFromQuenlarSource(device, classes, programType, entryName, reinterpret_cast<const char*>(blob + sourceOffset),
                                     size - sourceOffset);
    return program;
}

MTLLibrary* CompileMetalLibrary(MTLDevice& device, const MetalClasses& classes, const char* source, size_t length)
{
    auto* options = static_cast<MTLCompileOptions*>(classes.compileOptions->New());
    options->fastMathEnabled = true;
    // The source as an ASCII string object: up to its length (the platform's
    // string ends at a zero byte too).
    const std::string text(source, length);
    NSError* error = nullptr;
    MTLLibrary* library = device.newLibraryWithSource_options_error(text.c_str(), options, &error);
    options->release();
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        PrintConsole("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(), error->localizedFailureReason().c_str());
        PrintConsoleLines(text.c_str(), -1);
    }
    // A method named new... returns an owned reference; autorelease gives it to the pool, so a
    // caller that keeps the library past the pool's end must retain it.
    if (library != nullptr)
        library->autorelease();
    return library;
}

void WriteConvertedConstants(uint8_t* destination, int32_t type, int32_t offset, const float* values, int32_t count)
{
    uint8_t* out = destination + offset;
    if (count <= 0)
        return;
    // Converted only after the check above, since a negative count would become a huge size. The
    // count is in values and the offset in bytes: three halves fill 6 bytes.
    const size_t n = static_cast<size_t>(count);
    switch (type)
    {
    case 0:
        std::memcpy(out, values, 4 * n);
        return;
    case 2:
        // One byte per value. Negative zero compares equal to 0 and gives 0, while NaN compares
        // unequal and gives 1.
        for (size_t i = 0; i < n; ++i)
            out[i] = values[i] != 0.0f ? 1 : 0;
        return;
    case 3:
        for (size_t i = 0; i < n; ++i)
        {
            const uint16_t half = FloatToHalfFast(values[i]);
            // Stored through memcpy because destination + offset may be unaligned for the type;
            // the short and int cases do the same.
            std::memcpy(out + 2 * i, &half, 2);
        }
        return;
    case 4:
        for (size_t i = 0; i < n; ++i)
        {
            const int16_t value = TruncateTo<int16_t>(values[i]);
            std::memcpy(out + 2 * i, &value, 2);
        }
        return;
    default:
        for (size_t i = 0; i < n; ++i)
        {
            const int32_t value = TruncateTo<int32_t>(values[i]);
            std::memcpy(out + 4 * i, &value, 4);
        }
        return;
    }
}
