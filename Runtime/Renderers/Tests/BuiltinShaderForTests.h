#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/TransferTestSupport.h"

// A built-in shader from the build's bake file, awake; null when the file does
// not read (its error goes to error when given) or lacks the shader. For tests
// and benchmarks.
inline Shader* LoadBuiltinShaderForTests(const char* bakeFile, const char* name, std::string* errorOut = nullptr)
{
    std::ifstream file(bakeFile, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<BakedShaderRecord> records;
    std::string error;
    if (!ReadBakedShaderFile(bytes, records, error))
    {
        if (errorOut != nullptr)
            *errorOut = error;
        return nullptr;
    }
    for (BakedShaderRecord& record : records)
    {
        if (record.m_ParsedForm.m_Name != name)
            continue;
        MemoryStream stream;
        stream.Write(record);
        auto* shader =
            static_cast<Shader*>(Object::AllocateAndAssignInstanceID(ProduceObject<Shader>(MemLabel::BaseObject, kCreateObjectDefault)));
        stream.Read(*shader);
        shader->GetDependencies().clear();
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    }
    return nullptr;
}
