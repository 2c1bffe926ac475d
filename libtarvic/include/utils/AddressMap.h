#pragma once

// Dense hash maps keyed by an address, hashed as the address value itself and
// compared by identity: the caches from objects or native interfaces to what
// the runtime keeps for them. Null is the empty key and all bits set the
// deleted one, so neither may be stored.

#include <cstdint>

#include <sparsehash/dense_hash_map>

namespace tarvic::utils
{
struct AddressHash
{
    template <typename T> size_t operator()(const T* address) const { return reinterpret_cast<uintptr_t>(address); }
};

template <typename Key, typename Value> using AddressMap = google::dense_hash_map<Key*, Value, AddressHash>;

// A map made ready for use; it lives in system memory, which the collector
// does not scan, so the addresses it holds keep nothing alive.
template <typename Key, typename Value> AddressMap<Key, Value>* NewAddressMap()
{
    auto* map = new AddressMap<Key, Value>();
    map->set_empty_key(nullptr);
    map->set_deleted_key(reinterpret_cast<Key*>(~uintptr_t(0)));
    return map;
}
} // namespace tarvic::utils
