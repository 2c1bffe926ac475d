// The Animator's avatar skeleton as other modules see it: bone indices for a
// skinned mesh and the skin pose job's matrices.
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Skeleton.h"

// Teardown runs before the new values are stored, so the data set and the event are released while
// the old avatar is still in place. The skeleton pose is dropped even when nothing was replaced.
void Animator::SetAvatarConstant(const vorbelt::AvatarConstant* constant, Object* avatar)
{
    // The avatar's transforms are bound again before the next evaluation, and
    // the Animator becomes a user of the new asset then.
    const InstanceID avatarID = avatar != nullptr ? avatar->GetInstanceID() : 0;
    // Either difference counts: the same asset may bring another constant, and the same constant
    // may come with another asset.
    const bool replaced = constant != m_AvatarConstant || avatarID != m_Avatar.GetInstanceID();
    if (replaced && m_AvatarDataSetReady)
        ReleaseAvatarDataSet();
    if (replaced && m_AvatarUser != nullptr)
    {
        // The registration is removed with the same callback and user pointer, and the pointer is
        // cleared so that it is not removed twice.
        EventManager::RemoveEvent(*m_AvatarUser, &Animator::OnAvatarEvent, this);
        m_AvatarUser = nullptr;
    }
    m_AvatarConstant = constant;
    m_Avatar = PPtr<Object>(avatarID);
    m_SkeletonGlobalPose.clear();
    m_SkeletonPoseOutputReady = false;
}

// Maps bone name hashes to skeleton node indices. It returns false without a message when the
// Animator has a transform hierarchy or no usable skeleton; a hash that is not found logs an
// error. A count of zero succeeds, but only after those checks.
bool Animator::GetSkeletonBoneIndices(const uint32_t* hashes, int32_t count, uint16_t* out)
{
    if (m_HasTransformHierarchy)
        return false;
    const vorbelt::AvatarConstant* avatar = m_AvatarConstant;
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_AvatarSkeleton->m_NodeCount == 0)
        return false;
    if (count <= 0)
        return true;
    const vorbelt::SkeletonConstant& skeleton = *avatar->m_AvatarSkeleton;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t node = vorbelt::SkeletonNodeByID(skeleton, hashes[i]);
        // The index is stored before it is tested, so a missing bone leaves 65535 (-1 as uint16_t)
        // in its slot. Entries before it are filled, those after it untouched; out is usable only
        // on true.
        out[i] = static_cast<uint16_t>(node);
        if (node != -1)
            continue;
        Object* avatarObject = Object::IDToPointer(m_Avatar.GetInstanceID());
        ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated in "
                                 "optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                 avatarObject != nullptr ? avatarObject->GetName() : "NULL"),
                          avatarObject != nullptr ? avatarObject->GetInstanceID() : 0);
        return false;
    }
    return true;
}

// Copies the pose, so the caller's array need not outlive the call. The ready flag is set only for
// a nonempty pose, and SkinPoseJob relies on that when it falls back to element 0.
void Animator::SetSkeletonGlobalPose(const vorbelt::TRS* pose, uint32_t count)
{
    m_SkeletonGlobalPose.clear();
    for (uint32_t i = 0; i < count; ++i)
        m_SkeletonGlobalPose.push_back(pose[i]);
    m_SkeletonPoseOutputReady = count != 0;
}

namespace
{
// Column-major 4x4 of a rotation, then translation; scale per axis.
void ToMatrix(const vorbelt::TRS& x, float* m)
{
    const float qx = x.q.x, qy = x.q.y, qz = x.q.z, qw = x.q.w;
    // Each source line is one column of the matrix, and the quaternion must have unit length. A
    // quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives the first column (0, 1, 0): x turns
    // into y.
    const float r[9] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw),     2 * (qx * qz - qy * qw),
                        2 * (qx * qy - qz * qw),     1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw),
                        2 * (qx * qz + qy * qw),     2 * (qy * qz - qx * qw),     1 - 2 * (qx * qx + qy * qy)};
    const float s[3] = {x.s.x, x.s.y, x.s.z};
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            m[c * 4 + row] = r[c * 3 + row] * s[c];
        m[c * 4 + 3] = 0.0f;
    }
    m[12] = x.t.x;
    m[13] = x.t.y;
    m[14] = x.t.z;
    m[15] = 1.0f;
}

