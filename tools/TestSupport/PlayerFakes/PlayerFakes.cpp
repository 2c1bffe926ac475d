#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Platform/UIKit/ShortcutItems.h"
#include "tools/TestSupport/PlayerFakes/FakeBoxes.h"

namespace
{
PlayerFakeOutput s_PlayerFakeOutput;

// The world the 2D page hands out: the fake keeps no world of its own, but
// the bindings need one to cast in.
char s_FakeWorldToken;

FakePhysics2DPage* s_FakePhysics = nullptr;
// What the 2D fake replaced (the engine's 2D page and its fixed step), put back
// when it goes; its page answers slot 44's interpolation with nothing.
IPhysics2D* s_ReplacedPhysics2DPage = nullptr;
PlayerLoopStep s_ReplacedPhysics2DStep = nullptr;
FakeAudioPage* s_FakeAudio = nullptr;
FakeAnalyticsPage* s_FakeAnalytics = nullptr;
FakeUrlPage* s_FakeUrls = nullptr;
ApplicationShellServices* s_ReplacedShellPage = nullptr;
FakeGameCenterPage* s_FakeGameCenter = nullptr;
ShellDeviceServices* s_ReplacedDevicePage = nullptr;
bool s_FakeScenes = false;
bool s_FakeLog = false;
bool s_FakeShortcuts = false;
// The analytics client the fake hands out: the handlers only hold it.
char s_FakeAnalyticsClientToken;

const char* HolderName(const Korva::Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

// The nearest enabled box the 3D ray meets in its box's plane, within the distance.
Collider2D* NearestBoxOnRay(const Ray& ray, float distance)
{
    Collider2D* nearest = nullptr;
    float nearestT = distance;
    for (Collider2D* collider : Collider2D::GetEnabledColliders())
    {
        if (!collider->IsDerivedFrom(BoxCollider2D::GetClassRecordStatic()))
            continue;
        FakeBox2D box;
        if (!FakeWorldBox(*static_cast<BoxCollider2D*>(collider), box) || ray.m_Direction.z == 0.0f)
            continue;
        const float t = (box.z - ray.m_Origin.z) / ray.m_Direction.z;
        if (t < 0.0f || t > nearestT)
            continue;
        const Vector3f at = ray.GetPoint(t);
        if (at.x >= box.min.x && at.x <= box.max.x && at.y >= box.min.y && at.y <= box.max.y)
        {
            nearest = collider;
            nearestT = t;
        }
    }
    return nearest;
}
} // namespace

void SetPlayerFakeOutput(PlayerFakeOutput output)
{
    s_PlayerFakeOutput = std::move(output);
}

void PlayerFakeSay(const std::string& line)
{
    if (s_PlayerFakeOutput)
    {
        s_PlayerFakeOutput(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// ---- physics2d -------------------------------------------------------------------------

bool FakeWorldBox(const BoxCollider2D& box, FakeBox2D& out)
{
    const GameObject* gameObject = box.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr || !box.IsAddedToManager())
        return false;
    out.collider = const_cast<BoxCollider2D*>(&box);
    FakeMatrixBox(transform->GetLocalToWorldMatrix(), box.GetOffset(), box.GetSize(), out.min, out.max, out.z);
    return true;
}

Rigidbody2D* FakeAttachedBody(const Collider2D& collider)
{
    const GameObject* gameObject = collider.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    for (; transform != nullptr; transform = transform->GetParent())
    {
        const GameObject* holder = transform->GetGameObjectPtr();
        if (holder == nullptr)
            continue;
        if (Korva::Component* body = holder->QueryComponentByType(Rigidbody2D::GetClassRecordStatic()))
            return static_cast<Rigidbody2D*>(body);
    }
    return nullptr;
}

Physics2DWorld* FakePhysics2DPage::GetPhysics2DWorld()
{
    return reinterpret_cast<Physics2DWorld*>(&s_FakeWorldToken);
}

int32_t FakePhysics2DPage::Raycast2D(Physics2DWorld&, const Vector2f& origin, const Vector2f& direction, float distance, int32_t,
                                     const ContactFilter2D*, RaycastHit2D* results, int32_t capacity, float, float)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (length == 0.0f || capacity <= 0 || results == nullptr)
        return 0;
    const Vector2f d(direction.x / length, direction.y / length);
    float nearest = std::isfinite(distance) ? distance : std::numeric_limits<float>::max();
    Collider2D* hit = nullptr;
    for (Collider2D* collider : Collider2D::GetEnabledColliders())
    {
        FakeBox2D box;
        if (!collider->IsDerivedFrom(BoxCollider2D::GetClassRecordStatic()) || !FakeWorldBox(*static_cast<BoxCollider2D*>(collider), box))
            continue;
        // Slabs: the entry is the latest of the two axes' entries.
        float enter = 0.0f;
        float leave = nearest;
        bool misses = false;
        const float o[2] = {origin.x, origin.y};
        const float v[2] = {d.x, d.y};
        const float lo[2] = {box.min.x, box.min.y};
        const float hi[2] = {box.max.x, box.max.y};
        for (int axis = 0; axis < 2 && !misses; ++axis)
        {
            if (v[axis] == 0.0f)
            {
                misses = o[axis] < lo[axis] || o[axis] > hi[axis];
                continue;
            }
            float t0 = (lo[axis] - o[axis]) / v[axis];
            float t1 = (hi[axis] - o[axis]) / v[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
            misses = enter > leave;
        }
        if (!misses && enter <= nearest && (hit == nullptr || enter < nearest))
        {
            nearest = enter;
            hit = collider;
        }
    }
    if (hit == nullptr)
        return 0;
    RaycastHit2D& result = results[0];
    result = RaycastHit2D();
    result.point = Vector2f(origin.x + d.x * nearest, origin.y + d.y * nearest);
    result.centroid = result.point;
    result.distance = nearest;
    result.fraction = std::isfinite(distance) && distance > 0.0f ? nearest / distance : 0.0f;
    result.collider = hit;
    return 1;
}

void FakePhysics2DPage::MovePosition(Rigidbody2D& body, const Vector2f& position)
{
    if (body.IsStatic())
    {
        WarningStringObject("Cannot use 'MovePosition' on a static body.", body.GetInstanceID());
        return;
    }
    m_PendingMoves[body.GetInstanceID()] = position;
}

Object* FakePhysics2DPage::CameraRaycast2D(const Ray& ray, float distance, int32_t)
{
    Collider2D* collider = NearestBoxOnRay(ray, distance);
    return collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
}

void FakePhysics2DPage::Step()
{
    for (const auto& [instanceID, position] : m_PendingMoves)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(Rigidbody2D::GetClassRecordStatic()))
            continue;
        GameObject* gameObject = static_cast<Rigidbody2D*>(object)->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        if (transform == nullptr)
            continue;
        const Vector3f current = transform->GetPosition();
        transform->SetPosition(Vector3f(position.x, position.y, current.z));
    }
    m_PendingMoves.clear();

    std::vector<FakeBox2D> boxes;
    for (Collider2D* collider : Collider2D::GetEnabledColliders())
    {
        FakeBox2D box;
        if (collider->IsDerivedFrom(BoxCollider2D::GetClassRecordStatic()) && FakeWorldBox(*static_cast<BoxCollider2D*>(collider), box))
            boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const FakeBox2D& a, const FakeBox2D& b) { return a.collider->GetInstanceID() < b.collider->GetInstanceID(); });
    std::set<std::pair<int32_t, int32_t>> overlapping;
    std::vector<std::pair<Collider2D*, Collider2D*>> entered;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        for (size_t k = i + 1; k < boxes.size(); ++k)
        {
            const FakeBox2D& a = boxes[i];
            const FakeBox2D& b = boxes[k];
            if (!FakeBoxesOverlap(a.min, a.max, b.min, b.max))
                continue;
            if (!a.collider->GetIsTrigger() && !b.collider->GetIsTrigger())
                continue;
            Rigidbody2D* bodyA = FakeAttachedBody(*a.collider);
            Rigidbody2D* bodyB = FakeAttachedBody(*b.collider);
            if ((bodyA == nullptr && bodyB == nullptr) || bodyA == bodyB)
                continue;
            const std::pair<int32_t, int32_t> key(a.collider->GetInstanceID(), b.collider->GetInstanceID());
            overlapping.insert(key);
            if (m_Overlapping.count(key) == 0)
                entered.emplace_back(a.collider, b.collider);
        }
    }
    m_Overlapping = std::move(overlapping);
    for (const auto& [a, b] : entered)
    {
        const InstanceID idA = a->GetInstanceID();
        const InstanceID idB = b->GetInstanceID();
        PlayerFakeSay(Format("trigger: '%s' and '%s'", HolderName(*a), HolderName(*b)).c_str());
        // A receiver may destroy either side: each is looked up again.
        const auto send = [](InstanceID receiver, InstanceID other)
        {
            Object* receiving = Object::IDToPointer(receiver);
            Object* argument = Object::IDToPointer(other);
            if (receiving == nullptr || argument == nullptr)
                return;
            GameObject* gameObject = static_cast<Collider2D*>(receiving)->GetGameObjectPtr();
            if (gameObject == nullptr)
                return;
            MessageData data;
            data.SetData<Object*>(argument, &Collider2D::GetClassRecordStatic());
            gameObject->SendMessage(kOnTriggerEnter2D, data);
        };
        send(idA, idB);
        send(idB, idA);
    }
}

