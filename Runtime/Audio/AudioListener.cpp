/*
 * Feeds the listener's position, velocity and axes to the kit and puts the script filters of its
 * game object on the channel group FX_IgnoreVolume. AddToManager seeds the last position,
 * registers with the AudioManager, attaches the filters and pushes a first set of attributes. From
 * then on the manager calls Update and FixedUpdate, and the resolved velocity mode lets just one
 * of them reach DoUpdate. CloseFMOD calls ReleaseFilters before the kit closes, and
 * ResetSoundSystem calls ApplyFilters once it runs again.
 */
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

KORVA_IMPLEMENT_OBJECT_CLASS(AudioListener)

namespace
{
// A newly added component may bring a script filter, so the whole chain is attached again;
// ApplyFilters takes each DSP out before adding it, so filters already attached are not doubled.
void OnListenerDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}

// Returns a unit vector, or the zero vector when the transformed axis is too short to divide by. A
// result of (0, 0, 2) has length 2 and becomes (0, 0, 1).
Vector3f ListenerAxis(const Transform& transform, const Vector3f& axis)
{
    const Vector3f direction = transform.TransformDirection(axis);
    const float length = Magnitude(direction);
    return length > 0.00001f ? direction / length : Vector3f();
}
} // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioListener::~AudioListener() = default;

void AudioListener::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AudioListener>::Get());
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnDidAddComponent, &OnListenerDidAddComponent,
                                                kOnDidAddComponent.parameterClass);
}

void AudioListener::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void AudioListener::AddToManager()
{
    // Seeded before DoUpdate below, so the first velocity is zero. Otherwise a listener enabled at
    // x = 100 with an old position of 0 would report a jump of 100 units as movement.
    if (GetGameObjectPtr() != nullptr && GetGameObject().QueryTransform() != nullptr)
        m_LastPosition = GetGameObject().GetTransform().GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(this);
    ApplyFilters();
    DoUpdate();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(this);
}

void AudioListener::Update()
{
    // Mode 0 means not yet resolved; the answer is kept, so the lookup stops once it gives another
    // value. Mode 2 follows the frame update and mode 1 the fixed update, so the position
    // difference is taken over one kind of step.
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 2)
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode == 0)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode();
    if (m_VelocityUpdateMode == 1)
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    const TimeManager* time = GetTimeManager();
    DoUpdate(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void AudioListener::DoUpdate(float deltaTime)
{
    // Without a transform nothing changes: matrices, velocity and last position keep their old
    // values.
    if (GetGameObjectPtr() == nullptr || GetGameObject().QueryTransform() == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    const Vector3f position = transform.GetPosition();
    m_WorldToLocal = transform.GetWorldToLocalMatrix();
    m_LocalToWorld = transform.GetLocalToWorldMatrix();
    m_Velocity = (position - m_LastPosition) * AudioInverseDeltaTime(deltaTime);
    const Vector3f forward = ListenerAxis(transform, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f up = ListenerAxis(transform, Vector3f(0.0f, 1.0f, 0.0f));
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr)
    {
        const FMOD_VECTOR p = {position.x, position.y, position.z};
        const FMOD_VECTOR v = {m_Velocity.x, m_Velocity.y, m_Velocity.z};
        const FMOD_VECTOR f = {forward.x, forward.y, forward.z};
        const FMOD_VECTOR u = {up.x, up.y, up.z};
        const FMOD_RESULT result = manager->GetFMODSystem()->set3DListenerAttributes(0, &p, &v, &f, &u);
        if (result != FMOD_OK)
            ErrorStringObject(Format("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioListener", __LINE__,
                                     "GetAudioManager().GetFMODSystem()->set3DListenerAttributes(0, &pos, &vel, &forward, &up)",
                                     (FMOD::ErrorString)(result)),
                              GetInstanceID());
    }
    // Stored even when audio is disabled or the kit refused the attributes, so the next velocity
    // covers one step and not the whole time without output.
    m_LastPosition = position;
    // Low-pass filter components are not classes of this system.
}

// Walks the components in their order and creates a filter DSP where a MonoBehaviour has one to
// give. It may run repeatedly: on activation, on an added component and after a restart of the
// sound system.
void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetChannelGroup_FX_IgnoreVolume() == nullptr ||
        GetGameObjectPtr() == nullptr)
        return;
    GameObject& gameObject = GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
            continue;
        FMOD::DSP* dsp = static_cast<FMOD::DSP*>(static_cast<MonoBehaviour*>(component)->GetOrCreateAudioFilterDSP());
        if (dsp == nullptr)
            continue;
        const auto report = [this](FMOD_RESULT result, int line, const char* text)
        {
            if (result != FMOD_OK)
                ErrorStringObject(
                    Format("%s(%d) : Error executing %s (%s)", "Runtime/Audio/AudioListener", line, text, (FMOD::ErrorString)(result)),
                    GetInstanceID());
        };
        if (AudioCustomFilter* filter = AudioCustomFilter::FromDSP(dsp))
        {
            // A filter serves either a source or a listener. One that already has a source stays
            // where it is, with a warning, and the walk goes on to the next component.
            if (filter->GetSource() != nullptr)
            {
                WarningStringObject(kFilterOwnerWarning, GetInstanceID());
                continue;
            }
            filter->SetListener(this);
        }
        // Taken out of its present place first, so that a second run moves the DSP instead of
        // linking it twice.
        report(dsp->remove(), __LINE__, "dsp->remove()");
        report(manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), __LINE__,
               "GetAudioManager().GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, 0)");
    }
}

void AudioListener::ReleaseFilters()
{
    // Built-in filter components are not classes of this system.
    if (GetGameObjectPtr() == nullptr)
        return;
    // Works on the filters that already exist, so releasing does not create new DSPs just to drop
    // them.
    dynamic_array<AudioCustomFilter*> filters(MemLabel::TempAlloc);
    AudioCustomFilter::CollectExisting(GetGameObject(), filters);
    for (AudioCustomFilter* filter : filters)
    {
        filter->Cleanup();
        // The back pointer is cleared just when it names this listener, so a filter that belongs
        // to another owner keeps it.
        if (filter->GetListener() == this)
            filter->SetListener(nullptr);
    }
}
