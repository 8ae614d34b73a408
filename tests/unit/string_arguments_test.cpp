// Every String argument of every method, driven by the method table so that
// a method added to it cannot be left out.
// - A null argument gives the method's failure value, and no platform call
//   is made.
// - A borrow the JVM refuses (OutOfMemoryError is then pending) ends the
//   call at that point: on the JNI side only the releases of what was
//   already borrowed follow, in the method's usual order; on the platform
//   side only closes of what is already open; a String result is null, any
//   other result the failure value.
#include <algorithm>
#include <cstddef>
#include <map>

#include "module_test.h"
#include "registry/the_reg_key.h"
#include "tests/support/entry_points.h"
#include "tests/support/leftovers.h"
#include "tests/support/simulated_places.h"

namespace {

using test_support::EntryPoint;
using test_support::ResultKind;

const char* const key_path = "Software\\zozudu\\Test";
const char* const leaf_path = "Software\\zozudu\\Test\\Leaf";

// The arguments with which each method succeeds on the staged machine
// (bridge/arguments.tsv). A null argument gives the method's failure value
// (the method table's failure column); a refused one gives the same, except
// that a String result is null.
std::vector<test_support::NamedArgument> arguments_of(const EntryPoint& method) {
  return test_support::succeeding_arguments(method, test_support::simulated_places());
}

enum class Spoil { none, null, refused };

// What one call did.
struct Outcome {
  std::string answer;  // as test_support::shown writes it
  std::vector<std::string> trace;
  std::vector<std::string> faults;
  int outstanding = 0;
  bool exception_pending = false;
  std::vector<sim::Call> calls;
  std::size_t calls_at_refusal = 0;
};

bool starts_with(const std::string& line, const std::string& prefix) {
  return line.rfind(prefix, 0) == 0;
}

// The labels borrowed in a trace, and its releases.
std::vector<std::string> borrowed(const std::vector<std::string>& trace) {
  std::vector<std::string> labels;
  for (const auto& line : trace) {
    if (starts_with(line, "borrow ")) labels.push_back(line.substr(7));
    if (starts_with(line, "borrow-chars ")) labels.push_back(line.substr(13));
  }
  return labels;
}
bool is_release(const std::string& line) { return starts_with(line, "release"); }
std::string label_released(const std::string& line) { return line.substr(line.find(' ') + 1); }

class StringArguments : public ModuleTest {
 protected:
  static void stage() {
    sim::reset();
    sim::Registry& registry = sim::machine().registry;
    registry.set_text(HKEY_CURRENT_USER, key_path, "v", "x");
    registry.ensure_key(HKEY_CURRENT_USER, leaf_path);
  }

  // One call on a freshly staged machine and in a JNI environment of its
  // own, with the argument at `position` null or refused.
  static Outcome call_once(const EntryPoint& method, std::size_t position, Spoil spoil) {
    stage();
    test_support::FakeJni java;
    std::vector<jstring> arguments;
    for (const auto& a : arguments_of(method)) arguments.push_back(java.make_utf8(a.value, a.name));
    Outcome run;
    if (spoil == Spoil::null) arguments[position] = nullptr;
    if (spoil == Spoil::refused) {
      java.refuse_borrow(arguments[position]);
      java.on_refusal([&run] { run.calls_at_refusal = sim::machine().calls.size(); });
    }
    run.answer = test_support::shown(method.call(java.jni(), arguments), java);
    run.trace = java.trace();
    run.faults = java.faults();
    run.outstanding = java.outstanding();
    run.exception_pending = java.exception_pending();
    run.calls = sim::machine().calls;
    return run;
  }

  // Nothing left open, whatever the call's outcome.
  static void expect_at_rest() {
    EXPECT_EQ(theRegKey.m_hKey, nullptr) << "theRegKey holds no key between calls";
    EXPECT_EQ(sim::machine().registry.open_handles(), 0) << "a registry key was left open";
    EXPECT_EQ(sim::machine().find_handles_open, 0) << "a find handle was left open";
    EXPECT_EQ(sim::machine().shell_links.live_objects, 0) << "a shell link was left alive";
  }

  // A failed call changed nothing on the staged machine.
  static void expect_untouched() {
    sim::Machine& m = sim::machine();
    const sim::RegistryValue* value = m.registry.find_value(HKEY_CURRENT_USER, key_path, "v");
    ASSERT_NE(value, nullptr) << "the value was deleted";
    EXPECT_EQ(value->data, (std::vector<BYTE>{'x', 0})) << "the value was written";
    EXPECT_NE(m.registry.find_key(HKEY_CURRENT_USER, leaf_path), nullptr) << "the key was deleted";
    EXPECT_EQ(m.files.current_directory(), "C:\\");
    EXPECT_TRUE(m.shell_links.saved.empty());
    EXPECT_TRUE(m.launches.accepted.empty());
  }

