/*
 * Compiles a UTF-16 pattern to a flat int32 program and runs that program over an input to find or
 * replace matches. Compile sends the pattern through Parser, which builds a tree of nodes linked
 * by index, then through Emitter, which measures the tree, lays out its instructions and appends
 * the classes in use. Search and Replace give the program to a Machine, which carries a
 * priority-ordered list of threads from one input position to the next. The shared state is the
 * category function, which SetCategories installs and the class tests read.
 */
#include "RegexEngine.h"

// The program: word 0 is the instruction count N, instruction i takes words
// 1 + 3i to 3 + 3i (operation, a, b), and the classes follow at 1 + 3N, each
// as its flags, its range count and the ranges' first and last code units.

#include <algorithm>
#include <atomic>
#include <utility>

namespace corelib::regex
{
namespace
{
// Branch targets are instruction indexes, while kOpClass holds a word index into the whole
// program. Char, any and class consume one code unit; split, jump, begin and end are resolved in
// Machine::AddThread without consuming any.
enum Operation : int32_t
{
    kOpMatch = 0,
    kOpChar = 1,  // a: the code unit
    kOpAny = 2,   // anything but '\n'
    kOpClass = 3, // a: the class's first word
    kOpSplit = 4, // a: the preferred branch, b: the other
    kOpJump = 5,  // a: the target
    kOpBegin = 6, // the input's start
    kOpEnd = 7,   // the input's end, or just before a final '\n'
};

enum ClassFlag : int32_t
{
    kClassNegated = 1,
    kClassDigit = 2,
    kClassNotDigit = 4,
    kClassWord = 8,
    kClassNotWord = 16,
    kClassSpace = 32,
    kClassNotSpace = 64,
};

// Bounds group nesting, and with it the recursion of the parser and of Size and Emit over the
// finished tree.
constexpr int32_t kMaxDepth = 100;

std::atomic<CategoryOf> s_Categories{nullptr};

uint8_t CategoryOfUnit(char16_t c)
{
    // The acquire load pairs with the release store in SetCategories, so a thread that sees the
    // function also sees what was written before it was installed.
    if (const CategoryOf categories = s_Categories.load(std::memory_order_acquire))
        return categories(c);
    // Without the tables: ASCII alone (letters 1 and 0, digits 8, space 11,
    // underscore 18, controls 14).
    if (c >= 'a' && c <= 'z')
        return 1;
    if (c >= 'A' && c <= 'Z')
        return 0;
    if (c >= '0' && c <= '9')
        return 8;
    if (c == ' ')
        return 11;
    if (c == '_')
        return 18;
    // 24 covers the remaining units, ASCII or not. It lies outside the values that IsDigit, IsWord
    // and IsSpace accept, so U+00E9 is no word character until the tables are set.
    return c < 0x20 ? 14 : 24;
}

bool IsDigit(char16_t c)
{
    return CategoryOfUnit(c) == 8;
}

bool IsWord(char16_t c)
{
    const uint8_t category = CategoryOfUnit(c);
    return category <= 5 || category == 8 || category == 18;
}

bool IsSpace(char16_t c)
{
    // Tab to carriage return and U+0085 are control characters, so the category test below would
    // miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const uint8_t category = CategoryOfUnit(c);
    return category >= 11 && category <= 13;
}

// A class as parsed: the union of its ranges and of the escapes in its flags, inverted as a whole
// when kClassNegated is set. [^\d_] has flags 1 + 2 = 3 and one range from '_' to '_'.
struct ClassSet
{
    int32_t flags = 0;
    std::vector<std::pair<char16_t, char16_t>> ranges;
};

// The kind decides which fields count: unit for kChar, classIndex for kClass, min and max for
// kRepeat, children for the last three kinds. Children are added before their parent, so a child's
// index is always the lower one and the tree has no cycles.
struct Node
{
    enum Kind
    {
        kEmpty,
        kChar,
        kAny,
        kClass,
        kBegin,
        kEnd,
        kConcat,
        kAlternation,
        kRepeat,
    } kind = kEmpty;
    char16_t unit = 0;
    int32_t classIndex = 0;
    int32_t min = 0;
    int32_t max = 0; // -1: no upper bound
    std::vector<int32_t> children;
};

struct ParseFailure
{
    size_t offset;
    const char* reason;
};

// Recursive descent with m_At as the single cursor: Alternation calls Concatenation, which calls
// Atom, which calls Alternation again for a group. Each returns the index of a node, since
// pointers into the vector would break when it grows.
class Parser
{
public:
    explicit Parser(std::u16string_view pattern) : m_Pattern(pattern) {}

