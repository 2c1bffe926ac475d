/*
 * Checks how a program picks a variant for a requested keyword set, and what it remembers about
 * that choice. A request is scored against each variant, the best one gets its GPU program on
 * first use, and the answer goes into a cache keyed by the requested set. The fixture supplies a
 * null device that counts calls, and MakeSelectiveProgram stands in for a device that turns some
 * sources down. Rejected variants feed a list of unsupported sets, which later requests take into
 * account. The last test drives the cache's hash table alone, with made-up values.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"

namespace
{
using Quenlar::VariantStatus;
using QuenlarTesting::Keywords;

class QuenlarProgramTest : public testing::Test
{
protected:
    // A program of variants with the given keyword sets, none created yet.
    Quenlar::Program* MakeProgram(const std::vector<ShaderKeywordSet>& sets, int32_t programType = 4)
    {
        // Variants are added in the order of the sets, so GetSubProgram(i) belongs to sets[i],
        // which the expectations rely on. The caller holds the program's reference and must end it
        // with Release, which destroys the variants too.
        auto* program = new Quenlar::Program(sets.size(), 1);
        for (const ShaderKeywordSet& set : sets)
            program->AddSubProgram(new Quenlar::SubProgram("Test", programType, "code", 4, &m_UsedIDs, set));
        return program;
    }
    int64_t Creations() const { return m_Environment.device->GetCallCount(GfxDeviceCall::CreateGpuProgram); }

    QuenlarTesting::QuenlarEnvironment m_Environment;
    // Every variant keeps being handed this one list by address, so a test must release its
    // programs before the fixture goes. Declared after the environment, it is destroyed before it.
    dynamic_array<int32_t> m_UsedIDs{MemLabel::Shader};
};

// A program the device rejects: supported only when its code is "good".
GpuProgram* MakeSelectiveProgram(int32_t, const char* source, size_t, GpuProgramCreationOutput& output)
{
    output.CreateParameters();
    auto* program = new GpuProgram();
    program->m_Stage = 1;
    // The text alone decides, so it must be null-terminated; the size argument is ignored.
    program->m_NotSupported = std::string(source) == "good" ? 0 : 1;
    return program;
}

TEST_F(QuenlarProgramTest, ScoresAndChoices)
{
    struct Case
    {
        const char* label;
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet requested;
        // One expected score per variant, in the same order: one point for each keyword shared
        // with the request, minus 16 for each keyword the request lacks. For FOG_LINEAR requested,
        // the third variant of the first case shares one and adds SHADOWS_SCREEN: 1 - 16 = -15.
        std::vector<int32_t> scores;
        size_t chosen;
    };
    const std::vector<Case> cases = {
        {"best match",
         {Keywords({}), Keywords({"FOG_LINEAR"}), Keywords({"FOG_LINEAR", "SHADOWS_SCREEN"})},
         Keywords({"FOG_LINEAR"}),
         {0, 1, -15},
         1},
        {"ties keep the first", {Keywords({"SPOT"}), Keywords({"POINT"})}, Keywords({}), {-16, -16}, 0},
        {"an extra keyword costs 16",
         {Keywords({"SPOT"}), Keywords({"SPOT", "FOG_EXP", "LIGHTMAP_ON", "INSTANCING_ON"})},
         Keywords({"SPOT", "FOG_EXP", "LIGHTMAP_ON"}),
         {1, -13},
         0},
    };
    for (const Case& c : cases)
    {
        Quenlar::Program* program = MakeProgram(c.variants);
        // The scores are checked apart from the choice, so a failure shows whether the scoring or
        // the selection went wrong.
        for (size_t i = 0; i < c.variants.size(); ++i)
            EXPECT_EQ(ScoreKeywordMatch(c.requested, c.variants[i]), c.scores[i]) << c.label << " " << i;
        VariantStatus status;
        EXPECT_EQ(program->GetMatchingSubProgram(c.requested, nullptr, status), program->GetSubProgram(c.chosen)) << c.label;
        EXPECT_EQ(status, VariantStatus::kOk);
        program->Release();
    }
}

TEST_F(QuenlarProgramTest, NullDeviceTakesEveryProgramAndCreatesEachVariantOnce)
{
    Quenlar::Program* program = MakeProgram({Keywords({}), Keywords({"SPOT"})});
    VariantStatus status;
    for (int32_t round = 0; round < 3; ++round)
    {
        // SPOT scores 1 against its own variant and 0 against the empty one, so index 1 wins.
        EXPECT_EQ(program->GetMatchingSubProgram(Keywords({"SPOT"}), nullptr, status), program->GetSubProgram(1));
        EXPECT_EQ(status, VariantStatus::kOk);
        // POINT matches neither variant: the empty set scores 0 and SPOT scores -16, so the
        // request falls to index 0.
        EXPECT_EQ(program->GetMatchingSubProgram(Keywords({"POINT"}), nullptr, status), program->GetSubProgram(0));
    }
    // Six requests ask for two distinct sets, and each set leads to a different variant, so two
    // creations and two cache entries are the whole cost.
    EXPECT_EQ(Creations(), 2) << "cached after the first choice";
    EXPECT_EQ(program->GetCachedVariantCount(), 2u);
    program->Release();
    EXPECT_EQ(m_Environment.device->GetCallCount(GfxDeviceCall::DestroySubProgram), 2);
}

TEST_F(QuenlarProgramTest, UnsupportedVariants)
{
    // From here the source text decides which variants are supported; the null device's usual
    // programs would accept them all.
    m_Environment.ActAsGLESDevice(&MakeSelectiveProgram);
    // Only variant, recorded unsupported: a cached null.
    {
        Quenlar::Program* program = MakeProgram({Keywords({"SPOT"})});
        // Recorded before the first request, so the lookup finds no candidate left. Null with kOk
        // is a settled answer and takes a cache entry like any other.
        program->MarkKeywordSetUnsupported(Keywords({"SPOT"}));
        VariantStatus status;
        EXPECT_EQ(program->GetMatchingSubProgram(Keywords({"SPOT"}), nullptr, status), nullptr);
        EXPECT_EQ(status, VariantStatus::kOk);
        EXPECT_EQ(program->GetCachedVariantCount(), 1u);
        program->Release();
    }
    // A rejected variant comes back once, reported and uncached; the next
    // request picks the other one.
    {
        auto* program = new Quenlar::Program(2, 1);
        program->AddSubProgram(new Quenlar::SubProgram("Test", 4, "good", 4, &m_UsedIDs, Keywords({})));
        program->AddSubProgram(new Quenlar::SubProgram("Test", 4, "bad", 3, &m_UsedIDs, Keywords({"SPOT"})));
        VariantStatus status;
        // Receives the keyword set that failed; requests that pass null simply don't get it.
        ShaderKeywordSet failed;
        // SPOT scores 1 on variant 1 against 0 on variant 0, so the bad variant is tried first and
        // its creation fails.
        EXPECT_EQ(program->GetMatchingSubProgram(Keywords({"SPOT"}), &failed, status), program->GetSubProgram(1));
        EXPECT_EQ(status, VariantStatus::kUnsupported);
        EXPECT_EQ(failed, Keywords({"SPOT"}));
        // Nothing may be cached for the failed request, or the next one would be given the
        // rejected variant again.
        EXPECT_EQ(program->GetCachedVariantCount(), 0u);
        // The SPOT set is now recorded as unsupported, which leaves the empty variant as the best
        // remaining match.
        EXPECT_EQ(program->GetMatchingSubProgram(Keywords({"SPOT"}), &failed, status), program->GetSubProgram(0));
        EXPECT_EQ(status, VariantStatus::kOk);
        EXPECT_EQ(program->GetUnsupportedKeywordSets().size(), 1u) << "the request and the variant's own set are one set here";

        // Removal empties the cache and moves the last variant into the gap.
        dynamic_array<ShaderKeywordSet> list(MemLabel::TempAlloc);
        list.push_back(Keywords({}));
        EXPECT_TRUE(program->UsesAnyKeywordSet(list));
        // The empty variant sits at index 0, so the SPOT variant moves from index 1 to 0. Indices
        // taken before a removal therefore no longer hold.
        program->RemoveSubPrograms(list);
        EXPECT_EQ(program->GetCachedVariantCount(), 0u);
        ASSERT_EQ(program->GetSubProgramCount(), 1u);
        EXPECT_EQ(program->GetKeywordSet(0), Keywords({"SPOT"}));
        program->Release();
    }
    // A variant rejected when added is freed at once and recorded.
    {
        auto* program = new Quenlar::Program(1, 1);
        auto* sub = new Quenlar::SubProgram("Test", 4, "bad", 3, &m_UsedIDs, Keywords({"POINT"}));
        // Creating the GPU program before the add lets AddSubProgram see the rejection at once.
        sub->EnsureGpuProgram();
        program->AddSubProgram(sub);
        EXPECT_EQ(program->GetSubProgramCount(), 0u);
        // True although the count is 0: the recorded unsupported set still counts. This tells a
        // program whose variants were all rejected from one that never had a variant.
        EXPECT_TRUE(program->HasSubPrograms());
        EXPECT_EQ(program->GetUnsupportedKeywordSets().size(), 1u);
        Quenlar::PassState state;
        // Attaching a program with no usable variant marks the state unsupported and leaves the
        // slot null.
        state.AttachProgram(1, program);
        EXPECT_TRUE(state.m_Unsupported);
        EXPECT_EQ(state.m_Programs[1], nullptr);
        program->Release();
    }
}

// A table of 32 buckets takes 16 entries, half its size; the seventeenth insert doubles it to 64.
TEST_F(QuenlarProgramTest, VariantCacheGrowsAtTheSeventeenthInsert)
{
    Quenlar::KeywordVariantCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    for (int32_t i = 0; i < 17; ++i)
    {
        ShaderKeywordSet key;
        key.Enable(i * 13 % 256);
        // Each key has two keywords. The first runs from 0 to 208 in steps of 13 and the second
        // from 255 down to 239, so the two never coincide and the second alone makes the keys
        // distinct.
        key.Enable(255 - i);
        // The values are small made-up addresses, 16 to 272, that are compared and never
        // dereferenced.
        cache.Insert(key, HashKeywordSet(key), reinterpret_cast<Quenlar::SubProgram*>(static_cast<uintptr_t>(16 * (i + 1))));
        EXPECT_EQ(cache.GetBucketCount(), i < 16 ? 32u : 64u) << "insert " << i + 1;
    }
    // Looking every key up again after the growth shows that the entries were moved to their new
    // buckets with their values intact.
    for (int32_t i = 0; i < 17; ++i)
    {
        ShaderKeywordSet key;
        key.Enable(i * 13 % 256);
        key.Enable(255 - i);
        const Quenlar::KeywordVariantCache::Entry* entry = cache.Find(key, HashKeywordSet(key));
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(entry->value), static_cast<uintptr_t>(16 * (i + 1)));
    }
    // Every stored key has two keywords, so a set of one can't equal any of them.
    EXPECT_EQ(cache.Find(Keywords({"SPOT"}), HashKeywordSet(Keywords({"SPOT"}))), nullptr);
    // The all-ones set is the empty key: never stored, never found.
    ShaderKeywordSet all;
    all.SetAll();
    cache.Insert(all, HashKeywordSet(all), nullptr);
    EXPECT_EQ(cache.Find(all, HashKeywordSet(all)), nullptr);
    // Still 17: the insert of the all-ones set was ignored.
    EXPECT_EQ(cache.GetSize(), 17u);
    cache.Clear();
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    EXPECT_EQ(cache.GetSize(), 0u);
}

} // namespace
