// The persistent manager's path registry, reference translation, detaching,
// streams, redirects, resource images and unloading.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Persistence/ResourceImage.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PersistenceTestClasses.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
using namespace PersistenceTests;

// Created during static initialisation, so the environment and the class registration function it
// is given are in place before a test body runs.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new PersistenceEnvironment(&RegisterPersistenceTestClasses));

// Describes objects of one class with empty contents, in the order given. That is enough for tests
// that look only at identifiers and classes.
std::vector<TestFileObject> Assets(std::initializer_list<int64_t> pathIDs, int32_t classID = kTestAssetClassID)
{
    std::vector<TestFileObject> objects;
    for (int64_t id : pathIDs)
        objects.push_back(TestFileObject{id, classID, {}});
    return objects;
}

class PersistentManagerTest : public PersistentManagerFixture
{
protected:
    // An object alive in the instance-identifier map under the identifier, as
    // integration leaves it.
    Object* MakeAlive(InstanceID instanceID, bool persistent)
    {
        Object* object =
            CreateObjectFromClassRecord(&TestAsset::GetClassRecordStatic(), instanceID, MemLabel::BaseObject, kCreateObjectDefault);
        SetIsPersistent(object, persistent);
        m_Alive.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // The objects go before the base class takes down what they were registered with.
        for (Object* object : m_Alive)
            DestroySingleObject(object);
        PersistentManagerFixture::TearDown();
    }

    std::vector<Object*> m_Alive;
};

TEST_F(PersistentManagerTest, PathRegistryFoldsOnlyAsciiCaseAndKeepsTheFirstSpelling)
{
    // The second spelling folds to the same key and gets index 0 again, while the name stored at
    // index 0 stays as it was first given.
    EXPECT_EQ(m_Manager->InsertPathName("Assets/Level0", true), 0);
    EXPECT_EQ(m_Manager->InsertPathName("assets/LEVEL0", true), 0);
    EXPECT_EQ(m_Manager->GetPathName(0), "Assets/Level0");
    // With false the call only looks up, and -1 says the path is unknown.
    EXPECT_EQ(m_Manager->InsertPathName("never", false), -1);
    EXPECT_EQ(m_Manager->GetFileCount(), 1) << "a failed lookup registers nothing";
    // These are the UTF-8 forms of a capital and a small A with diaeresis. Their last bytes, 84
    // and A4, differ by 20 (hex) just like "A" and "a", so folding applied to every byte would
    // merge the two paths into one.
    EXPECT_EQ(m_Manager->InsertPathName("\xC3\x84", true), 1);
    EXPECT_EQ(m_Manager->InsertPathName("\xC3\xA4", true), 2) << "bytes outside A-Z are not folded";
    FileIdentifier reference;
    // References go through the same registry as plain paths, so a third spelling still finds
    // index 0.
    reference.pathName = "ASSETS/level0";
    EXPECT_EQ(m_Manager->InsertFileIdentifier(reference, false), 0);
}

TEST_F(PersistentManagerTest, StoredReferencesResolveThroughTheFilesReferenceList)
{
    const std::string level = PathOf("level0");
    ASSERT_TRUE(WriteTestFile(level, Assets({5}), {"sharedassets0.assets", "other.assets"}));
    // Opening the file is what makes its reference list known; the lookups below depend on it.
    ASSERT_NE(m_Manager->GetSerializedFile(level.c_str()), nullptr);
    const int32_t levelIndex = m_Manager->InsertPathName(level.c_str(), false);
    const int32_t sharedIndex = m_Manager->InsertPathName("sharedassets0.assets", false);
    ASSERT_NE(sharedIndex, -1) << "opening registers the referenced files";

    struct Case
    {
        int32_t fileID;
        int64_t pathID;
        int32_t expectedFile; // -1: the null reference
        int64_t expectedLocal;
    };
    // Index 0 is the file itself and 1 the first entry of its list. The list has two entries, so 3
    // and 9 are both out of range, and a negative index is refused too. Each refused case must
    // give instance identifier 0.
    const Case cases[] = {
        {0, 5, levelIndex, 5}, {1, 7, sharedIndex, 7}, {3, 0, -1, 0}, // path identifier 0 is null whatever the file
        {9, 5, -1, 0},                                                // not among the file's references
        {-1, 5, -1, 0},
    };
    for (const Case& c : cases)
    {
        LocalSerializedObjectIdentifier reference;
        reference.localSerializedFileIndex = c.fileID;
        reference.localIdentifierInFile = c.pathID;
        const InstanceID id = m_Manager->LocalSerializedObjectIdentifierToInstanceID(reference, levelIndex);
        if (c.expectedFile == -1)
        {
            EXPECT_EQ(id, 0) << c.fileID << "," << c.pathID;
            continue;
        }
        // The identifier is translated back to file and local identifier, so the check does not
        // depend on the numeric value that was handed out.
        SerializedObjectIdentifier resolved;
        ASSERT_TRUE(m_Manager->InstanceIDToFileAndLocalID(id, resolved));
        EXPECT_EQ(resolved.fileIndex, c.expectedFile);
        EXPECT_EQ(resolved.localIdentifierInFile, c.expectedLocal);
    }
}

