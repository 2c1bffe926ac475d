/*
 * Keeps the GL function pointers as one macro list and builds from it a struct of typed pointers
 * and an enum of their positions. The loader expands the same list twice more, for the names it
 * looks up and for the address of each pointer, so one new X line updates all four views together.
 * Loading goes from an index to a name, from the name to an address, and from the index to the
 * slot that receives it. List order carries meaning: entries through glColorMaski are looked up
 * under their own names, while later ones wait for an extension step.
 */
#pragma once

#include <GLES3/gl32.h>
// The extension header after the core one, for the extension prototypes.
#include <GLES2/gl2ext.h>

#include <cstddef>

// Desktop entry points the ES headers do not declare; the same code runs on
// desktop levels when the process has them.
using KorvaPFNGetQueryObjectui64v = void(GL_APIENTRYP)(GLuint id, GLenum pname, GLuint64* params);
using KorvaPFNDrawBuffer = void(GL_APIENTRYP)(GLenum buffer);
using KorvaPFNPolygonMode = void(GL_APIENTRYP)(GLenum face, GLenum mode);
using KorvaPFNClearDepth = void(GL_APIENTRYP)(double depth);

// Every entry point of the function table, in table order: the core names
// first, then the members filled only from extensions. X(member, pointer type).
// clang-format off
#define KORVA_GLES_FUNCTIONS(X) \
    X(glActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(glAttachShader, PFNGLATTACHSHADERPROC) \
    X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(glBindBuffer, PFNGLBINDBUFFERPROC) \
    X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(glBindTexture, PFNGLBINDTEXTUREPROC) \
    X(glBlendEquation, PFNGLBLENDEQUATIONPROC) \
    X(glBlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    X(glBufferData, PFNGLBUFFERDATAPROC) \
    X(glBufferSubData, PFNGLBUFFERSUBDATAPROC) \
    X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(glClear, PFNGLCLEARPROC) \
    X(glClearColor, PFNGLCLEARCOLORPROC) \
    X(glClearDepthf, PFNGLCLEARDEPTHFPROC) \
    X(glClearStencil, PFNGLCLEARSTENCILPROC) \
    X(glColorMask, PFNGLCOLORMASKPROC) \
    X(glCompileShader, PFNGLCOMPILESHADERPROC) \
    X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    X(glCompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC) \
    X(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC) \
    X(glCopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC) \
    X(glCreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(glCreateShader, PFNGLCREATESHADERPROC) \
    X(glCullFace, PFNGLCULLFACEPROC) \
    X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(glDeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    X(glDeleteShader, PFNGLDELETESHADERPROC) \
    X(glDeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(glDepthFunc, PFNGLDEPTHFUNCPROC) \
    X(glDepthMask, PFNGLDEPTHMASKPROC) \
    X(glDisable, PFNGLDISABLEPROC) \
    X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(glDrawArrays, PFNGLDRAWARRAYSPROC) \
    X(glDrawElements, PFNGLDRAWELEMENTSPROC) \
    X(glIsEnabled, PFNGLISENABLEDPROC) \
    X(glEnable, PFNGLENABLEPROC) \
    X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(glFinish, PFNGLFINISHPROC) \
    X(glFlush, PFNGLFLUSHPROC) \
    X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(glFrontFace, PFNGLFRONTFACEPROC) \
    X(glGenBuffers, PFNGLGENBUFFERSPROC) \
    X(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(glGenTextures, PFNGLGENTEXTURESPROC) \
    X(glGetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) \
    X(glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(glGetError, PFNGLGETERRORPROC) \
    X(glGetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC) \
    X(glGetIntegerv, PFNGLGETINTEGERVPROC) \
    X(glGetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(glValidateProgram, PFNGLVALIDATEPROGRAMPROC) \
    X(glGetShaderiv, PFNGLGETSHADERIVPROC) \
    X(glGetShaderSource, PFNGLGETSHADERSOURCEPROC) \
    X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(glGetShaderPrecisionFormat, PFNGLGETSHADERPRECISIONFORMATPROC) \
    X(glGetString, PFNGLGETSTRINGPROC) \
    X(glGetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC) \
    X(glGetUniformiv, PFNGLGETUNIFORMIVPROC) \
    X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(glGetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC) \
    X(glLinkProgram, PFNGLLINKPROGRAMPROC) \
    X(glPixelStorei, PFNGLPIXELSTOREIPROC) \
    X(glPolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(glReadPixels, PFNGLREADPIXELSPROC) \
    X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    X(glScissor, PFNGLSCISSORPROC) \
    X(glShaderSource, PFNGLSHADERSOURCEPROC) \
    X(glStencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    X(glStencilMask, PFNGLSTENCILMASKPROC) \
    X(glStencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    X(glTexImage2D, PFNGLTEXIMAGE2DPROC) \
    X(glTexParameterf, PFNGLTEXPARAMETERFPROC) \
    X(glTexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(glTexParameteriv, PFNGLTEXPARAMETERIVPROC) \
    X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    X(glUniform1fv, PFNGLUNIFORM1FVPROC) \
    X(glUniform1i, PFNGLUNIFORM1IPROC) \
    X(glUniform1iv, PFNGLUNIFORM1IVPROC) \
    X(glUniform2fv, PFNGLUNIFORM2FVPROC) \
    X(glUniform2iv, PFNGLUNIFORM2IVPROC) \
    X(glUniform3fv, PFNGLUNIFORM3FVPROC) \
    X(glUniform3iv, PFNGLUNIFORM3IVPROC) \
    X(glUniform4fv, PFNGLUNIFORM4FVPROC) \
    X(glUniform4iv, PFNGLUNIFORM4IVPROC) \
    X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(glUseProgram, PFNGLUSEPROGRAMPROC) \
    X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC) \
    X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(glViewport, PFNGLVIEWPORTPROC) \
    X(glGenQueries, PFNGLGENQUERIESPROC) \
    X(glDeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(glBeginQuery, PFNGLBEGINQUERYPROC) \
    X(glEndQuery, PFNGLENDQUERYPROC) \
    X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(glIsVertexArray, PFNGLISVERTEXARRAYPROC) \
    X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(glBeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    X(glEndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC) \
    X(glTransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    X(glBindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    X(glDeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    X(glGenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    X(glTexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(glTexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    X(glCompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC) \
    X(glTexStorage2D, PFNGLTEXSTORAGE2DPROC) \
    X(glTexStorage3D, PFNGLTEXSTORAGE3DPROC) \
    X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(glGetStringi, PFNGLGETSTRINGIPROC) \
    X(glGetIntegeri_v, PFNGLGETINTEGERI_VPROC) \
    X(glMapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(glUnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(glFlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC) \
    X(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) \
    X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC) \
    X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) \
    X(glCopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC) \
    X(glDrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(glReadBuffer, PFNGLREADBUFFERPROC) \
    X(glFramebufferTextureLayer, PFNGLFRAMEBUFFERTEXTURELAYERPROC) \
    X(glFramebufferTexture, PFNGLFRAMEBUFFERTEXTUREPROC) \
    X(glBindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    X(glGetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC) \
    X(glGetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) \
    X(glGetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC) \
    X(glGetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC) \
    X(glUniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC) \
    X(glVertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    X(glGetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(glProgramBinary, PFNGLPROGRAMBINARYPROC) \
    X(glProgramParameteri, PFNGLPROGRAMPARAMETERIPROC) \
    X(glGenSamplers, PFNGLGENSAMPLERSPROC) \
    X(glDeleteSamplers, PFNGLDELETESAMPLERSPROC) \
    X(glBindSampler, PFNGLBINDSAMPLERPROC) \
    X(glSamplerParameteri, PFNGLSAMPLERPARAMETERIPROC) \
    X(glGetInternalformativ, PFNGLGETINTERNALFORMATIVPROC) \
    X(glFenceSync, PFNGLFENCESYNCPROC) \
    X(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC) \
    X(glDeleteSync, PFNGLDELETESYNCPROC) \
    X(glProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC) \
    X(glProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC) \
    X(glProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC) \
    X(glProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC) \
    X(glProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC) \
    X(glProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC) \
    X(glProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC) \
    X(glProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC) \
    X(glProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC) \
    X(glProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC) \
    X(glProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC) \
    X(glProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC) \
    X(glProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC) \
    X(glProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC) \
    X(glProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC) \
    X(glProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC) \
    X(glProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC) \
    X(glProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC) \
    X(glProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC) \
    X(glProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC) \
    X(glProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC) \
    X(glBindImageTexture, PFNGLBINDIMAGETEXTUREPROC) \
    X(glDispatchCompute, PFNGLDISPATCHCOMPUTEPROC) \
    X(glDispatchComputeIndirect, PFNGLDISPATCHCOMPUTEINDIRECTPROC) \
    X(glGetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC) \
    X(glGetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC) \
    X(glGetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC) \
    X(glDrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC) \
    X(glDrawElementsIndirect, PFNGLDRAWELEMENTSINDIRECTPROC) \
    X(glMemoryBarrier, PFNGLMEMORYBARRIERPROC) \
    X(glPatchParameteri, PFNGLPATCHPARAMETERIPROC) \
    X(glCopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC) \
    X(glGetQueryObjectui64v, KorvaPFNGetQueryObjectui64v) \
    X(glDrawBuffer, KorvaPFNDrawBuffer) \
    X(glPolygonMode, KorvaPFNPolygonMode) \
    X(glClearDepth, KorvaPFNClearDepth) \
    X(glDrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC) \
    X(glDrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC) \
    X(glBlendFuncSeparatei, PFNGLBLENDFUNCSEPARATEIPROC) \
    X(glBlendEquationi, PFNGLBLENDEQUATIONIPROC) \
    X(glBlendEquationSeparatei, PFNGLBLENDEQUATIONSEPARATEIPROC) \
    X(glColorMaski, PFNGLCOLORMASKIPROC) \
    X(glFramebufferTexture2DMultisampleEXT, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC) \
    X(glResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC) \
    X(glMapBufferOES, PFNGLMAPBUFFEROESPROC) \
    X(glDebugMessageControl, PFNGLDEBUGMESSAGECONTROLKHRPROC) \
    X(glDebugMessageCallback, PFNGLDEBUGMESSAGECALLBACKKHRPROC) \
    X(glDebugMessageInsert, PFNGLDEBUGMESSAGEINSERTKHRPROC) \
    X(glObjectLabel, PFNGLOBJECTLABELKHRPROC) \
    X(glGetObjectLabel, PFNGLGETOBJECTLABELKHRPROC) \
    X(glPushDebugGroup, PFNGLPUSHDEBUGGROUPKHRPROC) \
    X(glPopDebugGroup, PFNGLPOPDEBUGGROUPKHRPROC) \
    X(glPushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC) \
    X(glPopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC) \
    X(glLabelObjectEXT, PFNGLLABELOBJECTEXTPROC) \
    X(glGetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC) \
    X(glTexPageCommitment, PFNGLTEXPAGECOMMITMENTEXTPROC) \
    X(glBlendBarrier, PFNGLBLENDBARRIERKHRPROC)
// clang-format on

// One pointer per GL entry point, named after the function; null when the
// running GL does not have it. Callers check the capability record before an
// optional one.
struct GLESFunctions
{
// One X entry becomes one data member: X(glFlush, PFNGLFLUSHPROC) turns into a PFNGLFLUSHPROC
// called glFlush that starts as null. The null start matters to the loader, whose Fill helper
// writes only to a member that is still null, and to HasExtension, which tests pointers such as
// glGetStringi before it calls them. The semicolon belongs to the macro because the list puts
// nothing between its entries.
#define KORVA_GLES_MEMBER(name, type) type name = nullptr;
    // The GL headers can declare prototypes with these same names at global scope. Inside a class
    // built on this struct the member is found first, so glGetString in a GLESApi method calls
    // through the table; elsewhere the call has to name an object. Two entries with the same name
    // would be a duplicate member and fail to compile. The pointer type must match the real
    // signature, since the loader casts a raw address to it and nothing checks the result.
    KORVA_GLES_FUNCTIONS(KORVA_GLES_MEMBER)
#undef KORVA_GLES_MEMBER
};

// The members by position, for the loader and the recording table.
enum GLESFunctionIndex : int
{
// Joining the prefix to the name gives kGLES_glActiveTexture = 0, kGLES_glAttachShader = 1 and so
// on down the list; the pointer type goes unused here. No value is written by hand, so inserting
// or moving an entry renumbers those after it. Code should therefore use the enumerators and not
// keep the plain numbers anywhere that outlives a build.
#define KORVA_GLES_INDEX(name, type) kGLES_##name,
    // The count that follows the last entry equals the number of entries, so valid indexes run
    // from 0 to kGLESFunctionCount - 1. The core count comes from a position too: if glColorMaski
    // had index 200, it would be 201 and the first loading loop would cover 0 to 200. A core
    // function added below glColorMaski is skipped by that loop and needs its own Fill, unless
    // kGLESCoreFunctionCount is changed to name the new last core entry.
    KORVA_GLES_FUNCTIONS(KORVA_GLES_INDEX)
#undef KORVA_GLES_INDEX
        kGLESFunctionCount
};

// The core names resolved first, in table order.
constexpr int kGLESCoreFunctionCount = kGLES_glColorMaski + 1;

// The name of a member ("glActiveTexture").
const char* GetGLESFunctionName(int index);
// The member's slot as an untyped pointer slot.
void** GetGLESFunctionSlot(GLESFunctions& functions, int index);
