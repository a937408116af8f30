/*
 * Holds a command line as a program, an ordered list of name/value switches and a list of plain
 * arguments, and converts it to and from argv or a single string. Both parsers end in
 * InitFromArgv, and both argv and string output come from ToArgv, which writes switches before
 * arguments whatever order they arrived in. The free functions work on the same class to list or
 * merge switches. One process-wide instance is filled on first use, or replaced by
 * ResetGlobalCommandLine, under g_global_mutex.
 */
#include "include/cef_command_line.h"

#include <mutex>
#include <utility>

#include "win_qt.h"
#include "src/cef_context.h"

namespace cefimpl {
namespace {

// Removes at most two leading dashes, so "x", "-x" and "--x" name the same switch, while "---x"
// becomes "-x".
std::string StripDashes(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && i < 2 && s[i] == '-') ++i;
  return s.substr(i);
}

class CommandLineImpl : public CefCommandLine {
 public:
  bool IsValid() override { return true; }
  bool IsReadOnly() override { return false; }

  // The copy gets its own strings and lists, so later changes to one object do not show in the
  // other.
  CefRefPtr<CefCommandLine> Copy() override {
    CefRefPtr<CommandLineImpl> copy = new CommandLineImpl();
    copy->program_ = program_;
    copy->switches_ = switches_;
    copy->arguments_ = arguments_;
    return copy.get();
  }

  void InitFromArgv(int argc, const char* const* argv) override {
    Reset();
    // Checked after Reset, so an empty or null argv leaves an empty command line instead of the
    // previous contents.
    if (argc <= 0 || !argv) return;
    program_ = argv[0] ? argv[0] : "";
    bool only_arguments = false;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i] ? argv[i] : "";
      // A lone "-" and an empty string are too short to be switches and are kept as arguments.
      // Once "--" has been seen, even "--x" is an argument.
      if (only_arguments || arg.size() < 2 || arg[0] != '-') {
        arguments_.push_back(arg);
      } else if (arg == "--") {
        only_arguments = true;
      } else {
        const std::string body = StripDashes(arg);
        // Only the first '=' splits: "--a=b=c" gives the name "a" and the value "b=c". With "--=x"
        // the name is empty and Set ignores it.
        const size_t eq = body.find('=');
        if (eq == std::string::npos)
          Set(body, "");
        else
          Set(body.substr(0, eq), body.substr(eq + 1));
      }
    }
  }

  // Splits on spaces outside double quotes and drops the quotes themselves: app "--a=b c" d
  // becomes the three parts app, --a=b c and d. Runs of spaces produce no empty parts.
  void InitFromString(const CefString& command_line) override {
    std::vector<std::string> parts;
    std::string cur;
    bool quoted = false;
    for (char c : command_line.ToString()) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        if (!cur.empty()) parts.push_back(cur), cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    if (!cur.empty()) parts.push_back(cur);
    // These pointers lead into the strings of parts, so parts must stay alive and unchanged until
    // InitFromArgv has copied them.
    std::vector<const char*> argv;
    for (auto& p : parts) argv.push_back(p.c_str());
    InitFromArgv(static_cast<int>(argv.size()), argv.data());
  }

  void Reset() override {
    program_.clear();
    switches_.clear();
    arguments_.clear();
  }

  void GetArgv(std::vector<CefString>& argv) override {
    argv.clear();
    for (const auto& a : ToArgv()) argv.push_back(a);
  }

  CefString GetCommandLineString() override {
    std::string out;
    for (const auto& a : ToArgv()) {
      if (!out.empty()) out += ' ';
      out += a;
    }
    return out;
  }

  CefString GetProgram() override { return program_; }
  void SetProgram(const CefString& program) override { program_ = program.ToString(); }
  bool HasSwitches() override { return !switches_.empty(); }

  bool HasSwitch(const CefString& name) override { return Find(StripDashes(name)) != nullptr; }

  // An absent switch and a switch without a value both give an empty string; HasSwitch tells them
  // apart.
  CefString GetSwitchValue(const CefString& name) override {
    const auto* s = Find(StripDashes(name));
    return s ? CefString(s->second) : CefString();
  }

  void GetSwitches(SwitchMap& switches) override {
    switches.clear();
    for (const auto& [n, v] : switches_) switches[n] = v;
  }

  void AppendSwitch(const CefString& name) override { Set(StripDashes(name), ""); }

  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    Set(StripDashes(name), value.ToString());
  }

  bool HasArguments() override { return !arguments_.empty(); }

  void GetArguments(ArgumentList& arguments) override {
    arguments.clear();
    for (const auto& a : arguments_) arguments.push_back(a);
  }

  void AppendArgument(const CefString& argument) override {
    arguments_.push_back(argument.ToString());
  }

  void PrependWrapper(const CefString& wrapper) override {
    const std::string w = wrapper.ToString();
    if (w.empty()) return;
    arguments_.insert(arguments_.begin(), program_);
    program_ = w;
  }

  // Switches in the order they were first given; a repeated switch keeps
  // its place and takes the later value.
  const std::vector<std::pair<std::string, std::string>>& switches() const { return switches_; }

 private:
  // The program comes first even when it is empty, so the result has at least one element. A
  // switch with an empty value is written without '=', so "--a=" comes back as "--a".
  std::vector<std::string> ToArgv() const {
    std::vector<std::string> out{program_};
    for (const auto& [n, v] : switches_) out.push_back(v.empty() ? "--" + n : "--" + n + "=" + v);
    for (const auto& a : arguments_) out.push_back(a);
    return out;
  }

  // Compares names exactly, including case, and expects the dashes to be stripped already. The
  // pointer leads into switches_ and may dangle once that list changes.
  const std::pair<std::string, std::string>* Find(const std::string& name) const {
    for (const auto& s : switches_)
      if (s.first == name) return &s;
    return nullptr;
  }

  // Keeps names unique in switches_, which lets Find stop at its first match. A switch with an
  // empty name is never stored.
  void Set(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    for (auto& s : switches_) {
      if (s.first == name) {
        s.second = value;
        return;
      }
    }
    switches_.emplace_back(name, value);
  }

  std::string program_;
  std::vector<std::pair<std::string, std::string>> switches_;
  std::vector<std::string> arguments_;

  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

