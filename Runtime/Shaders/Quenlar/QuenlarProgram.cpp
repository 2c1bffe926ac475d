/*
 * Picks the compiled variant that best fits a requested keyword set and creates its GPU program on
 * first use. A request first looks in a hash table of earlier choices; on a miss the variants are
 * scored, the winner is compiled and checked, and the choice is stored for next time. Variants the
 * device cannot run are remembered by keyword set and skipped by later scoring. Separate locks
 * guard the unsupported sets, the table and the creation of a GPU program, and the device compiles
 * with none of them held.
 */
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"

#include <algorithm>
#include <atomic>
#include <cstring>
// Inlined: the cache hashes 32 bytes per lookup, a call would cost as much.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"

namespace
{
constexpr uint64_t kKeywordCacheSeed = 0x9747b287u;

// The passes' used-property vectors are shared by all variants of a pass,
// which may finish their GPU programs on different threads.
ReadWriteSpinLock s_UsedPropertyLock;

bool IsNullDevice()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererNull;
}

// On the null device even a missing GPU program counts as usable, so no variant is marked
// unsupported there.
bool IsUsableGpuProgram(const GpuProgram* gpu)
{
    return (gpu != nullptr && gpu->IsSupported()) || IsNullDevice();
}

bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& list, const ShaderKeywordSet& set)
{
    for (const ShaderKeywordSet& entry : list)
    {
        if (entry == set)
            return true;
    }
    return false;
}

// Expects the list in ascending order without duplicates, as the binary search relies on it, and
// keeps it so. The none id and ids with tag bits are left out.
void InsertSortedPropertyID(dynamic_array<int32_t>& ids, int32_t id)
{
    if (id == FastPropertyName::kNone || (static_cast<uint32_t>(id) & FastPropertyName::kTagMask) != 0)
        return;
    auto* position = std::lower_bound(ids.begin(), ids.end(), id);
    if (position != ids.end() && *position == id)
        return;
    // The position becomes an index before push_back, which may move the storage. Adding 5 to 3, 9
    // gives index 1, then 3, 9, 5, and the rotation brings the last element forward: 3, 5, 9.
    const size_t index = static_cast<size_t>(position - ids.begin());
    ids.push_back(id);
    std::rotate(ids.begin() + index, ids.end() - 1, ids.end());
}

// The property ids a program's parameters read.
void CollectParameterIDs(const GpuProgramParameters& parameters, dynamic_array<int32_t>& ids)
{
    for (const auto& value : parameters.GetValueList().params)
        InsertSortedPropertyID(ids, value.name);
    // A constant buffer contributes the names of its values, not a name of its own.
    for (const auto& buffer : parameters.GetConstantBuffers())
    {
        for (const auto& value : buffer.values.params)
            InsertSortedPropertyID(ids, value.name);
    }
    for (const auto& texture : parameters.GetTextureParams())
        InsertSortedPropertyID(ids, texture.name);
    for (const auto& buffer : parameters.GetBufferParams())
        InsertSortedPropertyID(ids, buffer.name);
    for (const auto& target : parameters.GetUAVParams())
        InsertSortedPropertyID(ids, target.name);
}
} // namespace

// For a request of A and B, a variant with both scores 2, one with A scores 1, one without
// keywords 0, and one with A, B and C scores 2 - 16 = -14. A plainer variant thus beats one with
// an unrequested keyword unless that one shares over 16 more.
int32_t ScoreKeywordMatch(const ShaderKeywordSet& requested, const ShaderKeywordSet& candidate)
{
    int32_t matched = 0;
    int32_t extra = 0;
    for (int32_t i = 0; i < ShaderKeywordSet::kWordCount; ++i)
    {
        matched += __builtin_popcountll(candidate.words[i] & requested.words[i]);
        extra += __builtin_popcountll(candidate.words[i] & ~requested.words[i]);
    }
    return matched - 16 * extra;
}

uint32_t HashKeywordSet(const ShaderKeywordSet& set)
{
    return static_cast<uint32_t>(XXH64(set.words, sizeof(set.words), kKeywordCacheSeed));
}

