/*
 * Collects groups, parameters, effects and snapshots through calls that answer indices, then lays
 * them out as one constant of plain records pointing into the writer's vectors. Bytes flattens
 * that constant, and the reader takes the same fields in the same order back into vectors of its
 * own. A change to the layout on one side therefore needs the same change on the other. The reader
 * limits counts but passes indices and values on as they come, so checking those is left to the
 * code that takes the constant.
 */
#pragma once

// A writer of mixer constants for the tests, the fuzzer's seeds and the
// benchmarks: it owns every array the constant points at. Its byte form is
// what the fuzzer reads back (ReadMixerConstant): counts and indices as
// little-endian 32-bit words, values as floats, names as NUL-separated blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/mixer/AudioMixerRuntime.h"

// Indices follow the order of insertion and are not checked here. The built constant holds raw
// pointers into this object, so a copied writer needs its own Build before its constant is used.
class MixerConstantWriter
{
public:
    // Links are indices, with -1 for none: sendTarget and dryLevelEffect name effects, while
    // wetLevel and the entries of parameters name parameters.
    struct Effect
    {
        int32_t type = -1;
        int32_t group = 0;
        int32_t sendTarget = -1;
        int32_t wetLevel = -1;
        int32_t dryLevelEffect = -1;
        uint8_t bypass = 0;
        std::vector<int32_t> parameters;
    };
    struct Snapshot
    {
        // Filled by Build, not by AddSnapshot; empty until then.
        std::vector<float> values;
        int32_t transitionType = 0;
        std::vector<MixerTransitionOverride> overrides;
    };

    // A group with its volume and pitch parameters (0 dB, pitch 1 in every
    // snapshot made later); answers its index.
    int32_t AddGroup(const std::string& name, int32_t parent)
    {
        MixerGroupConstant group = {};
        group.parentIndex = parent;
        // Each group takes two neighbouring parameters, volume then pitch: the first group made
        // gets 0 and 1, and a second one straight after it gets 2 and 3.
        group.volumeIndex = AddParameter(0.0f);
        group.pitchIndex = AddParameter(1.0f);
        m_Groups.push_back(group);
        m_GroupNames.push_back(name);
        // Counted from 1 because the group is already in the list. The first group's words are
        // 0x01010101 to 0x01010104, the second's 0x02020202 to 0x02020205.
        const uint32_t index = static_cast<uint32_t>(m_Groups.size());
        for (uint32_t word = 0; word < 4; ++word)
            m_GUIDs.push_back(index * 0x01010101u + word);
        return static_cast<int32_t>(m_Groups.size() - 1);
    }
    // A parameter with its default; answers its index.
    int32_t AddParameter(float value)
    {
        // Build copies the defaults into all snapshots, so a parameter added after a snapshot
        // still appears in it.
        m_Defaults.push_back(value);
        return static_cast<int32_t>(m_Defaults.size() - 1);
    }
    int32_t AddEffect(const Effect& effect)
    {
        // Stores a copy; later changes to the caller's effect have to go through EffectAt.
        m_Effects.push_back(effect);
        return static_cast<int32_t>(m_Effects.size() - 1);
    }
    // A plug-in effect by name: its type points at the name.
    int32_t AddPluginEffect(const std::string& name, int32_t group)
    {
        Effect effect;
        // Taken before the name is pushed, so the offset is the name's own position in the list.
        // Adding the same name twice gives two positions and two types.
        effect.type = kMixerEffectFirstPlugin + static_cast<int32_t>(m_EffectNames.size());
        effect.group = group;
        m_EffectNames.push_back(name);
        return AddEffect(effect);
    }
    // A snapshot of the defaults, changed later through Values.
    int32_t AddSnapshot(int32_t transitionType)
    {
        Snapshot snapshot;
        snapshot.transitionType = transitionType;
        m_Snapshots.push_back(snapshot);
        return static_cast<int32_t>(m_Snapshots.size() - 1);
    }
    // Only noted here and applied by Build in call order, so the last value for the same snapshot
    // and parameter wins. Both indices must exist by the time Build runs.
    void SetValue(int32_t snapshot, int32_t parameter, float value) { m_Overrides.push_back({snapshot, parameter, value}); }
    void AddTransitionOverride(int32_t snapshot, int32_t parameter, int32_t type)
    {
        // Written straight into the snapshot, so the snapshot has to be added first.
        m_Snapshots[snapshot].overrides.push_back({parameter, type});
    }
    void AddExposedParameter(int32_t parameter) { m_Exposed.push_back(parameter); }
    void SetSideChainBufferCount(uint32_t count) { m_SideChainCount = count; }
    // The reference lasts until the next AddGroup, which may move the list; EffectAt has the same
    // limit with AddEffect.
    MixerGroupConstant& Group(int32_t index) { return m_Groups[static_cast<size_t>(index)]; }
    Effect& EffectAt(int32_t index) { return m_Effects[static_cast<size_t>(index)]; }
    // Points at the group's four words inside the shared list, so it too is lost when a group is
    // added.
    const uint32_t* GUIDOf(int32_t group) const { return m_GUIDs.data() + group * 4; }

