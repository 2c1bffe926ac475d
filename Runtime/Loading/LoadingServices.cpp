#include "Runtime/Loading/LoadingServices.h"

#include <atomic>

#include "Platform/libSystem/MachTime.h"

namespace
{
ILoadingScriptingServices s_DefaultScripting;
ILoadingTextureServices s_DefaultTextures;
ILoadingEngineServices s_DefaultEngine;
std::atomic<ILoadingScriptingServices*> s_Scripting{&s_DefaultScripting};
std::atomic<ILoadingTextureServices*> s_Textures{&s_DefaultTextures};
std::atomic<ILoadingEngineServices*> s_Engine{&s_DefaultEngine};
std::atomic<LoadingTickSource> s_TickSource{&mach_absolute_time};
} // namespace

void SetLoadingScriptingServices(ILoadingScriptingServices* services)
{
    s_Scripting.store(services != nullptr ? services : &s_DefaultScripting);
}

ILoadingScriptingServices& GetLoadingScriptingServices()
{
    return *s_Scripting.load();
}

void SetLoadingTextureServices(ILoadingTextureServices* services)
{
    s_Textures.store(services != nullptr ? services : &s_DefaultTextures);
}

ILoadingTextureServices& GetLoadingTextureServices()
{
    return *s_Textures.load();
}

void SetLoadingEngineServices(ILoadingEngineServices* services)
{
    s_Engine.store(services != nullptr ? services : &s_DefaultEngine);
}

ILoadingEngineServices& GetLoadingEngineServices()
{
    return *s_Engine.load();
}

void SetLoadingTickSource(LoadingTickSource source)
{
    s_TickSource.store(source != nullptr ? source : &mach_absolute_time);
}

uint64_t GetLoadingTicks()
{
    return s_TickSource.load()();
}

uint64_t AbsoluteTicksToNanoseconds(uint64_t ticks)
{
    static const mach_timebase_info_data_t s_TimeBase = []
    {
        mach_timebase_info_data_t base{0, 0};
        mach_timebase_info(&base);
        return base;
    }();
    if (s_TimeBase.denom == 0)
        return 0;
    return ticks * s_TimeBase.numer / s_TimeBase.denom;
}
