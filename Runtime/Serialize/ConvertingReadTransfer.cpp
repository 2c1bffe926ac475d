/*
 * Reads an object whose stored layout, described by a type tree, may differ from the fields the
 * code asks for. BeginTransfer finds a field by name among the stored children of the open one,
 * works out where its bytes start and pushes an entry; the value is read there, and EndTransfer
 * pops the entry. Fields of varying length have no fixed offset, so SkipStoredField walks them and
 * the positions found are kept in m_ChildPositions. Element counts are checked against the
 * object's size before use. SetupRead comes first, and a Begin call that finds its field needs its
 * End.
 */
#include "Runtime/Serialize/ConvertingReadTransfer.h"

#include <climits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/CacheReaderBase.h"

namespace
{
constexpr size_t kReservedStackEntries = 64;
constexpr size_t kReservedChildPositions = 256;

// True when element i of an array can be found as start + i * size. Alignment rules that out:
// 3-byte elements aligned to 4 start at 0, 4 and 8, not at 0, 3 and 6.
bool HasFixedLayout(const TypeTreeNode& node)
{
    return node.m_ByteSize >= 0 && (node.m_MetaFlag & (kMetaFlagAlignAfter | kMetaFlagAnyChildAligns)) == 0;
}

void SwapInPlace(void* value, int width)
{
    uint8_t* bytes = static_cast<uint8_t*>(value);
    // Half the width is enough because a step exchanges two bytes: width 4 swaps 0 with 3 and 1
    // with 2, and width 1 changes nothing.
    for (int i = 0; i < width / 2; ++i)
    {
        const uint8_t byte = bytes[i];
        bytes[i] = bytes[width - 1 - i];
        bytes[width - 1 - i] = byte;
    }
}
} // namespace

ConvertingReadTransfer::ConvertingReadTransfer()
    : m_Flags(0), m_UserData(nullptr), m_MemoryLabel(MemLabel::Default), m_BasePosition(0), m_BaseSize(0), m_Stack(MemLabel::TempAlloc),
      m_Arrays(MemLabel::TempAlloc), m_ChildPositions(MemLabel::TempAlloc), m_EmptyElementBudget(0), m_ElementBudget(0), m_WalkSteps(0),
      m_DidReadLastField(false), m_Renames(nullptr), m_AlternativesField(nullptr), m_Alternatives(nullptr)
{
    m_Stack.reserve(kReservedStackEntries);
    m_Arrays.reserve(kReservedStackEntries);
    m_ChildPositions.reserve(kReservedChildPositions);
}

void ConvertingReadTransfer::SetupRead(const TypeTree& storedTree, CacheReaderBase& source, uint64_t position, uint64_t size,
                                       uint32_t flags, MemoryLabel label)
{
    m_OldBaseType = storedTree.Root();
    m_BasePosition = static_cast<int64_t>(position);
    m_BaseSize = static_cast<int64_t>(size);
    m_Flags = flags;
    m_MemoryLabel = label;
    // Renames for a single read are dropped here, so they have to be set after SetupRead.
    m_Renames = nullptr;
    m_Stack.clear();
    m_Arrays.clear();
    m_ChildPositions.clear();
    m_EmptyElementBudget = m_BaseSize;
    // An object of 100 bytes may hold 4 * 100 + 64 = 464 elements over its arrays; the 64 leaves
    // some room for very small objects.
    m_ElementBudget = 4 * m_BaseSize + 64;
    m_WalkSteps = 0;
    m_Cache.InitRead(source, position, size);
}

void ConvertingReadTransfer::ReadStoredBytes(void* out, int width, int64_t position)
{
    // A position before the object is out of range for the cursor as well.
    const uint64_t at = position < 0 ? 0 : static_cast<uint64_t>(position);
    // Widths other than 1, 2 and 4 read 8 bytes, so out needs room for 8 then.
    switch (width)
    {
    case 1:
        m_Cache.Read1At(out, at);
        break;
    case 2:
        m_Cache.ReadUInt16At(out, at);
        break;
    case 4:
        m_Cache.Read4At(out, at);
        break;
    default:
        m_Cache.Read8At(out, at);
        break;
    }
    if (IsSwapped())
        SwapInPlace(out, width);
}

