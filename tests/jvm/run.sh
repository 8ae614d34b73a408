#!/usr/bin/env bash
# run.sh BUILD_DIR static|instance|loader|loader-attack|native-access
# static, instance: compiles qav.Native in that form and runs the JVM tests
# against the host library on java.library.path under -Xcheck:jni; any JNI
# warning fails the run.
# loader: builds a jar as the release does, carrying the host library under
# the host's resource folder, and runs the loader tests, which start JVMs
# of their own with it, the loader's Windows choices with the JVM's facts
# passed in, and java -jar's report's choices from the jar's tables.
# loader-attack: the same jar, attacked by another local user: makes a victim
# and an attacker user (root only; skipped elsewhere), runs the victims' JVMs
# as the one, the attacker's preparations and races as the other, and removes
# both users at the end, whatever happens. Needs gcc.
# native-access (JDK 22 and later): JEP 472's warning on loading a library is
# absent for java -jar (the manifest enables native access), for the class
# path with --enable-native-access=ALL-UNNAMED and for a named module that
# requires qav with --enable-native-access=qav, and present without them.
# The work folder is BUILD_DIR/jvm-FORM, or BUILD_DIR/jvm-$ZOZUDU_JDK_TAG-FORM.
# The JDK is $JAVA_HOME's, else the PATH's; JUnit's console launcher is
# $ZOZUDU_JUNIT, else found in /usr/share/java.
set -euo pipefail
build=$(cd "$1" && pwd)
form=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/jdk.sh"
java=$(jdk_tool java)
javac=$(jdk_tool javac)
"$java" -version 2>&1 | head -n1  # which JDK this tier is
junit=${ZOZUDU_JUNIT:-$(ls /usr/share/java/junit-platform-console-standalone*.jar 2>/dev/null | head -n1)}
[ -f "$junit" ] || { echo "run.sh: no junit-platform-console-standalone jar (apt-get install junit5)" >&2; exit 1; }
work="$build/jvm-${ZOZUDU_JDK_TAG:+$ZOZUDU_JDK_TAG-}$form"
rm -rf "$work"
mkdir -p "$work/src/qav" "$work/classes"

run_junit() {  # CLASS_PATH TEST_CLASS[,TEST_CLASS...] [JVM OPTIONS...]
  local class_path=$1 log="$work/output.txt" status selectors=() test_class
  for test_class in ${2//,/ }; do selectors+=(--select-class "$test_class"); done
  shift 2
  set +e
  "$java" -Xcheck:jni "$@" -jar "$junit" --class-path "$class_path" "${selectors[@]}" \
    --disable-banner --details=summary >"$log" 2>&1
  status=$?
  set -e
  cat "$log"
  if grep -E 'WARNING in native method|FATAL ERROR in native method' "$log" >/dev/null; then
    echo "run.sh: the JVM reported JNI misuse" >&2
    return 1
  fi
  return $status
}

case $(uname -m) in
  x86_64) arch=x86-64 ;;
  i?86) arch=x86 ;;
  *) arch=$(uname -m) ;;
esac
folder="linux-$arch"

if [ "$form" = native-access ]; then
  "$root/scripts/make-jar.sh" "$work/zozudu-test.jar" "$folder=$build/libzozudu.so"
  "$javac" -d "$work/app" --module-path "$work/zozudu-test.jar" \
    "$here/native-access/module-info.java" "$here/native-access/app/UsesQav.java"
  failures=0
  # expect: silent or warns; then the java command's arguments.
  check() {
    local what=$1 expect=$2 log="$work/$1.txt" status=0 got=silent
    shift 2
    "$java" -Dzozudu.cache.dir="$work/cache" "$@" >"$log" 2>&1 || status=$?
    grep -q 'restricted method' "$log" && got=warns
    if [ $status -ne 0 ] || ! grep -q 'ZOZUDU-SIM' "$log" || [ $got != "$expect" ]; then
      echo "FAILED $what: $got (expected $expect), exit code $status:"
      cat "$log"
      failures=$((failures + 1))
    else
      echo "ok $what: $got"
    fi
  }
  check "java -jar" silent -jar "$work/zozudu-test.jar"
  check "class path" warns -cp "$work/zozudu-test.jar" qav.Main
  check "class path, --enable-native-access=ALL-UNNAMED" silent \
    --enable-native-access=ALL-UNNAMED -cp "$work/zozudu-test.jar" qav.Main
  check "module path" warns --module-path "$work/zozudu-test.jar:$work/app" -m app/app.UsesQav
  check "module path, --enable-native-access=qav" silent --enable-native-access=qav \
    --module-path "$work/zozudu-test.jar:$work/app" -m app/app.UsesQav
  exit $((failures > 0))