    int32_t ParseAll()
    {
        // Alternation stops only at the end or at a ')', as it consumes each '|' itself, so
        // leftover text means a ')' that no group opened.
        const int32_t root = Alternation(0);
        if (m_At < m_Pattern.size())
            throw ParseFailure{m_At, "Too many )'s."};
        return root;
    }

    std::vector<Node> nodes;
    std::vector<ClassSet> classes;

private:
    bool AtEnd() const { return m_At >= m_Pattern.size(); }
    char16_t Peek() const { return m_Pattern[m_At]; }

    int32_t Add(Node node)
    {
        nodes.push_back(std::move(node));
        return int32_t(nodes.size() - 1);
    }

    int32_t AddClass(ClassSet set)
    {
        classes.push_back(std::move(set));
        Node node;
        node.kind = Node::kClass;
        node.classIndex = int32_t(classes.size() - 1);
        return Add(std::move(node));
    }

    int32_t Alternation(int32_t depth)
    {
        Node alternation;
        alternation.kind = Node::kAlternation;
        alternation.children.push_back(Concatenation(depth));
        while (!AtEnd() && Peek() == u'|')
        {
            ++m_At;
            alternation.children.push_back(Concatenation(depth));
        }
        if (alternation.children.size() == 1)
            return alternation.children[0];
        return Add(std::move(alternation));
    }

    // Parses atoms with their quantifiers up to '|', ')' or the end. No atoms at all, as in () or
    // the right side of a|, give a kEmpty node, which matches without consuming input.
    int32_t Concatenation(int32_t depth)
    {
        Node concatenation;
        concatenation.kind = Node::kConcat;
        while (!AtEnd() && Peek() != u'|' && Peek() != u')')
        {
            const size_t atomAt = m_At;
            int32_t atom = Atom(depth);
            bool quantified = false;
            // Goes round again after a quantifier to catch another one: in a** the first pass
            // wraps 'a' in a kRepeat and the second throws. A '{' that opens no quantifier ends
            // the loop and becomes the next atom.
            while (!AtEnd())
            {
                const size_t quantifierAt = m_At;
                int32_t min = 0;
                int32_t max = 0;
                if (!Quantifier(&min, &max))
                    break;
                if (quantified)
                    throw ParseFailure{quantifierAt, "Nested quantifier."};
                if (!AtEnd() && Peek() == u'?')
                    throw ParseFailure{m_At, "Lazy quantifiers are not supported."};
                Node repeat;
                repeat.kind = Node::kRepeat;
                repeat.min = min;
                repeat.max = max;
                repeat.children.push_back(atom);
                atom = Add(std::move(repeat));
                quantified = true;
            }
            (void)atomAt;
            concatenation.children.push_back(atom);
        }
        if (concatenation.children.size() == 1)
            return concatenation.children[0];
        if (concatenation.children.empty())
            return Add(Node{});
        return Add(std::move(concatenation));
    }