// Returns the position just after a stored field without keeping its value. Only array counts are
// read from the source; the rest follows from the tree. Three 4-byte elements in an array at 100
// give 100 + 4 + 12 = 116.
int64_t ConvertingReadTransfer::SkipStoredField(const TypeTreeIterator& node, int64_t position)
{
    ++m_WalkSteps;
    // Nothing is read or walked past the object's end, whatever the counts say.
    if (position > ObjectEnd())
        return position;
    const TypeTreeNode& stored = node.GetNode();
    // The node's own alignment does not matter here, since the end of the method applies it;
    // padding inside the node would make the byte size wrong.
    if (stored.m_ByteSize >= 0 && (stored.m_MetaFlag & kMetaFlagAnyChildAligns) == 0)
        position += stored.m_ByteSize;
    else if (stored.m_IsArray != 0)
    {
        // Stays 0 or negative for an empty or odd count, and then no elements are skipped.
        int32_t count = 0;
        ReadStoredBytes(&count, 4, position);
        position += 4;
        // An array node has the count as its first child and the element layout as its second.
        const TypeTreeIterator sizeNode = node.Children();
        const TypeTreeIterator data = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
        if (!data.IsNull() && count > 0)
        {
            // The product is taken in 64 bits, as a large count times the element size can exceed
            // 32.
            if (HasFixedLayout(data.GetNode()))
                position += int64_t(count) * data.GetNode().m_ByteSize;
            else
            {
                for (int32_t i = 0; i < count && position <= ObjectEnd(); ++i)
                {
                    // An element that took no bytes starts the next one at the
                    // same place over the same bytes: none of the rest takes any.
                    const int64_t next = SkipStoredField(data, position);
                    if (next == position)
                        break;
                    position = next;
                }
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && position <= ObjectEnd(); child = child.Next())
            position = SkipStoredField(child, position);
    }
    // Rounds up the position in the source, not the offset in the object: 13 becomes 16, and 16
    // stays.
    if ((stored.m_MetaFlag & kMetaFlagAlignAfter) != 0)
        position = (position + 3) & ~int64_t(3);
    return position;
}

void ConvertingReadTransfer::StepToNextChild(TypeTreeIterator& child, uint32_t& ordinal, int64_t& position)
{
    ++m_WalkSteps;
    // The open entries share one list, in which the top entry owns the tail from knownBegin. Slot
    // 0 is the start of its first child, so with knownBegin 10, leaving child 2 looks up index 13,
    // where child 3 starts. Leaving the last child records the end of the field.
    const size_t next = size_t(m_Stack.back().knownBegin) + ordinal + 1;
    if (next < m_ChildPositions.size())
        position = m_ChildPositions[next];
    else
    {
        position = SkipStoredField(child, position);
        // Only ever the next one; after a failed allocation the walk goes on unkept.
        if (next == m_ChildPositions.size())
            m_ChildPositions.push_back(position);
    }
    child = child.Next();
    ++ordinal;
}

// Gives a lower bound from the tree alone, without reading the source. Padding is left out and an
// array counts as its 4-byte count, as it may be empty: an int followed by an array gives 4 + 4 =
// 8.
int64_t ConvertingReadTransfer::MinimumStoredSize(const TypeTreeIterator& node)
{
    ++m_WalkSteps;
    const TypeTreeNode& stored = node.GetNode();
    if (stored.m_ByteSize >= 0 && (stored.m_MetaFlag & kMetaFlagAnyChildAligns) == 0)
        return stored.m_ByteSize;
    if (stored.m_IsArray != 0)
        return 4;
    int64_t sum = 0;
    // The sum may stop once it exceeds the object's size, because even one such element is then
    // too many.
    for (TypeTreeIterator child = node.Children(); !child.IsNull() && sum <= m_BaseSize; child = child.Next())
        sum += MinimumStoredSize(child);
    return sum;
}

// Opens a stored field. Its first child starts where it does, so the same position serves the
// entry, the search start and the first slot in the list of known positions.
void ConvertingReadTransfer::PushEntry(const TypeTreeIterator& node, const char* typeName, int64_t position)
{
    StackEntry entry;
    entry.node = node;
    entry.typeName = typeName;
    entry.position = position;
    entry.version = 1;
    entry.cachedPosition = position;
    entry.cachedChild = node.Children();
    entry.cachedOrdinal = 0;
    // Taken before the push, so that it is the index of the entry's own first slot.
    entry.knownBegin = static_cast<uint32_t>(m_ChildPositions.size());
    m_ChildPositions.push_back(position);
    m_Stack.push_back(entry);
}

namespace
{
bool IsListedName(const char* const* names, const char* name)
{
    for (; names != nullptr && *names != nullptr; ++names)
    {
        if (strcmp(*names, name) == 0)
            return true;
    }
    return false;
}
} // namespace

// Opens the stored field with this name. For kFieldNotStored nothing is pushed, and EndTransfer
// must not be called; the other results leave an entry open, even when the types differ. In that
// case the converter is set to what FindTypeConverter gives for the two types, and the caller
// applies it.
int32_t ConvertingReadTransfer::BeginTransfer(const char* name, const char* typeName, TypeConverter* converter, bool acceptAnyType)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastField = false;
    // Alternative names serve one call: they are cleared below even if this call asks for another
    // field.
    const char* const* alternatives = m_AlternativesField != nullptr && strcmp(m_AlternativesField, name) == 0 ? m_Alternatives : nullptr;
    m_AlternativesField = nullptr;
    m_Alternatives = nullptr;

    // The first call opens the object itself. A different name is logged but the root is opened
    // all the same.
    if (m_Stack.empty())
    {
        if (m_OldBaseType.IsNull())
            return kFieldNotStored;
        if (strcmp(name, m_OldBaseType.Name()) != 0)
            LogMessage("name != m_OldBaseType.Name ()", 0, "", __LINE__, kLogModeError);
        PushEntry(m_OldBaseType, typeName, m_BasePosition);
        return kFieldMatches;
    }

    // Search 1: on from where the last search in this field stopped.
    StackEntry& entry = m_Stack.back();
    TypeTreeIterator found;
    uint32_t foundOrdinal = 0;
    int64_t position = entry.cachedPosition;
    {
        // Starts at the child found last, not at the one after it. Fields asked for in stored
        // order then cost few steps, and repeated requests for an array's "data" find the same
        // child at once.
        uint32_t ordinal = entry.cachedOrdinal;
        for (TypeTreeIterator child = entry.cachedChild; !child.IsNull(); StepToNextChild(child, ordinal, position))
        {
            if (strcmp(child.Name(), name) == 0)
            {
                found = child;
                foundOrdinal = ordinal;
                break;
            }
        }
    }

    // Search 2: every child from the first, under the name or a name it had
    // before; the positions of the children passed before are known.
    if (found.IsNull())
    {
        // Renames are looked up under the type name of the open field, which SetCurrentTypeName
        // can change. The first stored child that fits by one of the names wins.
        const OldFieldNameSet* perRead = m_Renames != nullptr ? FindFieldRenames(*m_Renames, entry.typeName, name) : nullptr;
        const OldFieldNameSet* global = FindFieldRenames(GetFieldRenames(), entry.typeName, name);
        position = entry.position;
        uint32_t ordinal = 0;
        for (TypeTreeIterator child = entry.node.Children(); !child.IsNull(); StepToNextChild(child, ordinal, position))
        {
            const char* stored = child.Name();
            if (strcmp(stored, name) == 0 || (perRead != nullptr && perRead->count(stored) != 0) ||
                (global != nullptr && global->count(stored) != 0) || IsListedName(alternatives, stored))
            {
                found = child;
                foundOrdinal = ordinal;
                break;
            }
        }
    }
    if (found.IsNull())
        return kFieldNotStored;

    // Saved before the array step below changes position: the next search must start from the
    // child's own place, which for "data" is the first element.
    entry.cachedChild = found;
    entry.cachedOrdinal = foundOrdinal;
    entry.cachedPosition = position;

    // The "data" of an array: the element the array entry has reached.
    if (entry.node.GetNode().m_IsArray != 0 && !(found == entry.node.Children()) && !m_Arrays.empty())
    {
        // The first child is the count and was ruled out above, so this is an element of the
        // innermost open array.
        ArrayEntry& array = m_Arrays.back();
        const int32_t index = array.elementIndex;
        const TypeTreeNode& element = found.GetNode();
        if (!HasFixedLayout(element))
        {
            int64_t start = position;
            int32_t startIndex = 0;
            // Goes on from the element found last. After element 4, asking for element 5 skips
            // just one, so reading an array in order does not walk it again from the front for
            // each element.
            if (array.cachedElementIndex <= index)
            {
                start = array.cachedPosition;
                startIndex = array.cachedElementIndex;
            }
            for (int32_t i = startIndex; i < index && start <= ObjectEnd(); ++i)
            {
                // Elements that take no bytes all start at the same place.
                const int64_t next = SkipStoredField(found, start);
                if (next == start)
                    break;
                start = next;
            }
            array.cachedElementIndex = index;
            array.cachedPosition = start;
            position = start;
        }
        else
            position += int64_t(index) * element.m_ByteSize;
        // The next request for "data" gets the next element; the test keeps the index from
        // overflowing.
        if (array.elementIndex < INT32_MAX)
            ++array.elementIndex;
    }

    const char* storedType = found.Type();
    const TypeTreeNode& storedNode = found.GetNode();
    // Pushing can move the stack's storage, so the entry reference must not be used after this.
    PushEntry(found, typeName, position);

    if (acceptAnyType || strcmp(storedType, typeName) == 0)
    {
        if (storedNode.m_ByteSize < 0)
            return kFieldMatches;
        // The fixed result tells TryReadPlainElements that the elements lie back to back and may
        // be copied in one go.
        return HasFixedLayout(storedNode) ? kFieldMatchesFixed : kFieldMatches;
    }
    if (converter != nullptr)
        *converter = FindTypeConverter(storedType, typeName);
    return kFieldTypeDiffers;
}

