// Hand-written bodies of Dictionary<TKey,TValue>, its enumerator, HashSet<T>
// and its enumerator, KeyValuePair<TKey,TValue>, EqualityComparer<T> and
// System.Collections.Stack, Hashtable, its enumerator and DictionaryEntry.
//
// The generic bodies are templates over the instance's types (TV_GENERIC_BODY):
// K and V are System_Object* for reference arguments, the values themselves
// otherwise. An entry is laid out as DictionarySlot<TKey,TValue>, which
// DictionaryEntryOf mirrors and checks against the entry array's class.

#include <cstring>
#include <string>
#include <type_traits>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/utils/StringUtils.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "CoreSupport.h"
#include "tarvic-program.h"

namespace
{
// Raised when an enumerator's saved version no longer equals its owner's. Dictionary, HashSet and
// Hashtable share it, because their enumerators all compare versions on a step and on Reset.
constexpr const char* kDictionaryModified = "Collection was modified; enumeration operation may not execute.";

// The slots form one array with two kinds of linked list running through it: a chain of live slots
// for each bucket, and a single list of freed slots waiting for reuse.
template <typename K, typename V> struct DictionaryEntryOf
{
    // A live slot holds a hash with the top bit cleared, so it is zero or more; -1 marks a freed
    // slot. Scans over the array tell the two apart by sign alone.
    int32_t hashCode;
    // In a live slot, the index of the next slot in the same bucket's chain. In a freed slot, the
    // index of the next freed one. Either list ends at -1.
    int32_t next;
    K key;
    V value;
};

// The key's hash and equality: through the comparer when there is one (its
// IEqualityComparer<TKey> methods found by name on the interface class), else
// as EqualityComparer<TKey>.Default: Equals and GetHashCode for references,
// the value for numbers and the bytes for other values.
template <typename K> struct KeyComparer
{
    // Null selects the built-in hashing and equality, and then the two method pointers below stay
    // null and are not read.
    System_Object* comparer = nullptr;
    const TarvicMethodInfo* equals = nullptr;
    const TarvicMethodInfo* hash = nullptr;

    // The interface class is looked at only when a comparer is given, which is why callers without
    // one can pass null for both arguments.
    KeyComparer(System_Object* given, TarvicClass* interfaceClass) : comparer(given)
    {
        if (comparer == nullptr)
            return;
        // The numbers are parameter counts: Equals takes two keys and GetHashCode takes one.
        equals = tarvic::vm::Class::GetMethodFromName(interfaceClass, "Equals", 2);
        hash = tarvic::vm::Class::GetMethodFromName(interfaceClass, "GetHashCode", 1);
    }

    // The result is never negative. That lets callers use hash % size directly as a bucket index
    // and keeps -1 free as the mark of a removed slot. Keys that Same calls equal must hash alike
    // here, or a lookup walks the wrong chain and misses the entry.
    int32_t Hash(const K& key) const
    {
        if (comparer != nullptr)
        {
            // The method found in the constructor belongs to the interface, so it is resolved
            // against the comparer's own class to reach the implementation to call.
            const TarvicVirtualInvokeData entry = tarvic::vm::Object::GetVirtualInvokeData(reinterpret_cast<TarvicObject*>(comparer), hash);
            // A comparer may return a negative number; masking drops the sign bit, so -1 becomes
            // 2147483647.
            return tarvic::vm::CallEntry<int32_t>(entry.methodPtr, comparer, entry.method, key) & 0x7FFFFFFF;
        }
        // The branch is picked at compile time from K, so an instance carries just the code for
        // its own kind of key.
        if constexpr (std::is_pointer_v<K>)
            return corelib::ObjectHashCode(reinterpret_cast<System_Object*>(key)) & 0x7FFFFFFF;
        else if constexpr (std::is_integral_v<K> && sizeof(K) <= 4)
            return int32_t(key) & 0x7FFFFFFF;
        else
        {
            // FNV-1a over the key's bytes: each byte is xored in before the multiplication. The
            // arithmetic is unsigned because it is meant to wrap. Integers wider than four bytes
            // come this way too, so their upper half also affects the hash.
            uint32_t h = 2166136261u;
            const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
            for (size_t i = 0; i < sizeof(K); ++i)
                h = (h ^ bytes[i]) * 16777619u;
            return int32_t(h & 0x7FFFFFFF);
        }
    }

    // Called after the stored hash codes have matched, so it settles real equality between keys
    // whose hashes coincide. For example, the int keys -1 and 2147483647 both hash to 2147483647
    // and are told apart here.
    bool Same(const K& a, const K& b) const
    {
        if (comparer != nullptr)
        {
            const TarvicVirtualInvokeData entry =
                tarvic::vm::Object::GetVirtualInvokeData(reinterpret_cast<TarvicObject*>(comparer), equals);
            return tarvic::vm::CallEntry<bool>(entry.methodPtr, comparer, entry.method, a, b);
        }
        return corelib::ItemEquals(a, b);
    }
};

// Only reference keys can be null; for other key types the body compiles to nothing. FindEntry,
// Insert and RemoveKey call it before they look at the table, so a null key raises even when no
// arrays exist yet.
template <typename K> void CheckKey(const K& key)
{
    if constexpr (std::is_pointer_v<K>)
        if (key == nullptr)
            corelib::RaiseArgumentNull("key");
}

// The pointer goes straight into the current entry array, so it must be fetched again after
// Resize, which replaces that array. The entries field must not be null.
template <typename K, typename V, typename D> DictionaryEntryOf<K, V>* EntriesOf(D* self)
{
    return reinterpret_cast<DictionaryEntryOf<K, V>*>(tarvic::vm::Array::GetFirstElementAddress(self->entries));
}

// A bucket holds the index of its chain's first slot plus one. Zero therefore means an empty
// bucket, and a zero-filled array is a valid empty table with no further setup.
template <typename D> int32_t* BucketsOf(D* self)
{
    return reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(self->buckets));
}

