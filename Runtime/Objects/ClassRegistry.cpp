#include "Runtime/Objects/ClassRegistry.h"

#include <cstring>
#include <functional>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Allocator/LabelledHashAllocator.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
constexpr uint64_t kFNVOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFNVPrime = 0x100000001b3ull;

// FNV-1a over the four bytes of the ID, most significant first.
struct ClassIDHash
{
    size_t operator()(int32_t classID) const
    {
        const uint32_t value = static_cast<uint32_t>(classID);
        uint64_t hash = kFNVOffsetBasis;
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            hash ^= (value >> shift) & 0xFF;
            hash *= kFNVPrime;
        }
        return static_cast<size_t>(hash);
    }
};

struct ClassNameHash
{
    size_t operator()(const char* name) const
    {
        uint64_t hash = kFNVOffsetBasis;
        for (const char* p = name; p != nullptr && *p != '\0'; ++p)
        {
            hash ^= static_cast<unsigned char>(*p);
            hash *= kFNVPrime;
        }
        return static_cast<size_t>(hash);
    }
};

// The empty key is the null name, so the comparison must accept it.
struct ClassNameEqual
{
    bool operator()(const char* a, const char* b) const { return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0); }
};

using ClassIDMap = google::dense_hash_map<int32_t, ClassRecord*, ClassIDHash, std::equal_to<int32_t>,
                                          LabelledHashAllocator<std::pair<const int32_t, ClassRecord*>, MemLabel::BaseObject>>;
using ClassNameMap = google::dense_hash_map<const char*, ClassRecord*, ClassNameHash, ClassNameEqual,
                                            LabelledHashAllocator<std::pair<const char* const, ClassRecord*>, MemLabel::BaseObject>>;

ClassRegistry* s_ClassRegistry = nullptr;

void MakePlaceholder(ClassRecord& record, int32_t classID)
{
    record = ClassRecord();
    record.classID = classID;
}
} // namespace

// Nothing is ever erased from these maps, so none has a deleted key.
struct ClassRegistry::Tables
{
    Tables() : classCallbacks(MemLabel::BaseObject), classIDRanges(MemLabel::BaseObject), pseudoTypeRanges(MemLabel::BaseObject)
    {
        byID.set_empty_key(-1);
        byName.set_empty_key(nullptr);
        placeholders.set_empty_key(-1);
    }

    ClassIDMap byID;
    ClassNameMap byName;
    // Lock order: taken alone; nothing is locked while it is held.
    ReadWriteLock placeholderLock;
    ClassIDMap placeholders;
    dynamic_array<ClassCallbacks> classCallbacks;
    dynamic_array<RuntimeTypeRange> classIDRanges;
    dynamic_array<RuntimeTypeRange> pseudoTypeRanges;
};

ClassRegistry::ClassRegistry() : m_Tables(KORVA_NEW(Tables, MemLabel::BaseObject)), m_RuntimeTypeCount(0), m_RuntimeTypes()
{
    m_Tables->classIDRanges.resize(kClassIDRangeCount);
    m_Tables->pseudoTypeRanges.resize(kPseudoTypeCount);
}

ClassRegistry::~ClassRegistry()
{
    for (auto& entry : m_Tables->placeholders)
        KORVA_DELETE(entry.second, MemLabel::BaseObject);
    KORVA_DELETE(m_Tables, MemLabel::BaseObject);
}

void ClassRegistry::RegisterClass(const ClassRegistration& registration)
{
    const ClassRecord& fields = registration.record;
    ClassRecord* record = registration.staticRecord;
    if (record == nullptr)
    {
        ErrorString(Format("Class %s registered without its static record; it is ignored.", fields.className));
        return;
    }

    ClassIDMap::iterator existing = m_Tables->byID.find(fields.classID);
    if (existing != m_Tables->byID.end())
    {
        LogMessage(Format("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.", fields.classID,
                          fields.className, existing->second->className),
                   0, "", __LINE__, kLogOutOfMemory);
    }

    *record = fields;
    m_Tables->byID[fields.classID] = record;

    const ClassCallbacks& callbacks = registration.callbacks;
    if (callbacks.initialize != nullptr || callbacks.postInitialize != nullptr || callbacks.cleanup != nullptr)
    {
        if (fields.classID < 0)
        {
            ErrorString(Format("Class %s has a negative class ID; its class callbacks are ignored.", fields.className));
        }
        else
        {
            dynamic_array<ClassCallbacks>& table = m_Tables->classCallbacks;
            if (table.size() < static_cast<size_t>(fields.classID) + 1)
                table.resize(static_cast<size_t>(fields.classID) + 1);
            if (table.size() > static_cast<size_t>(fields.classID))
                table[fields.classID] = callbacks;
        }
    }

    if (!fields.isExcluded)
        m_Tables->byName[record->className] = record;
}