void ConvertingReadTransfer::EndTransfer()
{
    // Drops the known positions of the closing field, which makes the parent's the tail of the
    // list again, so StepToNextChild can append to them. It has to come before the pop, which
    // removes knownBegin.
    if (!m_Stack.empty())
        m_ChildPositions.resize(m_Stack.back().knownBegin);
    m_Stack.pop_back();
    m_DidReadLastField = true;
}

// Opens the array, then opens and closes its "size", so the array entry is left on top for the
// elements. The count is passed on as stored and still has to go through CheckedElementCount. When
// this returns false nothing is open, and EndArrayTransfer must not be called.
bool ConvertingReadTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr, true) == kFieldNotStored)
        return false;

    TypeConverter converter = nullptr;
    const int32_t match = BeginTransfer("size", "int", &converter, false);
    if (match == kFieldMatches || match == kFieldMatchesFixed)
        size = ReadStoredValue<int32_t>();
    else if (match == kFieldTypeDiffers && converter != nullptr)
        converter(&size, *this);
    if (match != kFieldNotStored)
        EndTransfer();

    ArrayEntry array;
    array.elementIndex = 0;
    array.cachedPosition = -1;
    // Greater than the index of an element asked for first, so the first search walks from element
    // 0 and ignores the position of -1.
    array.cachedElementIndex = INT32_MAX;
    m_Arrays.push_back(array);
    return true;
}