// Capacities run 3, 7, 15, 31 and so on, each one less than a power of two. A minimum of 8 gives
// 15, and 0 or a negative gives 3, so the size is never zero and can be a divisor. The last term
// is 2147483647, which no int32 minimum exceeds, so the loop ends without overflowing.
int32_t DictionaryCapacityFor(int32_t minimum)
{
    int32_t capacity = 3;
    while (capacity < minimum)
        capacity = capacity * 2 + 1;
    return capacity;
}

// Sets up an empty table with as many buckets as entries. It leaves count, freeCount and version
// alone and relies on them being zero in a new object.
template <typename K, typename V, typename D> void Initialize(D* self, int32_t capacity, TarvicClass* entryArrayClass)
{
    // The code reads and writes slots through DictionaryEntryOf with its own stride, so an array
    // class whose elements have another size would put each slot after the first at the wrong
    // address. Such a mismatch stops here, before anything is stored.
    if (tarvic::vm::Array::GetElementSize(entryArrayClass) != sizeof(DictionaryEntryOf<K, V>))
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetExecutionEngineException("dictionary entry layout"));
    const int32_t size = DictionaryCapacityFor(capacity);
    self->buckets = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.int32Class, size);
    self->entries = tarvic::vm::Array::NewSpecific(entryArrayClass, size);
    // Zero is a valid slot index, so an empty free list needs -1.
    self->freeList = -1;
}

// The index of the key's entry, or -1.
template <typename K, typename V, typename D> int32_t FindEntry(D* self, const K& key, const KeyComparer<K>& comparer)
{
    // Raises for a null reference key, so lookups such as TryGetValue and ContainsKey fail on null
    // instead of answering false.
    CheckKey(key);
    if (self->buckets == nullptr)
        return -1;
    const int32_t hash = comparer.Hash(key);
    const int32_t size = int32_t(tarvic::vm::Array::GetLength(self->buckets));
    DictionaryEntryOf<K, V>* entries = EntriesOf<K, V>(self);
    // Subtracting one turns the stored bucket value into a slot index, and an empty bucket into
    // -1, which skips the loop. With 3 buckets, int keys 1 and 4 share bucket 1: if 4 was added
    // last, a search for 1 visits slot 1, then follows next to slot 0.
    for (int32_t i = BucketsOf(self)[hash % size] - 1; i >= 0; i = entries[i].next)
        if (entries[i].hashCode == hash && comparer.Same(entries[i].key, key))
            return i;
    return -1;
}

// Insert calls this when the entry array is full and no freed slot is left. Slots keep their
// indices; just the chains are rebuilt, because a bucket number depends on the table size.
template <typename K, typename V, typename D> void Resize(D* self, TarvicClass* entryArrayClass)
{
    const int32_t count = self->count;
    // A full table of 3 asks for 7 and gets exactly 7; one of 7 asks for 15. Growth thus moves one
    // step along the capacity sequence.
    const int32_t size = DictionaryCapacityFor(count * 2 + 1);
    // Both arrays are allocated and filled before the fields change, so if an allocation raises,
    // the old table is still whole.
    TarvicArray* buckets = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.int32Class, size);
    TarvicArray* entries = tarvic::vm::Array::NewSpecific(entryArrayClass, size);
    auto* newEntries = reinterpret_cast<DictionaryEntryOf<K, V>*>(tarvic::vm::Array::GetFirstElementAddress(entries));
    // This also copies the old next links, which belong to the old bucket count; the loop below
    // overwrites them for live slots.
    std::memcpy(static_cast<void*>(newEntries), EntriesOf<K, V>(self), sizeof(DictionaryEntryOf<K, V>) * size_t(count));
    auto* newBuckets = reinterpret_cast<int32_t*>(tarvic::vm::Array::GetFirstElementAddress(buckets));
    // Each live slot is pushed at the head of its new chain. The saved hash is reused, so no
    // comparer runs here. A hash of 4, for instance, moves from bucket 1 of 3 to bucket 4 of 7.
    for (int32_t i = 0; i < count; ++i)
        if (newEntries[i].hashCode >= 0)
        {
            const int32_t bucket = newEntries[i].hashCode % size;
            newEntries[i].next = newBuckets[bucket] - 1;
            newBuckets[bucket] = i + 1;
        }
    self->buckets = buckets;
    self->entries = entries;
}

