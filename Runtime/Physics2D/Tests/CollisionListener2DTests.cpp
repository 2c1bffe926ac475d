// The collision listener, the contact filter and the six messages: states of
// the contact map, the four targets, the pairs without a dynamic body and the
// collision as each side sees it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

namespace
{
// One message as the recorder saw it. Only one of argument and view is filled: the view for the
// collision messages, the argument for the rest, so a trigger message leaves the view at its
// defaults.
struct SentMessage
{
    GameObject* target = nullptr;
    std::string message;
    Object* argument = nullptr;
    // Built while the message is being sent, so a test can read the collision after the dispatch
    // without going back to the listener's record.
    Collision2DView view;
};

// The log and the hook are globals because the sender is installed as a plain function pointer and
// has no fixture to reach them through. SetUp empties both, or one test would count the messages
// of another.
std::vector<SentMessage> s_ListenerSent;
std::function<void(const SentMessage&)> s_ListenerOnSend;

// Stands in for the real message sending: nothing reaches a component, the call is only noted
// down. The target is kept as its game object, so two components of one object count as the same
// receiver.
void RecordListenerSend(Korva::Component& target, const MessageIdentifier& message, MessageData& data)
{
    SentMessage sent;
    sent.target = target.GetGameObjectPtr();
    sent.message = message.name;
    // The parameter class is compared by address and decides how the data is read. A wrong branch
    // would read a collision record as an Object pointer, or the reverse.
    if (data.parameterClass == &PseudoTypes::Collision2D)
        sent.view = ViewCollision2D(*data.GetData<CollisionRecord2D*>());
    else
        sent.argument = data.GetData<Object*>();
    // Logged before the hook runs, so the message whose handler changes the scene is itself
    // counted. That is why a stopped dispatch leaves one entry and not none.
    s_ListenerSent.push_back(sent);
    if (s_ListenerOnSend)
        s_ListenerOnSend(sent);
}
} // namespace

// Scene fixture that catches the physics messages in a list. A test places boxes, steps the world
// and then compares the list by target, by name or by what the message carried.
class CollisionListener2DTest : public Physics2DSceneTest
{
protected:
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        s_ListenerSent.clear();
        s_ListenerOnSend = nullptr;
        SetPhysics2DMessageSender(&RecordListenerSend);
        // Off by default here, so a handler that changes a collider does not cut a dispatch short.
        // The one test about this setting switches it for itself.
        InstallSettings().SetChangeStopsCallbacks(false);
        // Without gravity the boxes stay where a test puts them, so the overlaps follow from the
        // positions alone. The resting test turns it on again.
        World().SetGravity(b2Vec2(0.0f, 0.0f));
    }
    // The hook is cleared before the base class tears the scene down, because it may hold a
    // pointer to a collider that goes away there. The recorder itself is removed last, so it still
    // takes whatever is sent during the teardown.
    void TearDown() override
    {
        World().SetGravity(b2Vec2(0.0f, -9.81f));
        s_ListenerOnSend = nullptr;
        Physics2DSceneTest::TearDown();
        SetPhysics2DMessageSender(nullptr);
    }

    CollisionListener2D& Listener() { return GetPhysics2DState()->listener; }

    // A game object with a box of size 1 and, for the body types 0 to 2, a
    // rigid body (-1: the box sits on the ground body).
    GameObject& Box(const char* name, const Vector3f& position, int32_t bodyType, bool trigger = false)
    {
        // The body type also decides whether a body exists at all: -1 makes only the collider, and
        // the type is then never passed to SetBodyType.
        GameObject& gameObject =
            bodyType >= 0 ? Make(name, position, "Rigidbody2D", "BoxCollider2D") : Make(name, position, "BoxCollider2D");
        if (bodyType >= 0)
            Get<Rigidbody2D>(gameObject).SetBodyType(bodyType);
        Get<BoxCollider2D>(gameObject).SetIsTrigger(trigger);
        return gameObject;
    }

    // Names in the order they were sent, so comparing the whole vector checks order, duplicates
    // and absent messages at once.
    std::vector<std::string> MessagesTo(const GameObject& target) const
    {
        std::vector<std::string> names;
        for (const SentMessage& sent : s_ListenerSent)
            if (sent.target == &target)
                names.push_back(sent.message);
        return names;
    }
    // Counts over all targets. One event between two single objects therefore counts 2, one for
    // each side.
    int Count(const std::string& message) const
    {
        int count = 0;
        for (const SentMessage& sent : s_ListenerSent)
            count += sent.message == message ? 1 : 0;
        return count;
    }
};