// ---- audio -----------------------------------------------------------------------------

double FakeAudioPage::Now() const
{
    if (m_Clock)
        return m_Clock();
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

bool FakeAudioPage::Runs(const Sound& sound, float pitch) const
{
    const float speed = std::fabs(pitch);
    if (speed == 0.0f)
        return true;
    return Now() - sound.start < static_cast<double>(sound.length) / speed;
}

Object* FakeAudioPage::GetAudioManager()
{
    return GetManagerByIndex(ManagerContext::kAudioManager);
}

void FakeAudioPage::SetVolume(Object&, float volume)
{
    m_ListenerVolume = volume;
    PlayerFakeSay(Format("audio: listener volume %g", volume).c_str());
}

void FakeAudioPage::SetPitch(AudioSource& source, float pitch)
{
    source.SetPitch(pitch);
}

void FakeAudioPage::Stop(AudioSource& source, int32_t)
{
    m_Sources.erase(source.GetInstanceID());
    PlayerFakeSay(Format("audio: stop '%s'", HolderName(source)).c_str());
}

bool FakeAudioPage::IsPlaying(AudioSource& source)
{
    const auto found = m_Sources.find(source.GetInstanceID());
    if (found == m_Sources.end())
        return false;
    const float pitch = source.GetPitch();
    const SourceState& state = found->second;
    if (state.hasMain && Runs(state.main, pitch))
        return true;
    return std::any_of(state.oneShots.begin(), state.oneShots.end(), [&](const Sound& sound) { return Runs(sound, pitch); });
}

void FakeAudioPage::PlayOneShot(AudioSource& source, AudioClip& clip, float)
{
    if (!source.GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", source.GetInstanceID());
        return;
    }
    m_Sources[source.GetInstanceID()].oneShots.push_back(Sound{Now(), clip.GetLength()});
    PlayerFakeSay(Format("audio: one-shot '%s' on '%s'", clip.GetName(), HolderName(source)).c_str());
}

void FakeAudioPage::Play(AudioSource& source, double)
{
    if (!source.GetEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", source.GetInstanceID());
        return;
    }
    const AudioClip* clip = source.GetClip();
    SourceState& state = m_Sources[source.GetInstanceID()];
    state.hasMain = clip != nullptr;
    state.main = Sound{Now(), clip != nullptr ? clip->GetLength() : 0.0f};
    PlayerFakeSay(Format("audio: play '%s' on '%s'", clip != nullptr ? clip->GetName() : "", HolderName(source)).c_str());
}

void FakeAudioPage::StopAllAudioSources()
{
    m_Sources.clear();
}

// ---- analytics, urls, scenes, log --------------------------------------------------------

namespace
{
// A custom event that keeps its name for the send.
class FakeCustomEvent : public UserCustomEvent
{
public:
    explicit FakeCustomEvent(const EngineString& name) : m_Name(name) {}
    const EngineString& GetName() const { return m_Name; }

private:
    EngineString m_Name;
};

void FakePhysics2DStep()
{
    if (s_FakePhysics != nullptr)
        s_FakePhysics->Step();
}

void FakeSceneLoaded(SceneHandle handle, LoadedObjectQueue&, int32_t)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr;
    PlayerFakeSay(Format("scene: loaded '%s'", scene != nullptr ? scene->GetName().c_str() : "").c_str());
}

void FakeLogEntry(const char* message, const char*, LogType, bool)
{
    PlayerFakeSay(std::string("log: ") + (message != nullptr ? message : ""));
}

void FakeShortcutsInstalled(const std::vector<UIKitShortcutItem>& items)
{
    for (const UIKitShortcutItem& item : items)
        PlayerFakeSay("shortcut: installed '" + item.localizedTitle + "'");
}
} // namespace

