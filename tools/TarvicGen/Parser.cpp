// Recursive-descent parser of declaration files: C# type and member
// declarations without bodies, plus `instantiate` lines.

#include <algorithm>
#include <map>

#include "tools/TarvicGen/Lexer.h"
#include "tools/TarvicGen/Syntax.h"

namespace tvgen
{
// Turns the text of one declaration file into a FileSyntax tree and renders type syntax back to
// text. ParseDeclarationFile tokenizes the text and hands the tokens to a fresh Parser, which
// reads namespaces first, then type declarations, then their members. Types and constant
// expressions are read by shared methods that those levels call. State is a cursor into the token
// list plus a counter that numbers declarations in source order, so methods must run in the order
// the tokens appear. Nothing is resolved here: names stay text, and the first syntax error ends
// the parse through Fail.
std::string TypeSyntax::ToString() const
{
    // The result is rebuilt from the segments, so a keyword type comes out under its System name:
    // Map<string,int[]> gives "Map<System.String,System.Int32[]>". A global:: prefix is not
    // printed.
    std::string out;
    for (size_t i = 0; i < segments.size(); ++i)
    {
        if (i != 0)
            out += '.';
        out += segments[i].name;
        if (!segments[i].args.empty())
        {
            out += '<';
            for (size_t a = 0; a < segments[i].args.size(); ++a)
            {
                if (a != 0)
                    out += ',';
                out += segments[i].args[a].ToString();
            }
            out += '>';
        }
    }
    // Suffixes are kept in source order. An entry that is neither Pointer nor Nullable is an array
    // rank, so the two markers have to be tested before the rank arithmetic.
    for (int32_t s : suffixes)
    {
        if (s == int32_t(Suffix::Pointer))
            out += '*';
        else if (s == int32_t(Suffix::Nullable))
            out += '?';
        else
            out += '[' + std::string(size_t(s - 1), ',') + ']';
    }
    return out;
}

namespace
{
// Maps the C# keyword types to their names in the System namespace. ParseTypeName uses the mapped
// name, while LooksLikeCast needs just the fact that a word is a keyword type.
const std::map<std::string, const char*>& KeywordTypes()
{
    static const std::map<std::string, const char*> kTypes = {
        {"bool", "Boolean"},    {"byte", "Byte"},     {"sbyte", "SByte"},   {"char", "Char"},    {"short", "Int16"},  {"ushort", "UInt16"},
        {"int", "Int32"},       {"uint", "UInt32"},   {"long", "Int64"},    {"ulong", "UInt64"}, {"float", "Single"}, {"double", "Double"},
        {"decimal", "Decimal"}, {"string", "String"}, {"object", "Object"}, {"void", "Void"},
    };
    return kTypes;
}

// Maps a modifier word to its bit. The implicit and explicit words are included, so by the time
// ParseMembers sees a conversion operator its direction is already in the modifier mask.
const std::map<std::string, uint32_t>& Modifiers()
{
    static const std::map<std::string, uint32_t> kModifiers = {
        {"public", kModPublic},     {"private", kModPrivate},   {"protected", kModProtected}, {"internal", kModInternal},
        {"static", kModStatic},     {"readonly", kModReadonly}, {"const", kModConst},         {"virtual", kModVirtual},
        {"override", kModOverride}, {"abstract", kModAbstract}, {"sealed", kModSealed},       {"extern", kModExtern},
        {"new", kModNew},           {"unsafe", kModUnsafe},     {"partial", kModPartial},     {"volatile", kModVolatile},
        {"implicit", kModImplicit}, {"explicit", kModExplicit},
    };
    return kModifiers;
}

// Picks the metadata name of an operator from its symbol and parameter count: "-" gives
// op_UnaryNegation with one parameter and op_Subtraction with two. The parameters must therefore
// be parsed before this is called.
std::string OperatorName(const std::string& op, size_t paramCount, const SourceLocation& location)
{
    const bool unary = paramCount == 1;
    // The first name of a pair is the unary form, the second the binary one. A null marks a form
    // the operator does not have, such as a unary "*".
    static const std::map<std::string, std::pair<const char*, const char*>> kNames = {
        {"+", {"op_UnaryPlus", "op_Addition"}},
        {"-", {"op_UnaryNegation", "op_Subtraction"}},
        {"*", {nullptr, "op_Multiply"}},
        {"/", {nullptr, "op_Division"}},
        {"%", {nullptr, "op_Modulus"}},
        {"==", {nullptr, "op_Equality"}},
        {"!=", {nullptr, "op_Inequality"}},
        {"<", {nullptr, "op_LessThan"}},
        {">", {nullptr, "op_GreaterThan"}},
        {"<=", {nullptr, "op_LessThanOrEqual"}},
        {">=", {nullptr, "op_GreaterThanOrEqual"}},
        {"!", {"op_LogicalNot", nullptr}},
        {"~", {"op_OnesComplement", nullptr}},
        {"&", {nullptr, "op_BitwiseAnd"}},
        {"|", {nullptr, "op_BitwiseOr"}},
        {"^", {nullptr, "op_ExclusiveOr"}},
        {"<<", {nullptr, "op_LeftShift"}},
        {">>", {nullptr, "op_RightShift"}},
        {"++", {"op_Increment", nullptr}},
        {"--", {"op_Decrement", nullptr}},
        {"true", {"op_True", nullptr}},
        {"false", {"op_False", nullptr}},
    };
    const auto it = kNames.find(op);
    const char* name = it == kNames.end() ? nullptr : (unary ? it->second.first : it->second.second);
    // Counts of 0 and 3 or more pick the binary name above, so the count needs its own test. The
    // null test has to come before the return, which builds a std::string from the pointer.
    if (name == nullptr || paramCount == 0 || paramCount > 2)
        Fail(location, "operator '" + op + "' does not take " + std::to_string(paramCount) + " parameters");
    return name;
}

// Holds the cursor and the parse methods. Most methods expect the cursor on the first token of
// their construct and leave it just past the last one; ParseParams instead starts after the
// opening bracket.
class Parser
{
public:
    // The token list must not be empty and must close with an End token, because Peek and Next
    // fall back on the last element.
    Parser(const std::string& path, std::vector<Token> tokens) : m_Path(path), m_Tokens(std::move(tokens)) {}

