// The Animator's name hash, its triggers over every controller playable and
// the report of a failed parameter access.
#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

// Hashes the name's bytes with CRC32, the terminator left out. The cast keeps the bits, so a hash
// of 0x80000000 or above comes out negative. A null name gives 0 and never reaches strlen.
int32_t Animator::StringToHash(const char* name)
{
    if (name == nullptr)
        return 0;
    return static_cast<int32_t>(CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name))));
}

namespace
{
// Runs the operation on the controller playables below the bound playable and ORs their results,
// so 0 means that none reported anything. The list is collected only while it is empty and reused
// afterwards; a later change in the graph shows here only once the list has been emptied.
template <class Operation>
int32_t ForEachControllerPlayable(const PlayableHandle& bound, dynamic_array<AnimatorControllerPlayable*>& playables, Operation operation)
{
    // The handle is checked first because record is dereferenced right after it.
    if (!bound.IsValid() || bound.record->playable == nullptr)
        return kAnimatorNoValidGraph;
    if (playables.empty())
        if (auto* root = dynamic_cast<AnimationPlayable*>(bound.record->playable))
        {
            AnimationPlayableList found(MemLabel::TempAlloc);
            root->CollectControllerPlayables(found);
            // The cast is unchecked: it relies on the collection holding nothing but controller
            // playables.
            for (AnimationPlayable* playable : found)
                playables.push_back(static_cast<AnimatorControllerPlayable*>(playable));
        }
    int32_t result = 0;
    // There is no early exit: a playable that reports an error does not keep the later ones from
    // being called.
    for (AnimatorControllerPlayable* playable : playables)
        result |= operation(*playable);
    return result;
}
} // namespace

int32_t Animator::SetTrigger(int32_t id)
{
    return ForEachControllerPlayable(m_BoundPlayable, m_ControllerPlayables,
                                     [id](AnimatorControllerPlayable& playable) { return playable.SetTrigger(id); });
}

int32_t Animator::ResetTrigger(int32_t id)
{
    return ForEachControllerPlayable(m_BoundPlayable, m_ControllerPlayables,
                                     [id](AnimatorControllerPlayable& playable) { return playable.ResetTrigger(id); });
}

void Animator::ReportParameterError(int32_t result, const char* name) const
{
    // The %s in the messages needs a real string, so a null name prints as an empty one.
    const char* parameter = name != nullptr ? name : "";
    switch (result)
    {
    case kParameterTypeMismatch:
        WarningStringObject(Format("Parameter type '%s' does not match.", parameter), GetInstanceID());
        break;
    case kParameterNotFound:
        WarningStringObject(Format("Parameter '%s' does not exist.", parameter), GetInstanceID());
        break;
    case kParameterDrivenByCurve:
        WarningStringObject(Format("Parameter '%s' is controlled by a curve.", parameter), GetInstanceID());
        break;
    default:
        break;
    }
}
