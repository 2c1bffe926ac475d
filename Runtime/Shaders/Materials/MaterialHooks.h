#pragma once

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

// What materials answer for shader assets and for the shader services:
// shaders found by name through the shader name map (none before the
// managers are loaded), material data re-pointed at the error shader when its
// shader goes, and the world teardown's clear of every live material's properties (the clear
// shader and the frame-end clean-up stay the shader assets'). Installed by
// RegisterMaterialsModule; main thread.
class MaterialShaderAssetHooks : public ShaderAssetHooks
{
public:
    Shader* FindShaderByName(const char* name) override;
    void ReplaceShaderInMaterials(Shader* shader) override;
};
ShaderAssetHooks& GetMaterialShaderAssetHooks();

class MaterialShaderServices : public ShaderAssetServices
{
public:
    void ClearAllMaterialProperties() override;
};
ShaderServices& GetMaterialShaderServices();
