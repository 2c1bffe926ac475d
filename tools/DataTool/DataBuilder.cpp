#include "tools/DataTool/DataTool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Persistence/SerializedFileFormat.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataTool/Internal/DataFiles.h"
#include "tools/DataTool/Internal/StoredFields.h"
#include "tools/DataTool/Internal/WrittenFiles.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace fs = std::filesystem;

namespace
{
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr const char* kStagingName = ".korva-data-build";

// The object model with the engine classes and the file system, started for the
// build when nobody runs them, and stopped again afterwards.
class EngineScope
{
public:
    EngineScope()
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            m_OwnFileSystem = true;
        }
        if (FindClassByClassID(GameObject::GetClassRecordStatic().classID) == nullptr)
        {
            InitializeEngineClasses();
            RegisterGameManagerTransferFunctions();
            m_OwnClasses = true;
        }
    }
    ~EngineScope()
    {
        if (m_OwnClasses)
        {
            UnregisterGameManagerTransferFunctions();
            CleanupEngineClasses();
        }
        if (m_OwnFileSystem)
            DestroyFileSystem();
    }
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;

private:
    bool m_OwnFileSystem = false;
    bool m_OwnClasses = false;
};

std::string LineError(const DataDescription& description, int line, const std::string& expected, const std::string& found)
{
    return description.fileName + ":" + std::to_string(line) + ": expected " + expected + ", found '" + found + "'";
}

std::string ManagerClassList()
{
    std::string list;
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        const char* name = ManagerContext::kManagerClassNames[index];
        if (FindClassByName(name) == nullptr)
            continue;
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

int ManagerIndexOf(const std::string& className)
{
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        if (className == ManagerContext::kManagerClassNames[index] && FindClassByName(className.c_str()) != nullptr)
            return index;
    }
    return -1;
}

// Every name the description gives a manager must be one of this build's.
bool CheckManagerNames(const DataDescription& description, std::string& error)
{
    const auto check = [&](const std::string& name, int line)
    {
        if (ManagerIndexOf(name) >= 0)
            return true;
        error = LineError(description, line, "a global manager class (" + ManagerClassList() + ")", name);
        return false;
    };
    for (const DataOmission& omission : description.omissions)
    {
        if (!check(omission.managerClass, omission.line))
            return false;
    }
    for (const DataSetting& setting : description.settings)
    {
        if (!check(setting.managerClass, setting.line))
            return false;
        for (const DataOmission& omission : description.omissions)
        {
            if (omission.managerClass == setting.managerClass)
            {
                error = LineError(description, setting.line, "a manager that is not omitted (line " + std::to_string(omission.line) + ")",
                                  setting.managerClass);
                return false;
            }
        }
    }
    return true;
}

bool IsOmitted(const DataDescription& description, const char* className)
{
    return std::any_of(description.omissions.begin(), description.omissions.end(),
                       [&](const DataOmission& omission) { return omission.managerClass == className; });
}

// The stored settings of one manager applied to its written bytes.
bool ApplySettings(const DataDescription& description, const char* className, const TypeTree& tree, std::vector<uint8_t>& bytes,
                   std::string& error)
{
    for (const DataSetting& setting : description.settings)
    {
        if (setting.managerClass != className)
            continue;
        std::string expectation;
        switch (SetStoredField(tree, bytes, setting.field, setting.value, expectation))
        {
        case StoredFieldResult::kSet:
            break;
        case StoredFieldResult::kNoSuchField:
            error = LineError(description, setting.line, std::string("a stored field of ") + className, setting.field);
            return false;
        case StoredFieldResult::kNotAValue:
            error = LineError(description, setting.line, expectation, setting.field);
            return false;
        case StoredFieldResult::kBadValue:
            error = LineError(description, setting.line, expectation + " '" + setting.field + "'", setting.value);
            return false;
        case StoredFieldResult::kCorrupt:
            error = std::string("the stored form of ") + className + " does not follow its type tree";
            return false;
        }
    }
    return true;
}

// The shaders that resource statements name, in "globalgamemanagers.assets"
// from path identifier 2 on.
struct ResourceObjects
{
    std::vector<Object*> objects;
    std::vector<int64_t> pathIDs;
};

