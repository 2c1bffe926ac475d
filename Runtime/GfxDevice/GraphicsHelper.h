#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;

namespace GraphicsHelper
{
// Prepares the arguments of SetShadersThreadable for the six stages: each
// stage's GPU program and parameters, and its current values packed into the
// buffer (material sheet, then the extra source). The value pointers are
// taken after all stages are packed, as the buffer may move while it grows;
// the buffer must outlive the device call.
void SetShaders(dynamic_array<uint8_t>& values, GpuProgram* outPrograms[kShaderStageCount],
                const GpuProgramParameters* outParameters[kShaderStageCount], const uint8_t* outValues[kShaderStageCount],
                SubProgram* const subPrograms[kShaderStageCount], const ShaderPropertySheet* properties,
                const ShaderPropertySheet* extraValues);
} // namespace GraphicsHelper