// Adds or, with overwrite, replaces; a key already there without overwrite
// raises ArgumentException.
template <typename K, typename V, typename D>
void Insert(D* self, const K& key, const V& value, bool overwrite, const KeyComparer<K>& comparer, TarvicClass* entryArrayClass)
{
    // Checked ahead of Initialize so that a null key does not cause arrays to be allocated.
    CheckKey(key);
    // Covers an object whose arrays were not created yet; the code below divides by the bucket
    // count and needs them.
    if (self->buckets == nullptr)
        Initialize<K, V>(self, 0, entryArrayClass);
    const int32_t found = FindEntry<K, V>(self, key, comparer);
    if (found >= 0)
    {
        if (!overwrite)
            tarvic::vm::Exception::Raise(
                tarvic::vm::Exception::GetArgumentException("key", "An element with the same key already exists in the dictionary."));
        // The key already stored stays in place and the new, equal key is dropped. The version
        // still moves, so replacing a value during an enumeration makes the next step raise.
        EntriesOf<K, V>(self)[found].value = value;
        ++self->version;
        return;
    }
    const int32_t hash = comparer.Hash(key);
    int32_t index;
    // Freed slots are used up before the array's end is touched, last freed first. If slots 0 and
    // then 2 were removed, the next insert takes 2 and the one after takes 0. Enumeration follows
    // slot order, so it stops matching insertion order once a slot is reused.
    if (self->freeCount > 0)
    {
        index = self->freeList;
        // Read the link before the slot is filled, since next is about to become a chain link.
        self->freeList = EntriesOf<K, V>(self)[index].next;
        --self->freeCount;
    }
    else
    {
        // The count includes freed slots, but here none are free, so equality with the length
        // means that the array is truly full.
        if (self->count == int32_t(tarvic::vm::Array::GetLength(self->entries)))
            Resize<K, V>(self, entryArrayClass);
        index = self->count++;
    }
    // The size and both references are taken after a possible Resize; taken earlier, they would
    // point into the replaced arrays.
    const int32_t size = int32_t(tarvic::vm::Array::GetLength(self->buckets));
    DictionaryEntryOf<K, V>& entry = EntriesOf<K, V>(self)[index];
    int32_t& bucket = BucketsOf(self)[hash % size];
    entry.hashCode = hash;
    // The new slot goes to the head of its chain. In an empty table of 3, key 1 takes slot 0 with
    // next -1 and sets bucket 1 to 1; key 4 then takes slot 1 with next 0 and sets bucket 1 to 2.
    entry.next = bucket - 1;
    entry.key = key;
    entry.value = value;
    bucket = index + 1;
    ++self->version;
}

// Returns whether the key was there. The slot is unlinked from its chain and put on the free list;
// count does not go down, and no other slot moves.
template <typename K, typename V, typename D> bool RemoveKey(D* self, const K& key, const KeyComparer<K>& comparer)
{
    CheckKey(key);
    if (self->buckets == nullptr)
        return false;
    const int32_t hash = comparer.Hash(key);
    const int32_t size = int32_t(tarvic::vm::Array::GetLength(self->buckets));
    DictionaryEntryOf<K, V>* entries = EntriesOf<K, V>(self);
    // A reference, so that removing the chain's first slot can rewrite the bucket itself.
    int32_t& bucket = BucketsOf(self)[hash % size];
    // The slot visited before the current one, or -1 while at the head of the chain.
    int32_t last = -1;
    for (int32_t i = bucket - 1; i >= 0; last = i, i = entries[i].next)
    {
        if (entries[i].hashCode != hash || !comparer.Same(entries[i].key, key))
            continue;
        // Unlinking must come before the slot is wiped, because it reads the slot's next. At the
        // head, the bucket takes next plus one, so a next of -1 gives 0, the empty mark; further
        // down, the previous slot skips over this one.
        if (last < 0)
            bucket = entries[i].next + 1;
        else
            entries[last].next = entries[i].next;
        // Cleared so that the collector does not keep the key and value alive.
        std::memset(static_cast<void*>(&entries[i]), 0, sizeof(DictionaryEntryOf<K, V>));
        // Zero would count as a live hash, so the wipe alone is not enough: -1 makes enumerators
        // and Resize pass over the slot.
        entries[i].hashCode = -1;
        entries[i].next = self->freeList;
        self->freeList = i;
        ++self->freeCount;
        ++self->version;
        return true;
    }
    return false;
}

// The count field is the number of slots ever taken since the last clear, not the number of items.
// After three adds and one removal it is 3 with freeCount 1, giving 2.
template <typename D> int32_t DictionaryCount(const D* self)
{
    return self->count - self->freeCount;
}

// Empties the table but keeps both arrays, so the capacity stays for later inserts.
template <typename K, typename V, typename D> void ClearDictionary(D* self)
{
    // With no slot taken there is nothing to wipe, and the arrays are not touched, so a table
    // without arrays can be cleared as well. Slots at or beyond count are unused, so wiping up to
    // count is enough.
    if (self->count > 0)
    {
        std::memset(static_cast<void*>(EntriesOf<K, V>(self)), 0, sizeof(DictionaryEntryOf<K, V>) * size_t(self->count));
        std::memset(BucketsOf(self), 0, sizeof(int32_t) * tarvic::vm::Array::GetLength(self->buckets));
    }
    self->count = 0;
    // The old free list pointed at slots that are now beyond count, so it has to be dropped
    // together with them.
    self->freeList = -1;
    self->freeCount = 0;
    // Moves even when the table was empty already, so a clear always invalidates running
    // enumerators.
    ++self->version;
}

