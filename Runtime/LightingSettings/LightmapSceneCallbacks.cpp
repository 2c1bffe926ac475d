// Lightmaps across scene loads: additive loads merge into the active scene's
// LightmapSettings, unloads cut their part out again, and an active-scene
// change hands everything to the new active scene's instance. Main thread.

#include <algorithm>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Loading/KorvaScene.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr int kManagersBucket = 0;
// The bucket in which MergeLoadedLevel looks for the renderers of a loaded scene.
constexpr int kComponentsBucket = 11;
// 0xFFFE and 0xFFFF are reserved lightmap indices and never shifted.
constexpr uint32_t kFirstReservedIndex = 0xFFFE;
// Lies in the reserved range, so later shifts and remaps leave it as it is.
constexpr uint16_t kNoLightmap = 0xFFFF;

// An unknown mode gives an empty string, never null, because the result goes straight into a %s of
// the mode warning.
const char* LightmapsModeName(int32_t mode)
{
    switch (mode)
    {
    case 0:
        return "Non-Directional";
    case 1:
        return "Directional";
    case 2:
        return "Directional Specular";
    default:
        return "";
    }
}

// Moves an index past the entries already held: with 12 lightmaps present, loaded index 5 becomes
// 17, while 0xFFFF stays 0xFFFF.
uint16_t Shifted(uint16_t index, uint32_t by)
{
    return index >= kFirstReservedIndex ? index : static_cast<uint16_t>(index + by);
}

// Adds the pair's change to indices from its first moved index up to the reserved ones.
uint16_t Remapped(uint16_t index, uint64_t remap)
{
    // The pair (7, -3) turns index 7 into 4 and leaves 6 alone. For kNothingMoved the low half is
    // 0xFFFFFFFF, above any 16-bit index, so no index changes.
    const uint32_t first = static_cast<uint32_t>(remap);
    // The high half is a signed number stored as its 32-bit pattern, so it must pass through
    // int32_t to become negative again.
    const int32_t change = static_cast<int32_t>(remap >> 32);
    if (index < first || index >= kFirstReservedIndex)
        return index;
    return static_cast<uint16_t>(static_cast<int32_t>(index) + change);
}

// These two modes merge into the active settings; for any other, the active settings assign their
// whole contents to the loaded scene.
bool IsAdditive(int32_t loadMode)
{
    return loadMode == 1 || loadMode == 5;
}

// Null when there is no scene manager, no scene with that handle, or no LightmapSettings in the
// scene's manager slot.
LightmapSettings* SceneLightmapSettings(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    const KorvaScene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? dynamic_cast<LightmapSettings*>(scene->GetLevelManager(LightmapSettings::kManagerTableIndex)) : nullptr;
}
} // namespace

// Returns the position of the first range with this handle, or -1, which callers must test before
// using it as an index.
int32_t FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Takes the first LightmapSettings among the loaded managers; null means the scene brought none
// and there is nothing to merge.
LightmapSettings* FindLoadedLightmapSettings(const LoadedObjectQueue& loadedObjects)
{
    for (const LoadedObjectQueue::Item& item : loadedObjects.GetBucketItems(kManagersBucket))
    {
        if (LightmapSettings* settings = dynamic_cast<LightmapSettings*>(item.object))
            return settings;
    }
    return nullptr;
}

// Filters in place: kept never runs ahead of the element being read, so no unread entry is
// overwritten, and the final resize drops the leftovers.
void CollectSceneRenderers(dynamic_array<Object*>& renderers)
{
    renderers.clear();
    Object::FindObjectsOfType(Renderer::GetClassRecordStatic(), renderers, false);
    size_t kept = 0;
    for (Object* renderer : renderers)
    {
        if (!renderer->IsPersistent())
            renderers[kept++] = renderer;
    }
    renderers.resize(kept);
}

// Drops the earlier ranges and makes one that spans the whole list. Without lightmaps no range is
// made, so a later removal for this scene finds nothing to cut.
void LightmapSettings::AssignAllToScene(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.AssignAllToScene(sceneHandle);
    m_LightmapSceneRanges.clear();
    if (!m_Lightmaps.empty())
        m_LightmapSceneRanges.push_back(SceneRange{sceneHandle, 0, static_cast<int32_t>(m_Lightmaps.size())});
}