namespace Quenlar
{
// KeywordVariantCache.

KeywordVariantCache::KeywordVariantCache()
{
    // The empty key and its hash must be set before Allocate, which copies them into the new
    // buckets.
    m_EmptyKey.SetAll();
    m_EmptyHash = HashKeywordSet(m_EmptyKey);
    Allocate(kInitialBuckets);
}

KeywordVariantCache::~KeywordVariantCache()
{
    KORVA_FREE(MemLabel::STL, m_Buckets);
}

// Overwrites the bucket pointer without freeing the old array, so callers free it or keep it
// themselves. The count must be a power of two because lookups mask with count - 1.
void KeywordVariantCache::Allocate(size_t bucketCount)
{
    m_Buckets = static_cast<Entry*>(KORVA_MALLOC_ALIGNED(MemLabel::STL, bucketCount * sizeof(Entry), 16));
    m_BucketCount = bucketCount;
    for (size_t i = 0; i < bucketCount; ++i)
        m_Buckets[i] = Entry{m_EmptyKey, m_EmptyHash, nullptr};
}

// The hash must be the key's HashKeywordSet. The returned entry points into the bucket array and
// is invalid after an Insert that grows the table or after Clear.
const KeywordVariantCache::Entry* KeywordVariantCache::Find(const ShaderKeywordSet& key, uint32_t hash) const
{
    if (key == m_EmptyKey)
        return nullptr;
    const size_t mask = m_BucketCount - 1;
    size_t index = hash & mask;
    // The step grows by one each time: with 32 buckets and a start at 30, the probes visit 30, 31,
    // 1, 4. On a power-of-two table this reaches all buckets, and a free one ends the search for
    // an absent key.
    for (size_t probe = 1;; ++probe)
    {
        // The stored hash rejects most other keys before the 32 bytes are compared.
        const Entry& entry = m_Buckets[index];
        if (entry.hash == hash && entry.key == key)
            return &entry;
        if ((entry.hash == m_EmptyHash && entry.key == m_EmptyKey) || probe > m_BucketCount)
            return nullptr;
        index = (index + probe) & mask;
    }
}

// Does not look for an equal key and ends only at a free bucket, which Insert guarantees by
// keeping the table at most half full.
void KeywordVariantCache::Place(const Entry& entry)
{
    const size_t mask = m_BucketCount - 1;
    size_t index = entry.hash & mask;
    for (size_t probe = 1; !(m_Buckets[index].key == m_EmptyKey); ++probe)
        index = (index + probe) & mask;
    m_Buckets[index] = entry;
}

void KeywordVariantCache::Insert(const ShaderKeywordSet& key, uint32_t hash, SubProgram* value)
{
    if (key == m_EmptyKey)
        return;
    if (m_Size + 1 > m_BucketCount / 2)
    {
        // The 17th key finds 32 buckets too few, since 17 > 16, and moves the table to 64; the
        // 33rd moves it to 128. Stored hashes are reused, so no key is hashed again.
        size_t bucketCount = kInitialBuckets;
        while (m_Size + 1 >= bucketCount / 2)
            bucketCount *= 2;
        Entry* old = m_Buckets;
        const size_t oldCount = m_BucketCount;
        Allocate(bucketCount);
        for (size_t i = 0; i < oldCount; ++i)
        {
            if (!(old[i].key == m_EmptyKey))
                Place(old[i]);
        }
        KORVA_FREE(MemLabel::STL, old);
    }
    Place(Entry{key, hash, value});
    ++m_Size;
}

void KeywordVariantCache::Clear()
{
    KORVA_FREE(MemLabel::STL, m_Buckets);
    m_Size = 0;
    Allocate(kInitialBuckets);
}

// Program.

Program::Program(size_t subProgramCount, int32_t stage) : m_Stage(stage)
{
    m_SubPrograms.reserve(subProgramCount);
    m_KeywordSets.reserve(subProgramCount);
}

Program::~Program()
{
    for (SubProgram* sub : m_SubPrograms)
    {
        if (sub == nullptr)
            continue;
        if (IsGfxDevice())
            GetGfxDevice().DestroySubProgram(sub);
        else
            delete sub;
    }
}

// Takes ownership of the variant. One without a GPU program is kept and checked when first chosen;
// one the device cannot run leaves only its keyword set behind and is deleted, so the caller must
// not use it afterwards.
void Program::AddSubProgram(SubProgram* sub)
{
    m_HasSubPrograms = true;
    GpuProgram* gpu = sub->GetGpuProgram();
    if (gpu == nullptr || IsUsableGpuProgram(gpu))
    {
        m_SubPrograms.push_back(sub);
        m_KeywordSets.push_back(sub->GetKeywords());
        return;
    }
    {
        WriteSpinLockScope write(m_Lock);
        m_Unsupported.push_back(sub->GetKeywords());
    }
    delete sub;
}

// Returns null when no variant is left to choose.
SubProgram* Program::FindBestSubProgram(const ShaderKeywordSet& requested)
{
    ReadSpinLockScope read(m_Lock);
    int32_t best = INT32_MIN;
    SubProgram* chosen = nullptr;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        const int32_t score = ScoreKeywordMatch(requested, m_KeywordSets[i]);
        // The strict comparison lets the earlier variant win a tie. The linear search of the
        // unsupported sets comes second, so it runs only for a variant that would take the lead.
        if (score > best && !ContainsKeywordSet(m_Unsupported, m_KeywordSets[i]))
        {
            chosen = m_SubPrograms[i];
            best = score;
        }
    }
    return chosen;
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* failed, VariantStatus& status)
{
    return GetMatchingSubProgram(requested, HashKeywordSet(requested), failed, status);
}