void MakeManagers(const DataDescription& description, const ResourceObjects& resources, DataFileSet& files, DataObjectPool& pool)
{
    DataFile& managers = files.Add(kGlobalManagersFile);
    for (int index = 0; index < ManagerContext::kGlobalManagerCount; ++index)
    {
        const char* name = ManagerContext::kManagerClassNames[index];
        const ClassRecord* record = FindClassByName(name);
        if (record == nullptr || IsOmitted(description, name))
            continue;
        const int64_t pathID = index + 1;
        Object* manager = pool.MakeWritable(*record);
        if (manager == nullptr)
        {
            managers.AddWithoutFields(*record, pathID);
            continue;
        }
        if (BuildSettings* build = dynamic_cast<BuildSettings*>(manager))
        {
            build->m_Version = SerializedFileFormat::kExpectedEngineVersion;
            for (const DataScene& scene : description.scenes)
                build->scenes.emplace_back(scene.path.c_str());
        }
        if (ResourceManager* resourceManager = dynamic_cast<ResourceManager*>(manager))
        {
            // Lookups lower-case the path they are given, never the keys.
            for (size_t i = 0; i < resources.objects.size(); ++i)
            {
                resourceManager->m_Container.emplace(ToLower(EngineString(description.resources[i].path.c_str())),
                                                     PPtr<Object>(resources.objects[i]->GetInstanceID()));
                managers.ReferToObjectIn(kGlobalManagersAssetsFile, *resources.objects[i], resources.pathIDs[i]);
            }
        }
        managers.Add(*manager, pathID);
    }
}

// The name of the asset at the path: its last component without extension.
std::string AssetName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool CheckResources(const DataDescription& description, std::string& error)
{
    if (description.resources.empty())
        return true;
    for (const DataOmission& omission : description.omissions)
    {
        if (omission.managerClass == "ResourceManager")
        {
            error = LineError(description, description.resources[0].line,
                              "no resource while the ResourceManager is omitted (line " + std::to_string(omission.line) + ")",
                              description.resources[0].path);
            return false;
        }
    }
    return true;
}

void MakeScene(const DataScene& scene, size_t buildIndex, DataFileSet& files, DataObjectPool& pool)
{
    DataFile& level = files.Add("level" + std::to_string(buildIndex));
    const ClassRecord& gameObjectClass = GameObject::GetClassRecordStatic();
    const ClassRecord& transformClass = Transform::GetClassRecordStatic();
    std::vector<Transform*> transforms;
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        const DataGameObject& description = scene.objects[i];
        GameObject* gameObject = static_cast<GameObject*>(pool.Make(gameObjectClass));
        Transform* transform = static_cast<Transform*>(pool.Make(transformClass));
        gameObject->SetName(description.name.c_str());
        gameObject->SetLayerInternal(static_cast<uint32_t>(description.layer));
        gameObject->SetSelfActiveInternal(description.active);
        gameObject->GetComponentContainerInternal().push_back(ComponentPair{transformClass.runtimeTypeIndex, transform});
        transform->SetGameObjectInternal(gameObject);
        const Vector3f euler(description.rotation[0] * kDegreesToRadians, description.rotation[1] * kDegreesToRadians,
                             description.rotation[2] * kDegreesToRadians);
        transform->SetSerializedLocalTRS(Vector3f(description.position[0], description.position[1], description.position[2]),
                                         EulerToQuaternion(euler),
                                         Vector3f(description.scale[0], description.scale[1], description.scale[2]));
        if (description.parent >= 0)
        {
            Transform* parent = transforms[static_cast<size_t>(description.parent)];
            parent->GetChildrenInternal().push_back(transform);
            transform->SetParentInternal(parent);
        }
        transforms.push_back(transform);
        level.Add(*gameObject, static_cast<int64_t>(2 * i + 1));
        level.Add(*transform, static_cast<int64_t>(2 * i + 2));
    }

    // The preload list of the scene's shared assets: nothing to preload yet.
    DataFile& shared = files.Add("sharedassets" + std::to_string(buildIndex) + ".assets");
    shared.Add(*pool.MakeWritable(PreloadData::GetClassRecordStatic()), 1);
}

