// The resource manager: its stored form and type tree, the path lookup that
// lower-cases only the query, the dependency records kept sorted after reads and
// remaps, and the two passes of dependency preloading.

#include "Runtime/Resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// References while writing: instance identifier n stands for path identifier n
// of the file itself.
class SameFileReferences : public IPersistentManager
{
public:
    // Because a reference is stored as file 0 with its own number, PPtr<Object>(5) comes back
    // after loading as a reference to the object at path 5 of the same file.
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        out.fileID = 0;
        out.pathID = instanceID;
    }
};

// Follows references without loading anything, recording the order.
class RecordingLoads : public IPersistentManager
{
public:
    // Returning null keeps the code under test from following a real object; identifiers asked for
    // twice are recorded twice, which the preloading test relies on.
    Object* ReadObjectForPPtr(int32_t instanceID) override
    {
        loads.push_back(instanceID);
        return nullptr;
    }
    std::vector<InstanceID> loads;
};

// Fetches the transfers by class identifier from the registry, so the tests use the registered
// entry points for type tree and remap.
const ObjectTransferFunctions& Transfers()
{
    return *FindObjectTransferFunctions(ResourceManager::kClassID);
}

// Keeps the dependencies in the order given; the expected bytes and the expected load order both
// depend on that.
ResourceManager_Dependency Dependency(InstanceID object, std::vector<InstanceID> dependencies)
{
    ResourceManager_Dependency record;
    record.m_Object = PPtr<Object>(object);
    for (InstanceID dependency : dependencies)
        record.m_Dependencies.push_back(PPtr<Object>(dependency));
    return record;
}

// Keeps two managers apart: m_Stored is filled by hand and never registered, while the one
// returned by WriteAndLoad has gone through a file and the persistent manager.
class ResourceManagerTest : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        m_Stored = MakeUnregistered<ResourceManager>();
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        Release(m_Stored);
        PlayerDataFolderFixture::TearDown();
    }

    // The manager written into "resources.assets" at 1 with shaders at 2 to 6
    // (stored references name those path identifiers), then loaded back.
    ResourceManager* WriteAndLoad()
    {
        // Each test fills m_Stored first, because its state at the time of this call is what goes
        // into the file.
        SerializedFileWriter writer;
        {
            SameFileReferences references;
            SetIPersistentManager(&references);
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(WriteObjectThroughTransfers(*m_Stored, kTransferFileIdentifiers, bytes));
            TypeTree tree;
            Transfers().generateTypeTree(*m_Stored, tree, kTransferFileIdentifiers);
            // The regular manager has to be back before the load below, which resolves real
            // identifiers rather than echoing numbers.
            SetIPersistentManager(GetPersistentManagerPtr());
            SerializedFileWriterType type;
            type.classID = ResourceManager::kClassID;
            writer.AddObject(1, writer.AddType(type, &tree), bytes);
        }
        Shader* shader = MakeUnregistered<Shader>();
        std::vector<uint8_t> shaderBytes;
        EXPECT_TRUE(WriteObjectBytes(*shader, shaderBytes, kTransferFileIdentifiers));
        TypeTree shaderTree;
        BuildObjectTypeTree(*shader, "Shader", shaderTree, kTransferFileIdentifiers);
        Release(shader);
        SerializedFileWriterType shaderType;
        shaderType.classID = Shader::kClassID;
        // One type entry serves all five shaders, and they also share one byte buffer, since only
        // their identities matter to the tests.
        const uint32_t shaderTypeIndex = writer.AddType(shaderType, &shaderTree);
        for (int64_t pathID = 2; pathID <= 6; ++pathID)
            writer.AddObject(pathID, shaderTypeIndex, shaderBytes);
        std::vector<uint8_t> file;
        EXPECT_TRUE(writer.Write(file) && WriteSerializedFileToDisk(PathOf("resources.assets").c_str(), file));
        // Dereferencing the identifier is what triggers the read, so any work the manager does
        // after reading has run by the time this returns.
        Object* loaded = DereferenceInstanceID(m_Manager->InstanceIDFromPathAndLocalID("resources.assets", 1));
        // A failed load and an object of another class both end as null, so callers assert on the
        // result before using it.
        return loaded != nullptr && loaded->IsDerivedFrom(ResourceManager::GetClassRecordStatic()) ? static_cast<ResourceManager*>(loaded)
                                                                                                   : nullptr;
    }

    // Expected values go through this mapping because a loaded reference holds the instance
    // identifier that the manager assigned, not the path identifier from the file.
    InstanceID Loaded(int64_t pathID) { return m_Manager->InstanceIDFromPathAndLocalID("resources.assets", pathID); }

    ResourceManager* m_Stored = nullptr;
};

// Lists the keys in iteration order with duplicates included, so one comparison checks both the
// sorting and the multiplicity.
std::vector<std::string> Keys(const ResourceManager::Container& container)
{
    std::vector<std::string> keys;
    for (const auto& entry : container)
        keys.emplace_back(entry.first.c_str());
    return keys;
}
} // namespace

