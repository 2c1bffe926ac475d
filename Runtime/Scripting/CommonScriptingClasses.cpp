/*
 * Looks up managed classes and methods by name and keeps the results in one heap-allocated record
 * per module. A getter call lands in ScriptingClassCache::Get, which on first use builds the
 * record, fills it through a generated Fill function and registers the record's two callbacks.
 * From then on each run of RunScriptingClassCacheInitializers swaps that record for a newly filled
 * one. The record is made current before its fill starts, so a nested request for it gets the
 * partly filled record instead of recursing.
 */
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// A function-local static is constructed on the first call, so a registration made while another
// source file's statics are being set up still finds a usable array.
CallbackArray<>& ClassCacheInitializers()
{
    static CallbackArray<> s_Initializers;
    return s_Initializers;
}

CallbackArray<>& ClassCacheCleanups()
{
    static CallbackArray<> s_Cleanups;
    return s_Cleanups;
}

// The assembly is fixed; logged only picks the variant that reports a failure, and the record
// stores whatever that variant returns.
ScriptingClassPtr LookUpClass(const char* namespaze, const char* classPath, bool logged)
{
    return logged ? LookupScriptingClassOrError(kEngineAssemblyName, namespaze, classPath)
                  : LookupScriptingClass(kEngineAssemblyName, namespaze, classPath);
}

ScriptingMethodPtr LookUpMethod(const char* namespaze, const char* classPath, const char* methodName, bool logged)
{
    return logged ? LookupScriptingMethodOrError(kEngineAssemblyName, namespaze, classPath, methodName)
                  : LookupScriptingMethod(kEngineAssemblyName, namespaze, classPath, methodName);
}

// One record kind: its current record, the initialiser that replaces it with a
// freshly filled one, and the cleanup that frees it.
template <class Record, void (*Fill)(Record&)> struct ScriptingClassCache
{
    // Every Record and Fill pair has its own pointer. Null means the record is not built yet, or
    // that Cleanup has freed it.
    static inline Record* s_Current = nullptr;

    static void Initialize()
    {
        // The new record is current before it is filled, as a lookup made while
        // filling may ask for it; nobody keeps the previous one across a wake.
        Record* previous = s_Current;
        s_Current = KORVA_NEW(Record, MemLabel::ScriptManager);
        KORVA_DELETE(previous, MemLabel::ScriptManager);
        Fill(*s_Current);
    }

    static void Cleanup()
    {
        KORVA_DELETE(s_Current, MemLabel::ScriptManager);
        // With the pointer null, the next Get builds a new record instead of returning freed
        // memory.
        s_Current = nullptr;
    }

    static const Record& Get()
    {
        if (s_Current == nullptr)
        {
            // This sets s_Current before it fills, so a nested Get for the same record skips this
            // branch and does not register again.
            Initialize();
            RegisterScriptingClassCache(&Initialize, &Cleanup);
        }
        return *s_Current;
    }
};

} // namespace

// The tables' lengths, so that an entry lost in an edit fails the build.
#define KORVA_COUNT_SCRIPTING_ENTRY(...) +1
// Each entry turns into +1, so a list of three reads 0 +1 +1 +1 and equals 3. Change the number
// together with the list; replacing one entry by another keeps the count and passes.
static_assert(0 KORVA_COMMON_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 129);
static_assert(0 KORVA_PHYSICS_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 6);
static_assert(0 KORVA_PHYSICS2D_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 5);
static_assert(0 KORVA_AUDIO_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 4);
static_assert(0 KORVA_ANIMATION_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 16);
static_assert(0 KORVA_TEXT_RENDERING_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 6);
static_assert(0 KORVA_UI_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 1);
static_assert(0 KORVA_IMGUI_SCRIPTING_CLASSES(KORVA_COUNT_SCRIPTING_ENTRY, KORVA_COUNT_SCRIPTING_ENTRY) == 10);

#define KORVA_FILL_SCRIPTING_CLASS(field, namespaze, classPath, logged) record.field = LookUpClass(namespaze, classPath, logged);
#define KORVA_FILL_SCRIPTING_METHOD(field, namespaze, classPath, methodName, logged)                                                       \
    record.field = LookUpMethod(namespaze, classPath, methodName, logged);
// LIST arrives as a bare macro name and expands once the parentheses follow it. Its entries have
// no separators, so the fill macros carry their own semicolons. A list entry without a matching
// field in Record fails to compile.
#define KORVA_DEFINE_SCRIPTING_CLASS_GETTER(Record, LIST, Getter)                                                                          \
    static void Fill##Record(Record& record)                                                                                               \
    {                                                                                                                                      \
        LIST(KORVA_FILL_SCRIPTING_CLASS, KORVA_FILL_SCRIPTING_METHOD)                                                                      \
    }                                                                                                                                      \
    const Record& Getter()                                                                                                                 \
    {                                                                                                                                      \
        return ScriptingClassCache<Record, &Fill##Record>::Get();                                                                          \
    }

KORVA_DEFINE_SCRIPTING_CLASS_GETTER(CommonScriptingClasses, KORVA_COMMON_SCRIPTING_CLASSES, GetCommonScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(PhysicsScriptingClasses, KORVA_PHYSICS_SCRIPTING_CLASSES, GetPhysicsScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(Physics2DScriptingClasses, KORVA_PHYSICS2D_SCRIPTING_CLASSES, GetPhysics2DScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(AudioScriptingClasses, KORVA_AUDIO_SCRIPTING_CLASSES, GetAudioScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(AnimationScriptingClasses, KORVA_ANIMATION_SCRIPTING_CLASSES, GetAnimationScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(TextRenderingScriptingClasses, KORVA_TEXT_RENDERING_SCRIPTING_CLASSES, GetTextRenderingScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(UIScriptingClasses, KORVA_UI_SCRIPTING_CLASSES, GetUIScriptingClasses)
KORVA_DEFINE_SCRIPTING_CLASS_GETTER(IMGUIScriptingClasses, KORVA_IMGUI_SCRIPTING_CLASSES, GetIMGUIScriptingClasses)

void RegisterScriptingClassCache(ScriptingClassCacheCallback initializer, ScriptingClassCacheCallback cleanup)
{
    ClassCacheInitializers().Register(initializer);
    ClassCacheCleanups().Register(cleanup);
}

// A record whose getter has not run yet is not in the list and stays unbuilt. Ask the getters
// again after this call, as the records they returned before have been replaced and freed.
void RunScriptingClassCacheInitializers()
{
    ClassCacheInitializers().Invoke();
}