// "globalgamemanagers.assets": the preload data at 1, listing the resources.
ResourceObjects MakePreloadFile(const DataDescription& description, DataFileSet& files, DataObjectPool& pool)
{
    DataFile& assets = files.Add(kGlobalManagersAssetsFile);
    ResourceObjects resources;
    for (size_t i = 0; i < description.resources.size(); ++i)
    {
        Object* shader = pool.MakeWritable(Shader::GetClassRecordStatic());
        shader->SetName(AssetName(description.resources[i].path).c_str());
        resources.objects.push_back(shader);
        resources.pathIDs.push_back(static_cast<int64_t>(i + 2));
        assets.Add(*shader, static_cast<int64_t>(i + 2));
    }
    PreloadData* preload = static_cast<PreloadData*>(pool.MakeWritable(PreloadData::GetClassRecordStatic()));
    for (Object* resource : resources.objects)
        preload->m_Assets.push_back(PPtr<Object>(resource->GetInstanceID()));
    assets.Add(*preload, 1);
    return resources;
}

// "korva default resources": every asset of the built-in table whose class this
// build can write (the shaders so far), named as its row without extension.
void MakeDefaultResources(DataFileSet& files, DataObjectPool& pool)
{
    DataFile& file = files.Add(kDefaultResourcesFile);
    size_t count = 0;
    const BuiltinResourceManager::Row* rows = BuiltinResourceManager::GetRows(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ClassRecord* record = FindClassByClassID(rows[i].classID);
        Object* object = record != nullptr ? pool.MakeWritable(*record) : nullptr;
        if (object == nullptr)
            continue;
        object->SetName(AssetName(rows[i].name).c_str());
        file.Add(*object, rows[i].localIdentifier);
    }
}

bool MoveFile(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code code;
    fs::rename(from, to, code);
    if (!code)
        return true;
    // Another file system: copy, then drop the staged file.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, code);
    if (code)
    {
        error = "cannot write '" + to.string() + "': " + code.message();
        return false;
    }
    fs::remove(from, code);
    return true;
}

// The names the last build listed in the data folder; none without a list.
std::vector<std::string> ReadWrittenFiles(const fs::path& dataFolder)
{
    std::ifstream file(dataFolder / kWrittenFilesListName, std::ios::binary);
    if (!file)
        return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseWrittenFilesList(text.str());
}

bool WriteWrittenFiles(const fs::path& dataFolder, const std::vector<std::string>& names, std::string& error)
{
    const fs::path path = dataFolder / kWrittenFilesListName;
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file && file << FormatWrittenFilesList(names) && file.flush())
        return true;
    error = "cannot write '" + path.string() + "': " + (errno != 0 ? std::strerror(errno) : "unknown error");
    return false;
}

