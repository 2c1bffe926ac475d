/*
 * Shows a movie over the game's root view with one of two playbacks, a movie-player controller or
 * an AVKit view controller fed by a VideoPlayer. Each constructor pauses the engine, records
 * itself in a file-level pointer and queues a block on the main queue that calls
 * actuallyStartTheMovie(). The queued and tap blocks find their playback through that pointer
 * instead of capturing it, so a playback that is gone by then is simply not found. End
 * notifications, errors, taps and dismissals lead to finish(), which detaches observers and views,
 * drops the player, clears the pointer and lets a paused engine run again. The destructors call it
 * too, so it has to cope with a movie that never started or has already ended.
 */
#include "Classes/Video/FullScreenVideoPlayback.h"

#include <utility>

#include "Classes/Korva/EngineGlue.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/KorvaAppController.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

namespace
{
// Set by the constructor to the newest playback. finish() clears it only while it still names the
// object finishing, so an older playback that ends late does not hide a newer one.
MPVideoPlayback* s_CurrentMP = nullptr;
AVKitVideoPlayback* s_CurrentAVKit = nullptr;
// The AVKit class: unknown until looked up, then found or not.
enum class AVKitLookup
{
    NotYet,
    Found,
    Absent,
};
// Three states, so that a failed lookup is remembered as well. A null class pointer alone could
// not tell "not tried" from "tried and missing", and the bundle would be loaded again at each
// question.
AVKitLookup s_AVKit = AVKitLookup::NotYet;

UIView* RootView()
{
    KorvaAppController* controller = GetKorvaAppController();
    return controller != nullptr ? controller->rootView() : nullptr;
}

// Gives a default rectangle when there is no app controller or root view, so callers can assign
// the result without a check.
UIRect RootBounds()
{
    UIView* root = RootView();
    return root != nullptr ? root->bounds : UIRect{};
}

struct ListenerSelector
{
    const char* selector;
    const char* notification;
};
// Each selector is paired with the notification that triggers it. Of these names the
// MPVideoPlayback class adds only "viewDidLayoutSubviews:", so that is the one a playback is
// registered for through this table.
const ListenerSelector kListenerSelectors[] = {
    {"viewWillLayoutSubviews:", "kKorvaViewWillLayoutSubviews"},
    {"viewDidLayoutSubviews:", "kKorvaViewDidLayoutSubviews"},
    {"viewWillDisappear:", "kKorvaViewWillDisappear"},
    {"viewDidDisappear:", "kKorvaViewDidDisappear"},
    {"viewWillAppear:", "kKorvaViewWillAppear"},
    {"viewDidAppear:", "kKorvaViewDidAppear"},
    {"interfaceWillChangeOrientation:", "kKorvaInterfaceWillChangeOrientation"},
    {"interfaceDidChangeOrientation:", "kKorvaInterfaceDidChangeOrientation"},
};

MPVideoPlayback& AsMP(ObjCObject* self)
{
    return *static_cast<MPVideoPlayback*>(self);
}

ObjCClass& MPVideoPlaybackClass()
{
    // The function-local static runs the registration once, on first use. NSObject goes first
    // because the next call names it as the superclass.
    static ObjCClass& cls = []() -> ObjCClass&
    {
        ObjCRegisterClass("NSObject", nullptr);
        ObjCClass& made = ObjCRegisterClass("MPVideoPlayback", "NSObject");
        // The selector strings here must match those handed to AddObserver and those in
        // kListenerSelectors letter for letter, since notifications find the method by name. The
        // lambdas drop the notification argument and forward to the member function.
        made.AddMethod("moviePlayBackDidFinish:", [](ObjCObject* self, void*) { AsMP(self).moviePlayBackDidFinish(); });
        made.AddMethod("moviePlayBackSourceTypeAvailable:", [](ObjCObject* self, void*) { AsMP(self).moviePlayBackSourceTypeAvailable(); });
        made.AddMethod("moviePlayBackMediaTypesAvailable:", [](ObjCObject* self, void*) { AsMP(self).moviePlayBackMediaTypesAvailable(); });
        made.AddMethod("moviePlayBackNaturalSizeAvailable:",
                       [](ObjCObject* self, void*) { AsMP(self).moviePlayBackNaturalSizeAvailable(); });
        made.AddMethod("viewDidLayoutSubviews:", [](ObjCObject* self, void*) { AsMP(self).viewDidLayoutSubviews(); });
        return made;
    }();
    return cls;
}

// AVPlayerViewController's supported orientations: the root controller's.
void RootControllerOrientations(ObjCObject*, void* mask)
{
    // The answer goes out through mask, which must point to an int64_t. It is written in both
    // cases, with a fixed value when there is no root controller.
    UIViewController* root = KorvaGetRootViewController();
    *static_cast<int64_t*>(mask) = root != nullptr ? root->supportedInterfaceOrientations() : 26;
}

// Returns null when the bundle is missing, does not load or lacks the class. On success the bundle
// stays loaded, because the class returned belongs to it.
ObjCClass* LookUpAVKitClass()
{
    NSBundle* bundle = NSBundle::BundleWithPath(kAVKitFrameworkPath);
    if (bundle == nullptr || !bundle->Load())
        return nullptr;
    auto* cls = static_cast<ObjCClass*>(bundle->ClassNamed("AVPlayerViewController"));
    if (cls == nullptr)
    {
        // Only this path undoes the load: the bundle came in but is of no use without the class.
        bundle->Unload();
        return nullptr;
    }
    // Set on the class, not on an instance, so one call during the lookup covers the controllers
    // created from it later.
    ObjCSetKnownInstanceMethod(cls, "supportedInterfaceOrientations", &RootControllerOrientations);
    return cls;
}

// Written together with s_AVKit: non-null when that is Found, null otherwise. Code that creates an
// instance has to ask IsSupported() first.
ObjCClass* s_AVKitClass = nullptr;
} // namespace

