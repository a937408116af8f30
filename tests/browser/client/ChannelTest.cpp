// The handler's notifications reach the delegate on the main thread only,
// with their own copies of the arguments, and only while it has a delegate.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "Browser/ClientHandler.h"
#include "Browser/MessageLoop.h"
#include "include/base/cef_bind.h"
#include "ClientFakes.h"
#include "CoreTestEnvironment.h"

using Browser::ClientHandler;
using clienttest::FakeBrowser;
using clienttest::RecordingDelegate;

namespace {

::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new coretest::CoreEnvironment());

// A handler that counts its own deletion.
class ProbeHandler : public ClientHandler {
 public:
  // The counter is borrowed, so it has to outlive the last reference to the handler, including
  // references held by tasks still in the queue.
  ProbeHandler(Delegate* delegate, std::atomic<int>* deleted)
      : ClientHandler(delegate), deleted(deleted) {}
  // Runs on whichever thread drops the last reference, which is why the counter is atomic.
  ~ProbeHandler() override { ++*deleted; }
  std::atomic<int>* deleted;
};

// Runs fn on a fresh thread and joins it before returning. Captures by reference therefore stay
// valid, and whatever fn posted is already queued when the next line of the test runs. The main
// thread is blocked meanwhile, so fn must not wait for work that has to run there.
void OffMain(const std::function<void()>& fn) { std::thread(fn).join(); }

using coretest::Drain;

class Channel : public ::testing::Test {
 protected:
  // The order of these members matters. The loop exists before the handler is made, and at the end
  // the fixture's handler reference goes first, then the delegate the handler points to, then the
  // loop.
  Browser::MessageLoop loop;
  RecordingDelegate delegate;
  CefRefPtr<ClientHandler> handler = new ClientHandler(&delegate);
};

TEST_F(Channel, OffMainNotificationsArriveOnTheMainThreadWithTheirOwnCopies) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(7);
  OffMain([&] {
    // These values live inside the lambda: they are altered below and then destroyed when the
    // thread ends, all before Drain() runs the deliveries. A notification that kept a reference or
    // pointer to them would show up as a wrong text or region.
    CefString url("http://127.0.0.1/a");
    CefString title(L"\x4e2d\x6587 title");
    std::vector<CefDraggableRegion> regions{CefDraggableRegion(CefRect(1, 2, 3, 4), true),
                                            CefDraggableRegion(CefRect(5, 6, 7, 8), false)};
    handler->NotifyAddressChanged(browser, url);
    handler->NotifyTitleChanged(browser, title);
    handler->NotifyDraggableRegionsChanged(browser, regions);
    handler->NotifyOpenNewTab(browser, CefString("http://127.0.0.1/new"));
    handler->NotifyFullscreenChanged(browser, true);
    // The delegate prints the three flags in argument order, so true, false, true becomes
    // "loading101:7".
    handler->NotifyLoadingStateChanged(browser, true, false, true);
    handler->NotifyLoadingStateChanged(browser, false, true, false);
    handler->NotifyBrowserCreated(browser);
    handler->NotifyBrowserClosing(browser);
    handler->NotifyBrowserClosed(browser);
    // The caller reuses its values at once.
    url = "http://changed/";
    title = "changed";
    regions[0].bounds = CefRect(9, 9, 9, 9);
    regions.clear();
  });
  // The other thread has been joined, so a direct call from it would already be in the list, and
  // reading the list here races with nothing.
  EXPECT_TRUE(delegate.seen.empty()) << "delivered inside the posting call";
  Drain();
  EXPECT_TRUE(delegate.all_on_main);
  // The lines follow posting order. "newtab" carries no id because OnOpenNewTab hands over the URL
  // alone.
  EXPECT_EQ(delegate.seen,
            (std::vector<std::string>{"address:7", "title:7", "regions:7", "newtab",
                                      "fullscreen1:7", "loading101:7", "loading010:7",
                                      "created:7", "closing:7", "closed:7"}));
  // Address, title and new tab are the notifications that carry text, so ten notifications leave
  // three entries.
  EXPECT_EQ(delegate.texts, (std::vector<std::wstring>{L"http://127.0.0.1/a", L"\x4e2d\x6587 title",
                                                       L"http://127.0.0.1/new"}));
  // An assertion that stops the test, because the next check indexes the first list.
  ASSERT_EQ(delegate.regions.size(), 1u);
  EXPECT_EQ(delegate.regions[0],
            (std::vector<CefDraggableRegion>{CefDraggableRegion(CefRect(1, 2, 3, 4), true),
                                             CefDraggableRegion(CefRect(5, 6, 7, 8), false)}));
}

