// The fault sweep: every method, on a machine staged so that it succeeds, is
// run once to read which platform operations it calls; then again from the
// same staged state once for each logged occurrence of each operation with
// exactly that occurrence failing, and once for each String borrow the JVM
// refuses. Every run must answer the method's failure value, as the method
// table's failure column gives it (or the outcome documented below), give
// back every borrow, leave nothing open, leave theRegKey empty and leave the
// process's current directory and locale as they were (unless the table
// says the method changes the current directory). The methods and the
// arguments they succeed with come from the generated method table, so a
// new method cannot be left out; the steps come from the call log, so a new
// platform call cannot either.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_jni.h"
#include "platform/processor_key.h"
#include "platform/sim/machine.h"
#include "sysinfo/cpu_clock.h"
#include "tests/support/entry_points.h"
#include "tests/support/leftovers.h"
#include "tests/support/simulated_places.h"
#include "simulated_machine_test.h"

namespace {

using sim::Op;

using test_support::EntryPoint;

bool gives_string(const EntryPoint& method) {
  return method.result == test_support::ResultKind::String;
}

// getCPUSpeed as the ARM64 DLL answers it, which the host's entry point
// (built for x86) does not reach: two rows of its own, each staged apart.
// Each is getCPUSpeed's row of the table, its failure value included, with
// an entry point of the same prototype that reads the rated clock.
jfloat JNICALL rated_getCPUSpeed(JNIEnv*, jobject) { return sysinfo::rated_cpu_speed(); }
constexpr const char* arm64_speed = "getCPUSpeed on ARM64";
constexpr const char* arm64_speed_unrated = "getCPUSpeed on ARM64, no ~MHz";

EntryPoint rated_clock_row(const char* name) {
  EntryPoint row = *test_support::find_method("getCPUSpeed");
  row.name = name;
  row.linked = reinterpret_cast<void*>(&rated_getCPUSpeed);
  return row;
}

// The methods of the table, then the ARM64 clock's rows.
const std::vector<EntryPoint>& swept_methods() {
  static const std::vector<EntryPoint> methods = [] {
    std::vector<EntryPoint> table(test_support::methods().begin(), test_support::methods().end());
    table.push_back(rated_clock_row(arm64_speed));
    table.push_back(rated_clock_row(arm64_speed_unrated));
    return table;
  }();
  return methods;
}

// ---- What each method needs to succeed ------------------------------------

// The machine each method succeeds on with its arguments from
// bridge/arguments.tsv, staged before every run.
constexpr const char* test_key = "Software\\zozudu\\Test";

// getLogicalDriveStrings keeps its pass across calls: finishing the pass
// under way gives every run the same starting point.
void finish_drive_pass() {
  test_support::FakeJni java;
  for (int i = 0; i < 40; ++i) {
    jstring entry = Java_qav_Native_getLogicalDriveStrings(java.jni(), nullptr);
    if (java.is_null(entry) || java.utf8(entry).empty()) return;
  }
}

struct Plan {
  std::function<void(sim::Machine&)> stage = [](sim::Machine&) {};
  bool switches_locale = false;  // its purpose (getStartupDir)
};

const std::map<std::string, Plan>& plans() {
  static const std::map<std::string, Plan> table = {
      {"chdir", {}},
      {"createSC", {}},
      {"delReg",
       {[](sim::Machine& m) { m.registry.set_text(HKEY_CURRENT_USER, test_key, "v", "x"); }}},
      {"delRegKey", {[](sim::Machine& m) {
         m.registry.ensure_key(HKEY_CURRENT_USER, std::string(test_key) + "\\Leaf");
       }}},
      {"desWin", {}},  // calls nothing
      {"getCurrentDir", {}},
      {"getRegString", {}},
      {"getShortPathName", {}},
      {"getStartupDir", {{}, true}},
      {"getSystemDirectory", {}},
      {"getWindowsDirectory", {}},
      {"reboot", {[](sim::Machine& m) { m.restarts.answer = TRUE; }}},
      {"setReg", {}},
      {"setRegDWord", {}},
      {"shellExecute", {}},
      {"getComputerName", {}},
      {"getRAM", {}},
      {"getScreenX", {}},
      {"getScreenY", {}},
      {"getColorBits", {}},
      {"getMaxScreenWidth", {}},
      {"getMaxScreenHeight", {}},
      // A time stamp that does not start at 0, so that a bogus 0 reads as a
      // counter gone backwards.
      {"getCPUSpeed", {[](sim::Machine& m) { m.clock.time_stamp = 5000000000ull; }}},
      // The power manager rates the processor as the registry does, so that
      // falling back to it shows as the same answer.
      {arm64_speed, {[](sim::Machine& m) { m.processors.max_mhz = 2400; }}},
      {arm64_speed_unrated, {[](sim::Machine& m) {
         m.registry.find_key(HKEY_LOCAL_MACHINE, platform::processor_key)->values.erase("~MHz");
       }}},
      {"getCPUVendor", {}},
      {"getLogicalDrives", {}},
      {"getLogicalDriveStrings", {[](sim::Machine&) { finish_drive_pass(); }}},
      {"getDriveType", {}},
      {"isHD", {}},
      {"getDiskFreeSpace", {}},
      // One drive only, so that every step of the scan decides the answer.
      {"getFirstBootableDrive", {[](sim::Machine& m) {
         m.drives.erase('A');
         m.drives.erase('D');
         m.files.add_file("C:\\MSDOS.SYS", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
         m.files.set_current_directory("C:\\TEMP");
       }}},
  };
  return table;
}

// ---- The outcomes documented where a failing step gives another answer ----

// The failure value; the clean run's answer; an answer of its own; anything.
enum class Outcome { failure, unchanged, answers, any };

// One step of a run: a platform operation's occurrence, or the n-th String
// borrow (refused by the JVM), or the result's new String (refused).
struct Step {
  enum Kind { operation, borrow, new_string } kind = operation;
  Op op = Op::malloc;
  int occurrence = 0;  // from 0; for borrows from 1, as the fake JNI counts
  std::string text() const {
    if (kind == borrow) return "JNI borrow #" + std::to_string(occurrence);
    if (kind == new_string) return "JNI new string";
    return std::string(sim::op_name(op)) + "#" + std::to_string(occurrence);
  }
};

struct Documented {
  const char* method;  // "" for every method
  Step::Kind kind;
  Op op;
  int occurrence;  // -1 for every occurrence
  Outcome outcome;
  const char* why;
  const char* answer = nullptr;  // for Outcome::answers, as shown() writes it
};

constexpr int every = -1;

// First match wins; a step that matches nothing must give the failure value.
const Documented documented[] = {
    {"", Step::operation, Op::free, every, Outcome::unchanged,
     "free has no failure to report; the block it keeps is no longer the caller's"},
    {"createSC", Step::operation, Op::CoInitialize, every, Outcome::unchanged,
     "a thread in another apartment is refused, and the shell link works there too"},
    {"createSC", Step::operation, Op::IShellLinkA_SetPath, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_SetDescription, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_SetWorkingDirectory, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_SetArguments, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_SetShowCmd, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_SetIconLocation, every, Outcome::unchanged,
     "the setters' answers are not examined"},
    {"createSC", Step::operation, Op::IShellLinkA_Release, every, Outcome::unchanged,
     "Release has no failure; the file is saved before it"},
    {"createSC", Step::operation, Op::IPersistFile_Release, every, Outcome::unchanged,
     "Release has no failure; the file is saved before it"},
    {"createSC", Step::operation, Op::wctomb, every, Outcome::any,
     "a unit the locale refuses is left out of the link path; the shorter path may still be saved"},
    {"getRegString", Step::operation, Op::RegCloseKey, every, Outcome::unchanged,
     "the value was read before the close"},
    {"getCPUVendor", Step::operation, Op::RegCloseKey, every, Outcome::unchanged,
     "the value was read before the close"},
    {"getStartupDir", Step::operation, Op::RegCloseKey, every, Outcome::unchanged,
     "the value was read before the close"},
    {"getStartupDir", Step::operation, Op::setlocale, every, Outcome::unchanged,
     "the folder is read in the locale in force, and its ASCII text reads the same in both"},
    {"getRAM", Step::operation, Op::GlobalMemoryStatus, every, Outcome::answers,
     "GlobalMemoryStatus reports no failure: the record it leaves zeroed reads as 0 bytes", "0"},
    {"getColorBits", Step::operation, Op::ReleaseDC, every, Outcome::unchanged,
     "the colour depth was read before the release"},
    {"getMaxScreenWidth", Step::operation, Op::EnumDisplaySettingsA, 0, Outcome::failure, ""},
    {"getMaxScreenWidth", Step::operation, Op::EnumDisplaySettingsA, every, Outcome::any,
     "the list ends at the first refusal: the last mode before it is answered"},
    {"getMaxScreenHeight", Step::operation, Op::EnumDisplaySettingsA, 0, Outcome::failure, ""},
    {"getMaxScreenHeight", Step::operation, Op::EnumDisplaySettingsA, every, Outcome::any,
     "the list ends at the first refusal: the last mode before it is answered"},
    {"getCPUSpeed", Step::operation, Op::QueryPerformanceCounter, every, Outcome::unchanged,
     "a failed read repeats the last reading, and the wait goes on"},
    {"getCPUSpeed", Step::operation, Op::read_time_stamp_counter, 0, Outcome::any,
     "a bogus first stamp cannot be told from a real one"},
    {arm64_speed, Step::operation, Op::RegOpenKeyExA, every, Outcome::unchanged,
     "the power manager's rating answers instead"},
    {arm64_speed, Step::operation, Op::RegQueryValueExA, every, Outcome::unchanged,
     "the power manager's rating answers instead"},
    {arm64_speed, Step::operation, Op::RegCloseKey, every, Outcome::unchanged,
     "the value was read before the close"},
    {arm64_speed_unrated, Step::operation, Op::RegOpenKeyExA, every, Outcome::unchanged,
     "the registry had no rating to give"},
    {arm64_speed_unrated, Step::operation, Op::RegQueryValueExA, every, Outcome::unchanged,
     "the registry had no rating to give"},
    {arm64_speed_unrated, Step::operation, Op::RegCloseKey, every, Outcome::unchanged,
     "the registry had no rating to give"},
    {"getDriveType", Step::operation, Op::GetDriveTypeA, every, Outcome::answers,
     "a failing GetDriveTypeA answers DRIVE_UNKNOWN, whose label this is", "\"Unknown\""},
    {"setRegDWord", Step::operation, Op::strtoul, every, Outcome::unchanged,
     "text the runtime reads no digits from is the number 0, and 0 is written"},
    {"getFirstBootableDrive", Step::operation, Op::FindClose, every, Outcome::unchanged,
     "the entry was found before the close"},
};

bool matches(const char* method, Step::Kind kind, Op op, int occurrence, const std::string& name,
             const Step& step) {
  if (*method && name != method) return false;
  if (kind != step.kind) return false;
  if (kind == Step::operation && op != step.op) return false;
  return occurrence == every || occurrence == step.occurrence;
}

const Documented* documented_for(const std::string& method, const Step& step) {
  for (const auto& d : documented) {
    if (matches(d.method, d.kind, d.op, d.occurrence, method, step)) return &d;
  }
  return nullptr;
}

// ---- One run ---------------------------------------------------------------

struct Observed {
  std::string result;
  std::vector<sim::Call> calls;
  std::map<Op, std::uint64_t> counted;
  int borrows = 0;
  bool made_string = false;
  std::vector<std::string> violations;
};

Observed run_once(const EntryPoint& method, const Plan& plan, const std::optional<Step>& failing) {
  sim::reset();
  if (plan.stage) plan.stage(sim::machine());
  sim::machine().calls.clear();
  sim::machine().counted_calls.clear();
  const sim::Holdings before = sim::holdings();

  Observed r;
  test_support::FakeJni java;
  std::vector<jstring> args;
  for (const auto& argument :
       test_support::succeeding_arguments(method, test_support::simulated_places())) {
    args.push_back(java.make_utf8(argument.value, argument.name));
  }

  // The JNI event count at each platform call, to tell what came after a refusal.
  std::vector<std::pair<Op, std::size_t>> stamped;
  sim::machine().call_observer = [&](const sim::Call& call) {
    stamped.emplace_back(call.op, java.events().size());
  };
  if (failing) {
    if (failing->kind == Step::operation) {
      sim::fail(failing->op, sim::FailMode::once, 0, failing->occurrence);
    } else if (failing->kind == Step::borrow) {
      java.refuse_nth_borrow(failing->occurrence);
    } else {
      java.refuse_new_strings(true);
    }
  }
  r.result = test_support::shown(method.call(java.jni(), args), java);
  sim::machine().call_observer = nullptr;
  r.calls = sim::machine().calls;
  r.counted = sim::machine().counted_calls;

  const auto& events = java.events();
  std::size_t refused = events.size();
  for (std::size_t i = 0; i < events.size(); ++i) {
    auto kind = events[i].kind;
    if (kind == test_support::FakeJni::Kind::BorrowUTF ||
        kind == test_support::FakeJni::Kind::BorrowChars ||
        (kind == test_support::FakeJni::Kind::Refused && events[i].label != "new-utf" &&
         events[i].label != "new-string")) {
      ++r.borrows;
    }
    if (kind == test_support::FakeJni::Kind::NewUTF ||
        kind == test_support::FakeJni::Kind::NewString) {
      r.made_string = true;
    }
    if (kind == test_support::FakeJni::Kind::Refused && refused == events.size()) refused = i;
  }

  auto& v = r.violations;
  for (std::size_t i = refused + 1; i < events.size(); ++i) {
    auto kind = events[i].kind;
    if (kind != test_support::FakeJni::Kind::ReleaseUTF &&
        kind != test_support::FakeJni::Kind::ReleaseChars) {
      v.push_back("a JNI call other than a release after the refusal: " + java.trace()[i]);
    }
  }
  for (const auto& [op, at] : stamped) {
    if (at > refused && !test_support::gives_back(op)) {
      v.push_back(std::string("platform call after the refusal: ") + sim::op_name(op));
    }
  }

  bool purposeful_move =
      method.changes == test_support::Changes::current_directory && r.result != method.failure;
  for (auto& line :
       test_support::leftovers(java, before, {purposeful_move, plan.switches_locale})) {
    v.push_back(std::move(line));
  }
  return r;
}

// The steps to fail, in the order the clean run took them: each logged
// occurrence; for an operation counted instead of logged, its first, second
// and last occurrence; each borrow; and the result's new String.
std::vector<Step> steps_of(const Observed& clean, const EntryPoint& method) {
  std::vector<Step> steps;
  std::map<Op, int> seen;
  for (const auto& call : clean.calls) {
    steps.push_back({Step::operation, call.op, seen[call.op]++});
  }
  for (const auto& [op, count] : clean.counted) {
    std::set<int> picks = {0, 1, static_cast<int>(count) - 1};
    for (int pick : picks) {
      if (pick >= 0 && pick < static_cast<int>(count)) steps.push_back({Step::operation, op, pick});
    }
  }
  for (int n = 1; n <= clean.borrows; ++n) steps.push_back({Step::borrow, Op::malloc, n});
  if (gives_string(method) && clean.made_string) steps.push_back({Step::new_string});
  return steps;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

class FaultSweep : public SimulatedMachineTest {
 protected:
  void TearDown() override {
    finish_drive_pass();
    SimulatedMachineTest::TearDown();
  }
};

TEST_F(FaultSweep, EveryMethodAnswersItsFailureForEachFailingStepAndLeavesNothingBehind) {
  std::set<Op> operations;
  int method_operation_pairs = 0;
  int runs = 0;
  std::cout << "fault sweep: method | failing step | result | expected\n";

  for (const EntryPoint& method : swept_methods()) {
    auto plan_it = plans().find(method.name);
    if (plan_it == plans().end()) {
      ADD_FAILURE() << method.name << ": no staging plan; add one to the sweep's table";
      continue;
    }
    const Plan& plan = plan_it->second;

    Observed clean = run_once(method, plan, std::nullopt);
    std::cout << "  " << method.name << " | none | " << clean.result << " | success\n";
    EXPECT_TRUE(clean.violations.empty()) << method.name << " clean: " << joined(clean.violations);
    const std::vector<Step> steps = steps_of(clean, method);
    if (!method.failure) {
      // Nothing to judge a failing step by: such a method must have none.
      EXPECT_TRUE(steps.empty()) << method.name
                                 << " has no failure value in the method table, yet steps that "
                                    "can fail";
      continue;
    }
    if (!clean.calls.empty() || !clean.counted.empty()) {
      EXPECT_NE(clean.result, method.failure)
          << method.name << ": the staging must make it succeed";
    }

    std::set<Op> used;
    for (const auto& call : clean.calls) used.insert(call.op);
    for (const auto& counted : clean.counted) used.insert(counted.first);
    method_operation_pairs += static_cast<int>(used.size());

    for (const Step& step : steps) {
      if (step.kind == Step::operation) operations.insert(step.op);
      ++runs;
      Observed faulty = run_once(method, plan, step);

      const Documented* doc = documented_for(method.name, step);
      Outcome outcome = doc ? doc->outcome : Outcome::failure;
      // A refused borrow or result leaves an exception pending: no String can be made.
      std::string failure =
          step.kind != Step::operation && gives_string(method) ? "null" : method.failure;
      std::string expected = outcome == Outcome::failure     ? failure
                             : outcome == Outcome::unchanged ? clean.result
                             : outcome == Outcome::answers   ? doc->answer
                                                             : "any";
      std::vector<std::string> problems = faulty.violations;
      if (outcome != Outcome::any && faulty.result != expected) {
        problems.insert(problems.begin(), "answered " + faulty.result + ", not " + expected);
      }

      std::cout << "  " << method.name << " | " << step.text() << " | " << faulty.result << " | "
                << expected;
      if (doc && *doc->why) std::cout << " (" << doc->why << ")";
      if (!problems.empty()) {
        std::cout << " | FAILED: " << joined(problems);
        ADD_FAILURE() << method.name << " with " << step.text() << " failing: " << joined(problems);
      }
      std::cout << "\n";
    }
  }

  std::string unreached;
  for (int i = 0; i < sim::operation_count; ++i) {
    if (!operations.count(static_cast<Op>(i))) {
      unreached += std::string(unreached.empty() ? "" : ", ") + sim::op_name(static_cast<Op>(i));
    }
  }
  std::cout << "fault sweep size: " << test_support::methods().size() << " methods, "
            << method_operation_pairs << " (method, operation) pairs over " << operations.size()
            << " of the seam's " << sim::operation_count << " operations, " << runs
            << " failing runs\n"
            << "operations no method reaches: " << unreached << "\n";
  RecordProperty("methods", static_cast<int>(test_support::methods().size()));
  RecordProperty("method_operation_pairs", method_operation_pairs);
  RecordProperty("failing_runs", runs);
}

}  // namespace