SubProgram* Program::GetMatchingSubProgram(const ShaderKeywordSet& requested, uint32_t hash, ShaderKeywordSet* failed,
                                           VariantStatus& status)
{
    status = VariantStatus::kOk;
    // Without a program id and variants there is nothing to choose, so the null is not cached.
    if (m_ProgramID == -1 && m_SubPrograms.empty())
        return nullptr;
    {
        // The value is read out while the lock is held, because a concurrent Insert may free the
        // buckets the entry lies in.
        ReadSpinLockScope read(m_CacheLock);
        if (const KeywordVariantCache::Entry* entry = m_Cache.Find(requested, hash))
            return entry->value;
    }
    SubProgram* sub = FindBestSubProgram(requested);
    if (sub != nullptr)
    {
        CheckSubProgramSupport(sub, requested, failed, status);
        // An unsupported choice is returned with its status but not cached, so a repeated request
        // is scored again and can land on another variant.
        if (status == VariantStatus::kUnsupported)
            return sub;
    }
    WriteSpinLockScope write(m_CacheLock);
    // Another thread may have chosen for the same request meanwhile.
    if (const KeywordVariantCache::Entry* entry = m_Cache.Find(requested, hash))
        return entry->value;
    m_Cache.Insert(requested, hash, sub);
    return sub;
}

void Program::CheckSubProgramSupport(SubProgram* sub, const ShaderKeywordSet& requested, ShaderKeywordSet* failed, VariantStatus& status)
{
    sub->EnsureGpuProgram();
    if (IsUsableGpuProgram(sub->GetGpuProgram()))
        return;
    // Marking takes the write side of m_Lock, so this must run after FindBestSubProgram has
    // released its read lock. The variant's own set is marked only when the caller asks for it
    // through failed.
    MarkKeywordSetUnsupported(requested);
    if (failed != nullptr)
    {
        MarkKeywordSetUnsupported(sub->GetKeywords());
        *failed = sub->GetKeywords();
    }
    status = VariantStatus::kUnsupported;
}

void Program::MarkKeywordSetUnsupported(const ShaderKeywordSet& set)
{
    WriteSpinLockScope write(m_Lock);
    if (!ContainsKeywordSet(m_Unsupported, set))
        m_Unsupported.push_back(set);
}

bool Program::UsesAnyKeywordSet(const dynamic_array<ShaderKeywordSet>& list) const
{
    for (const ShaderKeywordSet& set : list)
    {
        if (ContainsKeywordSet(m_KeywordSets, set))
            return true;
    }
    return false;
}

void Program::RemoveSubPrograms(const dynamic_array<ShaderKeywordSet>& list)
{
    {
        // The cache holds raw pointers to variants, so it is emptied before the variants are
        // destroyed.
        WriteSpinLockScope write(m_CacheLock);
        m_Cache.Clear();
    }
    for (const ShaderKeywordSet& set : list)
    {
        size_t index = 0;
        while (index < m_SubPrograms.size())
        {
            if (!(m_KeywordSets[index] == set))
            {
                ++index;
                continue;
            }
            if (SubProgram* sub = m_SubPrograms[index])
            {
                if (IsGfxDevice())
                    GetGfxDevice().DestroySubProgram(sub);
                else
                    delete sub;
            }
            // The last variant fills the gap in both arrays, which must stay parallel. The index
            // stays put so that the moved variant is tested too: removing A from A, B, A leaves A,
            // B, then B.
            m_SubPrograms[index] = m_SubPrograms.back();
            m_KeywordSets[index] = m_KeywordSets.back();
            m_SubPrograms.pop_back();
            m_KeywordSets.pop_back();
        }
    }
}

dynamic_array<ShaderKeywordSet> Program::GetUnsupportedKeywordSets() const
{
    ReadSpinLockScope read(m_Lock);
    dynamic_array<ShaderKeywordSet> copy(MemLabel::TempAlloc);
    copy.assign(m_Unsupported.begin(), m_Unsupported.end());
    return copy;
}

// Counts requests, not distinct variants: several requests may share one variant, and those that
// found none count as well.
size_t Program::GetCachedVariantCount() const
{
    ReadSpinLockScope read(m_CacheLock);
    return m_Cache.GetSize();
}

