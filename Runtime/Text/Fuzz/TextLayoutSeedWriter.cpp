// Writes the layout entry's seeds: settings records (wrapping, snapping,
// alignments, tab sizes, best fit, overflows, anchors) each with one of the
// game's texts or a markup row, the text as UTF-16 byte pairs.

#include <string>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
struct LayoutSeedSettings
{
    uint8_t flags, alignment, tab, fontSize, style;
    uint16_t maxWidth;
    uint8_t maxHeight, maxHeightHigh, scale, lineSpacing, r, g, b, minSize, maxSize;
};

SeedInput LayoutSeed(const LayoutSeedSettings& s, const std::u16string& text)
{
    SeedInput bytes = {s.flags,
                       s.alignment,
                       s.tab,
                       s.fontSize,
                       s.style,
                       static_cast<uint8_t>(s.maxWidth & 0xFF),
                       static_cast<uint8_t>(s.maxWidth >> 8),
                       s.maxHeight,
                       s.maxHeightHigh,
                       s.scale,
                       s.lineSpacing,
                       s.r,
                       s.g,
                       s.b,
                       s.minSize,
                       s.maxSize};
    for (char16_t c : text)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}
} // namespace

KORVA_SEED_WRITER(TextLayoutSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const LayoutSeedSettings records[] = {
                                 // Plain, unbounded, the font's size.
                                 {0, 0, 4, 0, 0, 0, 255, 0, 0, 64, 255, 255, 255, 0, 0},
                                 // Rich text, snapped, centred, wrapping at 100 pixels, glyph scale 2.
                                 {1 | 2, 1, 4, 32, 0, 400, 255, 0, 1, 64, 255, 0, 0, 10, 40},
                                 // Right, tab 0, a height limit that cuts, overflowing lines kept,
                                 // best fit with both overflows.
                                 {4 | 16 | 32 | 64, 2, 0, 64, 1, 120, 120, 0, 0, 80, 0, 255, 0, 10, 40},
                                 // Glyph bounds, measured, best fit from 10 to 40, anchor 7.
                                 {8 | 16 | 128, 7, 8, 20, 2, 400, 120, 0, 2, 48, 0, 0, 255, 10, 40},
                             };
                             const char16_t* texts[] = {
                                 u"Level 12",
                                 u"\u65e5\u672c\u8a9e",
                                 u"\ud55c\uad6d\uc5b4",
                                 u"\u0420\u0443\u0441\u0441\u043a\u0438\u0439",
                                 u"One tap.",
                                 u"Level complete!\nTap to go on",
                                 u"a\tb\tc  \nWWW www",
                                 u"<b>bold</b> <i>italic</i> <size=40>big</size> <color=#ff000080>red</color>",
                                 u"a<quad size=20 x=0.5 y=0 width=0.5 height=0.5 material=2>b<material=9>c</material>",
                                 u""};
                             SeedCorpus seeds;
                             for (size_t r = 0; r < std::size(records); ++r)
                                 for (const char16_t* text : texts)
                                     seeds.push_back(LayoutSeed(records[r], text));
                             return seeds;
                         });
}
