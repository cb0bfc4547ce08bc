#!/usr/bin/env bash
# Sets up everything, builds and runs the whole test suite headless; every build treats
# a compiler warning as an error:
#   1. the full build and every test (Qt offscreen);
#   2. the full build and every test (windows offscreen) under AddressSanitizer + UBSan;
#   3. every libFuzzer target for a bounded time.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
bash scripts/deps.sh || exit 1

passed=0
failed=0
count() {  # reads a ctest log and adds its totals
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -1)
  if [ -z "$line" ]; then failed=$((failed + 1)); return; fi
  local total fail
  total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
  fail=$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  passed=$((passed + total - fail))
  failed=$((failed + fail))
}

echo "== stage 0: layout of the sources"
if bash scripts/check-format.sh; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi

echo "== stage 1: build and test"
if bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLUVIAN_WERROR=ON; then
  (cd build && ctest -j "$jobs" --output-on-failure --timeout 600) 2>&1 | tee build/ctest.log
  count build/ctest.log
else
  echo "stage 1 build FAILED"; failed=$((failed + 1))
fi

echo "== stage 2: sanitizers (every test, windows offscreen)"
if bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DFLUVIAN_WERROR=ON -DFLUVIAN_GUI=ON -DFLUVIAN_SANITIZE=ON -DFLUVIAN_BENCH=OFF; then
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ctest -j "$jobs" --output-on-failure --timeout 900) 2>&1 | tee build-asan/ctest.log
  count build-asan/ctest.log
else
  echo "stage 2 build FAILED"; failed=$((failed + 1))
fi

echo "== stage 3: fuzzing"
if CC=clang CXX=clang++ bash scripts/build.sh build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLUVIAN_WERROR=ON -DFLUVIAN_GUI=OFF \
     -DFLUVIAN_FUZZ=ON -DFLUVIAN_TESTS=OFF -DFLUVIAN_BENCH=OFF; then
  if bash fuzz/run.sh build-fuzz "${FUZZ_SECONDS:-20}"; then
    n=$(grep -c . build-fuzz/fuzz-targets.txt || true); passed=$((passed + n))
  else
    failed=$((failed + 1))
  fi
else
  echo "stage 3 build FAILED"; failed=$((failed + 1))
fi

echo
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
