/*
 * Builds an Animator's type tree and its bytes in an older layout from a few chosen settings. Each
 * function copies the form into a local struct whose Transfer names the fields in stored order,
 * then hands it to the tree builder or the byte writer. Both outputs come from that one walk, so
 * they agree as long as both are given the same form.
 */
#include "Runtime/Animation/Fuzz/AnimatorVersion2.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Serialize/StoredFormBytes.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
struct StoredAnimatorVersion2
{
    uint8_t enabled = 1;
    PPtr<Object> avatar;
    PPtr<Object> controller;
    int32_t cullingMode = 1;
    int32_t updateMode = 2;
    bool applyRootMotion = true;
    bool linearVelocityBlending = false;
    bool animatePhysics = false;
    bool writesPhysicsFlag = true;

    explicit StoredAnimatorVersion2(const AnimatorVersion2Form& form)
        : cullingMode(form.cullingMode), updateMode(form.updateMode), animatePhysics(form.animatePhysics),
          writesPhysicsFlag(form.writesPhysicsFlag)
    {
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "m_Enabled", 0x101);
        transfer.Align();
        AnimatorReference<&kAvatarReferenceType> avatarReference{&avatar};
        AnimatorReference<&kControllerReferenceType> controllerReference{&controller};
        transfer.Transfer(avatarReference, "m_Avatar");
        transfer.Transfer(controllerReference, "m_Controller");
        transfer.Transfer(cullingMode, "m_CullingMode");
        transfer.Transfer(updateMode, "m_UpdateMode");
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        transfer.Transfer(linearVelocityBlending, "m_LinearVelocityBlending");
        // A form without the flag drops the field from the tree and the bytes alike, so a reader
        // finds no such field rather than a false one. The alignment comes after the choice, so it
        // pads either two or three bools.
        if (writesPhysicsFlag)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};
} // namespace

void MakeAnimatorVersion2Tree(const AnimatorVersion2Form& form, TypeTree& tree)
{
    StoredAnimatorVersion2 stored(form);
    BuildStoredFormTree(stored, Animator::GetTypeString(), tree);
}

std::vector<uint8_t> WriteAnimatorVersion2(const AnimatorVersion2Form& form)
{
    StoredAnimatorVersion2 stored(form);
    return WriteStoredFormBytes(stored);
}
