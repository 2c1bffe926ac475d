/*
 * Makes, reads, awakens and destroys serialized files of shaders and materials. The model starts
 * first, because both directions need its class records, transfers and name tables. Writing gives
 * every object a path identifier, then swaps in a global reference manager that turns object
 * references into those identifiers. Reading goes over the same bytes twice: once to make empty
 * objects and note their identifiers, once to fill them, so a reference resolves wherever its
 * target lies in the file. The objects read belong to the caller, who awakens them and later
 * destroys them.
 */
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"

#include <fstream>
#include <iterator>
#include <map>

#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
// References of the file being read: path identifiers of file 0 to the
// objects made for them, everything else none.
class MaterialFileReferences : public IPersistentManager
{
public:
    struct Entry
    {
        InstanceID instanceID;
        int32_t classID;
        // Set when the second pass accepts the entry, so a repeated path identifier cannot fill
        // the object again.
        bool read;
    };

    void ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& outInstanceID) override
    {
        // Instance 0 stands for no object. Every entry exists before the second pass begins, so a
        // material stored ahead of its shader still finds it.
        const auto found = reference.fileID == 0 ? paths.find(reference.pathID) : paths.end();
        outInstanceID = found != paths.end() ? found->second.instanceID : 0;
    }

    std::map<int64_t, Entry> paths;
};

// The first pass makes an object per shader and material; the second reads
// each, once, through its class's transfers.
class MaterialFileReader : public SerializedObjectReader
{
public:
    explicit MaterialFileReader(MaterialFileObjects& out) : m_Out(out) {}

    // Does the first pass's work as a side effect: it makes the object and still answers false, so
    // that nothing is read until StartReading.
    bool Wants(int32_t classID, int64_t pathID) override
    {
        if (classID != Shader::kClassID && classID != Material::kClassID)
            return false;
        const auto found = references.paths.find(pathID);
        if (m_Reading)
        {
            // Of two objects with one path identifier only the first is read.
            if (found == references.paths.end() || found->second.classID != classID || found->second.read)
                return false;
            found->second.read = true;
            return true;
        }
        // The first object keeps a repeated path identifier. If path 5 comes as a shader and then
        // as a material, the entry stays a shader, and the second pass refuses the material by its
        // class.
        if (found != references.paths.end())
            return false;
        Object* object = CreateObjectFromClassRecord(GetClassRecordOfClassID(classID), 0, MemLabel::BaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return false;
        // An object that could not be made gets no entry, so the second pass skips its path as
        // well.
        references.paths[pathID] = {object->GetInstanceID(), classID, false};
        if (classID == Shader::kClassID)
            m_Out.shaders.push_back(static_cast<Shader*>(object));
        else
            m_Out.materials.push_back(static_cast<Material*>(object));
        return false;
    }
    void Read(int32_t classID, int64_t pathID, ConvertingReadTransfer& transfer) override
    {
        if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(classID);
            functions != nullptr && functions->convertingRead)
            functions->convertingRead(ObjectAt(pathID), transfer);
    }
    void Read(int32_t classID, int64_t pathID, StreamReadTransfer& transfer) override
    {
        if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(classID); functions != nullptr && functions->streamRead)
            functions->streamRead(ObjectAt(pathID), transfer);
    }
    void Read(int32_t classID, int64_t pathID, StreamReadSwappedTransfer& transfer) override
    {
        if (const ObjectTransferFunctions* functions = FindObjectTransferFunctions(classID);
            functions != nullptr && functions->streamReadSwapped)
            functions->streamReadSwapped(ObjectAt(pathID), transfer);
    }
    void StartReading() { m_Reading = true; }

    MaterialFileReferences references;

private:
    // Only for paths that Wants has accepted: at() throws on an unknown path, and the instance is
    // dereferenced without a test.
    Object& ObjectAt(int64_t pathID) { return *Object::IDToPointer(references.paths.at(pathID).instanceID); }

    MaterialFileObjects& m_Out;
    bool m_Reading = false;
};
} // namespace

void RegisterMaterialFileClasses(ClassRegistry& registry)
{
    RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
    RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
    RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
    RegisterClassForTest<Material, true>(registry, Material::kClassID, "Material");
}

// May be called again: the name and keyword tables are set up only when absent, and the keyword
// map answers for all of InitializeQuenlar.
void PrepareMaterialFileReads()
{
    Shader::RegisterTransfers();
    RegisterDefaultTypeConverters();
    if (!FastPropertyName::IsRegistryInitialized())
        FastPropertyName::InitializeRegistry();
    if (!ShaderKeywordMap::IsInitialized())
        InitializeQuenlar();
}

void StartMaterialFileObjectModel()
{
    RunObjectModelStartup(&RegisterMaterialFileClasses);
    PrepareMaterialFileReads();
}

MaterialFileWriter::~MaterialFileWriter()
{
    for (Shader* shader : m_StandIns)
        DestroySingleObject(shader);
}

