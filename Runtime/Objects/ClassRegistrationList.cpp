#include "Runtime/Objects/ClassRegistrationList.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/Format.h"

namespace
{
#define KORVA_COUNT_CLASS(...) +1
static_assert(1 KORVA_REGISTERED_CLASS_LIST(KORVA_COUNT_CLASS) == kRegisteredClassCount, "the list holds every class but Object");
#undef KORVA_COUNT_CLASS

constexpr int kListedClassCount = kRegisteredClassCount - 1;
constexpr int kBaseIsObject = -1;
constexpr int kBaseUnknown = -2;

// The list's own columns; the C++ type is the stand-in's, below, or none.
struct ListedClass
{
    int32_t classID;
    const char* name;
    const char* classNamespace;
    const char* baseName;
    bool isAbstract;
    bool flag2;
    uint32_t callbacks;
};

#define KORVA_LISTED_CLASS(classID, Type, name, classNamespace, base, isAbstract, flag2, callbacks)                                        \
    ListedClass{classID, #name, classNamespace, #base, isAbstract, flag2, (callbacks)},
constexpr ListedClass kListedClasses[] = {KORVA_REGISTERED_CLASS_LIST(KORVA_LISTED_CLASS)};
#undef KORVA_LISTED_CLASS
static_assert(std::size(kListedClasses) == kListedClassCount);

// The enumeration is made from the list; this holds it to the list's IDs and
// count should either be edited by hand.
#define KORVA_ENUMERATED_CLASS_ID(classID, Type, name, ...) ClassID::k##name,
constexpr ClassID::Value kEnumeratedClassIDs[] = {KORVA_REGISTERED_CLASS_LIST(KORVA_ENUMERATED_CLASS_ID)};
#undef KORVA_ENUMERATED_CLASS_ID
constexpr bool EnumerationMatchesList()
{
    for (int i = 0; i < kListedClassCount; ++i)
    {
        if (kEnumeratedClassIDs[i] != kListedClasses[i].classID)
            return false;
    }
    return ClassID::kObject == 0;
}
static_assert(std::size(kEnumeratedClassIDs) == kListedClassCount && EnumerationMatchesList());

// Bases are named by class name; names are unique in the list.
constexpr int BaseIndexOf(const char* baseName)
{
    if (std::string_view(baseName) == "Object")
        return kBaseIsObject;
    for (int i = 0; i < kListedClassCount; ++i)
    {
        if (std::string_view(kListedClasses[i].name) == baseName)
            return i;
    }
    return kBaseUnknown;
}

constexpr bool EveryBaseIsListed()
{
    for (const ListedClass& listed : kListedClasses)
    {
        if (BaseIndexOf(listed.baseName) == kBaseUnknown)
            return false;
    }
    return true;
}
static_assert(EveryBaseIsListed(), "every base is Object or a listed class");

int IndexOfClassID(int32_t classID)
{
    for (int i = 0; i < kListedClassCount; ++i)
    {
        if (kListedClasses[i].classID == classID)
            return i;
    }
    return -1;
}

template <class T, uint32_t Callbacks> ClassImplementation StandInImplementation()
{
    if constexpr (std::is_same_v<T, NoStandIn>)
    {
        // Nothing until a higher module installs the class.
        return ClassImplementation();
    }
    else
    {
        // A class names the callbacks it has; the list says which of them it registers.
        ClassCallbacks callbacks;
        if constexpr ((Callbacks & kClassI) != 0)
            callbacks.initialize = &T::InitializeClass;
        if constexpr ((Callbacks & kClassP) != 0)
            callbacks.postInitialize = &T::PostInitializeClass;
        if constexpr ((Callbacks & kClassC) != 0)
            callbacks.cleanup = &T::CleanupClass;
        return MakeClassImplementation<T>(callbacks);
    }
}

using ImplementationMaker = ClassImplementation (*)();
#define KORVA_STAND_IN_MAKER(classID, Type, name, classNamespace, base, isAbstract, flag2, callbacks)                                      \
    &StandInImplementation<Type, (callbacks)>,
constexpr ImplementationMaker kStandIns[] = {KORVA_REGISTERED_CLASS_LIST(KORVA_STAND_IN_MAKER)};
#undef KORVA_STAND_IN_MAKER
static_assert(std::size(kStandIns) == kListedClassCount);

#define KORVA_LISTED_RECORD(classID, ...) &s_ListedClassRecord<classID>,
ClassRecord* const kListedRecords[] = {KORVA_REGISTERED_CLASS_LIST(KORVA_LISTED_RECORD)};
#undef KORVA_LISTED_RECORD
static_assert(std::size(kListedRecords) == kListedClassCount);

// The factory of a listed class that this program has no code for.
template <int Index> Object* ProduceWithoutImplementation(MemoryLabel, ObjectCreationMode)
{
    ErrorString(Format("Class %s cannot be created: no implementation of it is installed in this program.", kListedClasses[Index].name));
    return nullptr;
}

template <int... Indices>
constexpr std::array<ObjectFactory, sizeof...(Indices)> MakeRefusingFactories(std::integer_sequence<int, Indices...>)
{
    return {&ProduceWithoutImplementation<Indices>...};
}
constexpr std::array<ObjectFactory, kListedClassCount> kRefusingFactories =
    MakeRefusingFactories(std::make_integer_sequence<int, kListedClassCount>());

// Installed by higher layers before the registration; main thread, start-up.
constinit ClassImplementation s_Implementations[kListedClassCount];
constinit bool s_HasImplementation[kListedClassCount] = {};

bool CallbacksMatchList(const ClassCallbacks& callbacks, uint32_t listed)
{
    return (callbacks.initialize != nullptr) == ((listed & kClassI) != 0) &&
           (callbacks.postInitialize != nullptr) == ((listed & kClassP) != 0) &&
           (callbacks.cleanup != nullptr) == ((listed & kClassC) != 0);
}

// The implementations one registration works with, and which of them have the
// same C++ bases as the registry will record.
class RegistrationPlan
{
public:
    RegistrationPlan()
    {
        for (int i = 0; i < kListedClassCount; ++i)
        {
            m_StandIns[i] = kStandIns[i]();
            m_Chosen[i] = s_HasImplementation[i] ? s_Implementations[i] : m_StandIns[i];
            m_Soundness[i] = kUnknown;
        }
        // A class with neither: its listed record, the size its stand-in had,
        // and a factory that says why it makes nothing.
        for (int i = 0; i < kListedClassCount; ++i)
        {
            m_Uninstalled[i] = m_Chosen[i].staticRecord == nullptr;
            if (!m_Uninstalled[i])
                continue;
            m_Chosen[i].staticRecord = kListedRecords[i];
            m_Chosen[i].size = StandInSize(i);
            m_Chosen[i].factory = kListedClasses[i].isAbstract ? &ProduceAbstractObject : kRefusingFactories[i];
        }
    }

    bool IsUninstalled(int index) const { return m_Uninstalled[index]; }

    const ClassImplementation& Chosen(int index) const { return m_Chosen[index]; }

    const ClassRecord* RegisteredBase(int index) const
    {
        const int base = BaseIndexOf(kListedClasses[index].baseName);
        return base == kBaseIsObject ? &Object::GetClassRecordStatic() : m_Chosen[base].staticRecord;
    }

    // The C++ base is the registered base, and so on up to Object.
    bool IsSound(int index)
    {
        if (m_Soundness[index] != kUnknown)
            return m_Soundness[index] == kSound;
        // A cycle cannot come from the list; were it there, it would end here.
        m_Soundness[index] = kUnsound;
        const int base = BaseIndexOf(kListedClasses[index].baseName);
        const bool sound = m_Chosen[index].nativeBase == RegisteredBase(index) && (base == kBaseIsObject || IsSound(base));
        m_Soundness[index] = sound ? kSound : kUnsound;
        return sound;
    }

    // A message names a stand-in's or the listed record for a parameter until
    // the real class replaces it; then it names the real one.
    const ClassRecord* ParameterClassOf(const ClassRecord* listed) const
    {
        if (listed == nullptr)
            return nullptr;
        for (int i = 0; i < kListedClassCount; ++i)
        {
            if (listed == m_StandIns[i].staticRecord || listed == kListedRecords[i])
                return m_Chosen[i].staticRecord;
        }
        return listed;
    }

private:
    // The size of the nearest class up the list that has a stand-in: what the
    // registry answered while every class had one.
    int32_t StandInSize(int index) const
    {
        for (int at = index; at != kBaseIsObject; at = BaseIndexOf(kListedClasses[at].baseName))
        {
            if (m_StandIns[at].staticRecord != nullptr)
                return m_StandIns[at].size;
        }
        return static_cast<int32_t>(sizeof(Object));
    }

    enum Soundness : uint8_t
    {
        kUnknown,
        kSound,
        kUnsound,
    };

    ClassImplementation m_StandIns[kListedClassCount];
    ClassImplementation m_Chosen[kListedClassCount];
    Soundness m_Soundness[kListedClassCount];
    bool m_Uninstalled[kListedClassCount];
};
#define KORVA_MESSAGE_ADDRESS(identifier, ...) &identifier,
MessageIdentifier* const kMessages[] = {KORVA_MESSAGE_LIST(KORVA_MESSAGE_ADDRESS)};
#undef KORVA_MESSAGE_ADDRESS
static_assert(std::size(kMessages) == kMessageIdentifierCount);

// Taken at the first registration, before anything was retargeted.
const ClassRecord* const* OriginalParameterClasses()
{
    static const ClassRecord* s_Original[kMessageIdentifierCount];
    static bool s_Taken = false;
    if (!s_Taken)
    {
        for (int i = 0; i < kMessageIdentifierCount; ++i)
            s_Original[i] = kMessages[i]->parameterClass;
        s_Taken = true;
    }
    return s_Original;
}
} // namespace

bool SetClassImplementation(int32_t classID, const char* className, const ClassImplementation& implementation)
{
    const int index = IndexOfClassID(classID);
    if (index < 0)
    {
        ErrorString(Format("Class ID %d (%s) is not in the class registration list; its implementation is ignored.", classID,
                           className != nullptr ? className : "null"));
        return false;
    }
    const ListedClass& listed = kListedClasses[index];
    if (className == nullptr || std::strcmp(className, listed.name) != 0)
    {
        ErrorString(Format("The implementation of class ID %d is named %s, but the class registration list names it %s; it is ignored.",
                           classID, className != nullptr ? className : "null", listed.name));
        return false;
    }
    if (implementation.factory == nullptr || implementation.staticRecord == nullptr || implementation.nativeBase == nullptr ||
        implementation.size <= 0)
    {
        ErrorString(Format("The implementation of class %s lacks its factory, record, base or size; it is ignored.", listed.name));
        return false;
    }
    if (!CallbacksMatchList(implementation.callbacks, listed.callbacks))
    {
        ErrorString(Format("The implementation of class %s has other class callbacks than the class registration list registers; it is "
                           "ignored.",
                           listed.name));
        return false;
    }
    s_Implementations[index] = implementation;
    s_HasImplementation[index] = true;
    return true;
}

void ResetClassImplementations()
{
    for (int i = 0; i < kListedClassCount; ++i)
    {
        s_Implementations[i] = ClassImplementation();
        s_HasImplementation[i] = false;
    }
}

void RegisterAllClasses(ClassRegistry& registry)
{
    RegisterMessageParameterPseudoTypes(registry);

    RegistrationPlan plan;
    for (int i = 0; i < kListedClassCount; ++i)
    {
        const ListedClass& listed = kListedClasses[i];
        const ClassImplementation& implementation = plan.Chosen(i);
        const bool sound = plan.IsSound(i);
        if (!sound && s_HasImplementation[i])
        {
            ErrorString(
                Format("Class %s cannot be created: its C++ base classes are not the classes registered as its bases.", listed.name));
        }

        ClassRegistration registration;
        ClassRecord& record = registration.record;
        record.base = plan.RegisteredBase(i);
        // A class this program has no code for keeps its refusing factory.
        if (plan.IsUninstalled(i))
            record.factory = implementation.factory;
        else
            record.factory = listed.isAbstract || !sound ? &ProduceAbstractObject : implementation.factory;
        record.className = listed.name;
        record.classNamespace = listed.classNamespace;
        record.classID = listed.classID;
        record.size = implementation.size;
        record.isAbstract = listed.isAbstract;
        record.flag2 = listed.flag2;
        registration.staticRecord = implementation.staticRecord;
        registration.callbacks = implementation.callbacks;
        registry.RegisterClass(registration);
    }

    // Restated from the parameter classes the messages started with on every
    // registration, so a start-up with the stand-ins after one with real classes
    // names the stand-ins again.
    const ClassRecord* const* original = OriginalParameterClasses();
    for (int i = 0; i < kMessageIdentifierCount; ++i)
        kMessages[i]->parameterClass = plan.ParameterClassOf(original[i]);
}
