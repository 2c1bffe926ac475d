/*
 * Chooses, for each camera and LOD group, a mask of visible levels and a fade value, and keeps
 * both between culls so that animated cross-fades can advance. UpdateCameraLODs finds or makes the
 * camera's record, passes a time gate and runs SelectLevel per group, where the previous mask and
 * fade are input as well as output. ComputeFadeValue turns a group's result into the value for one
 * renderer. The returned arrays belong to the camera's record, so they go when that camera is
 * removed or released as stale.
 */
#include "Runtime/Meshes/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Time/RealClock.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// These are compared as bit patterns: 0x80000000 is -0.0, which as a float would equal an ordinary
// fade width of 0.
constexpr uint32_t kFadeByFraction = 0x80000000u;
constexpr uint32_t kAnimatedCrossFade = 0x80000001u;

LODGroupManager* s_LODGroupManager = nullptr;
// Handles taken from the allocator and not yet returned.
uint32_t s_AllocatedManagerHandles = 0;

// Made with the first manager and freed with the last, so its entries go back
// to the engine's allocator before that allocator is shut down.
HandleAllocator* s_ManagerHandles = nullptr;

HandleAllocator& LODManagerHandles()
{
    if (s_ManagerHandles == nullptr)
        s_ManagerHandles = new HandleAllocator(MemLabel::Renderer);
    return *s_ManagerHandles;
}

bool IsAnimatedMode(uint32_t word)
{
    // Ignoring bit 1 accepts 0x80000001 and 0x80000003; AnimatedStep reads that bit as the
    // direction of the fade.
    return (word & ~2u) == kAnimatedCrossFade;
}

float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

int32_t BitCount(uint8_t mask)
{
    return __builtin_popcount(mask);
}

// The animated step toward target bit b; false when the previous mask fits no case.
bool AnimatedStep(uint32_t word, uint8_t b, float step, uint8_t& mask, float& fade)
{
    // Without a step nothing advances, and returning true keeps the caller from snapping to the
    // target level.
    if (step <= 0.0f)
        return true;
    if ((word & 2u) != 0)
    {
        // This mode fades from the finer level to b, with the fade running from 1 to 0. For b = 4
        // and mask 2, the first call gives mask 6 and fade 1; with a step of 0.25, four more calls
        // end at mask 4. For level 0 the finer mask is 0, so it fades in from nothing.
        const uint8_t finer = static_cast<uint8_t>(b >> 1);
        const uint8_t both = static_cast<uint8_t>(b | finer);
        if (mask == finer)
        {
            mask = both;
            fade = 1.0f;
            return true;
        }
        if (mask == both)
        {
            fade -= step;
            if (fade <= 0.0f)
                mask = b, fade = 0.0f;
            return true;
        }
        // A mask that has already settled on b also ends here; the caller then sets mask b and
        // fade 0, which changes nothing.
        return false;
    }
    // The opposite mode fades from the coarser level to b and counts up from 0. At 1 the fade
    // returns to 0, the value that goes with a single settled level.
    const uint8_t coarser = static_cast<uint8_t>(b << 1);
    const uint8_t both = static_cast<uint8_t>(b | coarser);
    if (mask == coarser)
    {
        mask = both;
        fade = 0.0f;
        return true;
    }
    if (mask == both)
    {
        fade += step;
        if (fade >= 1.0f)
            mask = b, fade = 0.0f;
        return true;
    }
    return false;
}

void CreateLODGroupManager(void*)
{
    s_LODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager(void*)
{
    delete s_LODGroupManager;
    s_LODGroupManager = nullptr;
}

const InitCleanupRegistration s_LODGroupManagerRegistration(CreateLODGroupManager, DestroyLODGroupManager, 0);
} // namespace

LODGroupManager* GetLODSettings()
{
    return s_LODGroupManager;
}

LODGroupManager::LODGroupManager()
{
    // The index is one less than the handle's, so the destructor adds 1 before giving the handle
    // back.
    m_ManagerIndex = static_cast<int32_t>(HandleAllocator::GetIndex(LODManagerHandles().Allocate())) - 1;
    ++s_AllocatedManagerHandles;
    // Fills the reserved entry, so the first AddGroup returns 1 and the update loop can start
    // there.
    m_Groups.push_back(LODGroupRecord{});
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_Cameras)
        delete data;
    m_Cameras.clear();
    LODManagerHandles().FreeIndex(static_cast<uint32_t>(m_ManagerIndex + 1));
    if (--s_AllocatedManagerHandles == 0)
    {
        delete s_ManagerHandles;
        s_ManagerHandles = nullptr;
    }
}

