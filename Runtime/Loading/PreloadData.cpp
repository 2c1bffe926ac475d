/*
 * Registers the preload object's class and transfer functions, and turns its asset list into
 * instance identifiers for a caller that holds it only as an Object.
 */
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(PreloadData)

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

PreloadData::~PreloadData() = default;

void PreloadData::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<PreloadData>::Get());
}

void PreloadData::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void PreloadData::QueryAssets(Object& preloadData, dynamic_array<InstanceID>& out)
{
    // The class check guards the downcast below. Identifiers are appended to out without clearing
    // it, and the loop filters none of them.
    if (!preloadData.IsDerivedFrom(PreloadData::GetClassRecordStatic()))
        return;
    for (const PPtr<Object>& asset : static_cast<PreloadData&>(preloadData).m_Assets)
        out.push_back(asset.GetInstanceID());
}
