/*
 * Holds a services pointer that is never null, since passing null selects the built-in defaults;
 * callers need no check.
 */
#include "Runtime/Mono/MonoBehaviourServices.h"

namespace
{
MonoBehaviourServices s_DefaultBehaviourServices;
MonoBehaviourServices* s_BehaviourServices = &s_DefaultBehaviourServices;
} // namespace

MonoBehaviourServices& GetMonoBehaviourServices()
{
    return *s_BehaviourServices;
}

void SetMonoBehaviourServices(MonoBehaviourServices* services)
{
    s_BehaviourServices = services != nullptr ? services : &s_DefaultBehaviourServices;
}