// Computes a * b for column-major matrices, so b applies first to a point. The sum goes through a
// local array, which lets out be the same matrix as a or b; the bind pose step below needs this.
void Multiply(const float* a, const float* b, float* out)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = sum;
        }
    for (int i = 0; i < 16; ++i)
        out[i] = r[i];
}

void Identity(float* m)
{
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5) == 0 ? 1.0f : 0.0f;
}
} // namespace

// Writes one 4x4 matrix per bone: root inverse * bone pose * bind pose, or the bone pose alone
// when noRoot is set. The job owns the record and frees it at the end, with or without a pose, so
// the caller must not use it afterwards.
void SkinPoseJob(SkinPoseJobRecord* record)
{
    if (record == nullptr)
        return;
    auto* animator = dynamic_cast<Animator*>(record->animator);
    const dynamic_array<vorbelt::TRS>* pose =
        animator != nullptr && animator->IsSkeletonPoseOutputReady() ? &animator->GetSkeletonGlobalPose() : nullptr;
    const int32_t count = record->boneCount;
    if (pose == nullptr)
    {
        if (count > 0)
        {
            // Without a pose the outputs still get identity matrices, so the reader of the buffer
            // finds defined values. Zero bones raise no error.
            ErrorString("no animated pose. thread failure.");
            for (int32_t i = 0; i < count; ++i)
                Identity(record->outputMatrices + 16 * i);
        }
    }
    else
    {
        const auto node = [&](int32_t index) -> const vorbelt::TRS&
        {
            // An index outside the pose reads node 0 instead: with 60 nodes, both -1 and 70 give
            // node 0.
            const size_t at = index >= 0 && static_cast<size_t>(index) < pose->size() ? static_cast<size_t>(index) : 0;
            return (*pose)[at];
        };
        float rootInverse[16];
        Identity(rootInverse);
        if (record->noRoot == 0)
        {
            // The conjugate rotation, and the rotated negative position.
            const vorbelt::TRS& root = node(record->rootBoneSkeletonIndex);
            // Only rotation and translation are inverted; the scale stays 1, so the root's scale
            // is not divided out.
            vorbelt::TRS inverse = vorbelt::TRS::Identity();
            inverse.q = {-root.q.x, -root.q.y, -root.q.z, root.q.w};
            ToMatrix(inverse, rootInverse);
            // With an unrotated root at (0, 2, 0) the translation becomes (0, -2, 0), and a bone
            // at (0, 3, 0) ends at (0, 1, 0) relative to the root.
            const float p[3] = {-root.t.x, -root.t.y, -root.t.z};
            for (int row = 0; row < 3; ++row)
                rootInverse[12 + row] = rootInverse[row] * p[0] + rootInverse[4 + row] * p[1] + rootInverse[8 + row] * p[2];
        }
        for (int32_t i = 0; i < count; ++i)
        {
            float global[16];
            ToMatrix(node(record->boneSkeletonIndices[i]), global);
            float* out = record->outputMatrices + 16 * i;
            // In this mode the bind poses are not applied, even when the record has them.
            if (record->noRoot != 0)
            {
                for (int k = 0; k < 16; ++k)
                    out[k] = global[k];
                continue;
            }
            Multiply(rootInverse, global, out);
            if (record->bindPoses != nullptr)
                Multiply(out, record->bindPoses + 16 * i, out);
        }
    }
    FreeWithLabel(record, MemLabel::TempJobAlloc);
}
