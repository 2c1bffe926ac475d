// The launch splash over a bundle folder the tests write: the launch image's
// name by screen, scale, system and orientation, the launch nib, the
// splash's supported orientations and the activity indicator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/KorvaAppController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/UIKit/Device.h"

namespace
{
// One launch situation: the screen, the system, the allowed orientations and the current one,
// which together decide a single file name.
struct SplashRow
{
    const char* what;
    double width;
    double height;
    double scale;
    bool atLeast80;
    // 0 is the phone and 1 the pad, as in UIKit's interface idioms.
    int64_t idiom;
    std::vector<const char*> orientations;
    int64_t interfaceOrientation;
    // The one launch image the bundle holds, and whether the splash must show it.
    const char* image;
};

class PeripherySplash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart, and the removal below
        // clears what an interrupted run with the same id may have left.
        m_Bundle = std::filesystem::temp_directory_path().string() + "/korva-splash-tests-" + std::to_string(getpid());
        std::filesystem::remove_all(m_Bundle);
        std::filesystem::create_directories(m_Bundle);
        FileManager::SetFolderPath(FileManager::Folder::Bundle, m_Bundle.c_str());
        m_SavedBounds = UIScreen::Main().bounds;
        m_SavedScale = UIScreen::Main().scale;
        m_SavedVersion = KorvaSystemVersion;
    }

    void TearDown() override
    {
        // The indicator goes before the splash that holds it, and both before the screen, the
        // version flags and the bundle folder are put back.
        KorvaStopLoadingIndicator();
        KorvaDismissSplash();
        UIKitResetOrientationForTests();
        UIKitDevice::SetUserInterfaceIdiom(0);
        UIScreen::Main().bounds = m_SavedBounds;
        UIScreen::Main().scale = m_SavedScale;
        KorvaSystemVersion = m_SavedVersion;
        FileManager::SetFolderPath(FileManager::Folder::Bundle, nullptr);
        std::filesystem::remove_all(m_Bundle);
    }

    // An Info.plist of the orientations and extra XML entries.
    void WriteInfo(const std::vector<const char*>& orientations, const std::string& extra = "")
    {
        // Opening the file empties it, so a second call replaces the earlier list. The stream
        // closes on return, so the text is on disk before the splash reads it. The extra text goes
        // inside the dictionary and must be whole key and value pairs.
        std::ofstream out(m_Bundle + "/Info.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            << "<key>UISupportedInterfaceOrientations</key>\n<array>\n";
        for (const char* orientation : orientations)
            out << "<string>" << orientation << "</string>\n";
        out << "</array>\n" << extra << "</dict>\n</plist>\n";
    }

    void WriteImage(const std::string& name)
    {
        // A 2 x 3 image of four bytes a pixel, 24 in all; the height of 3 lets a test tell that
        // the file was really decoded.
        EAGL::Image image;
        image.width = 2;
        image.height = 3;
        image.pixels.assign(2 * 3 * 4, 0x80);
        std::string error;
        // The name may contain a subfolder, which the test has to create first.
        ASSERT_TRUE(EAGL::WritePNGFile(m_Bundle + "/" + name + ".png", image, {}, error)) << error;
    }

    void Screen(double width, double height, double scale, bool atLeast80, int64_t idiom)
    {
        UIScreen::Main().bounds = UIRect{0.0, 0.0, width, height};
        UIScreen::Main().scale = scale;
        // Each test runs as at least 7.0; only the 8.0 flag varies.
        KorvaSystemVersion.atLeast70 = true;
        KorvaSystemVersion.atLeast80 = atLeast80;
        UIKitDevice::SetUserInterfaceIdiom(idiom);
    }

    // Outlives TearDown's dismissal.
    UIWindow m_Window;
    std::string m_Bundle;
    UIRect m_SavedBounds;
    double m_SavedScale = 1.0;
    KorvaSystemVersionFlags m_SavedVersion;
};