std::mutex g_global_mutex;
CefRefPtr<CommandLineImpl> g_global;

}  // namespace

// The cast is valid only for a CommandLineImpl, the class that CreateCommandLine and
// GetGlobalCommandLine hand out. A null pointer stays null through the cast and gives an empty
// list.
std::vector<std::string> SwitchesOf(CefRefPtr<CefCommandLine> command_line) {
  std::vector<std::string> out;
  auto* impl = static_cast<CommandLineImpl*>(command_line.get());
  if (!impl) return out;
  for (const auto& [n, v] : impl->switches()) out.push_back(v.empty() ? "--" + n : "--" + n + "=" + v);
  return out;
}

// With a=1 and b=2 in from and a=9 in into, into ends up with a=9 and b=2. Only from has to be a
// CommandLineImpl, since into is used through its interface.
void AddMissingSwitches(CefRefPtr<CefCommandLine> from, CefRefPtr<CefCommandLine> into) {
  auto* impl = static_cast<CommandLineImpl*>(from.get());
  if (!impl || !into) return;
  for (const auto& [n, v] : impl->switches())
    if (!into->HasSwitch(n)) into->AppendSwitchWithValue(n, v);
}

// Installs a new object instead of refilling the old one, so a caller that still holds the earlier
// global keeps its contents unchanged.
void ResetGlobalCommandLine(int argc, const char* const* argv) {
  std::lock_guard<std::mutex> lock(g_global_mutex);
  g_global = new CommandLineImpl();
  g_global->InitFromArgv(argc, argv);
}

}  // namespace cefimpl

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() {
  return new cefimpl::CommandLineImpl();
}

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  std::lock_guard<std::mutex> lock(cefimpl::g_global_mutex);
  // The saved process arguments are used only when nothing has set the global yet; an earlier
  // ResetGlobalCommandLine takes precedence.
  if (!cefimpl::g_global) {
    cefimpl::g_global = new cefimpl::CommandLineImpl();
    cefimpl::g_global->InitFromArgv(winqt::Argc(), winqt::Argv());
  }
  return cefimpl::g_global.get();
}
