// Every native method of the method table as one row, and the one way to call
// an entry point: through its exact prototype, with as many Strings as it
// takes, its answer kept whatever its type. The host's programs call the
// entry points linked into them; the Windows programs call those the DLL
// exports (tests/support/native_module.h). For every program that must cover every
// method, so that a method added to the table is covered too.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_jni.h"
#include "method_table.h"

namespace test_support {

// The five kinds of Java result a native method of qav.Native gives.
enum class ResultKind { Int, Boolean, Long, Float, String };

// What a method changes: the method table's last column.
enum class Changes { nothing, registry, files, current_directory, machine };

// One call's answer: the member of its kind holds it.
struct Answer {
  ResultKind kind = ResultKind::Int;
  jint int_value = 0;
  jboolean boolean_value = 0;
  jlong long_value = 0;
  jfloat float_value = 0;
  jstring string_value = nullptr;
};

namespace detail {

template <typename R, typename Indices>
struct PrototypeOf;
template <typename R, std::size_t... I>
struct PrototypeOf<R, std::index_sequence<I...>> {
  using type = R(JNICALL*)(JNIEnv*, jobject, decltype((void)I, jstring())...);
};

}  // namespace detail

// The prototype the JVM calls an entry point through: JNICALL, the
// environment, the class (or object) reference and N Strings.
template <typename R, int N>
using Prototype = typename detail::PrototypeOf<R, std::make_index_sequence<N>>::type;

// An entry point's address, as linked or as the DLL exports it, seen through its prototype.
template <typename R, int N>
Prototype<R, N> exact(void* address) {
  return reinterpret_cast<Prototype<R, N>>(address);
}

namespace detail {

// Which kind of answer each JNI result type is, and the member that holds it.
constexpr std::pair<ResultKind, jint Answer::*> slot_of(jint) {
  return {ResultKind::Int, &Answer::int_value};
}
constexpr std::pair<ResultKind, jboolean Answer::*> slot_of(jboolean) {
  return {ResultKind::Boolean, &Answer::boolean_value};
}
constexpr std::pair<ResultKind, jlong Answer::*> slot_of(jlong) {
  return {ResultKind::Long, &Answer::long_value};
}
constexpr std::pair<ResultKind, jfloat Answer::*> slot_of(jfloat) {
  return {ResultKind::Float, &Answer::float_value};
}
constexpr std::pair<ResultKind, jstring Answer::*> slot_of(jstring) {
  return {ResultKind::String, &Answer::string_value};
}

template <typename T>
constexpr ResultKind kind_of() {
  return slot_of(T()).first;
}

template <typename T>
Answer answer_of(T value) {
  Answer answer;
  answer.kind = slot_of(value).first;
  answer.*slot_of(value).second = value;
  return answer;
}

// The class reference passed is null: no entry point reads it.
template <typename R, std::size_t... I>
Answer invoke_with(void* address, JNIEnv* env, const std::vector<jstring>& arguments,
                   std::index_sequence<I...>) {
  return answer_of(
      exact<R, static_cast<int>(sizeof...(I))>(address)(env, nullptr, arguments[I]...));
}

template <typename R, int N>
Answer invoke(void* address, JNIEnv* env, const std::vector<jstring>& arguments) {
  return invoke_with<R>(address, env, arguments, std::make_index_sequence<N>{});
}

[[noreturn]] inline void misuse(const std::string& what) {
  std::fprintf(stderr, "entry points: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

// One row of the method table.
struct EntryPoint {
  const char* name;
  ResultKind result;
  int string_arguments;
  const char* descriptor;  // the JVM's, as "(Ljava/lang/String;)I"
  int ordinal;             // in the export table
  // The failure value as a Java literal, as shown() writes an answer; null
  // where the method has none.
  const char* failure;
  Changes changes;
  // The 32-bit stdcall name, "Java_qav_Native_chdir@12" (the 32-bit DLL
  // exports it with a leading underscore).
  const char* stdcall_name;
  Answer (*invoke)(void* address, JNIEnv* env, const std::vector<jstring>& arguments);
#ifndef _WIN32
  void* linked;  // the entry point linked into this program
#endif

  // Calls the entry point at `address`; aborts unless given exactly
  // `string_arguments` Strings.
  Answer call(void* address, JNIEnv* env, const std::vector<jstring>& arguments) const {
    if (arguments.size() != static_cast<std::size_t>(string_arguments)) {
      detail::misuse(std::string(name) + " takes " + std::to_string(string_arguments) +
                     " Strings, not " + std::to_string(arguments.size()));
    }
    if (!address) detail::misuse(std::string("no entry point for ") + name);
    return invoke(address, env, arguments);
  }
#ifndef _WIN32
  Answer call(JNIEnv* env, const std::vector<jstring>& arguments) const {
    return call(linked, env, arguments);
  }
#endif
};

// Each declared entry point has the prototype its row gives it (checked
// without taking its address, which a Windows program cannot link).
#define ZOZUDU_SAME_PROTOTYPE(name, type, nargs, descriptor, ordinal, failure, changes, stdcall) \
  static_assert(sizeof(static_cast<Prototype<type, nargs>>(&Java_qav_Native_##name)) != 0, #name);
ZOZUDU_METHODS(ZOZUDU_SAME_PROTOTYPE)
#undef ZOZUDU_SAME_PROTOTYPE

// The thirty entry points, in the table's (export) order.
inline const std::vector<EntryPoint>& methods() {
#ifndef _WIN32
#define ZOZUDU_LINKED(name, type, nargs) \
  , reinterpret_cast<void*>(static_cast<Prototype<type, nargs>>(&Java_qav_Native_##name))
#else
#define ZOZUDU_LINKED(name, type, nargs)
#endif
  static const std::vector<EntryPoint> table = {
#define ZOZUDU_ENTRY_POINT(name, type, nargs, descriptor, ordinal, failure, changes, stdcall) \
  {#name,                                                                                     \
   detail::kind_of<type>(),                                                                   \
   nargs,                                                                                     \
   descriptor,                                                                                \
   ordinal,                                                                                   \
   failure,                                                                                   \
   Changes::changes,                                                                          \
   stdcall,                                                                                   \
   &detail::invoke<type, nargs> ZOZUDU_LINKED(name, type, nargs)},
      ZOZUDU_METHODS(ZOZUDU_ENTRY_POINT)
#undef ZOZUDU_ENTRY_POINT
  };
#undef ZOZUDU_LINKED
  return table;
}

// The row of the method of this name; null when the table has none.
inline const EntryPoint* find_method(const std::string& name) {
  for (const auto& method : methods()) {
    if (name == method.name) return &method;
  }
  return nullptr;
}

// The places that bridge/arguments.tsv's values name, as the caller's
// machine has them: the Windows folder, its drive's root, a folder the
// caller may write in.
struct Places {
  std::string windows;
  std::string root;
  std::string temp;
};

// One String argument of a method, by its name in the method table.
struct NamedArgument {
  std::string name;
  std::string value;
};

// The arguments with which the method succeeds (bridge/arguments.tsv), in
// the order it takes them, with their places filled in.
inline std::vector<NamedArgument> succeeding_arguments(const EntryPoint& method,
                                                       const Places& places) {
  struct Row {
    const char* method;
    const char* name;
    const char* value;
  };
  static const Row rows[] = {
#define ZOZUDU_ARGUMENT_ROW(method, name, value) {#method, name, value},
      ZOZUDU_SUCCEEDING_ARGUMENTS(ZOZUDU_ARGUMENT_ROW)
#undef ZOZUDU_ARGUMENT_ROW
  };
  const std::pair<const char*, const std::string*> fills[] = {
      {"{windows}", &places.windows}, {"{root}", &places.root}, {"{temp}", &places.temp}};
  std::vector<NamedArgument> found;
  for (const Row& row : rows) {
    if (std::string(row.method) != method.name) continue;
    std::string value = row.value;
    for (const auto& [place, text] : fills) {
      for (auto at = value.find(place); at != std::string::npos; at = value.find(place, at)) {
        value.replace(at, std::string(place).size(), *text);
        at += text->size();
      }
    }
    found.push_back({row.name, value});
  }
  return found;
}

// The answer as a test (and the method table's failure column) writes it:
// -1, 0, false, true, null, "text".
inline std::string shown(const Answer& answer, const test_support::FakeJni& java) {
  switch (answer.kind) {
    case ResultKind::Int: return std::to_string(answer.int_value);
    case ResultKind::Boolean:
      return answer.boolean_value == 1   ? "true"
             : answer.boolean_value == 0 ? "false"
                                         : "bad boolean " + std::to_string(answer.boolean_value);
    case ResultKind::Long: return std::to_string(answer.long_value);
    case ResultKind::Float: {
      std::ostringstream text;  // 2000, not 2000.000000
      text << answer.float_value;
      return text.str();
    }
    case ResultKind::String:
      return answer.string_value ? "\"" + java.utf8(answer.string_value) + "\"" : "null";
  }
  return "?";
}

}  // namespace test_support