    // A quantifier at the position, consumed; `{` that does not open one is
    // left as a literal.
    bool Quantifier(int32_t* min, int32_t* max)
    {
        // m_At and the outputs change only on success, so after a false return the '{' can be read
        // again as a literal.
        const char16_t c = Peek();
        if (c == u'*' || c == u'+' || c == u'?')
        {
            ++m_At;
            *min = c == u'+' ? 1 : 0;
            *max = c == u'?' ? 1 : -1;
            return true;
        }
        if (c != u'{')
            return false;
        // Reads ahead with a separate cursor. {3} gives 3 and 3, {2,} gives 2 and -1, {2,5} gives
        // 2 and 5, while {,5} and {2,x} are not quantifiers and return false.
        size_t at = m_At + 1;
        int64_t low = 0;
        int64_t high = 0;
        if (!Number(&at, &low))
            return false;
        high = low;
        if (at < m_Pattern.size() && m_Pattern[at] == u',')
        {
            ++at;
            high = -1;
            if (at < m_Pattern.size() && m_Pattern[at] != u'}' && !Number(&at, &high))
                return false;
        }
        if (at >= m_Pattern.size() || m_Pattern[at] != u'}')
            return false;
        if (high != -1 && low > high)
            throw ParseFailure{m_At, "Illegal {x,y} with x > y."};
        if (low > kMaxRepeat || high > kMaxRepeat)
            throw ParseFailure{m_At, "Counts above 1000 are not supported."};
        m_At = at + 1;
        *min = int32_t(low);
        *max = int32_t(high);
        return true;
    }

    // Moves *at past the decimal digits; false when there are none. The value is held at 2^40 at
    // most, so a long run of digits cannot overflow and still exceeds kMaxRepeat.
    bool Number(size_t* at, int64_t* value) const
    {
        const size_t start = *at;
        *value = 0;
        while (*at < m_Pattern.size() && m_Pattern[*at] >= u'0' && m_Pattern[*at] <= u'9')
        {
            *value = std::min<int64_t>(*value * 10 + (m_Pattern[*at] - u'0'), int64_t(1) << 40);
            ++*at;
        }
        return *at > start;
    }

    int32_t Atom(int32_t depth)
    {
        const size_t start = m_At;
        const char16_t c = Peek();
        switch (c)
        {
        case u'(':
        {
            // depth is the number of groups already open, so the hundredth nested group passes and
            // the next one throws.
            if (depth >= kMaxDepth)
                throw ParseFailure{start, "Groups nested deeper than 100 are not supported."};
            ++m_At;
            if (!AtEnd() && Peek() == u'?')
            {
                if (m_At + 1 < m_Pattern.size() && m_Pattern[m_At + 1] == u':')
                    m_At += 2;
                else
                    throw ParseFailure{start, "Unrecognized grouping construct."};
            }
            const int32_t inner = Alternation(depth + 1);
            if (AtEnd())
                throw ParseFailure{start, "Not enough )'s."};
            ++m_At;
            return inner;
        }
        case u'[':
            return SetAtom();
        case u'.':
            ++m_At;
            return Add(Bare(Node::kAny));
        case u'^':
            ++m_At;
            return Add(Bare(Node::kBegin));
        case u'$':
            ++m_At;
            return Add(Bare(Node::kEnd));
        case u'*':
        case u'+':
        case u'?':
            throw ParseFailure{start, "Quantifier {x,y} following nothing."};
        case u'{':
        {
            int32_t min = 0;
            int32_t max = 0;
            // Concatenation takes the quantifiers that follow an atom, so one found here has
            // nothing to repeat: {2} throws, while {x} starts with a literal '{'.
            if (Quantifier(&min, &max))
                throw ParseFailure{start, "Quantifier {x,y} following nothing."};
            ++m_At;
            return Literal(c);
        }
        case u'\\':
            return EscapeAtom();
        default:
            ++m_At;
            return Literal(c);
        }
    }

    static Node Bare(Node::Kind kind)
    {
        Node node;
        node.kind = kind;
        return node;
    }

    int32_t Literal(char16_t c)
    {
        Node node;
        node.kind = Node::kChar;
        node.unit = c;
        return Add(std::move(node));
    }

