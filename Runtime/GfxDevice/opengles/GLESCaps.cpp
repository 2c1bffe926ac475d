/*
 * Works out what the current OpenGL or OpenGL ES context can do and stores the answers in the
 * GraphicsCaps record. GLESApi::Init drives the sequence: it loads the entry points for the
 * requested level, lets InitGLESCaps settle the running level and fill the record, builds the
 * translation tables from that record, and last probes the render-texture formats through those
 * tables. Within InitGLESCaps the order of statements matters, because later flags are computed
 * from earlier ones. Extension and integer queries go through GLESCapsRules, whose clamped mode,
 * chosen on the command line, hides many extensions. A file-level pointer keeps the GLES part of
 * the record reachable afterwards.
 */
#include "Runtime/GfxDevice/opengles/GLESCaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Points into the record last handed to InitGLESCaps and owns nothing, so that record has to
// outlive every use of GetGLESCaps.
GraphicsCapsGLES* s_GLESCaps = nullptr;

// Values of desktop or extension limits the ES headers may not name.
constexpr GLenum kGLMaxTextureMaxAnisotropy = 0x84FF;
constexpr GLenum kGLStereo = 0x0C33;
constexpr GLenum kGLMaxSamplesIMG = 0x9135;
constexpr GLenum kGLMaxTransformFeedbackBuffers = 0x8E70;

// Small query helper built on the stack by the rule functions. It borrows the api by reference and
// must not outlive it. Picking Ext or ExtU for a rule decides whether the feature survives clamped
// mode, so swapping one for the other changes what a clamped run reports.
class GLESCapsRules
{
public:
    GLESCapsRules(GLESApi& api, bool clamped) : m_Api(api), m_Clamped(clamped) {}

    // ext(X | Y | ...)
    bool Ext(std::initializer_list<const char*> names) const
    {
        // The names are alternatives: the first one found ends the search. A rule that needs two
        // extensions together has to join two calls with &&.
        for (const char* name : names)
            if (m_Api.HasExtension(name))
                return true;
        return false;
    }
    // ext'(X | Y | ...): never when clamped.
    bool ExtU(std::initializer_list<const char*> names) const { return !m_Clamped && Ext(names); }
    int Int(GLenum name) const
    {
        // Starts at zero because GL leaves the output untouched when it rejects a name. A missing
        // entry point, an unknown limit and a real zero therefore all read as 0, and the rules
        // below treat 0 as "not available".
        GLint value = 0;
        if (m_Api.glGetIntegerv != nullptr)
            m_Api.glGetIntegerv(name, &value);
        return value;
    }

private:
    GLESApi& m_Api;
    bool m_Clamped;
};

bool GLESContains(const EngineString& text, const char* part)
{
    // Case-sensitive substring match, so a short name also covers longer ones: "Adreno (TM) 2"
    // matches a renderer called "Adreno (TM) 225".
    return std::strstr(text.c_str(), part) != nullptr;
}

