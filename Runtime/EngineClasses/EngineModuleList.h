#pragma once

// One line of the engine module list. Configuration writes the list from the
// korva_add_engine_module calls (cmake/KorvaBuild.cmake), lowest layer first;
// InstallEngineModules runs the registrations in that order and
// RemoveEngineModules the removals in the reverse one.
struct EngineModuleRecord
{
    // The module's library and its layer ("korva_textures", "scene").
    const char* library;
    const char* layer;
    // The registration's source, relative to the repository root.
    const char* source;
    // Installs the module's providers, frame steps, hooks and init and cleanup
    // entries; the removal puts back what the registration installed.
    void (*registerModule)();
    void (*removeModule)();
    // The pages (Runtime/Services) the registration installs, ending with nullptr.
    const char* const* provides;
};

// Ends with an entry whose library is nullptr.
extern const EngineModuleRecord g_EngineModules[];