// There is no Drain() in this test: on the main thread the delegate is called directly, and a
// posted delivery would leave the lists empty here.
TEST_F(Channel, MainThreadNotificationsAreDeliveredBeforeTheCallReturns) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(3);
  handler->NotifyLoadingStateChanged(browser, false, true, true);
  handler->NotifyTitleChanged(browser, CefString());
  handler->NotifyBrowserClosed(nullptr);
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"loading011:3", "title:3", "closed:null"}));
  // The empty title still counts as one text, while closing adds none.
  EXPECT_EQ(delegate.texts, (std::vector<std::wstring>{L""}));
}

TEST_F(Channel, NullBrowserTravelsAsNull) {
  OffMain([&] {
    handler->NotifyBrowserCreated(nullptr);
    handler->NotifyTitleChanged(nullptr, CefString(""));
  });
  Drain();
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"created:null", "title:null"}));
  EXPECT_EQ(delegate.texts, (std::vector<std::wstring>{L""}));
}

// The title is already queued when the delegate is cleared, so a task must look the delegate up
// when it runs and not when it is posted. The second call covers the direct path, where there is
// no delegate left either.
TEST_F(Channel, PostedBeforeClearingAndRunAfterItIsDropped) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  OffMain([&] { handler->NotifyTitleChanged(browser, CefString("late")); });
  handler->ClearDelegate();
  Drain();
  handler->NotifyTitleChanged(browser, CefString("after"));
  EXPECT_TRUE(delegate.seen.empty());
}

TEST_F(Channel, ClearingOffTheMainThreadTakesEffectWhenItRuns) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(1);
  // Off the main thread the clearing is itself posted, so it takes its turn in the queue and the
  // delegate stays set until Drain().
  OffMain([&] { handler->ClearDelegate(); });
  // Until the posted clearing runs the delegate still hears from the handler.
  handler->NotifyTitleChanged(browser, CefString("before"));
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"title:1"}));
  Drain();
  handler->NotifyTitleChanged(browser, CefString("after"));
  // Tried from both threads after the clearing, since the direct and the posted path each have to
  // find the delegate gone.
  OffMain([&] { handler->NotifyBrowserClosed(browser); });
  Drain();
  EXPECT_EQ(delegate.seen, (std::vector<std::string>{"title:1"}));
}

TEST_F(Channel, PendingNotificationsKeepTheHandlerAndTheBrowserAlive) {
  std::atomic<int> handler_gone{0}, browser_gone{0};
  // Declared before the probe that points to it, so it is destroyed after the probe reference.
  RecordingDelegate quiet;
  CefRefPtr<ClientHandler> probe = new ProbeHandler(&quiet, &handler_gone);
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(5, nullptr, &browser_gone);
  OffMain([&] {
    probe->NotifyOpenNewTab(browser, CefString("http://127.0.0.1/tab"));
    probe->NotifyBrowserClosed(browser);
  });
  probe->ClearDelegate();  // on the main thread: the posted ones will find no delegate
  // From here the queued tasks hold the last references to the handler and the browser. Both
  // counters must stay 0 until Drain() runs those tasks and releases what they hold.
  probe = nullptr;
  browser = nullptr;
  EXPECT_EQ(handler_gone.load(), 0);
  EXPECT_EQ(browser_gone.load(), 0);
  Drain();
  EXPECT_EQ(handler_gone.load(), 1);
  EXPECT_EQ(browser_gone.load(), 1);
  EXPECT_TRUE(quiet.seen.empty());
}

// Four threads post 50 titles each, 200 in all. A title encodes its origin as thread * 100 +
// index, so 307 is thread 3, index 7; the index stays below 100, so the two parts cannot mix.
TEST_F(Channel, ManyThreadsAtOnceLoseNothing) {
  CefRefPtr<FakeBrowser> browser = new FakeBrowser(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i)
        handler->NotifyTitleChanged(browser, CefString(std::to_string(t * 100 + i)));
    });
  // Joined before draining, so that the queue already holds every title.
  for (std::thread& t : threads) t.join();
  Drain();
  ASSERT_EQ(delegate.seen.size(), 200u);
  EXPECT_TRUE(delegate.all_on_main);
  // Each thread's own notifications keep their order.
  std::vector<int> last(4, -1);
  // Titles of different threads may interleave freely. The start value of -1 lets index 0 pass,
  // and the strict comparison also catches a title delivered twice.
  for (const std::wstring& text : delegate.texts) {
    int value = std::stoi(text);
    EXPECT_GT(value % 100, last[value / 100]);
    last[value / 100] = value % 100;
  }
}

}  // namespace
