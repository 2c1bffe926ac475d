// Hand-written bodies of System.Uri: a reference split into scheme,
// authority, path, query and fragment as RFC 3986 appendix B does, checked
// when it must be absolute, and resolved against a base by section 5.2.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "libtarvic/include/vm/Exception.h"
#include "CoreSupport.h"
#include "tarvic-program.h"

namespace
{
// The optional parts tell absent from present but empty: "a?" has an empty query while "a" has
// none, and Recompose puts the "?" back just for the first. The path needs no such state, as a
// missing path is the same as an empty one. Delimiters are left out of the stored text.
struct UriParts
{
    std::optional<std::u16string> scheme;
    std::optional<std::u16string> authority;
    std::u16string path;
    std::optional<std::u16string> query;
    std::optional<std::u16string> fragment;
};

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

UriParts SplitReference(std::u16string_view text)
{
    UriParts parts;
    size_t at = 0;
    const size_t colon = text.find_first_of(u":/?#");
    // A colon counts as the end of a scheme when it comes before any slash, question mark or hash.
    // In "a/b:c" the slash is found first, so the whole text is a path.
    if (colon != std::u16string_view::npos && colon > 0 && text[colon] == u':' && IsAsciiLetter(text[0]))
    {
        bool scheme = true;
        for (size_t i = 1; i < colon; ++i)
            scheme = scheme && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]) || text[i] == u'+' || text[i] == u'-' || text[i] == u'.');
        // With a character that a scheme may not hold, at stays 0 and the text up to the colon
        // falls into the path.
        if (scheme)
        {
            parts.scheme = std::u16string(text.substr(0, colon));
            at = colon + 1;
        }
    }
    if (text.substr(at, 2) == u"//")
    {
        const size_t end = std::min(text.find_first_of(u"/?#", at + 2), text.size());
        parts.authority = std::u16string(text.substr(at + 2, end - at - 2));
        at = end;
    }
    const size_t pathEnd = std::min(text.find_first_of(u"?#", at), text.size());
    parts.path = std::u16string(text.substr(at, pathEnd - at));
    at = pathEnd;
    if (at < text.size() && text[at] == u'?')
    {
        // A second "?" belongs to the query, so the search here is for "#" alone.
        const size_t end = std::min(text.find(u'#', at), text.size());
        parts.query = std::u16string(text.substr(at + 1, end - at - 1));
        at = end;
    }
    if (at < text.size() && text[at] == u'#')
        parts.fragment = std::u16string(text.substr(at + 1));
    return parts;
}