CancelOnTouchView::CancelOnTouchView(std::function<void()> block) : onTouch(std::move(block))
{
    isa = &ObjCRegisterClass("CancelOnTouchView", "UIView");
    bounds = RootBounds();
}

void CancelOnTouchView::touchesEnded()
{
    // An empty std::function throws when called, hence the test. The call must stay the last
    // statement: a playback's block runs finish(), which destroys this view, so no member may be
    // touched afterwards.
    if (onTouch)
        onTouch();
}

void CancelOnTouchView::onKorvaUpdateViewLayout()
{
    // The children get the same rectangle as the view itself. In MPVideoPlayback the child is the
    // movie's view, which therefore keeps filling the screen.
    bounds = RootBounds();
    for (UIView* child : subviews)
        child->bounds = bounds;
}

void AddViewControllerListener(ObjCObject* listener)
{
    if (listener == nullptr)
        return;
    // Asking first keeps the centre from later sending the listener a selector it has no method
    // for.
    for (const ListenerSelector& pair : kListenerSelectors)
        if (listener->RespondsToSelector(pair.selector))
            NSNotificationCenter::Default().AddObserver(listener, pair.selector, pair.notification, nullptr);
}

void RemoveViewControllerListener(ObjCObject* listener)
{
    // Removal goes by observer alone, so registrations the listener made outside the table go as
    // well.
    NSNotificationCenter::Default().RemoveObserver(listener);
}

MPVideoPlayback::MPVideoPlayback(const std::string& url, uint32_t bgColor, int64_t controlMode, int64_t scalingMode, bool cancelOnTouch)
    : ObjCObject(&MPVideoPlaybackClass()), m_URL(url), m_BgColor(bgColor), m_ControlMode(controlMode), m_ScalingMode(scalingMode),
      m_CancelOnTouch(cancelOnTouch)
{
    KorvaPause(true);
    s_CurrentMP = this;
    AddViewControllerListener(this);
    // Two playbacks made in the same turn queue two blocks, and both see the later one: the first
    // block starts it, the second finds its movie player set and does nothing. The same test
    // covers a caller that has already started the movie by hand.
    NSRunLoop::Main().EnqueueMainQueue(
        []
        {
            if (s_CurrentMP != nullptr && s_CurrentMP->m_MoviePlayer == nullptr)
                s_CurrentMP->actuallyStartTheMovie();
        });
}

MPVideoPlayback::~MPVideoPlayback()
{
    // The notification centre, the route observer and s_CurrentMP may still refer to this object,
    // so they have to be cleared before the members go.
    finish();
}

MPVideoPlayback* MPVideoPlayback::Current()
{
    return s_CurrentMP;
}