    // The class flag of \d \D \w \W \s \S; 0 for another letter.
    static int32_t ClassEscape(char16_t c)
    {
        switch (c)
        {
        case u'd':
            return kClassDigit;
        case u'D':
            return kClassNotDigit;
        case u'w':
            return kClassWord;
        case u'W':
            return kClassNotWord;
        case u's':
            return kClassSpace;
        case u'S':
            return kClassNotSpace;
        default:
            return 0;
        }
    }

    // The code unit of a character escape after the backslash; `inClass`
    // admits \b as backspace.
    char16_t CharEscape(size_t start, bool inClass)
    {
        const char16_t c = Peek();
        ++m_At;
        switch (c)
        {
        case u't':
            return u'\t';
        case u'n':
            return u'\n';
        case u'r':
            return u'\r';
        case u'f':
            return u'\f';
        case u'v':
            return u'\v';
        case u'e':
            return u'\x1B';
        case u'a':
            return u'\a';
        case u'x':
            return Hex(start, 2);
        case u'u':
            return Hex(start, 4);
        case u'b':
            if (inClass)
                return u'\b';
            break;
        default:
            // Punctuation and non-ASCII units stand for themselves, as in \. or \[. Unknown
            // letters, digits and the underscore throw, so \1 and \p are refused rather than taken
            // literally.
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
                return c;
            break;
        }
        throw ParseFailure{start, "Unrecognized escape sequence."};
    }

    // Reads exactly `digits` hex digits: \x41 gives 4 * 16 + 1 = 65, 'A'. Four digits reach 0xFFFF
    // at most, so the cast loses nothing. `start` only serves as the offset of a failure.
    char16_t Hex(size_t start, int digits)
    {
        uint32_t value = 0;
        for (int i = 0; i < digits; ++i)
        {
            if (AtEnd())
                throw ParseFailure{start, "Insufficient hex digits."};
            const char16_t c = Peek();
            int digit = -1;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            if (digit < 0)
                throw ParseFailure{start, "Insufficient hex digits."};
            value = value * 16 + uint32_t(digit);
            ++m_At;
        }
        return char16_t(value);
    }

    int32_t EscapeAtom()
    {
        const size_t start = m_At;
        ++m_At;
        if (AtEnd())
            throw ParseFailure{start, "Illegal \\ at end of pattern."};
        if (const int32_t flag = ClassEscape(Peek()))
        {
            ++m_At;
            ClassSet set;
            set.flags = flag;
            return AddClass(std::move(set));
        }
        return Literal(CharEscape(start, false));
    }

    int32_t SetAtom()
    {
        const size_t start = m_At;
        ++m_At;
        ClassSet set;
        if (!AtEnd() && Peek() == u'^')
        {
            set.flags |= kClassNegated;
            ++m_At;
        }
        bool first = true;
        for (;;)
        {
            if (AtEnd())
                throw ParseFailure{start, "Unterminated [] set."};
            // A ']' in first place is a member, not the end, so []a] holds ']' and 'a'. A leading
            // '^' does not use up that place.
            if (Peek() == u']' && !first)
            {
                ++m_At;
                break;
            }
            first = false;
            const size_t itemAt = m_At;
            char16_t low = 0;
            // A class escape has gone into the flags and cannot start a range, so in [\d-x] the
            // '-' is then read as a member of its own.
            if (!SetItem(&set, &low))
                continue;
            // Before the closing ']' a '-' is a literal, so [a-] holds 'a' and '-'.
            if (m_At + 1 < m_Pattern.size() && Peek() == u'-' && m_Pattern[m_At + 1] != u']')
            {
                ++m_At;
                if (Peek() == u'[')
                    throw ParseFailure{m_At, "Class subtraction is not supported."};
                char16_t high = 0;
                if (!SetItem(&set, &high))
                    throw ParseFailure{itemAt, "A subtraction must be the last element in a character class."};
                if (high < low)
                    throw ParseFailure{itemAt, "[x-y] range in reverse order."};
                set.ranges.emplace_back(low, high);
            }
            else
                set.ranges.emplace_back(low, low);
        }
        return AddClass(std::move(set));
    }