// Why an absolute reference is malformed; null when it is not.
const char* AbsoluteFault(std::u16string_view text, const UriParts& parts)
{
    if (text.empty())
        return "Invalid URI: The URI is empty.";
    if (!parts.scheme)
        return "Invalid URI: The format of the URI could not be determined.";
    // Space, the control characters and DEL are refused in the whole text, not just in the host.
    // Characters above 0x7F pass.
    for (const char16_t c : text)
        if (c <= 0x20 || c == 0x7F)
            return "Invalid URI: The URI contains invalid characters.";
    // A lowered copy is used for the comparison, so "HTTP" needs a host as "http" does while the
    // stored scheme keeps its case.
    std::u16string scheme = *parts.scheme;
    for (char16_t& c : scheme)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    const bool needsHost = scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"ws" || scheme == u"wss";
    // "mailto:x" is accepted without an authority, but "http:x" is not.
    if (!parts.authority)
        return needsHost ? "Invalid URI: The hostname could not be parsed." : nullptr;
    std::u16string_view host = *parts.authority;
    // User information ends at the last "@", so what follows it is the host and port.
    if (const size_t at = host.rfind(u'@'); at != std::u16string_view::npos)
        host = host.substr(at + 1);
    std::u16string_view port;
    // A bracketed address holds colons of its own, so the port has to be looked for after the
    // bracket. In "[::1]:80" the bracket closes at 4, the colon is at 5 and the port starts at 6.
    if (!host.empty() && host[0] == u'[')
    {
        const size_t close = host.find(u']');
        if (close == std::u16string_view::npos)
            return "Invalid URI: The hostname could not be parsed.";
        if (close + 1 < host.size())
        {
            if (host[close + 1] != u':')
                return "Invalid URI: The hostname could not be parsed.";
            port = host.substr(close + 2);
        }
        host = host.substr(0, close + 1);
    }
    else if (const size_t colon = host.rfind(u':'); colon != std::u16string_view::npos)
    {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    uint32_t number = 0;
    for (const char16_t c : port)
    {
        // The limit is tested after each digit, so number is at most 65535 before it is multiplied
        // and cannot overflow 32 bits. "65536" fails on its last digit, when 6553 becomes 65536.
        if (!IsAsciiDigit(c) || (number = number * 10 + uint32_t(c - u'0')) > 65535)
            return "Invalid URI: Invalid port specified.";
    }
    if (needsHost && host.empty())
        return "Invalid URI: The hostname could not be parsed.";
    return nullptr;
}

// Section 5.2.4.
std::u16string RemoveDotSegments(std::u16string_view input)
{
    std::u16string in(input);
    std::u16string out;
    while (!in.empty())
    {
        if (in.compare(0, 3, u"../") == 0)
            in.erase(0, 3);
        else if (in.compare(0, 2, u"./") == 0)
            in.erase(0, 2);
        else if (in.compare(0, 3, u"/./") == 0)
            in.erase(0, 2);
        else if (in == u"/.")
            in = u"/";
        else if (in.compare(0, 4, u"/../") == 0 || in == u"/..")
        {
            in = in.size() == 3 ? std::u16string(u"/") : in.substr(3);
            // Removes the last segment together with its slash. At the root out is already empty
            // and stays so, which makes "/../a" come out as "/a".
            const size_t last = out.rfind(u'/');
            out.erase(last == std::u16string::npos ? 0 : last);
        }
        else if (in == u"." || in == u"..")
            in.clear();
        else
        {
            // The search skips a leading slash, so the segment moved is "/a" and the slash after
            // it stays in front of the next one.
            const size_t next = in.find(u'/', in[0] == u'/' ? 1 : 0);
            const size_t length = next == std::u16string::npos ? in.size() : next;
            out.append(in, 0, length);
            in.erase(0, length);
        }
    }
    return out;
}

// Section 5.2.3.
std::u16string Merge(const UriParts& base, const std::u16string& reference)
{
    if (base.authority && base.path.empty())
        return u"/" + reference;
    const size_t slash = base.path.rfind(u'/');
    return slash == std::u16string::npos ? reference : base.path.substr(0, slash + 1) + reference;
}

// Section 5.2.2, strict: a reference with a scheme is taken as it is.
UriParts Resolve(const UriParts& base, const UriParts& reference)
{
    UriParts target;
    if (reference.scheme)
    {
        target = reference;
        target.path = RemoveDotSegments(reference.path);
        return target;
    }
    target.scheme = base.scheme;
    target.fragment = reference.fragment;
    if (reference.authority)
    {
        target.authority = reference.authority;
        target.path = RemoveDotSegments(reference.path);
        target.query = reference.query;
        return target;
    }
    target.authority = base.authority;
    // An empty path means the same document: "?x" keeps the base path and changes the query, and
    // "#f" keeps both. The base path is copied without removing dots.
    if (reference.path.empty())
    {
        target.path = base.path;
        target.query = reference.query ? reference.query : base.query;
        return target;
    }
    target.path = RemoveDotSegments(reference.path[0] == u'/' ? reference.path : Merge(base, reference.path));
    target.query = reference.query;
    return target;
}

// Section 5.3.
std::u16string Recompose(const UriParts& parts)
{
    std::u16string out;
    if (parts.scheme)
        out += *parts.scheme + u":";
    if (parts.authority)
        out += u"//" + *parts.authority;
    out += parts.path;
    if (parts.query)
        out += u"?" + *parts.query;
    if (parts.fragment)
        out += u"#" + *parts.fragment;
    return out;
}

System_String* OptionalText(const std::optional<std::u16string>& part)
{
    return part ? corelib::NewString(*part) : nullptr;
}

std::optional<std::u16string> OptionalPart(System_String* text)
{
    return text == nullptr ? std::nullopt : std::optional<std::u16string>(std::u16string(corelib::View(text)));
}

// The inverse of Store. A null string field becomes an absent part, and the path is read without
// that test because Store writes a string there even when it is empty.
UriParts PartsOf(System_Uri* uri)
{
    UriParts parts;
    parts.scheme = OptionalPart(uri->scheme);
    parts.authority = OptionalPart(uri->authority);
    parts.path = std::u16string(corelib::View(uri->path));
    parts.query = OptionalPart(uri->query);
    parts.fragment = OptionalPart(uri->fragment);
    return parts;
}

// A null scheme field is the mark of a relative URI that the properties below and ResolveInto
// test.
void Store(System_Uri* self, System_String* source, const UriParts& parts)
{
    self->source = source;
    self->scheme = OptionalText(parts.scheme);
    self->authority = OptionalText(parts.authority);
    self->path = corelib::NewString(parts.path);
    self->query = OptionalText(parts.query);
    self->fragment = OptionalText(parts.fragment);
}

[[noreturn]] void RaiseUriFormat(const char* message)
{
    corelib::Raise("UriFormatException", message);
}

// Shared by the two constructors that take a base. The result is checked after recomposing, since
// neither of them checks the reference by itself. Nothing is stored in self until that check has
// passed, and source becomes the resolved text, not the relative one given.
void ResolveInto(System_Uri* self, System_Uri* baseUri, const UriParts& reference)
{
    if (baseUri == nullptr)
        corelib::RaiseArgumentNull("baseUri");
    if (baseUri->scheme == nullptr)
        corelib::RaiseArgumentOutOfRange("baseUri", "This operation is not supported for a relative URI.");
    const UriParts target = Resolve(PartsOf(baseUri), reference);
    const std::u16string text = Recompose(target);
    if (const char* fault = AbsoluteFault(text, target))
        RaiseUriFormat(fault);
    Store(self, corelib::NewString(text), target);
}
} // namespace

