// Runtime utilities: the region pool, the lock-free stack, the constant reader,
// paths and wildcards, strings and the UTF-8/UTF-16 conversions, and the
// runtime-initialize callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "utils/AtomicStack.h"
#include "utils/BlobReader.h"
#include "utils/Memory.h"
#include "utils/MemoryPool.h"
#include "utils/PathUtils.h"
#include "utils/RuntimeInitializeCallbacks.h"
#include "utils/StringUtils.h"

using tarvic::utils::MemoryPool;
using tarvic::utils::PathUtils;
using tarvic::utils::StringUtils;
using tarvic::utils::Utf16String;

namespace
{
// Ints let the rows list bytes above 0x7F in braces without a narrowing cast on each. Zero bytes
// are kept, since each value is appended and nothing is read as a C string.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    // Two digits, a space and the terminator fill the four characters exactly.
    char part[4];
    for (const char c : bytes)
    {
        // The cast prevents sign extension: where char is signed, 0xC3 would otherwise reach the
        // format as a negative int and print as FFFFFFC3, cut to fit the buffer.
        std::snprintf(part, sizeof(part), "%02X ", static_cast<unsigned char>(c));
        out += part;
    }
    return out;
}
} // namespace

TEST(MemoryPool, FirstRegionFollowsTheInitialSize)
{
    struct Row
    {
        size_t initialSize;
        size_t firstRegion;
    };
    // The rows sit on both sides of each boundary. 12000 rounds up to 12288 and is then raised to
    // the 16384 minimum, while 16385 is one byte over and takes a fifth page, 20480.
    const Row rows[] = {{0, 16384}, {12000, 16384}, {16384, 16384}, {16385, 20480}, {20481, 24576}};
    for (const Row& row : rows)
    {
        MemoryPool pool(row.initialSize);
        ASSERT_EQ(1u, pool.GetRegionCount());
        EXPECT_EQ(row.firstRegion, pool.GetRegionSize(0)) << row.initialSize;
    }
    // The default constructor asks for the default size directly, without the rounding the rows go
    // through.
    MemoryPool defaultPool;
    EXPECT_EQ(16384u, defaultPool.GetRegionSize(0));
}

TEST(MemoryPool, AllocatesEightByteGranulesAndOpensRegionsForLargeRequests)
{
    MemoryPool pool;
    char* first = static_cast<char*>(pool.Malloc(5));
    char* second = static_cast<char*>(pool.Malloc(5));
    // Both requests of 5 bytes are rounded to 8, so the second block starts 8 bytes after the
    // first.
    EXPECT_EQ(8, second - first);
    std::memset(first, 0xAB, 5);

    // The first region has 16384 - 16 = 16368 bytes left, too few for this request, so a second
    // region is opened, sized in whole pages.
    void* large = pool.Malloc(16385);
    ASSERT_NE(nullptr, large);
    ASSERT_EQ(2u, pool.GetRegionCount());
    EXPECT_EQ(20480u, pool.GetRegionSize(1));
    // Fills the request to its last byte, so a region made too small would be overrun here.
    std::memset(large, 0xCD, 16385);

    // The 70 bytes take 72 from the second region, which still has 20480 - 16392 = 4088 free.
    unsigned char* zeroed = static_cast<unsigned char*>(pool.Calloc(10, 7));
    ASSERT_NE(nullptr, zeroed);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 70, [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(nullptr, pool.Calloc(SIZE_MAX / 2, 4));
    // Without the overflow check this size would wrap to 0 when rounded, and the pool would return
    // a valid-looking pointer.
    EXPECT_EQ(nullptr, pool.Malloc(SIZE_MAX - 3));
}

TEST(MemoryCallbacks, AlignedBlocksKeepTheirAlignmentAndContents)
{
    // The runtime's memory comes from the memory manager under "Mono".
    void* plain = tarvic::utils::Memory::Malloc(48);
    ASSERT_NE(nullptr, plain);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::Mono);
    ASSERT_NE(nullptr, allocator);
    // Asks the label's own allocator whether it owns the block, which a non-null pointer alone
    // would not show.
    EXPECT_TRUE(allocator->Contains(plain));
    tarvic::utils::Memory::Free(plain);

    char* block = static_cast<char*>(tarvic::utils::Memory::AlignedMalloc(100, 64));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    // Eight bytes are the seven letters and the terminator, which the string comparison after the
    // reallocation relies on.
    std::memcpy(block, "runtime", 8);
    // Growing from 100 to 5000 bytes invites a move, so both the alignment and the old contents
    // have to survive a possible change of address.
    block = static_cast<char*>(tarvic::utils::Memory::AlignedReAlloc(block, 5000, 64));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    EXPECT_STREQ("runtime", block);
    tarvic::utils::Memory::AlignedFree(block);

    unsigned char* zeroed = static_cast<unsigned char*>(tarvic::utils::Memory::Calloc(16, 16));
    ASSERT_NE(nullptr, zeroed);
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 256, [](unsigned char b) { return b == 0; }));
    tarvic::utils::Memory::Free(zeroed);
    // The product would wrap; the division check refuses it before any allocation.
    EXPECT_EQ(nullptr, tarvic::utils::Memory::Calloc(SIZE_MAX / 8, 16));
}