TEST_F(PersistentManagerTest, WritingTranslationAddsMissingFilesAsReferences)
{
    const std::string level = PathOf("level0");
    ASSERT_TRUE(WriteTestFile(level, Assets({1}), {"sharedassets0.assets"}));
    SerializedFile* file = m_Manager->GetSerializedFile(level.c_str());
    ASSERT_NE(file, nullptr);
    const InstanceID own = m_Manager->InstanceIDFromPathAndLocalID(level.c_str(), 1);
    const InstanceID shared = m_Manager->InstanceIDFromPathAndLocalID("sharedassets0.assets", 4);
    // This path is known to the manager but is not among the references of level0, so translating
    // it has to add one.
    const InstanceID fresh = m_Manager->InstanceIDFromPathAndLocalID("fresh.assets", 9);

    FileIDAndPathID out;
    m_Manager->InstanceIDToLocalFileIdentifier(shared, out);
    EXPECT_EQ(out.fileID, 0) << "without a writing file nothing translates";
    EXPECT_EQ(out.pathID, 0);

    // The current writing file is state of the manager, so the lock is held from setting it until
    // it is reset.
    m_Manager->Lock();
    m_Manager->SetCurrentWritingFile(m_Manager->InsertPathName(level.c_str(), false));
    struct Case
    {
        InstanceID id;
        int32_t fileID;
        int64_t pathID;
    };
    // Null and unknown identifiers become (0, 0), and an object of the writing file gets file
    // index 0. The existing reference is 1 and the new file is appended as 2. The repeated case
    // must find entry 2 again and not append a third.
    const Case cases[] = {{0, 0, 0}, {123456, 0, 0}, {own, 0, 1}, {shared, 1, 4}, {fresh, 2, 9}, {fresh, 2, 9}};
    for (const Case& c : cases)
    {
        m_Manager->InstanceIDToLocalFileIdentifier(c.id, out);
        EXPECT_EQ(out.fileID, c.fileID) << c.id;
        EXPECT_EQ(out.pathID, c.pathID) << c.id;
    }
    // -1 means that no file is being written, the state in which the first translation above gave
    // nothing.
    m_Manager->SetCurrentWritingFile(-1);
    m_Manager->Unlock();
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "fresh.assets");
}

