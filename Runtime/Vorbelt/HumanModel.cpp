/*
 * Holds the fixed name and index tables of the human rig and builds from them, once, a list of
 * value names with their CRC32 ids. The tables refer to each other by position: muscle numbers
 * index the muscle names, and the goals and translation bones index the bone names, so an entry
 * cannot move in one table alone. The build joins these names in a fixed order, hashes each result
 * and sorts the ids beside their slots. The name getters answer an index out of range with an
 * empty string.
 */
#include "Runtime/Vorbelt/HumanModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Hashing/CRC32.h"

namespace vorbelt
{
namespace
{
// Indexed by bone, in the row order of BoneMuscleTable. These strings also form part of the hashed
// goal and TDOF names, so a new spelling changes those ids.
const char* const kBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",     "RightFoot",     "Spine",
    "Chest",         "Neck",         "Head",          "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand",     "RightHand",     "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};

// The position is the muscle number that BoneMuscleTable stores: 21 is "Left Lower Leg Stretch".
// Each string is also a whole value name, so its spelling fixes an id.
const char* const kMuscleNames[kBodyMuscleCount] = {"Spine Front-Back",
                                                    "Spine Left-Right",
                                                    "Spine Twist Left-Right",
                                                    "Chest Front-Back",
                                                    "Chest Left-Right",
                                                    "Chest Twist Left-Right",
                                                    "Neck Nod Down-Up",
                                                    "Neck Tilt Left-Right",
                                                    "Neck Turn Left-Right",
                                                    "Head Nod Down-Up",
                                                    "Head Tilt Left-Right",
                                                    "Head Turn Left-Right",
                                                    "Left Eye Down-Up",
                                                    "Left Eye In-Out",
                                                    "Right Eye Down-Up",
                                                    "Right Eye In-Out",
                                                    "Jaw Close",
                                                    "Jaw Left-Right",
                                                    "Left Upper Leg Front-Back",
                                                    "Left Upper Leg In-Out",
                                                    "Left Upper Leg Twist In-Out",
                                                    "Left Lower Leg Stretch",
                                                    "Left Lower Leg Twist In-Out",
                                                    "Left Foot Up-Down",
                                                    "Left Foot Twist In-Out",
                                                    "Left Toes Up-Down",
                                                    "Right Upper Leg Front-Back",
                                                    "Right Upper Leg In-Out",
                                                    "Right Upper Leg Twist In-Out",
                                                    "Right Lower Leg Stretch",
                                                    "Right Lower Leg Twist In-Out",
                                                    "Right Foot Up-Down",
                                                    "Right Foot Twist In-Out",
                                                    "Right Toes Up-Down",
                                                    "Left Shoulder Down-Up",
                                                    "Left Shoulder Front-Back",
                                                    "Left Arm Down-Up",
                                                    "Left Arm Front-Back",
                                                    "Left Arm Twist In-Out",
                                                    "Left Forearm Stretch",
                                                    "Left Forearm Twist In-Out",
                                                    "Left Hand Down-Up",
                                                    "Left Hand In-Out",
                                                    "Right Shoulder Down-Up",
                                                    "Right Shoulder Front-Back",
                                                    "Right Arm Down-Up",
                                                    "Right Arm Front-Back",
                                                    "Right Arm Twist In-Out",
                                                    "Right Forearm Stretch",
                                                    "Right Forearm Twist In-Out",
                                                    "Right Hand Down-Up",
                                                    "Right Hand In-Out"};

const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
// Spread stands second, between the first and second stretch; a degree within one finger is an
// index into this order.
const char* const kFingerDofNames[kFingerDofPerFinger] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};

// The order of the adds fixes each name's slot: Motion takes 0 to 6, Root 7 to 13, the goals 14 to
// 41, and the muscles start at 42, followed by the fingers of both hands and the translation axes.
// Together they must fill exactly kHumanValueNameCount slots, because the id loop covers that many
// and add does not test next.
void BuildHumanValueNames(HumanValueNames& table)
{
    std::memset(&table, 0, sizeof(table));
    uint32_t next = 0;
    const auto add = [&](const char* a, const char* b, const char* c)
    {
        // Cut at 127 characters: the slot keeps its terminating zero.
        std::snprintf(table.m_Names[next], kHumanValueNameSlot, "%s%s%s", a, b, c);
        ++next;
    };
    const char* const components[] = {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"};
    for (const char* component : components)
        add("Motion", component, "");
    for (const char* component : components)
        add("Root", component, "");
    // Column 0 of GoalTable supplies the name, so goal 0 gives "LeftFootT.x" to "LeftFootQ.w".
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
        for (const char* component : components)
            add(kBoneNames[GoalTable[goal][0]], component, "");
    for (const char* muscle : kMuscleNames)
        add(muscle, "", "");
    const char* const hands[] = {"LeftHand.", "RightHand."};
    for (const char* hand : hands)
        for (int32_t i = 0; i < kHandDofCount; ++i)
        {
            char fingerDot[32];
            // The quotient picks the finger and the remainder its degree: i = 5 is finger 1,
            // degree 1, which gives "LeftHand.Index.Spread".
            std::snprintf(fingerDot, sizeof(fingerDot), "%s.", kFingerNames[i / kFingerDofPerFinger]);
            add(hand, fingerDot, kFingerDofNames[i % kFingerDofPerFinger]);
        }
    const char* const axes[] = {".x", ".y", ".z"};
    // Bone and TDOF join without a dot, as in "SpineTDOF.x".
    for (int32_t bone : TranslationDofBones)
        for (const char* axis : axes)
            add(kBoneNames[bone], "TDOF", axis);
    for (uint32_t i = 0; i < kHumanValueNameCount; ++i)
    {
        const char* name = table.m_Names[i];
        // The hash covers the stored characters without the terminating zero, so a name that was
        // cut has the id of its shortened text.
        table.m_IDs[i] = CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name)));
        table.m_SortedIDs[i] = {i, table.m_IDs[i]};
    }
    // Ordered by id, the pairs allow a binary search, and each carries the slot that leads back to
    // its name. m_Names and m_IDs stay in slot order.
    std::sort(table.m_SortedIDs, table.m_SortedIDs + kHumanValueNameCount,
              [](const HumanValueIDPair& a, const HumanValueIDPair& b) { return a.m_ID < b.m_ID; });
}
} // namespace

