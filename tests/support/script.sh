# Shared by the shell tests: sourced, it counts checks and gives each script a temporary
# folder $work, removed when the script ends. Finish with `finish`.

# The programs these scripts start unload the GL driver at exit, which hides the driver's own
# one-time allocations from the leak checker of a sanitizer build; the game's own leaks are
# checked in-process by the test programs.
export ASAN_OPTIONS=detect_leaks=0

failures=0
passes=0
check() {  # check NAME CONDITION-RESULT DETAIL
    if [ "$2" = 0 ]; then passes=$((passes + 1)); else echo "FAIL: $1: $3"; failures=$((failures + 1)); fi
}
finish() {
    echo "$passes passed, $failures failed"
    [ $failures = 0 ]
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
