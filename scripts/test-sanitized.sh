#!/usr/bin/env bash
# Builds the core library and every test that does not need Qt WebEngine with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer in build-sanitize/, and runs them with CTest.
# Any sanitizer report ends the test that made it with a failure, so the run fails.
# Leaks are reported except those listed in tests/robustness/lsan.supp, which names only
# allocations that system libraries make once per process and never free (fontconfig, ...).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-sanitize}

"$root/scripts/install-deps.sh" --dev
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAUNCHER_BUILD_TESTS=ON -DLAUNCHER_SANITIZE=ON
cmake --build "$build" -j "$(nproc)"

# Full stacks for every allocation (slower), so that the suppressions can match the library
# that made it rather than only the innermost Qt frame.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/robustness/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$build"
ctest --output-on-failure --timeout 900 "$@"