// Steps the world directly instead of through Step(), so that both the begin and the end of the
// contact happen before anything is dispatched. The enter must not be lost just because the pair
// is already apart when the messages go out.
TEST_F(CollisionListener2DTest, ATriggerTouchedAndLeftBetweenDispatchesGetsEnterThenExitInOneDispatch)
{
    GameObject& piece = Box("Piece", Vector3f(0, 0, 0), Rigidbody2D::kDynamic);
    GameObject& pickup = Box("Pickup", Vector3f(0.5f, 0, 0), -1, true);
    World().Step(0.02f, 8, 3);
    // The piece covers x from -0.5 to 0.5 and the pickup from 0 to 1, so the first step has made a
    // record that is still waiting to be sent.
    EXPECT_NE(Listener().Find(Get<BoxCollider2D>(piece), Get<BoxCollider2D>(pickup)), nullptr);
    // At x = 10 the piece covers 9.5 to 10.5, clear of the pickup, and the next step ends the
    // contact.
    Get<Rigidbody2D>(piece).GetBody()->SetTransform(b2Vec2(10, 0), 0.0f);
    World().Step(0.02f, 8, 3);
    Listener().SendCallbacks();
    EXPECT_EQ(MessagesTo(piece), (std::vector<std::string>{"OnTriggerEnter2D", "OnTriggerExit2D"}));
    EXPECT_EQ(MessagesTo(pickup), (std::vector<std::string>{"OnTriggerEnter2D", "OnTriggerExit2D"}));
    ASSERT_EQ(s_ListenerSent.size(), 4u);
    // Each side is handed the collider of the other. The cast gives both branches of the
    // conditional the common type Object*.
    for (const SentMessage& sent : s_ListenerSent)
        EXPECT_EQ(sent.argument, sent.target == &piece ? static_cast<Object*>(&Get<BoxCollider2D>(pickup)) : &Get<BoxCollider2D>(piece));
    // Once its exit is sent, the record is gone from the map.
    EXPECT_EQ(Listener().GetRecordCount(), 0u);
}

// Feeds the listener by hand, without stepping the world, so that the begins and ends of two
// fixtures come in a chosen order. The pair is kept per collider: it ends when its last touching
// fixture ends.
TEST_F(CollisionListener2DTest, TwoFixturesOfOneColliderGiveOneEnterAndOneExitOnceBothEnded)
{
    GameObject& piece = Box("Piece", Vector3f(0, 0, 0), Rigidbody2D::kDynamic, true);
    GameObject& wall = Box("Wall", Vector3f(0.5f, 0, 0), -1);
    BoxCollider2D& collider = Get<BoxCollider2D>(piece);
    b2Fixture& first = *collider.GetFixtures()[0].fixture;
    // A second fixture of the same collider, as a collider of many shapes has.
    b2PolygonShape shape;
    shape.SetAsBox(0.25f, 0.25f);
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    // The user data ties the fixture to the collider. With it the listener takes both fixtures for
    // one collider and not for two pairs.
    Box2DAdapter::SetUserData(def, &collider);
    b2Fixture& second = *first.GetBody()->CreateFixture(&def);
    b2Fixture& other = *Get<BoxCollider2D>(wall).GetFixtures()[0].fixture;

    Listener().BeginPair(first, other, true);
    Listener().BeginPair(second, other, true);
    // Two begins and one end leave one fixture still touching, so the dispatch below sends the
    // enter and no exit.
    Listener().EndPair(first, other, true);
    Listener().SendCallbacks();
    EXPECT_EQ(MessagesTo(piece), (std::vector<std::string>{"OnTriggerEnter2D"}));
    Listener().EndPair(second, other, true);
    Listener().SendCallbacks();
    EXPECT_EQ(MessagesTo(piece), (std::vector<std::string>{"OnTriggerEnter2D", "OnTriggerExit2D"}));
    // This fixture was created directly on the body and not by the collider, so the test removes
    // it itself.
    first.GetBody()->DestroyFixture(&second);
}