TEST(AtomicStack, PushesAndPopsFromManyThreadsWithoutLosingRecords)
{
    constexpr int kThreads = 4;
    constexpr int kRecords = 64;
    constexpr int kRounds = 2000;
    // The stack links these 256 nodes by address, so the vector is sized once and must not grow
    // while they are in use.
    std::vector<AtomicNode> nodes(kThreads * kRecords);
    tarvic::utils::AtomicStack stack;
    for (AtomicNode& node : nodes)
        stack.Push(&node);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&stack]()
            {
                AtomicNode* held[kRecords];
                for (int round = 0; round < kRounds; ++round)
                {
                    int count = 0;
                    // Four threads holding at most three nodes each keep no more than 12 of the
                    // 256 out at a time. Popping several before pushing them back lets a node
                    // return to the top while another thread is still working with an older view
                    // of it, the ABA case a lock-free stack must survive.
                    for (; count < 3; ++count)
                    {
                        held[count] = stack.Pop();
                        if (held[count] == nullptr)
                            break;
                    }
                    for (int i = 0; i < count; ++i)
                        stack.Push(held[i]);
                }
            });
    }
    // Every thread pushes back what it holds before it ends, so only after the joins are all nodes
    // due to be on the stack.
    for (std::thread& thread : threads)
        thread.join();

    // The set finds both kinds of damage: a node popped twice fails the insert, and a lost node
    // leaves the set smaller than the vector.
    std::set<AtomicNode*> seen;
    while (AtomicNode* node = stack.Pop())
        EXPECT_TRUE(seen.insert(node).second);
    EXPECT_EQ(nodes.size(), seen.size());

    // The loop above drained the stack, so this node is the only one that Clear has to remove.
    stack.Push(&nodes[0]);
    stack.Clear();
    EXPECT_EQ(nullptr, stack.Pop());
}

TEST(PathUtils, BasenameDirectoryNameAndCombine)
{
    struct Row
    {
        const char* path;
        const char* basename;
        const char* directory;
    };
    // Trailing separators are not stripped: "a/" has an empty basename and the directory "a". The
    // empty path is uneven on purpose of the table, giving "." as basename but an empty directory,
    // and a separator at position 0 keeps the root as "/".
    const Row rows[] = {
        {"", ".", ""}, {"/a/b", "b", "/a"}, {"abc", "abc", "."}, {"/a", "a", "/"}, {"a/", "", "a"}, {"/", "", "/"},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.basename, PathUtils::Basename(row.path)) << row.path;
        EXPECT_EQ(row.directory, PathUtils::DirectoryName(row.path)) << row.path;
    }
    // Combine adds its separator without looking at the ends of its arguments, so a trailing one
    // is doubled.
    EXPECT_EQ("a//b", PathUtils::Combine("a/", "b"));
}

