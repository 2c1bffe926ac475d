#pragma once

// Shaders built from stored descriptions for the null device's tests: passes
// tagged with a light mode, each with a vertex and a fragment program the
// null device accepts, and a baked shader of such subshaders kept in the
// owner list the test destroys.
#include <initializer_list>
#include <utility>
#include <vector>

#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

inline SerializedPass StoredPass(const char* lightMode)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    pass.m_State.m_Name = lightMode;
    pass.m_State.m_Tags.tags[ShaderTagNameToID("LightMode")] = ShaderTagNameToID(lightMode);
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    for (int stage = 1; stage <= 2; ++stage)
    {
        SerializedSubProgram record;
        record.m_GpuProgramType = 5;
        pass.m_Programs[stage].m_SubPrograms.push_back(record);
    }
    return pass;
}

inline SerializedSubShader StoredSubShader(std::initializer_list<const char*> lightModes, const char* renderType = nullptr)
{
    SerializedSubShader subShader;
    for (const char* mode : lightModes)
        subShader.m_Passes.push_back(StoredPass(mode));
    if (renderType != nullptr)
        subShader.m_Tags.tags[ShaderTagNameToID("RenderType")] = ShaderTagNameToID(renderType);
    return subShader;
}

inline Shader* MakeStoredTestShader(const char* name, std::vector<SerializedSubShader> subShaders, std::vector<Object*>& owned)
{
    auto* shader =
        static_cast<Shader*>(CreateObjectFromClassRecord(&Shader::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    owned.push_back(shader);
    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = name;
    form.m_SubShaders = std::move(subShaders);
    shader->SetBaked(true);
    shader->AwakeAfterLoadThreaded();
    shader->AwakeAfterLoad(kDidLoadFromDisk);
    return shader;
}
