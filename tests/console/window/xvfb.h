#pragma once
// A virtual X server for the window tests: started on a free display number, pointed to by
// DISPLAY (with SDL told to use X11 and a silent audio driver), stopped when destroyed.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quilto::window::test {

class Xvfb {
 public:
  // Starts the server and waits until it accepts clients; `error` says why when it cannot.
  // `extra` goes on the server's command line (for example "-extension", "RENDER").
  explicit Xvfb(std::vector<std::string> extra = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool running() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  // Ends the server now, as when the user's X session ends under a running program.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace quilto::window::test
