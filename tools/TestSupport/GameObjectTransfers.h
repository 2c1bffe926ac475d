#pragma once

#include "Runtime/GameObject/GameObject.h"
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
    static constexpr int32_t kGameObjectClassID = 1;
    static constexpr int32_t kTransformClassID = 4;

    void Register()
    {
        m_OwnGameObject = FindObjectTransferFunctions(kGameObjectClassID) == nullptr;
        if (m_OwnGameObject)
            RegisterObjectTransferFunctions(kGameObjectClassID, ObjectTransfersOf<GameObject>::Get());
        m_OwnTransform = FindObjectTransferFunctions(kTransformClassID) == nullptr;
        if (m_OwnTransform)
            RegisterObjectTransferFunctions(kTransformClassID, ObjectTransfersOf<Transform>::Get());
    }

    void Unregister()
    {
        if (m_OwnTransform)
            UnregisterObjectTransferFunctions(kTransformClassID);
        if (m_OwnGameObject)
            UnregisterObjectTransferFunctions(kGameObjectClassID);
        m_OwnGameObject = m_OwnTransform = false;
    }

private:
    bool m_OwnGameObject = false;
    bool m_OwnTransform = false;
};