TEST_F(CollisionListener2DTest, ABodyRestingOnAStaticBoxGetsStayWhileAwakeAndNoneAsleep)
{
    World().SetGravity(b2Vec2(0.0f, -9.81f));
    // The floor is 1 high with its middle at -0.5, so its top is at 0, exactly where the bottom of
    // the crate starts. The crate rests from the beginning instead of falling.
    GameObject& floor = Box("Floor", Vector3f(0, -0.5f, 0), -1);
    Get<BoxCollider2D>(floor).SetSize(Vector2f(10, 1));
    GameObject& crate = Box("Crate", Vector3f(0, 0.5f, 0), Rigidbody2D::kDynamic);
    int staysAwake = 0;
    int staysAsleep = 0;
    bool slept = false;
    for (int step = 0; step < 150; ++step)
    {
        // Emptied for each step, so the count after it belongs to that step alone.
        s_ListenerSent.clear();
        Step();
        // Read after the step: the step in which the crate falls asleep already counts as asleep
        // and must send no stay.
        const bool asleep = Get<Rigidbody2D>(crate).IsSleeping();
        slept = slept || asleep;
        (asleep ? staysAsleep : staysAwake) += Count("OnCollisionStay2D");
    }
    // Without this check a crate that never slept would pass the zero below without testing
    // anything.
    EXPECT_TRUE(slept);
    // A stay goes to both sides, so more than 10 needs at least six steps awake.
    EXPECT_GT(staysAwake, 10);
    EXPECT_EQ(staysAsleep, 0);
}

// The targets of a pair are the objects of the collider and of its body, on both sides. On the
// piece these are the same object, which gets one message; the other side has them on parent and
// child, and each gets its own.
TEST_F(CollisionListener2DTest, BodyAndColliderOnOneObjectReceiveOnceAndAChildColliderMakesBothObjectsReceive)
{
    GameObject& piece = Box("Piece", Vector3f(0, 0, 0), Rigidbody2D::kDynamic);
    GameObject& parent = Make("Parent", Vector3f(0.6f, 0, 0), "Rigidbody2D");
    Get<Rigidbody2D>(parent).SetBodyType(Rigidbody2D::kKinematic);
    GameObject& child = Make("Child", Vector3f(0.6f, 0, 0), "BoxCollider2D");
    // Both are at x = 0.6 already, so the trigger covers 0.1 to 1.1 and overlaps the piece, which
    // ends at 0.5.
    child.GetTransform().SetParent(&parent.GetTransform());
    Get<BoxCollider2D>(child).SetIsTrigger(true);
    Step();
    EXPECT_EQ(MessagesTo(piece), (std::vector<std::string>{"OnTriggerEnter2D"}));
    EXPECT_EQ(MessagesTo(parent), (std::vector<std::string>{"OnTriggerEnter2D"}));
    EXPECT_EQ(MessagesTo(child), (std::vector<std::string>{"OnTriggerEnter2D"}));
}

TEST_F(CollisionListener2DTest, AResizedColliderGetsNoSecondEnterAndADisabledOneNoExit)
{
    // The top of the floor is at 0.1 and the crate starts with its bottom at 0, so they touch in
    // the very first step.
    GameObject& floor = Box("Floor", Vector3f(0, -0.4f, 0), -1);
    GameObject& crate = Box("Crate", Vector3f(0, 0.5f, 0), Rigidbody2D::kDynamic);
    Step();
    ASSERT_EQ(Count("OnCollisionEnter2D"), 2);
    // A new size rebuilds the fixture, which ends one contact and begins another between the same
    // two colliders. The record has to survive this, or the game would see an exit and a second
    // enter.
    Get<BoxCollider2D>(crate).SetSize(Vector2f(1.1f, 1.1f));
    for (int step = 0; step < 3; ++step)
        Step();
    EXPECT_EQ(Count("OnCollisionEnter2D"), 2) << "the rebuilt pair stays";
    EXPECT_EQ(Count("OnCollisionExit2D"), 0);
    EXPECT_GT(Count("OnCollisionStay2D"), 0);

    // Disabling drops the record silently: no exit is sent, but the map must not keep the pair
    // either.
    Get<BoxCollider2D>(floor).SetEnabled(false);
    for (int step = 0; step < 3; ++step)
        Step();
    EXPECT_EQ(Count("OnCollisionExit2D"), 0);
    EXPECT_EQ(Listener().GetRecordCount(), 0u);
}