TEST_F(PersistentManagerTest, LoadableObjectsAndClassesSkipWhatCannotBeProduced)
{
    const std::string path = PathOf("assets");
    std::vector<TestFileObject> objects = Assets({1, 4, 9});
    // Objects 2 and 3 are appended behind 9, out of order on purpose. The listing must still come
    // out sorted by path identifier, because the object table is.
    objects.push_back(TestFileObject{2, kUnregisteredClassID, {}});
    objects.push_back(TestFileObject{3, kAbstractClassID, {}});
    ASSERT_TRUE(WriteTestFile(path, objects));

    dynamic_array<int64_t> ids(MemLabel::TempAlloc);
    dynamic_array<const ClassRecord*> classes(MemLabel::TempAlloc);
    m_Manager->GetLoadableFileIDsAndClasses(path.c_str(), ids, classes);
    ASSERT_EQ(ids.size(), classes.size());
    // Copied into a standard vector for the counting and sorting checks. Whether the abstract
    // object 3 is listed is not checked.
    std::vector<int64_t> listed(ids.begin(), ids.end());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 2), 0) << "an unregistered class cannot be produced";
    for (int64_t id : {1, 4, 9})
        EXPECT_EQ(std::count(listed.begin(), listed.end(), id), 1) << id;
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << "object-table order";
    // The two lists run in parallel: entry i of the classes belongs to entry i of the identifiers.
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(classes[i], m_Manager->GetSerializedClassByPath(path.c_str(), ids[i])) << ids[i];

    // The class of object 3 is registered and can be reported, even though no object of it can be
    // made. Knowing the class is therefore not enough to call an object available.
    EXPECT_EQ(m_Manager->GetSerializedClassByPath(path.c_str(), 3), &TestAbstractAsset::GetClassRecordStatic());
    EXPECT_FALSE(m_Manager->IsObjectAvailableOnDisk(m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 3)))
        << "an abstract class cannot be read";
    EXPECT_TRUE(m_Manager->IsObjectAvailableOnDisk(m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 4)));
    // Nothing with path identifier 5 was written. An instance identifier can be handed out for it
    // all the same, so having one does not prove that the object exists.
    EXPECT_FALSE(m_Manager->IsObjectAvailableOnDisk(m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 5)));
    EXPECT_EQ(m_Manager->GetSerializedClassByPath(PathOf("missing").c_str(), 1), nullptr);
}

TEST_F(PersistentManagerTest, DetachingDecidesWhetherTheFileStillDeliversTheObject)
{
    const std::string path = PathOf("assets");
    ASSERT_TRUE(WriteTestFile(path, Assets({1, 2, 3})));
    const InstanceID first = m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 1);
    const InstanceID second = m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 2);
    const InstanceID third = m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 3);

    // Mode 1: the file lists the object but never delivers it again.
    Object* destroyed = MakeAlive(first, true);
    m_Manager->DetachObjectFromFile(first, 1);
    EXPECT_FALSE(destroyed->IsPersistent());
    EXPECT_EQ(m_Manager->GetSerializedClassByPath(path.c_str(), 1), nullptr);
    dynamic_array<int64_t> ids(MemLabel::TempAlloc);
    m_Manager->GetLoadableFileIDs(path.c_str(), ids);
    // Objects 2 and 3 remain in the listing, with 1 left out although the file on disk is
    // unchanged.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 2);

    // Mode 0: forgotten, read again under a new identifier.
    MakeAlive(second, true);
    m_Manager->DetachObjectFromFile(second, 0);
    SerializedObjectIdentifier out;
    EXPECT_FALSE(m_Manager->InstanceIDToFileAndLocalID(second, out));
    EXPECT_NE(m_Manager->InstanceIDFromPathAndLocalID(path.c_str(), 2), second);
    EXPECT_NE(m_Manager->GetSerializedClassByPath(path.c_str(), 2), nullptr);

    // An alive object that is not persistent is left alone.
    MakeAlive(third, false);
    m_Manager->DetachObjectFromFile(third, 1);
    EXPECT_TRUE(m_Manager->InstanceIDToFileAndLocalID(third, out));
    EXPECT_NE(m_Manager->GetSerializedClassByPath(path.c_str(), 3), nullptr);

    // Object 2 has a new identifier since the check above, but nothing is alive under it, and
    // object 1 was detached. That leaves the third as the only entry.
    PersistentManager::InstanceIDSet live;
    m_Manager->CollectInstanceIDsOfFile(path.c_str(), live);
    EXPECT_EQ(live, PersistentManager::InstanceIDSet({third}));
    // True says the path was known, false that it was never registered. After the call even the
    // identifier of an object that is still alive no longer leads to the file.
    EXPECT_TRUE(m_Manager->ForgetFileInstanceIDs(path.c_str()));
    EXPECT_FALSE(m_Manager->InstanceIDToFileAndLocalID(third, out));
    EXPECT_FALSE(m_Manager->ForgetFileInstanceIDs(PathOf("never registered").c_str()));
}

