#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/GfxTestScene.h"
#include "tools/ShaderBake/MetalProgramRecord.h"

// The test scene's program maker for one Metal stage (type 23 vertex, 24
// fragment): the record of the MSL text's entry point, made on the device
// with its parameters and vertex inputs; null with the reason when the text
// cannot be read.
// The scene's texts run compiled (korva_metal_scene_programs).
void KorvaRegisterMsl_metal_scene();

inline GfxTestScene::ProgramMaker MetalStageProgramMaker(GfxDevice& device, int32_t type, const char* entry, std::string* failure)
{
    KorvaRegisterMsl_metal_scene();
    return [&device, type, entry, failure](const char* source, GpuProgramCreationOutput& output) -> GpuProgram*
    {
        MetalProgramRecord record;
        std::string error;
        if (!BuildMetalProgramRecord(source, entry, record, error))
        {
            if (failure != nullptr)
                *failure = std::string(entry) + ": " + error;
            return nullptr;
        }
        GpuProgram* program = device.CreateGpuProgram(type, reinterpret_cast<const char*>(record.blob.data()), record.blob.size(), output);
        if (program == nullptr)
            return nullptr;
        for (int32_t channel = 0; channel < 8; ++channel)
            program->m_VertexInputs[channel] = record.vertexInputs[channel];
        GpuProgramParameters& parameters = output.CreateParameters();
        parameters = record.parameters;
        parameters.ComputeValuesBufferSize();
        return program;
    };
}
