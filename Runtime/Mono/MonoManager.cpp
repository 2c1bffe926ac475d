/*
 * Opens the assemblies the manager names and builds the tables that link managed classes with
 * native class records. AwakeAfterLoad drives the work in a fixed order: images first, then the
 * core library classes, then the tables, which read both. Name lookups go through
 * GetScriptingClass, which searches the opened images; the engine lookup repeats it for each
 * engine namespace. While a manager wakes, a file-level pointer makes it reachable for class
 * lookups, because the global-manager table does not hold it yet.
 */
#include "Runtime/Mono/MonoManager.h"

#include <cstring>
#include <string_view>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "libtarvic/include/tarvic-api.h"

KORVA_IMPLEMENT_OBJECT_CLASS(MonoManager)

namespace
{
constexpr const char* kEngineAssembly = "KorvaEngine.dll";
constexpr const char* kEngineNamespaces[] = {
    "KorvaEngine", "KorvaEngine.Audio", "KorvaEngine.Experimental.Director", "KorvaEngine.AI", "KorvaEngine.Profiling", "KorvaEngine.VR",
};

// The image name's last path component without its extension.
std::string_view ShortAssemblyName(std::string_view imageName)
{
    // Only the last extension is cut: "Managed/KorvaEngine.UI.dll" becomes "KorvaEngine.UI", not
    // "KorvaEngine".
    const size_t slash = imageName.find_last_of("/\\");
    if (slash != std::string_view::npos)
        imageName.remove_prefix(slash + 1);
    const size_t dot = imageName.rfind('.');
    return dot == std::string_view::npos ? imageName : imageName.substr(0, dot);
}

bool AssemblyNameMatches(std::string_view wanted, const char* imageName)
{
    // The image name is shortened but the wanted name is not: image "KorvaEngine.dll" answers to
    // "KorvaEngine.dll" and "KorvaEngine", while an image named plain "KorvaEngine" does not
    // answer to "KorvaEngine.dll".
    return wanted == imageName || wanted == ShortAssemblyName(imageName);
}

bool DerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    // A class that was not found, on either side, counts as not derived, so callers can pass
    // lookup results unchecked.
    return klass != nullptr && parent != nullptr && tarvic_class_has_parent(klass, parent);
}

// A manager wakes before the global-manager table holds it; the class tables
// it fills meanwhile look classes up in its own assemblies.
const MonoManager* s_WakingManager = nullptr;
} // namespace

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
}

MonoManager::~MonoManager()
{
    // Takes back the provider that AwakeAfterLoad installed as its last step.
    SetStackTraceProvider(nullptr);
}

void MonoManager::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<MonoManager>::Get());
}

void MonoManager::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void MonoManager::LoadAllAssemblies()
{
    // The images run parallel to the names. An empty name or an assembly that does not open leaves
    // a null in its slot, so later indices do not shift: with the second of three names empty, the
    // third image still sits at index 2.
    m_AssemblyImages.assign(m_AssemblyNames.size(), nullptr);
    TarvicDomain* domain = tarvic_domain_get();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i].empty())
            continue;
        if (const TarvicAssembly* assembly = tarvic_domain_assembly_open(domain, m_AssemblyNames[i].c_str()))
            m_AssemblyImages[i] = tarvic_assembly_get_image(assembly);
    }
    // Its exception is logged for instance identifier 0; a missing method is not called.
    ScriptingInvocation catcher(kEngineAssembly, "KorvaEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    ScriptingExceptionPtr exception = nullptr;
    catcher.Invoke(&exception);
}

void MonoManager::AwakeAfterLoad(AwakeFromLoadMode)
{
    // A program that never started the managed runtime has nothing to bind.
    if (tarvic_get_corlib() == nullptr)
        return;
    // The earlier value is put back afterwards rather than null, so a wake that runs inside
    // another one does not end the outer manager's turn.
    const MonoManager* previous = s_WakingManager;
    s_WakingManager = this;
    LoadAllAssemblies();
    FillCoreLibraryClasses();
    BuildNativeTypeClassTables();
    s_WakingManager = previous;
    SetStackTraceProvider(&AppendManagedStackTraceToLog);
}

ScriptingClassPtr MonoManager::GetScriptingClass(const char* assemblyName, const char* classNamespace, const char* className) const
{
    // A string_view must not be built from a null pointer, hence the replacement.
    const std::string_view wanted = assemblyName != nullptr ? assemblyName : "";
    // The core library is asked directly and its answer is final: a class missing there is not
    // searched for in the opened assemblies.
    if (AssemblyNameMatches(wanted, "mscorlib.dll"))
        return tarvic_class_from_name(tarvic_get_corlib(), classNamespace, className);
    for (ScriptingImagePtr image : m_AssemblyImages)
    {
        if (image == nullptr || !AssemblyNameMatches(wanted, tarvic_image_get_name(image)))
            continue;
        // A matching image without the class does not end the search, as a later image may match
        // the same name.
        if (ScriptingClassPtr klass = tarvic_class_from_name(image, classNamespace, className))
            return klass;
    }
    return nullptr;
}

// Compares image pointers, not names. The result is also the position in m_AssemblyNames; -1 means
// the image is not among those opened.
int32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int32_t>(i);
    }
    return -1;
}

