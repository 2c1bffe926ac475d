#pragma once

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Transform/Transform.h"

// The transfers that loading reads game objects and transforms through, which
// their classes do not register themselves. Registers only what no one else
// registered, and takes back only that.
class GameObjectTransfers
{
public:
    void Register()
    {
        m_OwnGameObject = FindObjectTransferFunctions(ClassID::kGameObject) == nullptr;
        if (m_OwnGameObject)
            RegisterObjectTransferFunctions(ClassID::kGameObject, ObjectTransfersOf<GameObject>::Get());
        m_OwnTransform = FindObjectTransferFunctions(ClassID::kTransform) == nullptr;
        if (m_OwnTransform)
            RegisterObjectTransferFunctions(ClassID::kTransform, ObjectTransfersOf<Transform>::Get());
    }

    void Unregister()
    {
        if (m_OwnTransform)
            UnregisterObjectTransferFunctions(ClassID::kTransform);
        if (m_OwnGameObject)
            UnregisterObjectTransferFunctions(ClassID::kGameObject);
        m_OwnGameObject = m_OwnTransform = false;
    }

private:
    bool m_OwnGameObject = false;
    bool m_OwnTransform = false;
};