    // The constant over the writer's arrays; valid until the writer changes.
    const MixerConstant& Build()
    {
        // Records are made afresh on each call, so Build can be repeated after more additions
        // without leaving old entries behind.
        m_EffectRecords.clear();
        for (const Effect& effect : m_Effects)
        {
            MixerEffectConstant record = {};
            record.type = effect.type;
            record.groupIndex = effect.group;
            record.sendTargetEffectIndex = effect.sendTarget;
            record.wetMixLevelIndex = effect.wetLevel;
            record.dryLevelEffectIndex = effect.dryLevelEffect;
            record.bypass = effect.bypass;
            record.parameterCount = static_cast<uint32_t>(effect.parameters.size());
            // Borrows the vector inside the stored effect, not a copy, so adding effects or
            // parameters to it afterwards can leave this pointer stale.
            record.parameterIndices = effect.parameters.data();
            m_EffectRecords.push_back(record);
        }
        m_SnapshotRecords.clear();
        for (Snapshot& snapshot : m_Snapshots)
        {
            // Starting again from the defaults gives the values their full length and drops what
            // an earlier Build had applied.
            snapshot.values = m_Defaults;
            m_SnapshotRecords.push_back({});
        }
        // Runs after the defaults are copied, which would otherwise overwrite these values.
        for (const ValueOverride& value : m_Overrides)
            m_Snapshots[static_cast<size_t>(value.snapshot)].values[static_cast<size_t>(value.parameter)] = value.value;
        for (size_t i = 0; i < m_Snapshots.size(); ++i)
            m_SnapshotRecords[i] = {m_Snapshots[i].values.data(), m_Snapshots[i].transitionType,
                                    static_cast<uint32_t>(m_Snapshots[i].overrides.size()), m_Snapshots[i].overrides.data()};
        // Kept as members because the constant stores only a pointer and a size for each block.
        m_GroupBlock = JoinNames(m_GroupNames);
        m_EffectBlock = JoinNames(m_EffectNames);
        m_Constant = {};
        m_Constant.groupCount = static_cast<uint32_t>(m_Groups.size());
        m_Constant.groups = m_Groups.data();
        m_Constant.groupGUIDs = m_GUIDs.data();
        m_Constant.effectCount = static_cast<uint32_t>(m_EffectRecords.size());
        m_Constant.effects = m_EffectRecords.data();
        m_Constant.sideChainBufferCount = m_SideChainCount;
        m_Constant.snapshotCount = static_cast<uint32_t>(m_SnapshotRecords.size());
        m_Constant.snapshots = m_SnapshotRecords.data();
        m_Constant.groupNames = m_GroupBlock.data();
        m_Constant.groupNamesSize = static_cast<uint32_t>(m_GroupBlock.size());
        m_Constant.effectNames = m_EffectBlock.data();
        m_Constant.effectNamesSize = static_cast<uint32_t>(m_EffectBlock.size());
        m_Constant.exposedParameterCount = static_cast<uint32_t>(m_Exposed.size());
        m_Constant.exposedParameterIndices = m_Exposed.data();
        m_Constant.parameterCount = static_cast<uint32_t>(m_Defaults.size());
        return m_Constant;
    }

