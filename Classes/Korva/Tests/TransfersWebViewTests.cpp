/*
 * Drives the in-app web page view and the external URL opener against the shared UIApplication,
 * then reads back what they left in its plain fields. The controller finds its window through
 * application.keyWindow, so the window has to be set before load() adds the views. Failure and
 * close are triggered by hand, through the delegate and the button, so no network is involved.
 */
#include "Classes/Korva/WebViewController.h"

#include <gtest/gtest.h>

#include "Runtime/PlayerStartup/PlayerStartup.h"

namespace
{
TEST(TransfersWebView, LoadFailAndClose)
{
    UIWindow window;
    UIApplication& application = UIApplication::Shared();
    application.keyWindow = &window;
    {
        // The inner scope destroys the controller while the window and keyWindow are still valid.
        WebViewController controller;
        controller.load("https://example.invalid/page");
        ASSERT_EQ(window.subviews.size(), 2u);
        EXPECT_EQ(window.subviews[0], &controller.GetWebView());
        EXPECT_EQ(window.subviews[1], &controller.GetCloseButton());
        EXPECT_FALSE(application.statusBarHidden);
        EXPECT_EQ(controller.GetWebView().bounds.y, 16.0);
        EXPECT_EQ(controller.GetWebView().bounds.height, 432.0);
        // The button starts where the page ends: 16 + 432 = 448.
        EXPECT_EQ(controller.GetCloseButton().bounds.y, 448.0);
        EXPECT_EQ(controller.GetCloseButton().normalTitle, "Close");
        ASSERT_EQ(controller.GetWebView().loads.size(), 1u);
        EXPECT_EQ(controller.GetWebView().loads[0].text, "https://example.invalid/page");

        // A failed load shows the error in the same view; the button stays.
        controller.GetWebView().delegate->webViewDidFailLoadWithError(controller.GetWebView(), "no route");
        ASSERT_EQ(controller.GetWebView().loads.size(), 2u);
        EXPECT_TRUE(controller.GetWebView().loads[1].isHTML);
        EXPECT_EQ(controller.GetWebView().loads[1].text,
                  "<html><center><font size=+5 color='red'>An error occurred:<br>no route</font></center></html>");
        EXPECT_EQ(window.subviews.size(), 2u);

        controller.GetCloseButton().SendTouchUpInside();
        EXPECT_TRUE(window.subviews.empty());
        EXPECT_TRUE(application.statusBarHidden);
    }
    // The window lives on this stack frame, so the shared application must not keep its address.
    application.keyWindow = nullptr;
}

TEST(TransfersWebView, OpenURLRecordsValidURLsOnly)
{
    UIApplication& application = UIApplication::Shared();
    // The list belongs to the shared application and may already hold entries, so only the growth
    // is checked.
    const size_t before = application.GetOpenedURLs().size();
    OpenURL("https://example.invalid/x");
    OpenURL("not a url at all");
    ASSERT_EQ(application.GetOpenedURLs().size(), before + 1);
    EXPECT_EQ(application.GetOpenedURLs().back(), "https://example.invalid/x");
}
} // namespace
