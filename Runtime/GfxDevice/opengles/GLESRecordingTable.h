#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

// The pointer type of a table member by its index.
template <int Index> struct GLESFunctionType;
#define KORVA_GLES_TYPE(name, pointer)                                                                                                     \
    template <> struct GLESFunctionType<kGLES_##name>                                                                                      \
    {                                                                                                                                      \
        using type = pointer;                                                                                                              \
    };
KORVA_GLES_FUNCTIONS(KORVA_GLES_TYPE)
#undef KORVA_GLES_TYPE

// A GL function table that logs each call and then forwards it to the real GL
// (what the process lookup found) or answers it from a script; a member with
// neither answers zero. Its lookup hands out one logging entry per member, so a
// GLESApi loaded through it calls GL only through the log. One table is active
// at a time (the entries are plain functions); the thread that owns the GL
// context uses it.
class GLESRecordingTable
{
public:
    // forwardToGL: resolve real entry points through the process lookup; off,
    // only scripted names exist.
    explicit GLESRecordingTable(bool forwardToGL);
    ~GLESRecordingTable();
    GLESRecordingTable(const GLESRecordingTable&) = delete;
    GLESRecordingTable& operator=(const GLESRecordingTable&) = delete;

    // The lookup for GLESApi::LoadEntryPoints / Init; user is this table.
    static void* Lookup(const char* name, void* user);
    // The api whose extensions gate the real lookup's extension names.
    void SetApi(const void* api) { m_Api = api; }

    // Names the lookup answers although no real function exists (scripted
    // ones); a name the real GL lacks resolves only when listed here.
    void AddName(const std::string& name) { m_ScriptedNames.push_back(name); }
    // Names the lookup refuses, even when the real GL has them.
    void HideName(const std::string& name) { m_HiddenNames.push_back(name); }

    // Answers calls of member Index with the function instead of GL.
    template <int Index, typename F> void Script(F function)
    {
        using Pointer = typename GLESFunctionType<Index>::type;
        m_Scripts[Index] = std::make_shared<std::function<std::remove_pointer_t<Pointer>>>(std::move(function));
    }
    void Unscript(int index) { m_Scripts[index].reset(); }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    // Calls of the member since the last Clear.
    int Count(const char* member) const;
    void Clear() { m_Calls.clear(); }
    // Whether each call's arguments are logged too (off: names only, for speed).
    void SetLogArguments(bool on) { m_LogArguments = on; }

    // For the logging entries.
    static GLESRecordingTable* Active();
    void Record(int index, std::string arguments) { m_Calls.push_back(std::string(GetGLESFunctionName(index)) + "(" + arguments + ")"); }
    void RecordName(int index) { m_Calls.emplace_back(GetGLESFunctionName(index)); }
    bool LogArguments() const { return m_LogArguments; }
    void* Real(int index) const { return m_Real[index]; }
    void* ScriptOf(int index) const { return m_Scripts[index].get(); }

private:
    bool m_Forward;
    const void* m_Api = nullptr;
    bool m_LogArguments = true;
    void* m_Real[kGLESFunctionCount] = {};
    std::shared_ptr<void> m_Scripts[kGLESFunctionCount];
    std::vector<std::string> m_Calls;
    std::vector<std::string> m_ScriptedNames;
    std::vector<std::string> m_HiddenNames;
};
