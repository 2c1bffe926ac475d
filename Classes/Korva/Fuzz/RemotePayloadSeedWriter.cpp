// Writes the remote-payload entry's seed corpus: payloads as the platform's
// tools write property lists (XML and binary), with "aps" in its forms, user
// information of every value kind, and each cut short.

#include <string>
#include <vector>

#include <plist/plist.h>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Takes ownership of root and frees it, so a caller must not use the tree afterwards. One call
// adds two seeds, the XML form and then the binary form.
void Add(SeedCorpus& seeds, plist_t root)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    seeds.emplace_back(xml, xml + length);
    // The library allocated this buffer; the seed already holds its own copy.
    free(xml);
    char* binary = nullptr;
    plist_to_bin(root, &binary, &length);
    seeds.emplace_back(binary, binary + length);
    free(binary);
    plist_free(root);
}

SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    {
        plist_t root = plist_new_dict();
        plist_t aps = plist_new_dict();
        plist_dict_set_item(aps, "alert", plist_new_string("Your turn"));
        plist_dict_set_item(aps, "badge", plist_new_uint(3));
        plist_dict_set_item(aps, "sound", plist_new_string("default"));
        // The dictionary now belongs to root, so freeing root later frees it too.
        plist_dict_set_item(root, "aps", aps);
        Add(seeds, root);
    }
    {
        plist_t root = plist_new_dict();
        plist_t aps = plist_new_dict();
        plist_t alert = plist_new_dict();
        plist_dict_set_item(alert, "body", plist_new_string("Level 8"));
        plist_dict_set_item(alert, "show-view", plist_new_bool(0));
        plist_dict_set_item(aps, "alert", alert);
        // The badge is text here, while the first payload has it as an integer.
        plist_dict_set_item(aps, "badge", plist_new_string("12"));
        plist_dict_set_item(root, "aps", aps);
        plist_t list = plist_new_array();
        plist_array_append_item(list, plist_new_real(1.5));
        // The length is passed because data may hold any byte, including zero.
        plist_array_append_item(list, plist_new_data("\x01\x02", 2));
        plist_array_append_item(list, plist_new_date(10, 0));
        plist_dict_set_item(root, "x", list);
        plist_dict_set_item(root, "flag", plist_new_bool(1));
        Add(seeds, root);
    }
    // Taken before the loop because the loop appends to the same list. Two payloads in two forms
    // make 4 whole seeds, so 4 halves follow and the corpus ends with 8; reading the size inside
    // the loop would never end.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        seeds.emplace_back(seeds[i].begin(), seeds[i].begin() + static_cast<std::ptrdiff_t>(seeds[i].size() / 2));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(RemotePayloadSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