// One enter has four receivers here, as each side has its body and its collider on separate
// objects. The handler disables a collider during the first send: with the setting on the other
// three are skipped, with it off all four arrive.
TEST_F(CollisionListener2DTest, ChangeStopsCallbacksStopsTheRemainingSendsOnceAHandlerDisablesTheCollider)
{
    struct Case
    {
        bool changeStops;
        size_t sends;
    } cases[] = {{true, 1}, {false, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.changeStops);
        m_Settings->SetChangeStopsCallbacks(c.changeStops);
        GameObject& piece = Make("Piece", Vector3f(0, 0, 0), "Rigidbody2D");
        GameObject& pieceBox = Make("PieceBox", Vector3f(0, 0, 0), "BoxCollider2D");
        pieceBox.GetTransform().SetParent(&piece.GetTransform());
        GameObject& pickup = Make("Pickup", Vector3f(0.5f, 0, 0), "Rigidbody2D");
        Get<Rigidbody2D>(pickup).SetBodyType(Rigidbody2D::kKinematic);
        GameObject& pickupBox = Make("PickupBox", Vector3f(0.5f, 0, 0), "BoxCollider2D");
        pickupBox.GetTransform().SetParent(&pickup.GetTransform());
        Get<BoxCollider2D>(pickupBox).SetIsTrigger(true);
        s_ListenerSent.clear();
        BoxCollider2D* disable = &Get<BoxCollider2D>(pieceBox);
        // Runs on every send and not just the first, so in the second case the collider is
        // disabled again while already disabled.
        s_ListenerOnSend = [disable](const SentMessage&) { disable->SetEnabled(false); };
        Step();
        // Cleared before the objects are destroyed, as the captured collider pointer is dead after
        // that.
        s_ListenerOnSend = nullptr;
        EXPECT_EQ(s_ListenerSent.size(), c.sends);
        // The boxes are listed before their parents, so each is destroyed while its own pointer is
        // still good. The next case starts with an empty scene.
        for (GameObject* gameObject : {&pieceBox, &pickupBox, &piece, &pickup})
            DestroyObjectHighLevel(gameObject, false);
        m_Made.clear();
    }
}

