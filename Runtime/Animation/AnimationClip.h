#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Animation/AnimationUserList.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Tags/NamedObject.h"

namespace vorbelt
{
struct ClipConstant;
}

// The clip object: its editable curves, events and built runtime clip, with
// the time range that gives a clip playable its duration. It is no entry of
// the class list; whoever changes its data resets the cached range. Main thread.
class AnimationClip : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(AnimationClip, NamedObject)

public:
    static const char* GetTypeString() { return "AnimationClip"; }

    struct QuaternionCurve
    {
        AnimationCurveQuat curve;
    };
    struct Vector3Curve
    {
        AnimationCurveVec3 curve;
    };
    struct FloatCurve
    {
        AnimationCurve curve;
    };
    struct PPtrKeyframe
    {
        float time;
        PPtr<Object> value;
    };
    struct PPtrCurve
    {
        dynamic_array<PPtrKeyframe> keys{MemLabel::Animation};
    };
    // One event of the clip: at its time, the named method is called on the
    // animated game object's scripts with at most one of the parameters.
    struct Event
    {
        Event() = default;
        // An event at the time that names no method yet.
        Event(float eventTime) : time(eventTime) {}

        float time = 0.0f;
        EngineString functionName;
        EngineString stringParameter;
        PPtr<Object> objectReferenceParameter;
        float floatParameter = 0.0f;
        int32_t intParameter = 0;
        int32_t messageOptions = 0;
        // Set only while the event is called: the legacy state (null for an
        // Animator), the state information and the clip information.
        const void* stateSender = nullptr;
        const void* stateInfo = nullptr;
        const void* clipInfo = nullptr;
    };

    AnimationClip(MemoryLabel label, ObjectCreationMode mode);
    ~AnimationClip() override;

    static void InitializeClass() {}
    static void CleanupClass() {}
    static void PostInitializeClass() {}
    void CleanupBeforeDestroy() override;

    // The objects that play the clip: each hears "OnDidModifyMotion" when
    // the runtime clip changes and "OnDidDeleteMotion" when the clip goes.
    void AddUser(Object& user) { m_Users.Add(user); }
    void RemoveUser(Object& user) { m_Users.Remove(user); }
    const dynamic_array<Object*>& GetUsers() const { return m_Users.Get(); }

    // (start, stop), computed once and cached.
    std::pair<float, float> GetRange();
    float GetLength() { return GetRange().second; }
    // Null without a runtime clip or for one of size 0.
    const vorbelt::ClipConstant* GetRuntimeClip() const;
    // The blend trees' name for the same.
    const vorbelt::ClipConstant* GetClipConstant() const { return GetRuntimeClip(); }

    // Every change of the curves, events or runtime clip goes through here.
    void InvalidateRange();
    void SetRuntimeClip(const vorbelt::ClipConstant* clip, size_t size, dynamic_array<GenericBinding> bindings);
    // The bindings of the runtime clip's curves, in curve order.
    const dynamic_array<GenericBinding>& GetClipBindings() const { return m_ClipBindings; }

    virtual bool RangeFromCurvesOnly() const { return false; }

    float m_SampleRate = 60.0f;
    dynamic_array<QuaternionCurve> m_RotationCurves{MemLabel::Animation};
    dynamic_array<Vector3Curve> m_PositionCurves{MemLabel::Animation};
    dynamic_array<Vector3Curve> m_ScaleCurves{MemLabel::Animation};
    dynamic_array<Vector3Curve> m_EulerCurves{MemLabel::Animation};
    dynamic_array<FloatCurve> m_FloatCurves{MemLabel::Animation};
    dynamic_array<PPtrCurve> m_PPtrCurves{MemLabel::Animation};
    dynamic_array<Event> m_Events{MemLabel::Animation};

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

private:
    const vorbelt::ClipConstant* m_RuntimeClip = nullptr;
    size_t m_RuntimeClipSize = 0;
    dynamic_array<GenericBinding> m_ClipBindings{MemLabel::Animation};
    std::pair<float, float> m_CachedRange;
    AnimationUserList m_Users;
};