TEST_F(PeripherySplash, TheLaunchImageForTheScreen)
{
    // Not each part of a name follows the screen directly. The 667-point image is the @2x one even
    // at scale 3, and the 568-point one has 700 in its name although the 8.0 flag is set. The
    // third row starts in orientation 3, so its name has Landscape in it.
    const SplashRow rows[] = {
        {"375 x 667 at 2 on 9.0, portrait", 375.0, 667.0, 2.0, true, 0, {"UIInterfaceOrientationPortrait"}, 1, "LaunchImage-800-667h@2x"},
        {"the same at 3", 375.0, 667.0, 3.0, true, 0, {"UIInterfaceOrientationPortrait"}, 1, "LaunchImage-800-667h@2x"},
        {"414 x 736 at 3 rotating, in 3",
         414.0,
         736.0,
         3.0,
         true,
         0,
         {"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"},
         3,
         "LaunchImage-800-Landscape-736h@3x"},
        {"an iPad at 2 on 7.0", 768.0, 1024.0, 2.0, false, 1, {"UIInterfaceOrientationPortrait"}, 1, "LaunchImage-700-Portrait@2x~ipad"},
        {"320 x 568 at 2", 320.0, 568.0, 2.0, true, 0, {"UIInterfaceOrientationPortrait"}, 1, "LaunchImage-700-568h@2x"},
    };
    for (const SplashRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row gets an empty bundle folder, so an image from an earlier row cannot be picked
        // up by mistake.
        TearDown();
        SetUp();
        WriteInfo(row.orientations);
        WriteImage(row.image);
        // Shares the prefix of the real names, so a splash that took just any launch image in the
        // folder could fail the path check.
        WriteImage("LaunchImage-decoy");
        Screen(row.width, row.height, row.scale, row.atLeast80, row.idiom);
        // Set before the splash is presented, because the choice between the portrait and
        // landscape names depends on it.
        UIApplication::Shared().SetStatusBarOrientation(row.interfaceOrientation);
        UIWindow& window = m_Window;
        KorvaPresentSplash(&window);
        SplashScreen* splash = SplashScreen::Instance();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(window.rootViewController, SplashScreenController::Instance());
        EXPECT_EQ(splash->superview, &window);
        EXPECT_EQ(splash->xibView(), nullptr);
        ASSERT_NE(splash->imageView(), nullptr);
        ASSERT_NE(splash->imageView()->image, nullptr);
        EXPECT_EQ(splash->imageView()->image->path, m_Bundle + "/" + row.image + ".png");
        EXPECT_EQ(splash->imageView()->image->height, 3);
        // Dismissal has to undo all that presenting did: the splash instance, the window's root
        // controller and its subview.
        KorvaDismissSplash();
        EXPECT_EQ(SplashScreen::Instance(), nullptr);
        EXPECT_EQ(window.rootViewController, nullptr);
        EXPECT_TRUE(window.subviews.empty());
    }
}

TEST_F(PeripherySplash, TheCatalogImageComesFirstAndAMissingImageLeavesTheViewEmpty)
{
    WriteInfo({"UIInterfaceOrientationPortrait"});
    Screen(375.0, 667.0, 2.0, true, 0);
    std::filesystem::create_directories(m_Bundle + "/AssetCatalog");
    WriteImage("AssetCatalog/LaunchImage~667h");
    // This name fits the same screen and would be chosen on its own, as the first row of the table
    // above shows, so the test proves the order of the search.
    WriteImage("LaunchImage-800-667h@2x");
    UIWindow& window = m_Window;
    KorvaPresentSplash(&window);
    ASSERT_NE(SplashScreen::Instance()->imageView()->image, nullptr);
    EXPECT_EQ(SplashScreen::Instance()->imageView()->image->path, m_Bundle + "/AssetCatalog/LaunchImage~667h.png");
    // The first splash is dismissed before the next is presented, so the second search starts
    // afresh; the last one is left to TearDown.
    KorvaDismissSplash();

    std::filesystem::remove_all(m_Bundle + "/AssetCatalog");
    std::filesystem::remove(m_Bundle + "/LaunchImage-800-667h@2x.png");
    KorvaPresentSplash(&window);
    ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
    // With both files gone the image view is still created and only its image is null, so a
    // missing file does not stop the launch.
    EXPECT_EQ(SplashScreen::Instance()->imageView()->image, nullptr);
}