    // One element of a set: a code unit (true) or a class escape added to
    // the set's flags (false).
    bool SetItem(ClassSet* set, char16_t* unit)
    {
        const size_t start = m_At;
        const char16_t c = Peek();
        ++m_At;
        if (c != u'\\')
        {
            *unit = c;
            return true;
        }
        if (AtEnd())
            throw ParseFailure{start, "Unterminated [] set."};
        if (const int32_t flag = ClassEscape(Peek()))
        {
            ++m_At;
            set->flags |= flag;
            return false;
        }
        *unit = CharEscape(start, true);
        return true;
    }

    std::u16string_view m_Pattern;
    size_t m_At = 0;
};

// Turns the tree into a program. Size has to be checked before Emit, which has no limit of its
// own, and Finish comes last. The parser's vectors are held by reference, so the parser must stay
// alive meanwhile.
class Emitter
{
public:
    Emitter(const std::vector<Node>& nodes, const std::vector<ClassSet>& classes) : m_Nodes(nodes), m_Classes(classes) {}

    // The instructions the node takes, saturated just above the limit.
    size_t Size(int32_t index) const
    {
        const Node& node = m_Nodes[size_t(index)];
        constexpr size_t kOver = kMaxInstructions + 1;
        switch (node.kind)
        {
        case Node::kEmpty:
            return 0;
        case Node::kConcat:
        case Node::kAlternation:
        {
            // Each branch but the last costs a split and a jump: a|b|c takes 3 + 2 * 2 = 7
            // instructions.
            size_t total = node.kind == Node::kAlternation ? 2 * (node.children.size() - 1) : 0;
            for (const int32_t child : node.children)
                total = std::min(kOver, total + Size(child));
            return total;
        }
        case Node::kRepeat:
        {
            const size_t inner = Size(node.children[0]);
            // The mandatory copies, then one looped copy or one per optional round. a{2,4} takes 4
            // copies and 2 splits, 6 in all; a{2,} takes 3 copies, a split and a jump, 5 in all.
            // inner is at most kOver and copies at most 1001, so the product cannot overflow.
            const size_t copies = size_t(node.min) + (node.max == -1 ? 1 : size_t(node.max - node.min));
            const size_t extra = node.max == -1 ? 2 : size_t(node.max - node.min);
            return std::min(kOver, inner * copies + extra);
        }
        default:
            return 1;
        }
    }

    void Emit(int32_t index)
    {
        const Node& node = m_Nodes[size_t(index)];
        switch (node.kind)
        {
        case Node::kEmpty:
            return;
        case Node::kChar:
            Put(kOpChar, node.unit, 0);
            return;
        case Node::kAny:
            Put(kOpAny, 0, 0);
            return;
        case Node::kClass:
            // The class's word index is unknown until all instructions are placed, so operand a
            // stays 0 until Finish fills it in through m_ClassUses.
            m_ClassUses.emplace_back(Put(kOpClass, 0, 0), node.classIndex);
            return;
        case Node::kBegin:
            Put(kOpBegin, 0, 0);
            return;
        case Node::kEnd:
            Put(kOpEnd, 0, 0);
            return;
        case Node::kConcat:
            for (const int32_t child : node.children)
                Emit(child);
            return;
        case Node::kAlternation:
        {
            std::vector<size_t> jumps;
            for (size_t i = 0; i < node.children.size(); ++i)
            {
                if (i + 1 == node.children.size())
                {
                    Emit(node.children[i]);
                    break;
                }
                // a|b becomes 0: split 1, 3; 1: char a; 2: jump 4; 3: char b. The jumps are
                // patched after the loop, once the end is known.
                const size_t split = Put(kOpSplit, 0, 0);
                SetA(split, int32_t(split + 1));
                Emit(node.children[i]);
                jumps.push_back(Put(kOpJump, 0, 0));
                SetB(split, Here());
            }
            for (const size_t jump : jumps)
                SetA(jump, Here());
            return;
        }
        case Node::kRepeat:
        {
            for (int32_t i = 0; i < node.min; ++i)
                Emit(node.children[0]);
            if (node.max == -1)
            {
                // The split prefers the body, which makes the repeat greedy; its other target
                // leaves the loop. A body that can match nothing leads back here within one input
                // position, where the marks in AddThread end the cycle.
                const size_t loop = Put(kOpSplit, 0, 0);
                SetA(loop, int32_t(loop + 1));
                Emit(node.children[0]);
                const size_t back = Put(kOpJump, int32_t(loop), 0);
                (void)back;
                SetB(loop, Here());
                return;
            }
            std::vector<size_t> splits;
            for (int32_t i = node.min; i < node.max; ++i)
            {
                // The other target of each split skips all the copies left: a{0,2} becomes 0:
                // split 1, 4; 1: char a; 2: split 3, 4; 3: char a.
                const size_t split = Put(kOpSplit, 0, 0);
                SetA(split, int32_t(split + 1));
                splits.push_back(split);
                Emit(node.children[0]);
            }
            for (const size_t split : splits)
                SetB(split, Here());
            return;
        }
        }
    }

