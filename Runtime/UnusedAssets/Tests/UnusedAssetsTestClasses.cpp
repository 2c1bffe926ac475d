/*
 * Makes the test classes usable by the object system and by the collection. The macros supply the
 * class code that the header declares, and registration then gives each class an identifier, a
 * name and a reference walk made from its Transfer template. The asset bundle class is registered
 * only if its identifier is free, and the outcome is remembered so that tests can ask for it.
 */
#include "Runtime/UnusedAssets/Tests/UnusedAssetsTestClasses.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/UnusedAssets/ReferenceWalk.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestGameObject)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestTransform)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestRenderer)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestTexture)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestManager)
KORVA_IMPLEMENT_OBJECT_CLASS(UnusedAssetsTests::TestAssetBundle)

namespace UnusedAssetsTests
{
namespace
{
bool s_BundleRegistered = false;

template <class T> void Register(ClassRegistry& registry, int32_t classID, const char* name)
{
    // Class and walk share one identifier, because the walk is looked up by the identifier in an
    // object's class record.
    RegisterTestClassAs<T>(registry, classID, name);
    RegisterReferenceWalk(classID, ReferenceWalkOf<T>::Get());
}
} // namespace

void RegisterUnusedAssetsTestClasses(ClassRegistry& registry)
{
    // The identifiers must differ: a second walk registered under the same one would replace the
    // first.
    Register<TestGameObject>(registry, 420, "UnusedAssetsTestGameObject");
    Register<TestTransform>(registry, 421, "UnusedAssetsTestTransform");
    Register<TestRenderer>(registry, 422, "UnusedAssetsTestRenderer");
    Register<TestBehaviour>(registry, 423, "UnusedAssetsTestBehaviour");
    Register<TestAsset>(registry, 424, "UnusedAssetsTestAsset");
    Register<TestTexture>(registry, 425, "UnusedAssetsTestTexture");
    Register<TestManager>(registry, 426, "UnusedAssetsTestManager");
    if (registry.FindClassByClassID(ClassID::kAssetBundle) == nullptr)
    {
        Register<TestAssetBundle>(registry, ClassID::kAssetBundle, "AssetBundle");
        s_BundleRegistered = true;
    }
}

bool IsTestAssetBundleRegistered()
{
    return s_BundleRegistered;
}
} // namespace UnusedAssetsTests
