/*
 * Fills the GL function table for a device level, answers questions about the driver's extensions
 * and strings, and picks the level with which a GL device is made. Loading runs in a fixed order:
 * the level is stored, the core names are resolved, and only then are extension names tried,
 * because checking an extension calls glGetString or glGetIntegerv and glGetStringi through the
 * table being filled. The default lookup depends on the same order, since it asks the API object
 * about extensions before it turns to EGL. These queries read the current GL context, so one must
 * be current while entry points load.
 */
#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"

namespace
{
// Ties one function name to the extensions that can supply it. GetGLESProcExtensions searches
// these records and GLESProcessLookup acts on the answer.
struct GLESProcExtensions
{
    // Compared whole and case-sensitively, so the suffix counts: glObjectLabel and
    // glObjectLabelKHR need separate records.
    const char* name;
    // One or more extension names with spaces between them; a single advertised one is enough.
    const char* extensions;
};

// The functions the process may lack that an extension provides. glvnd's
// eglGetProcAddress answers every name with a dispatch stub, so a name is asked
// there only while one of these extensions is advertised.
constexpr GLESProcExtensions kGLESProcExtensionTable[] = {
    {"glBlendFuncSeparateiARB", "GL_ARB_draw_buffers_blend"},
    {"glBlendEquationiARB", "GL_ARB_draw_buffers_blend"},
    {"glBlendEquationSeparateiARB", "GL_ARB_draw_buffers_blend"},
    {"glRenderbufferStorageMultisampleEXT", "GL_EXT_multisampled_render_to_texture GL_EXT_framebuffer_multisample"},
    {"glFramebufferTexture2DMultisampleEXT", "GL_EXT_multisampled_render_to_texture"},
    {"glRenderbufferStorageMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glFramebufferTexture2DMultisampleIMG", "GL_IMG_multisampled_render_to_texture"},
    {"glRenderbufferStorageMultisampleAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glResolveMultisampleFramebufferAPPLE", "GL_APPLE_framebuffer_multisample"},
    {"glRenderbufferStorageMultisampleNV", "GL_NV_framebuffer_multisample"},
    {"glDebugMessageControlKHR", "GL_KHR_debug"},
    {"glDebugMessageCallbackKHR", "GL_KHR_debug"},
    {"glDebugMessageInsertKHR", "GL_KHR_debug"},
    {"glObjectLabelKHR", "GL_KHR_debug"},
    {"glGetObjectLabelKHR", "GL_KHR_debug"},
    {"glPushDebugGroupKHR", "GL_KHR_debug"},
    {"glPopDebugGroupKHR", "GL_KHR_debug"},
    {"glDebugMessageControl", "GL_KHR_debug"},
    {"glDebugMessageCallback", "GL_KHR_debug"},
    {"glDebugMessageInsert", "GL_KHR_debug"},
    {"glObjectLabel", "GL_KHR_debug"},
    {"glGetObjectLabel", "GL_KHR_debug"},
    {"glPushDebugGroup", "GL_KHR_debug"},
    {"glPopDebugGroup", "GL_KHR_debug"},
    {"glPushGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glPopGroupMarkerEXT", "GL_EXT_debug_marker"},
    {"glLabelObjectEXT", "GL_EXT_debug_label"},
    {"glGetObjectLabelEXT", "GL_EXT_debug_label"},
    {"glGenQueriesEXT", "GL_EXT_disjoint_timer_query GL_EXT_occlusion_query_boolean"},
    {"glDeleteQueriesEXT", "GL_EXT_disjoint_timer_query GL_EXT_occlusion_query_boolean"},
    {"glBeginQueryEXT", "GL_EXT_disjoint_timer_query GL_EXT_occlusion_query_boolean"},
    {"glEndQueryEXT", "GL_EXT_disjoint_timer_query GL_EXT_occlusion_query_boolean"},
    {"glGetQueryObjectui64vEXT", "GL_EXT_disjoint_timer_query"},
    {"glGetQueryObjectui64vNV", "GL_NV_timer_query"},
    {"glTexImage3DOES", "GL_OES_texture_3D"},
    {"glTexSubImage3DOES", "GL_OES_texture_3D"},
    {"glBindVertexArrayOES", "GL_OES_vertex_array_object"},
    {"glDeleteVertexArraysOES", "GL_OES_vertex_array_object"},
    {"glGenVertexArraysOES", "GL_OES_vertex_array_object"},
    {"glDrawBuffersEXT", "GL_EXT_draw_buffers"},
    {"glDrawBuffersNV", "GL_NV_draw_buffers"},
    {"glReadBufferNV", "GL_NV_read_buffer"},
    {"glBlitFramebufferNV", "GL_NV_framebuffer_blit"},
    {"glDiscardFramebufferEXT", "GL_EXT_discard_framebuffer"},
    {"glMapBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glFlushMappedBufferRangeEXT", "GL_EXT_map_buffer_range"},
    {"glUnmapBufferOES", "GL_OES_mapbuffer GL_OES_map_buffer"},
    {"glUnmapBufferEXT", "GL_EXT_map_buffer_range"},
    {"glMapBufferOES", "GL_OES_mapbuffer GL_OES_map_buffer"},
    {"glGetProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glProgramBinaryOES", "GL_OES_get_program_binary"},
    {"glCopyImageSubDataOES", "GL_OES_copy_image"},
    {"glCopyImageSubDataEXT", "GL_EXT_copy_image"},
    {"glPatchParameteriOES", "GL_OES_tessellation_shader"},
    {"glPatchParameteriEXT", "GL_EXT_tessellation_shader"},
    {"glDrawElementsBaseVertexOES", "GL_OES_draw_elements_base_vertex"},
    {"glDrawElementsInstancedBaseVertexOES", "GL_OES_draw_elements_base_vertex"},
    {"glDrawElementsBaseVertexEXT", "GL_EXT_draw_elements_base_vertex"},
    {"glDrawElementsInstancedBaseVertexEXT", "GL_EXT_draw_elements_base_vertex"},
    {"glTexPageCommitmentARB", "GL_ARB_sparse_texture"},
    {"glTexPageCommitmentEXT", "GL_EXT_sparse_texture"},
    {"glTexStorage2DEXT", "GL_EXT_texture_storage"},
    {"glTexStorage3DEXT", "GL_EXT_texture_storage"},
    {"glBlendBarrierKHR", "GL_KHR_blend_equation_advanced"},
    {"glBlendBarrierNV", "GL_NV_blend_equation_advanced"},
};

// Handle for the symbols of the running program and the libraries loaded with it. It stays null if
// dlopen fails, and it is not closed here, so addresses found through it do not lose their library
// by this code.
void* s_GLESProcessHandle = nullptr;
// Lets one thread open the handle while others that arrive meanwhile wait, so none reads it half
// set.
std::once_flag s_GLESProcessHandleOnce;

// Walks a space-separated list and stops at the first advertised name. For
// "GL_EXT_disjoint_timer_query GL_EXT_occlusion_query_boolean" the first token is 27 characters
// long, the space at offset 27 is skipped and the second token starts at 28. An empty list gives
// false.
bool AnyExtensionOf(const GLESApi& api, const char* list)
{
    const char* at = list;
    while (*at != '\0')
    {
        const char* end = std::strchr(at, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
        // HasExtension needs a terminated string, but a token inside the list ends at a space, so
        // it is copied out. The zero fill supplies the terminator as long as the token has at most
        // 95 characters; a longer one is passed over, not cut short.
        char name[96] = {};
        if (length < sizeof(name))
        {
            std::memcpy(name, at, length);
            if (api.HasExtension(name))
                return true;
        }
        at += length;
        while (*at == ' ')
            ++at;
    }
    return false;
}

// Finds a whole name in a space-separated string, where a plain strstr would also accept the start
// of a longer name. Looking for GL_EXT_draw_buffers in GL_EXT_draw_buffers_indexed matches at the
// front, but the character at offset 19 is '_', so the search goes on from the next character.
bool ExtensionTokenIn(const char* all, const char* name)
{
    const size_t length = std::strlen(name);
    // An empty name would match at every position, the terminator included, and the step to at + 1
    // would then leave the string.
    if (length == 0)
        return false;
    for (const char* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        // The test against the start of the string must come first, because at[-1] does not exist
        // there.
        const bool startOk = at == all || at[-1] == ' ';
        const bool endOk = at[length] == '\0' || at[length] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

// Bundles what the loading steps share, so that each step only names a member and a GL function.
// It lives for one LoadEntryPoints call and owns nothing.
struct GLESLoaderContext
{
    GLESApi& api;
    GLESProcLookup lookup;
    // Handed to the lookup unchanged. GLESProcessLookup reads it as a GLESApi pointer, while
    // another lookup may give it its own meaning.
    void* user;

    void* Find(const char* name) const { return lookup(name, user); }

    // Fills the member with the name only while it is still null.
    template <typename T> void Fill(T& member, const char* name) const
    {
        // The lookup is not even called for a member that is already set, so earlier names take
        // priority over later ones. A failed lookup leaves null, and the next Fill for that member
        // gets its turn.
        if (member == nullptr)
            member = reinterpret_cast<T>(Find(name));
    }
};
} // namespace

// Null means that the table does not tie the name to an extension, which GLESProcessLookup takes
// as a reason not to ask EGL. The core names of the first loading step get this answer, so by
// default they come from the process alone.
const char* GetGLESProcExtensions(const char* name)
{
    for (const GLESProcExtensions& entry : kGLESProcExtensionTable)
        if (std::strcmp(entry.name, name) == 0)
            return entry.extensions;
    return nullptr;
}

// Prefers a symbol the process exports and returns it without looking at extensions. Otherwise the
// name must be in the table, the API object must be given and one of the listed extensions must be
// advertised before EGL is asked. A null user therefore limits the search to exported symbols.
void* GLESProcessLookup(const char* name, void* user)
{
    std::call_once(s_GLESProcessHandleOnce, [] { s_GLESProcessHandle = dlopen(nullptr, RTLD_LAZY); });
    if (s_GLESProcessHandle != nullptr)
        if (void* found = dlsym(s_GLESProcessHandle, name))
            return found;
    const char* extensions = GetGLESProcExtensions(name);
    // The cast from void* is unchecked: the pointer has to be a GLESApi*, as the short
    // LoadEntryPoints overload passes it.
    const auto* api = static_cast<const GLESApi*>(user);
    if (extensions == nullptr || api == nullptr || !AnyExtensionOf(*api, extensions))
        return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

void GLESApi::LoadEntryPoints(GLDeviceLevel level)
{
    LoadEntryPoints(level, &GLESProcessLookup, this);
}

// A lookup passed in here replaces the process and EGL search for all names. It should answer null
// for what it lacks, because several steps below ask for extension functions without checking the
// extension first.
void GLESApi::LoadEntryPoints(GLDeviceLevel level, GLESProcLookup lookup, void* user)
{
    // Has to precede the first HasExtension call, which chooses between the single string and the
    // indexed query by this level.
    m_Level = level;
    const GLESLoaderContext loader{*this, lookup, user};
    // The base view is what GetGLESFunctionSlot takes; writes through it land in this object's own
    // members.
    GLESFunctions& table = *this;
    // 1. The core names, null included.
    for (int i = 0; i < kGLESCoreFunctionCount; ++i)
        *GetGLESFunctionSlot(table, i) = loader.Find(GetGLESFunctionName(i));

    // 2. Per-target blending from the ARB names.
    if (HasExtension("GL_ARB_draw_buffers_blend"))
    {
        // Needed only where the unsuffixed names did not resolve in the first step, as Fill keeps
        // those.
        loader.Fill(glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        loader.Fill(glBlendEquationi, "glBlendEquationiARB");
        loader.Fill(glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }

    // 3. Multisampling: the EXT renderbuffer form wins whenever it resolves.
    if (auto ext = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(loader.Find("glRenderbufferStorageMultisampleEXT")))
        glRenderbufferStorageMultisample = ext;
    // The renderbuffer pointer was just replaced even if the core name had resolved, so it stays
    // paired with this EXT texture attachment call. Fill would have kept the core function
    // instead.
    loader.Fill(glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleEXT");
    // From here on a vendor form is used only if nothing has resolved yet. The resulting order for
    // renderbuffer storage is EXT, core, IMG, APPLE, NV.
    if (glRenderbufferStorageMultisample == nullptr)
        glRenderbufferStorageMultisample =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(loader.Find("glRenderbufferStorageMultisampleIMG"));
    // The IMG form shares the EXT member, so callers use one pointer whichever of the two was
    // found.
    loader.Fill(glFramebufferTexture2DMultisampleEXT, "glFramebufferTexture2DMultisampleIMG");
    if (glRenderbufferStorageMultisample == nullptr)
        glRenderbufferStorageMultisample =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(loader.Find("glRenderbufferStorageMultisampleAPPLE"));
    loader.Fill(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    if (glRenderbufferStorageMultisample == nullptr)
        glRenderbufferStorageMultisample =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(loader.Find("glRenderbufferStorageMultisampleNV"));

    // 4. Debug functions.
    const bool es = IsGLLevelES(level);
    // KHR_debug gives its functions a KHR suffix on OpenGL ES and none on desktop GL, hence the
    // choice by level. No extension check stands here: the default lookup makes it by way of its
    // table, and a failed lookup leaves the member null.
    loader.Fill(glDebugMessageControl, es ? "glDebugMessageControlKHR" : "glDebugMessageControl");
    loader.Fill(glDebugMessageCallback, es ? "glDebugMessageCallbackKHR" : "glDebugMessageCallback");
    loader.Fill(glDebugMessageInsert, es ? "glDebugMessageInsertKHR" : "glDebugMessageInsert");
    loader.Fill(glObjectLabel, es ? "glObjectLabelKHR" : "glObjectLabel");
    loader.Fill(glGetObjectLabel, es ? "glGetObjectLabelKHR" : "glGetObjectLabel");
    loader.Fill(glPushDebugGroup, es ? "glPushDebugGroupKHR" : "glPushDebugGroup");
    loader.Fill(glPopDebugGroup, es ? "glPopDebugGroupKHR" : "glPopDebugGroup");
    // The marker and label functions have the same EXT name on both kinds of level.
    loader.Fill(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    loader.Fill(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    loader.Fill(glLabelObjectEXT, "glLabelObjectEXT");
    loader.Fill(glGetObjectLabelEXT, "glGetObjectLabelEXT");

    // 5. Queries.
    loader.Fill(glGenQueries, "glGenQueriesEXT");
    loader.Fill(glDeleteQueries, "glDeleteQueriesEXT");
    // Three names can fill this member: the unsuffixed one from the first step, then EXT, then NV
    // below. The 64-bit result is tied to timer queries, so the table does not list the occlusion
    // query extension for it, as it does for the other four query functions.
    loader.Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    loader.Fill(glBeginQuery, "glBeginQueryEXT");
    loader.Fill(glEndQuery, "glEndQueryEXT");
    loader.Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // 6. Extension forms of core functions.
    if (HasExtension("GL_OES_texture_3D"))
    {
        // Extensions are checked here as well as in the default lookup, so these steps stay closed
        // for a custom lookup that answers every name.
        loader.Fill(glTexImage3D, "glTexImage3DOES");
        loader.Fill(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (HasExtension("GL_OES_vertex_array_object"))
    {
        loader.Fill(glBindVertexArray, "glBindVertexArrayOES");
        loader.Fill(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        loader.Fill(glGenVertexArrays, "glGenVertexArraysOES");
    }
    // The branch follows what is advertised, not what resolves: with both extensions present only
    // the EXT name is tried, even if its lookup fails.
    if (HasExtension("GL_EXT_draw_buffers"))
        loader.Fill(glDrawBuffers, "glDrawBuffersEXT");
    else if (HasExtension("GL_NV_draw_buffers"))
        loader.Fill(glDrawBuffers, "glDrawBuffersNV");
    if (HasExtension("GL_NV_read_buffer"))
        loader.Fill(glReadBuffer, "glReadBufferNV");
    if (HasExtension("GL_NV_framebuffer_blit"))
        loader.Fill(glBlitFramebuffer, "glBlitFramebufferNV");
    // The discard call takes the same target, count and attachment list as
    // glInvalidateFramebuffer, so it can stand in that slot.
    if (HasExtension("GL_EXT_discard_framebuffer"))
        loader.Fill(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (HasExtension("GL_EXT_map_buffer_range"))
    {
        loader.Fill(glMapBufferRange, "glMapBufferRangeEXT");
        loader.Fill(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // Two spellings of unmap are tried for the one member, and the OES one wins if both
        // resolve.
        loader.Fill(glUnmapBuffer, "glUnmapBufferOES");
        loader.Fill(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (HasExtension("GL_OES_map_buffer"))
    {
        loader.Fill(glMapBufferOES, "glMapBufferOES");
        loader.Fill(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (HasExtension("GL_OES_get_program_binary"))
    {
        // Reading and loading a program binary are filled side by side, since a saved binary is of
        // use only if it can be loaded again.
        loader.Fill(glGetProgramBinary, "glGetProgramBinaryOES");
        loader.Fill(glProgramBinary, "glProgramBinaryOES");
    }
    if (HasExtension("GL_OES_copy_image"))
        loader.Fill(glCopyImageSubData, "glCopyImageSubDataOES");
    else if (HasExtension("GL_EXT_copy_image"))
        loader.Fill(glCopyImageSubData, "glCopyImageSubDataEXT");
    if (HasExtension("GL_OES_tessellation_shader"))
        loader.Fill(glPatchParameteri, "glPatchParameteriOES");
    else if (HasExtension("GL_EXT_tessellation_shader"))
        loader.Fill(glPatchParameteri, "glPatchParameteriEXT");
    // Both base-vertex calls are asked for with the same suffix, OES before EXT.
    if (HasExtension("GL_OES_draw_elements_base_vertex"))
    {
        loader.Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        loader.Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasExtension("GL_EXT_draw_elements_base_vertex"))
    {
        loader.Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        loader.Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasExtension("GL_ARB_sparse_texture"))
        loader.Fill(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (HasExtension("GL_EXT_sparse_texture"))
        loader.Fill(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (HasExtension("GL_EXT_texture_storage"))
    {
        loader.Fill(glTexStorage2D, "glTexStorage2DEXT");
        loader.Fill(glTexStorage3D, "glTexStorage3DEXT");
    }
    // glBlendBarrier lies past the core boundary of the list, so these two names are its only
    // sources.
    if (HasExtension("GL_KHR_blend_equation_advanced"))
        loader.Fill(glBlendBarrier, "glBlendBarrierKHR");
    else if (HasExtension("GL_NV_blend_equation_advanced"))
        loader.Fill(glBlendBarrier, "glBlendBarrierNV");
}

// Asks the driver afresh on each call and caches nothing, so outside loading the answer is better
// kept than asked for repeatedly. It calls only through the table and never starts a lookup, which
// is why the lookup may call it.
bool GLESApi::HasExtension(const char* name) const
{
    // With this flag the checked extension steps are skipped and the default lookup stops short of
    // EGL, while symbols exported by the process can still be found.
    if (HasCommandLineFlag("no-extensions"))
        return false;
    // ES 2.0 offers only the single string. The indexed query came with ES 3.0, and desktop core
    // profiles no longer accept GL_EXTENSIONS in glGetString.
    if (m_Level == kGLLevelES2)
    {
        if (glGetString == nullptr)
            return false;
        const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        return all != nullptr && ExtensionTokenIn(all, name);
    }
    if (glGetIntegerv == nullptr || glGetStringi == nullptr)
        return false;
    // Starting from 0 means that a query which fails and writes nothing leads to an empty loop.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const auto* one = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (one != nullptr && std::strcmp(one, name) == 0)
            return true;
    }
    return false;
}

// Returns the driver's list even when the no-extensions flag makes HasExtension answer false. At
// ES 2.0 the text is copied as it is; at other levels each name gets a space in front, as in "
// GL_A GL_B", so the result starts with a space. Without the needed pointers it is empty.
std::string GLESApi::GetExtensionsString() const
{
    std::string all;
    if (m_Level == kGLLevelES2)
    {
        if (glGetString != nullptr)
            if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
                all = text;
        return all;
    }
    if (glGetIntegerv == nullptr || glGetStringi == nullptr)
        return all;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (const auto* one = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))))
        {
            all += ' ';
            all += one;
        }
    return all;
}

const char* GLESApi::GetDriverString(int which) const
{
    if (glGetString == nullptr)
        return "";
    // The vendor, renderer and version enums are consecutive, so which = 0, 1 or 2 selects them in
    // that order. The text belongs to the driver and must not be freed; a null answer becomes "",
    // so callers can print the result directly.
    const auto* text = reinterpret_cast<const char*>(glGetString(static_cast<GLenum>(GL_VENDOR + which)));
    return text != nullptr ? text : "";
}

// Both arrays have 13 entries, 0 to 12, indexed directly by level, so a new level needs a name at
// the same position in each. The leading space is part of the name. Level 2 gives " <OpenGL ES
// 3.0>", or " <OpenGL ES 3.0 (no extensions)>" with the force-clamped flag.
const char* GetGLDeviceLevelName(GLDeviceLevel level)
{
    static const char* const kNames[] = {
        " <OpenGL>",     " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
        " <OpenGL 3.2>", " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",    " <OpenGL 4.2>",
        " <OpenGL 4.3>", " <OpenGL 4.4>",    " <OpenGL 4.5>"};
    static const char* const kClampedNames[] = {" <OpenGL>",
                                                " <OpenGL ES 2.0 (no extensions)>",
                                                " <OpenGL ES 3.0 (no extensions)>",
                                                " <OpenGL ES 3.1 (no extensions)>",
                                                " <OpenGL ES 3.1 AEP (no extensions)>",
                                                " <OpenGL 3.2 (no extensions)>",
                                                " <OpenGL 3.3 (no extensions)>",
                                                " <OpenGL 4.0 (no extensions)>",
                                                " <OpenGL 4.1 (no extensions)>",
                                                " <OpenGL 4.2 (no extensions)>",
                                                " <OpenGL 4.3 (no extensions)>",
                                                " <OpenGL 4.4 (no extensions)>",
                                                " <OpenGL 4.5 (no extensions)>"};
    // An unknown level falls back to the plain name at 0, which keeps the index within the arrays.
    if (level < 0 || level > kGLLevelDesktopLast)
        level = 0;
    if (level == 0)
        return kNames[0];
    return HasCommandLineFlag("force-clamped") ? kClampedNames[level] : kNames[level];
}

GLDeviceLevel GetRequestedGLDeviceLevel(int32_t deviceType, int32_t selectedRenderingAPI)
{
    switch (deviceType)
    {
    case 8:
        return kGLLevelES2;
    case 17:
        return kGLLevelDesktopLast;
    case 11:
        switch (selectedRenderingAPI)
        {
        case 2:
            return kGLLevelES2;
        case 3:
            return kGLLevelES3;
        case 4:
            return kGLLevelES31;
        default:
            return kGLLevelES31AEP;
        }
    default:
        return 0;
    }
}

namespace
{
// Null until SetGfxDeviceGLESMaker runs, and no device can be created before that.
GfxDeviceGLESMaker s_GfxDeviceGLESMaker = nullptr;
} // namespace

// A plain store without a lock, so it belongs before the first CreateGfxDeviceGLES call. A later
// call replaces the maker, and null turns creation off again.
void SetGfxDeviceGLESMaker(GfxDeviceGLESMaker maker)
{
    s_GfxDeviceGLESMaker = maker;
}

// Chooses the level and leaves construction to the registered maker, whose result is passed on
// unchanged. Null comes back for a device type without a level or when no maker is set.
GfxDevice* CreateGfxDeviceGLES(int32_t deviceType)
{
    const GLDeviceLevel level = GetRequestedGLDeviceLevel(deviceType, GetGLESShellServices().GetSelectedRenderingAPI());
    if (level == 0 || s_GfxDeviceGLESMaker == nullptr)
        return nullptr;
    return s_GfxDeviceGLESMaker(level);
}

namespace
{
// The # operator turns each member name into its string, in enum order, so the enum value is also
// the index here. These are the exact symbol names the first loading step asks for.
constexpr const char* kGLESFunctionNames[] = {
#define KORVA_GLES_NAME(name, type) #name,
    KORVA_GLES_FUNCTIONS(KORVA_GLES_NAME)
#undef KORVA_GLES_NAME
};
} // namespace

// An index out of range gives an empty string, so the result can go to string functions without a
// null test.
const char* GetGLESFunctionName(int index)
{
    return index >= 0 && index < kGLESFunctionCount ? kGLESFunctionNames[index] : "";
}

// A switch over the enum finds the member by name and assumes nothing about how the struct is laid
// out. Unlike the name function it answers null out of range, so a caller must check the index or
// the result before writing; the loading loop stays below the core count.
void** GetGLESFunctionSlot(GLESFunctions& functions, int index)
{
    switch (index)
    {
// Treats a function pointer member as a void* slot, which relies on both having the same size and
// form, as dlsym's own void* result does.
#define KORVA_GLES_SLOT(name, type)                                                                                                        \
    case kGLES_##name:                                                                                                                     \
        return reinterpret_cast<void**>(&functions.name);
        KORVA_GLES_FUNCTIONS(KORVA_GLES_SLOT)
#undef KORVA_GLES_SLOT
    default:
        return nullptr;
    }
}
