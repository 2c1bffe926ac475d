#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"

#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"

void InitializeQuenlar()
{
    ShaderKeywordMap::Initialize();
    RegisterPredefinedShaderTags();
}

void CleanupQuenlar()
{
    ShaderKeywordMap::Destroy();
    DestroyShaderTagTable();
}