// The next live slot of an enumerator's owner (a dictionary or a set) from
// its index, or null at the end (the index then one past the count).
template <typename K, typename V, typename D> const DictionaryEntryOf<K, V>* NextLiveEntry(D* owner, int32_t version, int32_t& index)
{
    // Compared before the end test, so an enumerator that has finished also raises if its owner
    // changed afterwards.
    if (version != owner->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kDictionaryModified));
    while (index < owner->count)
    {
        // The index is advanced before the slot is tested, so between steps it is one past the
        // slot last returned. The result points into the owner's array, and the callers copy what
        // they need from it at once.
        const DictionaryEntryOf<K, V>& entry = EntriesOf<K, V>(owner)[index++];
        if (entry.hashCode >= 0)
            return &entry;
    }
    // One past the count keeps the end apart from standing on the last item. With 3 live slots the
    // third step leaves index 3, where Current is still valid, and the fourth sets 4. Another step
    // skips the loop and returns null again.
    index = owner->count + 1;
    return nullptr;
}

// Copies the pair into the enumerator, so reading Current later does not go back to the table.
template <typename K, typename V, typename E> bool MoveNextEntry(E* self)
{
    const DictionaryEntryOf<K, V>* entry = NextLiveEntry<K, V>(self->dictionary, self->version, self->index);
    if (entry == nullptr)
    {
        // Cleared at the end so that the enumerator no longer refers to the last key and value.
        self->current = {};
        return false;
    }
    self->current.key = entry->key;
    self->current.value = entry->value;
    return true;
}

// Saves the owner's version at this moment, and steps compare against it. Value initialisation
// leaves current empty until the first step.
template <typename Enumerator, typename D> Enumerator StartDictionaryEnumerator(D* self)
{
    Enumerator enumerator{};
    enumerator.dictionary = self;
    enumerator.version = self->version;
    enumerator.index = 0;
    return enumerator;
}

// The same start as for a dictionary, apart from the owner field, which is called set in this
// enumerator.
template <typename Enumerator, typename D> Enumerator StartSetEnumerator(D* self)
{
    Enumerator enumerator{};
    enumerator.set = self;
    enumerator.version = self->version;
    enumerator.index = 0;
    return enumerator;
}

// Marked noreturn because get_Item goes on to use the index as valid right after the call.
[[noreturn]] void RaiseKeyNotFound()
{
    corelib::Raise("KeyNotFoundException", "The given key was not present in the dictionary.", "System.Collections.Generic");
}
} // namespace

// Dictionary<TKey,TValue> -----------------------------------------------------------

#define CORELIB_DICTIONARY_TYPES                                                                                                           \
    using K = typename TvTypes::TKey;                                                                                                      \
    using V = typename TvTypes::TValue

// Bodies here that look up classes or methods through the TV_ macros begin with TV_METHOD_INIT;
// those that need no lookup just discard method.
TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_ctor_0);
    CORELIB_DICTIONARY_TYPES;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Initialize<K, V>(self, 0, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<TKey, TValue>[]));
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_ctor_Int32);
    CORELIB_DICTIONARY_TYPES;
    // Needed because DictionaryCapacityFor would quietly turn a negative number into 3.
    if (capacity < 0)
        corelib::RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The capacity is a minimum: asking for 10 allocates 15 slots, so ten adds cause no Resize.
    Initialize<K, V>(self, capacity, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<TKey, TValue>[]));
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_ctor_IEqualityComparer_TKey)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_ctor_IEqualityComparer_TKey);
    CORELIB_DICTIONARY_TYPES;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Initialize<K, V>(self, 0, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<TKey, TValue>[]));
    // A null comparer is accepted and means the default hashing and equality, the same as the
    // constructor without arguments. It is set while the table is empty; changing it with entries
    // present would make their saved hashes disagree with new lookups.
    self->comparer = comparer;
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_get_Count)
{
    (void)method;
    return DictionaryCount(self);
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_get_Item)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_get_Item);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    const int32_t index = FindEntry<K, V>(self, key, comparer);
    // Only a missing key ends here; a null key has already raised inside FindEntry.
    if (index < 0)
        RaiseKeyNotFound();
    return EntriesOf<K, V>(self)[index].value;
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_set_Item)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_set_Item);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    // Passing true for overwrite makes this add a missing key or replace an existing key's value
    // without raising.
    Insert<K, V>(self, key, value, true, comparer, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<TKey, TValue>[]));
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_Add)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_Add);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    // Passing false makes a key that is already present raise, and the table stays as it was.
    Insert<K, V>(self, key, value, false, comparer, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<TKey, TValue>[]));
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_TryGetValue)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_TryGetValue);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    const int32_t index = FindEntry<K, V>(self, key, comparer);
    *value = index >= 0 ? EntriesOf<K, V>(self)[index].value : V{};
    // When the key is missing, the caller's variable has been set to null or zero, so this result
    // is what tells a stored default from an absent key.
    return index >= 0;
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_ContainsKey)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_ContainsKey);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    return FindEntry<K, V>(self, key, comparer) >= 0;
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_Remove)
{
    TV_METHOD_INIT(System_Collections_Generic_Dictionary_TKey_TValue_Remove);
    CORELIB_DICTIONARY_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<TKey>));
    // False for an absent key, in which case the version does not move and enumerators stay valid.
    return RemoveKey<K, V>(self, key, comparer);
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_Clear)
{
    (void)method;
    CORELIB_DICTIONARY_TYPES;
    ClearDictionary<K, V>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_Dictionary_TKey_TValue_GetEnumerator)
{
    (void)method;
    // Returns the enumerator by value, so a plain loop over the dictionary allocates no object for
    // it.
    return StartDictionaryEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
}

