#pragma once

// The immediate-mode GUI module's interface (GetIIMGUI, ModuleInterfaces.h).
// Its other operations come with the module.

struct TarvicClass;

class IIMGUI
{
public:
    virtual ~IIMGUI() = default;
    // The managed KorvaEngine.GUIStyle class, from the module's record of
    // managed classes: fields of exactly that class are stored as GUI styles.
    virtual TarvicClass* GetGUIStyleClass() = 0;
};
