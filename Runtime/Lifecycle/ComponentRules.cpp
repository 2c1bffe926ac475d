/*
 * Turns three fixed rule lists into tables keyed by class ID and answers from them which classes a
 * component needs, excludes or may repeat. Required and conflicting classes are spread to derived
 * classes while the tables are built, so a query is one map lookup; the list of repeatable classes
 * is matched by exact ID. The functions at the end combine these tables with the class registry
 * and a game object's component list.
 */
#include "Runtime/Lifecycle/ComponentRules.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
struct Rule
{
    int32_t classID;
    std::vector<int32_t> others;
};

// Transform (4) is required by ...
const Rule kRequired[] = {
    {25, {4}},      {33, {4}},    {12, {4}},  {15, {4}},       {76, {4}},      {198, {4}},   {199, {4}},   {20, {4}},    {108, {4}},
    {212, {4}},     {54, {4}},    {50, {4}},  {53, {4}},       {230, {4, 50}}, {133, {4}},   {82, {4}},    {81, {4}},    {167, {4}},
    {102, {4, 23}}, {56, {4}},    {122, {4}}, {183, {4, 137}}, {247, {50}},    {164, {180}}, {165, {180}}, {166, {180}}, {168, {180}},
    {169, {180}},   {170, {180}}, {57, {54}}, {75, {54}},      {124, {20}},    {92, {20}},   {223, {224}},
};

// Only the list of the class being added is consulted, so a mutual exclusion needs an entry on
// both sides: 33 names 102 and 102 names 33. Class 248 names itself, which rules out a second one.
const Rule kConflicts[] = {
    {33, {102, 212}},        {102, {33}},         {23, {212}},          {212, {33, 23}},        {54, {50, 53, 230}},
    {56, {50, 53, 230}},     {57, {50, 53, 230}}, {75, {50, 53, 230}},  {50, {54, 56, 57, 75}}, {53, {54, 56, 57, 75}},
    {230, {54, 56, 57, 75}}, {246, {54, 56, 57}}, {248, {54, 56, 248}},
};

const int32_t kMultipleAllowed[] = {45,  58,  59,  60,  61,  64,  65,  68,  70,  82,  114, 135, 136, 138, 144,
                                    145, 148, 153, 191, 231, 232, 233, 234, 235, 247, 254, 255, 256, 257};

struct Tables
{
    std::map<int32_t, std::vector<int32_t>> required;
    std::map<int32_t, std::vector<int32_t>> conflicts;
    std::set<int32_t> multipleAllowed;
};

Tables* s_Tables = nullptr;

void Enter(std::map<int32_t, std::vector<int32_t>>& table, const Rule& rule)
{
    // The class itself keeps its entry even when it is not registered here.
    dynamic_array<int32_t> classes(MemLabel::TempAlloc);
    FindAllDerivedClassIDs(rule.classID, classes, false);
    classes.push_back(rule.classID);
    for (int32_t classID : classes)
    {
        std::vector<int32_t>& set = table[classID];
        for (int32_t other : rule.others)
        {
            // Keeps the list sorted and free of duplicates when several rules reach the same
            // class: with 4 stored, another 4 changes nothing, while 23 goes in behind it.
            auto position = std::lower_bound(set.begin(), set.end(), other);
            if (position == set.end() || *position != other)
                set.insert(position, other);
        }
    }
}

Tables& GetTables()
{
    if (s_Tables == nullptr)
    {
        s_Tables = new Tables;
        for (const Rule& rule : kRequired)
            Enter(s_Tables->required, rule);
        for (const Rule& rule : kConflicts)
            Enter(s_Tables->conflicts, rule);
        s_Tables->multipleAllowed.insert(std::begin(kMultipleAllowed), std::end(kMultipleAllowed));
    }
    return *s_Tables;
}

ComponentRules::ClassList Find(const std::map<int32_t, std::vector<int32_t>>& table, int32_t classID)
{
    const auto found = table.find(classID);
    if (found == table.end() || found->second.empty())
        return {};
    // A view into the table's own vector, not a copy; it must not be used after Cleanup.
    return {found->second.data(), found->second.size()};
}

void FreeTables(void*)
{
    ComponentRules::Cleanup();
}

InitCleanupRegistration s_RulesRegistration(nullptr, &FreeTables);
} // namespace

namespace ComponentRules
{
ClassList GetRequiredClasses(int32_t classID)
{
    return Find(GetTables().required, classID);
}

ClassList GetConflictingClasses(int32_t classID)
{
    return Find(GetTables().conflicts, classID);
}

bool IsMultipleAllowed(int32_t classID)
{
    return GetTables().multipleAllowed.count(classID) != 0;
}

void Cleanup()
{
    delete s_Tables;
    // Null again, so that GetTables rebuilds instead of using the deleted tables.
    s_Tables = nullptr;
}
} // namespace ComponentRules

bool IsDerivedFromClassID(int32_t classID, int32_t baseClassID)
{
    const ClassRegistry* registry = GetClassRegistry();
    if (registry == nullptr)
        return false;
    const RuntimeTypeRange derived = registry->GetClassIDRange(classID);
    const RuntimeTypeRange base = registry->GetClassIDRange(baseClassID);
    // One unsigned comparison tests both ends of the range. With a base at index 10 and a count of
    // 5, index 12 gives 2 and passes, 15 gives 5 and fails, and 9 wraps round to 4294967295 and
    // fails too. A class counts as derived from itself, since 0 is below its count.
    return static_cast<uint32_t>(derived.runtimeTypeIndex) - static_cast<uint32_t>(base.runtimeTypeIndex) < base.descendantCount;
}

Korva::Component* QueryComponentByClassID(const GameObject& gameObject, int32_t classID)
{
    const ClassRecord* record = FindClassByClassID(classID);
    return record != nullptr ? gameObject.QueryComponentByType(*record) : nullptr;
}

Korva::Component* QueryExactComponentByClassID(const GameObject& gameObject, int32_t classID)
{
    const ClassRecord* record = FindClassByClassID(classID);
    return record != nullptr ? gameObject.QueryComponentExactType(*record) : nullptr;
}

Korva::Component* FindConflictingComponent(const GameObject& gameObject, int32_t classID)
{
    const ComponentRules::ClassList conflicts = ComponentRules::GetConflictingClasses(classID);
    if (conflicts.count == 0)
        return nullptr;
    for (const ComponentPair& pair : gameObject.GetComponentContainer())
    {
        for (int32_t conflicting : conflicts)
        {
            // A listed class that is not registered is passed over; it cannot cause a conflict.
            const ClassRecord* record = FindClassByClassID(conflicting);
            if (record != nullptr && ClassRecord::IsDerivedFrom(static_cast<uint32_t>(pair.typeIndex), *record))
                return pair.component;
        }
    }
    return nullptr;
}

bool CanAddComponent(const GameObject& gameObject, int32_t classID)
{
    // A component of a derived class also counts as already there. Class 4 is not in the
    // repeatable list, so a second one is refused here before conflicts are looked at.
    if (QueryComponentByClassID(gameObject, classID) != nullptr && !ComponentRules::IsMultipleAllowed(classID))
        return false;
    return FindConflictingComponent(gameObject, classID) == nullptr;
}

const char* ComponentClassName(int32_t classID, char (&buffer)[16])
{
    if (const ClassRecord* record = FindClassByClassID(classID))
        return record->className;
    // Only this path fills the buffer, and the result then points into it, so the caller has to
    // keep it alive as long as the name. The longest number, -2147483648, needs 12 characters with
    // its terminator.
    FormatBuffer(buffer, sizeof(buffer), "%d", classID);
    return buffer;
}
