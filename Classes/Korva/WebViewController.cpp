/*
 * Puts a web page and a Close button over the key window, and takes both off again when the button
 * fires. The views are built once and stay owned by the controller, so load can add them back
 * after a close. OpenURL stands apart from the controller and hands a URL to the application.
 */
#include "Classes/Korva/WebViewController.h"

#include "Platform/Foundation/URLConnection.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"

WebViewController::WebViewController() : m_webView(new UIWebView()), m_closeButton(new UIButton())
{
    // The page spans 16 to 448 (16 + 432), where the button's 32 points begin, ending at 480.
    m_webView->bounds = UIRect{0.0, 16.0, 320.0, 432.0};
    m_webView->whiteBackground = true;
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton->buttonType = 1;
    m_closeButton->bounds = UIRect{0.0, 448.0, 320.0, 32.0};
    m_closeButton->normalTitle = "Close";
    m_closeButton->clearBackground = true;
    m_closeButton->target = this;
    m_closeButton->action = [](void* target) { static_cast<WebViewController*>(target)->action(); };
    m_closeButton->controlEvents = 64;
}

WebViewController::~WebViewController()
{
    // Detached before deletion, so that no window keeps a pointer to a freed view.
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    delete m_webView;
    delete m_closeButton;
}

void WebViewController::load(const std::string& url)
{
    UIApplication& application = UIApplication::Shared();
    // Without a key window the page still loads, but neither view is shown.
    if (application.keyWindow != nullptr)
    {
        application.keyWindow->AddSubview(m_webView);
        application.keyWindow->AddSubview(m_closeButton);
    }
    application.statusBarHidden = false;
    m_webView->LoadRequest(url);
}

void WebViewController::action()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    UIApplication::Shared().statusBarHidden = true;
    SetPlayerPause(0, true);
}

void WebViewController::webViewDidFailLoadWithError(UIWebView& webView, const std::string& localizedDescription)
{
    webView.LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + localizedDescription +
                           "</font></center></html>");
}

void OpenURL(const EngineString& url)
{
    // The text comes from scene data: it is only recorded, never run.
    LogString("OpenURL: " + url);
    const std::string text = url.c_str();
    const bool valid = ParseURL(text).valid;
    // The pointer refers to the local string, which lives until this call returns.
    UIApplication::Shared().OpenURL(valid ? &text : nullptr);
}