// Reads the decimal digits at the start of the text and stops at the first other character: "3.2"
// gives 3, and text with no leading digit gives 0.
int GLESLeadingInt(const std::string& text)
{
    int value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            break;
        // Stops long digit runs before the int can overflow. The largest value that may still grow
        // is 100000, so the result never exceeds 1000009.
        if (value > 100000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

GraphicsCapsGLES* GetGLESCaps()
{
    // Null until InitGLESCaps has run once.
    return s_GLESCaps;
}

// Needs the entry points loaded and the api already tied to this same record, because
// GetFramebufferBits, called near the end, reads the multisample flags written here. When moving a
// rule, check which flags it reads: a flag read before its assignment holds whatever the record
// had before.
void InitGLESCaps(GLESApi& api, GraphicsCaps& caps, GLDeviceLevel& level)
{
    GraphicsCapsGLES& gles = caps.gles;
    s_GLESCaps = &gles;
    const bool clamped = HasCommandLineFlag("force-clamped");
    const GLESCapsRules rules(api, clamped);

    // 2. The running level.
    const GLDeviceLevel requested = level;
    GLDeviceLevel running = requested;
    // For an ES2 request the context is not asked for its version: the numbers are fixed at 2.0
    // and the level stays as requested, even if the driver's version string names a newer one.
    if (requested == kGLLevelES2)
    {
        gles.majorVersion = 2;
        gles.minorVersion = 0;
    }
    else
    {
        gles.majorVersion = rules.Int(GL_MAJOR_VERSION);
        gles.minorVersion = rules.Int(GL_MINOR_VERSION);
        const int major = gles.majorVersion;
        const int minor = gles.minorVersion;
        // Starting from the highest level means an unrecognised version does not lower the
        // request. An ES 3.1 or 3.2 context takes this path too, so the min below returns exactly
        // the level that was asked for.
        GLDeviceLevel found = kGLLevelDesktopLast;
        if (IsGLLevelES(requested))
        {
            if (major == 2)
                found = kGLLevelES2;
            else if (major == 3 && minor == 0)
                found = kGLLevelES3;
        }
        else if (major == 4)
            found = minor + 7;
        else if (major == 3)
            found = minor <= 2 ? 5 : 6;
        // The context can only lower the request. A request for level 10 on a 4.1 context finds 1
        // + 7 = 8 and runs at 8, while a request for 6 on the same context stays at 6.
        running = std::min(found, requested);
    }
    // The caller's variable, the record and the api must agree on the lowered level before any
    // rule below uses it. The entry points were loaded earlier, for the requested level.
    level = running;
    gles.apiLevel = running;
    api.SetLevel(running);
    const GLDeviceLevel l = running;
    const bool es2 = l == kGLLevelES2;
    const bool es3 = IsGLLevelES3(l);
    const bool es31 = l == kGLLevelES31 || l == kGLLevelES31AEP;
    const bool aep = l == kGLLevelES31AEP;
    const bool desktop = IsGLLevelDesktop(l);
    const bool esLevel = IsGLLevelES(l);

    // 3. Identity.
    caps.defaultVertexChannels = 134;
    // Chosen from the running level, not the requested one. The request for 10 that was lowered to
    // 8 above gets 41 here, not 50. The comparisons with 7 and 9 are only reached by levels that
    // are neither ES2, ES3 nor ES 3.1, so the order of the branches matters.
    if (es2)
        caps.shaderCaps = 30;
    else if (l == kGLLevelES3)
        caps.shaderCaps = 40;
    else if (es31)
        caps.shaderCaps = 50;
    else if (l <= 7)
        caps.shaderCaps = 40;
    else if (l <= 9)
        caps.shaderCaps = 41;
    else
        caps.shaderCaps = 50;
    caps.rendererString = api.GetDriverString(1);
    caps.vendorString = api.GetDriverString(0);
    caps.driverVersionString = api.GetDriverString(2);
    gles.forceClamped = clamped;
    caps.driverLibraryString = "n/a";

    // 4. The version string's pieces.
    const std::string version = caps.driverVersionString.c_str();
    std::vector<std::string> pieces;
    SplitString(version, ' ', pieces, 4);
    gles.glesVersion = 0;
    // ES drivers report strings of the form "OpenGL ES 3.2 rest". That splits into "OpenGL", "ES",
    // "3.2" and the rest, so glesVersion becomes 3 and the fourth piece becomes the library
    // string. Other strings leave glesVersion at 0 and the library string at "n/a".
    if (pieces.size() >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        gles.glesVersion = GLESLeadingInt(pieces[2]);
        if (pieces.size() >= 4)
            caps.driverLibraryString = pieces[3].c_str();
    }
    // Makes the fixed string start with "OpenGL" in either case: a desktop string such as "4.1
    // rest" becomes "OpenGL 4.1 rest", while an ES string is kept as it is.
    if (!pieces.empty() && pieces[0] == "OpenGL")
        caps.fixedVersionString = version.c_str();
    else
        caps.fixedVersionString = ("OpenGL " + version).c_str();

    GLESShellServices& shell = GetGLESShellServices();
    caps.videoMemoryMB = static_cast<float>(shell.GetGraphicsMemoryMB());
    // The comparison is strict: generation 17 still gives tier 0, and 18 is the first to give tier
    // 1.
    caps.activeTier = shell.KorvaQueryDeviceGeneration() > 17 ? 1 : 0;

    // 5. Driver flags.
    const EngineString& renderer = caps.rendererString;
    gles.isPowerVR = GLESContains(renderer, "PowerVR");
    gles.isPowerVR = true;
    gles.isMali = GLESContains(renderer, "Mali");
    gles.isAdreno = GLESContains(renderer, "Adreno");
    gles.isTegra = GLESContains(renderer, "Tegra");
    gles.isIntel = GLESContains(renderer, "Intel");
    gles.isNVIDIA = GLESContains(renderer, "NVIDIA");
    gles.isAMD = GLESContains(renderer, "AMD") || GLESContains(renderer, "ATI");
    gles.isVivante = GLESContains(caps.vendorString, "Vivante");
    // The list is consulted at the ES2 level only. The same renderer running at a higher level
    // keeps the flag false.
    gles.hasKnownDriverQuirk = false;
    if (es2)
        for (const char* name : {"Mali-200", "Mali-300", "Mali-400", "Mali-450", "Mali-470", "PowerVR SGX", "Adreno (TM) 2", "Tegra 3",
                                 "Tegra 4", "Vivante GC1000", "VideoCore IV", "Bluestacks"})
            if (GLESContains(renderer, name))
                gles.hasKnownDriverQuirk = true;
    gles.isAdrenoQuirk = gles.isAdreno;
    gles.isPowerVROrMali = gles.isPowerVR || gles.isMali;

    // Limits.
    caps.maxTexImageUnits = std::min(rules.Int(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTexUnits = caps.maxTexImageUnits;
    gles.hasVertexTextures = rules.Int(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    caps.maxTextureSize = rules.Int(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = rules.Int(GL_MAX_CUBE_MAP_TEXTURE_SIZE);

    // Feature flags whose values the limits need.
    caps.has2DArrayTextures = !gles.isVivante && (desktop || es3);
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? rules.Int(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    // A level of 1 means no anisotropic filtering, and hasAnisoFilter is derived from that. The
    // limit is queried only when the extension is listed, since the name is unknown to GL
    // otherwise. Clamped mode always yields 1.
    caps.maxAnisoLevel = rules.ExtU({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"})
                             ? rules.Int(kGLMaxTextureMaxAnisotropy)
                             : 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    gles.maxRenderbufferSize = rules.Int(GL_MAX_RENDERBUFFER_SIZE);
    caps.maxRenderTextureSize = gles.maxRenderbufferSize;
    // This must be settled before the attachment count is read. Without draw buffers the count is
    // taken as 0 and maxMRTs becomes 1, so there is always one colour target. With them, a driver
    // reporting 16 attachments gives 8.
    if (l >= kGLLevelES3)
        gles.hasDrawBuffers = true;
    else
        gles.hasDrawBuffers =
            rules.Ext({"WEBGL_draw_buffers"}) || (rules.Ext({"GL_NV_draw_buffers"}) && rules.Ext({"GL_NV_fbo_color_attachments"}));
    const int colorAttachments = gles.hasDrawBuffers ? rules.Int(GL_MAX_COLOR_ATTACHMENTS) : 0;
    caps.maxMRTs = colorAttachments >= 1 ? std::min(colorAttachments, 8) : 1;
    gles.maxVertexAttributes = std::min(rules.Int(GL_MAX_VERTEX_ATTRIBS), 15);
    // ES2 counts whole four-component vectors while later versions count single components.
    // Multiplying by 4 puts both in the same unit: 128 vectors become 512 components.
    gles.maxVertexUniformComponents = es2 ? rules.Int(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : rules.Int(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasUniformBuffers = desktop || es3 || rules.ExtU({"GL_ARB_uniform_buffer_object"});
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = rules.Int(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = std::min(rules.Int(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
    }
    // From level 10 on compute is taken as given. In clamped mode only the ES 3.1 levels keep it,
    // and otherwise all three desktop extensions have to be present together. The storage, atomic
    // and image limits are queried only after this says yes.
    if (l >= 10)
        caps.hasComputeShaders = true;
    else if (es31 || clamped)
        caps.hasComputeShaders = es31;
    else
        caps.hasComputeShaders = rules.Ext({"GL_ARB_compute_shader"}) && rules.Ext({"GL_ARB_shader_image_load_store"}) &&
                                 rules.Ext({"GL_ARB_shader_storage_buffer_object"});
    if (caps.hasComputeShaders)
    {
        gles.maxShaderStorageBufferBindings = std::min(rules.Int(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = std::min(rules.Int(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        // Bounded by the storage-buffer limit after that limit was itself cut to 24. With 32 image
        // units and 96 storage bindings the result is 24; with 8 image units it is 8.
        caps.maxRandomWriteTargets = std::min(rules.Int(GL_MAX_IMAGE_UNITS), gles.maxShaderStorageBufferBindings);
    }
    else
        caps.maxRandomWriteTargets = 0;
    // ES2 has no transform feedback, so the count is 0. Levels 5 and 6 ask for the buffer limit
    // only when the extension that introduced it is listed; the remaining cases report a single
    // buffer. No level reports more than 4.
    if (es2)
        gles.maxTransformFeedbackBuffers = 0;
    else if (l >= 7)
        gles.maxTransformFeedbackBuffers = std::min(rules.Int(kGLMaxTransformFeedbackBuffers), 4);
    else if ((l == 5 || l == 6) && rules.ExtU({"GL_ARB_transform_feedback3"}))
        gles.maxTransformFeedbackBuffers = std::min(rules.Int(kGLMaxTransformFeedbackBuffers), 4);
    else
        gles.maxTransformFeedbackBuffers = 1;

    // Feature flags, in the table's order.
    gles.hasDrawIndirect = l >= 7 || es31 || rules.ExtU({"GL_ARB_draw_indirect"});
    gles.hasDrawBaseVertex =
        desktop || rules.ExtU({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex", "GL_ARB_draw_elements_base_vertex"});
    gles.hasCopyBuffer = desktop || es3 || rules.ExtU({"GL_ARB_copy_buffer"});
    gles.copyBufferMode = gles.hasCopyBuffer ? 2 : 1;
    gles.hasDebugLabels = rules.Ext({"GL_EXT_debug_label"});
    gles.hasDebugOutput = false;
    gles.hasNVNonLinearDepth = rules.ExtU({"GL_NV_depth_nonlinear"});
    gles.hasNVCoverageSample = rules.ExtU({"GL_NV_coverage_sample"});
    caps.hasMultiSampleAutoResolve =
        !clamped && rules.Ext({"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
    // 7. Multisampling.
    if (l >= kGLLevelES3)
        caps.hasMultiSample = true;
    else if (!clamped && !caps.hasMultiSampleAutoResolve)
        caps.hasMultiSample = rules.Ext({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}) ||
                              (rules.Ext({"GL_NV_framebuffer_multisample"}) && rules.Ext({"GL_NV_framebuffer_blit"}));
    else
        caps.hasMultiSample = caps.hasMultiSampleAutoResolve;
    gles.maxSamples = 1;
    if (caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
    {
        // The IMG extension has its own name for the sample limit, so the query has to follow
        // whichever extension is present.
        const int samples = rules.Int(rules.Ext({"GL_IMG_multisampled_render_to_texture"}) ? kGLMaxSamplesIMG : GL_MAX_SAMPLES);
        // A limit of 0 overrides the flags set just above: multisampling is reported as absent and
        // maxSamples stays 1. This has to happen before framebufferReadTarget is chosen and before
        // GetFramebufferBits runs, since both depend on hasMultiSample.
        if (samples == 0)
        {
            caps.hasMultiSample = false;
            caps.hasMultiSampleAutoResolve = false;
            gles.maxSamples = 1;
        }
        else
            gles.maxSamples = samples;
    }
    gles.hasTextureSRGBDecode = rules.ExtU({"GL_EXT_texture_sRGB_decode"});
    // ES2 needs both sRGB extensions at once; the one for ordinary textures alone is not enough.
    caps.hasSRGBReadWrite = (desktop || es3) || (es2 && rules.ExtU({"GL_EXT_sRGB"}) && rules.ExtU({"GL_EXT_pvrtc_sRGB"}));
    gles.hasSRGBWriteControl = false;
    caps.hasStereoscopic3D = desktop && rules.Int(kGLStereo) == 1;
    caps.hasDesktopLevel = desktop;
    gles.hasTextureMaxLevel = es2 ? rules.Ext({"GL_APPLE_texture_max_level"}) : true;
    caps.hasMipMaxLevel = gles.hasTextureMaxLevel;
    gles.hasTextureMaxLevelViaBaseLevel = l != kGLLevelES2;
    if (desktop || es3)
        caps.npotTextureSupport = 2;
    else
        caps.npotTextureSupport = rules.ExtU({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"}) ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotTextureSupport;
    // The order of these cases is the rule: the level decides first, then clamping, then the ARB
    // extension, then the EXT one. At the ES2 level the EXT extension counts only if the maximum
    // mip level can be set or the version string names a version above 2. An ES2 request answered
    // by an "OpenGL ES 3.0" driver passes through the last condition.
    bool storage = false;
    if (l >= 9 || es3)
        storage = true;
    else if (clamped)
        storage = false;
    else if (rules.Ext({"GL_ARB_texture_storage"}))
        storage = true;
    else if (rules.Ext({"GL_EXT_texture_storage"}))
        storage = l != kGLLevelES2 || rules.Ext({"GL_APPLE_texture_max_level"}) || gles.glesVersion > 2;
    gles.hasTextureStorage = storage;
    gles.hasES2TextureStorage = es2 && storage;
    caps.hasSparseTextures = rules.ExtU({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"}) ? 1 : 0;
    // The renderer check comes first, so these Radeon families get mode 0 whatever the level. The
    // texture formats below depend on the mode: entry 9 requires exactly 2 and entry 14 anything
    // but 0, so a "Radeon HD 4850" loses both even on desktop.
    if (GLESContains(renderer, "Radeon HD 2") || GLESContains(renderer, "Radeon HD 3") || GLESContains(renderer, "Radeon HD 4"))
        gles.textureSwizzleMode = 0;
    else if (l == 2 || l == 3 || l == 4 || (l >= 6 && l <= 12))
        gles.textureSwizzleMode = 2;
    else if (l == 5)
        gles.textureSwizzleMode = 1;
    else if (rules.ExtU({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        gles.textureSwizzleMode = 2;
    else
        gles.textureSwizzleMode =
            rules.ExtU({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888", "GL_IMG_texture_format_BGRA8888"}) ? 1 : 0;
    gles.isNotDesktop = !desktop;
    caps.has3DTextures = es2 ? rules.Ext({"GL_OES_texture_3D"}) : true;
    caps.hasCubeArrayTextures = l >= 7 || rules.ExtU({"GL_ARB_texture_cube_map_array"});
    // There is no separate query for this: it holds where both 3D and array textures do, so it
    // must come after both flags.
    caps.hasRenderTo3DTexture = caps.has3DTextures && caps.has2DArrayTextures;
    gles.hasCopyImage = l >= 10 || aep || rules.ExtU({"GL_ARB_copy_image", "GL_OES_copy_image", "GL_EXT_copy_image"});
    caps.copyTextureSupport = gles.hasCopyImage ? 31 : 0;
    caps.hasHalfFloatLinearFilter = es2 ? rules.Ext({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"}) : true;
    caps.hasFloatLinearFilter = desktop || rules.Ext({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    gles.isNonES = !esLevel;
    // Read straight from the command line, independent of the running level. It also turns on
    // seamless cube maps below, even at an ES level.
    gles.forceDesktopContext = HasCommandLineFlag("force-desktop-glcontext");
    gles.hasSeamlessCubeMap = desktop || gles.forceDesktopContext;
    gles.hasSamplerObjects = l >= 6 || es3 || rules.ExtU({"GL_ARB_sampler_objects"});
    gles.hasInternalFormatQuery = l >= 10 || rules.ExtU({"GL_ARB_internalformat_query2"});
    gles.hasRenderToMipLevels = true;
    gles.isAdrenoES2DepthCube = es2 && gles.isAdreno && !rules.Ext({"GL_OES_depth_texture_cube_map"});
    caps.hasNativeDepthTexture = es2 ? rules.Ext({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture",
                                                  "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"})
                                     : true;
    if (l >= 2)
        gles.hasPackedDepthStencil = true;
    else if (es2)
        gles.hasPackedDepthStencil = rules.Ext({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"});
    else
        gles.hasPackedDepthStencil = false;
    // A renderer caught by isAdrenoES2DepthCube loses stencil in depth textures even when it lists
    // both the depth-texture and the packed depth-stencil extensions.
    caps.hasStencilInDepthTexture = caps.hasNativeDepthTexture && gles.hasPackedDepthStencil && !gles.isAdrenoES2DepthCube;
    gles.hasInvalidateFramebuffer = l >= 10 || es3 || rules.ExtU({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    gles.hasFramebufferBlit = desktop || es3 || (rules.ExtU({"GL_NV_framebuffer_blit"}) && rules.ExtU({"GL_NV_read_buffer"})) ||
                              rules.ExtU({"GL_ARB_framebuffer_blit"});
    // Weaker than hasFramebufferBlit: the APPLE extension separates the read and draw bindings
    // without granting the general blit. The multisample blit needs only this weaker flag.
    gles.hasSeparateReadDraw = desktop || es3 || gles.hasFramebufferBlit || rules.Ext({"GL_APPLE_framebuffer_multisample"});
    gles.hasMultisampleBlit = gles.hasSeparateReadDraw;
    gles.hasMultisampleBlitScaled = rules.ExtU({"GL_EXT_framebuffer_multisample_blit_scaled"});
    // Intel and AMD renderers get the flag on every desktop level, even when they list the
    // compatibility extension.
    gles.needsDrawBufferNone = desktop && (!rules.Ext({"GL_ARB_ES2_compatibility"}) || gles.isIntel || gles.isAMD);
    gles.hasDepth24 = es2 ? rules.Ext({"GL_OES_depth24"}) : true;
    gles.isNonES2 = l != kGLLevelES2;
    gles.isES2 = es2;
    gles.isDesktopCopy = desktop;
    if (esLevel)
        gles.hasReadFormatQuery = true;
    else if (l >= 8)
        gles.hasReadFormatQuery = !gles.isIntel;
    else
        gles.hasReadFormatQuery = rules.ExtU({"GL_ARB_ES2_compatibility"}) && !gles.isIntel;
    // Both targets fall back to plain GL_FRAMEBUFFER unless the context has the split bindings.
    // ProbeRenderTextureFormat attaches its texture through framebufferAttachmentTarget, so a
    // wrong value here would make formats fail the probe.
    gles.framebufferAttachmentTarget = (gles.hasSeparateReadDraw && gles.isVivante) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.framebufferReadTarget = (gles.hasFramebufferBlit && caps.hasMultiSample) ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    gles.hasClearDepthFloat = l >= 8 || esLevel || rules.ExtU({"GL_ARB_ES2_compatibility"});
    // Core from OpenGL ES 3.0 on, where drivers no longer list the extension.
    gles.hasShadowSamplers = !es2 || rules.Ext({"GL_EXT_shadow_samplers"});
    caps.hasShadowComparisonSampling = gles.hasShadowSamplers;
    caps.hasNativeShadowMap = gles.hasShadowSamplers;
    gles.hasMapBuffer = desktop || rules.ExtU({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    gles.hasMapBufferRange = desktop || es3 || rules.ExtU({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    caps.hasHalfFloatVertexFormat = desktop || es3 || rules.ExtU({"GL_OES_vertex_half_float"});
    gles.hasVertexArrayObject = desktop || es31;
    gles.hasES3Compatibility = desktop && rules.Ext({"GL_ARB_ES3_compatibility"});
    gles.hasES31Compatibility = desktop && rules.Ext({"GL_ARB_ES3_1_compatibility"});
    gles.hasHighpFragment = true;
    if (es2)
    {
        // GL reports a zero range and zero precision when the fragment stage has no high-precision
        // floats. The zero start values mean a missing entry point gives the same answer, "no
        // highp". Other levels skip the query and keep true.
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (api.glGetShaderPrecisionFormat != nullptr)
            api.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    gles.isES = esLevel;
    gles.hasShaderTextureLOD = es2 ? rules.Ext({"GL_EXT_shader_texture_lod"}) : true;
    gles.hasFenceSync = desktop || es3;
    gles.isVivanteDXT = gles.isVivante;
    if (desktop)
        gles.hasGeometryShaders = true;
    else if (aep || !clamped)
        gles.hasGeometryShaders = rules.Ext({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"});
    else
        gles.hasGeometryShaders = false;
    // Core from desktop level 7 on. The extensions are looked up at the AEP level even in clamped
    // mode, because clamping is not meant to remove what that level includes; any other clamped
    // level reports false.
    if (l >= 7)
        gles.hasTessellationShaders = true;
    else if (aep || !clamped)
        gles.hasTessellationShaders = rules.Ext({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader", "GL_EXT_tessellation_shader"});
    else
        gles.hasTessellationShaders = false;
    gles.isDesktopOrES3 = desktop || es3;
    // Uniform buffers are required on each path, so this must follow hasUniformBuffers. Desktop
    // additionally needs level 8: a level 7 context reports no instancing, and its extensions are
    // not consulted.
    if (desktop)
        caps.hasInstancing = gles.hasUniformBuffers && l >= 8;
    else if (es3)
        caps.hasInstancing = gles.hasUniformBuffers;
    else
        caps.hasInstancing =
            rules.ExtU({"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced", "ANGLE_instanced_arrays"}) &&
            gles.hasUniformBuffers;
    gles.hasBufferOwnTargets = gles.isMali;
    if (l >= 7)
        caps.hasIndependentMRTBlend = true;
    else if (l == 5 || l == 6)
        caps.hasIndependentMRTBlend = rules.Ext({"GL_ARB_draw_buffers_blend"});
    else
        caps.hasIndependentMRTBlend = false;
    caps.hasBlendMinMax = es2 ? rules.Ext({"GL_EXT_blend_minmax"}) : true;
    caps.hasBlendAdvanced = (aep || !clamped) && rules.Ext({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasBlendAdvancedCoherent = rules.ExtU({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    // The record's own members beside the blend and timer flags.
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    gles.hasPolygonMode = desktop;
    // Three renderer families and clamped mode have the ES timer extension ignored even when the
    // driver lists it. The general timer flag below uses this result only as its last resort.
    gles.hasDisjointTimerQuery =
        (gles.isNVIDIA || gles.isTegra || gles.isAdreno || clamped) ? false : rules.Ext({"GL_EXT_disjoint_timer_query"});
    if (l >= 6)
        caps.hasTimerQuery = true;
    else if (rules.ExtU({"GL_ARB_timer_query", "GL_NV_timer_query"}))
        caps.hasTimerQuery = true;
    else
        caps.hasTimerQuery = !clamped && gles.hasDisjointTimerQuery;
    caps.hasAutoMipMapGeneration = true;

    // What the record says the OpenGL ES back end sets beyond the rules.
    caps.usesOpenGLConventions = true;
    caps.usesRGBAPointShadowMaps = esLevel;
    caps.hasTiledGPU = true;
    caps.hasHiddenSurfaceRemoval = true;
    caps.hasDeferredShadingHDR = l >= kGLLevelES3;
    caps.hasMipLevelBias = desktop;
    caps.hasDepthTextureLinearFilter = desktop;
    caps.usesLimitedShadows = es2;
    caps.hasGPUSkinning = false;

    // Program types.
    gles.supportedProgramTypeCount = 0;
    // Appends one type and drops it silently once the fixed array is full, so the count never
    // passes kMaxSupportedProgramTypes. The order of the calls is the order in the array: an AEP
    // context gets 4, 3, 2, and a desktop level 9 context gets 6, 7.
    const auto addType = [&gles](int32_t type)
    {
        if (gles.supportedProgramTypeCount < kMaxSupportedProgramTypes)
            gles.supportedProgramTypes[gles.supportedProgramTypeCount++] = type;
    };
    if (desktop)
    {
        addType(6);
        if (l >= 8)
            addType(7);
        if (l >= 10)
            addType(8);
    }
    else if (es2)
        addType(5);
    else
    {
        addType(4);
        if (es31)
            addType(3);
        if (aep)
            addType(2);
    }

    // Texture-format support.
    bool* tf = caps.supportsTextureFormat;
    // Every entry is cleared first, so a format that no rule below mentions is reported as
    // unsupported instead of keeping an old value.
    std::fill(tf, tf + kTextureFormatCount, false);
    const bool rg = desktop || es3 || rules.ExtU({"GL_EXT_texture_rg", "GL_ARB_texture_rg"});
    const bool floatTextures = desktop || es3 || rules.ExtU({"GL_OES_texture_float", "GL_ARB_texture_float"});
    const bool halfTextures = desktop || es3 || rules.ExtU({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    for (int f : {1, 3, 4, 7, 13, 21})
        tf[f] = true;
    tf[8] = desktop;
    // ES levels need the 16-bit extension and desktop does not, but both need swizzle mode 2.
    tf[9] = (esLevel ? rules.Ext({"GL_EXT_texture_norm16"}) : true) && gles.textureSwizzleMode == 2;
    const bool s3tc =
        desktop || rules.ExtU({"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"});
    tf[10] = tf[11] = tf[12] = s3tc;
    tf[14] = gles.textureSwizzleMode != 0;
    // Each of these pairs needs two things at once: the one- and two-channel formats from rg and
    // the matching float type. On ES2 that means two separate extensions, and one of them alone
    // leaves the pair off.
    tf[15] = tf[16] = rg && halfTextures;
    tf[17] = halfTextures;
    tf[18] = tf[19] = rg && floatTextures;
    tf[20] = floatTextures;
    tf[24] = tf[25] = l >= 9 || rules.ExtU({"GL_ARB_texture_compression_bptc"});
    tf[26] = tf[27] = desktop || rules.ExtU({"GL_ARB_texture_compression_rgtc", "GL_EXT_texture_compression_rgtc"});
    const bool pvrtc = rules.ExtU({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int f = 30; f <= 33; ++f)
        tf[f] = pvrtc;
    bool etc2 = false;
    // The AMD check comes before the level check, so AMD renderers get none of entries 41 to 47,
    // whatever their level. Entry 34 can still be true through the separate ETC1 extension.
    if (gles.isAMD)
        etc2 = false;
    else if (l >= 10 || es3)
        etc2 = true;
    else
        etc2 = rules.ExtU({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"});
    tf[34] = etc2 || rules.ExtU({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"});
    tf[35] = tf[36] = rules.ExtU({"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    for (int f = 41; f <= 47; ++f)
        tf[f] = etc2;
    // Like the other rules of this form, clamping does not hide the extension at the AEP level.
    const bool astc = (aep || !clamped) && rules.Ext({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int f = 48; f <= 59; ++f)
        tf[f] = astc;

    // Random writes.
    bool* rw = caps.supportsRandomWriteRenderTextureFormat;
    std::fill(rw, rw + kRenderTextureFormatCount, false);
    // Random writes are tied to compute support. Without it every entry stays false, including
    // those in the desktop list.
    if (caps.hasComputeShaders)
    {
        for (int f : {0, 2, 11, 14, 17, 19})
            rw[f] = true;
        if (desktop)
            for (int f : {8, 12, 13, 15, 16, 18})
                rw[f] = true;
    }

    // 8. The default render-texture format.
    gles.defaultFramebufferFormat = 0;
    if (!desktop)
    {
        // This call reads the record being filled, so hasMultiSample and hasNVCoverageSample must
        // already be final. Only an exact 5-6-5 framebuffer selects format 4; an 8-8-8 one keeps
        // 0.
        const GLESFramebufferBits bits = api.GetFramebufferBits();
        if (bits.red == 5 && bits.green == 6 && bits.blue == 5)
            gles.defaultFramebufferFormat = 4;
    }

    // 6. The start-up lines.
    PrintConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintConsole("Version:  %s\n", caps.driverVersionString.c_str());
    PrintConsole("GLES:     %d\n", static_cast<int>(l));
    const std::string extensions = api.GetExtensionsString();
    if (extensions.empty())
        PrintConsole("%s\n", "glGetString(GL_EXTENSIONS) - failure");
    else
        PrintConsoleLines(extensions.c_str(), -1);
}

GLESFramebufferBits GLESApi::GetFramebufferBits() const
{
    GLESFramebufferBits bits;
    const auto get = [this](GLenum name)
    {
        // Each value starts at 0, so a missing entry point or a rejected name reads as "no bits".
        GLint value = 0;
        if (glGetIntegerv != nullptr)
            glGetIntegerv(name, &value);
        return value;
    };
    bits.red = get(GL_RED_BITS);
    bits.green = get(GL_GREEN_BITS);
    bits.blue = get(GL_BLUE_BITS);
    bits.alpha = get(GL_ALPHA_BITS);
    bits.depth = get(GL_DEPTH_BITS);
    bits.stencil = get(GL_STENCIL_BITS);
    // The sample and coverage counts are asked for only when the record says the context knows
    // these names. Otherwise, or with no record attached, the fields keep their defaults.
    if (m_Caps != nullptr && m_Caps->hasMultiSample)
    {
        bits.samples = get(GL_SAMPLES);
        bits.sampleBuffers = get(GL_SAMPLE_BUFFERS);
    }
    if (m_Caps != nullptr && m_Caps->gles.hasNVCoverageSample)
    {
        bits.coverageSamples = get(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = get(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}

// Answers by trying: it creates a 16 by 16 texture, attaches it to a temporary framebuffer and
// asks GL whether the result is complete. It requires built translation tables and a current
// context, and it deletes both objects before returning.
bool ProbeRenderTextureFormat(GLESApi& api, GraphicsCaps& caps, int renderTextureFormat)
{
    const GLESTranslationTables& tables = api.GetTables();
    const uint32_t index = tables.GetRenderTextureFormatIndex(renderTextureFormat, false);
    // Leaves before any GL object exists, so there is nothing to clean up on this path.
    if (index == GLESTranslationTables::kNoFormat || index == 0)
        return false;
    const GLESFormatRecord& format = tables.GetFormat(index);
    GLuint texture = 0;
    GLuint framebuffer = 0;
    api.glGenTextures(1, &texture);
    api.glBindTexture(GL_TEXTURE_2D, texture);
    // Immutable storage allocates exactly one level, which makes the texture complete by itself.
    // The other path needs the nearest filter, because the default minifying filter expects
    // mipmaps and only level 0 is created.
    if ((format.flags & kGLESFormatImmutable) != 0 && api.glTexStorage2D != nullptr)
        api.glTexStorage2D(GL_TEXTURE_2D, 1, format.internalFormat, 16, 16);
    else
    {
        api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        api.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format.internalFormat), 16, 16, 0, format.externalFormat, format.type,
                         nullptr);
    }
    api.glGenFramebuffers(1, &framebuffer);
    const GLenum target = tables.GetFramebufferTarget(0);
    api.glBindFramebuffer(target, framebuffer);
    api.glFramebufferTexture2D(static_cast<GLenum>(caps.gles.framebufferAttachmentTarget), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // The status has to be read while the framebuffer is still bound.
    const bool complete = api.glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
    // Bindings go back to 0, not to what they were before, so a caller that had a framebuffer or
    // texture bound must bind it again.
    api.glBindFramebuffer(target, 0);
    api.glBindTexture(GL_TEXTURE_2D, 0);
    api.glDeleteTextures(1, &texture);
    api.glDeleteFramebuffers(1, &framebuffer);
    // An incomplete probe is an answer, not an error to report later.
    while (api.glGetError != nullptr && api.glGetError() != GL_NO_ERROR)
    {
    }
    return complete;
}

// Runs after the tables are built from the final record. The extension conditions stand to the
// left of each probe, so && skips the GL work for formats already ruled out. Entries not assigned
// here keep the value the record had.
void ProbeRenderTextureFormats(GLESApi& api, GraphicsCaps& caps)
{
    const GLDeviceLevel l = caps.gles.apiLevel;
    const bool desktop = IsGLLevelDesktop(l);
    const bool es3 = IsGLLevelES3(l);
    const bool clamped = caps.gles.forceClamped;
    const GLESCapsRules rules(api, clamped);
    // Recomputed from the level and the extension list with the clamped state saved in the record,
    // so that textures and render targets follow the same rule.
    const bool rg = desktop || es3 || rules.ExtU({"GL_EXT_texture_rg", "GL_ARB_texture_rg"});
    const bool floatTargets =
        desktop || es3 || rules.ExtU({"GL_EXT_color_buffer_float", "GL_ARB_texture_float", "WEBGL_color_buffer_float"});
    const bool halfTargets = desktop || es3 || rules.ExtU({"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"});
    const bool packedFloat = desktop || es3 ||
                             (rules.ExtU({"GL_APPLE_color_buffer_packed_float"}) && rules.ExtU({"GL_APPLE_texture_packed_float"})) ||
                             rules.ExtU({"GL_EXT_packed_float"});
    const bool rgb10a2 = l == kGLLevelES2 ? rules.Ext({"GL_EXT_texture_type_2_10_10_10_REV"}) : true;
    bool* rt = caps.supportsRenderTextureFormat;
    const auto probe = [&](int format) { return ProbeRenderTextureFormat(api, caps, format); };
    rt[0] = true;
    // Entries 1 and 3 are copied from flags and entry 16 follows rg. None of these is probed, so
    // their flags must be final by now.
    rt[1] = caps.hasNativeDepthTexture;
    rt[3] = caps.gles.hasShadowSamplers;
    for (int f : {4, 5, 6})
        rt[f] = probe(f);
    rt[2] = halfTargets && probe(2);
    rt[11] = floatTargets && probe(11);
    rt[12] = rg && floatTargets && probe(12);
    rt[14] = rg && floatTargets && probe(14);
    rt[13] = rg && halfTargets && probe(13);
    rt[15] = rg && halfTargets && probe(15);
    rt[8] = rgb10a2 && probe(8);
    rt[16] = rg;
    rt[10] = false;
    for (int f : {17, 18, 19})
        rt[f] = l != kGLLevelES2 && probe(f);
    rt[22] = packedFloat && probe(22);
}

void GLESApi::Init(GLESContextRegistry& registry, GraphicsCaps& caps, GLDeviceLevel& level)
{
    // Uses the process-wide lookup, with this object as its user data.
    Init(registry, caps, level, &GLESProcessLookup, this);
}

// The order is fixed. The record is attached and the entry points are loaded before InitGLESCaps
// queries anything, the tables are built from the finished record and lowered level, and the
// probes come last because they read the tables.
void GLESApi::Init(GLESContextRegistry& registry, GraphicsCaps& caps, GLDeviceLevel& level, GLESProcLookup lookup, void* user)
{
    (void)registry;
    m_Context = GetGLESShellServices().GetCurrentEAGLContext();
    SetGLESApi(this);
    m_Caps = &caps;
    // A provisional value: InitGLESCaps replaces it with the running level, which may be lower.
    caps.gles.apiLevel = level;
    LoadEntryPoints(level, lookup, user);
    InitGLESCaps(*this, caps, level);
    m_OwnedTables->Build(caps, level);
    ProbeRenderTextureFormats(*this, caps);
}

bool OverrideDeferredShadingCapsForTests(GraphicsCaps& caps, bool enabled)
{
    constexpr int32_t kGBufferTargets = 4;
    // Passing true is not enough: with maxMRTs at 1 the flag stays false and false is returned.
    // Passing false always clears it.
    caps.hasDeferredShading = enabled && caps.maxMRTs >= kGBufferTargets;
    return caps.hasDeferredShading;
}
