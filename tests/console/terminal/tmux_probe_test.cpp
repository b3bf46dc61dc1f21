// End-to-end checks of the terminal back-end in a real pseudo-terminal: the probe program runs
// in a detached tmux session, keys and pointer reports are injected with send-keys, and the
// screen and the pane's modes are read back with capture-pane and display-message.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

bool TmuxUsable() {
  static const bool usable = RunCommand("tmux -V").rfind("tmux", 0) == 0;
  return usable;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// One detached tmux server of its own, running the probe under a shell that reports how the
// probe ended and whether the terminal modes are the same as before it started.
class ProbeSession {
 public:
  // `shell`, when given, runs in the pane instead (the test then types its own commands).
  ProbeSession(int cols, int rows, const std::string& probe_args = "",
               const std::string& shell = "") {
    static int serial = 0;
    socket_ = (std::filesystem::temp_directory_path() /
               ("quilto-probe-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                  .string();
    const std::string script = "before=$(stty -g); " + std::string(QUILTO_TERMINAL_PROBE) + " " +
                               probe_args +
                               "; rc=$?; after=$(stty -g); if [ \"$before\" = \"$after\" ]; then "
                               "t=SAME; else t=CHANGED; fi; echo \"EXIT=$rc TTY=$t\"; sleep 600";
    Tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         Quoted(shell.empty() ? "sh -c " + Quoted(script) : shell));
  }
  ~ProbeSession() {
    Tmux("kill-server");
    std::error_code ignored;
    std::filesystem::remove(socket_, ignored);
  }

  std::string Tmux(const std::string& args) const {
    return RunCommand("tmux -u -S " + Quoted(socket_) + " -f /dev/null " + args);
  }
  std::string Screen() const { return Tmux("capture-pane -p"); }
  std::string Flag(const std::string& name) const {
    std::string v = Tmux("display-message -p '#{" + name + "}'");
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }
  void Keys(const std::string& args) const { Tmux("send-keys " + args); }
  // Sends bytes exactly as given, as a terminal would send them.
  void Bytes(const std::string& bytes) const {
    std::string args = "-H";
    char hex[4];
    for (unsigned char b : bytes) {
      std::snprintf(hex, sizeof hex, " %02x", b);
      args += hex;
    }
    Keys(args);
  }

  // Waits until the screen shows `text`; false after a few seconds.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 300; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The probe's process id, read from its title line.
  pid_t ProbePid() const {
    std::string screen = Screen();
    std::size_t at = screen.find(" pid ");
    return at == std::string::npos ? -1 : static_cast<pid_t>(std::stol(screen.substr(at + 5)));
  }

 private:
  std::string socket_;
};

#define REQUIRE_TMUX()                                        \
  if (!TmuxUsable()) GTEST_SKIP() << "tmux is not installed"; \
  static_assert(true)

TEST(TmuxProbeTest, KeysClicksAndGlyphsArriveDecoded) {
  REQUIRE_TMUX();
  ProbeSession s(80, 50, "--no-clock");
  ASSERT_TRUE(s.WaitFor("PROBE READY  rows 50")) << s.Screen();
  const std::string screen = s.Screen();
  EXPECT_NE(screen.find("╔════"), std::string::npos);
  EXPECT_NE(screen.find("glyphs: ─│┼ ═║╬ ╔╗╚╝ ↑↓ éü"), std::string::npos) << screen;
  EXPECT_NE(screen.find("╚════"), std::string::npos) << "the 50th row is drawn";
  EXPECT_EQ(s.Flag("alternate_on"), "1");
  EXPECT_EQ(s.Flag("mouse_sgr_flag"), "1");

  const struct {
    const char* keys;   // send-keys arguments
    const char* shown;  // what the probe echoes: "0;scan" or the byte's code
  } cases[] = {
      {"Up", "0;72"},     {"Down", "0;80"}, {"Left", "0;75"},  {"Right", "0;77"},
      {"Home", "0;71"},   {"End", "0;79"},  {"PPage", "0;73"}, {"NPage", "0;81"},
      {"IC", "0;82"},     {"DC", "0;83"},   {"F1", "0;59"},    {"F3", "0;61"},
      {"F5", "0;63"},     {"F7", "0;65"},   {"F10", "0;68"},   {"C-Home", "0;119"},
      {"C-End", "0;117"}, {"BSpace", "8"},  {"Enter", "13"},   {"Tab", "9"},
      {"C-c", "3"},       {"C-z", "26"},    {"Escape", "27"},  {"a", "97"},
      {"-l é", "130"},    {"-l ║", "186"},
  };
  int n = 0;
  for (const auto& c : cases) {
    s.Keys(c.keys);
    const std::string want = "KEY#" + std::to_string(++n) + " " + c.shown + " ";
    ASSERT_TRUE(s.WaitFor(want)) << c.keys << " should show " << want << "\n" << s.Screen();
  }

  // Pointer reports as a terminal sends them: SGR press and release, then a legacy right press.
  s.Bytes("\x1b[<0;12;7M");
  EXPECT_TRUE(s.WaitFor("PTR#1 col 12 row 7 buttons 1")) << s.Screen();
  s.Bytes("\x1b[<0;12;7m");
  EXPECT_TRUE(s.WaitFor("PTR#2 col 12 row 7 buttons 0")) << s.Screen();
  s.Bytes(std::string("\x1b[M") + char(32 + 2) + char(32 + 30) + char(32 + 20));
  EXPECT_TRUE(s.WaitFor("PTR#3 col 30 row 20 buttons 2")) << s.Screen();

  s.Keys("q");
  ASSERT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
  EXPECT_EQ(s.Screen().find("PROBE READY"), std::string::npos) << "nothing of ours is left";
  EXPECT_EQ(s.Flag("alternate_on"), "0");
  EXPECT_EQ(s.Flag("cursor_flag"), "1");
  EXPECT_EQ(s.Flag("mouse_any_flag"), "0");
  EXPECT_EQ(s.Flag("mouse_sgr_flag"), "0");
}

TEST(TmuxProbeTest, TerminalIsRestoredOnEveryWayOut) {
  REQUIRE_TMUX();
  const struct {
    const char* name;
    int signal;  // sent from outside; 0 = the probe fails with an uncaught exception
    const char* exit;
  } cases[] = {
      {"SIGTERM", SIGTERM, "EXIT=143"},
      {"SIGHUP", SIGHUP, "EXIT=129"},
      {"SIGINT from outside", SIGINT, "EXIT=130"},
      {"uncaught exception", 0, "EXIT=134"},
  };
  for (const auto& c : cases) {
    ProbeSession s(80, 50, "--no-clock");
    ASSERT_TRUE(s.WaitFor("PROBE READY")) << c.name;
    if (c.signal != 0) {
      const pid_t pid = s.ProbePid();
      ASSERT_GT(pid, 0) << c.name;
      ::kill(pid, c.signal);
    } else {
      s.Keys("X");
    }
    ASSERT_TRUE(s.WaitFor(std::string(c.exit) + " TTY=SAME")) << c.name << "\n" << s.Screen();
    EXPECT_EQ(s.Screen().find("PROBE READY"), std::string::npos) << c.name;
    EXPECT_EQ(s.Flag("alternate_on"), "0") << c.name;
    EXPECT_EQ(s.Flag("cursor_flag"), "1") << c.name;
    EXPECT_EQ(s.Flag("mouse_any_flag"), "0") << c.name;
  }
}

TEST(TmuxProbeTest, StoppedFromOutsideItGivesTheTerminalBackUntilContinued) {
  REQUIRE_TMUX();
  if (RunCommand("command -v bash").empty()) GTEST_SKIP() << "needs bash for job control";
  // A stop only takes effect under a shell with job control, as when a user runs the program.
  ProbeSession s(80, 50, "", "bash --norc --noprofile -i");
  s.Keys(Quoted(std::string(QUILTO_TERMINAL_PROBE) + " --no-clock") + " Enter");
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Screen();
  const pid_t pid = s.ProbePid();
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTSTP);
  ASSERT_TRUE(s.WaitFor("Stopped")) << s.Screen();
  EXPECT_EQ(s.Flag("alternate_on"), "0");
  EXPECT_EQ(s.Flag("mouse_any_flag"), "0");
  s.Keys("fg Enter");
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << "screen drawn again\n" << s.Screen();
  s.Keys("Down");
  ASSERT_TRUE(s.WaitFor("KEY#1 0;80")) << "keys arrive decoded again\n" << s.Screen();
  EXPECT_EQ(s.Flag("alternate_on"), "1");
  EXPECT_EQ(s.Flag("mouse_any_flag"), "1");
  s.Keys("q");
  for (int i = 0; i < 100 && s.Flag("alternate_on") != "0"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(s.Flag("alternate_on"), "0");
  EXPECT_EQ(s.Flag("cursor_flag"), "1");
}

TEST(TmuxProbeTest, ScreenHeightFollowsTheTerminalSize) {
  REQUIRE_TMUX();
  const struct {
    int cols, rows;
    const char* shown;
  } cases[] = {
      {80, 50, "PROBE READY  rows 50"}, {100, 60, "PROBE READY  rows 50"},
      {80, 49, "PROBE READY  rows 43"}, {80, 43, "PROBE READY  rows 43"},
      {80, 42, "PROBE READY  rows 25"}, {79, 50, "needs 80 x 25, this one is 79 x 50"},
  };
  for (const auto& c : cases) {
    ProbeSession s(c.cols, c.rows, "--no-clock");
    EXPECT_TRUE(s.WaitFor(c.shown)) << c.cols << "x" << c.rows << "\n" << s.Screen();
  }
}

// Shrunk below the screen, the terminal shows only what size is needed, and keys typed
// meanwhile are not acted on; grown again, the screen is drawn whole.
TEST(TmuxProbeTest, ResizeWhileRunningShowsTheSizeNeededAndRedraws) {
  REQUIRE_TMUX();
  ProbeSession s(80, 50, "--no-clock");
  ASSERT_TRUE(s.WaitFor("PROBE READY"));
  s.Tmux("resize-window -x 60 -y 10");
  ASSERT_TRUE(s.WaitFor("too small: Quilto needs 80 x 50")) << s.Screen();
  s.Keys("Down");
  s.Tmux("resize-window -x 80 -y 50");
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << "drawn again\n" << s.Screen();
  s.Keys("Up");
  ASSERT_TRUE(s.WaitFor("KEY#1 0;72")) << "the key typed while too small was dropped\n"
                                       << s.Screen();
  EXPECT_TRUE(s.WaitFor("═╗")) << "right edge drawn again\n" << s.Screen();
  EXPECT_TRUE(s.WaitFor("╚════")) << "bottom row drawn again\n" << s.Screen();
  s.Keys("q");
  EXPECT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
}

TEST(TmuxProbeTest, RedirectedStandardStreamsDoNotMatter) {
  REQUIRE_TMUX();
  ProbeSession s(80, 50, "--no-clock < /dev/null > /dev/null 2>&1");
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Screen();
  s.Keys("End");
  EXPECT_TRUE(s.WaitFor("KEY#1 0;79")) << s.Screen();
  s.Keys("q");
  EXPECT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
}

TEST(TmuxProbeTest, NoMouseLeavesPointerReportingOff) {
  REQUIRE_TMUX();
  ProbeSession s(80, 50, "--no-clock --no-mouse");
  ASSERT_TRUE(s.WaitFor("PROBE READY"));
  EXPECT_EQ(s.Flag("mouse_any_flag"), "0");
  EXPECT_EQ(s.Flag("mouse_sgr_flag"), "0");
  EXPECT_EQ(s.Flag("mouse_button_flag"), "0");
  s.Bytes("\x1b[<0;12;7M");
  s.Keys("a");
  ASSERT_TRUE(s.WaitFor("KEY#1 97")) << s.Screen();
  EXPECT_EQ(s.Screen().find("PTR#"), std::string::npos)
      << "a report the terminal sends anyway is ignored";
  s.Keys("q");
  EXPECT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
}

// A view that repeats the command of a held button only takes in input with waits of no time;
// such a wait must still read what the terminal has sent, or the release is never seen and the
// repeats go on for ever.
TEST(TmuxProbeTest, WaitsOfNoTimeStillTakeInWhatArrived) {
  REQUIRE_TMUX();
  ProbeSession s(80, 50, "--no-clock --poll");
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Screen();
  s.Bytes("\x1b[<0;12;7M");
  EXPECT_TRUE(s.WaitFor("PTR#1 col 12 row 7 buttons 1")) << s.Screen();
  s.Bytes("\x1b[<0;12;7m");
  EXPECT_TRUE(s.WaitFor("PTR#2 col 12 row 7 buttons 0")) << s.Screen();
  s.Keys("Down");
  EXPECT_TRUE(s.WaitFor("KEY#1 0;80")) << s.Screen();
  s.Keys("q");
  EXPECT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
}

// A 25-row screen in a 100x50 terminal is shown centred (rows 13-37, columns 11-90); a click
// outside it must not act as a click on the nearest edge (below it: the views' command row).
TEST(TmuxProbeTest, ClicksOutsideTheCentredScreenAreNoClicks) {
  REQUIRE_TMUX();
  ProbeSession s(100, 50, "--no-clock --rows=25");
  ASSERT_TRUE(s.WaitFor("PROBE READY  rows 25")) << s.Screen();
  s.Bytes("\x1b[<0;50;45M");
  EXPECT_TRUE(s.WaitFor("PTR#1 col 40 row 25 buttons 0")) << s.Screen();
  s.Bytes("\x1b[<0;50;45m");
  s.Bytes("\x1b[<0;5;20M");
  EXPECT_TRUE(s.WaitFor("col 1 row 8 buttons 0")) << s.Screen();
  s.Bytes("\x1b[<0;5;20m");
  s.Bytes("\x1b[<0;50;32M");
  EXPECT_TRUE(s.WaitFor("buttons 1")) << s.Screen();
  EXPECT_NE(s.Screen().find("col 40 row 20 buttons 1"), std::string::npos) << s.Screen();
  s.Bytes("\x1b[<0;50;32m");
  s.Keys("q");
  EXPECT_TRUE(s.WaitFor("EXIT=0 TTY=SAME")) << s.Screen();
}

// --- the program itself in a pane ---

// Quilto in a pane of its own, in a fresh folder of its own (its data files go there).
class ProgramSession : public ProbeSession {
 public:
  ProgramSession(const std::filesystem::path& folder, int cols, int rows)
      : ProbeSession(cols, rows, "",
                     "sh -c " + Quoted("cd " + Quoted(folder.string()) + " && " +
                                       std::string(QUILTO_BINARY) + "; echo EXIT=$?; sleep 600")) {}

  // Waits until the screen no longer shows `text`; false after a few seconds.
  bool WaitGone(const std::string& text) const {
    for (int i = 0; i < 300; ++i) {
      if (Screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Row and column (from 1) where `text` first shows, counting characters, not bytes.
  std::pair<int, int> Find(const std::string& text) const {
    const std::string screen = Screen();
    int row = 1;
    std::size_t line_start = 0;
    for (std::size_t at = 0; at < screen.size(); ++at) {
      if (screen[at] == '\n') {
        ++row;
        line_start = at + 1;
      } else if (screen.compare(at, text.size(), text) == 0) {
        int col = 1;
        for (std::size_t i = line_start; i < at; ++i)
          col += (static_cast<unsigned char>(screen[i]) & 0xC0) != 0x80;
        return {row, col};
      }
    }
    return {0, 0};
  }
};

std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("quilto-" + name + "-" + std::to_string(::getpid()));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder;
}

// The terminal shrinking under the program never makes a screen change fail: a view opened
// while the terminal is too small for it shows the size notice (not "Error 5 occured!"), and
// appears once the terminal is large enough again; nor does a storm of resizes with keys.
TEST(TmuxProgramTest, ResizesNeverReachTheErrorTrapInAnyView) {
  REQUIRE_TMUX();
  // Each view with a key that keeps it open: turning pages, or typing on the sheet.
  const struct {
    const char* letter;
    const char* shows;
    const char* first;
    const char* key;
  } views[] = {{"m", "SUN", "", "PageDown"},
               {"y", "JANUARY", "", "PageDown"},
               {"d", "DAILY PLANNER", "Enter", "x"},
               {"w", "WEEKLY SCHEDULE", "Enter", "x"}};
  for (const auto& v : views) {
    const std::filesystem::path folder = FreshFolder(std::string("resize-") + v.letter);
    ProgramSession s(folder, 80, 50);
    ASSERT_TRUE(s.WaitFor("VERSION")) << s.Screen();
    s.Keys("a");  // the address book's 25 rows still fit the shrunk terminal
    ASSERT_TRUE(s.WaitFor("ESC=Quit")) << s.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // waiting for keys
    s.Tmux("resize-window -x 80 -y 30");
    // Esc and the letter apart, as typed by hand (together they would be Alt with the letter).
    s.Keys("Escape");
    ASSERT_TRUE(s.WaitGone("ADDRESS.CAL")) << v.letter << "\n" << s.Screen();
    s.Keys(v.letter);
    EXPECT_TRUE(s.WaitFor("too small: Quilto needs 80 x 50")) << v.letter << "\n" << s.Screen();
    s.Tmux("resize-window -x 80 -y 50");
    ASSERT_TRUE(s.WaitFor(v.shows)) << v.letter << "\n" << s.Screen();
    if (*v.first) s.Keys(v.first);
    for (int i = 0; i < 15; ++i) {
      s.Tmux("resize-window -x 80 -y " + std::to_string(30 + i % 3 * 10) + " \\; send-keys " +
             v.key + " \\; resize-window -x 80 -y 50");
      EXPECT_EQ(s.Screen().find("occured"), std::string::npos) << v.letter << "\n" << s.Screen();
    }
    EXPECT_TRUE(s.WaitFor(v.shows)) << v.letter << "\n" << s.Screen();
    EXPECT_EQ(s.Screen().find("occured"), std::string::npos) << v.letter << "\n" << s.Screen();
    s.Keys("Escape");
    std::error_code ignored;  // a program saving on its hang-up may still be writing there
    std::filesystem::remove_all(folder, ignored);
  }
}

// After a click on the desktop (30 rows, shown centred in the 50-row terminal) the planner's
// editor starts in the cell under the pointer on the planner's own placement.
TEST(TmuxProgramTest, EditingStartsUnderThePointerAfterTheScreenChanged) {
  REQUIRE_TMUX();
  const std::filesystem::path folder = FreshFolder("pointer");
  {
    ProgramSession s(folder, 80, 50);
    ASSERT_TRUE(s.WaitFor("VERSION")) << s.Screen();
    const auto [row, col] = s.Find("DAY");
    ASSERT_GT(row, 0) << s.Screen();
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row);
    s.Bytes("\x1b[<0;" + at + "M");
    s.Bytes("\x1b[<0;" + at + "m");
    ASSERT_TRUE(s.WaitFor("DAILY PLANNER")) << s.Screen();
    s.Keys("Enter");
    s.Keys("Z");
    ASSERT_TRUE(s.WaitFor("Z")) << s.Screen();
    EXPECT_EQ(s.Find("Z"), std::make_pair(row, col + 1)) << s.Screen();
    s.Keys("Escape");
  }
  std::error_code ignored;  // a program saving on its hang-up may still be writing there
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
