#include "Runtime/Objects/ClassRegistrationList.h"

#include <type_traits>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"

namespace
{
#define KORVA_COUNT_CLASS(...) +1
static_assert(1 KORVA_REGISTERED_CLASS_LIST(KORVA_COUNT_CLASS) == kRegisteredClassCount, "the list holds every class but Object");
#undef KORVA_COUNT_CLASS

template <class T, uint32_t Callbacks>
void RegisterClassOf(ClassRegistry& registry, int32_t classID, const char* name, const char* classNamespace, bool isAbstract, bool flag2)
{
    ClassRegistration registration;
    ClassRecord& record = registration.record;
    record.base = &T::Super::GetClassRecordStatic();
    if constexpr (std::is_abstract_v<T>)
        record.factory = &ProduceAbstractObject;
    else
        record.factory = isAbstract ? &ProduceAbstractObject : &ProduceObject<T>;
    record.className = name;
    record.classNamespace = classNamespace;
    record.classID = classID;
    record.size = static_cast<int32_t>(sizeof(T));
    record.isAbstract = isAbstract;
    record.flag2 = flag2;
    registration.staticRecord = &T::s_ClassRecord;
    // A class names the callbacks it has; the list says which of them it registers.
    if constexpr ((Callbacks & kClassI) != 0)
        registration.callbacks.initialize = &T::InitializeClass;
    if constexpr ((Callbacks & kClassP) != 0)
        registration.callbacks.postInitialize = &T::PostInitializeClass;
    if constexpr ((Callbacks & kClassC) != 0)
        registration.callbacks.cleanup = &T::CleanupClass;
    registry.RegisterClass(registration);
}
} // namespace

void RegisterAllClasses(ClassRegistry& registry)
{
    RegisterMessageParameterPseudoTypes(registry);
#define KORVA_REGISTER_CLASS(classID, Type, name, classNamespace, base, isAbstract, flag2, callbacks)                                      \
    RegisterClassOf<Type, (callbacks)>(registry, classID, name, classNamespace, isAbstract, flag2);
    KORVA_REGISTERED_CLASS_LIST(KORVA_REGISTER_CLASS)
#undef KORVA_REGISTER_CLASS
}
