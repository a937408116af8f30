// Reference counting, strings, bound calls and CHECK.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "include/base/cef_bind.h"
#include "include/base/cef_callback.h"
#include "include/base/cef_logging.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_base.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

// The destructor adds one to an int owned by the test, so deletion can be observed without
// touching the object afterwards. That int has to outlive the last reference; a value of 2 would
// show a double delete.
class Counted : public CefBaseRefCounted {
 public:
  explicit Counted(int* deleted) : deleted_(deleted) {}
  ~Counted() override { ++*deleted_; }
  void Touch(int v) { last = v; }
  int last = 0;

 private:
  int* deleted_;
  IMPLEMENT_REFCOUNTING(Counted);
};

class Derived : public Counted {
 public:
  using Counted::Counted;
};

// --- Reference counting ---------------------------------------------------

TEST(RefCounting, LastReleaseDeletesOnce) {
  int deleted = 0;
  Counted* raw = new Counted(&deleted);
  {
    CefRefPtr<Counted> a = raw;
    EXPECT_TRUE(raw->HasOneRef());
    // With b the count is two. Moving b into c hands that reference over, so the count stays two
    // and b is left null; clearing a then drops it to one, held by c.
    CefRefPtr<Counted> b = a;
    EXPECT_FALSE(raw->HasOneRef());
    EXPECT_TRUE(raw->HasAtLeastOneRef());
    CefRefPtr<Counted> c = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    a = nullptr;
    EXPECT_EQ(deleted, 0);
    EXPECT_TRUE(c->HasOneRef());
  }
  EXPECT_EQ(deleted, 1);
}

TEST(RefCounting, SmartPointerConvertsToBaseAndCompares) {
  int deleted = 0;
  CefRefPtr<Derived> d = new Derived(&deleted);
  CefRefPtr<Counted> base = d;
  // Three pointers of different static types share one count: 3 here, 2 once d is cleared, 1 once
  // base is. The last release goes through the root type and still has to reach Counted's
  // destructor.
  CefRefPtr<CefBaseRefCounted> root = d;
  EXPECT_EQ(base.get(), d.get());
  EXPECT_TRUE(base == d.get());
  EXPECT_FALSE(d->HasOneRef());
  d = nullptr;
  base = nullptr;
  EXPECT_EQ(deleted, 0);
  root = nullptr;
  EXPECT_EQ(deleted, 1);
}

struct Window;
struct RecordingTraits {
  static inline std::vector<Window*> destructed;
  // Records the call instead of deleting, because the test's Window has automatic storage and must
  // not be passed to delete.
  static void Destruct(Window* w) { destructed.push_back(w); }
};
struct Window : public base::RefCountedThreadSafe<Window, RecordingTraits> {};

TEST(RefCounting, ThreadSafeCountCallsTraitsAtZero) {
  RecordingTraits::destructed.clear();
  Window w;
  {
    scoped_refptr<Window> a(&w);
    scoped_refptr<Window> b = a;
    a.reset();
    EXPECT_TRUE(RecordingTraits::destructed.empty());
    EXPECT_TRUE(w.HasOneRef());
  }
  ASSERT_EQ(RecordingTraits::destructed.size(), 1u);
  EXPECT_EQ(RecordingTraits::destructed[0], &w);
}

