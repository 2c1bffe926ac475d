/*
 * Gives each GL member a plain logging function and hands those functions out in place of the real
 * GL pointers. Lookup turns a requested name into a member index, stores the real pointer under
 * that index and returns the logging entry. When called, an entry finds the active table, records
 * the call, then runs the script if there is one, else the real function, else returns a
 * value-initialised result. The entries hold no state, so they depend on the one file-level
 * pointer that the constructor sets and the destructor clears.
 */
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/opengles/GLESApi.h"

namespace
{
GLESRecordingTable* s_ActiveRecordingTable = nullptr;

void GLESAppendArgument(std::string& out, const void* value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", value);
    out += text;
}
void GLESAppendArgument(std::string& out, double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    out += text;
}
// The non-template overloads win on an exact match, so the casts to const void* and double below
// end there instead of recursing.
template <typename T> void GLESAppendArgument(std::string& out, T value)
{
    // This test must come before the general pointer test, because a function pointer cannot be
    // static_cast to const void*.
    if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
        out += value != nullptr ? "fn" : "null";
    else if constexpr (std::is_pointer_v<T>)
        GLESAppendArgument(out, static_cast<const void*>(value));
    else if constexpr (std::is_floating_point_v<T>)
        GLESAppendArgument(out, static_cast<double>(value));
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        out += std::to_string(static_cast<long long>(value));
    else if constexpr (std::is_integral_v<T>)
        out += std::to_string(static_cast<unsigned long long>(value));
    else
        out += "?";
}

template <int Index, typename Pointer> struct GLESRecordingEntry;

template <int Index, typename R, typename... A> struct GLESRecordingEntry<Index, R (*)(A...)>
{
    static R Call(A... arguments)
    {
        GLESRecordingTable* table = GLESRecordingTable::Active();
        if (table == nullptr)
            return R();
        if (table->LogArguments())
        {
            std::string text;
            // The comma fold runs left to right, so arguments 1 and 2 become "1, 2" with no
            // leading separator.
            bool first = true;
            ((text += first ? "" : ", ", first = false, GLESAppendArgument(text, arguments)), ...);
            table->Record(Index, std::move(text));
        }
        else
            table->RecordName(Index);
        // A script hides the real function. The cast holds because Script stores a std::function
        // built from the same member's pointer type.
        if (void* script = table->ScriptOf(Index))
            return (*static_cast<std::function<R(A...)>*>(script))(arguments...);
        if (void* real = table->Real(Index))
            return reinterpret_cast<R (*)(A...)>(real)(arguments...);
        return R();
    }
};

void* const kGLESRecordingEntries[] = {
#define KORVA_GLES_ENTRY(name, pointer) reinterpret_cast<void*>(&GLESRecordingEntry<kGLES_##name, pointer>::Call),
    KORVA_GLES_FUNCTIONS(KORVA_GLES_ENTRY)
#undef KORVA_GLES_ENTRY
};

// The member a looked-up name fills: its own, or the core member of an
// extension form.
int GLESMemberOfName(const char* name)
{
    struct Alias
    {
        const char* name;
        int member;
    };
    static const Alias kAliases[] = {
        {"glDiscardFramebufferEXT", kGLES_glInvalidateFramebuffer},
        {"glFramebufferTexture2DMultisampleIMG", kGLES_glFramebufferTexture2DMultisampleEXT},
        {"glTexPageCommitmentARB", kGLES_glTexPageCommitment},
        {"glTexPageCommitmentEXT", kGLES_glTexPageCommitment},
        {"glBlendBarrierKHR", kGLES_glBlendBarrier},
        {"glBlendBarrierNV", kGLES_glBlendBarrier},
    };
    for (const Alias& alias : kAliases)
        if (std::strcmp(alias.name, name) == 0)
            return alias.member;
    for (int i = 0; i < kGLESFunctionCount; ++i)
        if (std::strcmp(GetGLESFunctionName(i), name) == 0)
            return i;
    // Runs only after the exact search, so members whose own name ends in a suffix are already
    // found. "glBlitFramebufferNV" is searched again as "glBlitFramebuffer".
    const std::string text = name;
    for (const char* suffix : {"ARB", "EXT", "OES", "KHR", "NV", "IMG", "APPLE"})
    {
        const size_t length = std::strlen(suffix);
        if (text.size() > length && text.compare(text.size() - length, length, suffix) == 0)
        {
            const std::string core = text.substr(0, text.size() - length);
            for (int i = 0; i < kGLESFunctionCount; ++i)
                if (core == GetGLESFunctionName(i))
                    return i;
        }
    }
    return -1;
}
} // namespace

GLESRecordingTable::GLESRecordingTable(bool forwardToGL) : m_Forward(forwardToGL)
{
    s_ActiveRecordingTable = this;
}

GLESRecordingTable::~GLESRecordingTable()
{
    // A table constructed later may have taken over, and its registration must survive this one's
    // end.
    if (s_ActiveRecordingTable == this)
        s_ActiveRecordingTable = nullptr;
}

GLESRecordingTable* GLESRecordingTable::Active()
{
    return s_ActiveRecordingTable;
}

int GLESRecordingTable::Count(const char* member) const
{
    const size_t length = std::strlen(member);
    // Accepts both log forms, "name" and "name(arguments)". The check after the prefix keeps
    // glUniform1f from counting glUniform1fv.
    return static_cast<int>(std::count_if(
        m_Calls.begin(), m_Calls.end(),
        [&](const std::string& call) { return call.compare(0, length, member) == 0 && (call.size() == length || call[length] == '('); }));
}

void* GLESRecordingTable::Lookup(const char* name, void* user)
{
    auto* table = static_cast<GLESRecordingTable*>(user);
    const int member = GLESMemberOfName(name);
    // Hiding compares the requested spelling, not the member, so an extension form stays available
    // when only the core name is hidden.
    if (member < 0 || std::find(table->m_HiddenNames.begin(), table->m_HiddenNames.end(), name) != table->m_HiddenNames.end())
        return nullptr;
    void* real = table->m_Forward ? GLESProcessLookup(name, const_cast<void*>(table->m_Api)) : nullptr;
    const bool scripted = std::find(table->m_ScriptedNames.begin(), table->m_ScriptedNames.end(), name) != table->m_ScriptedNames.end();
    if (real == nullptr && !scripted)
        return nullptr;
    // Names that share a member share this slot: the last real function found wins, and a scripted
    // name without one leaves it alone.
    if (real != nullptr)
        table->m_Real[member] = real;
    return kGLESRecordingEntries[member];
}
