// Writes the script-asset entry's seed corpus: a text asset with bytes that
// need padding, script assets with and without a namespace, a scripting manager
// with scripts and assembly names, each in every read the entry makes, and a
// version-1 script for the legacy read.

#include <vector>

#include "Runtime/Mono/Fuzz/ScriptAssetFuzzSupport.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The static cast holds because the object is created from T's own class record.
template <class T> T* Make()
{
    return static_cast<T*>(CreateObjectFromClassRecord(&T::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Lays a seed out as the entry takes it apart: the selector in byte 0, the object's bytes from
// byte 1 on.
void AddSeed(SeedCorpus& seeds, uint8_t selector, const std::vector<uint8_t>& payload)
{
    SeedInput input(1, selector);
    input.insert(input.end(), payload.begin(), payload.end());
    seeds.push_back(input);
}

SeedCorpus MakeSeeds()
{
    StartScriptAssetFuzzing();
    TextAsset* text = Make<TextAsset>();
    text->SetName("notes");
    // The length is given because the text has a zero byte in its middle; measured as a C string
    // it would end after "ab" instead of holding five bytes.
    text->SetScript(EngineString("ab\0cd", 5));
    text->SetPathName("Assets/notes.bytes");
    MonoScript* plain = Make<MonoScript>();
    plain->Init("Mover", "", "Assembly-CSharp.dll", 0, Hash128(), false);
    MonoScript* nested = Make<MonoScript>();
    Hash128 hash;
    hash.u64[0] = 0x0123456789ABCDEFull;
    hash.u64[1] = 0xFEDCBA9876543210ull;
    nested->Init("Spawner", "Game.Units", "Assembly-CSharp.dll", -100, hash, true);
    MonoManager* manager = Make<MonoManager>();
    // The manager refers to the two scripts made above, so they must exist before it is filled and
    // while it is written.
    manager->GetScripts().insert(PPtr<MonoScript>(plain));
    manager->GetScripts().insert(PPtr<MonoScript>(nested));
    manager->SetAssemblyNames({"KorvaEngine.dll", "", "Assembly-CSharp.dll"});

    struct Source
    {
        Object* object;
        size_t classIndex;
    };
    // The index beside each object must be the one ScriptAssetFuzzClass maps to that object's
    // class, or the entry would read the bytes as another class.
    const Source sources[] = {{text, 0}, {plain, 1}, {nested, 1}, {manager, 2}};
    SeedCorpus seeds;
    for (const Source& source : sources)
    {
        std::vector<uint8_t> bytes;
        // An object that cannot be written adds no seed of any read.
        if (!WriteObjectThroughTransfers(*source.object, 0, bytes))
            continue;
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(source.object->GetClassRecord().classID);
        // The swap needs the tree to know where each value lies and how wide it is.
        TypeTree tree(MemLabel::TypeTree);
        functions->generateTypeTree(*source.object, tree, 0);
        // A copy is swapped, as the plain and converting seeds below still need the bytes in their
        // first order.
        std::vector<uint8_t> swapped = bytes;
        const bool canSwap = SwapObjectBytes(tree, swapped, true);
        AddSeed(seeds, ScriptAssetFuzzSelector(source.classIndex, kScriptAssetFuzzPlain), bytes);
        AddSeed(seeds, ScriptAssetFuzzSelector(source.classIndex, kScriptAssetFuzzConverting), bytes);
        if (canSwap)
        {
            AddSeed(seeds, ScriptAssetFuzzSelector(source.classIndex, kScriptAssetFuzzSwapped), swapped);
            // Bit 7 makes the entry pass the swap flag to its converting read. For the manager the
            // selector is 2 | (2 << 4) = 0x22, and 0xA2 with the bit set.
            AddSeed(seeds, ScriptAssetFuzzSelector(source.classIndex, kScriptAssetFuzzConverting) | 0x80, swapped);
        }
    }
    // These bytes follow LegacyStoredScript's field order, not that of MonoScript, so they go only
    // with the legacy read: class 1 and read 3 give the selector 0x31.
    for (const char* identifier : {"Korva Engine Special", "Game Scripts"})
    {
        LegacyStoredScript legacy;
        legacy.name = "Mover";
        legacy.className = "Mover";
        legacy.classNamespace = "Game";
        legacy.assemblyIdentifier = identifier;
        std::vector<uint8_t> bytes;
        if (WriteObjectBytes(legacy, bytes))
            AddSeed(seeds, ScriptAssetFuzzSelector(1, kScriptAssetFuzzConvertingLegacy), bytes);
    }
    // The objects stay alive until the process ends: the writer stops here.
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ScriptAssetSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