// Appends all lightmaps or none. An empty list succeeds without adding a range; going past
// kMaxLightmaps logs an error and leaves the list untouched.
bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    const int64_t count = static_cast<int64_t>(lightmaps.size());
    if (count <= 0)
        return true;
    if (static_cast<int64_t>(m_Lightmaps.size()) + count > kMaxLightmaps)
    {
        ErrorString(
            Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", static_cast<int>(count), kMaxLightmaps));
        return false;
    }
    // Read before the list grows: with 4 lightmaps held and 3 arriving, the new range is first 4,
    // count 3.
    const int32_t first = static_cast<int32_t>(m_Lightmaps.size());
    m_Lightmaps.reserve(m_Lightmaps.size() + lightmaps.size());
    for (const LightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    m_LightmapSceneRanges.push_back(SceneRange{sceneHandle, first, static_cast<int32_t>(count)});
    RefreshLightmapTextureIDs();
    return true;
}

// Moves the loaded renderers' indices first and appends the data afterwards, so that both agree on
// where the new entries begin. Light probes are handled outside the main block, so they are taken
// over even from a scene without lightmaps or systems.
void LightmapSettings::MergeLoadedLevel(int32_t sceneHandle, LoadedObjectQueue& loadedObjects)
{
    LightmapSettings* loaded = FindLoadedLightmapSettings(loadedObjects);
    if (loaded == nullptr || loaded == this)
        return;
    EnlightenSceneMapping& loadedMapping = loaded->GetEnlightenSceneMapping();
    if (!loaded->m_Lightmaps.empty() || !loadedMapping.GetSystems().empty())
    {
        if (GetLightmapsMode() != loaded->GetLightmapsMode())
        {
            WarningString(
                Format("The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. Will use: %s.",
                       LightmapsModeName(GetLightmapsMode()), LightmapsModeName(loaded->GetLightmapsMode()),
                       LightmapsModeName(GetLightmapsMode())));
        }
        // The limit is checked before any index moves: refused lightmaps leave
        // the loaded renderers without a lightmap instead of naming entries that
        // do not exist.
        const bool lightmapsFit =
            static_cast<int64_t>(m_Lightmaps.size()) + static_cast<int64_t>(loaded->m_Lightmaps.size()) <= kMaxLightmaps;
        // Both shifts are the sizes before appending; taken after AppendLightmaps or AppendScene
        // they would also count the loaded entries and point past them.
        const uint32_t lightmapShift = static_cast<uint32_t>(m_Lightmaps.size());
        const uint32_t atlasShift = static_cast<uint32_t>(m_EnlightenSceneMapping.GetSystemAtlases().size());
        // With nothing held before, the loaded indices are already right and the loop can be
        // skipped, unless the lightmaps are refused and their indices must be cleared.
        if (lightmapShift != 0 || atlasShift != 0 || !lightmapsFit)
        {
            for (const LoadedObjectQueue::Item& item : loadedObjects.GetBucketItems(kComponentsBucket))
            {
                Renderer* renderer = dynamic_cast<Renderer*>(item.object);
                // Skips items that are not renderers, and those whose identifier no longer leads
                // to the same object.
                if (renderer == nullptr || Object::IDToPointer(item.GetInstanceID()) != renderer)
                    continue;
                renderer->SetLightmapIndex(lightmapsFit ? Shifted(renderer->GetLightmapIndex(), lightmapShift) : kNoLightmap);
                // Shifted even when the lightmaps are refused, because the limit does not apply to
                // the mapping, which is still appended below.
                renderer->SetDynamicLightmapIndex(Shifted(renderer->GetDynamicLightmapIndex(), atlasShift));
            }
        }
        // Makes the same limit check as above and logs the error there; the result can be ignored
        // because the renderers have already been given matching indices.
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (!loadedMapping.GetSystems().empty())
        {
            // A mapping that has no ranges yet gets one for this scene before it is appended.
            if (loadedMapping.GetSceneRanges().empty())
                loadedMapping.AssignAllToScene(sceneHandle);
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loadedMapping);
        }
    }
    // Light probes replace the active scene's, never combine.
    if (loaded->HasLightProbes())
        m_LightProbes = loaded->m_LightProbes;
}

// Cuts the scene's lightmaps out, closes the gap and returns the remap pair for Remapped. With
// ranges (0, 4), (4, 3) and (7, 2), removing the middle one moves entries 7 and 8 to 4 and 5,
// turns the last range into (4, 2) and returns first 7, change -3.
uint64_t LightmapSettings::RemoveLightmapSceneRange(int32_t sceneHandle)
{
    const int32_t index = FindSceneRange(m_LightmapSceneRanges, sceneHandle);
    if (index < 0)
        return EnlightenSceneMapping::kNothingMoved;
    const SceneRange range = m_LightmapSceneRanges[static_cast<size_t>(index)];
    // Both ends are clamped to the list, so a negative or oversized range cuts only entries that
    // exist.
    const size_t first = std::min(static_cast<size_t>(std::max(range.firstIndex, 0)), m_Lightmaps.size());
    const size_t last = std::min(first + static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size());
    std::move(m_Lightmaps.begin() + last, m_Lightmaps.end(), m_Lightmaps.begin() + first);
    m_Lightmaps.resize(m_Lightmaps.size() - (last - first));
    std::move(m_LightmapSceneRanges.begin() + index + 1, m_LightmapSceneRanges.end(), m_LightmapSceneRanges.begin() + index);
    m_LightmapSceneRanges.resize(m_LightmapSceneRanges.size() - 1);
    // Compared after the resize: the removed range was the last one exactly when its index equals
    // the new size. No lightmaps follow it then, so nothing has to be remapped.
    const bool wasLast = static_cast<size_t>(index) == m_LightmapSceneRanges.size();
    // Relies on the ranges standing in the order of their lightmaps, which appending at the end
    // maintains.
    for (size_t i = static_cast<size_t>(index); i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].firstIndex -= range.count;
    RefreshLightmapTextureIDs();
    if (wasLast)
        return EnlightenSceneMapping::kNothingMoved;
    // The first moved index is given as it was before the cut, since renderers still hold the old
    // numbers.
    return uint64_t(uint32_t(range.firstIndex + range.count)) | (uint64_t(uint32_t(-range.count)) << 32);
}