ScriptingClassPtr MonoManager::FindEngineClassByNativeName(const char* name) const
{
    // The order of the namespaces decides: a name present in two of them resolves to the earlier
    // one.
    for (const char* classNamespace : kEngineNamespaces)
    {
        if (ScriptingClassPtr klass = GetScriptingClass(kEngineAssembly, classNamespace, name))
            return klass;
    }
    return nullptr;
}

// Fills two tables with different rules. By runtime type, a native class without a managed class
// of its own takes that of its nearest base that has one. The pairs hold own matches only: if B
// has a managed class and its child C has none, C's slot holds B's class, but B's class is paired
// with B alone, so the way back stays unambiguous.
void MonoManager::BuildNativeTypeClassTables()
{
    dynamic_array<const ClassRecord*> nativeClasses;
    FindAllDerivedClasses(Object::GetClassRecordStatic(), nativeClasses, false);

    std::vector<ScriptingClassPtr> classesByRuntimeType(GetClassRegistry()->GetRuntimeTypeCount(), nullptr);
    std::vector<std::pair<ScriptingClassPtr, const ClassRecord*>> pairs;
    ScriptingClassPtr managedObject = GetScriptingClass(kEngineAssembly, "KorvaEngine", "Object");
    const auto ownClassOf = [&](const ClassRecord& record)
    {
        ScriptingClassPtr klass = FindEngineClassByNativeName(record.className);
        // A matching name is not enough: a managed class that merely shares the name and does not
        // derive from KorvaEngine.Object is refused.
        return DerivesFrom(klass, managedObject) ? klass : nullptr;
    };
    for (const ClassRecord* record : nativeClasses)
    {
        ScriptingClassPtr own = ownClassOf(*record);
        ScriptingClassPtr bound = own;
        // The nearest base's class; the root Object gives none.
        for (const ClassRecord* base = record->base; bound == nullptr && base != nullptr && base->base != nullptr; base = base->base)
            bound = ownClassOf(*base);
        // Going through uint32_t turns a negative index into a huge one (-1 becomes 4294967295),
        // so the single bound check below also rejects it.
        const auto index = static_cast<size_t>(static_cast<uint32_t>(record->runtimeTypeIndex));
        if (index < classesByRuntimeType.size())
            classesByRuntimeType[index] = bound;
        if (own != nullptr)
            pairs.emplace_back(own, record);
    }

    // The message parameter types that stand for managed classes.
    const std::pair<ScriptingClassPtr, const ClassRecord*> parameterTypes[] = {
        {FindEngineClassByNativeName("Collision"), &PseudoTypes::Collision},
        {FindEngineClassByNativeName("Collision2D"), &PseudoTypes::Collision2D},
        {m_CoreLibraryClasses.boolean, &PseudoTypes::Bool},
        {m_CoreLibraryClasses.int32, &PseudoTypes::Int},
        {m_CoreLibraryClasses.single, &PseudoTypes::Float},
    };
    for (const auto& pair : parameterTypes)
    {
        // A class that was not found gets no pair, which keeps null keys out of the table.
        if (pair.first != nullptr)
            pairs.push_back(pair);
    }
    SetNativeTypeTables(std::move(classesByRuntimeType), std::move(pairs));
}

// Climbs from the class to its parents until a name has a native record of the fitting kind. Null
// when the class is null, the climb leaves the managed Object's line or no record fits.
const ClassRecord* MonoManager::FindNativeTypeForScriptClass(ScriptingClassPtr klass) const
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr managedObject = common.object;
    ScriptingClassPtr monoBehaviour = common.monoBehaviour;
    ScriptingClassPtr scriptableObject = common.scriptableObject;
    const ClassRecord* nativeMonoBehaviour = FindClassByName("MonoBehaviour");
    for (ScriptingClassPtr current = klass; current != nullptr; current = tarvic_class_get_parent(current))
    {
        // No further parent can derive from Object once this one does not, so the climb ends here.
        if (!DerivesFrom(current, managedObject))
            return nullptr;
        const char* name = tarvic_class_get_name(current);
        // A ScriptableObject instance is carried by a native MonoBehaviour, so that record is
        // looked up instead. The namespace is compared too, so a user's class of the same name
        // elsewhere is not redirected.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(tarvic_class_get_namespace(current), "KorvaEngine") == 0)
            name = "MonoBehaviour";
        const ClassRecord* record = FindClassByName(name);
        if (record == nullptr)
            continue;
        const bool isScriptClass = DerivesFrom(current, monoBehaviour) || DerivesFrom(current, scriptableObject);
        const bool isNativeBehaviour = nativeMonoBehaviour != nullptr && record->IsDerivedFrom(*nativeMonoBehaviour);
        // Records are found by bare name, so a script class can hit an unrelated native one. Both
        // sides must agree: a MonoBehaviour script named "Camera" that finds a native Camera
        // record gives true against false, and the climb goes on to its parent.
        if (isScriptClass == isNativeBehaviour)
            return record;
    }
    return nullptr;
}

ScriptingManager* GetScriptingManager()
{
    return GetMonoManager();
}

MonoManager* GetMonoManager()
{
    return GetManagerOfClass<MonoManager>(ManagerContext::kMonoManager);
}

const MonoManager* GetMonoManagerForClassLookup()
{
    // The waking manager goes first, even if the table already holds another, so lookups made
    // during its wake see the images it has just opened.
    return s_WakingManager != nullptr ? s_WakingManager : GetMonoManager();
}

MonoManager* GetMonoManagerForRendering()
{
    return GetMonoManager();
}