    FileSyntax Run()
    {
        FileSyntax file;
        file.path = m_Path;
        std::vector<std::string> usings;
        // The top level has an empty namespace and no usings, and is the level where reaching the
        // end of the file is legal.
        ParseNamespaceBody(file, "", usings, true);
        return file;
    }

private:
    // Looking past the end yields the last token, so lookahead such as Peek(1) needs no bounds
    // check in the callers.
    const Token& Peek(size_t ahead = 0) const
    {
        const size_t i = m_Pos + ahead;
        return i < m_Tokens.size() ? m_Tokens[i] : m_Tokens.back();
    }
    SourceLocation Here() const { return {m_Path, Peek().line}; }
    // Compares kind as well as text, so a string literal containing "{" does not pass for a brace.
    bool IsPunct(const char* text, size_t ahead = 0) const { return Peek(ahead).kind == TokenKind::Punct && Peek(ahead).text == text; }
    // Keywords arrive from the lexer as Identifier tokens, so words like class, get or where are
    // recognised by text at the places where they matter.
    bool IsWord(const char* text, size_t ahead = 0) const { return Peek(ahead).kind == TokenKind::Identifier && Peek(ahead).text == text; }
    bool AtEnd() const { return Peek().kind == TokenKind::End; }
    // Returns the current token and steps past it, but stays put on the last one, so m_Pos remains
    // a valid index. The reference stays valid because the token list is not changed during
    // parsing.
    const Token& Next() { return m_Tokens[m_Pos < m_Tokens.size() - 1 ? m_Pos++ : m_Pos]; }

    std::string Describe(const Token& token) const
    {
        switch (token.kind)
        {
        case TokenKind::End:
            return "the end of the file";
        case TokenKind::String:
            return "a string";
        case TokenKind::Char:
            return "a character";
        case TokenKind::Integer:
        case TokenKind::Real:
            return "a number";
        // Identifiers and punctuation are quoted as written; the kinds above get a general
        // description instead of their text.
        default:
            return "'" + token.text + "'";
        }
    }

    // Reports at the current token, so call it before consuming the token that is wrong. It does
    // not return, which lets ParsePrimary end with it without a return value.
    [[noreturn]] void Expected(const std::string& what) const { Fail(Here(), "expected " + what + ", found " + Describe(Peek())); }

    void Expect(const char* punct)
    {
        if (!IsPunct(punct))
            Expected(std::string("'") + punct + "'");
        Next();
    }

    bool Accept(const char* punct)
    {
        if (!IsPunct(punct))
            return false;
        Next();
        return true;
    }

    // Accepts any identifier token, including words that are C# keywords, since the lexer does not
    // set those apart. Callers that need a particular word compare the returned text.
    std::string ExpectIdentifier(const char* what = "a name")
    {
        if (Peek().kind != TokenKind::Identifier)
            Expected(what);
        return Next().text;
    }

    std::string ParseDottedName()
    {
        std::string name = ExpectIdentifier();
        while (IsPunct("."))
        {
            Next();
            name += "." + ExpectIdentifier();
        }
        return name;
    }

    // Namespace level ----------------------------------------------------