TEST_F(PersistentManagerTest, ResourceImagesBesideAFileAreReadWhole)
{
    const std::string path = PathOf("level1");
    ASSERT_TRUE(WriteTestFile(path, Assets({1})));
    // Written before the file is first opened, since opening is when the images beside it are
    // picked up.
    WriteFileBytes(path + ".resS", "streamed");
    SerializedFile* file = m_Manager->GetSerializedFile(path.c_str());
    ASSERT_NE(file, nullptr);
    for (int kind = 0; kind < ResourceImage::kKindCount; ++kind)
        EXPECT_EQ(file->GetResourceImages()[kind], nullptr) << "streamed data is never an image";

    const std::string other = PathOf("level2");
    ASSERT_TRUE(WriteTestFile(other, Assets({1})));
    // The ".resG" image is expected in slot 0 and the ".res" image in slot 1. Their contents
    // differ, so swapped slots would be noticed.
    WriteFileBytes(other + ".resG", "global image");
    WriteFileBytes(other + ".res", "image");
    file = m_Manager->GetSerializedFile(other.c_str());
    ASSERT_NE(file, nullptr);
    const ResourceImage* global = file->GetResourceImages()[0];
    const ResourceImage* plain = file->GetResourceImages()[1];
    ASSERT_NE(global, nullptr);
    ASSERT_NE(plain, nullptr);
    // The string is built from pointer and size, so a missing or extra byte at the end would fail
    // the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(global->GetImageData()), global->GetImageSize()), "global image");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain->GetImageData()), plain->GetImageSize()), "image");
}

TEST_F(PersistentManagerTest, AnImageThatCannotBeReadWholeServesNoBytes)
{
    LogCapture log;
    ResourceImage image;
    // A directory has a length but no readable bytes: a failed read.
    const std::string folder = PathOf("images");
    ASSERT_TRUE(CreateDirectory(folder.c_str()));
    // What length a directory reports depends on the file system. With length 0 the read would
    // have nothing to fail on, so the case cannot be tested there.
    if (GetFileLength(folder.c_str()) == 0)
        GTEST_SKIP() << "the file system reports no length for directories";
    EXPECT_FALSE(image.Load(folder.c_str()));
    EXPECT_TRUE(image.IsFailed());
    // A failed image offers neither a pointer nor a size, so a caller cannot take part of the data
    // for the whole.
    EXPECT_EQ(image.GetImageData(), nullptr);
    EXPECT_EQ(image.GetImageSize(), 0u);
    EXPECT_GE(log.Count("Resource image couldn't be loaded completely"), 1);
}

TEST_F(PersistentManagerTest, RedirectsMatchWithoutCaseAndMarkBuiltinFiles)
{
    const std::string real = PathOf("default resources");
    ASSERT_TRUE(WriteTestFile(real, Assets({1})));
    m_Manager->SetPathRemap("library/korva default resources", real.c_str());
    // This name differs from the first only in case, and its target is never written. If it
    // replaced the first redirect, the open below would fail.
    m_Manager->SetPathRemap("LIBRARY/korva default resources", PathOf("elsewhere").c_str()); // kept: first wins

    SerializedFile* file = m_Manager->GetSerializedFile("Library/Korva Default Resources");
    ASSERT_NE(file, nullptr);
    // The flag comes from the name the file was asked for, since the real file has an ordinary
    // path in the test folder.
    EXPECT_NE(file->GetOpenFlags() & SerializedFile::kOpenFlagBuiltinResources, 0u);

    // Without its redirect the name is looked for as a path of its own.
    m_Manager->UnloadStream("library/korva default resources", true);
    m_Manager->SetPathRemap("Library/Korva Default Resources", "");
    EXPECT_EQ(m_Manager->GetSerializedFile("library/korva default resources"), nullptr);

    const std::string plainPath = PathOf("plain");
    ASSERT_TRUE(WriteTestFile(plainPath, Assets({1})));
    file = m_Manager->GetSerializedFile(plainPath.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetOpenFlags() & SerializedFile::kOpenFlagBuiltinResources, 0u);
}

TEST_F(PersistentManagerTest, BuiltinResourcesAreRedirectedIntoTheDataFolder)
{
    ASSERT_TRUE(CreateDirectory(PathOf("Data").c_str()));
    ASSERT_TRUE(WriteTestFile(PathOf("Data/korva default resources"), Assets({1})));
    // Receives the folder that contains "Data", not "Data" itself; the redirect has to lead into
    // it.
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    SerializedFile* file = m_Manager->GetSerializedFile("library/korva default resources");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(file->GetOpenFlags() & SerializedFile::kOpenFlagBuiltinResources, 0u);

    // The extra resources stay relative to the current directory.
    SetCurrentDirectory(m_Folder.Path().c_str());
    ASSERT_TRUE(CreateDirectory(PathOf("Resources").c_str()));
    ASSERT_TRUE(WriteTestFile(PathOf("Resources/korva_builtin_extra"), Assets({1})));
    EXPECT_NE(m_Manager->GetSerializedFile("Resources/korva_builtin_extra"), nullptr);
    ResetCurrentDirectory();
}

