#pragma once

#include <cstddef>
#include <cstdint>

class GpuProgramParameters;

// One compiled shader stage on a back end; back ends derive their programs and
// make them with plain new (the device deletes them).
class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const { return m_NotSupported == 0; }

    // The stage the program serves (set by the back end; -1 until then).
    int32_t m_Stage = -1;
    uint8_t m_NotSupported = 0;
    uint8_t m_Reserved = 0;
    // The back end's kind: 1 by default.
    int32_t m_BackEndKind = 1;
    // Attribute index per vertex channel; -1 where the program reads none.
    int32_t m_VertexInputs[8];
};

// What a back end fills while it makes a program: the parameters (made empty
// by CreateParameters) and one 32-bit value (made 0 by CreateExtraValue). The
// holder owns both until Destroy.
class GpuProgramCreationOutput
{
public:
    GpuProgramCreationOutput() = default;
    ~GpuProgramCreationOutput() { Destroy(); }
    GpuProgramCreationOutput(const GpuProgramCreationOutput&) = delete;
    GpuProgramCreationOutput& operator=(const GpuProgramCreationOutput&) = delete;

    GpuProgramParameters& CreateParameters();
    int32_t& CreateExtraValue();
    void Destroy();

    GpuProgramParameters* GetParameters() const { return m_Parameters; }
    int32_t* GetExtraValue() const { return m_ExtraValue; }

private:
    GpuProgramParameters* m_Parameters = nullptr;
    int32_t* m_ExtraValue = nullptr;
};

// The back ends' program makers; null where no back end is built, so those
// types give no program.
struct GpuProgramMakers
{
    using Maker = GpuProgram* (*)(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output);
    // Types 2 to 8 on the OpenGL ES device types (8, 11, 17).
    Maker glsl = nullptr;
    // Types 23 and 24 on the Metal device (16).
    Maker metal = nullptr;
};
void SetGpuProgramMakers(const GpuProgramMakers& makers);
const GpuProgramMakers& GetGpuProgramMakers();

// The device's program factory, by the real device's type. Unrecognised types
// (0 and above 25) log an error; every refusal gives null.
GpuProgram* CreateGpuProgramForType(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output);

// 0 when the main device can run programs of the type, 1 when not. The null
// device takes every type; 0 and types above 25 pass here and are refused by
// the factory. Main thread.
int32_t CheckGpuProgramType(int32_t programType);
