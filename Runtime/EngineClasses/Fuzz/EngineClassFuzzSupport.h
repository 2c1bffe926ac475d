#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Tags/NamedObject.h"

class GameObject;
class Object;
struct ClassRecord;
struct ObjectTransferFunctions;

struct SerializedFileWriteLayout;
struct SerializedFileWriterSettings;

// What the engine-class fuzz entries and their seed writers share: the object
// model with the real engine classes, a read transfer for each of them, two
// classes of references between scene objects and assets, and the writing of
// live objects into serialized files.

constexpr int32_t kFuzzBehaviourClassID = 1310;
constexpr int32_t kFuzzAssetClassID = 1311;
constexpr int32_t kFuzzCurveAssetClassID = 1312;

// Behaviour's stored form in a class that can be made (Behaviour leaves
// entering its service to the concrete classes), naming an object of its scene
// and an asset.
class FuzzBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(FuzzBehaviour, Behaviour)

public:
    FuzzBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Asset, "m_Asset");
    }

    PPtr<Object> m_Target;
    PPtr<Object> m_Asset;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// An asset naming the next asset of a chain, which may lie in another file.
class FuzzAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(FuzzAsset, NamedObject)

public:
    FuzzAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Next, "m_Next");
    }

    int32_t m_Value = 0;
    PPtr<Object> m_Next;
};

// An asset holding an animation curve, so that the curve's stored form is read
// in every transfer kind.
class FuzzCurveAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(FuzzCurveAsset, NamedObject)

public:
    FuzzCurveAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Curve, "m_Curve");
    }

    AnimationCurve m_Curve;
};

// Once per process: the engine classes (with FuzzBehaviour), the transfers of
// the classes that do not register their own (Behaviour through FuzzBehaviour,
// the managers) and the default converters.
void StartEngineClassFuzzing();
void StopEngineClassFuzzing();

// Every class with read transfers that can be made, by class identifier.
const std::vector<const ClassRecord*>& FuzzedEngineClasses();

// An object made as code makes one (registered), reset to its defaults.
Object* MakeRegisteredObject(const ClassRecord& record);

// A game object with a transform of the given class (Transform or a subclass),
// made, woken and activated as code makes one.
GameObject* MakeFuzzGameObject(const char* name, const ClassRecord& transformClass);

// The object's stream write in the platform's byte order; false when its class
// has no write.
bool WriteObjectStreamBytes(Object& object, uint32_t transferFlags, std::vector<uint8_t>& out);

// One serialized file of live objects, written through their registered
// transfers with references as file identifiers: the objects by their path
// identifiers in file 0, the objects of `elsewhere` as the given (file, path)
// pairs, the files numbered from 1 in the order of externalPaths.
struct FuzzFileObject
{
    Object* object;
    int32_t fileID;
    int64_t pathID;
};
// The layout, when asked for, says where the written parts lie.
bool WriteFuzzFile(const SerializedFileWriterSettings& settings, const std::vector<FuzzFileObject>& objects,
                   const std::vector<FuzzFileObject>& elsewhere, const std::vector<std::string>& externalPaths, std::vector<uint8_t>& out,
                   SerializedFileWriteLayout* layout = nullptr);

// An object of the class as loading makes one: with an identifier, not
// registered, to be freed with DestructAndFreeObject. Null when it cannot be made.
Object* ProduceUnregisteredObject(const ClassRecord& record);

// The two selector bytes of an input: first stored references as file
// identifiers (bit 5), an older layout (bit 4) and the read (high 2 bits), then the class (modulo the
// class count), so that each of up to 256 classes is reachable.
enum EngineClassFuzzRead : uint8_t
{
    kEngineClassFuzzPlain = 0,
    kEngineClassFuzzSwapped = 1,
    kEngineClassFuzzConverting = 2, // through the class's own tree
    kEngineClassFuzzConvertingSwapped = 3,
};
constexpr uint8_t kEngineClassFuzzFileIdentifiers = 0x20;
// With a converting read: the stored tree is an older layout of the class
// where one is known (Texture2D's version 1), else the class's own.
constexpr uint8_t kEngineClassFuzzOlderLayout = 0x10;

constexpr size_t kEngineClassFuzzSelectorSize = 2;
// The class byte that reads a CubemapArray, which is not in the class list.
constexpr size_t kEngineClassFuzzCubemapArray = 0xFF;

inline std::vector<uint8_t> EngineClassFuzzSelector(size_t classIndex, EngineClassFuzzRead read)
{
    return {static_cast<uint8_t>(uint32_t(read) << 6), static_cast<uint8_t>(classIndex)};
}