void ConvertingReadTransfer::EndArrayTransfer()
{
    if (!m_Arrays.empty())
        m_Arrays.pop_back();
    EndTransfer();
}

int32_t ConvertingReadTransfer::CheckedElementCount(int32_t count)
{
    // Each stored element takes at least the fewest bytes its stored layout
    // allows, and at least a byte; more than the object has left is corruption,
    // not something to allocate. Elements that take no bytes at all would read
    // the same bytes again and again, so one read gets at most the object's
    // size of them over all its arrays.
    const StackEntry& entry = m_Stack.back();
    const TypeTreeIterator sizeNode = entry.node.Children();
    const TypeTreeIterator data = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.Next();
    const int64_t minimum = data.IsNull() ? 0 : MinimumStoredSize(data);
    const int64_t elementSize = minimum > 0 ? minimum : 1;
    // The 4 bytes are the count itself. For an array at 100 in an object ending at 200, 96 bytes
    // remain: 12 elements of at least 8 bytes fit, 13 would need 104.
    const int64_t remaining = ObjectEnd() - (entry.position + 4);
    // The elements of a valid object take bytes of their own, so all its arrays
    // together hold no more elements than it has bytes (four times that leaves
    // room for fields read twice); a tree whose elements overlap would make
    // the work grow with the product of nested counts.
    if (count >= 0 && int64_t(count) * elementSize <= remaining && (minimum > 0 || count <= m_EmptyElementBudget) &&
        count <= m_ElementBudget)
    {
        if (minimum <= 0)
            m_EmptyElementBudget -= count;
        m_ElementBudget -= count;
        return count;
    }
    // Asks for more than the range has left, so the cursor reports the problem and fails for good;
    // the caller sees a failed read and not just an empty array.
    m_Cache.CheckAvailable(UINT64_MAX);
    return 0;
}

