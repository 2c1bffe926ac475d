#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/Application.h"

// Stand-in for AVKit's player view controller. This system ships no AVKit: a
// bundle registered at kAVKitFrameworkPath holding the class
// "AVPlayerViewController" (AVPlayerViewController::Class()) makes it present
// (tests). Its supported orientations are the handler slot
// "supportedInterfaceOrientations" (an int64_t out; UIViewController's
// answers the phone's default).
extern const char* const kAVKitFrameworkPath;
extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;

struct AVPlayerViewController : UIViewController
{
    // The class with its factory; registered on first use.
    static ObjCClass& Class();
    explicit AVPlayerViewController(ObjCClass* cls);
    int64_t supportedInterfaceOrientations() override;

    std::shared_ptr<AVPlayer> player;
    bool showsPlaybackControls = true;
    std::string videoGravity = AVLayerVideoGravityResizeAspect;
    uint32_t backgroundColor = 0;
    UIView ownView;
};