TEST(Wildcards, MatchAndCollapse)
{
    struct Row
    {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "*.*" needs a real dot, so "abc" fails it. "abcbc" against "*bc" exercises the retry: the
    // first "bc" matches at index 1 but leaves text over, so the star absorbs more until "bc"
    // matches again at index 3, where the name ends.
    const Row rows[] = {
        {"abc", "a*", true},
        {"abc", "*c", true},
        {"abc", "a?c", true},
        {"abc", "*", true},
        {"abc", "ab", false},
        {"ab", "a?c", false},
        {"", "*", true},
        {"", "", true},
        {"", "?", false},
        {"abc", "ABC", false},
        {"a.txt", "*.*", true},
        {"abc", "*.*", false},
        {"abcbc", "*bc", true},
        {"abcbd", "*bc", false},
        {"aXbYc", "a*b*c", true},
        {"abc", "abc*", true},
        {"mississippi", "m*iss*ppi", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.matches, tarvic::utils::MatchWildcard(row.name, row.pattern)) << row.name << " ~ " << row.pattern;

    // A pattern that would take exponential time tried suffix by suffix.
    const std::string name(4000, 'a');
    // The name has no "b", so the last star is retried at each remaining position, fewer than 4000
    // times, before the match fails. Earlier stars are never reopened.
    EXPECT_FALSE(tarvic::utils::MatchWildcard(name, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));

    EXPECT_EQ("a*b*", tarvic::utils::CollapseWildcards("a***b**"));
    // The stars are not adjacent, so both stay; merging them would change what the pattern
    // accepts.
    EXPECT_EQ("*?*", tarvic::utils::CollapseWildcards("*?*"));
}

TEST(StringUtils, Utf8ToUtf16RejectsEveryInvalidSequenceWhole)
{
    struct Row
    {
        // A std::string rather than a C string, so that a row can carry a zero byte along with its
        // true length.
        std::string bytes;
        Utf16String expected;
    };
    // One bad byte empties the result even after good text: 41 80 does not yield "A". U+1F600
    // shows the split into a pair: 0x1F600 >> 10 is 0x7D, plus 0xD7C0 gives 0xD83D, and the low
    // ten bits 0x200 with 0xDC00 give 0xDE00.
    const Row rows[] = {
        {Bytes({0xC0, 0x80}), u""},                         // overlong zero
        {Bytes({0xE0, 0x80, 0xAF}), u""},                   // overlong slash
        {Bytes({0xED, 0xA0, 0x80}), u""},                   // encoded surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), u""},             // above U+10FFFF
        {Bytes({0xE2, 0x82}), u""},                         // cut by the end
        {Bytes({0x41, 0x80}), u""},                         // stray continuation
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), u""},       // five-byte form
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), u"\xD83D\xDE00"}, // U+1F600
        {Bytes({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}), u"A\u00E9\u20AC"},
        {Bytes({0xEF, 0xBF, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF}), u"\uFFFF\xDBFF\xDFFF"},
        {std::string("a\0b", 3), Utf16String(u"a\0b", 3)},
        // Runs of eight ASCII bytes around other forms; a fault after them
        // still empties the whole result.
        {"0123456789abcdef\xC3\xA9xyz01234567", u"0123456789abcdef\u00E9xyz01234567"},
        {"0123456789abcdef01234567\xC3", u""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, StringUtils::Utf8ToUtf16(row.bytes.data(), row.bytes.size())) << Hex(row.bytes);
    EXPECT_EQ(u"abc", StringUtils::Utf8ToUtf16("abc"));
}

