// Writes the markup entry's seeds: the tags of every kind, quads with their
// attributes, crossed and unclosed spans, values in quotes and outside ASCII,
// each as UTF-16 byte pairs.

#include <string>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedInput RichTextSeed(const std::u16string& text)
{
    SeedInput bytes;
    for (char16_t c : text)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}
} // namespace

KORVA_SEED_WRITER(RichTextSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus seeds;
                             for (const char16_t* text :
                                  {u"<b>bold</b> <I>italic</i>", u"<color=#ff000080>red</color><color='blue'>b</color>",
                                   u"<size=20>x</size><material=1>m</material>",
                                   u"a<quad size=20 x=0.5 y=0 width=0.5 height=0.5 color=red material=2>b", u"<b><i>x</b></i>",
                                   u"<b=x>y</b>", u"<x>", u"<", u"<color=\u0172ed>x</color>", u"</b>", u"<size=99999999999>z</size>"})
                                 seeds.push_back(RichTextSeed(text));
                             return seeds;
                         });
}
