#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

// How much a variant compiled with S suits a request K: one per shared
// keyword, minus 16 per keyword the variant has and the request lacks.
int32_t ScoreKeywordMatch(const ShaderKeywordSet& requested, const ShaderKeywordSet& candidate);
// The hash of the variant cache: low 32 bits of XXH64, seed 0x9747b287.
uint32_t HashKeywordSet(const ShaderKeywordSet& set);

namespace Quenlar
{
class SubProgram;
class PassState;

// Open-addressing map from requested keyword set to the chosen variant (null
// included): power-of-two buckets (32 at first), the all-ones set as the empty
// key, the n-th probe n buckets further. Not guarded itself; the program
// guards it.
class KeywordVariantCache
{
public:
    struct Entry
    {
        ShaderKeywordSet key;
        uint32_t hash;
        SubProgram* value;
    };
    static constexpr size_t kInitialBuckets = 32;

    KeywordVariantCache();
    ~KeywordVariantCache();
    KeywordVariantCache(const KeywordVariantCache&) = delete;
    KeywordVariantCache& operator=(const KeywordVariantCache&) = delete;

    // The entry of the key, or null.
    const Entry* Find(const ShaderKeywordSet& key, uint32_t hash) const;
    // Adds a key that is absent, growing first when needed. The all-ones set
    // is the empty key and is never stored.
    void Insert(const ShaderKeywordSet& key, uint32_t hash, SubProgram* value);
    void Clear();

    size_t GetSize() const { return m_Size; }
    size_t GetBucketCount() const { return m_BucketCount; }

private:
    void Allocate(size_t bucketCount);
    void Place(const Entry& entry);

    Entry* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Size = 0;
    ShaderKeywordSet m_EmptyKey;
    uint32_t m_EmptyHash = 0;
};

enum class VariantStatus : int32_t
{
    kOk = 0,
    kUnsupported = 1,
};

// The compiled keyword variants of one pass stage, each with its keyword set;
// the choice for a requested set is scored once and cached. Shared between
// passes and threads through the atomic reference count.
class Program : public ThreadSharedObject
{
public:
    Program(size_t subProgramCount, int32_t stage);
    ~Program() override;

    void AddSubProgram(SubProgram* sub);
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& requested, ShaderKeywordSet* failed, VariantStatus& status);
    // The same with the request's HashKeywordSet already made (one request
    // serves every stage of a pass).
    SubProgram* GetMatchingSubProgram(const ShaderKeywordSet& requested, uint32_t requestedHash, ShaderKeywordSet* failed,
                                      VariantStatus& status);
    SubProgram* FindBestSubProgram(const ShaderKeywordSet& requested);
    void CheckSubProgramSupport(SubProgram* sub, const ShaderKeywordSet& requested, ShaderKeywordSet* failed, VariantStatus& status);
    void MarkKeywordSetUnsupported(const ShaderKeywordSet& set);
    bool UsesAnyKeywordSet(const dynamic_array<ShaderKeywordSet>& list) const;
    void RemoveSubPrograms(const dynamic_array<ShaderKeywordSet>& list);

    size_t GetSubProgramCount() const { return m_SubPrograms.size(); }
    SubProgram* GetSubProgram(size_t index) const { return m_SubPrograms[index]; }
    const ShaderKeywordSet& GetKeywordSet(size_t index) const { return m_KeywordSets[index]; }
    // Copies under the lock.
    dynamic_array<ShaderKeywordSet> GetUnsupportedKeywordSets() const;
    size_t GetCachedVariantCount() const;
    size_t GetCacheBucketCount() const;
    int32_t GetProgramID() const { return m_ProgramID; }
    void SetProgramID(int32_t id) { m_ProgramID = id; }
    int32_t GetStage() const { return m_Stage; }
    bool HasSubPrograms() const { return m_HasSubPrograms; }
    bool HasShadowVariants() const { return m_HasShadowVariants; }

private:
    friend class PassState;

    dynamic_array<SubProgram*> m_SubPrograms{MemLabel::DynamicArray};
    dynamic_array<ShaderKeywordSet> m_KeywordSets{MemLabel::DynamicArray};
    KeywordVariantCache m_Cache;
    dynamic_array<ShaderKeywordSet> m_Unsupported{MemLabel::DynamicArray};
    mutable ReadWriteSpinLock m_Lock;
    int32_t m_ProgramID = -1;
    int32_t m_Stage = 0;
    bool m_HasSubPrograms = false;
    bool m_HasShadowVariants = false;
    // Guards the cache; taken after the program's lock, never with it held.
    mutable ReadWriteSpinLock m_CacheLock;
};

// One compiled variant: its code until its GPU program exists, then the GPU
// program with the parameters and vertex channels the device reported.
class SubProgram : public ::SubProgram
{
public:
    SubProgram(const char* name, int32_t programType, const void* code, size_t codeSize, dynamic_array<int32_t>* usedPropertyIDs,
               const ShaderKeywordSet& keywords);
    ~SubProgram() override;

    // Creates the GPU program when it does not exist yet. Threads may race:
    // the device call runs unlocked and the later of two results is destroyed.
    void EnsureGpuProgram();
    void CreateGpuProgram();
    void ReleaseGpuProgram();

    GpuProgram* GetGpuProgram() const;
    GpuProgramParameters& GetParameters() { return *m_Parameters; }
    uint32_t* GetVertexChannelMaskPtr() { return &m_VertexChannelMask; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    bool HasCode() const { return !m_Code.empty(); }
    const EngineString& GetName() const { return m_Name; }

    int32_t m_VertexInputs[8];

private:
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    // Terminated, for the device's text interface.
    dynamic_array<char> m_Code{MemLabel::Shader};
    EngineString m_Name;
    dynamic_array<int32_t>* m_UsedPropertyIDs;
    // Guards the code, the name and the results while one creation finishes.
    ReadWriteSpinLock m_CreateLock;
};
} // namespace Quenlar
