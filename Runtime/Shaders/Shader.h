#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Shaders/Serialized/SerializedShader.h"
#include "Runtime/Shaders/Serialized/ShaderProgramBlob.h"
#include "Runtime/Tags/NamedObject.h"

namespace Quenlar
{
class ParsedShader;
class Pass;
class Program;
class SubProgram;
} // namespace Quenlar
struct SerializedShaderState;
class ShaderPropertySheet;

// A shader asset (class 48). As read it holds its stored description, the
// running platform's decompressed program blob, the shaders it depends on and
// whether it was baked; awakened on the main thread it builds its run-time
// form from them once and frees them. A shader that cannot run uses the
// process-wide default parsed form (the error shader's). Read on the loading
// thread, built and used on the main one.
class Shader : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(Shader, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kShader;

    Shader(MemoryLabel label, ObjectCreationMode mode);
    ~Shader() override;

    // The class has no class callbacks: start-up registers its transfers.
    static void RegisterTransfers();
    static void UnregisterTransfers();

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void AwakeAfterLoadThreaded() override;
    // The shader name (the description's), not the object's own.
    const char* GetName() const override { return m_ShaderName.c_str(); }
    void SetName(const char* name) override;
    virtual const EngineString& GetShaderName() const { return m_ShaderName; }

    // The stored description; null once the run-time form is built.
    SerializedShader* GetParsedForm() { return m_ParsedForm.get(); }
    void ReleaseParsedForm() { m_ParsedForm.reset(); }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The run-time form: owned, the shared default, or null (no error shader
    // loaded yet, or while it is being built).
    Quenlar::ParsedShader* GetParsedShader() const { return m_Shader; }
    bool NeedsParse() const { return m_NeedsParse; }
    void EnsureParsed();
    void Parse();
    void PostLoad();
    void FindShadowCasterPass();
    // Null when the sub-shader has no shadow caster.
    Quenlar::Pass* GetShadowCasterPassToUse(int32_t subShaderIndex, int32_t& passIndex) const;
    Quenlar::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int32_t GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    int32_t FindSubShaderByTag(int32_t tag, int32_t value) const;
    int32_t GetActiveSubShaderIndex() const;
    bool IsSupported() const;
    // Drops what failed on the device (re-check) or the whole form (reset).
    void RecheckSubShaders();
    void ResetToDefaultParsedShader();
    // Forgets the run-time form without freeing it (the default form's release).
    void ResetToNull()
    {
        m_Shader = nullptr;
        m_OwnsShader = false;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
    }

    // The value of the tag in the active sub-shader, or in the first that has it.
    static int32_t GetTag(const Quenlar::ParsedShader* parsed, int32_t tag, bool activeOnly);
    static int32_t GetGlobalMaximumLOD();

    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // Frees the owned run-time form only.
    void DeleteOwnedParsedShader();

    Quenlar::ParsedShader* m_Shader = nullptr;
    bool m_OwnsShader = false;
    Quenlar::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    EngineString m_ShaderName;
    dynamic_array<uint8_t> m_ProgramBlob{MemLabel::DynamicArray};
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    std::unique_ptr<SerializedShader> m_ParsedForm;

    friend void SetDefaultParsedShaderFrom(Shader& errorShader);
};

// The process-wide form shaders that cannot run use; null until the error
// shader is loaded (GetErrorShader sets it from that shader's form).
Quenlar::ParsedShader* GetDefaultParsedShader();
void SetDefaultParsedShaderFrom(Shader& errorShader);
// Deletes the default form and clears it from the error shader (graphics
// shutdown).
void ReleaseDefaultParsedShader(Shader* errorShader);

// The shader of a fallback, dependency or use-pass name: with the baked flag
// only the list is searched (each listed shader built first), else the name
// lookup hook answers and the shader found joins the list.
Shader* FindDependencyShader(const char* name, std::vector<PPtr<Shader>>& dependencies, bool baked);

// Building a pass's parts from its stored form.
namespace Quenlar
{
class PassState;
}
void ConvertPassState(const SerializedShaderState& stored, Quenlar::PassState& state, dynamic_array<int32_t>& propertyIDs);
Quenlar::Program* CreatePassProgram(const SerializedProgram& stored, int32_t stage, int32_t gpuProgramID,
                                    dynamic_array<int32_t>& propertyIDs, Shader* shader);
Quenlar::SubProgram* CreateGpuSubProgram(const SerializedSubProgram& record, dynamic_array<int32_t>* propertyIDs, Shader* shader);
bool IsGpuProgramTypeSupported(int32_t programType);

// The end-of-frame queues of shaders whose programs failed on the device, and
// their clean-up (frame-loop slot 91).
void MarkShaderForReset(Shader* shader);
void MarkShaderForRecheck(Shader* shader);
void CleanupShadersAtFrameEnd();

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Until the description's name replaces it, the shader is named as stored.
    if constexpr (TransferFunction::kIsReading)
        m_ShaderName = NamedObject::GetName();
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // The dependency list holds the only references of a shader.
        KORVA_TRANSFER(m_Dependencies);
        return;
    }
    else
    {
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
        {
            if (m_ParsedForm == nullptr)
                m_ParsedForm = std::make_unique<SerializedShader>();
            transfer.Transfer(*m_ParsedForm, "m_ParsedForm");
        }
        else
        {
            // A released form is written as an empty one.
            SerializedShader empty;
            transfer.Transfer(m_ParsedForm != nullptr ? *m_ParsedForm : empty, "m_ParsedForm");
        }
        // The blob fields live only for the read; writes store them empty.
        ShaderBlobFields blob;
        blob.TransferFields(transfer);
        if constexpr (SerializedShaderDetail::kIsReadKind<TransferFunction>)
            LoadShaderProgramBlob(blob, m_ParsedForm->m_Name.c_str(), m_ProgramBlob);
        KORVA_TRANSFER(m_Dependencies);
        if constexpr (SerializedShaderDetail::kIsWriteKind<TransferFunction>)
        {
            bool baked = true;
            transfer.Transfer(baked, "m_ShaderIsBaked");
        }
        else
            KORVA_TRANSFER(m_ShaderIsBaked);
        transfer.Align();
    }
}