Object* FakeAnalyticsPage::GetAnalyticsManager()
{
    return GetManagerByIndex(ManagerContext::kKorvaAnalyticsManager);
}

KorvaAnalytics* FakeAnalyticsPage::GetAnalyticsClient(Object&)
{
    return reinterpret_cast<KorvaAnalytics*>(&s_FakeAnalyticsClientToken);
}

int32_t FakeAnalyticsPage::AnalyticsHandlerSendCustomEventName(KorvaAnalytics&, const EngineString& name)
{
    PlayerFakeSay(std::string("analytics: ") + name.c_str());
    return 0;
}

int32_t FakeAnalyticsPage::AnalyticsHandlerSendCustomEvent(KorvaAnalytics&, UserCustomEvent& event)
{
    // Every event this page made is one of its own.
    PlayerFakeSay(std::string("analytics: ") + static_cast<FakeCustomEvent&>(event).GetName().c_str());
    return 0;
}

UserCustomEvent* FakeAnalyticsPage::CustomEventDataCreate(const EngineString& name)
{
    // The managed owner deletes it as a UserCustomEvent under the same label.
    return KORVA_NEW(FakeCustomEvent, MemLabel::Default, name);
}

void FakeUrlPage::OpenURL(const EngineString& url)
{
    PlayerFakeSay(std::string("url: ") + url.c_str());
}

