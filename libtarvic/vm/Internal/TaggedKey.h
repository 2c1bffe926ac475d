#pragma once

// Keys of the runtime's dense hash maps carry a marker (normal, empty,
// deleted), so the map's empty and deleted keys never collide with a real
// key whatever the key's own values: only two normal keys are compared by
// value, and the hash is the key's own.

#include <cstddef>
#include <cstdint>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

namespace tarvic::vm
{
enum class KeyMarker : uint8_t
{
    Normal,
    Empty,
    Deleted,
};

template <typename T> struct TaggedKey
{
    KeyMarker marker = KeyMarker::Normal;
    T value{};

    static TaggedKey Of(const T& value) { return TaggedKey{KeyMarker::Normal, value}; }
    static TaggedKey EmptyKey() { return TaggedKey{KeyMarker::Empty, T{}}; }
    static TaggedKey DeletedKey() { return TaggedKey{KeyMarker::Deleted, T{}}; }
};

template <typename T, typename Hash> struct TaggedKeyHash
{
    size_t operator()(const TaggedKey<T>& key) const
    {
        return key.marker == KeyMarker::Normal ? size_t(Hash()(key.value)) : size_t(key.marker);
    }
};

template <typename T, typename Equal> struct TaggedKeyEqual
{
    bool operator()(const TaggedKey<T>& a, const TaggedKey<T>& b) const
    {
        if (a.marker != b.marker)
            return false;
        return a.marker != KeyMarker::Normal || Equal()(a.value, b.value);
    }
};

template <typename T, typename V, typename Hash, typename Equal>
using TaggedDenseMap = google::dense_hash_map<TaggedKey<T>, V, TaggedKeyHash<T, Hash>, TaggedKeyEqual<T, Equal>>;

template <typename T, typename Hash, typename Equal>
using TaggedDenseSet = google::dense_hash_set<TaggedKey<T>, TaggedKeyHash<T, Hash>, TaggedKeyEqual<T, Equal>>;

// Sets the two marker keys a dense map or set needs before its first use.
template <typename Container> void PrepareTaggedContainer(Container& container)
{
    using Key = typename Container::key_type;
    container.set_empty_key(Key::EmptyKey());
    container.set_deleted_key(Key::DeletedKey());
}
} // namespace tarvic::vm
