#pragma once

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"

// What materials answer for shader assets and for the shader services:
// shaders found by name through the shader name map (none before the
// managers are loaded), material data re-pointed at the error shader when its
// shader goes, the managed shader and material calls (property ids, copies,
// floats, textures, keywords) and the world teardown's clear of every live
// material's properties (the clear shader and the frame-end clean-up stay the
// shader assets'). Installed by RegisterMaterialsModule; main thread.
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
    int32_t ShaderPropertyNameToID(ScriptingStringPtr name) override;
    Object* MaterialCreateCopy(Material& source, uint32_t hideFlags) override;
    void MaterialSetFloat(Material& material, int32_t propertyID, float value) override;
    bool MaterialHasProperty(Material& material, int32_t propertyID) override;
    Object* MaterialGetTexture(Material& material, int32_t propertyID) override;
    void MaterialEnableKeyword(Material& material, const EngineString& keyword) override;
    void MaterialDisableKeyword(Material& material, const EngineString& keyword) override;
    void ClearAllMaterialProperties() override;
};
ShaderServices& GetMaterialShaderServices();