  // Each method of the table that takes Strings, with the names of its arguments.
  template <typename Check>
  static void for_each_string_method(Check check) {
    for (const EntryPoint& method : test_support::methods()) {
      if (method.string_arguments == 0) continue;
      ASSERT_NE(method.failure, nullptr) << method.name << " has no failure value in the table";
      SCOPED_TRACE(method.name);
      std::vector<std::string> names;
      for (const auto& a : arguments_of(method)) names.push_back(a.name);
      check(method, names);
    }
  }
};

TEST_F(StringArguments, WithEveryArgumentGivenEachMethodSucceeds) {
  for_each_string_method([](const EntryPoint& method, const std::vector<std::string>& names) {
    const Outcome run = StringArguments::call_once(method, 0, Spoil::none);
    EXPECT_NE(run.answer, method.failure);
    EXPECT_NE(run.answer, "null");
    EXPECT_EQ(run.faults, std::vector<std::string>{});
    EXPECT_EQ(run.outstanding, 0);
    EXPECT_FALSE(run.exception_pending);
    std::vector<std::string> labels = names;
    std::vector<std::string> seen = borrowed(run.trace);
    std::sort(labels.begin(), labels.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, labels) << "each argument is borrowed once, so refusing it is a real case";
    expect_at_rest();
  });
}

TEST_F(StringArguments, ANullArgumentGivesTheFailureValueWithoutAPlatformCall) {
  for_each_string_method([](const EntryPoint& method, const std::vector<std::string>& names) {
    for (std::size_t position = 0; position < names.size(); ++position) {
      SCOPED_TRACE("null " + names[position]);
      const Outcome run = StringArguments::call_once(method, position, Spoil::null);
      EXPECT_EQ(run.answer, method.failure);
      EXPECT_TRUE(run.calls.empty()) << run.calls.front().line;
      EXPECT_EQ(run.faults, std::vector<std::string>{});
      EXPECT_EQ(run.outstanding, 0);
      EXPECT_FALSE(run.exception_pending);
      expect_at_rest();
      expect_untouched();
    }
  });
}

TEST_F(StringArguments, ARefusedBorrowEndsTheCallWithOnlyReleasesAndCloses) {
  for_each_string_method([](const EntryPoint& method, const std::vector<std::string>& names) {
    const Outcome normal = StringArguments::call_once(method, 0, Spoil::none);
    for (std::size_t position = 0; position < names.size(); ++position) {
      const std::string label = names[position];
      SCOPED_TRACE("refused " + label);
      const Outcome run = StringArguments::call_once(method, position, Spoil::refused);

      EXPECT_EQ(run.answer, method.result == ResultKind::String ? "null" : method.failure);
      EXPECT_TRUE(run.exception_pending);
      EXPECT_EQ(run.faults, std::vector<std::string>{}) << "a JNI call other than a release";
      EXPECT_EQ(run.outstanding, 0);

      // JNI: after the refusal, releases only, in the order the method
      // releases those texts when nothing is refused.
      const auto refusal = std::find(run.trace.begin(), run.trace.end(), "refused " + label);
      ASSERT_NE(refusal, run.trace.end());
      const std::vector<std::string> after(refusal + 1, run.trace.end());
      for (const auto& line : after) EXPECT_TRUE(is_release(line)) << line;
      const std::vector<std::string> held = borrowed(run.trace);
      std::vector<std::string> usual_order;
      for (const auto& line : normal.trace) {
        if (is_release(line) &&
            std::find(held.begin(), held.end(), label_released(line)) != held.end()) {
          usual_order.push_back(line);
        }
      }
      EXPECT_EQ(after, usual_order);

      // Platform: the method's usual course up to the refusal, then closes only.
      ASSERT_LE(run.calls_at_refusal, run.calls.size());
      ASSERT_LE(run.calls_at_refusal, normal.calls.size());
      const auto refusal_at = static_cast<std::ptrdiff_t>(run.calls_at_refusal);
      const auto until = [&](const std::vector<sim::Call>& calls) {
        std::vector<std::string> lines;
        for (auto call = calls.begin(); call != calls.begin() + refusal_at; ++call) {
          lines.push_back(call->line);
        }
        return lines;
      };
      EXPECT_EQ(until(run.calls), until(normal.calls));
      for (auto call = run.calls.begin() + refusal_at; call != run.calls.end(); ++call) {
        EXPECT_TRUE(test_support::gives_back(call->op)) << call->line;
      }
      expect_at_rest();
      expect_untouched();
    }
  });
}

}  // namespace