TEST(RefCounting, CountIsAtomicAcrossThreads) {
  int deleted = 0;
  CefRefPtr<Counted> obj = new Counted(&deleted);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Capturing obj by reference adds no count of its own, so the changes are the loop's 4 x 20000
    // = 80000 pairs of add and release. A lost update would leave the count off one or delete too
    // early.
    threads.emplace_back([&obj] {
      for (int i = 0; i < 20000; ++i) CefRefPtr<Counted> copy = obj;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_TRUE(obj->HasOneRef());
  obj = nullptr;
  EXPECT_EQ(deleted, 1);
}

// --- CefString ------------------------------------------------------------

struct TextCase {
  const char* utf8;
  std::u16string utf16;
  std::wstring utf32;
};

TEST(CefStringTest, ConvertsWithoutLoss) {
  const TextCase cases[] = {
      {"", u"", L""},
      {"http://a/", u"http://a/", L"http://a/"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587", L"\u4E2D\u6587"},
      {"a\xF0\x9F\x98\x80z", u"a\U0001F600z", L"a\U0001F600z"},
      {"\xF0\xA0\x80\x80", u"\U00020000", L"\U00020000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    CefString from8(c.utf8);
    CefString from32(c.utf32);
    EXPECT_EQ(from8.ToString16(), c.utf16);
    EXPECT_EQ(from32.ToString16(), c.utf16);
    EXPECT_EQ(from8.ToWString(), c.utf32);
    EXPECT_EQ(from32.ToString(), c.utf8);
    // Length counts UTF-16 units: the a, emoji, z case gives 1 + 2 + 1 = 4, while its wide form
    // has three characters.
    EXPECT_EQ(from8.length(), c.utf16.size());
    EXPECT_EQ(std::wstring(from8), c.utf32);
    EXPECT_EQ(std::string(from32), c.utf8);
  }
}

TEST(CefStringTest, NonBmpIsTwoUnitsAndOneWideChar) {
  CefString s(L"\U0001F600");
  EXPECT_EQ(s.length(), 2u);
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
  // ten, 0x200, to 0xDC00.
  EXPECT_EQ(s.c_str()[0], 0xD83D);
  EXPECT_EQ(s.c_str()[1], 0xDE00);
  EXPECT_EQ(s.ToWString().size(), 1u);
}

TEST(CefStringTest, MalformedInputBecomesReplacementCharacter) {
  // The literal is split because a hex escape swallows every hex digit after it, and b is one.
  EXPECT_EQ(CefString("a\xFF" "b").ToString16(), u"a\uFFFDb");
  EXPECT_EQ(CefString("\xE4\xB8").ToString16(), u"\uFFFD");
  // A lone surrogate keeps its value between UTF-16 and UTF-32 ...
  std::u16string lone = u"x";
  // Appended as a number, since a universal character name may not name a surrogate.
  lone.push_back(0xD800);
  CefString s(lone);
  EXPECT_EQ(CefString(s.ToWString()).ToString16(), lone);
  // ... and cannot be written as UTF-8.
  EXPECT_EQ(s.ToString(), "x\xEF\xBF\xBD");
}

TEST(CefStringTest, ComparesAndAttachesToSettingsMembers) {
  CefString a("application/pdf");
  EXPECT_TRUE(a == "application/pdf");
  EXPECT_FALSE(a == "APPLICATION/PDF");
  EXPECT_TRUE(a != L"text/html");
  EXPECT_TRUE(CefString("a") < CefString("b"));
  EXPECT_TRUE(CefString().empty());

  CefSettings settings;
  // Built from the member's address, the temporary writes into the member itself. The copy made
  // below holds its own text, so changing it leaves the setting alone.
  CefString(&settings.cache_path) = L"/tmp/Browser";
  EXPECT_EQ(settings.cache_path.ToString(), "/tmp/Browser");
  CefString copy = settings.cache_path;
  copy = "other";
  EXPECT_EQ(settings.cache_path.ToString(), "/tmp/Browser");
}

// --- base::Bind -----------------------------------------------------------

void TakeRef(CefRefPtr<Counted> obj, int v) { obj->Touch(v); }
void TakePlain(Counted* obj, int v) { obj->Touch(v); }
void TakeText(std::u16string* out, const CefString& text) { *out = text.ToString16(); }

TEST(Bind, CountedReferencesLiveAsLongAsTheBoundState) {
  int deleted = 0;
  CefRefPtr<Counted> obj = new Counted(&deleted);
  base::Closure closure = base::Bind(&TakeRef, obj, 7);
  EXPECT_FALSE(obj->HasOneRef());
  // Both closures share one bound state with a single reference to obj, so resetting the first
  // releases nothing until the second goes too.
  base::Closure copy = closure;
  closure.Reset();
  EXPECT_FALSE(obj->HasOneRef());
  copy.Run();
  EXPECT_EQ(obj->last, 7);
  EXPECT_FALSE(obj->HasOneRef()) << "running keeps the bound state";
  copy.Reset();
  EXPECT_TRUE(obj->HasOneRef());
  obj = nullptr;
  EXPECT_EQ(deleted, 1);
}

TEST(Bind, DroppedUnrunClosureReleasesItsReferences) {
  int deleted = 0;
  {
    base::Closure closure = base::Bind(&TakeRef, CefRefPtr<Counted>(new Counted(&deleted)), 1);
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 1);
}

TEST(Bind, PlainPointersAndUnretainedReceiversStayUncounted) {
  int deleted = 0;
  CefRefPtr<Counted> obj = new Counted(&deleted);
  // Neither binding takes a reference, so obj has to outlive both closures. It does: locals are
  // destroyed in reverse order, closures first.
  base::Closure plain = base::Bind(&TakePlain, obj.get(), 3);
  base::Closure unretained = base::Bind(&Counted::Touch, base::Unretained(obj.get()), 4);
  EXPECT_TRUE(obj->HasOneRef());
  plain.Run();
  EXPECT_EQ(obj->last, 3);
  unretained.Run();
  EXPECT_EQ(obj->last, 4);
}

TEST(Bind, PlainReceiverOfCountedObjectIsCounted) {
  int deleted = 0;
  Counted* raw = new Counted(&deleted);
  CefRefPtr<Counted> obj = raw;
  // For a method, Bind takes a reference on a raw receiver of a counted class. Once obj is
  // cleared, that reference alone keeps raw valid for the read of last.
  base::Closure method = base::Bind(&Counted::Touch, raw, 5);
  obj = nullptr;
  EXPECT_EQ(deleted, 0) << "the bound receiver keeps the object";
  method.Run();
  EXPECT_EQ(raw->last, 5);
  method.Reset();
  EXPECT_EQ(deleted, 1);
}

TEST(Bind, ArgumentsAreCopiedWhenBound) {
  std::u16string out;
  CefString text("first");
  base::Closure closure = base::Bind(&TakeText, &out, text);
  text = "changed";
  closure.Run();
  EXPECT_EQ(out, u"first");
}

int Add(int a, int b) { return a + b; }

TEST(Bind, LeavesTrailingParametersUnbound) {
  base::Callback<int(int)> add5 = base::Bind(&Add, 5);
  EXPECT_EQ(add5.Run(2), 7);
  base::Callback<int(int, int)> add = base::Bind(&Add);
  EXPECT_EQ(add.Run(1, 2), 3);
}

TEST(Bind, ClosureTaskOwnsTheClosure) {
  int deleted = 0;
  // The temporary pointer dies with this statement, which leaves the task's closure as the
  // object's only owner. Execute does not use the closure up.
  CefRefPtr<CefTask> task =
      CefCreateClosureTask(base::Bind(&TakeRef, CefRefPtr<Counted>(new Counted(&deleted)), 9));
  EXPECT_EQ(deleted, 0);
  task->Execute();
  EXPECT_EQ(deleted, 0);
  task = nullptr;
  EXPECT_EQ(deleted, 1);
}

TEST(Bind, BoundStateCountIsAtomic) {
  int deleted = 0;
  base::Closure closure = base::Bind(&TakeRef, CefRefPtr<Counted>(new Counted(&deleted)), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Captured by value, so each thread holds a closure on the same bound state. After the joins
    // the test's own closure is the last holder, and its reset must delete.
    threads.emplace_back([closure] {
      for (int i = 0; i < 20000; ++i) base::Closure copy = closure;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(deleted, 0);
  closure.Reset();
  EXPECT_EQ(deleted, 1);
}

// --- CHECK ----------------------------------------------------------------

TEST(CheckDeathTest, WritesExpressionTextFileAndLineThenAborts) {
  // CHECK writes the expression as it is spelled, so this variable's name is part of the expected
  // output.
  void* m_hWnd = nullptr;
  EXPECT_DEATH({ CHECK(m_hWnd) << "window " << 42; },
               "FATAL:.*base_test\\.cc\\([0-9]+\\)\\] Check failed: m_hWnd\\. window 42");
}

TEST(CheckDeathTest, PassingCheckNeitherBuildsNorWritesItsMessage) {
  int x = 1, built = 0;
  testing::internal::CaptureStderr();
  // The streamed operands are evaluated only when the condition fails, so the increment must not
  // happen.
  CHECK(x == 1) << "never written " << ++built;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(built, 0);
}

}  // namespace