TV_GENERIC_BODY(
    System_Collections_Generic_Dictionary_TKey_TValue_System_Collections_Generic_IEnumerable_System_Collections_Generic_KeyValuePair_TKey_TValue_GetEnumerator)
{
    TV_METHOD_INIT(
        System_Collections_Generic_Dictionary_TKey_TValue_System_Collections_Generic_IEnumerable_System_Collections_Generic_KeyValuePair_TKey_TValue_GetEnumerator);
    // The interface needs an object, so the same enumerator state is built on the stack and then
    // boxed.
    auto enumerator = StartDictionaryEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.DictionaryEnumerator<TKey, TValue>), &enumerator));
}

TV_GENERIC_INSTANCES(System_Collections_Generic_Dictionary_TKey_TValue);

// DictionaryEnumerator<TKey,TValue> -------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_MoveNext)
{
    (void)method;
    CORELIB_DICTIONARY_TYPES;
    return MoveNextEntry<K, V>(self);
}

// Does no position check: before the first step and after the end it gives an empty pair, unlike
// the IEnumerator form below.
TV_GENERIC_BODY(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_get_Current)
{
    (void)method;
    return self->current;
}

TV_GENERIC_BODY(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_System_Collections_IEnumerator_get_Current);
    // Index 0 means that no step was taken, and count + 1 is the mark NextLiveEntry leaves at the
    // end. An index equal to count is still valid when the last slot is live.
    if (self->index == 0 || self->index == self->dictionary->count + 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("Enumeration has either not started or has already finished."));
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.KeyValuePair<TKey, TValue>), &self->current));
}

// Rewinds to the start without taking a new version, so an enumerator made stale by a change
// cannot be revived this way.
TV_GENERIC_BODY(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_System_Collections_IEnumerator_Reset)
{
    (void)method;
    if (self->version != self->dictionary->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kDictionaryModified));
    self->index = 0;
    self->current = {};
}

TV_GENERIC_BODY(System_Collections_Generic_DictionaryEnumerator_TKey_TValue_Dispose)
{
    (void)method;
    (void)self;
}

TV_GENERIC_INSTANCES(System_Collections_Generic_DictionaryEnumerator_TKey_TValue);

// HashSet<T> ------------------------------------------------------------------------
// The dictionary's table with a value of 0 in every slot.

#define CORELIB_SET_TYPES                                                                                                                  \
    using K = typename TvTypes::T;                                                                                                         \
    using V = int32_t

// The value type V here and the System.Int32 in the slot class must stay in step; Initialize
// compares the two sizes.
TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_ctor_0);
    CORELIB_SET_TYPES;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Initialize<K, V>(self, 0, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<T, System.Int32>[]));
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_ctor_IEqualityComparer_T)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_ctor_IEqualityComparer_T);
    CORELIB_SET_TYPES;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Initialize<K, V>(self, 0, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<T, System.Int32>[]));
    self->comparer = comparer;
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_get_Count)
{
    (void)method;
    return DictionaryCount(self);
}

// Returns false for an item already present instead of raising, and leaves the set and its version
// unchanged.
TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_Add)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_Add);
    CORELIB_SET_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<T>));
    // Tested first because Insert without overwrite raises on a duplicate. A new item is therefore
    // looked up twice, here and again in Insert.
    if (FindEntry<K, V>(self, item, comparer) >= 0)
        return false;
    Insert<K, V>(self, item, 0, false, comparer, TV_GENERIC_CLASS(System.Collections.Generic.DictionarySlot<T, System.Int32>[]));
    return true;
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_Contains)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_Contains);
    CORELIB_SET_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<T>));
    return FindEntry<K, V>(self, item, comparer) >= 0;
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_Remove)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_Remove);
    CORELIB_SET_TYPES;
    const KeyComparer<K> comparer(self->comparer, TV_GENERIC_CLASS(System.Collections.Generic.IEqualityComparer<T>));
    // Shares the removal path with the dictionary, so a removed item's slot is the first to be
    // reused by a later Add.
    return RemoveKey<K, V>(self, item, comparer);
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_Clear)
{
    (void)method;
    CORELIB_SET_TYPES;
    ClearDictionary<K, V>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_GetEnumerator)
{
    (void)method;
    return StartSetEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
}

TV_GENERIC_BODY(System_Collections_Generic_HashSet_T_System_Collections_Generic_IEnumerable_T_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSet_T_System_Collections_Generic_IEnumerable_T_GetEnumerator);
    auto enumerator = StartSetEnumerator<typename TvTypes::M_GetEnumerator::Result>(self);
    return reinterpret_cast<System_Object*>(
        tarvic::vm::Object::Box(TV_GENERIC_CLASS(System.Collections.Generic.HashSetEnumerator<T>), &enumerator));
}

TV_GENERIC_INSTANCES(System_Collections_Generic_HashSet_T);

