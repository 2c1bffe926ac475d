#include "Runtime/Text/TextMesh.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace TextRenderingPrivate
{
KORVA_IMPLEMENT_OBJECT_CLASS(TextMesh)

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255), m_RichText(true)
{
    TextMesh::ResetToDefaults();
}

TextMesh::~TextMesh() = default;

void TextMesh::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TextMesh>::Get());
}

void TextMesh::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void TextMesh::ResetToDefaults()
{
    Korva::Component::ResetToDefaults();
    m_OffsetZ = 0.0f;
    m_Alignment = 0;
    m_Anchor = 0;
    m_CharacterSize = 1.0f;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}
} // namespace TextRenderingPrivate