void MPVideoPlayback::actuallyStartTheMovie()
{
    AutoreleasePool pool;
    m_MoviePlayer = std::make_unique<MPMoviePlayerController>(m_URL);
    m_MoviePlayer->backgroundColor = m_BgColor;
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->controlStyle = m_ControlMode;
    m_MoviePlayer->scalingMode = m_ScalingMode;
    NSNotificationCenter& center = NSNotificationCenter::Default();
    // The last argument limits each registration to this movie player, so another player's
    // notifications cannot end this playback. Finishing and leaving full screen share one handler;
    // whichever comes first removes both registrations.
    center.AddObserver(this, "moviePlayBackDidFinish:", MPMoviePlayerPlaybackDidFinishNotification, m_MoviePlayer.get());
    center.AddObserver(this, "moviePlayBackDidFinish:", MPMoviePlayerDidExitFullscreenNotification, m_MoviePlayer.get());
    center.AddObserver(this, "moviePlayBackSourceTypeAvailable:", MPMovieSourceTypeAvailableNotification, m_MoviePlayer.get());
    center.AddObserver(this, "moviePlayBackMediaTypesAvailable:", MPMovieMediaTypesAvailableNotification, m_MoviePlayer.get());
    center.AddObserver(this, "moviePlayBackNaturalSizeAvailable:", MPMovieNaturalSizeAvailableNotification, m_MoviePlayer.get());
    // The block captures this, so finish() must remove it by the stored number before the object
    // goes away.
    m_RouteObserver = AVAudioSession::AddRouteChangeObserver([this] { audioRouteChanged(); });
    UIView* playerView = m_MoviePlayer->view();
    playerView->bounds = RootBounds();
    UIView* top = playerView;
    // With cancelling on, the movie's view goes inside the touch view and the touch view is what
    // the root view receives. Otherwise the movie's view is added directly.
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                if (s_CurrentMP != nullptr)
                    s_CurrentMP->finish();
            });
        m_CancelOnTouchView->AddSubview(playerView);
        top = m_CancelOnTouchView.get();
    }
    if (UIView* root = RootView())
        root->AddSubview(top);
    m_MoviePlayer->Play();
}

void MPVideoPlayback::moviePlayBackDidFinish()
{
    finish();
}

void MPVideoPlayback::moviePlayBackSourceTypeAvailable()
{
    // The type is announced but still unknown, so there is nothing to play. The null test covers a
    // notification arriving after finish().
    if (m_MoviePlayer != nullptr && m_MoviePlayer->movieSourceType == MPMovieSourceTypeUnknown)
        finish();
}

void MPVideoPlayback::moviePlayBackMediaTypesAvailable()
{
    if (m_MoviePlayer != nullptr && m_MoviePlayer->movieMediaTypes == MPMovieMediaTypeMaskNone)
        finish();
}

void MPVideoPlayback::moviePlayBackNaturalSizeAvailable()
{
    if (m_MoviePlayer == nullptr)
        return;
    const UIRect root = RootBounds();
    // Only the aspect-fit mode is changed, and only if filling crops nothing: a 1280 x 720 movie
    // on a 1920 x 1080 root switches to fill, a 640 x 480 one stays fitted. m_ScalingMode is
    // updated too, so scalingMode() reports the mode in use.
    if (VideoPlayer::CheckScalingModeAspectFill(m_MoviePlayer->naturalWidth, m_MoviePlayer->naturalHeight, root.width, root.height) &&
        m_MoviePlayer->scalingMode == MPMovieScalingModeAspectFit)
        m_MoviePlayer->scalingMode = m_ScalingMode = MPMovieScalingModeAspectFill;
}

void MPVideoPlayback::audioRouteChanged()
{
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->Play();
}

void MPVideoPlayback::viewDidLayoutSubviews()
{
    // Layout can happen between the constructor, which registers the listener, and the queued
    // start, when there is no movie player yet.
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->view()->bounds = RootBounds();
}

void MPVideoPlayback::finish()
{
    // Recursive, because a step below may lead back here on the same thread; a plain mutex would
    // deadlock.
    const std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (m_MoviePlayer != nullptr)
    {
        // Observers go before Stop(), so a finish notification caused by stopping does not start a
        // second teardown.
        NSNotificationCenter::Default().RemoveObserver(this);
        AVAudioSession::RemoveRouteChangeObserver(m_RouteObserver);
        m_RouteObserver = 0;
        m_MoviePlayer->view()->RemoveFromSuperview();
    }
    // By now the movie's view has left the touch view, so destroying the touch view leaves no
    // parent behind it.
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    m_CancelOnTouchView.reset();
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
        m_MoviePlayer.reset();
    }
    // Outside the movie-player test, because the constructor registers the listener even if the
    // movie never starts.
    RemoveViewControllerListener(this);
    if (s_CurrentMP == this)
        s_CurrentMP = nullptr;
    // Checked first, so a repeated call, such as the destructor's after a normal end, leaves a
    // running engine alone.
    if (KorvaGetPaused())
        KorvaPause(false);
}

bool AVKitVideoPlayback::IsSupported()
{
    if (s_AVKit == AVKitLookup::NotYet)
    {
        s_AVKitClass = LookUpAVKitClass();
        s_AVKit = s_AVKitClass != nullptr ? AVKitLookup::Found : AVKitLookup::Absent;
    }
    return s_AVKit == AVKitLookup::Found;
}

