// A skin that cannot be built: the kit's message box with a clear reason and
// exit code 1, never a crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KitTestSupport.h"

namespace {

// Feeds damaged skins to the kit and checks that opening the dialog ends the process with a
// message giving the reason. Each table row pairs a function that builds the skin bytes with a
// piece of the expected message. The dialog is created in a child process, since the kit exits
// there, and the message comes back through a log file named in an environment variable, which the
// parent reads afterwards.
struct BadSkin {
  const char* label;
  std::string (*zip)();
  const char* reason;  // part of the message
};

std::string MissingMember() {
  auto m = kittest::SkinMembers();
  m.erase("BrowserDlg.xml");
  return kittest::MakeZip(m);
}

std::string MalformedXml() {
  auto m = kittest::SkinMembers();
  // The VerticalLayout element is never closed.
  m["BrowserDlg.xml"] = "<?xml version=\"1.0\"?><Window size=\"10,10\"><VerticalLayout></Window>";
  return kittest::MakeZip(m);
}

std::string NotAZip() { return "these bytes are not a zip archive at all"; }

std::string Empty() { return std::string(); }

std::string MissingImage() {
  auto m = kittest::SkinMembers();
  m.erase("btnClose.png");
  return kittest::MakeZip(m);
}

std::string BrokenImage() {
  auto m = kittest::SkinMembers();
  // Begins like a PNG signature but holds no image data, so the member is found and then fails to
  // decode.
  m["btnHome.png"] = "\x89PNG but nothing after it";
  return kittest::MakeZip(m);
}

const BadSkin kBadSkins[] = {
    {"MissingMember", MissingMember, "\"BrowserDlg.xml\" is missing from the skin archive"},
    {"MalformedXml", MalformedXml, "is not well-formed XML"},
    {"NotAZip", NotAZip, "is not a zip archive"},
    {"EmptyResource", Empty, "missing or empty"},
    {"MissingImage", MissingImage, "\"btnClose.png\""},
    {"BrokenImage", BrokenImage, "\"btnHome.png\""},
};

class BadSkins : public testing::TestWithParam<BadSkin> {};

TEST_P(BadSkins, EndWithAMessageAndExitCodeOne) {
  const BadSkin& bad = GetParam();
  const std::string log = testing::TempDir() + "kit-msgbox-" + bad.label + ".log";
  // A log left from an earlier run could satisfy the checks below.
  std::remove(log.c_str());
  // Set before the child starts, so that the child inherits it.
  setenv("WINQT_MESSAGEBOX_LOG", log.c_str(), 1);
  EXPECT_EXIT(
      {
        const std::string bytes = bad.zip();
        DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size()));
        kittest::TestDlg dlg;
        dlg.CreateLikeProgram();
        std::exit(0);  // not reached when the skin is refused
      },
      testing::ExitedWithCode(1), "");
  unsetenv("WINQT_MESSAGEBOX_LOG");
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string line = ss.str();
  // The tab ends the title field, so this matches the box's caption and not its text.
  EXPECT_NE(line.find("Skin error\t"), std::string::npos) << line;
  EXPECT_NE(line.find(bad.reason), std::string::npos) << line;
  EXPECT_NE(line.find("\t0x10"), std::string::npos) << "MB_ICONERROR: " << line;
}

INSTANTIATE_TEST_SUITE_P(Kit, BadSkins, testing::ValuesIn(kBadSkins),
                         [](const testing::TestParamInfo<BadSkin>& info) { return std::string(info.param.label); });

}  // namespace
