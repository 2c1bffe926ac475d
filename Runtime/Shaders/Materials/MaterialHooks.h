#pragma once

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

// What materials answer for shader assets and for the shader services:
// material data re-pointed at the error shader when its shader goes, and the
// world teardown's clear of every live material's properties (the clear
// shader and the frame-end clean-up stay the shader assets'). Installed by
// RegisterMaterialsModule; main thread.
class MaterialShaderAssetHooks : public ShaderAssetHooks
{
public:
    void ReplaceShaderInMaterials(Shader* shader) override;
};
ShaderAssetHooks& GetMaterialShaderAssetHooks();

class MaterialShaderServices : public ShaderAssetServices
{
public:
    void ClearAllMaterialProperties() override;
};
ShaderServices& GetMaterialShaderServices();
