// Command-line parsing and the dash rules of AppendSwitch.
#include <gtest/gtest.h>

#include "include/cef_command_line.h"

namespace {

// Turns the arguments into std::string so that a whole command line can be compared with one list.
std::vector<std::string> Argv(CefRefPtr<CefCommandLine> cl) {
  std::vector<CefString> argv;
  cl->GetArgv(argv);
  std::vector<std::string> out;
  for (const auto& a : argv) out.push_back(a.ToString());
  return out;
}

CefRefPtr<CefCommandLine> Parse(std::vector<const char*> argv) {
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  cl->InitFromArgv(static_cast<int>(argv.size()), argv.data());
  return cl;
}

TEST(CommandLine, ParsesSwitchesValuesAndArguments) {
  // The value starts after the first equals sign, so cache-path is "/tmp/a=b". One dash marks a
  // switch as well as two, and a bare "--" ends the switches, which makes "--not-a-switch" a plain
  // argument.
  auto cl = Parse({"/bin/prog", "--cache-path=/tmp/a=b", "--request-context-per-browser", "-single",
                   "--empty=", "page.html", "--", "--not-a-switch"});
  EXPECT_EQ(cl->GetProgram().ToString(), "/bin/prog");
  struct {
    const char* name;
    bool present;
    const char* value;
  } cases[] = {
      {"cache-path", true, "/tmp/a=b"},
      {"--cache-path", true, "/tmp/a=b"},
      {"request-context-per-browser", true, ""},
      {"single", true, ""},
      {"empty", true, ""},
      {"request-context-shared-cache", false, ""},
      {"not-a-switch", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "--empty=", a switch without a value and an absent switch all give an empty value, so only
    // HasSwitch tells absence apart.
    EXPECT_EQ(cl->HasSwitch(c.name), c.present);
    EXPECT_EQ(cl->GetSwitchValue(c.name).ToString(), c.value);
  }
  CefCommandLine::ArgumentList args;
  cl->GetArguments(args);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0].ToString(), "page.html");
  EXPECT_EQ(args[1].ToString(), "--not-a-switch");
}

TEST(CommandLine, AppendSwitchNeverDoublesDashes) {
  auto cl = Parse({"prog"});
  // Two dashes, none or one in the name all come out as exactly two, with or without a value.
  cl->AppendSwitch("--enable-system-flash");
  cl->AppendSwitch("process-per-site");
  cl->AppendSwitch("-disable-gpu");
  cl->AppendSwitchWithValue("--lang", "zh-CN");
  cl->AppendSwitchWithValue("log-level", "3");
  EXPECT_EQ(Argv(cl),
            (std::vector<std::string>{"prog", "--enable-system-flash", "--process-per-site",
                                      "--disable-gpu", "--lang=zh-CN", "--log-level=3"}));
  EXPECT_TRUE(cl->HasSwitch("enable-system-flash"));
  EXPECT_EQ(cl->GetCommandLineString().ToString(),
            "prog --enable-system-flash --process-per-site --disable-gpu --lang=zh-CN "
            "--log-level=3");
}

TEST(CommandLine, AppendingKeepsExistingSwitchesAndLaterValueWins) {
  auto cl = Parse({"prog", "--a", "--b=1", "arg"});
  // b is already there, so its value is replaced and it keeps its place. The new c goes in after
  // the switches but before the plain argument, where it is still read as a switch.
  cl->AppendSwitchWithValue("b", "2");
  cl->AppendSwitch("c");
  EXPECT_EQ(Argv(cl), (std::vector<std::string>{"prog", "--a", "--b=2", "--c", "arg"}));
  CefCommandLine::SwitchMap map;
  cl->GetSwitches(map);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map[CefString("b")].ToString(), "2");
}

TEST(CommandLine, CopyIsIndependent) {
  auto cl = Parse({"prog", "--a"});
  auto copy = cl->Copy();
  // A change to the copy must not reach the command line it came from.
  copy->AppendSwitch("b");
  EXPECT_FALSE(cl->HasSwitch("b"));
  EXPECT_TRUE(copy->HasSwitch("a"));
}

}  // namespace