// HashSetEnumerator<T> --------------------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_HashSetEnumerator_T_MoveNext)
{
    (void)method;
    CORELIB_SET_TYPES;
    const DictionaryEntryOf<K, V>* entry = NextLiveEntry<K, V>(self->set, self->version, self->index);
    // The item is copied out, or reset to null or zero at the end so that the last item is no
    // longer held.
    self->current = entry == nullptr ? K{} : entry->key;
    return entry != nullptr;
}

// Unchecked, as in the dictionary's enumerator: outside the items it returns null or zero.
TV_GENERIC_BODY(System_Collections_Generic_HashSetEnumerator_T_get_Current)
{
    (void)method;
    return self->current;
}

TV_GENERIC_BODY(System_Collections_Generic_HashSetEnumerator_T_System_Collections_IEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_Generic_HashSetEnumerator_T_System_Collections_IEnumerator_get_Current);
    // The same two marks as in the dictionary's enumerator: 0 before the first step, count + 1
    // after the last.
    if (self->index == 0 || self->index == self->set->count + 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("Enumeration has either not started or has already finished."));
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_GENERIC_CLASS(T), &self->current));
}

TV_GENERIC_BODY(System_Collections_Generic_HashSetEnumerator_T_System_Collections_IEnumerator_Reset)
{
    (void)method;
    if (self->version != self->set->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kDictionaryModified));
    // Back to the not started state, so the IEnumerator form of Current raises until the next
    // step.
    self->index = 0;
    self->current = {};
}

TV_GENERIC_BODY(System_Collections_Generic_HashSetEnumerator_T_Dispose)
{
    (void)method;
    (void)self;
}

TV_GENERIC_INSTANCES(System_Collections_Generic_HashSetEnumerator_T);

// KeyValuePair<TKey,TValue> ---------------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_KeyValuePair_TKey_TValue_ctor)
{
    (void)method;
    self->key = key;
    self->value = value;
}

TV_GENERIC_BODY(System_Collections_Generic_KeyValuePair_TKey_TValue_get_Key)
{
    (void)method;
    return self->key;
}

TV_GENERIC_BODY(System_Collections_Generic_KeyValuePair_TKey_TValue_get_Value)
{
    (void)method;
    return self->value;
}

TV_GENERIC_INSTANCES(System_Collections_Generic_KeyValuePair_TKey_TValue);

// EqualityComparer<T> ---------------------------------------------------------------

TV_GENERIC_BODY(System_Collections_Generic_EqualityComparer_T_ctor)
{
    TV_METHOD_INIT(System_Collections_Generic_EqualityComparer_T_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// A new comparer each time: native code keeps no managed reference.
TV_GENERIC_BODY(System_Collections_Generic_EqualityComparer_T_get_Default)
{
    TV_METHOD_INIT(System_Collections_Generic_EqualityComparer_T_get_Default);
    TarvicClass* klass = TV_GENERIC_CLASS(System.Collections.Generic.DefaultEqualityComparer<T>);
    TarvicObject* comparer = tarvic::vm::Object::New(klass);
    // Object's constructor is run directly; the default comparer's own constructor does nothing
    // beyond that call.
    System_Object_ctor(reinterpret_cast<System_Object*>(comparer), TV_METHOD(System.Object::.ctor()));
    return reinterpret_cast<typename TvTypes::M_get_Default::Result>(comparer);
}

TV_GENERIC_INSTANCES(System_Collections_Generic_EqualityComparer_T);

TV_GENERIC_BODY(System_Collections_Generic_DefaultEqualityComparer_T_ctor)
{
    TV_METHOD_INIT(System_Collections_Generic_DefaultEqualityComparer_T_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Uses the same equality as a table without a comparer, so passing this comparer to a dictionary
// or set finds the same matches as passing null.
TV_GENERIC_BODY(System_Collections_Generic_DefaultEqualityComparer_T_Equals)
{
    (void)method;
    (void)self;
    return corelib::ItemEquals(x, y);
}

TV_GENERIC_BODY(System_Collections_Generic_DefaultEqualityComparer_T_GetHashCode)
{
    (void)method;
    (void)self;
    using T = typename TvTypes::T;
    // A reference's hash is returned unmasked and may be negative, while the other branch clears
    // the sign bit. A table masks the comparer's result itself, so both give the same bucket as
    // the built-in path.
    if constexpr (std::is_pointer_v<T>)
        return corelib::ObjectHashCode(reinterpret_cast<System_Object*>(obj));
    else
        return KeyComparer<T>(nullptr, nullptr).Hash(obj);
}

TV_GENERIC_INSTANCES(System_Collections_Generic_DefaultEqualityComparer_T);

#undef CORELIB_DICTIONARY_TYPES

// Stack -----------------------------------------------------------------------------

namespace
{
// Items lie from the bottom of the stack at index 0 to the top at size - 1. Fetch the pointer
// again after Push has grown the array, since growth replaces it.
System_Object** StackItems(System_Collections_Stack* self)
{
    return reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(self->array));
}

int32_t StackCapacity(System_Collections_Stack* self)
{
    return self->array == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(self->array));
}
} // namespace

TV_BODY(System_Collections_Stack_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Stack_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->array = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.objectClass, 10);
}

TV_BODY(System_Collections_Stack_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Stack_ctor_Int32);
    (void)method;
    if (initialCapacity < 0)
        corelib::RaiseArgumentOutOfRange("initialCapacity", "Non-negative number required.");
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Ten is the smallest capacity, which also keeps it above zero: Push grows by doubling, and
    // doubling zero would make no room.
    self->array = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.objectClass, initialCapacity < 10 ? 10 : initialCapacity);
}

