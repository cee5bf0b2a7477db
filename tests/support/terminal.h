// A pseudo-terminal for tests of what the programs do with a terminal named as a file.
// POSIX systems only: Windows has no terminal that a program opens by a name.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace testing_support {

// The terminal's side (the name a program opens) and the side that plays its user. The terminal
// neither echoes nor changes line ends, so the user's side reads exactly what was written to it.
class Terminal {
 public:
  Terminal() {
    user_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (user_ < 0 || ::grantpt(user_) != 0 || ::unlockpt(user_) != 0) return;
    name_ = ::ptsname(user_);
    // Held open, so that what a program writes stays readable after it closes the terminal.
    terminal_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings;
    if (terminal_ < 0 || ::tcgetattr(terminal_, &settings) != 0) return;
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ready_ = ::tcsetattr(terminal_, TCSANOW, &settings) == 0;
  }
  ~Terminal() {
    if (terminal_ >= 0) ::close(terminal_);
    if (user_ >= 0) ::close(user_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool Ready() const { return ready_; }
  const std::string& Name() const { return name_; }
  // Typed by the user: a program reading the terminal gets it a line at a time.
  void Type(const std::string& keys) const {
    [[maybe_unused]] const ssize_t put = ::write(user_, keys.data(), keys.size());
  }
  // Everything written to the terminal so far. The terminal hands it to the user's side on its own
  // time; a mark written after it comes through last, so what stands before the mark is all.
  std::string Shown() const {
    static constexpr std::string_view kMark = "\x7f<end of what was shown>\x7f";
    if (::write(terminal_, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) {
      return "(the mark could not be written)";
    }
    std::string shown;
    pollfd ready = {user_, POLLIN, 0};
    while (!shown.ends_with(kMark) && ::poll(&ready, 1, 10000) == 1) {
      char chunk[4096];
      const ssize_t got = ::read(user_, chunk, sizeof chunk);
      if (got <= 0) break;
      shown.append(chunk, static_cast<size_t>(got));
    }
    if (!shown.ends_with(kMark)) return shown + "(no mark)";
    return shown.substr(0, shown.size() - kMark.size());
  }

 private:
  int user_ = -1;
  int terminal_ = -1;
  std::string name_;
  bool ready_ = false;
};

}  // namespace testing_support
#endif
