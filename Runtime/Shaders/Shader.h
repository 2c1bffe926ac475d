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

// A shader asset (class 48): its parsed description, the running platform's
// decompressed program blob, the shaders it depends on and whether it was
// baked. Until the runtime shader is built from them the asset keeps the
// record and the blob as read. Read on the loading thread, used on the main one.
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

    // Null once released.
    SerializedShader* GetParsedForm() { return m_ParsedForm.get(); }
    void ReleaseParsedForm() { m_ParsedForm.reset(); }
    const dynamic_array<uint8_t>& GetProgramBlob() const { return m_ProgramBlob; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }

    static const char* GetTypeString() { return "Shader"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    std::unique_ptr<SerializedShader> m_ParsedForm;
    dynamic_array<uint8_t> m_ProgramBlob{MemLabel::DynamicArray};
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
};

template <class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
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