// Copies a whole array at once when the stored elements have the wanted type, size and a fixed
// layout. Returns false otherwise, and the caller reads element by element. The count is used as
// given, so it has to be checked before.
bool ConvertingReadTransfer::TryReadPlainElements(void* data, size_t elementSize, uint32_t count, const char* elementType)
{
    const int32_t match = BeginTransfer("data", elementType, nullptr, false);
    if (match == kFieldNotStored)
        return false;
    // The type names can agree while the sizes do not, and the copy needs both.
    const bool direct = match == kFieldMatchesFixed && GetCurrentStoredNode().GetNode().m_ByteSize == static_cast<int32_t>(elementSize);
    const int64_t position = GetCurrentPosition();
    EndTransfer();
    if (!direct)
    {
        // The elements are opened one by one, the first again.
        m_Arrays.back().elementIndex = 0;
        return false;
    }
    // A negative position becomes the largest one, which the cursor refuses, so the read below
    // yields zeros.
    m_Cache.SetPosition(position < 0 ? UINT64_MAX : static_cast<uint64_t>(position));
    m_Cache.Read(data, uint64_t(count) * elementSize);
    // The bulk read bypasses ReadStoredBytes, so the bytes are put in order here, one element at a
    // time.
    if (IsSwapped() && elementSize > 1)
    {
        for (uint32_t i = 0; i < count; ++i)
            SwapInPlace(static_cast<uint8_t*>(data) + size_t(i) * elementSize, static_cast<int>(elementSize));
    }
    return true;
}

// Accepts the field under any stored type name and lets the members look themselves up by name. If
// the field is not stored, data keeps its values.
void ConvertingReadTransfer::Transfer(StreamingInfo& data, const char* name, uint32_t)
{
    TypeConverter converter = nullptr;
    const int32_t match = BeginTransfer(name, SerializeTraits<StreamingInfo>::GetTypeString(), &converter, true);
    if (match == kFieldNotStored)
        return;
    if (match == kFieldTypeDiffers && converter != nullptr)
        converter(&data, *this);
    else
        data.Transfer(*this);
    EndTransfer();
}

// Reads the two members of a stored reference by name. Without kTransferFileIdentifiers the file
// ID itself is taken as the instance ID and the path ID is dropped.
void ConvertingReadTransfer::TransferPPtr(int32_t& instanceID)
{
    FileIDAndPathID stored;
    Transfer(stored.fileID, "m_FileID");
    Transfer(stored.pathID, "m_PathID");
    if ((m_Flags & kTransferFileIdentifiers) != 0)
        FileIDAndPathIDToInstanceID(stored, instanceID);
    else
        instanceID = stored.fileID;
}

void ConvertingReadTransfer::TransferTypeless(int32_t* size, const char* name, uint32_t)
{
    int32_t count = 0;
    if (BeginArrayTransfer(name, "TypelessData", count))
    {
        // Checked before the array is closed, since the check looks at the entry on top of the
        // stack. A missing field gives a size of 0.
        count = CheckedElementCount(count);
        EndArrayTransfer();
    }
    *size = count;
}

// Reads on from where the cursor stands and looks nothing up, so it has to follow TransferTypeless
// with no other read between them.
void ConvertingReadTransfer::TransferTypelessData(uint32_t byteCount, void* data, uint32_t)
{
    if (byteCount != 0 && data != nullptr)
        m_Cache.Read(data, byteCount);
}

// Sets the version that IsCurrentVersion compares with the stored one. It belongs to the open
// field alone and is 1 until set, so it has to be called before that test.
void ConvertingReadTransfer::SetVersion(int32_t version)
{
    if (!m_Stack.empty())
        m_Stack.back().version = version;
}

bool ConvertingReadTransfer::IsCurrentVersion() const
{
    // The low 16 bits of the stored version are compared as a signed number, so 0xFFFF counts as
    // -1. With nothing open the version tests are false.
    return !m_Stack.empty() && static_cast<int16_t>(m_Stack.back().node.GetNode().m_Version) == m_Stack.back().version;
}

bool ConvertingReadTransfer::IsVersion(int32_t version) const
{
    return !m_Stack.empty() && static_cast<int16_t>(m_Stack.back().node.GetNode().m_Version) == version;
}

bool ConvertingReadTransfer::IsVersionAtMost(int32_t version) const
{
    return !m_Stack.empty() && static_cast<int16_t>(m_Stack.back().node.GetNode().m_Version) <= version;
}

// Changes the name under which BeginTransfer looks up renames for the children of the open field;
// the stored node stays as it is.
void ConvertingReadTransfer::SetCurrentTypeName(const char* typeName)
{
    if (!m_Stack.empty())
        m_Stack.back().typeName = typeName;
}

TypeTreeIterator ConvertingReadTransfer::GetCurrentStoredNode() const
{
    return m_Stack.empty() ? TypeTreeIterator() : m_Stack.back().node;
}

// For an array element this is the start of that element; with nothing open it is the start of the
// object.
int64_t ConvertingReadTransfer::GetCurrentPosition() const
{
    return m_Stack.empty() ? m_BasePosition : m_Stack.back().position;
}
