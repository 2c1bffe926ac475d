#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

class Material;
class Object;
class Shader;
class ShaderPropertySheet;

// What the internal calls of the shader and material classes need of shader
// property names and of materials, until the shader and material module
// installs its own. The defaults stand for a player without materials: no
// property identifiers, no copies, no properties, no textures, nothing
// changed. Main thread.
class ShaderServices
{
public:
    virtual ~ShaderServices() = default;

    // The integer identifier of the property name, the same for the same name
    // for the whole process; -1 for a null reference.
    virtual int32_t ShaderPropertyNameToID(ScriptingStringPtr /*name*/) { return -1; }

    // A new registered material that copies the source's name, shader and
    // shared data, with the hide flags; null when none could be made.
    virtual Object* MaterialCreateCopy(Material& /*source*/, uint32_t /*hideFlags*/) { return nullptr; }
    // Sets the float in the saved properties and in the live property sheet.
    virtual void MaterialSetFloat(Material& /*material*/, int32_t /*propertyID*/, float /*value*/) {}
    // Whether the property sheet (built on demand) holds the property.
    virtual bool MaterialHasProperty(Material& /*material*/, int32_t /*propertyID*/) { return false; }
    // The texture assigned to the property, or null.
    virtual Object* MaterialGetTexture(Material& /*material*/, int32_t /*propertyID*/) { return nullptr; }
    // Set or clear the shader keyword; the material's shared data is unshared first.
    virtual void MaterialEnableKeyword(Material& /*material*/, const EngineString& /*keyword*/) {}
    virtual void MaterialDisableKeyword(Material& /*material*/, const EngineString& /*keyword*/) {}

    // ---- The built-in clear shader ----

    // "Internal-Clear.shader", loaded once and kept; null without it.
    virtual Shader* GetClearShader() { return nullptr; }
    // The number of passes of the shader's active sub-shader.
    virtual int32_t GetActiveSubShaderPassCount(Shader& /*shader*/) { return 0; }
    // Applies the pass with the sheet (telling the device first) and gives the
    // vertex channel description immediate drawing with it needs (its first
    // word the channel mask); null when nothing was applied.
    virtual const void* ApplyPass(Shader& /*shader*/, int32_t /*passIndex*/, const ShaderPropertySheet* /*properties*/) { return nullptr; }

    // ---- Frame loop, start-up and shutdown ----

    virtual void ShaderFrameCleanup() {}
    // The time vectors from the time manager (no time in the argument).
    virtual void SetGlobalShaderTime() {}
    virtual void PrepareAlwaysIncludedShaders() {}
    // Warms up the variants of a live shader variant collection.
    virtual void WarmUpShaderVariantCollection(Object& /*collection*/) {}
    virtual void ForgetGrabPassTextures() {}
    // Empties the live property sheet of every registered material.
    virtual void ClearAllMaterialProperties() {}
};

// The installed ShaderServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
ShaderServices& GetShaderServices();
void SetShaderServices(ShaderServices* services);
bool IsDefaultShaderServices();
