/*
 * Chooses a maker for a shader program by its numeric type, and answers in advance whether the
 * current device can take that type. The types fall into GLSL, Metal and refused groups; the first
 * two also need a matching renderer, and GLSL types must be listed in the graphics caps. Makers
 * are installed through SetGpuProgramMakers and must be in place before a program is created.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
GpuProgramMakers s_GpuProgramMakers;

bool IsGLSLDeviceType(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 || renderer == kGfxRendererOpenGLES31;
}

bool IsListedGLSLType(int32_t programType)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr)
        return false;
    // The count is held to the capacity of the array, so a larger reported count cannot make the
    // loop read past its end.
    const int32_t count = std::min(caps->gles.supportedProgramTypeCount, kMaxSupportedProgramTypes);
    for (int32_t i = 0; i < count; ++i)
    {
        if (caps->gles.supportedProgramTypes[i] == programType)
            return true;
    }
    return false;
}

bool IsGLSLProgramType(int32_t programType)
{
    return programType >= 2 && programType <= 8;
}

bool IsMetalProgramType(int32_t programType)
{
    return programType == 23 || programType == 24;
}

// With the GLSL and Metal ranges these types cover 1 to 25 without overlap; any other number is
// unrecognised.
bool IsRefusedProgramType(int32_t programType)
{
    return programType == 1 || (programType >= 9 && programType <= 22) || programType == 25;
}
} // namespace

GpuProgram::GpuProgram()
{
    for (int32_t& input : m_VertexInputs)
        input = -1;
}

GpuProgram::~GpuProgram() = default;

GpuProgramParameters& GpuProgramCreationOutput::CreateParameters()
{
    // Made on first use, so later calls return the same object until Destroy.
    if (m_Parameters == nullptr)
        m_Parameters = KORVA_NEW(GpuProgramParameters, MemLabel::GfxDevice);
    return *m_Parameters;
}

int32_t& GpuProgramCreationOutput::CreateExtraValue()
{
    if (m_ExtraValue == nullptr)
        m_ExtraValue = KORVA_NEW(int32_t, MemLabel::GfxDevice, 0);
    return *m_ExtraValue;
}

void GpuProgramCreationOutput::Destroy()
{
    KORVA_DELETE(m_Parameters, MemLabel::GfxDevice);
    KORVA_DELETE(m_ExtraValue, MemLabel::GfxDevice);
    // The pointers are cleared so that a later Create call allocates anew and does not return
    // freed memory.
    m_Parameters = nullptr;
    m_ExtraValue = nullptr;
}

void SetGpuProgramMakers(const GpuProgramMakers& makers)
{
    s_GpuProgramMakers = makers;
}

const GpuProgramMakers& GetGpuProgramMakers()
{
    return s_GpuProgramMakers;
}

GpuProgram* CreateGpuProgramForType(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output)
{
    // Refused types return null without a message; only unrecognised ones reach the error below.
    if (IsRefusedProgramType(programType))
        return nullptr;
    // Without a device the renderer counts as null, which matches neither the GLSL nor the Metal
    // check, so both groups return null.
    const int32_t renderer = IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : kGfxRendererNull;
    if (IsGLSLProgramType(programType))
    {
        if (!IsGLSLDeviceType(renderer) || !IsListedGLSLType(programType) || s_GpuProgramMakers.glsl == nullptr)
            return nullptr;
        return s_GpuProgramMakers.glsl(programType, source, size, output);
    }
    if (IsMetalProgramType(programType))
    {
        if (renderer != kGfxRendererMetal || s_GpuProgramMakers.metal == nullptr)
            return nullptr;
        return s_GpuProgramMakers.metal(programType, source, size, output);
    }
    ErrorString(
        "GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Korva "
        "version.");
    return nullptr;
}

// Returns 0 when the type is acceptable and 1 when it is not. The makers are not consulted, so 0
// does not promise that CreateGpuProgramForType will return a program.
int32_t CheckGpuProgramType(int32_t programType)
{
    // Without a device no program can run.
    if (!IsGfxDevice())
        return 1;
    const int32_t renderer = GetGfxDevice().GetRenderer();
    // Tested before the type groups, so the null renderer accepts even types that are refused
    // elsewhere.
    if (renderer == kGfxRendererNull)
        return 0;
    if (IsRefusedProgramType(programType))
        return 1;
    if (IsGLSLProgramType(programType))
        return IsGLSLDeviceType(renderer) && IsListedGLSLType(programType) ? 0 : 1;
    if (IsMetalProgramType(programType))
        return renderer == kGfxRendererMetal ? 0 : 1;
    return 0;
}