// Removes the files the last build listed that this build does not make again;
// a file it did not list stays, whatever its name.
bool RemoveStaleOutputs(const fs::path& dataFolder, const std::vector<std::string>& listed, const std::vector<std::string>& kept,
                        std::string& error)
{
    std::error_code code;
    for (const std::string& name : listed)
    {
        if (std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
        const fs::path path = dataFolder / name;
        if (!fs::is_regular_file(fs::symlink_status(path, code)))
            continue;
        if (!fs::remove(path, code) && code)
        {
            error = "cannot remove '" + path.string() + "': " + code.message();
            return false;
        }
    }
    return true;
}

// Until the moves are done the list names both builds' files, so a build that
// stops half way leaves nothing it wrote unlisted.
std::vector<std::string> UnionOf(std::vector<std::string> first, const std::vector<std::string>& second)
{
    for (const std::string& name : second)
    {
        if (std::find(first.begin(), first.end(), name) == first.end())
            first.push_back(name);
    }
    return first;
}

// A description without a scene makes data the player refuses.
bool CheckScenes(const DataDescription& description, const DataBuildOptions& options, std::string& error)
{
    if (!description.scenes.empty() || options.allowNoScenes)
        return true;
    error = description.fileName + ":" + std::to_string(std::max(description.lineCount, 1)) +
            ": expected a scene statement (the player needs a first scene), found the end of the description";
    return false;
}

size_t CountGameObjects(const DataDescription& description)
{
    size_t count = 0;
    for (const DataScene& scene : description.scenes)
        count += scene.objects.size();
    return count;
}

std::string Plural(size_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
} // namespace

bool BuildDataBundle(const DataDescription& description, const std::string& bundleFolder, const DataBuildOptions& options,
                     std::string& summary, std::string& error)
{
    // An unset variable must not build into the current folder.
    if (bundleFolder.empty())
    {
        error = "the bundle folder path is empty";
        return false;
    }
    std::error_code code;
    const fs::path bundle = fs::absolute(fs::path(bundleFolder), code);
    if (code)
    {
        error = "cannot use the bundle folder '" + bundleFolder + "': " + code.message();
        return false;
    }
    const fs::path dataFolder = bundle / "Data";
    const fs::path staging = bundle / kStagingName;
    fs::create_directories(bundle, code);
    // A staging folder a broken build left behind goes first.
    if (!code)
        fs::remove_all(staging, code);
    if (!code)
        fs::create_directories(staging, code);
    if (code)
    {
        error = "cannot make the folder '" + staging.string() + "': " + code.message();
        return false;
    }

    EngineScope engine;
    bool built = false;
    std::vector<std::string> written;
    if (CheckManagerNames(description, error) && CheckResources(description, error))
    {
        DataObjectPool pool;
        DataFileSet files;
        const ResourceObjects resources = MakePreloadFile(description, files, pool);
        MakeManagers(description, resources, files, pool);
        for (size_t i = 0; i < description.scenes.size(); ++i)
            MakeScene(description.scenes[i], i, files, pool);
        MakeDefaultResources(files, pool);
        DataFileWriteHooks hooks;
        hooks.patch = [&](const char* className, const TypeTree& tree, std::vector<uint8_t>& bytes, std::string& patchError)
        { return ApplySettings(description, className, tree, bytes, patchError); };
        built = files.WriteAll(staging.string(), hooks, written, error) && CheckScenes(description, options, error);
    }

    if (built)
        built = fs::create_directories(dataFolder, code) || !code;
    const std::vector<std::string> listed = built ? ReadWrittenFiles(dataFolder) : std::vector<std::string>();
    if (built && options.pack)
    {
        const fs::path packed = bundle / (std::string(kStagingName) + ".korva3d");
        const std::vector<std::string> archive = {kPlayerDataArchiveFile};
        std::string packSummary;
        built = PackDataFolder(staging.string(), packed.string(), packSummary, error) &&
                WriteWrittenFiles(dataFolder, UnionOf(listed, archive), error) && RemoveStaleOutputs(dataFolder, listed, archive, error) &&
                MoveFile(packed, dataFolder / kPlayerDataArchiveFile, error) && WriteWrittenFiles(dataFolder, archive, error);
        fs::remove(packed, code);
        if (built)
            summary = "Packed " + Plural(written.size(), "file", "files") + " (" + Plural(description.scenes.size(), "scene", "scenes") +
                      ", " + Plural(CountGameObjects(description), "game object", "game objects") + ") into " +
                      (dataFolder / kPlayerDataArchiveFile).string();
    }
    else if (built)
    {
        built = WriteWrittenFiles(dataFolder, UnionOf(listed, written), error) && RemoveStaleOutputs(dataFolder, listed, written, error);
        for (size_t i = 0; built && i < written.size(); ++i)
            built = MoveFile(staging / written[i], dataFolder / written[i], error);
        built = built && WriteWrittenFiles(dataFolder, written, error);
        if (built)
            summary = "Built " + Plural(written.size(), "file", "files") + " (" + Plural(description.scenes.size(), "scene", "scenes") +
                      ", " + Plural(CountGameObjects(description), "game object", "game objects") + ") into " + dataFolder.string();
    }
    else if (error.empty())
    {
        error = "cannot make the folder '" + dataFolder.string() + "': " + code.message();
    }
    fs::remove_all(staging, code);
    return built;
}
