#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"

class MTLDevice;
class MTLFunction;
class MTLLibrary;
struct MetalClasses;

// One Metal shader function built at run time from MSL source: the vertex
// (stage 1) or fragment (stage 2) stage of a pass. Holds a reference to its
// function only; the library goes once the function is taken. The label names
// the pipelines made from it. Back-end kind 2. The thread that owns the device.
class GpuProgramMetal : public GpuProgram
{
public:
    GpuProgramMetal();
    ~GpuProgramMetal() override;

    // Stage 1 for type 23, else 2; unsupported when building fails.
    void CreateFromQuenlarSource(MTLDevice& device, const MetalClasses& classes, int32_t programType, const char* entryName,
                                 const char* source, size_t length);
    // The same with the stage given; leaves the unsupported flag alone.
    bool CreateFromSource(MTLDevice& device, const MetalClasses& classes, int32_t stage, const char* source, size_t length,
                          const char* entryName);
    bool Compile(MTLDevice& device, const MetalClasses& classes, const char* source, size_t length, const char* entryName);
    bool LoadEntryPoint(MTLLibrary* library, const char* entryName);
    void SetFunction(MTLFunction* function);

    std::string label;
    MTLFunction* function = nullptr;
    int32_t stage = 0;
};

// A program from a type 23 or 24 blob: a 4-byte source offset S, the entry
// name from byte 4 ending in a NUL before S, the source from S to the end. A
// blob whose S is below 5, not below its size, or with no NUL before S builds
// nothing: no function, not marked unsupported. Always a new program.
GpuProgramMetal* CreateGpuProgramMetal(MTLDevice& device, const MetalClasses& classes, int32_t programType, const uint8_t* blob,
                                       size_t size);
// The library of the source (autoreleased) or nil; an error, also with a
// library (a warning), prints its description, failure reason and the source.
MTLLibrary* CompileMetalLibrary(MTLDevice& device, const MetalClasses& classes, const char* source, size_t length);
// Writes count values at destination + offset as the stored type: 0 float,
// 2 bool (not equal to 0), 3 half, 4 short, 1 and anything else int;
// integers truncate toward zero.
void WriteConvertedConstants(uint8_t* destination, int32_t type, int32_t offset, const float* values, int32_t count);
