#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Strings/EngineString.h"

class Shader;
class ShaderPropertySheet;
struct SerializedPass;
struct SerializedShader;
struct SerializedSubShader;

// The run-time form of a shader: sub-shaders (best first) of passes shared by
// reference count, the declared defaults, the fallback and the dependencies,
// and the summary that chooses a sub-shader per render path. Built, trimmed
// and destroyed on the main thread.
namespace Quenlar
{
// The render path bit of each light mode; 6 stands for none.
constexpr int32_t kRenderPathNone = 6;
int32_t RenderPathOfLightMode(int32_t lightMode);

class SubShader
{
public:
    SubShader() = default;
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // None when a use-pass lent nothing.
    static SubShader* CreateFromSerialized(const SerializedSubShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                           Shader* owner);
    // Shares the other's passes; the summary is left for the next PostLoad.
    static SubShader* CopyFrom(const SubShader& other);

    // Removes the passes the device cannot run (a failed pass takes its light
    // mode and render path with it); false when the sub-shader is unusable.
    bool RemoveUnsupportedPasses(const char* shaderName);
    void PostLoad(const Shader* shader);
    int32_t FindShadowCasterPass() const;
    void AppendPass(Pass* pass);

    dynamic_array<Pass*> m_Passes{MemLabel::DynamicArray};
    int32_t m_PassCount = 0;
    std::map<int32_t, int32_t> m_Tags;
    int32_t m_LOD = 0;
    uint32_t m_RenderPathMask = 0;
    bool m_HasForwardAdd = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddShadows = false;
    bool m_HasLitPass = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPass = -1;
    int32_t m_Queue = -1;
};

class ParsedShader
{
public:
    static constexpr int32_t kRenderPathCount = 6;

    ParsedShader() = default;
    ~ParsedShader();
    ParsedShader(const ParsedShader&) = delete;
    ParsedShader& operator=(const ParsedShader&) = delete;

    // Empties the dependency list first when the shader is not baked.
    static ParsedShader* CreateFromSerializedShader(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                                    Shader* owner);

    void RemoveUnsupportedSubShaders();
    void DeleteUnsupportedSubShaders();
    void PrepareStateCache(int32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    void PostLoad(const Shader* shader);
    int32_t GetSubShaderQueue(int32_t index) const;
    size_t GetSubShaderCount() const { return m_SubShaders.size(); }
    SubShader& GetSubShader(size_t index) const { return *m_SubShaders[index]; }
    SubShader* GetActiveSubShader() const;

    std::vector<SubShader*> m_SubShaders;
    std::vector<SubShader*> m_RemovedSubShaders;
    int32_t m_RenderPathSubShaders[kRenderPathCount] = {-1, -1, -1, -1, -1, -1};
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = 2000;
    int32_t m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    int32_t m_DisableBatching = 0;
    bool m_HasLitPass = false;
    dynamic_array<int32_t> m_StatePropertyIDs{MemLabel::DynamicArray};
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    EngineString m_Name;
    EngineString m_CustomEditorName;
    EngineString m_FallbackName;
    std::vector<std::pair<EngineString, EngineString>> m_Dependencies;

private:
    void ResolveFallback(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked);
    void ResolveDependencies(const SerializedShader& stored, std::vector<PPtr<Shader>>& dependencies, bool baked);
};

// A normal pass from its stored form (none for a deferred pass on a device
// without deferred shading), and a grab pass.
Pass* CreatePassFromSerialized(const SerializedPass& stored, Shader* owner);
Pass* CreateGrabPass(const SerializedPass& stored);
} // namespace Quenlar

// A queue name (any case) with an optional strtol-style offset.
bool ParseRenderQueue(const char* text, int32_t& value);