TEST_F(PeripherySplash, ALandscapeOnlyLaunchNibSupportsLandscapeRightAndStandsInThree)
{
    WriteInfo({"UIInterfaceOrientationLandscapeRight", "UIInterfaceOrientationLandscapeLeft"},
              "<key>UILaunchStoryboardName</key>\n<string>LaunchScreen-iPhone</string>\n");
    // The file holds only three letters, so its presence is enough for the splash to make a nib
    // view. The temporary stream closes at the end of the statement, before the splash looks for
    // it.
    std::ofstream(m_Bundle + "/LaunchScreen-iPhone.nib") << "nib";
    Screen(320.0, 568.0, 2.0, true, 0);
    UIWindow& window = m_Window;
    KorvaPresentSplash(&window);
    // The list names both landscapes, but the answer is only bit 3, landscape right: 1 shifted by
    // 3 is 8.
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 8);
    SplashScreen* splash = SplashScreen::Instance();
    EXPECT_NE(splash->xibView(), nullptr);
    EXPECT_EQ(splash->imageView(), nullptr);
    // Turned from the portrait interface to 3.
    EXPECT_NEAR(splash->bounds.width, 568.0, 1e-9);
    EXPECT_NEAR(splash->bounds.height, 320.0, 1e-9);
    // Layout is run by hand, since no window pass does it here; the nib view then has the splash's
    // turned width of 568.
    splash->layoutSubviews();
    EXPECT_NEAR(splash->xibView()->bounds.width, 568.0, 1e-9);
}

TEST_F(PeripherySplash, TheIndicatorOnlyWithAStyle)
{
    WriteInfo({"UIInterfaceOrientationPortrait"});
    Screen(320.0, 480.0, 2.0, true, 0);
    UIWindow& window = m_Window;
    KorvaPresentSplash(&window);
    // Without the key in Info.plist the style is -1, and starting with that style must create no
    // indicator.
    EXPECT_EQ(KorvaGetLoadingIndicatorStyle(), -1);
    KorvaStartLoadingIndicator(SplashScreen::Instance(), KorvaGetLoadingIndicatorStyle());
    EXPECT_EQ(KorvaGetLoadingIndicator(), nullptr);

    WriteInfo({"UIInterfaceOrientationPortrait"}, "<key>Korva_LoadingActivityIndicatorStyle</key>\n<integer>2</integer>\n");
    // The splash is still up and only the file has changed, so the style has to be read again and
    // not remembered from the first call.
    EXPECT_EQ(KorvaGetLoadingIndicatorStyle(), 2);
    KorvaStartLoadingIndicator(SplashScreen::Instance(), KorvaGetLoadingIndicatorStyle());
    ActivityIndicator* indicator = KorvaGetLoadingIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->style, 2);
    EXPECT_TRUE(indicator->animating);
    EXPECT_EQ(indicator->contentScaleFactor, 2.0);
    EXPECT_EQ(indicator->superview, SplashScreen::Instance());
    // Layout puts the centre at half the splash's size: 320 / 2 = 160 and 480 / 2 = 240.
    indicator->layoutSubviews();
    EXPECT_EQ(indicator->centerX, 160.0);
    EXPECT_EQ(indicator->centerY, 240.0);
    // A second start keeps the first.
    KorvaStartLoadingIndicator(SplashScreen::Instance(), 0);
    // The second start asked for style 0, so the same pointer shows that the call returned early
    // and did not build another indicator.
    EXPECT_EQ(KorvaGetLoadingIndicator(), indicator);
    KorvaStopLoadingIndicator();
    EXPECT_EQ(KorvaGetLoadingIndicator(), nullptr);
    EXPECT_TRUE(SplashScreen::Instance()->subviews.size() == 1u) << "only the image view stays";
}

} // namespace
