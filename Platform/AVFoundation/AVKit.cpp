/*
 * Registers the player view controller class and answers its orientation query, letting a handler
 * slot overwrite the base class's mask.
 */
#include "Platform/AVFoundation/AVKit.h"

const char* const kAVKitFrameworkPath = "/System/Library/Frameworks/AVKit.framework";
const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

ObjCClass& AVPlayerViewController::Class()
{
    // The superclass is named only by a string below, so its own Class() runs first.
    UIViewController::Class();
    return ObjCRegisterClass("AVPlayerViewController", "UIViewController",
                             [](ObjCClass& cls) -> ObjCObject* { return new AVPlayerViewController(&cls); });
}

AVPlayerViewController::AVPlayerViewController(ObjCClass* cls) : UIViewController(cls)
{
    view = &ownView;
}

int64_t AVPlayerViewController::supportedInterfaceOrientations()
{
    int64_t mask = UIViewController::supportedInterfaceOrientations();
    // The mask already holds the base answer, so a handler that leaves it alone changes nothing.
    PerformSelector("supportedInterfaceOrientations", &mask);
    return mask;
}
