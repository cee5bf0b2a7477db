/*
 * Reads a failure plan from the environment during static initialization and then decides, call by
 * call, whether a system call of the planned kind is to fail. A caller looks at armed first, asks
 * the hook next, and makes the real call only when the answer is false, as StartThread does here.
 * The plan stays as it was read; what threads share and change is the atomic count of calls. The
 * characters for temporary names come from a separate running state.
 */
#include "common/seam_support.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <system_error>
#include <utility>

#include "common/hash_mix.h"
#include "common/system_calls.h"

namespace common::sys {

namespace fault {

namespace {

// Kept in the order of Call's enumerators, since ParsePlan casts a name's index to a Call; each is
// a literal, so data() ends in the null that the report's %s needs.
constexpr std::string_view kCallNames[kCallKinds] = {"open",  "read", "write",  "close",  "stat",
                                                     "chmod", "sync", "rename", "thread", "map"};

// The failure the test hook asks for.
struct FaultPlan {
  bool armed = false;
  Call call = kOpenCall;
  long nth = 0;
  bool lasting = false;  // every call from the n-th on fails
  int error = 0;         // kShortWrite: the write takes half of what it is given, and says so
};

// Negative, so it cannot clash with an error number from the plan, which ParseNumber takes only
// above zero.
constexpr int kShortWrite = -1;

bool ParseNumber(std::string_view& text, long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || value <= 0) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
}

// "<call>:<n>[+]:<errno>", or "write:<n>[+]:short"
bool ParsePlan(std::string_view text, FaultPlan& plan) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  int call = 0;
  while (call < kCallKinds && kCallNames[call] != text.substr(0, colon)) ++call;
  if (call == kCallKinds) return false;
  plan.call = static_cast<Call>(call);
  text.remove_prefix(colon + 1);
  if (!ParseNumber(text, plan.nth)) return false;
  plan.lasting = !text.empty() && text.front() == '+';
  if (plan.lasting) text.remove_prefix(1);
  if (text.empty() || text.front() != ':') return false;
  text.remove_prefix(1);
  if (text == "short") {
    plan.error = kShortWrite;
    return plan.call == kWriteCall;
  }
  long error = 0;
  if (!ParseNumber(text, error) || !text.empty()) return false;
  plan.error = static_cast<int>(error);
  return true;
}

FaultPlan ReadPlan() {
  FaultPlan plan;
  const char* setting = std::getenv("CPTOOLS_FAULT");
  if (setting == nullptr) return plan;
  plan.armed = ParsePlan(setting, plan);
  if (!plan.armed) {
    static constexpr char kIgnored[] = "fault: CPTOOLS_FAULT not understood, ignored\n";
    TellStandardError(kIgnored, sizeof kIgnored - 1);
  }
  return plan;
}

const FaultPlan plan = ReadPlan();
// The calls of the plan's kind so far, counted by every thread that makes one: the word stream's
// writes and the main thread's go through the hook at once.
std::atomic<long> plannedCalls{0};

}  // namespace

// Must stay below plan: within one source file, dynamic initialization runs in the order of
// definition.
const bool armed = plan.armed;
const bool shortWrites = plan.error == kShortWrite;

bool Fails(Call call, int fd, const char* path) {
  if (call != plan.call) return false;
  const long n = plannedCalls.fetch_add(1, std::memory_order_relaxed) + 1;
  // With write:3:28 the first two writes pass, the third fails with errno 28 and the fourth
  // passes; with write:3+:28 the fourth and all later ones fail too.
  if (n < plan.nth || (n > plan.nth && !plan.lasting)) return false;
  char report[512];
  const int length = path != nullptr ? std::snprintf(report, sizeof report, "fault: %s %ld %s\n",
                                                     kCallNames[call].data(), n, path)
                                     : std::snprintf(report, sizeof report, "fault: %s %ld fd %d\n",
                                                     kCallNames[call].data(), n, fd);
  TellStandardError(report, std::min(static_cast<size_t>(length), sizeof report - 1));
  errno = plan.error;
  return true;
}

bool FailsWrite(int fd, size_t& count) {
  if (!Fails(kWriteCall, fd, nullptr)) return false;
  if (!shortWrites) return true;
  // What a full disk or a signal can leave: part of the bytes written, and no error.
  count = std::max<size_t>(1, count / 2);
  // False sends the caller on to a real write of the reduced count: 5 bytes became 2, and 1 stayed
  // 1.
  return false;
}

}  // namespace fault

bool StartThread(std::thread& thread, std::function<void()> body) {
  if (fault::armed && fault::Fails(fault::kThreadCall, -1, "new")) [[unlikely]]
    return false;
  try {
    // The thread passed in must not be joinable, or this move assignment calls std::terminate.
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error& failure) {
    errno = failure.code().value();
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
  }
  return false;
}

void FillUniquePart(char* unique, unsigned long process) {
  static constexpr std::string_view kCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Seeded once, at the first call; the shift binds tighter than the xor, so the process number
  // lands in the upper half.
  static uint64_t state =
      static_cast<uint64_t>(process) << 32 ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t bits = NextSplitMix(state);
  // Takes base-62 digits, lowest first: bits of 64 would give 2, then 1, then zeros, so "CBAAAA".
  for (int i = 0; i < 6; ++i, bits /= kCharacters.size()) {
    unique[i] = kCharacters[bits % kCharacters.size()];
  }
}

}  // namespace common::sys
