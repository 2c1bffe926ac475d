#include "Runtime/ErrorShader/ErrorShader.h"

#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Kept by identifier: once the shader is destroyed the cache no longer finds it
// and the next call asks the built-in resources again.
InstanceID s_ErrorShader = 0;
} // namespace

Shader* GetErrorShader()
{
    if (Object* cached = Object::IDToPointer(s_ErrorShader))
        return static_cast<Shader*>(cached);
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    if (builtins == nullptr)
        return nullptr;
    Object* shader = builtins->GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    s_ErrorShader = shader != nullptr ? shader->GetInstanceID() : 0;
    return static_cast<Shader*>(shader);
}

void ReleaseErrorShader()
{
    s_ErrorShader = 0;
}
