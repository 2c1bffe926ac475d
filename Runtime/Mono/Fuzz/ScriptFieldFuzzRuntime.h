#pragma once

// The set-up the script-field fuzz entries share: the managed runtime started
// once on the EngineScripts program (KORVA_SCRIPT_FIELD_FUZZ_DATA, defined by
// the including target) with a GUI module, and the fixtures' field access.

#include <cstdlib>
#include <cstring>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/IMGUI.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace ScriptFieldFuzz
{
// The running runtime's manager; null before the start and after the stop.
inline MonoManager*& Manager()
{
    static MonoManager* manager = nullptr;
    return manager;
}

// The GUI module as far as the serialization asks: its GUIStyle class, looked
// up when asked (the runtime starts after the module is made).
class StyleClassIMGUI final : public IIMGUI
{
public:
    explicit StyleClassIMGUI(ScriptingClassPtr (*styleClass)()) : m_StyleClass(styleClass) {}
    TarvicClass* GetGUIStyleClass() override { return m_StyleClass(); }

private:
    ScriptingClassPtr (*m_StyleClass)();
};

// Starts the runtime unless it runs: the engine and fixture
// assemblies loaded and the GUI module installed; aborts when the runtime does
// not start. The one argument (the program's name) is kept by the runtime, so
// it lives as long.
inline void StartRuntime(const char* const* arguments, IIMGUI* imgui)
{
    MonoManager*& manager = Manager();
    if (manager != nullptr)
        return;
    SilenceEngineConsole();
    InitializeEngineClasses();
    if (!InitializeScriptingRuntime(KORVA_SCRIPT_FIELD_FUZZ_DATA "/Managed", KORVA_SCRIPT_FIELD_FUZZ_DATA "/Managed", 1, arguments))
        abort();
    manager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    manager->SetAssemblyNames({"KorvaEngine.dll", "KorvaEngine.UI.dll", "BehaviourFixtures.dll", "UIFixtures.dll"});
    manager->AwakeAfterLoad(kDidLoadFromDisk);
    SetIIMGUI(imgui);
}

// Stops the runtime when it runs.
inline void StopRuntime()
{
    MonoManager*& manager = Manager();
    if (manager == nullptr)
        return;
    SetIIMGUI(nullptr);
    DestroySingleObject(manager);
    manager = nullptr;
    ShutdownScriptingRuntime();
    CleanupEngineClasses();
}

// A class of the fixtures' "Test" namespace; aborts when missing.
inline ScriptingClassPtr FixtureClass(const char* name)
{
    ScriptingClassPtr klass = Manager()->GetScriptingClass("BehaviourFixtures.dll", "Test", name);
    if (klass == nullptr)
        abort();
    return klass;
}

inline ScriptingClassPtr EngineClass(const char* name)
{
    return Manager()->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", name);
}

// A class of the UI library's event systems; aborts when missing.
inline ScriptingClassPtr EventSystemsClass(const char* name)
{
    ScriptingClassPtr klass = Manager()->GetScriptingClass("KorvaEngine.UI.dll", "KorvaEngine.EventSystems", name);
    if (klass == nullptr)
        abort();
    return klass;
}

// A class of another assembly of the program; aborts when missing.
inline ScriptingClassPtr ProgramClass(const char* assembly, const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = Manager()->GetScriptingClass(assembly, namespaze, name);
    if (klass == nullptr)
        abort();
    return klass;
}

// The data of the object's field of the name; aborts when missing.
inline void* FieldAddress(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    if (field == nullptr)
        abort();
    return reinterpret_cast<char*>(object) + scripting_field_get_offset(field);
}

template <class T> void SetField(ScriptingObjectPtr object, const char* name, const T& value)
{
    std::memcpy(FieldAddress(object, name), &value, sizeof(T));
}

// A managed wrapper of the class whose first field points at the record. The
// record is the caller's, so the wrapper's finalizer must not free it.
template <class Record> ScriptingObjectPtr Wrapper(ScriptingClassPtr klass, Record* record)
{
    ScriptingObjectPtr wrapper = scripting_object_new(klass);
    std::memcpy(reinterpret_cast<char*>(wrapper) + 16, &record, sizeof(record));
    ScriptingInvocation keep(Manager()->GetScriptingClass("mscorlib.dll", "System", "GC"), "SuppressFinalize");
    keep.AddObject(wrapper);
    ScriptingExceptionPtr exception = nullptr;
    keep.Invoke(&exception);
    return wrapper;
}
// The fixtures' callbacks journal each call; the journal starts empty for each input.
inline void ClearJournal()
{
    ScriptingInvocation clear(Manager()->GetScriptingClass("BehaviourFixtures.dll", "Fixtures", "Journal"), "Clear");
    ScriptingExceptionPtr exception = nullptr;
    clear.Invoke(&exception);
}
} // namespace ScriptFieldFuzz
