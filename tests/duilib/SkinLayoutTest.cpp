// The laid-out skin: the rectangle of every named control, restored at the
// skin's 1280x800 and maximised.
#include <gtest/gtest.h>

#include "KitTestSupport.h"

namespace {

using kittest::TestDlg;

struct Expect {
  const wchar_t* name;
  RECT rc;
};

// The skin's layout for a client area of w x h; share1/share2 split what the
// fixed toolbar items leave between the address box and the name box.
std::vector<Expect> SkinTable(int w, int h, bool maximised) {
  const int rest = w - 4 - 344;
  const int s1 = rest / 2, s2 = rest - s1;
  std::vector<Expect> t = {
      {L"bg", {0, 0, w, h}},
      {L"uiTop", {2, 1, w - 2, 33}},
      {L"uiTabs", {2, 1, w - 92, 33}},
      {L"tabNew", {5, 5, 35, 35}},
      {L"minbtn", {w - 92, 1, w - 62, 31}},
      {maximised ? L"restorebtn" : L"maxbtn", {w - 62, 1, w - 32, 31}},
      {L"closebtn", {w - 32, 1, w - 2, 31}},
      {L"uiToolbar", {2, 33, w - 2, 61}},
      {L"btnBackward", {4, 35, 28, 59}},
      {L"btnForward", {28, 35, 52, 59}},
      {L"btnRefresh", {52, 35, 76, 59}},
      {L"btnHome", {76, 35, 100, 59}},
      {L"uiUrl", {102, 35, 102 + s1, 59}},
      {L"editUrl", {102, 35, 102 + s1, 59}},
      {L"editName", {102 + s1, 35, 102 + s1 + s2, 59}},
      {L"uiNodes", {w - 244, 35, w - 4, 59}},
      {L"comboNodes", {w - 244, 35, w - 4, 59}},
      {L"uiDownload", {2, 61, w - 2, 85}},
      {L"editDownloadStatus", {2, 61, w - 2, 85}},
      {L"mBrowser", {2, 85, w - 2, h - 2}},
  };
  return t;
}

void ExpectTable(TestDlg& dlg, const std::vector<Expect>& table) {
  for (const Expect& e : table) {
    DuiLib::CControlUI* c = dlg.Find(e.name);
    ASSERT_NE(c, nullptr) << "missing " << DuiLib::CDuiString(e.name).str().size();
    EXPECT_TRUE(c->IsVisible()) << std::string(e.name, e.name + wcslen(e.name));
    const RECT& r = c->GetPos();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{e.rc.left, e.rc.top, e.rc.right, e.rc.bottom}))
        << std::string(e.name, e.name + wcslen(e.name));
  }
}

class SkinLayout : public testing::Test {
 protected:
  void SetUp() override {
    kittest::UseZip(kittest::MakeZip(kittest::SkinMembers()));
    ASSERT_NE(dlg.CreateLikeProgram(), nullptr);
  }
  void TearDown() override {
    if (::IsWindow(dlg.GetHWND())) ::DestroyWindow(dlg.GetHWND());
    kittest::Pump();
  }
  TestDlg dlg;
};

TEST_F(SkinLayout, RestoredAtSkinSize) {
  RECT client{};
  ::GetClientRect(dlg.GetHWND(), &client);
  ASSERT_EQ(client.right, 1280);
  ASSERT_EQ(client.bottom, 800);
  dlg.Layout();
  ExpectTable(dlg, SkinTable(1280, 800, false));
  EXPECT_FALSE(dlg.Find(L"restorebtn")->IsVisible());
  // The skin's "mBrowser" element came from the window's CreateControl.
  EXPECT_EQ(dlg.Find(L"mBrowser"), dlg.area);
  // The combo: 240x24 at 0,0 of its box.
  const RECT box = dlg.Find(L"uiNodes")->GetPos(), combo = dlg.Find(L"comboNodes")->GetPos();
  EXPECT_EQ(combo.left - box.left, 0);
  EXPECT_EQ(combo.top - box.top, 0);
  EXPECT_EQ(combo.right - combo.left, 240);
  EXPECT_EQ(combo.bottom - combo.top, 24);
}