void ClassRegistry::RegisterPseudoType(int32_t classID, ClassRecord& staticRecord, const char* name, const char* classNamespace)
{
    ClassRegistration registration;
    registration.record.className = name;
    registration.record.classNamespace = classNamespace;
    registration.record.classID = classID;
    registration.record.size = 0;
    registration.staticRecord = &staticRecord;
    RegisterClass(registration);
}

void ClassRegistry::SetFlag3(int32_t classID)
{
    ClassIDMap::iterator found = m_Tables->byID.find(classID);
    if (found == m_Tables->byID.end())
    {
        ErrorString(Format("SetFlag3: class ID %d is not registered.", classID));
        return;
    }
    found->second->flag3 = true;
}

namespace
{
// One node of the temporary class tree; links are node positions, -1 for none.
struct ClassTreeNode
{
    ClassRecord* record;
    int32_t firstChild;
    int32_t nextSibling;
};

class ClassTreeBuilder
{
public:
    explicit ClassTreeBuilder(dynamic_array<ClassTreeNode>& nodes) : m_Nodes(nodes) {}

    // While the tree is built, a record's runtime type index holds its node
    // position; the caller resets every index beforehand.
    int32_t NodeOf(const ClassRecord* record) const
    {
        const int32_t index = record->runtimeTypeIndex;
        if (index < 0 || static_cast<size_t>(index) >= m_Nodes.size() || m_Nodes[index].record != record)
            return -1;
        return index;
    }

    int32_t AddClassToTree(ClassRecord* record)
    {
        int32_t baseNode = -1;
        if (record->base != nullptr)
        {
            baseNode = NodeOf(record->base);
            // Bases that are not registered are still part of the tree, as roots.
            if (baseNode < 0)
                baseNode = AddClassToTree(const_cast<ClassRecord*>(record->base));
        }

        const int32_t node = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(ClassTreeNode{record, -1, -1});
        record->runtimeTypeIndex = node;
        if (baseNode < 0)
            return node;

        // Children stay sorted by name: the new node goes before the first child
        // whose name does not compare lower, so of equal names the later comes first.
        int32_t* link = &m_Nodes[baseNode].firstChild;
        while (*link >= 0 && std::strcmp(m_Nodes[*link].record->className, record->className) < 0)
            link = &m_Nodes[*link].nextSibling;
        m_Nodes[node].nextSibling = *link;
        *link = node;
        return node;
    }

    // Numbers the subtree in pre-order from start and returns its size.
    uint32_t NumberSubtree(int32_t node, uint32_t start)
    {
        uint32_t size = 1;
        for (int32_t child = m_Nodes[node].firstChild; child >= 0; child = m_Nodes[child].nextSibling)
            size += NumberSubtree(child, start + size);
        m_Nodes[node].record->runtimeTypeIndex = static_cast<int32_t>(start);
        m_Nodes[node].record->descendantCount = size;
        return size;
    }

private:
    dynamic_array<ClassTreeNode>& m_Nodes;
};
} // namespace

