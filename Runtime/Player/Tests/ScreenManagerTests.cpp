// The headless screen's defaults and its lower-resolution blit texture.
#include <gtest/gtest.h>

#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/TexturePage.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
class ScreenTextureClasses : public ObjectModelEnvironment
{
protected:
    // The implementations of NamedObject and the texture classes are set before the base class
    // gets the registry.
    void RegisterClassList(ClassRegistry& registry) override
    {
        SetClassImplementation(NamedObject::kClassID, "NamedObject", MakeClassImplementation<NamedObject>());
        RegisterTextureClassImplementations();
        ObjectModelEnvironment::RegisterClassList(registry);
    }
};
const ::testing::Environment* const s_ScreenEnvironment = KORVA_TEST_ENVIRONMENT(new ScreenTextureClasses());

TEST(ScreenManager, TheBaseClassDefaults)
{
    ScreenManager screen;
    // The refused request leaves the width at its headless default, and the sleep timeout below
    // reads -1 before and after it is set.
    EXPECT_FALSE(screen.SetResolutionImmediate(640, 480, true, 60));
    EXPECT_EQ(screen.GetWidth(), ScreenManager::kHeadlessWidth) << "nothing changed";
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(30);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    screen.RequestOrientation(3);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
    EXPECT_EQ(screen.GetScreenOrientation(), 0) << "a request is not the orientation";
    screen.SetScreenOrientation(4);
    EXPECT_EQ(screen.GetScreenOrientation(), 4);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3) << "the request is left alone";
}

// The count of loaded objects is compared with its value at the start, as the environment may hold
// objects of its own. One more after two calls means that the second call made nothing.
TEST(ScreenManager, MakesItsBlitTextureOnceAndDestroysItWithItself)
{
    const size_t before = Object::GetLoadedObjectCount();
    {
        ScreenManager screen;
        LowerResBlitTexture* blit = screen.GetLowerResBlitTexture();
        ASSERT_NE(blit, nullptr);
        EXPECT_EQ(screen.GetLowerResBlitTexture(), blit);
        // 61 is 32+16+8+4+1 and so contains the 4 that CleanupAllObjects tests as
        // kHideFlagDontSave. Its sweep of unflagged objects passes the texture over, and the
        // following sweep takes it.
        EXPECT_EQ(blit->GetHideFlags(), 61u);
        EXPECT_NE(blit->GetInstanceID(), 0);
        EXPECT_EQ(Object::GetLoadedObjectCount(), before + 1);
    }
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}

// The engine's clean-up destroys every object before the screen: the screen
// then neither destroys its texture again nor hands it out.
TEST(ScreenManager, ABlitTextureDestroyedElsewhereIsNeitherDestroyedAgainNorReturned)
{
    const size_t before = Object::GetLoadedObjectCount();
    {
        ScreenManager screen;
        DestroySingleObject(screen.GetLowerResBlitTexture());
        EXPECT_EQ(Object::GetLoadedObjectCount(), before);
        LowerResBlitTexture* again = screen.GetLowerResBlitTexture();
        ASSERT_NE(again, nullptr);
        // The new texture may lie at the old one's address, so comparing pointers would prove
        // nothing; looking up its identifier shows that it is registered.
        EXPECT_EQ(Object::IDToPointer(again->GetInstanceID()), again) << "a live texture, made anew";
        // Destroyed once more, so that the screen's destructor also meets a texture that is
        // already gone.
        DestroySingleObject(again);
    }
    EXPECT_EQ(Object::GetLoadedObjectCount(), before);
}
} // namespace