// One row per bone with a muscle number for each of three axes, or -1 where the axis has none. Row
// 3, LeftLowerLeg, is {21, -1, 22}: a stretch, nothing, then a twist. Test for -1 before using an
// entry as an index.
const int32_t BoneMuscleTable[kHumanBoneCount][3] = {{-1, -1, -1}, {18, 19, 20}, {26, 27, 28}, {21, -1, 22}, {29, -1, 30}, {23, 24, -1},
                                                     {31, 32, -1}, {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {34, 35, -1},
                                                     {43, 44, -1}, {36, 37, 38}, {45, 46, 47}, {39, -1, 40}, {48, -1, 49}, {41, 42, -1},
                                                     {50, 51, -1}, {25, -1, -1}, {33, -1, -1}, {12, 13, -1}, {14, 15, -1}, {16, 17, -1}};

// The order here decides the slots of the TDOF names, three per bone, so a moved bone moves its
// names.
const int32_t TranslationDofBones[kTranslationDofCount] = {kSpine,         kChest,        kNeck,         kLeftUpperLeg,
                                                           kRightUpperLeg, kLeftShoulder, kRightShoulder};

// Column 0 is the bone that names the goal; columns 1 to 3 are the start, middle and end of the
// limb that SolveHumanIK bends. The feet must stay ahead of the hands, because the solver picks
// the leg or arm stretch amount by comparing the goal with kLeftHandGoal.
const int32_t GoalTable[kHumanGoalCount][4] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                               {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                               {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                               {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

// The result points to a string literal, so the caller neither frees nor changes it.
const char* GetBoneName(int32_t bone)
{
    return bone >= 0 && bone < kHumanBoneCount ? kBoneNames[bone] : "";
}

// The -1 entries of BoneMuscleTable may be passed straight in and give an empty string.
const char* GetMuscleName(int32_t muscle)
{
    return muscle >= 0 && muscle < kBodyMuscleCount ? kMuscleNames[muscle] : "";
}

const char* GetFingerName(int32_t finger)
{
    return finger >= 0 && finger < kFingerCount ? kFingerNames[finger] : "";
}

const char* GetPhalanxName(int32_t phalanx)
{
    return phalanx >= 0 && phalanx < kPhalanxCount ? kPhalanxNames[phalanx] : "";
}

// Expects the degree within one finger, not within the hand: reduce a hand degree first, as 6 % 4
// = 2 for "2 Stretched".
const char* GetFingerMuscleName(int32_t degree)
{
    return degree >= 0 && degree < kFingerDofPerFinger ? kFingerDofNames[degree] : "";
}

const HumanValueNames& GetHumanValueNames()
{
    // A function-local static: concurrent first callers wait for one build.
    static const HumanValueNames* const s_Table = []
    {
        // Static storage keeps the table off the stack and alive until the program ends, so the
        // returned reference stays valid.
        static HumanValueNames table;
        BuildHumanValueNames(table);
        return &table;
    }();
    return *s_Table;
}

// Lets the caller choose when the build's cost is paid; once it is done, further calls only return
// the finished table.
void InitHumanValueNames()
{
    GetHumanValueNames();
}
} // namespace vorbelt
