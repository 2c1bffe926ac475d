#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Property lists, XML or binary, read and written through libplist. A read
// list is a tree of nodes; lookups on a node of another kind answer "absent",
// so readers of outside files never trust a shape they did not check.
class PropertyList
{
public:
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    ~PropertyList();

    // Null when the bytes hold no property list (XML or binary); inputs over
    // 4 GiB are refused, since the library counts in 32 bits.
    static std::unique_ptr<PropertyList> FromBytes(const void* bytes, size_t size);
    // Null when the file cannot be read or holds no property list.
    static std::unique_ptr<PropertyList> FromFile(const std::string& path);

    // A non-owning view of one node of the tree.
    class Node
    {
    public:
        Node() = default;
        bool IsPresent() const { return m_Node != nullptr; }
        bool IsDictionary() const;
        bool IsArray() const;
        // The dictionary's entry, absent for a missing key or a node that is no dictionary.
        Node operator[](const char* key) const;
        // The array's element count; 0 for a node that is no array.
        size_t ArraySize() const;
        // The array's element, absent past the end or for a node that is no array.
        Node At(size_t index) const;
        // False when the node is absent or of another kind.
        bool GetString(std::string& out) const;
        bool GetBool(bool& out) const;
        // An integer node's value (unsigned ones above the signed range refused).
        bool GetInteger(int64_t& out) const;

    private:
        friend class PropertyList;
        explicit Node(void* node) : m_Node(node) {}
        void* m_Node = nullptr;
    };

    Node Root() const { return Node(m_Root); }

private:
    explicit PropertyList(void* root) : m_Root(root) {}
    void* m_Root;
};

// The XML text of a dictionary of strings, booleans, string arrays and
// dictionaries, as the platform's tools write it.
class PropertyListWriter
{
public:
    PropertyListWriter();
    ~PropertyListWriter();
    PropertyListWriter(const PropertyListWriter&) = delete;
    PropertyListWriter& operator=(const PropertyListWriter&) = delete;

    void SetString(const char* key, const std::string& value);
    void SetBool(const char* key, bool value);
    void SetStringArray(const char* key, const std::vector<std::string>& values);
    // A copy of the other writer's dictionary under the key.
    void SetDictionary(const char* key, const PropertyListWriter& dictionary);
    std::string ToXML() const;

private:
    void* m_Dictionary;
};
