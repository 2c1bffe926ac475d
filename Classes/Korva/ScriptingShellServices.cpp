#include "Classes/Korva/ScriptingShellServices.h"

#include "Classes/Korva/PlayerPrefs.h"
#include "Runtime/Services/Shell.h"

namespace
{
// The rest stays on the defaults: this shell has no screen of its own.
class ShellApplicationServices final : public ApplicationShellServices
{
public:
    bool SetPlayerPrefsInt(const EngineString& key, int32_t value) override { return PlayerPrefs::SetInt(key, value); }
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
};

ShellApplicationServices s_ShellApplicationServices;
} // namespace

ApplicationShellServices& GetScriptingShellServices()
{
    return s_ShellApplicationServices;
}