    void ParseNamespaceBody(FileSyntax& file, const std::string& ns, std::vector<std::string> usings, bool topLevel)
    {
        while (true)
        {
            if (AtEnd())
            {
                // Running out of tokens inside a braced namespace means its brace was not closed.
                if (!topLevel)
                    Expected("'}'");
                return;
            }
            // A stray "}" at the top level is not consumed here; it falls through and is reported
            // as a missing type declaration.
            if (!topLevel && IsPunct("}"))
            {
                Next();
                return;
            }
            if (IsWord("using"))
            {
                Next();
                const SourceLocation at = Here();
                const std::string name = ParseDottedName();
                // The name has been read as the alias by now, so the error points to where the
                // alias started.
                if (IsPunct("="))
                    Fail(at, "using aliases are not supported");
                Expect(";");
                // Types and instantiate lines receive a copy of this list as it stands when they
                // are reached, so a directive affects what follows it.
                usings.push_back(name);
                continue;
            }
            if (IsWord("namespace"))
            {
                Next();
                const std::string name = ParseDottedName();
                // Nested namespaces join up: "B.C" inside "A" becomes "A.B.C".
                const std::string full = ns.empty() ? name : ns + "." + name;
                if (Accept(";"))
                {
                    // File-scoped: the rest of this level belongs to it.
                    ParseNamespaceBody(file, full, usings, topLevel);
                    return;
                }
                Expect("{");
                ParseNamespaceBody(file, full, usings, false);
                continue;
            }
            if (IsWord("instantiate"))
            {
                file.instantiates.push_back(ParseInstantiate(ns, usings));
                continue;
            }
            // Attributes are read before it is known whether they belong to the assembly or to a
            // type that follows.
            std::vector<AttributeSyntax> attributes = ParseAttributes();
            // Matches the assembly version attribute by its written name, with or without the
            // System.Reflection prefix and the Attribute suffix. The assembly target is required,
            // so the same name without a target does not match.
            const auto isVersion = [](const AttributeSyntax& a)
            {
                std::string name;
                for (const TypeSegment& segment : a.type.segments)
                    name += (name.empty() ? "" : ".") + segment.name;
                // rfind with position 0 is a prefix test, and 18 is the length of
                // "System.Reflection.", so both spellings reduce to the same short name.
                if (name.rfind("System.Reflection.", 0) == 0)
                    name = name.substr(18);
                return a.target == "assembly" && (name == "AssemblyVersion" || name == "AssemblyVersionAttribute");
            };
            // Stays true when there is at least one attribute and all of them are version
            // attributes. Such a group stands alone and needs no type after it.
            bool onlyVersions = !attributes.empty();
            for (const AttributeSyntax& a : attributes)
            {
                if (isVersion(a))
                    file.assemblyVersions.push_back(a);
                else if (a.target == "assembly" || a.target == "module")
                    Fail(a.location, "assembly and module attributes other than AssemblyVersion are not supported");
                else
                    onlyVersions = false;
            }
            // A type that does follow is picked up on the next round, which simply finds no
            // attributes in front of it.
            if (onlyVersions)
                continue;
            // In a mixed group the version attributes are already stored on the file, so they are
            // removed here and the remaining ones go to the type.
            attributes.erase(std::remove_if(attributes.begin(), attributes.end(), isVersion), attributes.end());
            const SourceLocation at = Here();
            const uint32_t modifiers = ParseModifiers();
            if (!IsTypeKeyword())
                Fail(at, "expected a type declaration, found " + Describe(Peek()));
            file.types.push_back(ParseTypeDecl(std::move(attributes), modifiers, at, ns, usings));
        }
    }

    // Reads "instantiate List<int>;" for a type or "instantiate Util::Map<int,string>;" for a
    // generic method. After "::" the argument list is mandatory. The namespace and usings are
    // stored with the line because its names are still unresolved text.
    InstantiateSyntax ParseInstantiate(const std::string& ns, const std::vector<std::string>& usings)
    {
        InstantiateSyntax result;
        result.location = Here();
        result.namespaceName = ns;
        result.usings = usings;
        // Skips the word instantiate itself; the location was taken before it.
        Next();
        result.type = ParseType();
        if (Accept("::"))
        {
            result.methodName = ExpectIdentifier("a method name");
            Expect("<");
            do
                result.methodArgs.push_back(ParseType());
            while (Accept(","));
            Expect(">");
        }
        Expect(";");
        return result;
    }

    bool IsTypeKeyword() const
    {
        return IsWord("class") || IsWord("struct") || IsWord("interface") || IsWord("enum") || IsWord("delegate");
    }

    // Collects modifiers in any order into a bit mask and stops at the first word that is not one.
    // Combinations are not judged here, apart from a word given twice.
    uint32_t ParseModifiers()
    {
        uint32_t result = 0;
        while (Peek().kind == TokenKind::Identifier)
        {
            const auto it = Modifiers().find(Peek().text);
            if (it == Modifiers().end())
                break;
            // "new" at member level is a modifier; nothing else starts with it here.
            if ((result & it->second) != 0)
                Fail(Here(), "modifier '" + Peek().text + "' given twice");
            result |= it->second;
            Next();
        }
        // These words are not in the modifier map, so the loop stops on them. Rejecting them here
        // gives a clear message instead of letting them be taken for a type name.
        if (IsWord("async") || IsWord("fixed") || IsWord("ref"))
            Fail(Here(), "'" + Peek().text + "' declarations are not supported");
        return result;
    }

    // Attributes -----------------------------------------------------------

    std::vector<AttributeSyntax> ParseAttributes()
    {
        std::vector<AttributeSyntax> result;
        while (IsPunct("["))
        {
            Next();
            std::string target;
            // A target is a word directly followed by a single colon, as in [return: X]. It
            // applies to every attribute of the same bracket group.
            if (Peek().kind == TokenKind::Identifier && IsPunct(":", 1))
            {
                target = Next().text;
                Next();
            }
            do
            {
                AttributeSyntax attribute;
                attribute.location = Here();
                attribute.target = target;
                attribute.type = ParseTypeName();
                if (Accept("("))
                {
                    if (!IsPunct(")"))
                    {
                        do
                        {
                            // One token of lookahead separates a named argument, "Name = value",
                            // from a positional one that merely begins with a name, such as
                            // "Flags.A | Flags.B".
                            if (Peek().kind == TokenKind::Identifier && IsPunct("=", 1))
                            {
                                std::string name = Next().text;
                                Next();
                                attribute.named.emplace_back(std::move(name), ParseExpression());
                            }
                            else
                            {
                                if (!attribute.named.empty())
                                    Fail(Here(), "positional attribute arguments must come before named ones");
                                attribute.positional.push_back(ParseExpression());
                            }
                        } while (Accept(","));
                    }
                    Expect(")");
                }
                result.push_back(std::move(attribute));
            } while (Accept(",") && !IsPunct("]"));
            Expect("]");
        }
        return result;
    }