TEST(StringUtils, Utf16ToUtf8WritesSurrogatesWithoutChecking)
{
    struct Row
    {
        Utf16String units;
        std::string expected;
    };
    // For the pair, 0xD83D * 1024 + 0xDE00 - 56613888 is 128512, which is U+1F600. Unpaired
    // surrogates are written as three bytes, which Utf8ToUtf16 refuses, so such text does not
    // survive a round trip.
    const Row rows[] = {
        {u"\xDC00", Bytes({0xED, 0xB0, 0x80})},             // lone trailing surrogate
        {u"\xD83D\xDE00", Bytes({0xF0, 0x9F, 0x98, 0x80})}, // a pair
        {u"x\xD800", Bytes({0x78, 0xED, 0xA0, 0x80})},      // leading surrogate last
        {u"\u00E9\u20AC", Bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC})},
    };
    // The three overloads find the end differently: by the string's size, by the zero unit, and by
    // the zero unit again because the count is negative. They agree here since no row contains a
    // zero unit.
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.expected, StringUtils::Utf16ToUtf8(row.units)) << Hex(row.expected);
        EXPECT_EQ(row.expected, StringUtils::Utf16ToUtf8(row.units.c_str()));
        EXPECT_EQ(row.expected, StringUtils::Utf16ToUtf8(row.units.c_str(), -1));
    }
    const char16_t withZero[] = {u'a', u'b', 0, u'c'};
    // The count is an upper limit: 4 would include the "c", but the zero unit ends the text first.
    // With 1 the count ends it.
    EXPECT_EQ("ab", StringUtils::Utf16ToUtf8(withZero, 4));
    EXPECT_EQ("a", StringUtils::Utf16ToUtf8(withZero, 1));
    // A leading surrogate cut off by the count is not paired with what follows.
    const char16_t pair[] = {0xD83D, 0xDE00, 0};
    // 0xDE00 still follows in the array, so reading past the count would show up as the four-byte
    // form of the pair.
    EXPECT_EQ(Bytes({0xED, 0xA0, 0xBD}), StringUtils::Utf16ToUtf8(pair, 1));
}

