/*
 * Wraps libplist trees for reading and for building XML. Reading goes from a file to bytes to a
 * parsed tree owned by one PropertyList, and the nodes handed out are plain pointers into that
 * tree. Each node accessor checks the node's kind before it calls the library, and a getter that
 * fails leaves its output untouched. Writing collects values in a dictionary owned by the writer,
 * which takes over every node put into it.
 */
#include "Platform/Foundation/PropertyList.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include <cstdint>
#include <cstring>

#include <plist/plist.h>

PropertyList::~PropertyList()
{
    // Frees the whole tree, so the list must outlive every Node taken from it.
    plist_free(static_cast<plist_t>(m_Root));
}

std::unique_ptr<PropertyList> PropertyList::FromBytes(const void* bytes, size_t size)
{
    // The upper limit has to be checked before the cast below: a size of 2^32 + 10 would otherwise
    // be parsed as 10 bytes.
    if (bytes == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(size), &root);
    // A failed parse is recognised by the root still being null, not by a status code.
    if (root == nullptr)
        return nullptr;
    return std::unique_ptr<PropertyList>(new PropertyList(root));
}

std::unique_ptr<PropertyList> PropertyList::FromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    return FromBytes(bytes.data(), bytes.size());
}

bool PropertyList::Node::IsDictionary() const
{
    return m_Node != nullptr && plist_get_node_type(static_cast<plist_t>(m_Node)) == PLIST_DICT;
}

bool PropertyList::Node::IsArray() const
{
    return m_Node != nullptr && plist_get_node_type(static_cast<plist_t>(m_Node)) == PLIST_ARRAY;
}

PropertyList::Node PropertyList::Node::operator[](const char* key) const
{
    if (!IsDictionary() || key == nullptr)
        return Node();
    // The library gives null for a missing key, and a Node around null is an absent one, so
    // lookups can be chained without a check at each step.
    return Node(plist_dict_get_item(static_cast<plist_t>(m_Node), key));
}

size_t PropertyList::Node::ArraySize() const
{
    return IsArray() ? plist_array_get_size(static_cast<plist_t>(m_Node)) : 0;
}

PropertyList::Node PropertyList::Node::At(size_t index) const
{
    // ArraySize is 0 for a node that is no array, so this one comparison covers both cases. It
    // also keeps the index within the 32 bits it is cast to.
    if (index >= ArraySize())
        return Node();
    return Node(plist_array_get_item(static_cast<plist_t>(m_Node), static_cast<uint32_t>(index)));
}

bool PropertyList::Node::GetInteger(int64_t& out) const
{
    if (m_Node == nullptr || plist_get_node_type(static_cast<plist_t>(m_Node)) != PLIST_UINT)
        return false;
    uint64_t value = 0;
    plist_get_uint_val(static_cast<plist_t>(m_Node), &value);
    // 9223372036854775807 is the largest value accepted; one more would turn negative in the cast.
    if (value > static_cast<uint64_t>(INT64_MAX))
        return false;
    out = static_cast<int64_t>(value);
    return true;
}

bool PropertyList::Node::GetString(std::string& out) const
{
    if (m_Node == nullptr || plist_get_node_type(static_cast<plist_t>(m_Node)) != PLIST_STRING)
        return false;
    // The pointer form: the copying getter asserts (and aborts) on a string
    // that holds a NUL byte, which a binary list can carry. Such a string is
    // no text: refused.
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(static_cast<plist_t>(m_Node), &length);
    if (value == nullptr || std::memchr(value, 0, static_cast<size_t>(length)) != nullptr)
        return false;
    out.assign(value, static_cast<size_t>(length));
    return true;
}

bool PropertyList::Node::GetBool(bool& out) const
{
    if (m_Node == nullptr || plist_get_node_type(static_cast<plist_t>(m_Node)) != PLIST_BOOLEAN)
        return false;
    uint8_t value = 0;
    plist_get_bool_val(static_cast<plist_t>(m_Node), &value);
    out = value != 0;
    return true;
}

PropertyListWriter::PropertyListWriter() : m_Dictionary(plist_new_dict())
{
}

PropertyListWriter::~PropertyListWriter()
{
    plist_free(static_cast<plist_t>(m_Dictionary));
}

void PropertyListWriter::SetString(const char* key, const std::string& value)
{
    // The dictionary takes ownership of the new node and replaces an earlier one under the same
    // key. The value is passed as C text, so it ends at its first NUL byte.
    plist_dict_set_item(static_cast<plist_t>(m_Dictionary), key, plist_new_string(value.c_str()));
}

void PropertyListWriter::SetBool(const char* key, bool value)
{
    plist_dict_set_item(static_cast<plist_t>(m_Dictionary), key, plist_new_bool(value ? 1 : 0));
}

void PropertyListWriter::SetStringArray(const char* key, const std::vector<std::string>& values)
{
    plist_t array = plist_new_array();
    for (const std::string& value : values)
        plist_array_append_item(array, plist_new_string(value.c_str()));
    // From here the dictionary owns the array and its elements, so nothing is freed in this
    // method.
    plist_dict_set_item(static_cast<plist_t>(m_Dictionary), key, array);
}

void PropertyListWriter::SetDictionary(const char* key, const PropertyListWriter& dictionary)
{
    // The copy keeps ownership apart: without it both writers would free the same node. Later
    // changes to the other writer do not show up here.
    plist_dict_set_item(static_cast<plist_t>(m_Dictionary), key, plist_copy(static_cast<plist_t>(dictionary.m_Dictionary)));
}

std::string PropertyListWriter::ToXML() const
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(m_Dictionary), &xml, &length);
    // The text is copied out before the library's buffer is freed; a failed conversion gives an
    // empty string.
    std::string text = xml != nullptr ? std::string(xml, length) : std::string();
    plist_to_xml_free(xml);
    return text;
}