// Copies the contents of the previous active scene's settings over this instance's own; previous
// is const and is not changed through that reference.
void LightmapSettings::TakeOver(const LightmapSettings& previous)
{
    m_LightProbes = previous.m_LightProbes;
    // Keeps the arrays from being assigned to themselves when both are the same instance; the
    // refresh and the texture update below still run.
    if (&previous != this)
    {
        m_Lightmaps = previous.m_Lightmaps;
        m_LightmapSceneRanges = previous.m_LightmapSceneRanges;
        m_EnlightenSceneMapping = previous.m_EnlightenSceneMapping;
    }
    RefreshLightmapTextureIDs();
    // Copied first: the previous snapshot's triples are read while this one changes.
    const SharedLightmapSettingsData* from = previous.m_SharedData;
    dynamic_array<DynamicLightmapTriple> triples(MemLabel::DynamicArray);
    // Without a previous snapshot the list stays empty and the textures are set with a count of
    // zero.
    if (from != nullptr)
        triples.assign(from->GetDynamicLightmaps(), from->GetDynamicLightmaps() + from->GetDynamicLightmapCount());
    SetRealtimeLightmapTextures(triples.data(), static_cast<uint32_t>(triples.size()));
}

// The GI interface is told last, after the merge or assignment, and also when there is no active
// LightmapSettings.
void OnLightmapSceneLoaded(int32_t sceneHandle, LoadedObjectQueue& loadedObjects, int32_t loadMode)
{
    if (LightmapSettings* active = GetLightmapSettings())
    {
        if (IsAdditive(loadMode))
            active->MergeLoadedLevel(sceneHandle, loadedObjects);
        else
            active->AssignAllToScene(sceneHandle);
    }
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->OnSceneLoaded(sceneHandle);
}

// Cuts the scene out of the mapping and the lightmap list, then corrects the indices of the
// remaining renderers in a single pass. The two cuts are independent: a scene may have a range in
// one, both or neither.
void OnLightmapSceneUnloaded(int32_t sceneHandle)
{
    LightmapSettings* active = GetLightmapSettings();
    if (active == nullptr)
        return;
    uint64_t atlasRemap = EnlightenSceneMapping::kNothingMoved;
    EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
    const int32_t range = mapping.FindSceneRange(sceneHandle);
    if (range >= 0)
    {
        // The interface is called after the cut, and only when the mapping really lost a range.
        atlasRemap = mapping.RemoveSceneRange(range);
        if (IEnlighten* enlighten = GetIEnlighten())
            enlighten->LoadSceneData(EngineString());
    }
    const uint64_t lightmapRemap = active->RemoveLightmapSceneRange(sceneHandle);
    // A high half of zero means a change of zero, which covers kNothingMoved and removed ranges
    // with a count of zero, so the search for renderers is avoided.
    if ((atlasRemap >> 32) == 0 && (lightmapRemap >> 32) == 0)
        return;
    dynamic_array<Object*> renderers(MemLabel::DynamicArray);
    CollectSceneRenderers(renderers);
    for (Object* object : renderers)
    {
        // The static cast holds because CollectSceneRenderers searches by the Renderer class.
        Renderer& renderer = static_cast<Renderer&>(*object);
        // Each index has its own remap: lightmap indices follow the lightmap list, dynamic ones
        // the system atlases. If only one list moved, the other pair changes nothing.
        renderer.SetLightmapIndex(Remapped(renderer.GetLightmapIndex(), lightmapRemap));
        renderer.SetDynamicLightmapIndex(Remapped(renderer.GetDynamicLightmapIndex(), atlasRemap));
    }
}

// A handle of 0 on either side ends the call, as does a scene whose settings cannot be found; the
// new scene then keeps its own contents.
void OnLightmapActiveSceneChanged(int32_t previousScene, int32_t newScene)
{
    if (previousScene == 0 || newScene == 0)
        return;
    const LightmapSettings* previous = SceneLightmapSettings(previousScene);
    LightmapSettings* next = SceneLightmapSettings(newScene);
    if (previous == nullptr || next == nullptr)
        return;
    next->TakeOver(*previous);
}

// Runs from the module's initialize callback. The three functions here must match those in
// UnregisterLightmapSceneCallbacks, or one would stay registered after cleanup.
void RegisterLightmapSceneCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneLoaded.Register(&OnLightmapSceneLoaded);
    callbacks.sceneUnloaded.Register(&OnLightmapSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnLightmapActiveSceneChanged);
}

void UnregisterLightmapSceneCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.sceneLoaded.Unregister(&OnLightmapSceneLoaded);
    callbacks.sceneUnloaded.Unregister(&OnLightmapSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnLightmapActiveSceneChanged);
}