TEST_F(SkinLayout, Maximised) {
  ::SendMessageW(dlg.GetHWND(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  kittest::Pump();
  ASSERT_TRUE(::IsZoomed(dlg.GetHWND()));
  RECT client{};
  ::GetClientRect(dlg.GetHWND(), &client);
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  ::GetMonitorInfoW(::MonitorFromWindow(dlg.GetHWND(), MONITOR_DEFAULTTONEAREST), &mi);
  EXPECT_EQ(client.right, mi.rcWork.right - mi.rcWork.left);
  EXPECT_EQ(client.bottom, mi.rcWork.bottom - mi.rcWork.top);
  dlg.Layout();
  ExpectTable(dlg, SkinTable(client.right, client.bottom, true));
  EXPECT_FALSE(dlg.Find(L"maxbtn")->IsVisible());
}

// The program hides the address box, the node box and the download line: the
// name box and the browser area take their room.
TEST_F(SkinLayout, HiddenBoxesGiveWayToTheirNeighbours) {
  for (const wchar_t* name : {L"uiUrl", L"uiNodes", L"uiDownload"}) dlg.Find(name)->SetVisible(false);
  dlg.Layout();
  ExpectTable(dlg, {{L"editName", {102, 35, 1274, 59}}, {L"mBrowser", {2, 61, 1278, 798}}});
  EXPECT_FALSE(dlg.Find(L"comboNodes")->IsVisible());
  dlg.Find(L"uiDownload")->SetVisible(true);
  dlg.Layout();
  ExpectTable(dlg, {{L"uiDownload", {2, 61, 1278, 85}}, {L"mBrowser", {2, 85, 1278, 798}}});
}

// Tabs share the strip before "tabNew" within their minimum and maximum width.
TEST_F(SkinLayout, TabsShareTheStripWithinTheirLimits) {
  auto* tabs = static_cast<DuiLib::CHorizontalLayoutUI*>(dlg.Find(L"uiTabs"));
  std::vector<DuiLib::CControlUI*> added;
  for (int i = 0; i < 6; ++i) {
    auto* tab = new DuiLib::CHorizontalLayoutUI;
    tabs->AddAt(tab, tabs->GetCount() - 1);
    tab->ApplyAttributeList(L"height=\"30\" minwidth=\"100\" maxwidth=\"256\" floatalign=\"right\"");
    added.push_back(tab);
    dlg.Layout();
    const int strip = 1186 - 3 - 30 - 2 * static_cast<int>(added.size());
    const int each = std::clamp(strip / static_cast<int>(added.size()), 100, 256);
    EXPECT_EQ(added[0]->GetWidth(), each) << added.size() << " tabs";
    EXPECT_EQ(added[0]->GetPos().left, 5);
    EXPECT_EQ(added[0]->GetHeight(), 30);
  }
  EXPECT_EQ(tabs->GetItemAt(tabs->GetCount() - 1)->GetName(), L"tabNew");
  EXPECT_EQ(dlg.Find(L"tabNew")->GetPos().left, added.back()->GetPos().right + 2);

  // More tabs than fit at their minimum width narrow below it: all of them and "tabNew"
  // stay inside the strip.
  while (added.size() < 50) {
    auto* tab = new DuiLib::CHorizontalLayoutUI;
    tabs->AddAt(tab, tabs->GetCount() - 1);
    tab->ApplyAttributeList(L"height=\"30\" minwidth=\"100\" maxwidth=\"256\" floatalign=\"right\"");
    added.push_back(tab);
  }
  dlg.Layout();
  const int space = 1186 - 3 - 30 - 2 * 50, each = space / 50, wider = space % 50;
  for (size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i]->GetWidth(), each + (i + wider >= 50 ? 1 : 0)) << i;
    if (i > 0) EXPECT_EQ(added[i]->GetPos().left, added[i - 1]->GetPos().right + 2) << i;
  }
  EXPECT_EQ(dlg.Find(L"tabNew")->GetPos().left, added.back()->GetPos().right + 2);
  EXPECT_EQ(dlg.Find(L"tabNew")->GetPos().right, tabs->GetPos().right);
  EXPECT_EQ(dlg.Find(L"tabNew")->GetWidth(), 30);
}

}  // namespace