    // Appends the closing match, then joins count, instructions and classes. \d gives nine words:
    // the count 2, the class instruction with a = 7, the match, and at word 7 the flags 2 and the
    // range count 0.
    std::vector<int32_t> Finish()
    {
        Put(kOpMatch, 0, 0);
        std::vector<int32_t> program;
        program.push_back(int32_t(m_Code.size() / 3));
        program.insert(program.end(), m_Code.begin(), m_Code.end());
        std::vector<int32_t> classStart(m_Classes.size(), -1);
        for (const auto& [instruction, classIndex] : m_ClassUses)
        {
            // A class is written once however often its node was emitted, so the three
            // instructions of \d{3} share one operand. A class that was never emitted, as in
            // \d{0}, is left out.
            if (classStart[size_t(classIndex)] < 0)
            {
                classStart[size_t(classIndex)] = int32_t(program.size());
                const ClassSet& set = m_Classes[size_t(classIndex)];
                program.push_back(set.flags);
                program.push_back(int32_t(set.ranges.size()));
                for (const auto& [low, high] : set.ranges)
                {
                    program.push_back(low);
                    program.push_back(high);
                }
            }
            program[1 + 3 * instruction + 1] = classStart[size_t(classIndex)];
        }
        return program;
    }

private:
    size_t Put(int32_t operation, int32_t a, int32_t b)
    {
        m_Code.push_back(operation);
        m_Code.push_back(a);
        m_Code.push_back(b);
        return m_Code.size() / 3 - 1;
    }
    int32_t Here() const { return int32_t(m_Code.size() / 3); }
    void SetA(size_t instruction, int32_t value) { m_Code[3 * instruction + 1] = value; }
    void SetB(size_t instruction, int32_t value) { m_Code[3 * instruction + 2] = value; }

    const std::vector<Node>& m_Nodes;
    const std::vector<ClassSet>& m_Classes;
    std::vector<int32_t> m_Code;
    std::vector<std::pair<size_t, int32_t>> m_ClassUses;
};

// `at` is the class's first word. Ranges come first, so categories are looked up only for a unit
// they miss, and the last comparison applies the negation to the combined result.
bool ClassMatches(const int32_t* program, int32_t at, char16_t c)
{
    const int32_t flags = program[at];
    const int32_t count = program[at + 1];
    bool in = false;
    for (int32_t i = 0; i < count && !in; ++i)
        in = c >= program[at + 2 + 2 * i] && c <= program[at + 3 + 2 * i];
    if (!in && (flags & ~kClassNegated) != 0)
        in = ((flags & kClassDigit) != 0 && IsDigit(c)) || ((flags & kClassNotDigit) != 0 && !IsDigit(c)) ||
             ((flags & kClassWord) != 0 && IsWord(c)) || ((flags & kClassNotWord) != 0 && !IsWord(c)) ||
             ((flags & kClassSpace) != 0 && IsSpace(c)) || ((flags & kClassNotSpace) != 0 && !IsSpace(c));
    return in != ((flags & kClassNegated) != 0);
}

// The threads of one input position, highest priority first.
struct ThreadList
{
    // Entry i of both vectors is one thread: it waits at pcs[i], and its match would begin at
    // starts[i].
    std::vector<int32_t> pcs;
    std::vector<size_t> starts;
};

// Runs a program without backtracking. A list holds each instruction at most once, so it never
// exceeds the instruction count. The program and the input are borrowed and must outlive the
// machine.
class Machine
{
public:
    Machine(const int32_t* program, std::u16string_view input)
        : m_Program(program), m_Count(program[0]), m_Input(input), m_Marks(size_t(m_Count), 0)
    {
        m_Stack.reserve(size_t(m_Count));
    }