    // The byte form of the built constant.
    std::vector<uint8_t> Bytes()
    {
        const MixerConstant& c = Build();
        std::vector<uint8_t> out;
        const auto word = [&out](uint32_t value)
        {
            // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02
            // 01.
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(value >> (8 * i)));
        };
        const auto real = [&word](float value)
        {
            uint32_t bits = 0;
            // Copies the bits unchanged, so the float comes back exactly: 1.0f is 0x3F800000 and
            // goes out as 00 00 80 3F.
            std::memcpy(&bits, &value, 4);
            word(bits);
        };
        // The six counts come first because the reader sizes its arrays from them. Their order is
        // fixed by MixerConstantReader::Read.
        word(c.groupCount);
        word(c.effectCount);
        word(c.snapshotCount);
        word(c.parameterCount);
        word(c.exposedParameterCount);
        word(c.sideChainBufferCount);
        for (uint32_t g = 0; g < c.groupCount; ++g)
        {
            // An index of -1 becomes 0xFFFFFFFF, which the reader's cast turns back into -1.
            word(static_cast<uint32_t>(c.groups[g].parentIndex));
            word(static_cast<uint32_t>(c.groups[g].volumeIndex));
            word(static_cast<uint32_t>(c.groups[g].pitchIndex));
            // Three flags share a word at bits 0, 8 and 16: mute and bypassEffects together give
            // 0x00010001.
            word(c.groups[g].mute | (c.groups[g].solo << 8) | (c.groups[g].bypassEffects << 16));
            for (uint32_t w = 0; w < 4; ++w)
                word(c.groupGUIDs[g * 4 + w]);
        }
        for (uint32_t e = 0; e < c.effectCount; ++e)
        {
            const MixerEffectConstant& effect = c.effects[e];
            word(static_cast<uint32_t>(effect.type));
            word(static_cast<uint32_t>(effect.groupIndex));
            word(static_cast<uint32_t>(effect.sendTargetEffectIndex));
            word(static_cast<uint32_t>(effect.wetMixLevelIndex));
            word(static_cast<uint32_t>(effect.dryLevelEffectIndex));
            word(effect.bypass);
            // Lists that differ in length per effect carry their own count just before the items.
            word(effect.parameterCount);
            for (uint32_t p = 0; p < effect.parameterCount; ++p)
                word(static_cast<uint32_t>(effect.parameterIndices[p]));
        }
        for (uint32_t s = 0; s < c.snapshotCount; ++s)
        {
            const MixerSnapshotConstant& snapshot = c.snapshots[s];
            word(static_cast<uint32_t>(snapshot.transitionType));
            // No count is written here, since each snapshot has exactly parameterCount values.
            for (uint32_t p = 0; p < c.parameterCount; ++p)
                real(snapshot.values[p]);
            word(snapshot.overrideCount);
            for (uint32_t o = 0; o < snapshot.overrideCount; ++o)
            {
                word(static_cast<uint32_t>(snapshot.overrides[o].parameterIndex));
                word(static_cast<uint32_t>(snapshot.overrides[o].transitionType));
            }
        }
        for (uint32_t x = 0; x < c.exposedParameterCount; ++x)
            word(static_cast<uint32_t>(c.exposedParameterIndices[x]));
        // The size is in bytes and includes the NUL after each name.
        word(c.groupNamesSize);
        out.insert(out.end(), c.groupNames, c.groupNames + c.groupNamesSize);
        word(c.effectNamesSize);
        out.insert(out.end(), c.effectNames, c.effectNames + c.effectNamesSize);
        return out;
    }

private:
    // One SetValue call, held until Build has given the snapshots their values.
    struct ValueOverride
    {
        int32_t snapshot;
        int32_t parameter;
        float value;
    };

    static std::vector<char> JoinNames(const std::vector<std::string>& names)
    {
        // Each name is followed by a NUL, the last one too: "Master" and "Music" give 7 + 6 = 13
        // bytes. No names give an empty block.
        std::vector<char> block;
        for (const std::string& name : names)
        {
            block.insert(block.end(), name.begin(), name.end());
            block.push_back('\0');
        }
        return block;
    }

    // Groups, names and GUIDs run in parallel, with four GUID words per group; AddGroup is the one
    // place that extends them.
    std::vector<MixerGroupConstant> m_Groups;
    std::vector<std::string> m_GroupNames;
    std::vector<uint32_t> m_GUIDs;
    std::vector<float> m_Defaults;
    std::vector<Effect> m_Effects;
    std::vector<std::string> m_EffectNames;
    std::vector<Snapshot> m_Snapshots;
    std::vector<ValueOverride> m_Overrides;
    std::vector<int32_t> m_Exposed;
    uint32_t m_SideChainCount = 0;
    // From here down is Build's output, and the constant points into it as well as into the lists
    // above.
    std::vector<MixerEffectConstant> m_EffectRecords;
    std::vector<MixerSnapshotConstant> m_SnapshotRecords;
    std::vector<char> m_GroupBlock;
    std::vector<char> m_EffectBlock;
    MixerConstant m_Constant = {};
};