TEST_F(CollisionListener2DTest, EachSideSeesTheOtherColliderTheNormalTowardsItselfAndItsOwnVelocityMinusTheOthers)
{
    // The boxes overlap by 0.05 and move towards each other. For A the relative velocity is 2 -
    // (-1) = 3 and for B it is -3; only sign and symmetry are checked below.
    GameObject& a = Box("A", Vector3f(0, 0, 0), Rigidbody2D::kDynamic);
    GameObject& b = Box("B", Vector3f(0.95f, 0, 0), Rigidbody2D::kDynamic);
    Get<Rigidbody2D>(a).GetBody()->SetLinearVelocity(b2Vec2(2, 0));
    Get<Rigidbody2D>(b).GetBody()->SetLinearVelocity(b2Vec2(-1, 0));
    Step();
    const SentMessage* seenByA = nullptr;
    const SentMessage* seenByB = nullptr;
    // The pointers lead into the log itself. They hold because nothing is sent, and so nothing
    // appended, after the step.
    for (const SentMessage& sent : s_ListenerSent)
        if (sent.message == "OnCollisionEnter2D")
            (sent.target == &a ? seenByA : seenByB) = &sent;
    ASSERT_NE(seenByA, nullptr);
    ASSERT_NE(seenByB, nullptr);
    EXPECT_EQ(seenByA->view.collider, &Get<BoxCollider2D>(b));
    EXPECT_EQ(seenByA->view.otherCollider, &Get<BoxCollider2D>(a));
    EXPECT_EQ(seenByA->view.rigidbody, &Get<Rigidbody2D>(b));
    EXPECT_EQ(seenByB->view.collider, &Get<BoxCollider2D>(a));
    EXPECT_EQ(seenByB->view.rigidbody, &Get<Rigidbody2D>(a));
    // From B towards A is -x; A moved faster to +x than B.
    EXPECT_LT(seenByA->view.normal.x, -0.99f);
    EXPECT_GT(seenByA->view.relativeVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(seenByB->view.normal.x, -seenByA->view.normal.x);
    EXPECT_FLOAT_EQ(seenByB->view.relativeVelocity.x, -seenByA->view.relativeVelocity.x);
    EXPECT_GT(seenByA->view.pointCount, 0u);
}

// Goes through 4 kinds by 4 kinds by 4 trigger settings, 64 pairs, each in a fresh scene, and
// compares whether an enter arrives with a rule written out in the test.
TEST_F(CollisionListener2DTest, WhichBodyTypesMakeContactsFollowsTheFilter)
{
    // -1: no rigid body (the ground body); 3: kinematic with full contacts.
    const int32_t kinds[] = {Rigidbody2D::kDynamic, Rigidbody2D::kKinematic, 3, -1};
    const auto isDynamic = [](int32_t kind) { return kind == Rigidbody2D::kDynamic; };
    const auto isFull = [](int32_t kind) { return kind == 3; };
    const auto isStatic = [](int32_t kind) { return kind == -1; };
    for (int32_t kindA : kinds)
        for (int32_t kindB : kinds)
            for (int trigger = 0; trigger < 4; ++trigger)
            {
                // The counter is used as two bits: 0 is both solid, 1 only A a trigger, 2 only B,
                // 3 both.
                const bool triggerA = (trigger & 1) != 0;
                const bool triggerB = (trigger & 2) != 0;
                SCOPED_TRACE(testing::Message()
                             << kindA << (triggerA ? " trigger" : " solid") << " with " << kindB << (triggerB ? " trigger" : " solid"));
                // Two ground colliders never meet, even as triggers. Any other pair needs a
                // dynamic body, a full kinematic one or a trigger: a plain kinematic box and a
                // solid wall make no contact, but they do once either is a trigger.
                const bool expected = !(isStatic(kindA) && isStatic(kindB)) &&
                                      (isDynamic(kindA) || isDynamic(kindB) || isFull(kindA) || isFull(kindB) || triggerA || triggerB);
                // Kind 3 exists only in this test. It becomes a kinematic body here and gets its
                // flag below.
                GameObject& a = Box("A", Vector3f(0, 0, 0), kindA == 3 ? Rigidbody2D::kKinematic : kindA, triggerA);
                GameObject& b = Box("B", Vector3f(0.5f, 0.2f, 0), kindB == 3 ? Rigidbody2D::kKinematic : kindB, triggerB);
                if (kindA == 3)
                    Get<Rigidbody2D>(a).SetUseFullKinematicContacts(true);
                if (kindB == 3)
                    Get<Rigidbody2D>(b).SetUseFullKinematicContacts(true);
                // Bodies are woken because a sleeping one would not have its pairs updated, which
                // would look like a refusal by the filter. Kind -1 has no body to wake.
                for (GameObject* side : {&a, &b})
                    if (side->QueryComponentByType(Rigidbody2D::GetClassRecordStatic()) != nullptr)
                        Get<Rigidbody2D>(*side).SetSleeping(false);
                s_ListenerSent.clear();
                Step();
                // One trigger is enough to turn the pair's message from a collision into a trigger
                // message.
                const char* enter = triggerA || triggerB ? "OnTriggerEnter2D" : "OnCollisionEnter2D";
                EXPECT_EQ(Count(enter) > 0, expected);
                DestroyObjectHighLevel(&a, false);
                DestroyObjectHighLevel(&b, false);
                m_Made.clear();
                EXPECT_EQ(Listener().GetRecordCount(), 0u);
            }
}

TEST_F(CollisionListener2DTest, AClearedLayerBitAndIgnoredPairsMakeNoContact)
{
    GameObject& piece = Box("Piece", Vector3f(0, 0, 0), Rigidbody2D::kDynamic);
    GameObject& pickup = Box("Pickup", Vector3f(0.5f, 0, 0), -1, true);
    piece.SetLayer(3);
    pickup.SetLayer(3);
    m_Settings->IgnoreLayerCollision(3, 3, true);
    Step();
    EXPECT_EQ(Count("OnTriggerEnter2D"), 0);
    // The layers may meet again, so the second half can only fail to touch because of the ignored
    // pair.
    m_Settings->IgnoreLayerCollision(3, 3, false);
    Manager().AddIgnoredPair(Get<BoxCollider2D>(piece), Get<BoxCollider2D>(pickup));
    // Makes the world judge the pair anew. Without it the old refusal by layer could still stand
    // and the ignored pair would not be tested.
    Get<BoxCollider2D>(pickup).RefilterAndWake();
    Step();
    EXPECT_EQ(Count("OnTriggerEnter2D"), 0);
}

// The sensors stand at x = 0, 2, 4, 6 and 8. The piece goes from -2 in steps of 0.2 and ends at -2
// + 0.2 * 70 = 12, past the last one, so each sensor must be both entered and left.
TEST_F(CollisionListener2DTest, AKinematicPieceCrossingStaticSensorsEntersAndLeavesEachAndASleepingOneIsNotUpdated)
{
    GameObject& piece = Box("Piece", Vector3f(-2, 0, 0), Rigidbody2D::kKinematic);
    std::vector<GameObject*> sensors;
    for (int k = 0; k < 5; ++k)
        sensors.push_back(&Box("Sensor", Vector3f(2.0f * k, 0, 0), -1, true));
    Rigidbody2D& body = Get<Rigidbody2D>(piece);
    for (int step = 1; step <= 70; ++step)
    {
        body.MovePosition(Vector2f(-2.0f + 0.2f * step, 0.0f));
        Step();
    }
    for (GameObject* sensor : sensors)
    {
        std::vector<std::string> messages = MessagesTo(*sensor);
        // Guards front() and back() and keeps the size minus 2 below from wrapping around.
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages.front(), "OnTriggerEnter2D");
        EXPECT_EQ(messages.back(), "OnTriggerExit2D");
        // All messages between the first and the last are stays, so no sensor was entered or left
        // twice.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "OnTriggerStay2D"), static_cast<long>(messages.size() - 2));
    }

    // Asleep over a sensor: the pair is left as it was, so no enter.
    s_ListenerSent.clear();
    body.GetBody()->SetTransform(b2Vec2(0, 0), 0.0f);
    // Put to sleep after the move, so that the step finds the body already over the sensor and
    // asleep.
    body.SetSleeping(true);
    Step();
    EXPECT_EQ(Count("OnTriggerEnter2D"), 0);
    body.SetSleeping(false);
    Step();
    // Awake again, the same overlap now counts: one enter for the piece and one for the sensor at
    // 0. The next sensor begins at 1.5 and is out of reach.
    EXPECT_EQ(Count("OnTriggerEnter2D"), 2);
}

// Needs no scene, since the function works on centres and half sizes alone. The two radii add up
// to 0.02, so a gap of 0.019 still counts as an overlap and 0.021 does not.
TEST(Physics2DLevelRule, BoxesOverlapAsTheWorldsSensorsSeeThem)
{
    // Two unit boxes with the default polygon radius (0.01 each side).
    struct Case
    {
        float gap;
        bool overlap;
    } cases[] = {{0.019f, true}, {0.021f, false}, {0.0f, true}, {-0.1f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        EXPECT_EQ(Physics2DBoxesOverlap(Vector2f(0, 0), Vector2f(0.5f, 0.5f), Vector2f(1.0f + c.gap, 0), Vector2f(0.5f, 0.5f)), c.overlap);
    }
}
