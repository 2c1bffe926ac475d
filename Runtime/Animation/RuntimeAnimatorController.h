#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Animation/AnimationUserList.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Tags/NamedObject.h"

// The runtime's controller data and the bindings of a controller's animation
// set; the animation runtime and the Animator's bindings define them.
namespace vorbelt
{
struct ControllerConstant;
}
struct AnimationSetBindings;

// The abstract base of every controller asset an Animator plays. No concrete
// controller is registered yet: a concrete one answers its constant and its
// animation-set bindings and keeps its user list. Main thread.
class RuntimeAnimatorController : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kRuntimeAnimatorController;
    static const char* GetTypeString() { return "RuntimeAnimatorController"; }

    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    static void InitializeClass() {}
    static void CleanupClass() {}
    static void PostInitializeClass() {}

    // The runtime's constant of the controller; the Animator passes true.
    virtual vorbelt::ControllerConstant* GetControllerConstant(bool forEvaluation);
    // Owned by the controller and shared by every Animator that plays it;
    // built from the clips of GetAnimationClipIDs in that order. An Animator
    // builds a set of its own while the controller answers none with a
    // layout.
    virtual AnimationSetBindings* GetAnimationSetBindings();

    // What the controller playable asks of a concrete controller beyond the
    // two above. The clips by clip index and the state machine behaviours, as
    // instance identifiers.
    virtual const dynamic_array<InstanceID>& GetAnimationClipIDs() const;
    virtual const dynamic_array<InstanceID>& GetStateMachineBehaviourIDs() const;
    // The controller's answer to a query of its behaviour data; 0 for none.
    virtual int32_t ControllerQuery(int32_t query, void* data);
    // Whether the graphs that play it may be prepared on a job worker.
    virtual bool CanRunInJobs() const;
    // The clip replacement pairs (replaced clip, replacement clip, as
    // instance identifiers) handed to every state machine step; null for none.
    virtual const InstanceID* GetClipOverrides(uint32_t& pairCount) const;

    // The objects that use the controller, so that a change reaches them; a
    // user links itself when it binds and unlinks when it tears down.
    void AddUser(Object& user);
    void RemoveUser(Object& user);
    const dynamic_array<Object*>& GetUsers() const { return m_Users.Get(); }
    // Tells every user that the controller changed ("OnDidModifyAnimatorController");
    // each user drops its bindings and unlinks, rebinding on its next use.
    void NotifyUsers();
    // A destroyed controller tells its users first, so none keeps a link to it.
    void CleanupBeforeDestroy() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    AnimationUserList m_Users;
};
