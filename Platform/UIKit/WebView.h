#pragma once

#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"

// Stand-ins for the web view and the button: records of what was asked of
// them, nothing drawn or fetched.

struct UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void webViewDidStartLoad(UIWebView& webView) = 0;
    virtual void webViewDidFinishLoad(UIWebView& webView) = 0;
    virtual void webViewDidFailLoadWithError(UIWebView& webView, const std::string& localizedDescription) = 0;
};

struct UIWebView : UIView
{
    struct Load
    {
        bool isHTML = false;
        std::string text; // the URL, or the HTML
    };
    void LoadRequest(const std::string& url) { loads.push_back({false, url}); }
    void LoadHTMLString(const std::string& html) { loads.push_back({true, html}); }

    UIWebViewDelegate* delegate = nullptr;
    bool scalesPageToFit = false;
    bool whiteBackground = false;
    std::vector<Load> loads;
};

struct UIButton : UIView
{
    using Action = void (*)(void* target);
    int buttonType = 0;
    std::string normalTitle;
    bool clearBackground = false;
    void* target = nullptr;
    Action action = nullptr;
    unsigned controlEvents = 0;
    // What a touch up inside does.
    void SendTouchUpInside()
    {
        if (action != nullptr && (controlEvents & 64u) != 0)
            action(target);
    }
};