TV_BODY(System_Collections_Stack_get_Count)
{
    (void)method;
    return self->size;
}

TV_BODY(System_Collections_Stack_Clear)
{
    (void)method;
    // The slots are nulled so that the array, which is kept for reuse, does not hold the removed
    // objects alive.
    if (self->size > 0)
        std::memset(static_cast<void*>(StackItems(self)), 0, sizeof(System_Object*) * size_t(self->size));
    self->size = 0;
    ++self->version;
}

TV_BODY(System_Collections_Stack_Contains)
{
    (void)method;
    // Searches from the bottom up by ObjectEquals, so an equal object counts as well as the same
    // one.
    for (int32_t i = 0; i < self->size; ++i)
        if (corelib::ObjectEquals(StackItems(self)[i], obj))
            return true;
    return false;
}

// Leaves size and version as they are; an empty stack raises.
TV_BODY(System_Collections_Stack_Peek)
{
    (void)method;
    if (self->size == 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("Stack empty."));
    return StackItems(self)[self->size - 1];
}

TV_BODY(System_Collections_Stack_Pop)
{
    (void)method;
    if (self->size == 0)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException("Stack empty."));
    // The size is lowered first, so it then equals the index of the popped slot, which the next
    // line clears to let the collector free the object once the caller drops it.
    System_Object* top = StackItems(self)[--self->size];
    StackItems(self)[self->size] = nullptr;
    ++self->version;
    return top;
}

TV_BODY(System_Collections_Stack_Push)
{
    (void)method;
    // Size equal to capacity means no slot is left. Capacity doubles, from 10 to 20 to 40, so the
    // copying cost stays small per push on average.
    if (self->size == StackCapacity(self))
    {
        TarvicArray* grown = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.objectClass, StackCapacity(self) * 2);
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(grown), StackItems(self), sizeof(System_Object*) * size_t(self->size));
        // Stored after the items are copied, so a failed allocation leaves the stack unchanged.
        self->array = grown;
    }
    StackItems(self)[self->size++] = obj;
    ++self->version;
}

// Top first, as they would be popped.
TV_BODY(System_Collections_Stack_ToArray)
{
    (void)method;
    TarvicArray* array = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.objectClass, self->size);
    auto** items = reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(array));
    // With items a, b, c pushed in that order, size is 3, so items[0] takes index 2 (c), then b,
    // then a. An empty stack gives an array of length zero.
    for (int32_t i = 0; i < self->size; ++i)
        items[i] = StackItems(self)[self->size - 1 - i];
    return array;
}

// Hashtable: the dictionary templates over object keys and values -------------------

namespace
{
using ObjectKeys = KeyComparer<System_Object*>;

// Looks the key up with Object's hashing and equality and returns null when it is absent. The
// pointer leads into the entry array, so use it before anything changes the table.
template <typename H> const DictionaryEntryOf<System_Object*, System_Object*>* FindInTable(H* self, System_Object* key)
{
    const int32_t found = FindEntry<System_Object*, System_Object*>(self, key, ObjectKeys(nullptr, nullptr));
    return found < 0 ? nullptr : &EntriesOf<System_Object*, System_Object*>(self)[found];
}

// The enumerator's Key, Value and Entry fail before the first step and after the last.
void CheckTableCurrent(const System_Collections_HashtableEnumerator* self)
{
    if (self->index == 0 || self->index == self->table->count + 1)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("Enumeration has either not started or has already finished."));
}
} // namespace

TV_BODY(System_Collections_Hashtable_ctor_0)
{
    TV_METHOD_INIT(System_Collections_Hashtable_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The type arguments must match the object slots of the class passed here, so a Hashtable has
    // the same layout as a dictionary of objects to objects.
    Initialize<System_Object*, System_Object*>(self, 0,
                                               TV_CLASS(System.Collections.Generic.DictionarySlot<System.Object, System.Object>[]));
}

TV_BODY(System_Collections_Hashtable_ctor_Int32)
{
    TV_METHOD_INIT(System_Collections_Hashtable_ctor_Int32);
    (void)method;
    if (capacity < 0)
        corelib::RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    Initialize<System_Object*, System_Object*>(self, capacity,
                                               TV_CLASS(System.Collections.Generic.DictionarySlot<System.Object, System.Object>[]));
}

TV_BODY(System_Collections_Hashtable_get_Count)
{
    (void)method;
    return DictionaryCount(self);
}

TV_BODY(System_Collections_Hashtable_get_Item)
{
    (void)method;
    const DictionaryEntryOf<System_Object*, System_Object*>* entry = FindInTable(self, key);
    // A missing key gives null rather than raising, unlike the dictionary. A key stored with a
    // null value looks the same here; ContainsKey tells them apart.
    return entry == nullptr ? nullptr : entry->value;
}

TV_BODY(System_Collections_Hashtable_set_Item)
{
    TV_METHOD_INIT(System_Collections_Hashtable_set_Item);
    (void)method;
    Insert<System_Object*, System_Object*>(self, key, value, true, ObjectKeys(nullptr, nullptr),
                                           TV_CLASS(System.Collections.Generic.DictionarySlot<System.Object, System.Object>[]));
}

TV_BODY(System_Collections_Hashtable_Add)
{
    TV_METHOD_INIT(System_Collections_Hashtable_Add);
    (void)method;
    // The duplicate is caught here rather than in Insert so that the message can name the key. A
    // null key skips this block and raises in Insert, before any text is made from it.
    if (key != nullptr && FindInTable(self, key) != nullptr)
    {
        const std::u16string_view view = corelib::View(corelib::ObjectToString(key));
        // The exception takes narrow text, so the key's UTF-16 string is converted to UTF-8 first.
        const std::string text =
            tarvic::utils::StringUtils::Utf16ToUtf8(reinterpret_cast<const tarvic::utils::Utf16Char*>(view.data()), int32_t(view.size()));
        const std::string message = "Item has already been added. Key in dictionary: '" + text + "'  Key being added: '" + text + "'";
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("", message.c_str()));
    }
    Insert<System_Object*, System_Object*>(self, key, value, false, ObjectKeys(nullptr, nullptr),
                                           TV_CLASS(System.Collections.Generic.DictionarySlot<System.Object, System.Object>[]));
}

