#pragma once

struct TarvicClass;

// The immediate-mode GUI module's interface to the core; its other
// operations come with the module.
class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed KorvaEngine.GUIStyle class, from the module's record of
    // managed classes: fields of exactly that class are stored as GUI styles.
    virtual TarvicClass* GetGUIStyleClass() = 0;
};

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
