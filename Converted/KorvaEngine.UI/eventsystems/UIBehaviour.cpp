// Bodies of the UI behaviour base: empty hooks for the classes to override.

#include "tarvic-program.h"

// Gives UI components a set of defaults to build on: the lifecycle and change notifications have
// bodies that do nothing, so an override has no base work to repeat. The constructor passes the
// object on to the MonoBehaviour constructor and sets nothing itself. The two queries at the end
// keep no state and put their question to the engine on each call.
TV_BODY(KorvaEngine_EventSystems_UIBehaviour_ctor)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_UIBehaviour_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_Awake)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnEnable)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_Start)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnDisable)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnDestroy)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnRectTransformDimensionsChange)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnBeforeTransformParentChanged)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnTransformParentChanged)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnDidApplyAnimationProperties)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnCanvasGroupChanged)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_EventSystems_UIBehaviour_OnCanvasHierarchyChanged)
{
    (void)self;
    (void)method;
}

// return isActiveAndEnabled;
TV_BODY(KorvaEngine_EventSystems_UIBehaviour_IsActive)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_UIBehaviour_IsActive);
    (void)method;
    // The cast changes only the static type; the same pointer is handed on, which relies on the
    // Behaviour part opening the object's layout.
    return KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(self),
                                                        TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled()));
}

// return this == null;
TV_BODY(KorvaEngine_EventSystems_UIBehaviour_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_EventSystems_UIBehaviour_IsDestroyed);
    (void)method;
    // This has to be the engine's equality operator and not a pointer test. An object whose native
    // side is gone still has a non-null pointer here, yet the operator reports it equal to null.
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self), nullptr,
                                          TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}