TEST_F(ResourceManagerTest, TheTypeTreeAndTheStoredLayoutAreTheDocumentedOnes)
{
    m_Stored->m_Container.emplace("ab", PPtr<Object>(5));
    m_Stored->m_DependentAssets.push_back(Dependency(5, {6, 7}));
    TypeTree tree;
    Transfers().generateTypeTree(*m_Stored, tree, kTransferFileIdentifiers);
    // Each node becomes one line indented by its level, so a changed name, type, order or nesting
    // shows up as a text difference.
    std::string shape;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        shape += std::string(node.GetNode().m_Level, ' ') + node.Type() + " " + node.Name() + "\n";
    }
    EXPECT_EQ(shape, "ResourceManager Base\n"
                     " map m_Container\n"
                     "  Array Array\n"
                     "   int size\n"
                     "   pair data\n"
                     "    string first\n"
                     "     Array Array\n"
                     "      int size\n"
                     "      char data\n"
                     "    PPtr<Object> second\n"
                     "     int m_FileID\n"
                     "     SInt64 m_PathID\n"
                     " vector m_DependentAssets\n"
                     "  Array Array\n"
                     "   int size\n"
                     "   ResourceManager_Dependency data\n"
                     "    PPtr<Object> m_Object\n"
                     "     int m_FileID\n"
                     "     SInt64 m_PathID\n"
                     "    vector m_Dependencies\n"
                     "     Array Array\n"
                     "      int size\n"
                     "      PPtr<Object> data\n"
                     "       int m_FileID\n"
                     "       SInt64 m_PathID\n");

    SameFileReferences references;
    SetIPersistentManager(&references);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectThroughTransfers(*m_Stored, kTransferFileIdentifiers, bytes));
    SetIPersistentManager(GetPersistentManagerPtr());
    // Count, key length, "ab" padded to 4, (file 0, path 5); count, (0, 5), count, (0, 6), (0, 7).
    const uint8_t expected[] = {1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0,
                                0, 0, 0, 0, 0, 0, 2, 0, 0,   0,   0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0};
    // The 68 bytes split into 24 for the map (count 4, key 4 + 4, reference 4 + 8) and 44 for the
    // records (count 4, object 12, count 4, two references of 12).
    EXPECT_EQ(bytes, std::vector<uint8_t>(expected, expected + sizeof(expected)));
}

TEST_F(ResourceManagerTest, LookupsLowerCaseOnlyTheQueryAndKeepEqualKeysInReadOrder)
{
    // Multimap insertion here keeps equal keys in this order, as the file stores them.
    m_Stored->m_Container.emplace("shaders/outline", PPtr<Object>(3));
    // The capital letters make this key unreachable: a query is lower-cased before the comparison,
    // the stored key is not.
    m_Stored->m_Container.emplace("Shaders/Upper", PPtr<Object>(4));
    m_Stored->m_Container.emplace("shaders/outline", PPtr<Object>(2));
    m_Stored->m_Container.emplace("shaders/outlines", PPtr<Object>(5));
    // These bytes are UTF-8 for a word that begins and ends with an accented letter, there to show
    // how the lookup treats bytes outside ASCII.
    m_Stored->m_Container.emplace("\xc3\xa9t\xc3\xa9", PPtr<Object>(6));
    ResourceManager* loaded = WriteAndLoad();
    ASSERT_NE(loaded, nullptr);
    // 'S' (0x53) sorts before 's' (0x73), and the key starting with 0xc3 comes last, which holds
    // only if bytes are compared as unsigned values.
    EXPECT_EQ(Keys(loaded->m_Container),
              (std::vector<std::string>{"Shaders/Upper", "shaders/outline", "shaders/outline", "shaders/outlines", "\xc3\xa9t\xc3\xa9"}))
        << "byte-wise order, a prefix first";

    struct Case
    {
        const char* query;
        std::vector<int64_t> found;
    };
    // Expected path identifiers are listed in insertion order: both outline queries give 3 before
    // 2. "shaders/outlin" shows that a prefix does not match. Of the last two queries, the one
    // with an upper-case accented letter finds nothing, while the one with an ASCII 'T' finds 6,
    // so only ASCII letters are folded.
    const Case cases[] = {
        {"Shaders/OUTLINE", {3, 2}}, {"shaders/outline", {3, 2}}, {"Shaders/Upper", {}},      {"shaders/upper", {}},
        {"shaders/outlin", {}},      {"\xc3\x89t\xc3\xa9", {}},   {"\xc3\xa9T\xc3\xa9", {6}},
    };
    for (const Case& c : cases)
    {
        std::vector<InstanceID> found;
        // The pair of iterators is unpacked into copies, so the loop can advance one of them up to
        // the end of the equal keys.
        for (auto [it, end] = loaded->GetPathRange(c.query); it != end; ++it)
            found.push_back(it->second.GetInstanceID());
        std::vector<InstanceID> expected;
        for (int64_t pathID : c.found)
            expected.push_back(Loaded(pathID));
        EXPECT_EQ(found, expected) << c.query;
    }
}

