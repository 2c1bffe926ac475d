#include "Runtime/GfxDevice/GraphicsHelper.h"

#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

void GraphicsHelper::SetShaders(dynamic_array<uint8_t>& values, GpuProgram* outPrograms[kShaderStageCount],
                                const GpuProgramParameters* outParameters[kShaderStageCount], const uint8_t* outValues[kShaderStageCount],
                                SubProgram* const subPrograms[kShaderStageCount], const ShaderPropertySheet* properties,
                                const ShaderPropertySheet* extraValues)
{
    size_t starts[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        const SubProgram* sub = subPrograms[stage];
        if (sub == nullptr)
            continue;
        starts[stage] = values.size();
        if (sub->m_Parameters != nullptr)
            sub->m_Parameters->PrepareValues(properties, extraValues, values, 0, nullptr);
        outPrograms[stage] = sub->m_GpuProgram;
        outParameters[stage] = sub->m_Parameters;
    }
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (subPrograms[stage] != nullptr)
            outValues[stage] = values.data() + starts[stage];
    }
}
