#include "Classes/Korva/SurfaceGlue.h"

#include <algorithm>

#include "Classes/Korva/DisplayManager.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/PlayerSettings.h"

bool KorvaGetDisableDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

int32_t KorvaGetDesiredSampleCount(int32_t defaultCount)
{
    QualityServices& quality = GetQualityServices();
    const int32_t count = quality.HasQualitySettings() ? quality.GetCurrentQualityLevel().antiAliasing : defaultCount;
    return std::clamp(count, 0, 4);
}

bool KorvaIsLinearColorSpace()
{
    constexpr int32_t kLinear = 1;
    return GetActiveColorSpace() == kLinear;
}

void InstallSurfaceSettingsAnswers()
{
    DisplaySettingsAnswers answers;
    answers.isLinearColorSpace = KorvaIsLinearColorSpace;
    answers.disableDepthAndStencil = KorvaGetDisableDepthAndStencil;
    SetDisplaySettingsAnswers(answers);
}
