#pragma once

#include "Runtime/Services/IMGUI.h"

// The immediate-mode GUI module as the engine reaches it (GetIIMGUI): its
// seven slots. Holds no data. Main thread.
class IMGUIModule : public IIMGUI
{
public:
    bool CallOnGUI(int32_t displayIndex, GUIOwnerState& ownerState, int32_t layoutMode, int32_t skinMode, ScriptingMethodPtr onGUI,
                   void* methodData, int32_t instanceID) override;
    void AddGUIObject(BehaviourListNode& node) override;
    TarvicClass* GetGUIStyleClass() override;
    int32_t GetTargetDisplayMask(ScriptingClassPtr klass) override;
};

// The module's line of the engine module list and its removal: the GUI page,
// the behaviour GUI pass's services and the create and destroy entries on the
// engine's init and clean-up lists.
void RegisterIMGUIModule();
void RemoveIMGUIModule();
void CreateIMGUIModule();
// Slot 46, the repaint hook, the manager, then the eight states.
void InitializeIMGUI();
void CleanupIMGUI();
void DestroyIMGUIModule();
