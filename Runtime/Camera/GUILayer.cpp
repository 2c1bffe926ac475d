#include "Runtime/Camera/GUILayer.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(GUILayer)

GUILayer::GUILayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

GUILayer::~GUILayer() = default;

void GUILayer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<GUILayer>::Get());
}

void GUILayer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}
