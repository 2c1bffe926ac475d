#pragma once

#include <string>

#include "Platform/UIKit/WebView.h"
#include "Runtime/Strings/EngineString.h"

// One web page over the key window with a Close button below it; Close
// resumes the player. Main thread.
class WebViewController : public UIWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    void load(const std::string& url);
    void action();

    void webViewDidStartLoad(UIWebView&) override {}
    void webViewDidFinishLoad(UIWebView&) override {}
    void webViewDidFailLoadWithError(UIWebView& webView, const std::string& localizedDescription) override;

    UIWebView& GetWebView() { return *m_webView; }
    UIButton& GetCloseButton() { return *m_closeButton; }

private:
    UIWebView* m_webView;
    UIButton* m_closeButton;
};

// KorvaEngine.Application::OpenURL: asks the shared application to open the
// URL (a text that is no URL gives it none), logging "OpenURL: <text>".
void OpenURL(const EngineString& url);
