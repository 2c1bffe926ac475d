#pragma once

// The render settings' test programs' shaders and materials: a shader baked
// from Tests/Fixtures (or the built-ins) by name, and a material of it, each
// kept in the owner list the test destroys (materials first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"

inline Shader* LoadOwnedTestShader(const char* file, const char* name, std::vector<Object*>& owned)
{
    std::string error;
    Shader* shader = LoadBakedShaderForTest(file, name, error);
    EXPECT_NE(shader, nullptr) << error;
    if (shader != nullptr)
        owned.push_back(shader);
    return shader;
}

inline Material* MakeOwnedTestMaterial(const char* file, const char* shaderName, std::vector<Object*>& owned)
{
    Shader* shader = LoadOwnedTestShader(file, shaderName, owned);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 0);
    owned.insert(owned.begin(), material);
    return material;
}