    // Types ---------------------------------------------------------------

    TypeSyntax ParseTypeName()
    {
        TypeSyntax type;
        type.location = Here();
        if (IsWord("global") && IsPunct("::", 1))
        {
            Next();
            Next();
            type.isGlobal = true;
        }
        if (Peek().kind != TokenKind::Identifier)
            Expected("a type");
        const auto keyword = KeywordTypes().find(Peek().text);
        if (keyword != KeywordTypes().end())
        {
            Next();
            // A keyword becomes the same syntax as its full name: int and global::System.Int32
            // give identical segments and the same isGlobal flag.
            type.isGlobal = true;
            type.segments.push_back({"System", {}});
            type.segments.push_back({keyword->second, {}});
            return type;
        }
        while (true)
        {
            TypeSegment segment;
            segment.name = ExpectIdentifier("a type");
            if (IsPunct("<"))
            {
                Next();
                do
                    segment.args.push_back(ParseType());
                while (Accept(","));
                // A nested list such as Map<int,List<int>> closes properly because ">>" arrives as
                // two ">" tokens, one for each level.
                Expect(">");
            }
            type.segments.push_back(std::move(segment));
            // The dot is consumed when a name follows it; otherwise it is left for the caller to
            // deal with.
            if (!(IsPunct(".") && Peek(1).kind == TokenKind::Identifier))
                break;
            Next();
        }
        return type;
    }

    // Appends suffixes in source order: "int?[,][]" gives Nullable, 2, 1.
    void ParseTypeSuffixes(TypeSyntax& type)
    {
        while (true)
        {
            if (IsPunct("*"))
            {
                Next();
                type.suffixes.push_back(int32_t(TypeSyntax::Suffix::Pointer));
            }
            else if (IsPunct("?"))
            {
                Next();
                type.suffixes.push_back(int32_t(TypeSyntax::Suffix::Nullable));
            }
            else if (IsPunct("[") && (IsPunct("]", 1) || IsPunct(",", 1)))
            {
                Next();
                // The rank is one more than the number of commas, so "[,]" is stored as 2.
                int32_t rank = 1;
                while (Accept(","))
                    ++rank;
                Expect("]");
                type.suffixes.push_back(rank);
            }
            else
                return;
        }
    }

    TypeSyntax ParseType()
    {
        TypeSyntax type = ParseTypeName();
        ParseTypeSuffixes(type);
        return type;
    }

    // Expressions ---------------------------------------------------------

    ExprSyntax ParseExpression() { return ParseBinary(0); }

    // Higher numbers bind tighter, following the C# order for these operators. Comparison and
    // logical operators give -1 and so end an expression.
    static int Precedence(const std::string& op)
    {
        if (op == "|")
            return 1;
        if (op == "^")
            return 2;
        if (op == "&")
            return 3;
        if (op == "<<" || op == ">>")
            return 4;
        if (op == "+" || op == "-")
            return 5;
        if (op == "*" || op == "/" || op == "%")
            return 6;
        return -1;
    }

    std::string PeekBinaryOperator() const
    {
        if (Peek().kind != TokenKind::Punct)
            return "";
        // Shifts right are put together here from two ">" tokens, since the lexer keeps them apart
        // for generic argument lists. The caller then has to consume two tokens.
        if (IsPunct(">") && IsPunct(">", 1))
            return ">>";
        return Precedence(Peek().text) > 0 ? Peek().text : "";
    }

    // Precedence climbing: operators that bind tighter than minPrecedence are taken into this
    // expression, the rest are left to the caller. In "1 + 2 * 3" the right side is read with
    // minimum 5, so "*" with 6 joins the 2 and 3 first.
    ExprSyntax ParseBinary(int minPrecedence)
    {
        ExprSyntax left = ParseUnary();
        while (true)
        {
            const std::string op = PeekBinaryOperator();
            const int precedence = op.empty() ? -1 : Precedence(op);
            // Stopping on equal precedence makes operators group to the left: in "8 - 3 - 2" the
            // right side of the first minus stops at the second, giving (8 - 3) - 2.
            if (precedence <= minPrecedence)
                return left;
            // The node takes the operator's position, not that of its left operand.
            const SourceLocation at = Here();
            Next();
            if (op == ">>")
                Next();
            ExprSyntax right = ParseBinary(precedence);
            ExprSyntax node;
            node.location = at;
            node.kind = ExprSyntax::Kind::Binary;
            node.text = op;
            node.operands.push_back(std::move(left));
            node.operands.push_back(std::move(right));
            left = std::move(node);
        }
    }

    // Recurses so that prefix operators can be stacked, as in "-~1". A negative number stays a
    // Unary node over a positive literal.
    ExprSyntax ParseUnary()
    {
        if (IsPunct("-") || IsPunct("+") || IsPunct("~") || IsPunct("!"))
        {
            ExprSyntax node;
            node.location = Here();
            node.kind = ExprSyntax::Kind::Unary;
            node.text = Next().text;
            node.operands.push_back(ParseUnary());
            return node;
        }
        return ParsePrimary();
    }