void AVKitVideoPlayback::ResetForTests()
{
    s_AVKit = AVKitLookup::NotYet;
    s_AVKitClass = nullptr;
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, uint32_t bgColor, bool showControls, const std::string& videoGravity,
                                       bool cancelOnTouch)
    : m_URL(url), m_BgColor(bgColor), m_VideoGravity(videoGravity), m_ShowControls(showControls), m_CancelOnTouch(cancelOnTouch)
{
    // Called for its effect: the lookup is done here and remembered. The answer is read again in
    // actuallyStartTheMovie().
    IsSupported();
    KorvaPause(true);
    s_CurrentAVKit = this;
    NSRunLoop::Main().EnqueueMainQueue(
        []
        {
            if (s_CurrentAVKit != nullptr && s_CurrentAVKit->m_VideoViewController == nullptr)
                s_CurrentAVKit->actuallyStartTheMovie();
        });
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finish();
}

AVKitVideoPlayback* AVKitVideoPlayback::Current()
{
    return s_CurrentAVKit;
}

void AVKitVideoPlayback::actuallyStartTheMovie()
{
    AutoreleasePool pool;
    if (!IsSupported())
    {
        // Without AVKit there is no movie, but the constructor has already paused the engine;
        // finish() undoes that and clears the current pointer.
        finish();
        return;
    }
    m_VideoViewController.reset(static_cast<AVPlayerViewController*>(s_AVKitClass->CreateInstance()));
    m_VideoViewController->showsPlaybackControls = m_ShowControls;
    m_VideoViewController->ownView.bounds = RootBounds();
    m_VideoViewController->backgroundColor = m_BgColor;
    m_VideoViewController->videoGravity = m_VideoGravity;
    // A dismissal that does not come from finish() is noticed through this delegate, in
    // animationControllerForDismissedController().
    m_VideoViewController->transitioningDelegate = this;
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = std::make_unique<CancelOnTouchView>(
            []
            {
                // The touch view reports only ended touches, so the block passes the ended state
                // itself.
                if (s_CurrentAVKit != nullptr)
                    s_CurrentAVKit->handleTap(3);
            });
        m_VideoViewController->ownView.AddSubview(m_CancelOnTouchView.get());
    }
    m_VideoPlayer = std::make_unique<VideoPlayer>();
    // The delegate and the view controller must be in place before loadVideo(), which can report
    // readiness or an error before it returns.
    m_VideoPlayer->delegate = this;
    m_VideoPlayer->loadVideo(m_URL);
}

void AVKitVideoPlayback::onPlayerReady()
{
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    // The controller shares the VideoPlayer's player, so what plays there is what the controller
    // shows.
    m_VideoViewController->player = m_VideoPlayer->player();
    const UIRect root = RootBounds();
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoWidth(), m_VideoPlayer->videoHeight(), root.width, root.height) &&
        m_VideoViewController->videoGravity == AVLayerVideoGravityResizeAspect)
        m_VideoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
    m_VideoPlayer->playVideoPlayer();
    KorvaAppController* controller = GetKorvaAppController();
    UIViewController* top = controller != nullptr ? controller->topMostController() : nullptr;
    // Readiness can be reported again while the movie is already on top; a controller must not
    // present itself.
    if (top != nullptr && top != m_VideoViewController.get())
        top->PresentViewController(m_VideoViewController.get());
}

void AVKitVideoPlayback::handleTap(int64_t state)
{
    if (m_CancelOnTouch && state == 3)
        finish();
}

void AVKitVideoPlayback::animationControllerForDismissedController(UIViewController* dismissed)
{
    // Other controllers' dismissals are ignored. When finish() started the dismissal, the nested
    // call returns at the m_Finishing test.
    if (dismissed == m_VideoViewController.get())
        finish();
}

void AVKitVideoPlayback::finish()
{
    // The nested call comes on the same thread, so the lock must be recursive, and for the same
    // reason it cannot stop that call; m_Finishing does.
    const std::lock_guard<std::recursive_mutex> hold(m_Lock);
    // The dismissal below tells this object again.
    if (m_Finishing)
        return;
    m_Finishing = true;
    if (m_VideoViewController != nullptr && m_VideoViewController->presentingViewController != nullptr)
        m_VideoViewController->DismissViewController();
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    if (m_VideoPlayer != nullptr)
        m_VideoPlayer->unloadPlayer();
    // The touch view goes before the view controller, whose own view was its parent, and the
    // player only after it has been unloaded.
    m_CancelOnTouchView.reset();
    m_VideoPlayer.reset();
    m_VideoViewController.reset();
    if (s_CurrentAVKit == this)
        s_CurrentAVKit = nullptr;
    if (KorvaGetPaused())
        KorvaPause(false);
    // Lowered again so that a later call, such as the destructor's, runs through; it then finds
    // null pointers and skips the teardown.
    m_Finishing = false;
}
