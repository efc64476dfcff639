#!/usr/bin/env bash
# Runs the end-to-end and widget tests N times in a row while the machine is kept busy by
# `stress-ng --cpu 2`, and prints each run's failures (test program and case) and a summary.
# A test that fails only under load waits on time instead of on the event that matters.
#
#   bash scripts/soak.sh N              N runs (default 20) under load
#   KESTRO_SOAK_LOAD=none bash scripts/soak.sh N      the same on an otherwise idle machine
#   KESTRO_TEST_JOBS=6 bash scripts/soak.sh N         six test programs at once, as CI runs them
#
# Builds what the tests need into $KESTRO_BUILD_DIR (default build/) first, installing what is
# missing (stress-ng included). Each run's whole output is kept in <build>/soak/run-<i>.log.
# Exits with 1 when any run had a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]] || (($# > 1)); then
    echo "usage: bash scripts/soak.sh [N]" >&2
    exit 2
fi
load=${KESTRO_SOAK_LOAD:-stress}
case $load in
stress) bash scripts/setup.sh stress-ng ;;
none) bash scripts/setup.sh ;;
*)
    echo "KESTRO_SOAK_LOAD is stress or none, not $load" >&2
    exit 2
    ;;
esac
build_dir=${KESTRO_BUILD_DIR:-build}
KESTRO_BUILD_TARGETS="kestro kestro_tests_e2e kestro_tests_widgets" bash scripts/build.sh
logs=$build_dir/soak
rm -rf "$logs"
mkdir -p "$logs"

stress_pid=
stop_load() {
    if [ -n "$stress_pid" ]; then
        kill "$stress_pid" 2>/dev/null || true
        wait "$stress_pid" 2>/dev/null || true
        stress_pid=
    fi
}
trap stop_load EXIT
if [ "$load" = stress ]; then
    # Two busy workers, as many as CI's cores; they stop by themselves should this script
    # be killed before it can stop them.
    stress-ng --cpu 2 --timeout "$((runs * 1800))s" --quiet &
    stress_pid=$!
fi

# The failures of one run, one a line: "program: Class::case(row)" for a failed case, or
# "program: (how it ended)" for a program that timed out or crashed without naming a case.
failures_of() {
    local log=$1
    awk '
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { program = $4 }
        /^FAIL!  : / {
            match($0, /[A-Za-z0-9_]+::[A-Za-z0-9_]+(\([^)]*\))?/)
            print program ": " substr($0, RSTART, RLENGTH)
            named[program] = 1
        }
        /^[ \t]*[0-9]+ - [^ ]+ \(/ {
            name = $3; how = $0; sub(/^[^(]*/, "", how)
            if (!(name in named)) print name ": " how
        }
    ' "$log"
}

start=$(date +%s)
failed_runs=0
: >"$logs/all-failures"
for ((i = 1; i <= runs; i++)); do
    log=$logs/run-$i.log
    run_start=$(date +%s)
    ctest --test-dir "$build_dir" -L 'e2e|widgets' --output-on-failure \
        -j "${KESTRO_TEST_JOBS:-$(($(nproc) + 1))}" \
        >"$log" 2>&1 || true
    failures=$(failures_of "$log")
    took=$(($(date +%s) - run_start))
    if [ -z "$failures" ]; then
        echo "run $i/$runs: no failures ($took s)"
    else
        failed_runs=$((failed_runs + 1))
        echo "run $i/$runs: $(wc -l <<<"$failures") failure(s) ($took s), output in $log"
        sed 's/^/    /' <<<"$failures"
        echo "$failures" >>"$logs/all-failures"
    fi
done
stop_load

echo "== soak: $runs run(s) of the end-to-end and widget tests, load: $load, $(($(date +%s) - start)) s"
if ((failed_runs == 0)); then
    echo "no failures"
    exit 0
fi
echo "$failed_runs run(s) with failures; each failure and how often:"
sort "$logs/all-failures" | uniq -c | sort -rn
exit 1
