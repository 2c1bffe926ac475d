// Writes the engine-class entry's seed corpus: objects made as code makes them
// (a game object with a transform and a child, a rect transform, a behaviour,
// the tag manager, every manager), written by their own write transfers, in each
// read the entry knows.

#include <vector>

#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
Object* Make(const ClassRecord& record)
{
    return MakeRegisteredObject(record);
}

// Objects with content, by class; every other class with its defaults.
std::vector<Object*> MakeObjects()
{
    std::vector<Object*> objects;
    GameObject* root = MakeFuzzGameObject("Root", Transform::GetClassRecordStatic());
    GameObject* child = MakeFuzzGameObject("Child", Transform::GetClassRecordStatic());
    GameObject* panel = MakeFuzzGameObject("Panel", UI::RectTransform::GetClassRecordStatic());
    if (root == nullptr || child == nullptr || panel == nullptr)
        return objects;
    child->GetTransform().SetParent(&root->GetTransform(), Transform::kLocalPositionStays);
    root->GetTransform().SetLocalPosition(Vector3f(1.0f, -2.0f, 3.5f));
    root->GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    child->GetTransform().SetLocalPosition(Vector3f(0.0f, 4.0f, 0.0f));
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(panel->GetTransform());
    rect.SetAnchorMin(Vector2f(0.25f, 0.0f));
    rect.SetAnchorMax(Vector2f(0.75f, 1.0f));
    rect.SetSizeDelta(Vector2f(120.0f, 40.0f));
    rect.SetPivot(Vector2f(0.5f, 0.5f));
    Object* behaviour = Make(FuzzBehaviour::GetClassRecordStatic());
    if (behaviour != nullptr)
        root->AddComponentInternal(static_cast<Korva::Component&>(*behaviour));
    objects = {root, &root->GetTransform(), child, &child->GetTransform(), panel, &rect};
    if (behaviour != nullptr)
        objects.push_back(behaviour);
    return objects;
}

SeedCorpus MakeSeeds()
{
    StartEngineClassFuzzing();
    const std::vector<const ClassRecord*>& classes = FuzzedEngineClasses();
    std::vector<Object*> objects = MakeObjects();
    // One object of every class without content of its own.
    for (const ClassRecord* record : classes)
    {
        bool covered = false;
        for (Object* object : objects)
            covered = covered || &object->GetClassRecord() == record;
        if (!covered)
        {
            if (Object* object = Make(*record))
                objects.push_back(object);
        }
    }

    SeedCorpus seeds;
    for (Object* object : objects)
    {
        size_t index = 0;
        while (index < classes.size() && classes[index] != &object->GetClassRecord())
            ++index;
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(object->GetClassRecord().classID);
        // A class that stores no fields (the managers) has no write: its seeds are empty.
        std::vector<uint8_t> bytes;
        if (index == classes.size() || functions == nullptr ||
            (functions->streamWrite != nullptr && !WriteObjectStreamBytes(*object, 0, bytes)))
            continue;
        std::vector<uint8_t> swapped = bytes;
        bool canSwap = functions->generateTypeTree != nullptr;
        if (canSwap)
        {
            TypeTree tree(MemLabel::TypeTree);
            functions->generateTypeTree(*object, tree, 0);
            canSwap = SwapObjectBytes(tree, swapped, true);
        }
        for (EngineClassFuzzRead read :
             {kEngineClassFuzzPlain, kEngineClassFuzzSwapped, kEngineClassFuzzConverting, kEngineClassFuzzConvertingSwapped})
        {
            const bool swappedRead = read == kEngineClassFuzzSwapped || read == kEngineClassFuzzConvertingSwapped;
            if (swappedRead && !canSwap)
                continue;
            SeedInput input = EngineClassFuzzSelector(index, read);
            const std::vector<uint8_t>& payload = swappedRead ? swapped : bytes;
            input.insert(input.end(), payload.begin(), payload.end());
            seeds.push_back(input);
        }
    }
    // The objects stay alive until the process ends: the writer stops here.
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(EngineClassSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
