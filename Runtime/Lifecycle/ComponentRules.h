#pragma once

#include <cstddef>
#include <cstdint>

class GameObject;
namespace Korva
{
class Component;
}

// The engine's three component rule tables: the classes a component needs on
// its game object first, the classes it cannot share one with, and the classes
// a game object may hold more than once. A rule on a class holds for every
// class registered as derived from it. Built on first use (main thread, after
// the classes are numbered) and freed at shutdown.
namespace ComponentRules
{
// Sorted class identifiers; count 0 and null for a class without rules.
struct ClassList
{
    const int32_t* classIDs = nullptr;
    size_t count = 0;
    const int32_t* begin() const { return classIDs; }
    const int32_t* end() const { return classIDs + count; }
};

ClassList GetRequiredClasses(int32_t classID);
ClassList GetConflictingClasses(int32_t classID);
bool IsMultipleAllowed(int32_t classID);
// Drops the tables; the next query builds them again.
void Cleanup();
} // namespace ComponentRules

// A's runtime type index lies in B's range; pseudo-types included.
bool IsDerivedFromClassID(int32_t classID, int32_t baseClassID);
// The first component of the class or a derived one; null for unregistered ones.
Korva::Component* QueryComponentByClassID(const GameObject& gameObject, int32_t classID);
Korva::Component* QueryExactComponentByClassID(const GameObject& gameObject, int32_t classID);
// The first component, in list order, whose class is or derives from a class
// the given class conflicts with.
Korva::Component* FindConflictingComponent(const GameObject& gameObject, int32_t classID);
// False when the class is already there and not allowed twice, or conflicts.
bool CanAddComponent(const GameObject& gameObject, int32_t classID);
// The registered name of a class, or its number for a class this system lacks.
const char* ComponentClassName(int32_t classID, char (&buffer)[16]);
