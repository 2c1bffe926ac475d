#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include "Platform/Metal/MetalStates.h"

GpuProgramMetal::GpuProgramMetal()
{
    for (int32_t& attribute : channelAttributes)
        attribute = -1;
}

GpuProgramMetal::~GpuProgramMetal()
{
    MTLRelease(function);
}

void GpuProgramMetal::SetFunction(MTLFunction* value)
{
    MTLAssign(function, value);
}
