#include "console/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/terminal/terminal_caps.h"

namespace quilto::terminal {
namespace {

// Everything a signal handler needs lives here, set before the handlers are installed: the
// handlers may only use async-signal-safe calls (write, tcsetattr, sigaction, raise).
volatile sig_atomic_t g_active = 0;  // the terminal is ours and must be given back
int g_tty = -1;
termios g_saved{};
termios g_raw{};
bool g_mouse = false;
volatile sig_atomic_t g_resumed = 0;
int g_wake[2] = {-1, -1};  // self-pipe: a byte per SIGWINCH
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_end_asked = 0;  // the SIGHUP, SIGTERM or SIGINT that arrived, or 0

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// Mouse off, default colours, default cursor shape, cursor shown, normal screen back.
constexpr char kLeave[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";

constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Signals that ask the program to end: the next wait reports the display closed, so what the
// user typed is saved first (a save under way finishes before anyone waits again).
constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGINT};
struct sigaction g_previous[std::size(kFatalSignals)];
struct sigaction g_previous_end[std::size(kEndSignals)];
struct sigaction g_previous_winch;
struct sigaction g_previous_tstp;

void RestoreTerminalNow() {
  if (!g_active) return;
  g_active = 0;
  ssize_t ignored = ::write(g_tty, kLeave, sizeof kLeave - 1);
  (void)ignored;
  ::tcsetattr(g_tty, TCSADRAIN, &g_saved);
}

// SA_RESETHAND has put the default action back; the re-raised signal ends the program as it
// would have without us, once the terminal is restored.
void OnFatalSignal(int sig) {
  int saved_errno = errno;
  RestoreTerminalNow();
  ::raise(sig);
  errno = saved_errno;
}

// Puts the terminal back into the program's state (after a stop and continue).
void TakeTerminalNow() {
  ::tcsetattr(g_tty, TCSANOW, &g_raw);
  ssize_t ignored = ::write(g_tty, kEnter, sizeof kEnter - 1);
  if (g_mouse) ignored = ::write(g_tty, kMouseOn, sizeof kMouseOn - 1);
  (void)ignored;
  g_active = 1;
}

void OnStop(int);

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

// Stopped from outside (kill -TSTP; Ctrl+Z itself is a key here): give the terminal back while
// stopped, take it again and have the screen redrawn when continued.
void OnStop(int) {
  int saved_errno = errno;
  const bool was_active = g_active;
  RestoreTerminalNow();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // blocked while its handler runs
  ::raise(SIGTSTP);                          // stops here until SIGCONT
  InstallStopHandler();
  if (was_active) {
    TakeTerminalNow();
    g_resumed = 1;
    char byte = 'c';
    ssize_t ignored = ::write(g_wake[1], &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void OnEndSignal(int sig) {
  int saved_errno = errno;
  g_end_asked = sig;
  char byte = 'e';
  ssize_t ignored = ::write(g_wake[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_resized = 1;
  char byte = 'w';
  ssize_t ignored = ::write(g_wake[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

void InstallHandlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    const int sig = kFatalSignals[i];
    sigaction(sig, nullptr, &g_previous[i]);
    // A signal the parent asked us to ignore stays ignored.
    if (sig == SIGQUIT && g_previous[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(sig, &action, nullptr);
  }
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    const int sig = kEndSignals[i];
    sigaction(sig, nullptr, &g_previous_end[i]);
    // A hang-up or interrupt the parent asked us to ignore (nohup) stays ignored.
    if (sig != SIGTERM && g_previous_end[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
  struct sigaction winch {};
  winch.sa_handler = OnResize;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &g_previous_winch);
  sigaction(SIGTSTP, nullptr, &g_previous_tstp);
  InstallStopHandler();
}

void RemoveHandlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) {
    sigaction(kEndSignals[i], &g_previous_end[i], nullptr);
  }
  sigaction(SIGWINCH, &g_previous_winch, nullptr);
  sigaction(SIGTSTP, &g_previous_tstp, nullptr);
}

std::int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int TerminalBackend::MaxRowsForSize(int cols, int rows) {
  if (cols >= ScreenModel::kColumns && rows >= 50) return 50;
  if (cols >= ScreenModel::kColumns && rows >= 43) return 43;
  return 25;
}

TerminalBackend::TerminalBackend(TerminalOptions options)
    : options_(std::move(options)),
      writer_(ChooseColorMode(std::getenv("COLORTERM"), ReadTerminfoColors(std::getenv("TERM"))),
              ChoosePictureGlyphs(options_.pictures, std::getenv("TERM"))) {
  if (g_active) throw TerminalError("the terminal is already in use by this program");
  tty_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty_ < 0) {
    throw TerminalError(std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno));
  }
  termios saved{};
  if (::tcgetattr(tty_, &saved) != 0 || ::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::string message = std::string("cannot set up the terminal: ") + std::strerror(errno);
    ::close(tty_);
    throw TerminalError(message);
  }
  termios raw = saved;
  // Raw input: every key (Ctrl+C, Ctrl+Z, Ctrl+S ...) arrives as a byte, nothing is echoed.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_saved = saved;
  g_raw = raw;
  g_mouse = options_.mouse;
  g_tty = tty_;
  g_resized = 0;
  g_resumed = 0;
  g_end_asked = 0;
  g_active = 1;
  InstallHandlers();
  ::tcsetattr(tty_, TCSANOW, &raw);
  WriteOut(kEnter);
  if (options_.mouse) WriteOut(kMouseOn);
  QuerySize();
}

std::unique_ptr<TerminalBackend> TerminalBackend::Open(TerminalOptions options,
                                                       std::string& error) {
  try {
    return std::make_unique<TerminalBackend>(std::move(options));
  } catch (const TerminalError& e) {
    error = e.what();
    return nullptr;
  }
}

TerminalBackend::~TerminalBackend() {
  Restore();
  RemoveHandlers();
  ::close(g_wake[0]);
  ::close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
  ::close(tty_);
  g_tty = -1;
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  RestoreTerminalNow();
}

void TerminalBackend::Shutdown() {
  Restore();
  // Ended by a signal: once the program has saved and the terminal is back, end as that
  // signal would have ended it, so the shell sees why.
  if (const int sig = g_end_asked) {
    RemoveHandlers();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
}

void TerminalBackend::QuerySize() {
  winsize ws{};
  if (::ioctl(tty_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
  writer_.SetTerminalSize(cols_, rows_);
  max_rows_ = std::max(max_rows_, MaxRowsForSize(cols_, rows_));
}

int TerminalBackend::MaxTextRows() const { return max_rows_; }

void TerminalBackend::WriteOut(std::string_view bytes) {
  if (restored_) return;
  while (!bytes.empty()) {
    ssize_t n = ::write(tty_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd out{tty_, POLLOUT, 0};
        ::poll(&out, 1, -1);
        continue;
      }
      return;  // the terminal is gone; the hang-up is noticed on the next read
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalBackend::HandleSignals() {
  char drain[64];
  while (::read(g_wake[0], drain, sizeof drain) > 0) {
  }
  if (g_resized || g_resumed) {
    g_resized = 0;
    g_resumed = 0;
    QuerySize();  // the size may have changed while stopped, too
    WriteOut(writer_.Redraw());
  }
}

// Passes a decoded event on to the program, its pointer position taken relative to the screen
// where the terminal shows it. Nothing is passed on while the terminal is too small to show the
// screen: the user cannot see what a key or click would act on.
void TerminalBackend::Queue(InputEvent e) {
  if (writer_.TooSmall()) return;
  if (e.kind == InputEvent::Kind::kPointer) {
    // Without a pointer the program must not see one, whatever the terminal sends.
    if (!options_.mouse) return;
    if (e.in_cells) {
      pointer_ = TerminalPointer{true, e.x, e.y, e.buttons};
      e.x -= writer_.ColOffset();
      e.y -= writer_.RowOffset();
    }
  }
  events_.push_back(off_screen_.Pass(std::move(e), shown_rows_));
}

void TerminalBackend::PlacePointerAgain(int old_row_offset, int old_col_offset) {
  if (!pointer_.known || writer_.TooSmall()) return;
  if (old_row_offset == writer_.RowOffset() && old_col_offset == writer_.ColOffset()) return;
  InputEvent e;
  e.kind = InputEvent::Kind::kPointer;
  e.in_cells = true;
  e.x = pointer_.col - writer_.ColOffset();
  e.y = pointer_.row - writer_.RowOffset();
  e.buttons = pointer_.buttons;
  // Ahead of what is waiting: keys typed since act where the pointer really is.
  events_.push_front(off_screen_.Pass(std::move(e), shown_rows_));
}

void TerminalBackend::ReadInput() {
  char buffer[4096];
  ssize_t n = ::read(tty_, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    // The terminal hung up: nobody can see or type to this program any more.
    hung_up_ = true;
    restored_ = true;  // there is no terminal left to put back
    return;
  }
  for (InputEvent& e : decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
    Queue(std::move(e));
  }
  last_byte_ms_ = MonotonicMs();
}

std::optional<InputEvent> TerminalBackend::WaitEvent(int timeout_ms) {
  const std::int64_t deadline = timeout_ms < 0 ? -1 : MonotonicMs() + timeout_ms;
  // The terminal is asked at least once, even when no time is left: a wait of no time must
  // still take in what has arrived (a held button's release, say).
  bool asked = false;
  for (;;) {
    if (hung_up_ || g_end_asked) {
      InputEvent closed;
      closed.kind = InputEvent::Kind::kClosed;
      return closed;
    }
    if (!events_.empty()) {
      InputEvent e = std::move(events_.front());
      events_.pop_front();
      return e;
    }
    const std::int64_t now = MonotonicMs();
    if (decoder_.Pending() && now - last_byte_ms_ >= kEscTimeoutMs) {
      for (InputEvent& e : decoder_.Timeout()) Queue(std::move(e));
      continue;
    }
    if (deadline >= 0 && now >= deadline && asked) return std::nullopt;
    int wait = deadline < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(deadline - now, 0));
    if (decoder_.Pending()) {
      // Wake up when a lone Esc has waited long enough to count as the Esc key.
      const int esc_left = static_cast<int>(last_byte_ms_ + kEscTimeoutMs - now);
      wait = wait < 0 ? esc_left : std::min(wait, esc_left);
    }
    pollfd fds[2] = {{tty_, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    asked = true;
    int ready = ::poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (fds[1].revents & POLLIN) HandleSignals();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadInput();
    if (fds[0].revents & POLLNVAL) return std::nullopt;
  }
}

std::optional<InputEvent> TerminalBackend::TakeArrived() {
  if (events_.empty()) {
    pollfd fd{tty_, POLLIN, 0};
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) ReadInput();
  }
  if (events_.empty()) return std::nullopt;
  InputEvent e = std::move(events_.front());
  events_.pop_front();
  return e;
}

void TerminalBackend::Present(const ScreenModel& screen) {
  shown_rows_ = screen.rows;
  const int row_offset = writer_.RowOffset(), col_offset = writer_.ColOffset();
  WriteOut(writer_.Render(screen));
  if (options_.mouse) PlacePointerAgain(row_offset, col_offset);
}

void TerminalBackend::Bell(int /*frequency_hz*/, int ticks) {
  WriteOut("\a");
  // The program expects the tone to have ended when this returns.
  const double seconds = ticks / 18.2;
  if (!(seconds > 0)) return;
  timespec left{};
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace quilto::terminal