TEST_F(PersistentManagerTest, LoadErrorsAreKeptAndRetried)
{
    const std::string tooNew = PathOf("too new");
    ASSERT_TRUE(WriteTestFile(tooNew, Assets({1})));
    std::string bytes = ReadFileBytes(tooNew);
    // Bytes 8 to 11 hold the format version with the lowest byte last, so this makes it 18, one
    // above kCurrentVersion. The rest of the header stays valid, which keeps the result at "too
    // new" and not "invalid".
    bytes[11] = 18; // the big-endian format version in the header
    WriteFileBytes(tooNew, bytes);
    const std::string garbage = PathOf("garbage");
    // 64 bytes are enough for the 20-byte header, so the file is not refused for being short. Its
    // metadata size reads as 0, which ComputeLayout rejects.
    WriteFileBytes(garbage, std::string(64, '\0'));

    struct Case
    {
        std::string path;
        std::string message;
    };
    // A file that is too new and one that is damaged each leave their own message. A missing file
    // fails to open as well but leaves none.
    const Case cases[] = {
        {tooNew, "Failed to load '" + tooNew + "' because its serialized file version is higher than what this version of Korva supports."},
        {garbage, "Unknown error occurred while loading '" + garbage + "'."},
        {PathOf("missing"), ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Manager->GetSerializedFile(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(std::string(m_Manager->GetLoadErrorMessage(c.path.c_str()).c_str()), c.message);
    }

    // The next need tries again.
    ASSERT_TRUE(WriteTestFile(garbage, Assets({1})));
    EXPECT_NE(m_Manager->GetSerializedFile(garbage.c_str()), nullptr);
    EXPECT_EQ(std::string(m_Manager->GetLoadErrorMessage(garbage.c_str()).c_str()), "");
}

TEST_F(PersistentManagerTest, ExternalStreamsOpenOnceUnderTheirName)
{
    LogCapture log;
    const std::string archive = PathOf("archive");
    ASSERT_TRUE(WriteTestFile(archive, Assets({1})));
    const char* name = "archive:/CAB-1/CAB-1";
    // The stream is known by the name given here, not by the path of the file it is read from. The
    // call returns 1 on success and 0 on failure.
    EXPECT_EQ(m_Manager->LoadExternalStream(name, archive.c_str(), 0, 0, -1), 1);
    EXPECT_TRUE(m_Manager->IsStreamLoaded(name));
    EXPECT_TRUE(m_Manager->IsStreamOpen(name));
    // Refused even though name and file are the same as before; the first stream stays as it is.
    EXPECT_EQ(m_Manager->LoadExternalStream(name, archive.c_str(), 0, 0, -1), 0);
    EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 1);
    // A failed open must not leave the name behind as a loaded stream.
    EXPECT_EQ(m_Manager->LoadExternalStream("archive:/CAB-2/CAB-2", PathOf("no such file").c_str(), 0, 0, -1), 0);
    EXPECT_FALSE(m_Manager->IsStreamLoaded("archive:/CAB-2/CAB-2"));

    m_Manager->UnloadStream(name, true);
    EXPECT_FALSE(m_Manager->IsStreamLoaded(name));
    EXPECT_FALSE(m_Manager->IsStreamOpen(name));
}

TEST_F(PersistentManagerTest, ReferencesOfAStreamReachOnlyStreamsAndRedirects)
{
    LogCapture log;
    // The target is never written. Only the translation of references is tested, and for that it
    // is enough that the redirect exists.
    m_Manager->SetPathRemap("library/korva default resources", PathOf("default resources").c_str());
    // Registered beforehand to show that being a known path is not enough: a stream may still not
    // refer to a file that is read from disk.
    m_Manager->InsertPathName("sharedassets0.assets", true); // a file of the player's own data
    const std::vector<std::string> references = {
        "library/korva default resources", // 1: redirect
        "CAB-2",                           // 2: a stream that may be loaded later
        "/etc/passwd",                     // 3: absolute
        "../../outside",                   // 4: leaves its place
        "a/../../b",                       // 5: the same, inside
        "sharedassets0.assets",            // 6: a file from disk
        "archive:/CAB-3/CAB-3",            // 7: a file of another bundle
        "archive:/CAB-3/../../x",          // 8: leaving the bundles' files
    };
    const std::string archive = PathOf("archive");
    ASSERT_TRUE(WriteTestFile(archive, Assets({1}), references));
    ASSERT_EQ(m_Manager->LoadExternalStream("CAB-1", archive.c_str(), 0, 0, -1), 1);
    const int32_t streamIndex = m_Manager->InsertPathName("CAB-1", false);

    // Entry i belongs to reference i + 1, because index 0 would mean the stream itself.
    const bool resolves[] = {true, true, false, false, false, false, true, false};
    for (int i = 0; i < 8; ++i)
    {
        LocalSerializedObjectIdentifier reference;
        reference.localSerializedFileIndex = i + 1;
        reference.localIdentifierInFile = 3;
        EXPECT_EQ(m_Manager->LocalSerializedObjectIdentifierToInstanceID(reference, streamIndex) != 0, resolves[i]) << references[i];
    }
    // One message for each refused reference: 3, 4, 5, 6 and 8.
    EXPECT_EQ(log.Count("names no stream"), 5);
    EXPECT_EQ(m_Manager->InsertPathName("/etc/passwd", false), -1) << "a refused path is not even registered";

    // A name brought in only by a stream is never opened from disk.
    SetCurrentDirectory(m_Folder.Path().c_str());
    // A valid file of that name now lies in the current directory, so the null result comes from
    // the rule and not from a missing file. Loading it explicitly as a stream still works.
    ASSERT_TRUE(WriteTestFile(PathOf("CAB-2"), Assets({1})));
    EXPECT_EQ(m_Manager->GetSerializedFile("CAB-2"), nullptr);
    EXPECT_EQ(m_Manager->LoadExternalStream("CAB-2", PathOf("CAB-2").c_str(), 0, 0, -1), 1);
    ResetCurrentDirectory();
}

TEST_F(PersistentManagerTest, UnloadingUnusedStreamsKeepsExternalAndDetachedFiles)
{
    LogCapture log;
    const std::string a = PathOf("a"), b = PathOf("b"), c = PathOf("c");
    for (const std::string& path : {a, b, c})
        ASSERT_TRUE(WriteTestFile(path, Assets({1, 2})));
    // Three files are open for different reasons by the time of the unload: a was opened by its
    // path, b is an external stream named "bundle", and c is open because one of its objects was
    // detached.
    ASSERT_NE(m_Manager->GetSerializedFile(a.c_str()), nullptr);
    ASSERT_EQ(m_Manager->LoadExternalStream("bundle", b.c_str(), 0, 0, -1), 1);
    const InstanceID destroyed = m_Manager->InstanceIDFromPathAndLocalID(c.c_str(), 1);
    MakeAlive(destroyed, true);
    // Mode 1 leaves a note that object 1 must not be delivered again, and c is expected to stay
    // open after it.
    m_Manager->DetachObjectFromFile(destroyed, 1);
    const InstanceID kept = m_Manager->InstanceIDFromPathAndLocalID(a.c_str(), 2);

    m_Manager->UnloadUnusedStreams();
    const std::vector<std::string> console = log.ConsoleLines();
    ASSERT_FALSE(console.empty());
    // Of the three open files only a is closed, hence 1 unloaded and 2 left. The line is the last
    // one written to the console.
    EXPECT_EQ(console.back(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n");
    EXPECT_FALSE(m_Manager->IsStreamOpen(a.c_str()));
    EXPECT_TRUE(m_Manager->IsStreamOpen("bundle"));
    EXPECT_TRUE(m_Manager->IsStreamOpen(c.c_str()));

    // Identifiers of a closed file stay mapped; the file opens again when needed.
    SerializedObjectIdentifier out;
    EXPECT_TRUE(m_Manager->InstanceIDToFileAndLocalID(kept, out));
    // Answering this needs the file's object table, so the call opens a again, which the next
    // check confirms.
    EXPECT_TRUE(m_Manager->IsObjectAvailableOnDisk(kept));
    EXPECT_TRUE(m_Manager->IsStreamOpen(a.c_str()));
}
} // namespace