TEST(StringUtils, LowerCaseTablesHoldTheUnicodeOneOneMappings)
{
    // Counting the changed entries over each whole table catches a stray edit that the sample rows
    // below would miss.
    int firstChanged = 0;
    for (unsigned u = 0; u <= 0x24CF; ++u)
        firstChanged += StringUtils::ToLowerUtf16Unit(static_cast<char16_t>(u)) != u ? 1 : 0;
    int secondChanged = 0;
    for (unsigned u = 0xFF21; u <= 0xFFFF; ++u)
        secondChanged += StringUtils::ToLowerUtf16Unit(static_cast<char16_t>(u)) != u ? 1 : 0;
    EXPECT_EQ(647, firstChanged);
    EXPECT_EQ(26, secondChanged);

    struct Row
    {
        char16_t unit;
        char16_t lower;
    };
    // Several rows pin characters that keep themselves although Unicode gives them a lower case,
    // such as the Kelvin sign 0x212A. 0x2C00 lies between the two tables and is returned as it is.
    // Swapping in fuller tables would change which strings compare equal.
    const Row rows[] = {
        {u'A', u'a'},     {u'z', u'z'},     {0x00C0, 0x00E0}, {0x0130, 0x0130}, {0x01A6, 0x01A6}, {0x2126, 0x2126},
        {0x212A, 0x212A}, {0x212B, 0x212B}, {0x10A0, 0x10D0}, {0x10C5, 0x10F5}, {0x01C5, 0x01C5}, {0xFF21, 0xFF41},
        {0xFF3A, 0xFF5A}, {0xFF3B, 0xFF3B}, {0x24B6, 0x24D0}, {0x2C00, 0x2C00}, {0x0391, 0x03B1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.lower, StringUtils::ToLowerUtf16Unit(row.unit)) << std::hex << unsigned(row.unit);
}

TEST(StringUtils, ComparisonsAndCopies)
{
    struct Row
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // For the lone E2, the lead byte announces two more bytes but the terminator stops the
    // decoder, so both sides yield the value 2 and compare equal.
    const Row rows[] = {
        {"STRASSE", "strasse", true},
        {"\xC4\xB0", "i", false}, // U+0130 keeps itself
        {"abc", "ab", false},
        {"", "", true},
        {"", "a", false},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true}, // ETE with accents
        {"\xF0\x9F\x98\x80", "\xE2\x82\xAC", false},      // two units against one
        {"\xE2", "\xE2", true},                           // sequences cut by the terminator
        {"a\xF0\x9F", "A\xF0\x9F", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.equal, StringUtils::CaseInsensitiveEquals(row.a, row.b)) << Hex(row.a) << "/ " << Hex(row.b);

    EXPECT_FALSE(StringUtils::EndsWith("a.*b", ".*"));
    EXPECT_TRUE(StringUtils::EndsWith("x.*", ".*"));
    // The suffix is longer than the text; the length test must come first, or the subtraction of
    // sizes would wrap.
    EXPECT_FALSE(StringUtils::EndsWith("*", ".*"));
    EXPECT_TRUE(StringUtils::Equals("abc", "abc"));
    EXPECT_FALSE(StringUtils::Equals("abc", "abcd"));

    EXPECT_EQ(nullptr, StringUtils::StringDuplicate(nullptr));
    char* copy = StringUtils::StringDuplicate("copy me");
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("copy me", copy);
    // The duplicates come from Memory::Malloc, so they go back through Memory::Free and not
    // through delete or the C library's free.
    tarvic::utils::Memory::Free(copy);
    const char16_t units[] = u"hi";
    // The length leaves out the terminator, yet length + 1 units are copied, so the source must
    // have a readable unit after the text. Here that is the literal's zero, checked as
    // unitCopy[2].
    char16_t* unitCopy = StringUtils::StringDuplicateUtf16(units, 2);
    ASSERT_NE(nullptr, unitCopy);
    EXPECT_EQ(0, unitCopy[2]);
    EXPECT_EQ(u'h', unitCopy[0]);
    tarvic::utils::Memory::Free(unitCopy);

    EXPECT_EQ("7-x", StringUtils::Printf("%d-%s", 7, "x"));
    // PrintfV measures the output before sizing the string, so long text must come back uncut.
    EXPECT_EQ(std::string(3000, 'q'), StringUtils::Printf("%s", std::string(3000, 'q').c_str()));
}

namespace
{
// Stands in for the runtime's string object. Its address travels as a TarvicString pointer and is
// cast back before use, so nothing may read it as a real TarvicString.
struct FakeString
{
    std::string text;
};
// Owns the objects made by the factory until the test deletes them.
std::vector<FakeString*> s_FakeStrings;

TarvicString* MakeFakeString(const char* utf8, uint32_t byteCount)
{
    // The text is taken by its count because the blob holds no terminator after it.
    s_FakeStrings.push_back(new FakeString{std::string(utf8, byteCount)});
    return reinterpret_cast<TarvicString*>(s_FakeStrings.back());
}
} // namespace

TEST(BlobReader, ReadsConstantsByElementType)
{
    tarvic::utils::SetBlobStringFactory(&MakeFakeString);
    const unsigned char number[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Row
    {
        int elementType;
        size_t bytes;
    };
    // Each row pairs an element type with the number of bytes its constant occupies.
    const Row rows[] = {{2, 1}, {4, 1}, {5, 1}, {3, 2}, {6, 2}, {7, 2}, {8, 4}, {9, 4}, {12, 4}, {10, 8}, {11, 8}, {13, 8}};
    for (const Row& row : rows)
    {
        unsigned char out[8];
        // The 0xEE fill makes a write past the value visible: the byte just after it must still be
        // 0xEE. Eight-byte values fill the buffer, so they have no such byte to check.
        std::memset(out, 0xEE, sizeof(out));
        ASSERT_EQ(0, tarvic::utils::ReadBlobConstant(row.elementType, reinterpret_cast<const char*>(number), out));
        EXPECT_EQ(0, std::memcmp(out, number, row.bytes)) << row.elementType;
        if (row.bytes < 8)
        {
            EXPECT_EQ(0xEE, out[row.bytes]) << row.elementType;
        }
    }

    void* reference = &s_FakeStrings;
    for (const int type : {18, 21, 28, 29})
    {
        ASSERT_EQ(0, tarvic::utils::ReadBlobConstant(type, reinterpret_cast<const char*>(number), &reference));
        EXPECT_EQ(nullptr, reference);
    }

    // Starts as a non-null address, so the null seen after the call must have been written by it.
    TarvicString* string = reinterpret_cast<TarvicString*>(&s_FakeStrings);
    EXPECT_EQ(0, tarvic::utils::ReadBlobConstant(14, nullptr, &string));
    EXPECT_EQ(nullptr, string);
    // Absent data gives a null string, while a stored length of zero gives a real, empty one.
    const char empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(0, tarvic::utils::ReadBlobConstant(14, empty, &string));
    ASSERT_NE(nullptr, string);
    EXPECT_EQ("", reinterpret_cast<FakeString*>(string)->text);
    // Four length bytes, lowest first, then the text. The array ends right after "c", so the
    // reader has to rely on the length.
    const char text[7] = {3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(0, tarvic::utils::ReadBlobConstant(14, text, &string));
    EXPECT_EQ("abc", reinterpret_cast<FakeString*>(string)->text);

    // An unsupported type must report -1 and leave the output alone, which the nines make visible.
    unsigned char untouched[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(-1, tarvic::utils::ReadBlobConstant(17, reinterpret_cast<const char*>(number), untouched));
    EXPECT_EQ(9, untouched[0]);

    // Without a factory the same text that was read above fails with -1. The reset also stops
    // later reads from reaching MakeFakeString.
    tarvic::utils::SetBlobStringFactory(nullptr);
    EXPECT_EQ(-1, tarvic::utils::ReadBlobConstant(14, text, &string));
    for (FakeString* fake : s_FakeStrings)
        delete fake;
    s_FakeStrings.clear();
}

namespace
{
std::vector<tarvic::utils::RuntimeInitializeCallback> s_CallOrder;
// Each callback records its own address, so the test can compare both the number and the order of
// calls.
void FirstCallback()
{
    s_CallOrder.push_back(&FirstCallback);
}
void SecondCallback()
{
    s_CallOrder.push_back(&SecondCallback);
}
// Registered by static objects, as the generated code does; the first one twice.
const tarvic::utils::RegisterRuntimeInitializeCallback s_RegisterSecond(&SecondCallback);
// Registered after SecondCallback, so registration order alone does not decide the result. The
// repeat below finds the address already in the set and adds nothing.
const tarvic::utils::RegisterRuntimeInitializeCallback s_RegisterFirst(&FirstCallback);
const tarvic::utils::RegisterRuntimeInitializeCallback s_RegisterFirstAgain(&FirstCallback);
} // namespace

TEST(RuntimeInitializeCallbacks, RunOnceEachInTheOrderOfTheSet)
{
    s_CallOrder.clear();
    tarvic::utils::ExecuteRuntimeInitializeCallbacks();
    // The call runs everything registered in the process, so another registration linked into this
    // binary would break this count.
    ASSERT_EQ(2u, s_CallOrder.size());
    std::vector<tarvic::utils::RuntimeInitializeCallback> expected = {&FirstCallback, &SecondCallback};
    // Function addresses are settled at link or load time, so the expected order is computed here
    // with the same std::less the set uses, which gives a total order where a plain pointer
    // comparison need not.
    std::sort(expected.begin(), expected.end(), std::less<tarvic::utils::RuntimeInitializeCallback>());
    EXPECT_EQ(expected, s_CallOrder);
}
