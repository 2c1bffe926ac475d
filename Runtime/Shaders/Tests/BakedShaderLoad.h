#pragma once

// One shader of a baked shader file (the build's built-in bake, say) read
// into a new test object and awoken, as loading a data file would; null when
// the file lacks it. For the OpenGL ES tests that draw under a built-in pass.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Shaders/Shader.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/TransferTestSupport.h"

inline Shader* LoadBakedShaderForTest(const char* path, const char* name, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<BakedShaderRecord> records;
    if (!ReadBakedShaderFile(bytes, records, error))
        return nullptr;
    for (BakedShaderRecord& record : records)
    {
        if (record.m_ParsedForm.m_Name != name)
            continue;
        MemoryStream stream;
        stream.Write(record);
        Shader* shader = NewTestObject<Shader>();
        stream.Read(*shader);
        shader->GetDependencies().clear();
        shader->AwakeAfterLoadThreaded();
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        return shader;
    }
    error = std::string("no shader \"") + name + "\" in " + path;
    return nullptr;
}