TV_BODY(System_Uri_ctor_String)
{
    TV_METHOD_INIT(System_Uri_ctor_String);
    (void)method;
    // Kind 1 demands an absolute URI, so "a/b" fails here for want of a scheme.
    System_Uri_ctor_String_UriKind(self, uriString, 1, TV_METHOD(System.Uri::.ctor(System.String, System.UriKind)));
}

TV_BODY(System_Uri_ctor_String_UriKind)
{
    TV_METHOD_INIT(System_Uri_ctor_String_UriKind);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (uriString == nullptr)
        corelib::RaiseArgumentNull("uriString");
    if (uriKind < 0 || uriKind > 2)
        tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetArgumentException("uriKind", "The value of the UriKind is not valid."));
    const std::u16string_view text = corelib::View(uriString);
    const UriParts parts = SplitReference(text);
    if (uriKind == 1 || (uriKind == 0 && parts.scheme))
    {
        if (const char* fault = AbsoluteFault(text, parts))
            RaiseUriFormat(fault);
    }
    else if (uriKind == 2 && parts.scheme)
        RaiseUriFormat("Invalid URI: The format of the URI could not be determined.");
    Store(self, uriString, parts);
}

TV_BODY(System_Uri_ctor_Uri_String)
{
    TV_METHOD_INIT(System_Uri_ctor_Uri_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    if (relativeUri == nullptr)
        corelib::RaiseArgumentNull("relativeUri");
    ResolveInto(self, baseUri, SplitReference(corelib::View(relativeUri)));
}

TV_BODY(System_Uri_ctor_Uri_Uri)
{
    TV_METHOD_INIT(System_Uri_ctor_Uri_Uri);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // This test has to come before PartsOf, which reads the fields of relativeUri directly.
    if (relativeUri == nullptr)
        corelib::RaiseArgumentNull("relativeUri");
    ResolveInto(self, baseUri, PartsOf(relativeUri));
}

TV_BODY(System_Uri_get_IsAbsoluteUri)
{
    (void)method;
    return self->scheme != nullptr;
}

TV_BODY(System_Uri_get_AbsoluteUri)
{
    (void)method;
    if (self->scheme == nullptr)
        tarvic::vm::Exception::Raise(
            tarvic::vm::Exception::GetInvalidOperationException("This operation is not supported for a relative URI."));
    // Built anew from the stored parts at each call, so it rests on those fields and not on
    // source.
    return corelib::NewString(Recompose(PartsOf(self)));
}

TV_BODY(System_Uri_get_OriginalString)
{
    (void)method;
    return self->source;
}

TV_BODY(System_Uri_ToString)
{
    (void)method;
    // A relative URI gives back its source text, where the AbsoluteUri getter would raise.
    return self->scheme == nullptr ? self->source : corelib::NewString(Recompose(PartsOf(self)));
}
