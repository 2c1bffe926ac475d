#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Behaviours/Behaviour.h"

class Object;
struct ClassRecord;
struct ObjectTransferFunctions;

// What the engine-class fuzz entry and its seed writer share: the object model
// with the real engine classes and a read transfer for each of them.

constexpr int32_t kFuzzBehaviourClassID = 1310;

// Behaviour's stored form in a class that can be made: Behaviour itself leaves
// entering its service to the concrete classes.
class FuzzBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(FuzzBehaviour, Behaviour)

public:
    FuzzBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
    }

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Once per process: the engine classes (with FuzzBehaviour), the transfers of
// the classes that do not register their own (Behaviour through FuzzBehaviour,
// TagManager, the managers) and the default converters.
void StartEngineClassFuzzing();
void StopEngineClassFuzzing();

// Every class with read transfers that can be made, by class identifier.
const std::vector<const ClassRecord*>& FuzzedEngineClasses();

// An object of the class as loading makes one: with an identifier, not
// registered, to be freed with DestructAndFreeObject. Null when it cannot be made.
Object* ProduceUnregisteredObject(const ClassRecord& record);

// The selector byte of an input: the class (low 5 bits, modulo the class count),
// stored references as file identifiers (bit 5) and the read (high 2 bits).
enum EngineClassFuzzRead : uint8_t
{
    kEngineClassFuzzPlain = 0,
    kEngineClassFuzzSwapped = 1,
    kEngineClassFuzzConverting = 2,         // through the class's own tree
    kEngineClassFuzzConvertingSwapped = 3,
};
constexpr uint8_t kEngineClassFuzzFileIdentifiers = 0x20;

inline uint8_t EngineClassFuzzSelector(size_t classIndex, EngineClassFuzzRead read)
{
    return static_cast<uint8_t>((classIndex & 0x1F) | (uint32_t(read) << 6));
}