void ClassRegistry::AssignRuntimeTypeIndices()
{
    ClassIDMap& byID = m_Tables->byID;
    for (auto& entry : byID)
    {
        entry.second->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
        entry.second->descendantCount = 0;
    }

    dynamic_array<ClassTreeNode> nodes(MemLabel::BaseObject);
    nodes.reserve(byID.size());
    ClassTreeBuilder builder(nodes);

    // Object first, so that it is the first root and gets index 0.
    ClassIDMap::iterator object = byID.find(0);
    if (object != byID.end() && !object->second->isExcluded)
        builder.AddClassToTree(object->second);
    for (auto& entry : byID)
    {
        if (!entry.second->isExcluded && builder.NodeOf(entry.second) < 0)
            builder.AddClassToTree(entry.second);
    }

    for (ClassTreeNode& node : nodes)
    {
        node.record->runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
        node.record->descendantCount = 0;
    }

    uint32_t next = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].record->isExcluded || nodes[i].record->runtimeTypeIndex != kUnassignedRuntimeTypeIndex)
            continue;
        next += builder.NumberSubtree(static_cast<int32_t>(i), next);
    }

    if (next > kMaxRuntimeTypeCount)
    {
        ErrorString(
            Format("%u classes were numbered but the runtime type table holds %u; the classes beyond it cannot be looked up by index.",
                   next, kMaxRuntimeTypeCount));
    }
    m_RuntimeTypeCount = next < kMaxRuntimeTypeCount ? next : kMaxRuntimeTypeCount;
    for (uint32_t i = 0; i < kMaxRuntimeTypeCount; ++i)
        m_RuntimeTypes[i] = nullptr;

    dynamic_array<RuntimeTypeRange>& classIDRanges = m_Tables->classIDRanges;
    dynamic_array<RuntimeTypeRange>& pseudoTypeRanges = m_Tables->pseudoTypeRanges;
    classIDRanges.clear();
    classIDRanges.resize(kClassIDRangeCount);
    pseudoTypeRanges.clear();
    pseudoTypeRanges.resize(kPseudoTypeCount);
    for (ClassTreeNode& node : nodes)
    {
        const ClassRecord* record = node.record;
        if (record->isExcluded)
            continue;
        const RuntimeTypeRange range{record->runtimeTypeIndex, record->descendantCount};
        const int32_t classID = record->classID;
        if (classID >= 0 && classID < kClassIDRangeCount && classIDRanges.size() == kClassIDRangeCount)
            classIDRanges[classID] = range;
        else if (classID >= kFirstPseudoTypeID && classID < kFirstPseudoTypeID + kPseudoTypeCount &&
                 pseudoTypeRanges.size() == kPseudoTypeCount)
            pseudoTypeRanges[classID - kFirstPseudoTypeID] = range;
        const uint32_t index = static_cast<uint32_t>(record->runtimeTypeIndex);
        if (index < m_RuntimeTypeCount)
            m_RuntimeTypes[index] = record;
    }
}

const ClassRecord* ClassRegistry::FindClassByClassID(int32_t classID) const
{
    ClassIDMap::const_iterator found = m_Tables->byID.find(classID);
    return found != m_Tables->byID.end() ? found->second : nullptr;
}

const ClassRecord* ClassRegistry::FindClassByName(const char* name, int32_t mode) const
{
    if (name == nullptr)
        return nullptr;
    if (mode == kFindCaseInsensitive)
    {
        for (const auto& entry : m_Tables->byName)
        {
            if (StrICmp(entry.first, name) == 0)
                return entry.second;
        }
        return nullptr;
    }
    ClassNameMap::const_iterator found = m_Tables->byName.find(name);
    return found != m_Tables->byName.end() ? found->second : nullptr;
}

const ClassRecord* ClassRegistry::FindOrCreateUnregisteredClass(int32_t classID)
{
    Tables& tables = *m_Tables;
    {
        ReadWriteLock::AutoReadLock lock(tables.placeholderLock);
        ClassIDMap::const_iterator found = tables.placeholders.find(classID);
        if (found != tables.placeholders.end())
            return found->second;
    }

    // Made outside the lock; a thread that lost the race frees its own copy.
    ClassRecord* created = KORVA_NEW(ClassRecord, MemLabel::BaseObject);
    if (created == nullptr)
        return nullptr;
    MakePlaceholder(*created, classID);

    ClassRecord* result;
    {
        ReadWriteLock::AutoWriteLock lock(tables.placeholderLock);
        std::pair<ClassIDMap::iterator, bool> inserted = tables.placeholders.insert(std::make_pair(classID, created));
        result = inserted.first->second;
    }
    if (result != created)
        KORVA_DELETE(created, MemLabel::BaseObject);
    return result;
}