    // Decides by lookahead alone, without moving the cursor, whether a "(" opens a cast or a
    // parenthesised expression.
    bool LooksLikeCast() const
    {
        // ( keyword-type ) or ( Name.Name ) followed by something an operand starts with.
        size_t i = 1;
        if (Peek(i).kind != TokenKind::Identifier)
            return false;
        const bool keyword = KeywordTypes().count(Peek(i).text) != 0;
        ++i;
        // Each step skips a dot and a name: for "(A.B)5" i goes from 2 to 4, where the ")" is, and
        // the token after it is at 5.
        while (!keyword && IsPunct(".", i) && Peek(i + 1).kind == TokenKind::Identifier)
            i += 2;
        if (!IsPunct(")", i))
            return false;
        // A keyword type in parentheses cannot be a value, so "(int)-1" is a cast whatever
        // follows.
        if (keyword)
            return true;
        const Token& after = Peek(i + 1);
        // For a plain name the next token decides. "(A)5" is a cast, while "(A) - 1" and "(A) | B"
        // are a value in parentheses followed by a binary operator, so "-" and "+" are not in this
        // list.
        return after.kind == TokenKind::Identifier || after.kind == TokenKind::Integer || after.kind == TokenKind::Real ||
               after.kind == TokenKind::Char || after.kind == TokenKind::String ||
               (after.kind == TokenKind::Punct && (after.text == "(" || after.text == "~" || after.text == "!"));
    }

    ExprSyntax ParsePrimary()
    {
        ExprSyntax node;
        node.location = Here();
        // This reference stays on the token the method started at, even though Next moves the
        // cursor in some of the branches.
        const Token& token = Peek();
        switch (token.kind)
        {
        case TokenKind::Integer:
            node.kind = ExprSyntax::Kind::Integer;
            node.integer = token.integer;
            node.integerUnsigned = token.integerUnsigned;
            node.integerLong = token.integerLong;
            Next();
            return node;
        case TokenKind::Real:
            node.kind = ExprSyntax::Kind::Real;
            node.real = token.real;
            node.realIsFloat = token.realIsFloat;
            Next();
            return node;
        case TokenKind::Char:
            node.kind = ExprSyntax::Kind::Char;
            // A character is kept as its number in the integer field, with the kind telling it
            // apart from an integer.
            node.integer = token.integer;
            Next();
            return node;
        case TokenKind::String:
            node.kind = ExprSyntax::Kind::String;
            node.text = token.text;
            Next();
            return node;
        default:
            break;
        }
        if (IsPunct("("))
        {
            if (LooksLikeCast())
            {
                Next();
                node.kind = ExprSyntax::Kind::Cast;
                node.type = std::make_shared<TypeSyntax>(ParseType());
                Expect(")");
                // The operand is a unary expression, so "(byte)1 + 2" casts just the 1.
                node.operands.push_back(ParseUnary());
                return node;
            }
            Next();
            // Parentheses leave no node of their own; the grouping survives in the shape of the
            // tree.
            ExprSyntax inner = ParseExpression();
            Expect(")");
            return inner;
        }
        // true, false, null, typeof and default are identifier tokens too, so they must be tested
        // before the general name case below, which would take them as names.
        if (IsWord("true") || IsWord("false"))
        {
            node.kind = ExprSyntax::Kind::Bool;
            node.boolean = Next().text == "true";
            return node;
        }
        if (IsWord("null"))
        {
            Next();
            node.kind = ExprSyntax::Kind::Null;
            return node;
        }
        if (IsWord("typeof") || IsWord("default"))
        {
            node.kind = Next().text == "typeof" ? ExprSyntax::Kind::TypeOf : ExprSyntax::Kind::Default;
            Expect("(");
            node.type = std::make_shared<TypeSyntax>(ParseType());
            Expect(")");
            return node;
        }
        if (token.kind == TokenKind::Identifier)
        {
            node.kind = ExprSyntax::Kind::Name;
            // Type keywords are not translated in expressions: "int.MaxValue" stays as that text
            // in the node.
            node.text = ParseDottedName();
            return node;
        }
        Expected("a constant");
    }

    // Types and members ---------------------------------------------------

    std::vector<std::string> ParseGenericParamNames()
    {
        std::vector<std::string> names;
        if (!Accept("<"))
            return names;
        do
        {
            if (IsPunct("["))
                Fail(Here(), "attributes on generic parameters are not supported");
            // Variance is read but not kept. The lookahead leaves a parameter whose own name is
            // "in" or "out" as a name.
            if ((IsWord("in") || IsWord("out")) && Peek(1).kind == TokenKind::Identifier)
                Next();
            names.push_back(ExpectIdentifier("a generic parameter name"));
        } while (Accept(","));
        Expect(">");
        return names;
    }

    // Reads through where clauses to keep the cursor right and drops them, so constraints do not
    // reach the syntax tree. Malformed clauses are still reported.
    void SkipConstraints()
    {
        while (IsWord("where"))
        {
            Next();
            ExpectIdentifier("a generic parameter name");
            Expect(":");
            do
            {
                if (IsWord("class") || IsWord("struct") || IsWord("unmanaged"))
                    Next();
                else if (IsWord("new"))
                {
                    Next();
                    Expect("(");
                    Expect(")");
                }
                else
                    ParseType();
            } while (Accept(","));
        }
    }

    // Closes a declaration with ";". A body in braces or after "=>" gets its own message, since
    // that is ordinary C# but has no place in these files.
    void ExpectDeclarationEnd(const char* what)
    {
        if (IsPunct("{") || IsPunct("=>"))
            Fail(Here(),
                 std::string("declarations have no bodies: write the body of this ") + what + " in C++ with TV_BODY, or mark it [NoCode]");
        Expect(";");
    }

