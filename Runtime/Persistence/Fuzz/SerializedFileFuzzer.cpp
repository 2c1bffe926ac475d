/*
 * Feeds arbitrary bytes to SerializedFile as a file in memory, reads up to 64 of its objects as
 * one test class and lists the producible ones. The same class also writes the seed corpus, so its
 * Transfer describes both the seeds and what the entry expects to read. The entry and the seed
 * maker each start the object model on first use through a shared flag, and the shutdown undoes
 * that start and clears the flag. Seeds cover the format versions from 2 to the current one in
 * both byte orders, with and without type trees where the version allows it, and add older forms
 * of the physics settings.
 */
#include "Runtime/Persistence/Fuzz/SerializedFileFuzzer.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Persistence/Fuzz/FuzzInput.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// The registration, the transfer functions and the written seeds all use this ID and must agree on
// it.
constexpr int32_t kFuzzClassID = 1200;

// Every object of a fuzzed file is read as this class: most stored forms, so
// that stored trees that differ from it drive the converting read.
class FuzzObject : public Object
{
    KORVA_DECLARE_OBJECT_CLASS(FuzzObject, Object)

public:
    FuzzObject(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

    // One function serves for reading, writing and building the type tree. The order and the names
    // of the fields are the stored layout, so a change here changes the seeds as well.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        // The bool takes a single byte, so the stream is aligned again before the integer that
        // follows.
        transfer.Align();
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Names, "m_Names");
        transfer.Transfer(m_Table, "m_Table");
        transfer.Transfer(m_Reference, "m_Reference");
        transfer.Transfer(m_Guid, "m_Guid");
        transfer.Transfer(m_Big, "m_Big");
    }

    // Derives the values from the seed, so that strings and arrays vary in length and are
    // sometimes empty. Seed 5 gives a count of 16, a scale of 1.25, the name aaaaa, no values and
    // two names.
    void Fill(int seed)
    {
        m_Enabled = seed % 2 == 0;
        m_Count = seed * 3 + 1;
        m_Scale = 0.25f * float(seed);
        m_Name = std::string(size_t(seed % 7), 'a');
        m_Values.assign(size_t(seed % 5), seed);
        m_Names.assign(size_t(seed % 3), "xyz");
        // Adds a key and keeps the earlier ones, so the table grows when the same object is filled
        // again with other seeds.
        m_Table[seed] = "entry";
        m_Guid.data[1] = uint32_t(seed);
        // The shift puts the value above the low 32 bits. Reading only the low half would give 0
        // for any of the seeds used.
        m_Big = int64_t(seed) << 33;
    }

    bool m_Enabled = false;
    int32_t m_Count = 0;
    float m_Scale = 0;
    std::string m_Name;
    std::vector<int32_t> m_Values;
    std::vector<std::string> m_Names;
    std::map<int32_t, std::string> m_Table;
    PPtr<Object> m_Reference;
    GUID m_Guid;
    int64_t m_Big = 0;
};

KORVA_IMPLEMENT_OBJECT_CLASS(FuzzObject)

// The 3D physics settings as each version stored them, with the older field
// names a file may carry (the settings class lives above this module, so the
// stored form is written out here).
struct PhysicsSettingsSeed
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    // The defaults describe version 3. The seeds below replace all four fields by position, so
    // their order matters.
    int32_t version = 3;
    const char* bounceName = "m_BounceThreshold";
    const char* iterationsName = "m_DefaultSolverIterations";
    const char* velocityName = "m_DefaultSolverVelocityIterations";
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The values are locals because this type is only written, never read back. They are the
        // same for each version, and only the version number and the field names differ.
        Vector3f gravity(0.0f, -9.81f, 0.0f);
        float bounce = 2.0f, sleep = 0.005f, offset = 0.01f;
        int32_t iterations = 6, velocityIterations = 1;
        bool hitTriggers = true, hitBackfaces = false, adaptive = false, pcm = true;
        std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounce, bounceName);
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(offset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, iterationsName);
        transfer.Transfer(velocityIterations, velocityName);
        transfer.Transfer(hitBackfaces, "m_QueriesHitBackfaces");
        // This name depends on the version alone and has no field of its own. Version 1 uses the
        // older one.
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Transfer(adaptive, "m_EnableAdaptiveForce");
        transfer.Transfer(pcm, "m_EnablePCM");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

void AddPhysicsSettingsSeeds(std::vector<std::vector<uint8_t>>& corpus)
{
    // Version 2 is a mixture: it has the newer name for the solver iterations but still an older
    // one for the velocity iterations. The spelling m_BounceTreshold is part of the stored form
    // and has to stay.
    const PhysicsSettingsSeed seeds[] = {
        {1, "m_BounceTreshold", "m_SolverIterationCount", "m_SolverVelocityIterationCount"},
        {2, "m_BounceThreshold", "m_DefaultSolverIterations", "m_SolverVelocityIterations"},
        {3, "m_BounceThreshold", "m_DefaultSolverIterations", "m_DefaultSolverVelocityIterations"},
    };
    // Taken by value because Transfer is not const, while the array is.
    for (PhysicsSettingsSeed seed : seeds)
    {
        TypeTree tree;
        BuildObjectTypeTree(seed, "PhysicsManager", tree);
        SerializedFileWriterSettings settings;
        SerializedFileWriter writer(settings);
        SerializedFileWriterType type;
        // The entry reads these objects as FuzzObject too, and the two share no field name, so the
        // stored tree differs from the expected one throughout.
        type.classID = 55;
        const uint32_t index = writer.AddType(type, &tree);
        std::vector<uint8_t> bytes;
        WriteObjectBytes(seed, bytes);
        writer.AddObject(1, index, bytes);
        std::vector<uint8_t> file;
        if (writer.Write(file))
            corpus.push_back(std::move(file));
    }
}

