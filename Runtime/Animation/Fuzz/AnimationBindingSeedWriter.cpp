// The binding entry's seeds: the bindings of the Animator tests' clips on
// their hierarchy, in every shape.

#include "Runtime/Animation/Fuzz/AnimationBindingFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
using animation_test::Binding;
using animation_test::Crc;

SeedCorpus MakeBindingSeeds()
{
    const uint32_t child = Crc("Child");
    const std::vector<GenericBinding> testClip = {Binding(child, 1, 4),
                                                  Binding(0, Crc("m_Depth"), 20),
                                                  Binding(0, Crc("m_Enabled"), 20),
                                                  Binding(child, Crc("m_IsActive"), 1),
                                                  Binding(0, Crc("recorded"), 20, 27),
                                                  Binding(child, 3, 4)};
    const std::vector<GenericBinding> edges = {Binding(0, Crc("m_IsActive"), 1),
                                               Binding(0, Crc("recorded"), 20, 31),
                                               Binding(0, Crc("recorded"), 400, 27),
                                               Binding(0, Crc("m_TargetTexture"), 20, 0, 1),
                                               Binding(child, 4, 4, 14),
                                               Binding(0, Crc("m_Depth"), 95, 8),
                                               Binding(Crc("Missing"), Crc("m_Depth"), 20)};
    // Script fields: a float, a bool, an int, an object field, a nested one,
    // and a curve on the child, which holds no script; the int and the
    // child's curve name no script (word 0), the others the root's (1).
    std::vector<GenericBinding> script = {Binding(0, Crc("speed"), 114),      Binding(0, Crc("flag"), 114),
                                          Binding(0, Crc("count"), 114),      Binding(0, Crc("target"), 114, 0, 1),
                                          Binding(0, Crc("gauge.deep"), 114), Binding(child, Crc("speed"), 114)};
    for (size_t i = 0; i < script.size(); ++i)
        script[i].script = i % 3 == 2 ? 0 : 1;
    SeedCorpus seeds;
    const std::vector<uint8_t> values = {0, 64, 192, 1, 255, 32};
    for (uint8_t shape : {0x03, 0x0F, 0x13, 0x23, 0x43, 0x83, 0xFF})
    {
        seeds.push_back(animation_fuzz::Encode(shape, testClip, values));
        seeds.push_back(animation_fuzz::Encode(shape, edges, values));
        seeds.push_back(animation_fuzz::Encode(shape, script, values));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(AnimationBindingSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeBindingSeeds(); });
}