TV_BODY(System_Collections_Hashtable_Clear)
{
    (void)method;
    ClearDictionary<System_Object*, System_Object*>(self);
}

TV_BODY(System_Collections_Hashtable_Contains)
{
    (void)method;
    return FindInTable(self, key) != nullptr;
}

TV_BODY(System_Collections_Hashtable_ContainsKey)
{
    (void)method;
    return FindInTable(self, key) != nullptr;
}

TV_BODY(System_Collections_Hashtable_Remove)
{
    (void)method;
    // Whether the key was found is not reported; removing an absent key does nothing.
    RemoveKey<System_Object*, System_Object*>(self, key, ObjectKeys(nullptr, nullptr));
}

TV_BODY(System_Collections_Hashtable_GetEnumerator)
{
    TV_METHOD_INIT(System_Collections_Hashtable_GetEnumerator);
    (void)method;
    auto* enumerator = reinterpret_cast<System_Collections_HashtableEnumerator*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.HashtableEnumerator)));
    // The constructor is called explicitly on the new object to bind it to this table and its
    // current version.
    System_Collections_HashtableEnumerator_ctor(enumerator, self,
                                                TV_METHOD(System.Collections.HashtableEnumerator::.ctor(System.Collections.Hashtable)));
    return reinterpret_cast<System_Object*>(enumerator);
}

TV_BODY(System_Collections_HashtableEnumerator_ctor)
{
    TV_METHOD_INIT(System_Collections_HashtableEnumerator_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->table = table;
    self->index = 0;
    // Any later insert, removal or clear moves the table's version away from this copy, and the
    // next step then raises.
    self->version = table->version;
}

TV_BODY(System_Collections_HashtableEnumerator_MoveNext)
{
    (void)method;
    const DictionaryEntryOf<System_Object*, System_Object*>* entry =
        NextLiveEntry<System_Object*, System_Object*>(self->table, self->version, self->index);
    // Both fields are copied on each step and nulled at the end. The getters read these copies, so
    // they do not compare versions themselves.
    self->key = entry == nullptr ? nullptr : entry->key;
    self->value = entry == nullptr ? nullptr : entry->value;
    return entry != nullptr;
}

TV_BODY(System_Collections_HashtableEnumerator_get_Key)
{
    (void)method;
    CheckTableCurrent(self);
    return self->key;
}

// A null result is a real stored value, since the check has already ruled out the positions
// outside the items.
TV_BODY(System_Collections_HashtableEnumerator_get_Value)
{
    (void)method;
    CheckTableCurrent(self);
    return self->value;
}

TV_BODY(System_Collections_HashtableEnumerator_get_Entry)
{
    (void)method;
    CheckTableCurrent(self);
    // Built afresh from the copied key and value, and returned by value without boxing.
    return System_Collections_DictionaryEntry{self->key, self->value};
}

// The entry, boxed.
TV_BODY(System_Collections_HashtableEnumerator_get_Current)
{
    TV_METHOD_INIT(System_Collections_HashtableEnumerator_get_Current);
    (void)method;
    CheckTableCurrent(self);
    System_Collections_DictionaryEntry entry{self->key, self->value};
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(System.Collections.DictionaryEntry), &entry));
}

TV_BODY(System_Collections_HashtableEnumerator_Reset)
{
    (void)method;
    // A changed table makes Reset raise as a step would; the saved version is not refreshed.
    if (self->version != self->table->version)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidOperationException(kDictionaryModified));
    self->index = 0;
    // Nulled so that a rewound enumerator does not hold on to the last key and value.
    self->key = nullptr;
    self->value = nullptr;
}

// DictionaryEntry -------------------------------------------------------------------

TV_BODY(System_Collections_DictionaryEntry_ctor)
{
    (void)method;
    self->key = key;
    self->value = value;
}

TV_BODY(System_Collections_DictionaryEntry_get_Key)
{
    (void)method;
    return self->key;
}

TV_BODY(System_Collections_DictionaryEntry_get_Value)
{
    (void)method;
    return self->value;
}