TEST_F(ResourceManagerTest, DependencyRecordsAreSortedAfterReadingAndAfterRemapping)
{
    // The objects are pushed out of order, and each record names its own object as second
    // dependency, so a sort that moved m_Object without its list would be noticed.
    for (InstanceID object : {5, 2, 4, 3})
        m_Stored->m_DependentAssets.push_back(Dependency(object, {6, object}));
    ResourceManager* loaded = WriteAndLoad();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_DependentAssets.size(), 4u);
    for (size_t i = 1; i < loaded->m_DependentAssets.size(); ++i)
        EXPECT_LT(loaded->m_DependentAssets[i - 1].m_Object.GetInstanceID(), loaded->m_DependentAssets[i].m_Object.GetInstanceID());
    // Comparing one record is enough to link object and list: after sorting, the first record must
    // still carry its own object at index 1.
    EXPECT_EQ(loaded->m_DependentAssets[0].m_Dependencies[1], loaded->m_DependentAssets[0].m_Object) << "records move whole";

    // A remap that reverses the order of the identifiers.
    class Negate : public GenerateIDFunctor
    {
    public:
        // Negation maps different identifiers to different ones and turns ascending order into
        // descending, so the records pass the next check only if they are sorted again.
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return -instanceID; }
    } negate;
    PPtrRemapTransfer remap;
    remap.SetFlagsAndFunctor(0, &negate, true);
    // The remap works on the loaded manager in place, so the checks that follow read the same
    // records with new identifiers.
    Transfers().remapPPtrs(*loaded, remap);
    for (size_t i = 1; i < loaded->m_DependentAssets.size(); ++i)
        EXPECT_LT(loaded->m_DependentAssets[i - 1].m_Object.GetInstanceID(), loaded->m_DependentAssets[i].m_Object.GetInstanceID());
    // The largest identifier becomes the smallest: were the four 10, 11, 12 and 13, the first
    // record would now hold -13.
    EXPECT_EQ(loaded->m_DependentAssets[0].m_Object.GetInstanceID(), -std::max({Loaded(2), Loaded(3), Loaded(4), Loaded(5)}));
}

TEST_F(ResourceManagerTest, PreloadingLoadsEveryScriptOfTheClosureFirstAndEachRecordOncePerPass)
{
    // "deps.assets": scripts at 1 and 2, shaders at 3 and 4, the root at 5; only
    // the classes are read, to tell scripts from the rest.
    SerializedFileWriterSettings settings;
    // Without type trees the types can be added with a null tree and the objects with no bytes at
    // all.
    settings.typeTrees = false;
    SerializedFileWriter writer(settings);
    SerializedFileWriterType script;
    script.classID = ClassID::kMonoScript;
    SerializedFileWriterType shader;
    shader.classID = Shader::kClassID;
    const uint32_t scriptType = writer.AddType(script, nullptr);
    const uint32_t shaderType = writer.AddType(shader, nullptr);
    for (int64_t pathID : {1, 2})
        writer.AddObject(pathID, scriptType, {});
    for (int64_t pathID : {3, 4, 5})
        writer.AddObject(pathID, shaderType, {});
    std::vector<uint8_t> file;
    ASSERT_TRUE(writer.Write(file) && WriteSerializedFileToDisk(PathOf("deps.assets").c_str(), file));
    const auto id = [&](int64_t pathID) { return m_Manager->InstanceIDFromPathAndLocalID("deps.assets", pathID); };
    const InstanceID script1 = id(1), script2 = id(2), asset1 = id(3), asset2 = id(4), root = id(5);

    // root: asset1 (which needs script1), asset2 (which needs root again), script2.
    m_Stored->m_DependentAssets.push_back(Dependency(asset2, {root}));
    m_Stored->m_DependentAssets.push_back(Dependency(root, {asset1, asset2, script2}));
    m_Stored->m_DependentAssets.push_back(Dependency(asset1, {script1}));
    // Records pushed by hand have not gone through a read or a remap, so the test puts them in
    // sorted order itself.
    m_Stored->SortDependentAssets();

    RecordingLoads recording;
    // The identifiers were worked out through m_Manager beforehand; from here on each load request
    // ends in the recorder.
    SetIPersistentManager(&recording);
    m_Stored->PreloadDependencies(root);
    // script1 has no record of its own, and the expected list shows that this second call adds no
    // load.
    m_Stored->PreloadDependencies(script1);
    SetIPersistentManager(GetPersistentManagerPtr());
    // The first pass takes only scripts: script1 through asset1, then script2. The second takes
    // every dependency, following each one's record right after loading it: asset1, script1,
    // asset2, root, script2. root is loaded as a dependency of asset2, but its record is not
    // walked a second time.
    EXPECT_EQ(recording.loads, (std::vector<InstanceID>{script1, script2, asset1, script1, asset2, root, script2}));
}