    // Fills *match only when it returns true. `from` may equal the input's length, where an empty
    // match can still succeed. Positions count from the start of the whole input, so '^' fails
    // when `from` is above 0.
    bool Search(size_t from, Match* match)
    {
        ThreadList& current = m_Current;
        ThreadList& next = m_Next;
        current.pcs.clear();
        current.starts.clear();
        next.pcs.clear();
        next.starts.clear();
        bool matched = false;
        ++m_Generation;
        AddThread(current, 0, from, from);
        for (size_t at = from;; ++at)
        {
            // A new generation makes all marks stale without clearing them. It has to be raised
            // before the first AddThread into `next`, whose entries belong to position at + 1.
            ++m_Generation;
            for (size_t i = 0; i < current.pcs.size(); ++i)
            {
                const int32_t pc = current.pcs[i];
                const int32_t* instruction = m_Program + 1 + 3 * pc;
                const size_t start = current.starts[i];
                if (instruction[0] == kOpMatch)
                {
                    // Threads ahead of this one have already stepped into `next` and may overwrite
                    // the match later. With ab|a on "ab" the second branch matches first, with end
                    // 1, and the first branch then replaces it with end 2.
                    matched = true;
                    match->start = start;
                    match->end = at;
                    break; // lower-priority threads lose to this match
                }
                if (at >= m_Input.size())
                    continue;
                const char16_t c = m_Input[at];
                bool step = false;
                if (instruction[0] == kOpChar)
                    step = c == char16_t(instruction[1]);
                else if (instruction[0] == kOpAny)
                    step = c != u'\n';
                else if (instruction[0] == kOpClass)
                    step = ClassMatches(m_Program, instruction[1], c);
                if (step)
                    AddThread(next, pc + 1, start, at + 1);
            }
            if (at >= m_Input.size())
                break;
            // A new attempt at the next position. It is added behind the running threads, so an
            // earlier start wins, and no more are added once something has matched.
            if (!matched)
                AddThread(next, 0, at + 1, at + 1);
            std::swap(current, next);
            next.pcs.clear();
            next.starts.clear();
            // Without a match an empty list is no reason to stop: for the pattern '$' it stays
            // empty until a position near the end.
            if (current.pcs.empty() && matched)
                break;
        }
        return matched;
    }

private:
    // The thread at pc and every thread its empty moves reach, depth first
    // with the preferred branch first: the priority order of backtracking.
    void AddThread(ThreadList& list, int32_t pc, size_t start, size_t at)
    {
        m_Stack.clear();
        m_Stack.push_back(pc);
        while (!m_Stack.empty())
        {
            const int32_t here = m_Stack.back();
            m_Stack.pop_back();
            // The first arrival has the highest priority, so later ones are dropped; this also
            // ends cycles such as the one in (a*)*. A failed '^' or '$' may stay marked, since
            // `at` is the same for all calls of one generation.
            if (m_Marks[size_t(here)] == m_Generation)
                continue;
            m_Marks[size_t(here)] = m_Generation;
            const int32_t* instruction = m_Program + 1 + 3 * here;
            switch (instruction[0])
            {
            case kOpJump:
                m_Stack.push_back(instruction[1]);
                break;
            case kOpSplit:
                // The stack is last in, first out, so the preferred branch is pushed second to be
                // taken first.
                m_Stack.push_back(instruction[2]);
                m_Stack.push_back(instruction[1]);
                break;
            case kOpBegin:
                if (at == 0)
                    m_Stack.push_back(here + 1);
                break;
            case kOpEnd:
                // For the input "a\n" both position 1 and position 2 pass.
                if (at == m_Input.size() || (at + 1 == m_Input.size() && m_Input[at] == u'\n'))
                    m_Stack.push_back(here + 1);
                break;
            default:
                list.pcs.push_back(here);
                list.starts.push_back(start);
                break;
            }
        }
    }

