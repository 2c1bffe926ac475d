/*
 * Holds the text asset's registration and its two overridable operations. The transfer functions
 * are entered under the class ID and removed by the same ID, so registration has to precede a
 * lookup such as the one in the type tree test.
 */
#include "Runtime/TextAsset/TextAsset.h"

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(TextAsset)

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

TextAsset::~TextAsset() = default;

void TextAsset::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TextAsset>::Get());
}

void TextAsset::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

bool TextAsset::SetScriptText(const EngineString& text, bool)
{
    m_Script = text;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // One shared empty name for the whole process.
    static const EngineString s_Empty;
    return s_Empty;
}