// A constant read from bytes of the writer's form; every array lives in the
// reader. Counts are bounded by what the bytes can hold, so any input reads
// in linear time; missing bytes read as zero.
class MixerConstantReader
{
public:
    // The bytes are borrowed and must last until Read returns. The constant itself points only
    // into the reader's vectors.
    MixerConstantReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Meant to be called once per reader, since the position is not taken back to the start. Empty
    // input gives zero for all counts.
    const MixerConstant& Read()
    {
        m_Constant = {};
        // The sizes are the fixed bytes per item in the writer's form: a group is 8 words (32), an
        // effect 7 words before its parameters (28), a snapshot its type and override count (8),
        // the others one word (4).
        const uint32_t groups = Count(32, 256);
        const uint32_t effects = Count(28, 256);
        const uint32_t snapshots = Count(8, 64);
        const uint32_t parameters = Count(4, 4096);
        const uint32_t exposed = Count(4, 4096);
        // No items in the bytes belong to this count, so only the cap limits it.
        m_Constant.sideChainBufferCount = std::min<uint32_t>(Word(), 64);
        m_Groups.resize(groups);
        m_GUIDs.resize(static_cast<size_t>(groups) * 4);
        for (uint32_t g = 0; g < groups; ++g)
        {
            m_Groups[g].parentIndex = static_cast<int32_t>(Word());
            m_Groups[g].volumeIndex = static_cast<int32_t>(Word());
            m_Groups[g].pitchIndex = static_cast<int32_t>(Word());
            const uint32_t flags = Word();
            // One bit is kept of each flag byte, so the flags are 0 or 1 for any input.
            m_Groups[g].mute = static_cast<uint8_t>(flags & 1);
            m_Groups[g].solo = static_cast<uint8_t>((flags >> 8) & 1);
            m_Groups[g].bypassEffects = static_cast<uint8_t>((flags >> 16) & 1);
            for (uint32_t w = 0; w < 4; ++w)
                m_GUIDs[g * 4 + w] = Word();
        }
        m_Effects.resize(effects);
        // The outer list gets its full size before the loop takes pointers to the inner ones, so
        // those do not move. The snapshot lists below follow the same rule.
        m_EffectParameters.resize(effects);
        for (uint32_t e = 0; e < effects; ++e)
        {
            MixerEffectConstant& effect = m_Effects[e];
            effect.type = static_cast<int32_t>(Word());
            effect.groupIndex = static_cast<int32_t>(Word());
            effect.sendTargetEffectIndex = static_cast<int32_t>(Word());
            effect.wetMixLevelIndex = static_cast<int32_t>(Word());
            effect.dryLevelEffectIndex = static_cast<int32_t>(Word());
            effect.bypass = static_cast<uint8_t>(Word() & 1);
            const uint32_t count = Count(4, 4096);
            m_EffectParameters[e].resize(count);
            for (uint32_t p = 0; p < count; ++p)
                m_EffectParameters[e][p] = static_cast<int32_t>(Word());
            effect.parameterCount = count;
            effect.parameterIndices = m_EffectParameters[e].data();
        }
        m_Snapshots.resize(snapshots);
        m_Values.resize(snapshots);
        m_TransitionOverrides.resize(snapshots);
        for (uint32_t s = 0; s < snapshots; ++s)
        {
            m_Snapshots[s].transitionType = static_cast<int32_t>(Word());
            // The caps bound this at 64 snapshots of 4096 floats, 1 MiB, even when most of the
            // values lie past the end and read as zero.
            m_Values[s].resize(parameters);
            for (uint32_t p = 0; p < parameters; ++p)
            {
                const uint32_t bits = Word();
                // Any bit pattern gets through, so NaN and infinity can reach the runtime.
                std::memcpy(&m_Values[s][p], &bits, 4);
            }
            const uint32_t count = Count(8, 4096);
            m_TransitionOverrides[s].resize(count);
            // Braces evaluate from left to right, so the first word is surely the parameter index
            // and the second the type. Function arguments would not promise that order.
            for (uint32_t o = 0; o < count; ++o)
                m_TransitionOverrides[s][o] = {static_cast<int32_t>(Word()), static_cast<int32_t>(Word())};
            m_Snapshots[s].values = m_Values[s].data();
            m_Snapshots[s].overrideCount = count;
            m_Snapshots[s].overrides = m_TransitionOverrides[s].data();
        }
        m_Exposed.resize(exposed);
        for (uint32_t x = 0; x < exposed; ++x)
            m_Exposed[x] = static_cast<int32_t>(Word());
        // The group names have to be read first, as each call moves the shared position on.
        m_GroupBlock = Block();
        m_EffectBlock = Block();
        // These are the limited counts that sized the vectors, not the raw words, so each count
        // matches its array.
        m_Constant.groupCount = groups;
        m_Constant.groups = m_Groups.data();
        m_Constant.groupGUIDs = m_GUIDs.data();
        m_Constant.effectCount = effects;
        m_Constant.effects = m_Effects.data();
        m_Constant.snapshotCount = snapshots;
        m_Constant.snapshots = m_Snapshots.data();
        m_Constant.groupNames = m_GroupBlock.data();
        // The size of what was really read, which can be less than the size the input claimed.
        m_Constant.groupNamesSize = static_cast<uint32_t>(m_GroupBlock.size());
        m_Constant.effectNames = m_EffectBlock.data();
        m_Constant.effectNamesSize = static_cast<uint32_t>(m_EffectBlock.size());
        m_Constant.exposedParameterCount = exposed;
        m_Constant.exposedParameterIndices = m_Exposed.data();
        m_Constant.parameterCount = parameters;
        return m_Constant;
    }

private:
    uint32_t Word()
    {
        uint32_t value = 0;
        // The position moves on even past the end, where nothing is read. With only AA BB left the
        // result is 0x0000BBAA.
        for (int i = 0; i < 4; ++i, ++m_At)
            if (m_At < m_Size)
                value |= static_cast<uint32_t>(m_Data[m_At]) << (8 * i);
        return value;
    }
    // A count no larger than the remaining bytes allow at the given size per
    // item, nor than the cap (which keeps products of counts small).
    uint32_t Count(size_t bytesPerItem, uint32_t cap)
    {
        const uint32_t count = Word();
        const size_t left = m_At < m_Size ? m_Size - m_At : 0;
        // The extra 1 admits a last item that is cut short, its missing bytes read as zero. With
        // 70 bytes left at 32 each, a claimed 1000 becomes 70 / 32 + 1 = 3; with nothing left the
        // limit is 1.
        return static_cast<uint32_t>(std::min<size_t>({count, left / bytesPerItem + 1, cap}));
    }
    std::vector<char> Block()
    {
        const uint32_t size = Count(1, 1u << 16);
        std::vector<char> block;
        // The end is tested again because Count allows one more than what is left. The block ends
        // where the bytes do, so its last name may have no NUL.
        for (uint32_t i = 0; i < size && m_At < m_Size; ++i)
            block.push_back(static_cast<char>(m_Data[m_At++]));
        return block;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    // Shared by Word, Count and Block; Word can carry it beyond m_Size, so it is compared before
    // each use.
    size_t m_At = 0;
    MixerConstant m_Constant = {};
    std::vector<MixerGroupConstant> m_Groups;
    std::vector<uint32_t> m_GUIDs;
    std::vector<MixerEffectConstant> m_Effects;
    // One inner vector per effect, and likewise per snapshot below, so each record can point at
    // its own run.
    std::vector<std::vector<int32_t>> m_EffectParameters;
    std::vector<MixerSnapshotConstant> m_Snapshots;
    std::vector<std::vector<float>> m_Values;
    std::vector<std::vector<MixerTransitionOverride>> m_TransitionOverrides;
    std::vector<int32_t> m_Exposed;
    std::vector<char> m_GroupBlock;
    std::vector<char> m_EffectBlock;
};
