/*
 * Turns a fixed list of names into a table that pairs each name with its CRC-32, and hands out
 * that table or a single ID from it. The names are plain constants; the hashes are computed at run
 * time, when the table is first asked for. GetWellKnownValueID goes through
 * GetWellKnownValueNameTable, so callers need no set-up call and may use either function first. A
 * name's position in the list is its index in the table, which ties callers that pass an index to
 * the order of the list.
 */
#include "Runtime/Vorbelt/WellKnownValueNames.h"

#include <array>
#include <cstring>

#include "Runtime/Hashing/CRC32.h"

namespace vorbelt
{
namespace
{
// The position in this list is the index that GetWellKnownValueID takes: "T" is 0, "Result" is 12,
// "In" is 20 and "DynamicCurve" is 102. Inserting or moving a name shifts the meaning of the
// indices after it, so a new name disturbs least at the end, together with a higher
// kWellKnownValueNameCount. A name too many fails to compile, but one too few does not: the rest
// of the array is filled with null pointers, and std::strlen in BuildWellKnownValueNames must not
// be given one.
const char* const kWellKnownNames[kWellKnownValueNameCount] = {"T",
                                                               "Q",
                                                               "S",
                                                               "A",
                                                               "B",
                                                               "C",
                                                               "D",
                                                               "E",
                                                               "X",
                                                               "Y",
                                                               "Z",
                                                               "W",
                                                               "Result",
                                                               "Min",
                                                               "Max",
                                                               "Value",
                                                               "MinMin",
                                                               "MinMax",
                                                               "MaxMin",
                                                               "MaxMax",
                                                               "In",
                                                               "Out",
                                                               "RangeA",
                                                               "RangeB",
                                                               "RangeC",
                                                               "RangeD",
                                                               "RangeE",
                                                               "WeightA",
                                                               "WeightB",
                                                               "WeightC",
                                                               "WeightD",
                                                               "WeightE",
                                                               "OutA",
                                                               "OutB",
                                                               "OutC",
                                                               "OutD",
                                                               "OutE",
                                                               "Num",
                                                               "Den",
                                                               "Rem",
                                                               "DampTime",
                                                               "DeltaTime",
                                                               "PreviousValue",
                                                               "GravityWeight",
                                                               "SrcRefX",
                                                               "DstRefX",
                                                               "SrcPivotX",
                                                               "DstPivotX",
                                                               "RefWeight",
                                                               "PivotWeight",
                                                               "XI",
                                                               "XO",
                                                               "Condition",
                                                               "StateTime",
                                                               "StateSpeed",
                                                               "StateExitTime",
                                                               "DoTransition",
                                                               "NextStateStartTime",
                                                               "TransitionDuration",
                                                               "TransitionOffset",
                                                               "TransitionStartTime",
                                                               "StateMachineWeight",
                                                               "TransitionTime",
                                                               "BlendWeight",
                                                               "StateWeight",
                                                               "StabilizeFeet",
                                                               "RootX",
                                                               "LeftFoot.WeightT",
                                                               "LeftFoot.WeightR",
                                                               "RightFoot.WeightT",
                                                               "RightFoot.WeightR",
                                                               "ComputeSource",
                                                               "LookAt",
                                                               "LeftFootX",
                                                               "RightFootX",
                                                               "LeftFootSpeedT",
                                                               "LeftFootSpeedQ",
                                                               "RightFootSpeedT",
                                                               "RightFootSpeedQ",
                                                               "LeftFootStableT",
                                                               "LeftFootStableQ",
                                                               "RightFootStableT",
                                                               "RightFootStableQ",
                                                               "RootSpeedT",
                                                               "RootSpeedQ",
                                                               "RootStableT",
                                                               "RootStableQ",
                                                               "LeftFootProjX",
                                                               "RightFootProjX",
                                                               "PlantFeet",
                                                               "LeftFootSafeX",
                                                               "RightFootSafeX",
                                                               "PositionX",
                                                               "PositionY",
                                                               "PositionZ",
                                                               "QuaternionX",
                                                               "QuaternionY",
                                                               "QuaternionZ",
                                                               "QuaternionW",
                                                               "ScaleX",
                                                               "ScaleY",
                                                               "ScaleZ",
                                                               "DynamicCurve"};

// Entries stay in list order and are not sorted by ID, so finding a name from its ID takes a scan
// over the table, not a binary search. Nothing here compares the entries with each other either: a
// name listed twice would give two entries with the same ID.
std::array<WellKnownValueName, kWellKnownValueNameCount> BuildWellKnownValueNames()
{
    std::array<WellKnownValueName, kWellKnownValueNameCount> table{};
    for (uint32_t i = 0; i < kWellKnownValueNameCount; ++i)
    {
        // The table keeps this pointer instead of a copy of the text. That holds because the names
        // are string literals, which live as long as the program; a name built in a temporary
        // buffer would leave the entry dangling.
        const char* name = kWellKnownNames[i];
        // The hash covers the exact bytes of the name without its terminating zero, so "Min" is
        // hashed over 3 bytes and "LeftFoot.WeightT" over 16, the dot included. Upper and lower
        // case give different IDs, and respelling a name changes its ID even when its index stays.
        // The braces fill the members in the order they are declared, ID first and name second.
        table[i] = {CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name))), name};
    }
    return table;
}
} // namespace

// The result points at the first of kWellKnownValueNameCount entries that lie one after another.
// There is no end marker, so a loop over them has to stop at that count. The pointer stays the
// same from call to call and can be kept, and the entries are const, so threads can read them
// without a lock once they have it.
const WellKnownValueName* GetWellKnownValueNameTable()
{
    // A function-local static: concurrent first callers wait for one build.
    static const std::array<WellKnownValueName, kWellKnownValueNameCount> s_Table = BuildWellKnownValueNames();
    return s_Table.data();
}

// There is no range check, so an index of 103 or more would read past the table. An index of 12,
// for example, gives the CRC-32 of "Result". The first call may pay for hashing the whole list;
// later ones just read an entry, after the check that the static is already built.
uint32_t GetWellKnownValueID(uint32_t index)
{
    return GetWellKnownValueNameTable()[index].m_ID;
}
} // namespace vorbelt