    const int32_t* m_Program;
    int32_t m_Count;
    std::u16string_view m_Input;
    std::vector<uint32_t> m_Marks;
    std::vector<int32_t> m_Stack;
    // Kept across the searches of one replace.
    ThreadList m_Current;
    ThreadList m_Next;
    // Starts level with the zeroed marks and is raised before the first AddThread, so no
    // instruction counts as visited at first. It keeps rising over the searches of one machine.
    uint32_t m_Generation = 0;
};
} // namespace

void SetCategories(CategoryOf categories)
{
    s_Categories.store(categories, std::memory_order_release);
}

// On failure *program is left unchanged and *error gets the reason and its offset in code units;
// on success *error is not touched.
bool Compile(std::u16string_view pattern, std::vector<int32_t>* program, CompileError* error)
{
    try
    {
        Parser parser(pattern);
        const int32_t root = parser.ParseAll();
        Emitter emitter(parser.nodes, parser.classes);
        // The extra 1 is the match that Finish appends. Checking first means that (a{1000}){1000}
        // is refused without writing a million instructions.
        if (emitter.Size(root) + 1 > kMaxInstructions)
            throw ParseFailure{0, "The pattern is too large for a linear-time engine."};
        emitter.Emit(root);
        *program = emitter.Finish();
        return true;
    }
    catch (const ParseFailure& failure)
    {
        error->offset = failure.offset;
        error->reason = failure.reason;
        return false;
    }
}

bool Search(const int32_t* program, size_t size, std::u16string_view input, size_t from, Match* match)
{
    if (size == 0 || program[0] <= 0 || from > input.size())
        return false;
    Machine machine(program, input);
    return machine.Search(from, match);
}

std::u16string Replace(const int32_t* program, size_t size, std::u16string_view input, std::u16string_view replacement, bool* matched)
{
    std::u16string out;
    if (matched != nullptr)
        *matched = false;
    if (size == 0 || program[0] <= 0)
        return std::u16string(input);
    Machine machine(program, input);
    size_t at = 0;
    Match match;
    while (at <= input.size() && machine.Search(at, &match))
    {
        if (matched != nullptr)
            *matched = true;
        out.append(input.substr(at, match.start - at));
        out.append(replacement);
        // An empty match copies one unit and moves past it, or the same match would be found
        // forever. With a* and the replacement "-", "baac" gives "-b--c-": empty matches at 0, 3
        // and 4, and "aa" at 1.
        if (match.end == match.start)
        {
            if (match.start < input.size())
                out += input[match.start];
            at = match.start + 1;
        }
        else
            at = match.end;
    }
    // An empty match at the end leaves `at` one past the input, where substr would throw.
    if (at < input.size())
        out.append(input.substr(at));
    return out;
}

std::u16string LiteralReplacement(std::u16string_view replacement)
{
    std::u16string out;
    out.reserve(replacement.size());
    for (size_t i = 0; i < replacement.size(); ++i)
    {
        out += replacement[i];
        // Skips the second '$' of a pair, so "$$$" gives "$$": one from the pair and the last as
        // it stands.
        if (replacement[i] == u'$' && i + 1 < replacement.size() && replacement[i + 1] == u'$')
            ++i;
    }
    return out;
}
} // namespace corelib::regex
