#include "Runtime/Loading/KorvaScene.h"

#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Transform/Transform.h"

KorvaScene::KorvaScene(const EngineString& path, const EngineString& sharedAssetsFileName, int32_t buildIndex)
    : m_Handle(NextInstanceID()), m_Path(path), m_Name(DeletePathNameExtension(GetLastPathNameComponent(path.c_str()).c_str())),
      m_SharedAssetsFileName(sharedAssetsFileName), m_BuildIndex(buildIndex)
{
}

KorvaScene::~KorvaScene() = default;

void KorvaScene::AddRootTransform(Transform& transform)
{
    if (TransformRootList::IsLinked(transform))
        return;
    m_Roots.PushFront(transform, this);
}

void KorvaScene::RemoveRootTransform(Transform& transform)
{
    if (TransformRootList::IsLinked(transform))
        TransformRootList::Remove(transform);
}

void KorvaScene::MoveRootsTo(KorvaScene& destination)
{
    if (&destination == this)
        return;
    while (Transform* root = m_Roots.GetFirst())
        destination.m_Roots.PushBack(*root, &destination);
}

void KorvaScene::DetachRoots()
{
    while (Transform* root = m_Roots.GetFirst())
        TransformRootList::Remove(*root);
}