fi

if [ "$form" = loader ] || [ "$form" = loader-attack ]; then
  "$root/scripts/make-jar.sh" "$work/zozudu-test.jar" "$folder=$build/libzozudu.so"
  "$javac" -d "$work/driver" -cp "$work/zozudu-test.jar" "$here/loader/qav/LoaderDriver.java" \
    "$here/loader/qav/Sha256.java"
fi

if [ "$form" = loader-attack ]; then
  remove_test_users() {  # the users the test made, should its JVM not have removed them
    local user
    [ -f "$work/users.txt" ] || return 0
    while IFS= read -r user; do
      if id -u "$user" >/dev/null 2>&1; then
        echo "run.sh: removing the test user $user"
        userdel -r -f "$user" >/dev/null 2>&1 || echo "run.sh: could not remove the user $user" >&2
      fi
    done < "$work/users.txt"
  }
  trap remove_test_users EXIT
  gcc -O2 -Wall -Wextra -Werror -o "$work/exchange" "$here/loader/exchange.c"
  "$javac" -d "$work/classes" -cp "$work/driver:$junit" "$here/loader/qav/LoaderAttackTest.java" \
    "$here/loader/qav/AttackStage.java" "$here/loader/qav/Victims.java"
  run_junit "$work/classes:$work/driver" qav.LoaderAttackTest \
    -Dzozudu.test.jar="$work/zozudu-test.jar" -Dzozudu.test.driver="$work/driver" \
    -Dzozudu.test.library="$build/libzozudu.so" -Dzozudu.test.resource="$folder/libzozudu.so" \
    -Dzozudu.test.work="$work" -Dzozudu.test.exchange="$work/exchange"
  exit
fi

if [ "$form" = loader ]; then
  "$root/scripts/make-jar.sh" "$work/zozudu-classes.jar"
  "$javac" -d "$work/classes" -cp "$work/zozudu-test.jar:$work/driver:$junit" \
    "$here/loader/qav/NativeLoaderTest.java" "$here/loader/qav/LoaderSeamsTest.java" \
    "$here/loader/qav/WindowsSeamsTest.java" "$here/loader/qav/MainTest.java"
  run_junit "$work/classes:$work/zozudu-test.jar:$work/driver" \
    qav.NativeLoaderTest,qav.LoaderSeamsTest,qav.WindowsSeamsTest,qav.MainTest \
    -Dzozudu.test.jar="$work/zozudu-test.jar" -Dzozudu.test.classesOnlyJar="$work/zozudu-classes.jar" \
    -Dzozudu.test.driver="$work/driver" -Dzozudu.test.library="$build/libzozudu.so" \
    -Dzozudu.test.resource="$folder/libzozudu.so" -Dzozudu.test.windowsDlls="$root/scripts/windows-dlls.tsv"
  exit
fi

if [ "$form" = instance ]; then
  sed 's/public static native /public native /' "$root/java/qav/Native.java" > "$work/src/qav/Native.java"
  grep -q 'public native ' "$work/src/qav/Native.java"
else
  cp "$root/java/qav/Native.java" "$work/src/qav/Native.java"
fi
# The loader's classes as they are; Native finds no jar there and takes the system path.
for source in "$root"/java/qav/*.java; do
  case $(basename "$source") in Native.java | Main.java) ;; *) cp "$source" "$work/src/qav/" ;; esac
done
"$javac" -Xlint:all -Werror -d "$work/classes" "$work"/src/qav/*.java
"$javac" -d "$work/classes" -cp "$work/classes:$junit" "$here/qav/NativeTest.java"
run_junit "$work/classes" qav.NativeTest \
  -Djava.library.path="$build" -Dzozudu.methods="$build/generated/methods.txt"
