#pragma once

#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/TransferFlags.h"

class ClassRegistry;

// Engine-shaped classes with references: each derives from the engine class it
// stands for, so the collection sorts it as that class.
namespace UnusedAssetsTests
{
class TestGameObject : public ObjectStandIns::GameObject
{
    KORVA_DECLARE_OBJECT_CLASS(TestGameObject, ObjectStandIns::GameObject)
public:
    TestGameObject(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::GameObject(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Component, "m_Component", kMetaFlagHierarchyReference);
    }
    std::vector<PPtr<Object>> m_Component;
};

class TestTransform : public ObjectStandIns::Transform
{
    KORVA_DECLARE_OBJECT_CLASS(TestTransform, ObjectStandIns::Transform)
public:
    TestTransform(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Transform(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaFlagHierarchyReference);
        transfer.Transfer(m_Children, "m_Children", kMetaFlagHierarchyReference);
        transfer.Transfer(m_Father, "m_Father");
    }
    PPtr<Object> m_GameObject;
    std::vector<PPtr<Object>> m_Children;
    PPtr<Object> m_Father;
};

// A renderer as the collection sees it: a component naming its materials. The
// renderer classes have real code above this layer, so it stands on Component.
class TestRenderer : public ObjectStandIns::Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(TestRenderer, ObjectStandIns::Korva::Component)
public:
    TestRenderer(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Korva::Component(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaFlagHierarchyReference);
        transfer.Transfer(m_Materials, "m_Materials");
    }
    PPtr<Object> m_GameObject;
    std::vector<PPtr<Object>> m_Materials;
};

class TestBehaviour : public ObjectStandIns::MonoBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(TestBehaviour, ObjectStandIns::MonoBehaviour)
public:
    TestBehaviour(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::MonoBehaviour(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaFlagHierarchyReference);
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Target, "m_Target");
    }
    PPtr<Object> m_GameObject;
    PPtr<Object> m_Script;
    PPtr<Object> m_Target;
};

// A material, a prefab, anything that names other assets.
class TestAsset : public ObjectStandIns::NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(TestAsset, ObjectStandIns::NamedObject)
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::NamedObject(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_References, "m_References"); }
    std::vector<PPtr<Object>> m_References;
};

// A texture that stores a reference, which the collection must not follow.
class TestTexture : public ObjectStandIns::Texture2D
{
    KORVA_DECLARE_OBJECT_CLASS(TestTexture, ObjectStandIns::Texture2D)
public:
    TestTexture(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::Texture2D(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Other, "m_Other"); }
    PPtr<Object> m_Other;
};

class TestManager : public ObjectStandIns::GlobalGameManager
{
    KORVA_DECLARE_OBJECT_CLASS(TestManager, ObjectStandIns::GlobalGameManager)
public:
    TestManager(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::GlobalGameManager(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Asset, "m_Asset"); }
    PPtr<Object> m_Asset;
};

// Registered as "AssetBundle" (142) when the engine does not register one yet.
class TestAssetBundle : public ObjectStandIns::NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(TestAssetBundle, ObjectStandIns::NamedObject)
public:
    TestAssetBundle(MemoryLabel label, ObjectCreationMode mode) : ObjectStandIns::NamedObject(label, mode) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Container, "m_Container"); }
    std::vector<PPtr<Object>> m_Container;
};

void RegisterUnusedAssetsTestClasses(ClassRegistry& registry);
// Whether TestAssetBundle is the registered class 142.
bool IsTestAssetBundleRegistered();
} // namespace UnusedAssetsTests
