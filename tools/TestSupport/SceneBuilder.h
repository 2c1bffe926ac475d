#pragma once

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// A registered game object with a Transform, named and optionally parented and
// activated, as the engine's own creation path leaves one.
inline GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool activate = true)
{
    GameObject* gameObject = NewTestObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->SetName(name);
    Transform* transform = NewTestObject<Transform>();
    transform->ResetToDefaults();
    gameObject->AddComponentInternal(*transform);
    gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    if (parent != nullptr)
        transform->SetParent(&parent->GetTransform());
    if (activate)
        gameObject->Activate();
    return gameObject;
}

// Attaches a new component of the class and awakes it as code-made components are.
template <class T> T* AttachComponent(GameObject& gameObject)
{
    T* component = NewTestObject<T>();
    component->ResetToDefaults();
    gameObject.AddComponentInternal(*component);
    return component;
}