size_t Program::GetCacheBucketCount() const
{
    ReadSpinLockScope read(m_CacheLock);
    return m_Cache.GetBucketCount();
}

// SubProgram.

SubProgram::SubProgram(const char* name, int32_t programType, const void* code, size_t codeSize, dynamic_array<int32_t>* usedPropertyIDs,
                       const ShaderKeywordSet& keywords)
    : m_Keywords(keywords), m_ProgramType(programType), m_Name(name != nullptr ? name : ""), m_UsedPropertyIDs(usedPropertyIDs)
{
    m_Parameters = KORVA_NEW(GpuProgramParameters, MemLabel::Shader);
    for (int32_t& input : m_VertexInputs)
        input = -1;
    // The extra byte holds the terminator, so even empty code leaves the array non-empty.
    m_Code.resize(codeSize + 1);
    if (codeSize != 0)
        std::memcpy(m_Code.data(), code, codeSize);
    m_Code[codeSize] = '\0';
}

SubProgram::~SubProgram()
{
    ReleaseGpuProgram();
    KORVA_DELETE(m_Parameters, MemLabel::Shader);
    m_Parameters = nullptr;
}

// The acquire load pairs with the release store in CreateGpuProgram: whoever sees the pointer also
// sees the parameters and channel mask written before it.
GpuProgram* SubProgram::GetGpuProgram() const
{
    return std::atomic_ref<GpuProgram* const>(m_GpuProgram).load(std::memory_order_acquire);
}

void SubProgram::EnsureGpuProgram()
{
    if (GetGpuProgram() == nullptr)
        CreateGpuProgram();
}

void SubProgram::CreateGpuProgram()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<char> code(MemLabel::TempAlloc);
    EngineString name;
    {
        // Code and name are copied under the lock because a thread that finishes first clears
        // both.
        ReadSpinLockScope read(m_CreateLock);
        if (GetGpuProgram() != nullptr)
            return;
        code.assign(m_Code.begin(), m_Code.end());
        name = m_Name;
    }
    // The stored code is gone once a program was created, so after a release the copy is empty.
    // The pushed terminator keeps size() - 1 from wrapping around and makes the passed size 0.
    if (code.empty())
        code.push_back('\0');
    GpuProgramCreationOutput output;
    // No lock is held while the device compiles. The code's size leaves out
    // its terminator.
    GpuProgram* gpu = device.CreateGpuProgram(m_ProgramType, code.data(), code.size() - 1, output);
    if (gpu != nullptr)
    {
        if (gpu->IsSupported())
            device.SetGpuProgramName(gpu, name.c_str());
        for (int32_t i = 0; i < 8; ++i)
            gpu->m_VertexInputs[i] = m_VertexInputs[i];
    }
    WriteSpinLockScope write(m_CreateLock);
    if (GetGpuProgram() != nullptr)
    {
        // Another thread stored its program first.
        if (gpu != nullptr)
            device.DestroyGpuProgram(gpu);
        return;
    }
    // The results are copied into the existing parameter object, so references handed out by
    // GetParameters stay valid. The shared property lock is taken inside the creation lock; keep
    // that order.
    if (GpuProgramParameters* parameters = output.GetParameters())
    {
        if (m_UsedPropertyIDs != nullptr)
        {
            WriteSpinLockScope usedWrite(s_UsedPropertyLock);
            CollectParameterIDs(*parameters, *m_UsedPropertyIDs);
        }
        *m_Parameters = *parameters;
    }
    if (const int32_t* channelMask = output.GetExtraValue())
        m_VertexChannelMask = static_cast<uint32_t>(*channelMask);
    // When the device returned no program, code and name are kept so that a later call can try
    // again. An unsupported program is stored like a supported one and is not compiled anew.
    if (gpu != nullptr)
    {
        m_Code = dynamic_array<char>(MemLabel::Shader);
        m_Name.clear();
        m_Name.shrink_to_fit();
    }
    // Published last, so a reader that sees the program sees its results.
    std::atomic_ref<GpuProgram*>(m_GpuProgram).store(gpu, std::memory_order_release);
}

// Takes no lock, so no other thread may be using or creating the program at this time. A second
// call does nothing.
void SubProgram::ReleaseGpuProgram()
{
    GpuProgram* gpu = GetGpuProgram();
    if (gpu == nullptr)
        return;
    if (IsGfxDevice())
        GetGfxDevice().DestroyGpuProgram(gpu);
    else
        delete gpu;
    std::atomic_ref<GpuProgram*>(m_GpuProgram).store(nullptr, std::memory_order_relaxed);
}
} // namespace Quenlar

#undef XXH_INLINE_ALL
