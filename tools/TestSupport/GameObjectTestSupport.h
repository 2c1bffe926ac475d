#pragma once

#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// The pseudo-types and the classes every game-object test binary builds on:
// EditorExtension, GameObject, Component and Transform under their engine
// identifiers. A binary adds its own classes after these.
inline void RegisterGameObjectClassesForTests(ClassRegistry& registry)
{
    RegisterMessageParameterPseudoTypes(registry);
    RegisterTestClassAs<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", "", {}, true, &ProduceAbstractObject);
    RegisterTestClassAs<GameObject>(registry, ClassID::kGameObject, "GameObject", "",
                                    {&GameObject::InitializeClass, nullptr, &GameObject::CleanupClass});
    RegisterTestClassAs<Korva::Component>(registry, ClassID::kComponent, "Component", "Korva");
    RegisterTestClassAs<Transform>(registry, ClassID::kTransform, "Transform", "",
                                   {&Transform::InitializeClass, nullptr, &Transform::CleanupClass});
}

// Destroys the objects, their game objects told first. Nothing is sent while
// destroying, so once the game objects know, the order does not matter. An
// object may destroy what it owns (a text mesh its hidden mesh), so each is
// looked up again by its identifier before it goes.
template <class ObjectList> void DestroyTellingGameObjectsFirst(const ObjectList& objects)
{
    std::vector<InstanceID> ids;
    ids.reserve(objects.size());
    for (Object* object : objects)
    {
        ids.push_back(object->GetInstanceID());
        if (object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
            static_cast<GameObject*>(object)->WillDestroyGameObject();
    }
    for (InstanceID id : ids)
    {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
}
