/*
 * Exercises the animation module through the service page it registers, and the user list of an
 * animator controller. The fixture brings up the director manager and then the module, and takes
 * them down in reverse. The main test builds two mixers through the page, links them, and follows
 * one link through weights, counts, play state and destruction. The controller test needs none of
 * that setup.
 */
#include "Runtime/Animation/AnimationModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Services/Animation.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
class AnimationPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateDirectorManager(nullptr);
        RegisterAnimationModule();
    }
    void TearDown() override
    {
        // The module goes first, while the director manager still exists. The phase is then run on
        // the manager before it is destroyed.
        RemoveAnimationModule();
        GetDirectorManager().RunPhase(2);
        DestroyDirectorManager(nullptr);
    }
};

TEST_F(AnimationPageTest, GenericMixersAnswerThroughThePage)
{
    // Shows that registration replaced the default page; without it the checks below would run
    // against the wrong one, so a failure ends the test.
    ASSERT_FALSE(IsDefaultAnimationServices());
    AnimationServices& page = GetAnimationServices();
    EXPECT_EQ(nullptr, page.CreatePlayable(MemLabel::Director, 0)) << "only the generic mixer is made here";
    Playable* first = page.CreatePlayable(MemLabel::Director, 3);
    Playable* second = page.CreatePlayable(MemLabel::Director, 3);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(3u, first->GetPassThrough());

    LogCapture log;
    // Links output 0 of the second mixer to the first one. With -1 no input is named, and the link
    // ends up at input 0, as the checks below show.
    EXPECT_TRUE(page.Connect(second, *first, 0, -1));
    page.SetInputWeight(*first, 0, 0.5f);
    EXPECT_EQ(1, page.GetInputCount(*first));
    EXPECT_EQ(1, page.GetOutputCount(*second));
    EXPECT_EQ(second, page.GetInput(*first, 0));
    EXPECT_EQ(first, page.GetOutput(*second, 0));
    EXPECT_EQ(nullptr, page.GetInput(*first, 1));
    EXPECT_FLOAT_EQ(0.5f, page.GetInputWeight(*first, 0));
    // The second mixer's output 0 is already in use, so the call fails and logs the first expected
    // message.
    EXPECT_FALSE(page.Connect(second, *second, 0, -1));
    // The first mixer has one input, so index 3 does not exist; this gives the second message and
    // leaves the link alone.
    page.Disconnect(*first, 3);
    EXPECT_EQ((std::vector<std::string>{
                  "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first",
                  "Attempt to disconnect invalid input (3)"}),
              LogCapture::Messages());

    page.SetDuration(*first, 2.5);
    EXPECT_EQ(2.5, page.GetDuration(*first));
    // Set on the first mixer and read from the second, which is its input.
    page.SetPlayState(*first, 0);
    EXPECT_EQ(0, page.GetPlayState(*second)) << "the play state reaches the inputs";
    PlayableHandleRecord* record = page.GetHandleRecord(*second);
    ASSERT_NE(nullptr, record);
    // The handle keeps the version it was made with and is valid only while the record still has
    // the same one.
    const PlayableHandle handle{record, record->version};
    page.Destroy(*first);
    // Raised by hand here. One step is enough, because validity compares the two versions for
    // equality.
    ++record->version;
    EXPECT_FALSE(handle.IsValid()) << "every copy of the handle reads as stale";
    const PlayableHandle none = page.GetNullHandle();
    EXPECT_EQ(nullptr, none.record);
    EXPECT_EQ(10u, none.version);
}

TEST(RuntimeAnimatorController, KeepsEachUserOnce)
{
    RuntimeAnimatorController controller(MemLabel::BaseObject, kCreateObjectDefault);
    RuntimeAnimatorController user(MemLabel::BaseObject, kCreateObjectDefault);
    // Adding the same user twice leaves one entry, and a single removal then empties the list, so
    // additions are not counted.
    controller.AddUser(user);
    controller.AddUser(user);
    EXPECT_EQ(1u, controller.GetUsers().size());
    controller.RemoveUser(user);
    EXPECT_TRUE(controller.GetUsers().empty());
    // A controller that was never given any data returns null for both, so callers have to check.
    EXPECT_EQ(nullptr, controller.GetControllerConstant(true));
    EXPECT_EQ(nullptr, controller.GetAnimationSetBindings());
}
} // namespace
