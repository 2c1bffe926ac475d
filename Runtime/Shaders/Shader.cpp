#include "Runtime/Shaders/Shader.h"

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Shader)

Shader::Shader(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_ParsedForm(std::make_unique<SerializedShader>())
{
}

Shader::~Shader() = default;

void Shader::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Shader>::Get());
}

void Shader::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}