Shader* MaterialFileWriter::AddShader(const BakedShaderRecord& record)
{
    m_Shaders.push_back(record);
    auto* standIn =
        static_cast<Shader*>(CreateObjectFromClassRecord(&Shader::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    m_StandIns.push_back(standIn);
    return standIn;
}

// Keeps only the pointer, so the material must live until Write has returned.
void MaterialFileWriter::AddMaterial(Material& material)
{
    m_Materials.push_back(&material);
}

bool MaterialFileWriter::Write(bool bigEndian, std::vector<uint8_t>& out)
{
    SerializedFileWriterSettings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    SerializedFileReferences references;
    // Path identifiers start at 1, shaders first: two shaders and three materials get 1, 2 and 3,
    // 4, 5. The AddObject calls below repeat this sum and must agree with it, or references would
    // name the wrong objects.
    for (size_t i = 0; i < m_StandIns.size(); ++i)
        references.Map(*m_StandIns[i], 0, static_cast<int64_t>(i) + 1);
    for (size_t i = 0; i < m_Materials.size(); ++i)
        references.Map(*m_Materials[i], 0, static_cast<int64_t>(m_StandIns.size() + i) + 1);

    SerializedFileWriterType shaderType;
    shaderType.classID = Shader::kClassID;
    BakedShaderRecord empty;
    TypeTree shaderTree;
    BuildObjectTypeTree(empty, "Shader", shaderTree);
    const uint32_t shaderTypeIndex = writer.AddType(shaderType, &shaderTree);
    // Stays 0 without materials, where the loop that would use it does not run.
    uint32_t materialTypeIndex = 0;
    if (!m_Materials.empty())
    {
        SerializedFileWriterType materialType;
        materialType.classID = Material::kClassID;
        TypeTree materialTree;
        // Takes the same transfer flag as the material bytes below, so that the tree describes the
        // layout written.
        BuildObjectTypeTree(*m_Materials[0], "Material", materialTree, kTransferFileIdentifiers);
        materialTypeIndex = writer.AddType(materialType, &materialTree);
    }

    // The manager is global, and references lives on this stack frame. A failed write therefore
    // ends the loops through written instead of returning, so that the previous manager is always
    // put back.
    IPersistentManager* previous = &GetIPersistentManager();
    SetIPersistentManager(&references);
    bool written = true;
    for (size_t i = 0; i < m_Shaders.size() && written; ++i)
    {
        std::vector<uint8_t> bytes;
        written = WriteObjectBytes(m_Shaders[i], bytes);
        writer.AddObject(static_cast<int64_t>(i) + 1, shaderTypeIndex, bytes);
    }
    for (size_t i = 0; i < m_Materials.size() && written; ++i)
    {
        std::vector<uint8_t> bytes;
        written = WriteObjectBytes(*m_Materials[i], bytes, kTransferFileIdentifiers);
        writer.AddObject(static_cast<int64_t>(m_Shaders.size() + i) + 1, materialTypeIndex, bytes);
    }
    SetIPersistentManager(previous);
    return written && writer.Write(out);
}

bool ReadNamedBakedShaders(const std::vector<std::string>& files, const std::vector<std::string>& names,
                           std::vector<BakedShaderRecord>& out, std::string& error)
{
    std::vector<BakedShaderRecord> all;
    for (const std::string& path : files)
    {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened gives no bytes, and ReadBakedShaderFile decides what that
        // means.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<BakedShaderRecord> records;
        if (!ReadBakedShaderFile(bytes, records, error))
        {
            error = path + ": " + error;
            return false;
        }
        for (BakedShaderRecord& record : records)
            all.push_back(std::move(record));
    }
    for (const std::string& name : names)
    {
        const BakedShaderRecord* found = nullptr;
        for (const BakedShaderRecord& record : all)
        {
            // The first match wins, in the order of the files. The pointer into all stays valid
            // because the list no longer grows.
            if (found == nullptr && record.m_ParsedForm.m_Name == name.c_str())
                found = &record;
        }
        if (found == nullptr)
        {
            error = "no shader '" + name + "' in the baked files";
            return false;
        }
        // Results follow the order of names. When a later name is missing, the ones found before
        // it stay in out.
        out.push_back(*found);
    }
    return true;
}

bool ReadMaterialFile(const std::vector<uint8_t>& bytes, bool converting, MaterialFileObjects& out)
{
    MaterialFileReader reader(out);
    std::string error;
    // First pass: Wants refuses everything here, so no transfer runs and the global manager is not
    // needed yet.
    if (!ReadSerializedFileObjects(bytes, converting, 0, reader, error))
        return false;
    IPersistentManager* previous = &GetIPersistentManager();
    SetIPersistentManager(&reader.references);
    reader.StartReading();
    // The result is not looked at: true from this function means that the first pass succeeded.
    ReadSerializedFileObjects(bytes, converting, kTransferFileIdentifiers | kTransferReadFromSerializedFile, reader, error);
    SetIPersistentManager(previous);
    return true;
}

void AwakeMaterialFile(MaterialFileObjects& objects)
{
    // Every shader finishes this step before any takes the next, and materials come last, when the
    // shaders they refer to are awake.
    for (Shader* shader : objects.shaders)
        shader->AwakeAfterLoadThreaded();
    for (Shader* shader : objects.shaders)
    {
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        // An error shader already in place is kept.
        if (shader->GetShaderName() == "Hidden/Internal-Error" && GetErrorShader() == nullptr)
            SetErrorShader(shader);
    }
    for (Material* material : objects.materials)
        material->AwakeAfterLoad(kDidLoadFromDisk);
}

void DestroyMaterialFile(MaterialFileObjects& objects)
{
    // Materials go before the shaders they may refer to.
    for (Material* material : objects.materials)
        DestroySingleObject(material);
    // The default form the file's error shader gave goes with it.
    bool holdsErrorShader = false;
    // Compared while the shaders still exist. Without the null test, a null entry would match when
    // no error shader is loaded.
    for (const Shader* shader : objects.shaders)
        holdsErrorShader = holdsErrorShader || (shader != nullptr && shader == GetLoadedErrorShader());
    if (holdsErrorShader)
        ReleaseErrorShader();
    for (Shader* shader : objects.shaders)
        DestroySingleObject(shader);
    // Leaves no dangling pointers, and a second call finds nothing to destroy.
    objects.materials.clear();
    objects.shaders.clear();
}
