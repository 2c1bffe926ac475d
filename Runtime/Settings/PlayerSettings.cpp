/*
 * Holds the player's settings from defaults through repair to use. InitializeClass makes the class
 * readable and lets the colour code reach the settings; after a load, AwakeAfterLoad repairs the
 * values and passes the stack-trace choices on to logging. Other code gets at the loaded object
 * through the manager table, which has none until the managers are read.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(PlayerSettings)

namespace
{
// Given to log types that the data has no entry for.
constexpr int32_t kDefaultStackTraceType = 1;

// Older stored names of fields, accepted by the converting read when the new
// name is missing: {old, new}.
constexpr const char* kFieldRenames[][2] = {
    {"defaultWebScreenWidth", "defaultScreenWidthWeb"}, {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"iPhoneBundleIdentifier", "bundleIdentifier"},     {"iPhoneBundleVersion", "bundleVersion"},
    {"enableHWStatistics", "submitAnalytics"},          {"singlePassStereoRendering", "m_StereoRenderingPath"},
    {"Override IPod Music", "muteOtherAudioSources"},
};

// The colour code reads the settings of the manager table, so it sees -1
// until they are loaded.
class TableColorSpaceSource final : public IActiveColorSpaceSource
{
public:
    int32_t GetActiveColorSpace() const override
    {
        // Looked up on each call and not kept, so the answer follows the table when the settings
        // are loaded or go away.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr ? settings->m_ActiveColorSpace : kUninitializedColorSpace;
    }
};

// Has static storage because its address stays registered from InitializeClass until CleanupClass.
const TableColorSpaceSource s_ColorSpaceSource;

// Resizes to the stack-trace count, keeping existing entries and filling new
// ones with the default.
void ResizeStackTraceTypes(dynamic_array<int32_t>& types)
{
    // The old size marks where filling starts. With two stored entries, 0 and 1 keep their values
    // and the rest become 1; a list that is too long is cut and the loop does not run.
    const size_t previous = types.size();
    types.resize(PlayerSettings::kStackTraceTypeCount);
    for (size_t i = previous; i < types.size(); ++i)
        types[i] = kDefaultStackTraceType;
}
} // namespace

// Sets no values beyond the arrays' memory labels; ResetToDefaults assigns the defaults and sizes
// m_StackTraceTypes.
PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : PlayerSettingsBase(label, mode), m_StackTraceTypes(MemLabel::Manager), preloadedAssets(MemLabel::Manager)
{
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::InitializeClass()
{
    // The renames are registered under the class name, so they apply to stored data of this class;
    // each pair is the old name, then the current one.
    for (const auto& rename : kFieldRenames)
        RegisterFieldRename("PlayerSettings", rename[0], rename[1]);
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<PlayerSettings>::Get());
    SetActiveColorSpaceSource(&s_ColorSpaceSource);
}

// Withdraws the colour source before the transfers, the reverse of the order in InitializeClass,
// so the colour code stops asking for settings first.
void PlayerSettings::CleanupClass()
{
    SetActiveColorSpaceSource(nullptr);
    UnregisterObjectTransferFunctions(kClassID);
}

// Assigns the fields directly and registers or reports nothing; the stack-trace types reach the
// logging code only through AwakeAfterLoad. The list of preloaded assets is not touched.
void PlayerSettings::ResetToDefaults()
{
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = PPtr<ObjectStandIns::Texture2D>();
    cursorHotspot = Vector2f();
    m_HolographicTrackingLossScreen = PPtr<ObjectStandIns::Texture2D>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    // On a new object the list is empty, so each log type gets the default.
    ResizeStackTraceTypes(m_StackTraceTypes);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    tizenShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = false;
    allowFullscreenSwitch = true;
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    uiUse16BitDepthBuffer = false;
    ignoreAlphaClear = false;
    xboxOneResolution = 0;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    bundleIdentifier = "com.Company.ProductName";
    bundleVersion = "1.0";
    metroInputSource = 0;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    protectGraphicsMemory = false;
    cloudEnabled = false;
}

// Brings stored values into the range the rest of the class relies on, and changes nothing when
// they already fit, so repeated calls are harmless.
void PlayerSettings::CheckConsistency()
{
    // Clamps to 0 or 1: a stored -3 becomes 0 and a stored 7 becomes 1. Loaded settings therefore
    // do not report the -1 that means they are not loaded.
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    // The size must match exactly, since AwakeAfterLoad indexes the list up to
    // kStackTraceTypeCount without looking at its size.
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        ResizeStackTraceTypes(m_StackTraceTypes);
}

void PlayerSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    PlayerSettingsBase::AwakeAfterLoad(mode);
    // Repeated here so that the loop below has its full list even if the caller has not repaired
    // the object.
    CheckConsistency();
    // The position in the list is the log type and the entry is the stack-trace type set for it.
    for (size_t logType = 0; logType < kStackTraceTypeCount; ++logType)
        SetStackTraceLogType(static_cast<int>(logType), m_StackTraceTypes[logType]);
}

// Maps the orientations 0 to 3 to their flags; 2, for example, answers with
// allowedAutorotateToLandscapeRight. Another value is reported as an error and counts as not
// allowed.
bool PlayerSettings::IsAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

// Null while the settings are not loaded, which the colour source above tests for.
PlayerSettings* GetPlayerSettingsPtr()
{
    return GetManagerOfClass<PlayerSettings>(PlayerSettings::kManagerTableIndex);
}

// Follows the pointer without a test, so call it only once the settings are loaded; code that may
// run earlier needs GetPlayerSettingsPtr.
PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}