double LODGroupManager::Now() const
{
    return (m_Clock != nullptr ? *m_Clock : GetSystemRealClock()).GetTimeSinceStartup();
}

uint32_t LODGroupManager::AddGroup(const LODGroupRecord& record)
{
    m_Groups.push_back(record);
    return static_cast<uint32_t>(m_Groups.size() - 1);
}

void LODGroupManager::CollectForCamera(const void*, dynamic_array<LODGroupManager*>& managers, uint32_t)
{
    // No optional rendering interface exists here, so flag bit 0 changes nothing.
    managers.clear();
    // At least one entry is needed because entry 0 is written even when no manager is allocated;
    // it may then be null.
    managers.resize_initialized(std::max<uint32_t>(s_AllocatedManagerHandles, 1), nullptr);
    managers[0] = s_LODGroupManager;
}

CameraLODResult LODGroupManager::UpdateCameraLODs(const LODParameters& parameters, const void* camera, float deltaTime)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* candidate : m_Cameras)
        if (candidate->camera == camera)
            data = candidate;
    if (data == nullptr)
    {
        data = new CameraLODData();
        data->camera = camera;
        data->masks.resize_initialized(m_Groups.size(), 0);
        data->fades.resize_initialized(m_Groups.size(), 0.0f);
        m_Cameras.push_back(data);
    }
    const double now = Now();
    // Another cull of the same camera within a millisecond gets the stored arrays, so its fades do
    // not step twice. Groups added in between are covered from the next update that passes the
    // gate.
    if (now - data->lastUpdate > static_cast<double>(kUpdateInterval))
    {
        data->lastUpdate = now;
        data->masks.resize_initialized(m_Groups.size(), 0);
        data->fades.resize_initialized(m_Groups.size(), 0.0f);
        // The perspective branch is the tangent of half the field of view. At 60 degrees it is
        // about 0.577, so with a bias of 1 a group 10 units away measures about 11.5, the height
        // of the view there. A larger bias lowers the measure and keeps finer levels longer.
        const float size =
            parameters.orthographic ? parameters.orthoSize : std::tan(parameters.fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
        const float scale = 2.0f * size / m_LODBias;
        data->fades[0] = 0.0f;
        const float step = m_CrossFadeDuration > 0.0f ? deltaTime / m_CrossFadeDuration : 0.0f;
        for (size_t i = 1; i < m_Groups.size(); ++i)
        {
            const LODGroupRecord& group = m_Groups[i];
            const Vector3f d = group.referencePoint - parameters.cameraPosition;
            const float measure = parameters.orthographic ? scale : scale * std::sqrt(Dot(d, d));
            SelectLevel(group, measure, step, data->masks[i], data->fades[i]);
        }
    }
    return {data->masks.data(), data->fades.data(), static_cast<uint32_t>(data->masks.size())};
}

void LODGroupManager::SelectLevel(const LODGroupRecord& group, float measure, float step, uint8_t& mask, float& fade) const
{
    // A forced mask wins over culling and the maximum level, and ends any fade.
    if (group.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(group.forcedMask);
        fade = 0.0f;
        return;
    }
    const int32_t levels = std::clamp(group.levelCount, 0, 8);
    if (levels <= m_MaximumLODLevel || measure >= group.cullValue)
    {
        if (levels != 0 && IsAnimatedMode(group.fadeWords[levels - 1]))
        {
            // The bit just past the last level stands for the culled state, so the last level can
            // fade out like a change between levels. With three levels the mask goes 4, 12, 8
            // while the fade falls from 1 to 0; any other previous mask jumps straight to 8.
            const uint8_t b = static_cast<uint8_t>(1u << levels);
            const uint8_t last = static_cast<uint8_t>(b >> 1);
            const uint8_t both = static_cast<uint8_t>(b | last);
            if (step > 0.0f && mask == last)
            {
                mask = both;
                fade = 1.0f;
                return;
            }
            if (step > 0.0f && mask == both)
            {
                fade -= step;
                if (fade > 0.0f)
                    return;
            }
            mask = b;
            fade = 0.0f;
            return;
        }
        mask = 0;
        fade = 0.0f;
        return;
    }
    const int32_t first = std::clamp(m_MaximumLODLevel, 0, 7);
    uint8_t bit = static_cast<uint8_t>(1u << first);
    for (int32_t level = first; level < levels; ++level, bit = static_cast<uint8_t>(bit << 1))
    {
        const float f = group.switchValues[level];
        // The first level from the permitted one on whose switch value exceeds the measure is
        // chosen: values 5, 10 and 20 with measure 7 give level 1. Written this way, the test also
        // skips a NaN.
        if (!(f > measure))
            continue;
        const uint32_t word = group.fadeWords[level];
        const float width = WordAsFloat(word);
        if (word == kFadeByFraction)
        {
            const float lower = level == 0 ? group.lowerBound : group.switchValues[level - 1];
            mask = bit;
            // The fade is the position within the level's own range: between 5 and 10, a measure
            // of 7 gives 0.4.
            fade = (measure - lower) / (f - lower);
        }
        else if (IsAnimatedMode(word))
        {
            if (!AnimatedStep(word, bit, step, mask, fade))
                mask = bit, fade = 0.0f;
        }
        else if (width > 0.0f && f - measure < width)
        {
            // Within the fade width of the switch, both levels show. With a switch at 10, a width
            // of 2 and a measure of 9.5, the fade is 0.25, and it reaches 0 at the switch.
            mask = static_cast<uint8_t>(bit | (bit << 1));
            fade = (f - measure) / width;
        }
        else
        {
            mask = bit;
            fade = 0.0f;
        }
        return;
    }
    mask = 0;
    fade = 0.0f;
}