// ---- gamecenter ------------------------------------------------------------------------

FakeGameCenterPage::~FakeGameCenterPage()
{
    m_Answers.Clear();
}

void FakeGameCenterPage::GameCenterAuthenticate()
{
    m_Answers.QueueAuthenticate(m_Failing ? 0 : 1, m_Failing ? "The fake Game Center refused the player." : "");
}

void FakeGameCenterPage::GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress)
{
    PlayerFakeSay(Format("gamecenter: progress '%s' %g", achievementID.c_str(), progress).c_str());
    m_Answers.QueueProgress(callback, !m_Failing);
}

void FakeGameCenterPage::GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback)
{
    PlayerFakeSay(Format("gamecenter: score %lld '%s'", static_cast<long long>(score), leaderboardID.c_str()).c_str());
    m_Answers.QueueScore(callback, !m_Failing);
}

void FakeGameCenterPage::GameCenterShowAchievementsUI()
{
    PlayerFakeSay("gamecenter: show achievements");
}

void FakeGameCenterPage::GameCenterShowDefaultAchievementBanner(bool show)
{
    PlayerFakeSay(show ? "gamecenter: banner 1" : "gamecenter: banner 0");
}

void FakeGameCenterPage::DeliverGameCenterCallbacks()
{
    m_Answers.Deliver();
}

// ---- the selection ---------------------------------------------------------------------

bool ParsePlayerFakeList(const std::string& text, PlayerFakeSelection& out, std::string& error)
{
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string name = text.substr(start, end - start);
        if (name == "physics2d")
            out.physics2d = true;
        else if (name == "audio")
            out.audio = true;
        else if (name == "analytics")
            out.analytics = true;
        else if (name == "urls")
            out.urls = true;
        else if (name == "scenes")
            out.scenes = true;
        else if (name == "log")
            out.log = true;
        else if (name == "gamecenter")
            out.gamecenter = true;
        else if (name == "gamecenter-fail")
            out.gamecenterFail = true;
        else if (name == "shortcuts")
            out.shortcuts = true;
        else
        {
            error =
                "unknown fake '" + name + "' (physics2d, audio, analytics, urls, scenes, log, gamecenter, gamecenter-fail or shortcuts)";
            return false;
        }
        start = end + 1;
    }
    return true;
}