    // Expects the opening bracket to be consumed already and consumes the closing one: ")" for
    // methods and delegates, "]" for indexers.
    std::vector<ParamSyntax> ParseParams(const char* close)
    {
        std::vector<ParamSyntax> params;
        if (IsPunct(close))
        {
            Next();
            return params;
        }
        do
        {
            ParamSyntax param;
            param.attributes = ParseAttributes();
            param.location = Here();
            // At most one of these words is taken. Value is the default mode, which is why a
            // changed mode means there is a word to skip below.
            if (IsWord("ref"))
                param.mode = ParamSyntax::Mode::Ref;
            else if (IsWord("out"))
                param.mode = ParamSyntax::Mode::Out;
            else if (IsWord("in"))
                param.mode = ParamSyntax::Mode::In;
            else if (IsWord("params"))
                param.mode = ParamSyntax::Mode::Params;
            else if (IsWord("this"))
                param.mode = ParamSyntax::Mode::This;
            if (param.mode != ParamSyntax::Mode::Value)
                Next();
            param.type = ParseType();
            param.name = ExpectIdentifier("a parameter name");
            if (Accept("="))
                param.defaultValue = ParseExpression();
            params.push_back(std::move(param));
        } while (Accept(","));
        Expect(close);
        return params;
    }

    std::unique_ptr<TypeDeclSyntax> ParseTypeDecl(std::vector<AttributeSyntax> attributes, uint32_t modifiers, const SourceLocation& at,
                                                  const std::string& ns, const std::vector<std::string>& usings)
    {
        auto decl = std::make_unique<TypeDeclSyntax>();
        // The number is drawn before the members are parsed, so a type has a lower number than its
        // members and nested types. They share one counter, which records source order across the
        // separate member lists.
        decl->order = m_Order++;
        decl->location = at;
        decl->attributes = std::move(attributes);
        decl->modifiers = modifiers;
        decl->namespaceName = ns;
        decl->usings = usings;
        // The caller must have checked IsTypeKeyword: after class, struct, interface and delegate
        // are ruled out, the word is taken to be enum.
        const std::string keyword = Next().text;
        // Delegates put the return type before the name and constraints after the parameters, and
        // have no member block, so they are completed here and return early.
        if (keyword == "delegate")
        {
            decl->kind = TypeDeclSyntax::Kind::Delegate;
            decl->delegateReturn = ParseType();
            // The location moves to the name, as it does for the other kinds below, so messages
            // about a type point there.
            decl->location = Here();
            decl->name = ExpectIdentifier("a delegate name");
            decl->genericParams = ParseGenericParamNames();
            Expect("(");
            decl->delegateParams = ParseParams(")");
            SkipConstraints();
            ExpectDeclarationEnd("delegate");
            return decl;
        }
        decl->kind = keyword == "class"       ? TypeDeclSyntax::Kind::Class
                     : keyword == "struct"    ? TypeDeclSyntax::Kind::Struct
                     : keyword == "interface" ? TypeDeclSyntax::Kind::Interface
                                              : TypeDeclSyntax::Kind::Enum;
        decl->location = Here();
        decl->name = ExpectIdentifier("a type name");
        decl->genericParams = ParseGenericParamNames();
        // The list is stored as written: base class, interfaces and an enum's underlying type are
        // not told apart here.
        if (Accept(":"))
        {
            do
                decl->bases.push_back(ParseType());
            while (Accept(","));
        }
        SkipConstraints();
        Expect("{");
        if (decl->kind == TypeDeclSyntax::Kind::Enum)
            ParseEnumMembers(*decl);
        else
            ParseMembers(*decl, ns, usings);
        // A semicolon after the closing brace is optional, as in C#.
        Accept(";");
        return decl;
    }

    // Enum members become public constant fields. One written without a value has an empty value;
    // no number is worked out here.
    void ParseEnumMembers(TypeDeclSyntax& decl)
    {
        // Testing for the brace at the top of the loop allows both an empty enum and a trailing
        // comma, as in "{ A, B, }".
        while (!Accept("}"))
        {
            FieldSyntax field;
            field.attributes = ParseAttributes();
            field.location = Here();
            field.name = ExpectIdentifier("an enum member");
            field.modifiers = kModPublic | kModConst;
            if (Accept("="))
                field.value = ParseExpression();
            field.order = m_Order++;
            decl.fields.push_back(std::move(field));
            if (!Accept(","))
            {
                Expect("}");
                return;
            }
        }
    }

    // Fills the get and set slots in whichever order they are written. The property's name must be
    // set beforehand, because the duplicate message uses it.
    void ParseAccessors(PropertySyntax& property)
    {
        Expect("{");
        while (!Accept("}"))
        {
            AccessorSyntax accessor;
            accessor.attributes = ParseAttributes();
            accessor.location = Here();
            accessor.modifiers = ParseModifiers();
            accessor.present = true;
            const std::string which = ExpectIdentifier("'get' or 'set'");
            if (which != "get" && which != "set")
                Fail(accessor.location, "expected 'get' or 'set', found '" + which + "'");
            AccessorSyntax& slot = which == "get" ? property.get : property.set;
            // The flag in the slot tells whether this accessor was already read, so the test has
            // to precede the assignment below.
            if (slot.present)
                Fail(accessor.location, "property '" + property.name + "' has two '" + which + "' accessors");
            ExpectDeclarationEnd("accessor");
            slot = std::move(accessor);
        }
        // Without this test the "=" would be left for ParseMembers, which would complain about a
        // missing type instead of the initialiser.
        if (IsPunct("="))
            Fail(Here(), "declarations have no initialisers");
    }