bool s_Started = false;

void StartOnce()
{
    // Both the entry and the seed maker call this, and the entry does so for each input.
    // Registering the classes must happen only once between two shutdowns.
    if (s_Started)
        return;
    s_Started = true;
    SilenceEngineConsole();
    InitCleanupRegistry::InitializeAll();
    ClassRegistry& registry = *GetClassRegistry();
    RegisterAllClasses(registry);
    // The test class is registered by hand after the engine's list and before the indices are
    // assigned, so that it is numbered as a child of Object.
    ClassRegistration registration;
    registration.record.base = &Object::GetClassRecordStatic();
    registration.record.factory = &ProduceObject<FuzzObject>;
    registration.record.className = "FuzzObject";
    registration.record.classID = kFuzzClassID;
    registration.record.size = sizeof(FuzzObject);
    registration.staticRecord = &FuzzObject::s_ClassRecord;
    registry.RegisterClass(registration);
    registry.AssignRuntimeTypeIndices();
    // These functions are found by class ID, and the shutdown removes them by the same ID.
    RegisterObjectTransferFunctions(kFuzzClassID, ObjectTransfersOf<FuzzObject>::Get());
    RegisterDefaultTypeConverters();
}
} // namespace

void ShutdownSerializedFileFuzzer()
{
    // Does nothing before a start or after an earlier shutdown, so it may be called more than
    // once.
    if (!s_Started)
        return;
    ClearTypeConverters();
    UnregisterObjectTransferFunctions(kFuzzClassID);
    InitCleanupRegistry::CleanupAll();
    RestoreEngineConsole();
    s_Started = false;
}

KORVA_FUZZ_CLEANUP(SerializedFileFuzzer)()
{
    ShutdownSerializedFileFuzzer();
}

KORVA_FUZZ_ENTRY(SerializedFileFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    // Declared before the file is opened because the source refers to these bytes. The file is
    // released at the end of the function, while they are still alive.
    FuzzInput input(data, size);
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    // Input with an unacceptable header goes straight to the release below, and no object is read
    // from it.
    if (file->Open(input.MakeSource(), nullptr, 0) == SerializedFileFormat::kHeaderOK)
    {
        const auto& objects = file->GetObjects();
        // The limit of 64 bounds the work for one input, however many objects its table lists.
        for (size_t i = 0; i < objects.size() && i < 64; ++i)
        {
            // Created as if on a loading thread, so the object is never registered for lookup by
            // identifier. That is why it is destructed and freed directly below.
            Object* object = ProduceObject<FuzzObject>(MemLabel::BaseObject, kCreateObjectFromNonMainThread);
            // The result is not looked at, since a failed read is an ordinary outcome for
            // arbitrary bytes.
            file->ReadObject(objects[i].pathID, 1, true, nullptr, nullptr, *object);
            DestructAndFreeObject(object);
        }
        dynamic_array<int64_t> producible(MemLabel::Serialization);
        file->ListProducibleObjects(producible);
    }
    file->Release();
    return 0;
}

std::vector<std::vector<uint8_t>> MakeSerializedFileSeedCorpus()
{
    // The class must be registered before an object of it can be made, and this may run before the
    // entry ever does.
    StartOnce();
    std::vector<std::vector<uint8_t>> corpus;
    FuzzObject* object = static_cast<FuzzObject*>(ProduceObject<FuzzObject>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
    TypeTree tree;
    // Built once for all the files, because the layout does not depend on the values filled in
    // later.
    BuildObjectTypeTree(*object, "FuzzObject", tree);
    for (uint32_t version = 2; version <= SerializedFileFormat::kCurrentVersion; ++version)
    {
        for (bool bigEndian : {false, true})
        {
            for (bool typeTrees : {true, false})
            {
                // Files older than this version have no way to say that the type trees are left
                // out, so that combination is skipped.
                if (!typeTrees && version < SerializedFileFormat::kVersionTypeTreeFlagAndHashes)
                    continue;
                SerializedFileWriterSettings settings;
                settings.version = version;
                settings.bigEndian = bigEndian;
                settings.typeTrees = typeTrees;
                SerializedFileWriter writer(settings);
                SerializedFileWriterType type;
                type.classID = kFuzzClassID;
                const uint32_t index = writer.AddType(type, &tree);
                for (int seed = 0; seed < 3; ++seed)
                {
                    // The version shifts the seed, so the contents differ between versions too:
                    // version 2 uses seeds 2 to 4 and version 3 uses 3 to 5.
                    object->Fill(seed + int(version));
                    std::vector<uint8_t> bytes;
                    WriteObjectBytes(*object, bytes);
                    // The identifiers are 1, 6 and 11, with gaps, so that they cannot be mistaken
                    // for positions in the table.
                    writer.AddObject(seed * 5 + 1, index, bytes);
                }
                // One script type and one external reference are added so that these tables are
                // not empty in the seeds.
                writer.AddScriptType(LocalSerializedObjectIdentifier{1, 12000});
                FileIdentifier reference;
                reference.pathName = "library/korva default resources";
                writer.AddExternalReference(reference);
                std::vector<uint8_t> file;
                if (writer.Write(file))
                    corpus.push_back(std::move(file));
            }
        }
    }
    // The one object served for all the files above, so it is freed only after the loops.
    DestructAndFreeObject(object);
    AddPhysicsSettingsSeeds(corpus);
    return corpus;
}