void LODGroupManager::ReleaseStaleCameras()
{
    const double now = Now();
    for (size_t i = 0; i < m_Cameras.size();)
    {
        if (now - m_Cameras[i]->lastUpdate > static_cast<double>(m_CrossFadeDuration))
        {
            delete m_Cameras[i];
            // The last record takes the freed place, so i stays put and that record is tested
            // next.
            m_Cameras[i] = m_Cameras.back();
            m_Cameras.pop_back();
            continue;
        }
        ++i;
    }
}

void LODGroupManager::RemoveCamera(const void* camera)
{
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        if (m_Cameras[i]->camera != camera)
            continue;
        delete m_Cameras[i];
        m_Cameras[i] = m_Cameras.back();
        m_Cameras.pop_back();
        return;
    }
}

void LODGroupManager::RemoveCameraFromAllManagers(const void* camera)
{
    dynamic_array<LODGroupManager*> managers(MemLabel::TempAlloc);
    CollectForCamera(camera, managers, 1);
    for (LODGroupManager* manager : managers)
    {
        if (manager != nullptr)
            manager->RemoveCamera(camera);
    }
}

void LODGroupManager::GetLODGroupAndMask(const LODGroupOwner& owner, int32_t rendererInstanceID, int32_t& groupIndex, uint8_t& mask)
{
    groupIndex = owner.groupIndex;
    mask = 0;
    for (int32_t level = 0; level < std::clamp(owner.levelCount, 0, 8); ++level)
    {
        const dynamic_array<int32_t>& list = owner.levelRenderers[level];
        if (std::find(list.begin(), list.end(), rendererInstanceID) != list.end())
            mask = static_cast<uint8_t>(mask | (1u << level));
    }
}

void LODGroupManager::RemoveRendererFromGroup(LODGroupOwner& owner, int32_t rendererInstanceID)
{
    // All eight lists are searched, whatever levelCount says. Removal moves the last entry into
    // the gap, so list order is not kept, and only the first match in each list goes.
    for (dynamic_array<int32_t>& list : owner.levelRenderers)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (list[i] != rendererInstanceID)
                continue;
            list[i] = list.back();
            list.pop_back();
            break;
        }
    }
}

float LODGroupManager::ComputeFadeValue(uint8_t groupMask, uint8_t rendererMask, float fade)
{
    const int32_t bits = BitCount(rendererMask);
    if (bits == 1)
        return std::min(-fade, 0.0f);
    // A renderer mask of 0 also returns here, before the bit scan below, which is undefined for 0.
    if ((rendererMask & ~groupMask) == 0 || bits > 2)
        return 0.0f;
    const int32_t highest = 31 - __builtin_clz(rendererMask);
    const uint8_t below = static_cast<uint8_t>(1u << (highest - 1));
    // The renderer spans two levels and the group does not show both. With renderer mask 6 and
    // group mask 12, bit 2 is missing from the group, so a fade of 0.3 becomes 0.7; with group
    // mask 3 it stays 0.3.
    if ((groupMask & below) == 0)
        fade = 1.0f - fade;
    // Keeps the result off 0, 0.5 and 1, so it cannot be mistaken for the 0 that means no fade: 0
    // becomes 0.0001 and 0.5 becomes 0.4999.
    return fade > 0.5f ? std::clamp(fade, 0.5001f, 0.9999f) : std::clamp(fade, 0.0001f, 0.4999f);
}
