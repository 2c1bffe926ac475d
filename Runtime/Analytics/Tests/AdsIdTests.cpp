// The advertising-identifier request and the cloud holders: every request
// asks the platform, every pending listener hears once, and the holders'
// three creation modes in a table of their own.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Analytics/CloudSingletons.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"

namespace
{
using AnalyticsTestSupport::TestShell;

// Each answer is kept as one flat "id|tracking|error" string, so a single vector comparison checks
// what a listener was told and how often.
class RecordingListener final : public IAdsIdListener
{
public:
    void OnAdsIdReceived(const EngineString& advertisingId, bool trackingEnabled, const EngineString& errorText) override
    {
        // An identifier "ads-1" with tracking on and no error becomes "ads-1|1|", and an empty
        // identifier with tracking off becomes "|0|".
        answers.push_back(std::string(advertisingId.c_str()) + "|" + (trackingEnabled ? "1" : "0") + "|" + errorText.c_str());
    }
    std::vector<std::string> answers;
};

TEST(AdsId, EveryRequestAsksThePlatformAndAnswersItsListener)
{
    TestShell shell;
    shell.advertisingId = "ads-1";
    shell.tracking = true;
    RecordingListener first;
    RecordingListener second;
    AdsIdHandler& handler = GetAdsIdHandler();
    EXPECT_TRUE(handler.RequestAdsId(&first));
    // The shell's facts change between the two requests, so an answer remembered from the first
    // would show up as "ads-1|1|" in the second listener.
    shell.advertisingId = "";
    shell.tracking = false;
    EXPECT_TRUE(handler.RequestAdsId(&second));
    EXPECT_EQ(shell.advertisingRequests, 2);
    // The one-element vector also shows that the second request did not answer the first listener
    // again.
    EXPECT_EQ(first.answers, std::vector<std::string>{"ads-1|1|"});
    // No identifier on the device: an empty one.
    EXPECT_EQ(second.answers, std::vector<std::string>{"|0|"});
    EXPECT_EQ(&GetAdsIdHandler(), &handler);
}

// The shell's facts are fixed; requests from several threads each answer
// their own listener once.
class ConstantShell final : public ApplicationShellServices
{
public:
    bool RequestAdvertisingIdentifier(EngineString& identifier, bool& trackingEnabled) override
    {
        identifier = "ads";
        trackingEnabled = true;
        // The count is atomic because the four requests may be in this method at the same time.
        requests.fetch_add(1);
        return true;
    }
    std::atomic<int> requests{0};
};

TEST(AdsId, RequestsFromSeveralThreads)
{
    ConstantShell shell;
    // Unlike TestShell, this shell does not install itself, so the test sets it before the threads
    // start and clears it after they are joined, while the object still lives.
    SetApplicationShellServices(&shell);
    // The vector gets its full size here because the threads hold references to its elements,
    // which growth would invalidate.
    std::vector<RecordingListener> listeners(4);
    std::vector<std::thread> threads;
    for (RecordingListener& listener : listeners)
        threads.emplace_back([&listener] { GetAdsIdHandler().RequestAdsId(&listener); });
    // The listeners' vectors have no lock, and the joins are what make reading them below free of
    // a race.
    for (std::thread& thread : threads)
        thread.join();
    SetApplicationShellServices(nullptr);
    EXPECT_EQ(shell.requests.load(), 4);
    for (const RecordingListener& listener : listeners)
        EXPECT_EQ(listener.answers, std::vector<std::string>{"ads|1|"});
}

// The counts are static and shared by the tests that use this type, so each use sets them back to
// 0 first.
struct Counted
{
    Counted() { ++made; }
    ~Counted() { ++destroyed; }
    static inline int made = 0;
    static inline int destroyed = 0;
};

TEST(AdsId, HolderCreationModes)
{
    for (int32_t mode : {RuntimeStatic::kCreateNow, RuntimeStatic::kCreateAtInitialization, RuntimeStatic::kCreateOnFirstUse})
    {
        SCOPED_TRACE(mode);
        Counted::made = 0;
        Counted::destroyed = 0;
        InitCleanupRegistry::Table table;
        RuntimeStatic holder(MemLabel::Default, &MakeRuntimeStaticObject<Counted>, &DestroyRuntimeStaticObject<Counted>);
        holder.Initialize(mode, table);
        // Counted is an empty class that needs an alignment of 1, so the 16 comes from the holder
        // and not from the type.
        EXPECT_EQ(holder.GetAlignment(), 16u);
        // The count turns to 1 at a different step for each mode: in Initialize for kCreateNow, in
        // InitializeAll for kCreateAtInitialization, and in Get for kCreateOnFirstUse.
        EXPECT_EQ(Counted::made, mode == RuntimeStatic::kCreateNow ? 1 : 0);
        table.InitializeAll();
        EXPECT_EQ(Counted::made, mode == RuntimeStatic::kCreateOnFirstUse ? 0 : 1);
        void* const object = holder.Get();
        EXPECT_NE(object, nullptr);
        EXPECT_EQ(holder.Get(), object);
        EXPECT_EQ(Counted::made, 1);
        // The table's cleanup ends the object in each of the three modes, even when Get made it
        // after InitializeAll had run.
        table.CleanupAll();
        EXPECT_EQ(Counted::destroyed, 1);
        EXPECT_EQ(holder.GetIfExists(), nullptr);
    }
}

TEST(AdsId, ConnectClientIsMadeOnceOnFirstUse)
{
    RuntimeStatic& holder = GetConnectClientHolder();
    EXPECT_EQ(holder.GetMode(), RuntimeStatic::kCreateOnFirstUse);
    EXPECT_EQ(holder.GetLabel(), MemLabel::Default);
    // The client's class installed its maker: the first use makes it.
    EXPECT_EQ(holder.GetIfExists(), nullptr);
    KorvaConnectClient* const real = GetConnectClient();
    EXPECT_NE(real, nullptr);
    EXPECT_EQ(GetConnectClient(), real);
    // The real client must go before SetMaker, while the holder still has the destroyer that
    // belongs to it.
    holder.Destroy();
    EXPECT_EQ(holder.GetIfExists(), nullptr);

    Counted::made = 0;
    Counted::destroyed = 0;
    // The holder is untyped, so GetConnectClient now returns a Counted under the client's type;
    // the pointer may be compared but not dereferenced.
    holder.SetMaker(&MakeRuntimeStaticObject<Counted>, &DestroyRuntimeStaticObject<Counted>);
    EXPECT_EQ(holder.GetIfExists(), nullptr);
    KorvaConnectClient* const client = GetConnectClient();
    EXPECT_NE(client, nullptr);
    EXPECT_EQ(GetConnectClient(), client);
    EXPECT_EQ(Counted::made, 1);
    holder.Destroy();
    // The holder outlives this test, so the client's own maker goes back in, after Destroy has
    // ended the Counted object through its own destroyer.
    KorvaConnectClient::InstallMaker();
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(GetConnectService(), nullptr);
    EXPECT_EQ(GetHardwareReportSender(), nullptr);
}
} // namespace
