#pragma once

class Object;

// What cloning needs of the scripting side: a copied script behaviour gets its
// source's script before any field is read into it. The scripting bridge
// installs its implementation; until then the null form does nothing.
class CloneScriptHooks
{
public:
    virtual ~CloneScriptHooks() = default;
    // Gives the fresh copy the source's script (its script object when that can
    // be found, else an instance of the source's managed class).
    virtual void InitializeScriptInstance(Object& copy, Object& source);
};

CloneScriptHooks& GetCloneScriptHooks();
// Main thread; null restores the null form.
void SetCloneScriptHooks(CloneScriptHooks* hooks);
