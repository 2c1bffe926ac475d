// The read transfers of every engine class that has them, fed hostile bytes:
// plain, byte-swapped, and converting through the class's own tree or an
// older layout's (plain and swapped). The selector bytes (EngineClassFuzzSupport.h) pick read and class;
// the object is made as loading makes it and destroyed unintegrated.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/Fuzz/AnimatorVersion2.h"
#include "Runtime/Audio/Fuzz/AudioSourceOlderForms.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/LightingSettings/Fuzz/LightingSettingsOlderForms.h"
#include "Runtime/EngineClasses/Fuzz/FuzzStreamRead.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Meshes/Fuzz/SpriteVersion1.h"
#include "Runtime/Textures/Fuzz/Texture2DVersion1.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
constexpr uint64_t kBlockSize = 256;
} // namespace

KORVA_FUZZ_ENTRY(EngineClassReadFuzzer)(const uint8_t* data, size_t size)
{
    // Only the first input pays for the start; later calls return on its flag.
    StartEngineClassFuzzing();
    const std::vector<const ClassRecord*>& classes = FuzzedEngineClasses();
    // The empty-list test also keeps the modulo below from dividing by zero. An input of just the
    // two selector bytes is accepted and reads an empty stream.
    if (size < kEngineClassFuzzSelectorSize || classes.empty())
        return 0;
    const uint8_t selector = data[0];
    // Wraps around the list: with 200 classes, byte 203 picks index 3.
    const ClassRecord* record = classes[data[1] % classes.size()];
    // Two bits give exactly the four reads. Selector 0xB0, binary 10110000, means a converting
    // read (2) with file identifiers (bit 5) and an older layout (bit 4).
    const EngineClassFuzzRead read = static_cast<EngineClassFuzzRead>(selector >> 6);
    uint32_t flags = (selector & kEngineClassFuzzFileIdentifiers) != 0 ? uint32_t(kTransferFileIdentifiers) : 0u;
    // Both swapped reads carry the flag. For the converting pair it is the only difference,
    // because they share one branch and one transfer type below.
    if (read == kEngineClassFuzzSwapped || read == kEngineClassFuzzConvertingSwapped)
        flags |= kTransferSwapEndianess;

    std::vector<uint8_t> bytes(data + kEngineClassFuzzSelectorSize, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);

    Object* object = nullptr;
    const ObjectTransferFunctions* functions = nullptr;
    // Tests the raw byte, not the wrapped index. This class is absent from the list, so its object
    // and functions are fetched directly instead of through the record.
    if (data[1] == kEngineClassFuzzCubemapArray)
    {
        object = ProduceObject<CubemapArray>(MemLabel::BaseObject, kCreateObjectFromNonMainThread);
        functions = &CubemapArray::GetTransferFunctions();
    }
    else
    {
        object = ProduceUnregisteredObject(*record);
        functions = FindObjectTransferFunctions(record->classID);
    }
    if (object == nullptr || functions == nullptr)
        return 0;
    switch (read)
    {
    case kEngineClassFuzzPlain:
        FuzzStreamRead<StreamReadTransfer>(*object, functions->streamRead, source, bytes.size(), flags);
        break;
    case kEngineClassFuzzSwapped:
        FuzzStreamRead<StreamReadSwappedTransfer>(*object, functions->streamReadSwapped, source, bytes.size(), flags);
        break;
    // Takes both converting reads, with the byte order already settled in flags.
    default:
    {
        // A class without a tree generator or a converting read has nothing to run here; the break
        // still leads to the freeing of the object.
        if (functions->generateTypeTree == nullptr || functions->convertingRead == nullptr)
            break;
        TypeTree tree(MemLabel::TypeTree);
        // The older-layout bit counts only for the classes named in this chain; others fall
        // through to their own tree. The low selector bits choose among several older forms: with
        // selector 0x93 the audio source gets form 2 (bit 0 set) and the quality settings form 4
        // (bits 0-1 give 3, plus 1).
        if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kTexture2D)
            MakeTexture2DVersion1Tree(tree);
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kAnimator)
            MakeAnimatorVersion2Tree({}, tree);
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kAudioSource)
            MakeAudioSourceOlderTree((selector & 1) != 0 ? 2 : 1, tree);
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kSprite)
            MakeSpriteVersion1Tree(tree);
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kRenderSettings)
        {
            // Bits 0-2 pick the form.
            OlderRenderSettings older = OlderRenderSettingsForm(selector & 7);
            BuildStoredFormTree(older, "RenderSettings", tree);
        }
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kQualitySettings)
            MakeQualitySettingsOlderTree((selector & 3) + 1, tree);
        else if ((selector & kEngineClassFuzzOlderLayout) != 0 && record->classID == ClassID::kLightmapSettings)
            MakeLightmapSettingsOlderTree(tree);
        else
            functions->generateTypeTree(*object, tree, 0);
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree, source, 0, bytes.size(), flags, MemLabel::BaseObject);
        // Done before the read, so a field that finds no counterpart in the stored tree starts
        // from its default and not from whatever the constructor left.
        object->ResetToDefaults();
        functions->convertingRead(*object, transfer);
        transfer.EndRead();
        break;
    }
    }
    // The object was never registered or woken, so it is destroyed directly, whichever read ran.
    DestructAndFreeObject(object);
    return 0;
}

KORVA_FUZZ_CLEANUP(EngineClassReadFuzzer)()
{
    // Undoes the start once, after the last input, not per input.
    StopEngineClassFuzzing();
}