    // Reads members up to the closing brace. The forms that do not begin with a type are tested
    // first, then the type is read, and what follows it tells operators, indexers, methods,
    // properties and fields apart.
    void ParseMembers(TypeDeclSyntax& decl, const std::string& ns, const std::vector<std::string>& usings)
    {
        while (!Accept("}"))
        {
            if (AtEnd())
                Expected("'}'");
            std::vector<AttributeSyntax> attributes = ParseAttributes();
            const SourceLocation at = Here();
            const uint32_t modifiers = ParseModifiers();
            if (IsTypeKeyword())
            {
                const std::string nestedNs = ns;
                // A nested type keeps the namespace of its outer type; the nesting is expressed by
                // its place in this list.
                decl.nested.push_back(ParseTypeDecl(std::move(attributes), modifiers, at, nestedNs, usings));
                continue;
            }
            if (IsWord("event"))
            {
                Next();
                TypeSyntax type = ParseType();
                do
                {
                    EventSyntax event;
                    // Copied, not moved, because one declaration can name several events, as in
                    // "event Handler A, B;".
                    event.attributes = attributes;
                    event.modifiers = modifiers;
                    event.type = type;
                    event.location = Here();
                    event.name = ExpectIdentifier("an event name");
                    if (IsPunct("{"))
                    {
                        // An event with explicit accessors ends its declaration, so no further
                        // names may follow it. The accessors are checked but not stored;
                        // hasAccessors is what remains of them.
                        Next();
                        event.hasAccessors = true;
                        for (int i = 0; i < 2; ++i)
                        {
                            ParseAttributes();
                            const std::string which = ExpectIdentifier("'add' or 'remove'");
                            if (which != "add" && which != "remove")
                                Fail(Here(), "expected 'add' or 'remove', found '" + which + "'");
                            ExpectDeclarationEnd("accessor");
                        }
                        Expect("}");
                        event.order = m_Order++;
                        decl.events.push_back(std::move(event));
                        break;
                    }
                    event.order = m_Order++;
                    decl.events.push_back(std::move(event));
                    if (IsPunct(";"))
                        break;
                    Expect(",");
                } while (true);
                // Takes the semicolon at which a plain list of names stopped. After an accessor
                // block it is optional.
                Accept(";");
                continue;
            }
            if (IsPunct("~"))
            {
                Next();
                MethodSyntax method;
                method.location = Here();
                method.attributes = std::move(attributes);
                method.modifiers = modifiers;
                method.kind = MethodSyntax::Kind::Finalizer;
                if (ExpectIdentifier("the class name") != decl.name)
                    Fail(method.location, "a finalizer must be named after its class '" + decl.name + "'");
                // The runtime knows a C# finalizer as the method Finalize, so the written "~Name"
                // form does not survive.
                method.name = "Finalize";
                Expect("(");
                Expect(")");
                ExpectDeclarationEnd("finalizer");
                method.order = m_Order++;
                decl.methods.push_back(std::move(method));
                continue;
            }
            // Conversions name their target type after the word operator, so they must be handled
            // before ParseType tries to read a leading return type.
            if ((modifiers & (kModImplicit | kModExplicit)) != 0)
            {
                MethodSyntax method;
                method.location = Here();
                method.attributes = std::move(attributes);
                method.modifiers = modifiers;
                method.kind = MethodSyntax::Kind::Conversion;
                if (!IsWord("operator"))
                    Expected("'operator'");
                Next();
                method.returnType = ParseType();
                method.name = (modifiers & kModImplicit) != 0 ? "op_Implicit" : "op_Explicit";
                Expect("(");
                method.params = ParseParams(")");
                ExpectDeclarationEnd("operator");
                method.order = m_Order++;
                decl.methods.push_back(std::move(method));
                continue;
            }
            // This must precede ParseType, which would take the class name as a return type.
            // Requiring "(" lets a member that returns its own class, such as "Node Next();", go
            // on to the code below.
            if (Peek().kind == TokenKind::Identifier && Peek().text == decl.name && IsPunct("(", 1))
            {
                MethodSyntax method;
                method.location = Here();
                method.attributes = std::move(attributes);
                method.modifiers = modifiers;
                method.kind = (modifiers & kModStatic) != 0 ? MethodSyntax::Kind::StaticConstructor : MethodSyntax::Kind::Constructor;
                // These are the metadata names of static and instance constructors.
                method.name = (modifiers & kModStatic) != 0 ? ".cctor" : ".ctor";
                Next();
                Next();
                method.params = ParseParams(")");
                if (IsPunct(":"))
                    Fail(Here(), "constructor initialisers belong to the body, not the declaration");
                ExpectDeclarationEnd("constructor");
                method.order = m_Order++;
                decl.methods.push_back(std::move(method));
                continue;
            }
            TypeSyntax type = ParseType();
            if (IsWord("operator"))
            {
                Next();
                MethodSyntax method;
                method.location = Here();
                method.attributes = std::move(attributes);
                method.modifiers = modifiers;
                method.kind = MethodSyntax::Kind::Operator;
                method.returnType = std::move(type);
                std::string op = Next().text;
                // Puts ">>" together from its two tokens. For "operator >" the next token is "(",
                // so it stays single.
                if (op == ">" && IsPunct(">"))
                {
                    Next();
                    op = ">>";
                }
                Expect("(");
                method.params = ParseParams(")");
                // The parameter count decides between the unary and the binary name, so the
                // parameters come first.
                method.name = OperatorName(op, method.params.size(), method.location);
                ExpectDeclarationEnd("operator");
                method.order = m_Order++;
                decl.methods.push_back(std::move(method));
                continue;
            }
            if (IsWord("this") && IsPunct("[", 1))
            {
                PropertySyntax property;
                property.location = Here();
                property.attributes = std::move(attributes);
                property.modifiers = modifiers;
                property.type = std::move(type);
                // Item is the metadata name C# gives an indexer by default.
                property.name = "Item";
                Next();
                Next();
                property.indexParams = ParseParams("]");
                ParseAccessors(property);
                property.order = m_Order++;
                decl.properties.push_back(std::move(property));
                continue;
            }
            // A member name, possibly qualified by an explicit interface.
            const SourceLocation nameAt = Here();
            // Reading the name as a type name handles the qualifier and generic arguments
            // together. "IMap<T>.Add" gives two segments: the last is the member, and the rest
            // becomes the interface.
            TypeSyntax qualified = ParseTypeName();
            TypeSegment last = std::move(qualified.segments.back());
            qualified.segments.pop_back();
            std::optional<TypeSyntax> explicitInterface;
            if (!qualified.segments.empty())
                explicitInterface = std::move(qualified);
            if (IsPunct("("))
            {
                MethodSyntax method;
                method.location = nameAt;
                method.attributes = std::move(attributes);
                method.modifiers = modifiers;
                method.returnType = std::move(type);
                method.name = last.name;
                method.explicitInterface = std::move(explicitInterface);
                for (const TypeSyntax& arg : last.args)
                {
                    // Generic parameters were read as type arguments, so anything beyond a bare
                    // name is refused here: "List<T>", "T[]" and "A.B" fail, and so does "int",
                    // which has two segments.
                    if (arg.segments.size() != 1 || !arg.segments[0].args.empty() || !arg.suffixes.empty() || arg.isGlobal)
                        Fail(arg.location, "expected a generic parameter name");
                    method.genericParams.push_back(arg.segments[0].name);
                }
                Next();
                method.params = ParseParams(")");
                SkipConstraints();
                ExpectDeclarationEnd("method");
                for (AttributeSyntax& a : method.attributes)
                    if (a.target == "return")
                        method.returnAttributes.push_back(a);
                method.order = m_Order++;
                decl.methods.push_back(std::move(method));
                continue;
            }
            // From here on the member can be a property or a field, and neither takes generic
            // parameters.
            if (!last.args.empty())
                Fail(nameAt, "expected '(' after the generic method name");
            if (IsPunct("{"))
            {
                PropertySyntax property;
                property.location = nameAt;
                property.attributes = std::move(attributes);
                property.modifiers = modifiers;
                property.type = std::move(type);
                property.name = last.name;
                property.explicitInterface = std::move(explicitInterface);
                ParseAccessors(property);
                property.order = m_Order++;
                decl.properties.push_back(std::move(property));
                continue;
            }
            if (explicitInterface)
                Fail(nameAt, "expected a method or a property after an interface name");
            // Fields, possibly several in one declaration.
            std::string name = last.name;
            SourceLocation fieldAt = nameAt;
            while (true)
            {
                FieldSyntax field;
                field.location = fieldAt;
                // Attributes, modifiers and type are copied because the next name in the same
                // declaration needs them too: "const int A = 1, B = 2;" makes two fields.
                field.attributes = attributes;
                field.modifiers = modifiers;
                field.type = type;
                field.name = name;
                if (Accept("="))
                {
                    // The value belongs to constants and is required for them; for other fields it
                    // would be code, which these files do not hold.
                    if ((modifiers & kModConst) == 0)
                        Fail(fieldAt, "declarations have no initialisers: only constants take a value");
                    field.value = ParseExpression();
                }
                else if ((modifiers & kModConst) != 0)
                    Fail(fieldAt, "constant '" + name + "' needs a value");
                field.order = m_Order++;
                decl.fields.push_back(std::move(field));
                if (Accept(";"))
                    break;
                // Catches "int X => 5;", which looks like a field up to this point, and reports it
                // as a body instead of a missing comma.
                if (IsPunct("{") || IsPunct("=>"))
                    ExpectDeclarationEnd("member");
                Expect(",");
                fieldAt = Here();
                name = ExpectIdentifier("a field name");
            }
        }
    }

    std::string m_Path;
    std::vector<Token> m_Tokens;
    // Index of the current token; stays within the list because Next does not step past the last
    // one.
    size_t m_Pos = 0;
    // Next number to give out, shared by types and members of all kinds. It starts at 0 for each
    // parser, so the numbers compare within one file.
    int m_Order = 0;
};
} // namespace

// The path is used for error positions and stored in the result; the file is not opened here. Each
// call builds its own Parser, so no position or numbering carries over between files.
FileSyntax ParseDeclarationFile(const std::string& path, const std::string& text)
{
    return Parser(path, Tokenize(path, text)).Run();
}
} // namespace tvgen