void ClassRegistry::FindAllDerivedClasses(const ClassRecord& parent, dynamic_array<const ClassRecord*>& out, bool onlyNonAbstract) const
{
    const uint32_t first = static_cast<uint32_t>(parent.runtimeTypeIndex);
    if (parent.runtimeTypeIndex < 0 || GetClassAtRuntimeTypeIndex(first) != &parent)
        return;
    out.reserve(out.size() + parent.descendantCount);
    for (uint32_t i = first; i < first + parent.descendantCount; ++i)
    {
        const ClassRecord* record = GetClassAtRuntimeTypeIndex(i);
        if (record != nullptr && !(onlyNonAbstract && record->isAbstract))
            out.push_back(record);
    }
}

void ClassRegistry::FindAllDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract) const
{
    const ClassRecord* parent = FindClassByClassID(classID);
    if (parent == nullptr || parent->runtimeTypeIndex < 0)
        return;
    const uint32_t first = static_cast<uint32_t>(parent->runtimeTypeIndex);
    out.reserve(out.size() + parent->descendantCount);
    for (uint32_t i = first; i < first + parent->descendantCount; ++i)
    {
        const ClassRecord* record = GetClassAtRuntimeTypeIndex(i);
        if (record != nullptr && !(onlyNonAbstract && record->isAbstract))
            out.push_back(record->classID);
    }
}

RuntimeTypeRange ClassRegistry::GetClassIDRange(int32_t classID) const
{
    if (classID >= 0 && classID < kClassIDRangeCount)
        return m_Tables->classIDRanges[classID];
    if (classID >= kFirstPseudoTypeID && classID < kFirstPseudoTypeID + kPseudoTypeCount)
        return m_Tables->pseudoTypeRanges[classID - kFirstPseudoTypeID];
    return RuntimeTypeRange();
}

void ClassRegistry::CallClassCallbacks(ClassCallback ClassCallbacks::*which)
{
    // The bounds are re-read after every call: a callback may register more.
    for (size_t classID = 0; classID < m_Tables->classCallbacks.size(); ++classID)
    {
        ClassCallback callback = m_Tables->classCallbacks[classID].*which;
        if (callback != nullptr)
            callback();
    }
}

void ClassRegistry::CallInitializeClassCallbacks()
{
    CallClassCallbacks(&ClassCallbacks::initialize);
}

void ClassRegistry::CallPostInitializeClassCallbacks()
{
    CallClassCallbacks(&ClassCallbacks::postInitialize);
}

void ClassRegistry::CallCleanupClassCallbacks()
{
    CallClassCallbacks(&ClassCallbacks::cleanup);
}

void CreateClassRegistry()
{
    if (s_ClassRegistry == nullptr)
        s_ClassRegistry = KORVA_NEW(ClassRegistry, MemLabel::BaseObject);
}

void DestroyClassRegistry()
{
    KORVA_DELETE(s_ClassRegistry, MemLabel::BaseObject);
    s_ClassRegistry = nullptr;
}

ClassRegistry* GetClassRegistry()
{
    return s_ClassRegistry;
}

const ClassRecord* FindClassByClassID(int32_t classID)
{
    return s_ClassRegistry != nullptr ? s_ClassRegistry->FindClassByClassID(classID) : nullptr;
}

const ClassRecord* FindClassByName(const char* name, int32_t mode)
{
    return s_ClassRegistry != nullptr ? s_ClassRegistry->FindClassByName(name, mode) : nullptr;
}

const ClassRecord* FindOrCreateUnregisteredClass(int32_t classID)
{
    return s_ClassRegistry != nullptr ? s_ClassRegistry->FindOrCreateUnregisteredClass(classID) : nullptr;
}

void FindAllDerivedClasses(const ClassRecord& parent, dynamic_array<const ClassRecord*>& out, bool onlyNonAbstract)
{
    if (s_ClassRegistry != nullptr)
        s_ClassRegistry->FindAllDerivedClasses(parent, out, onlyNonAbstract);
}