void InstallPlayerFakes(const PlayerFakeSelection& selection)
{
    RemovePlayerFakes();
    if (selection.physics2d)
    {
        s_FakePhysics = new FakePhysics2DPage();
        s_ReplacedPhysics2DPage = IsDefaultIPhysics2D() ? nullptr : &GetIPhysics2D();
        s_ReplacedPhysics2DStep = GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DSimulation];
        SetIPhysics2D(s_FakePhysics);
        GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DSimulation] = &FakePhysics2DStep;
    }
    if (selection.audio)
    {
        s_FakeAudio = new FakeAudioPage();
        SetIAudio(s_FakeAudio);
    }
    if (selection.analytics)
    {
        s_FakeAnalytics = new FakeAnalyticsPage();
        SetAnalyticsServices(s_FakeAnalytics);
    }
    if (selection.urls)
    {
        s_ReplacedShellPage = IsDefaultApplicationShellServices() ? nullptr : &GetApplicationShellServices();
        s_FakeUrls = new FakeUrlPage(GetApplicationShellServices());
        SetApplicationShellServices(s_FakeUrls);
    }
    if (selection.scenes)
        s_FakeScenes = GetGlobalCallbacks().sceneLoaded.Register(&FakeSceneLoaded);
    if (selection.log)
        s_FakeLog = GetGlobalCallbacks().logMessage.Register(&FakeLogEntry);
    if (selection.gamecenter || selection.gamecenterFail)
    {
        s_ReplacedDevicePage = IsDefaultShellDeviceServices() ? nullptr : &GetShellDeviceServices();
        s_FakeGameCenter = new FakeGameCenterPage(selection.gamecenterFail);
        SetShellDeviceServices(s_FakeGameCenter);
    }
    if (selection.shortcuts)
    {
        UIKitApplication::SetShortcutItemsListener(&FakeShortcutsInstalled);
        s_FakeShortcuts = true;
    }
}

void InstallEarlyPlayerFakes(const PlayerFakeSelection& selection)
{
    if (selection.shortcuts)
    {
        UIKitApplication::SetShortcutItemsListener(&FakeShortcutsInstalled);
        s_FakeShortcuts = true;
    }
}

void RemovePlayerFakes()
{
    if (s_FakePhysics != nullptr)
    {
        if (GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DSimulation] == &FakePhysics2DStep)
            GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DSimulation] = s_ReplacedPhysics2DStep;
        SetIPhysics2D(s_ReplacedPhysics2DPage);
        s_ReplacedPhysics2DPage = nullptr;
        s_ReplacedPhysics2DStep = nullptr;
        delete s_FakePhysics;
        s_FakePhysics = nullptr;
    }
    if (s_FakeAudio != nullptr)
    {
        SetIAudio(nullptr);
        delete s_FakeAudio;
        s_FakeAudio = nullptr;
    }
    if (s_FakeAnalytics != nullptr)
    {
        SetAnalyticsServices(nullptr);
        delete s_FakeAnalytics;
        s_FakeAnalytics = nullptr;
    }
    if (s_FakeUrls != nullptr)
    {
        SetApplicationShellServices(s_ReplacedShellPage);
        delete s_FakeUrls;
        s_FakeUrls = nullptr;
        s_ReplacedShellPage = nullptr;
    }
    if (s_FakeScenes)
        GetGlobalCallbacks().sceneLoaded.Unregister(&FakeSceneLoaded);
    if (s_FakeLog)
        GetGlobalCallbacks().logMessage.Unregister(&FakeLogEntry);
    s_FakeScenes = false;
    s_FakeLog = false;
    if (s_FakeShortcuts)
        UIKitApplication::SetShortcutItemsListener(nullptr);
    s_FakeShortcuts = false;
    if (s_FakeGameCenter != nullptr)
    {
        SetShellDeviceServices(s_ReplacedDevicePage);
        delete s_FakeGameCenter;
        s_FakeGameCenter = nullptr;
        s_ReplacedDevicePage = nullptr;
    }
}
