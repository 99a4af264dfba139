#!/bin/sh
# Checks that the game still plays exactly as before: the stage summaries and
# logs of seeds 1-5 in each autoplay mode against a baseline directory, and,
# when a reference trace directory is given, the per-frame digests of the scene.
#   bench/check_unchanged.sh BUILD_DIR BASELINE_DIR [TRACE_DIR [write]]
set -u
build=$1 baseline=$2 traces=${3:-} write=${4:-}
out=$(mktemp -d)
fail=0
for mode in perfect miss idle; do
    for seed in 1 2 3 4 5; do
        LP_NUM_THREADS=2 "$build/poseway" --headless --autoplay $mode --levels 5 --seed $seed \
            --summary "$out/$mode-$seed.json" > "$out/$mode-$seed.log" 2>&1
        for ext in json log; do
            if ! cmp -s "$out/$mode-$seed.$ext" "$baseline/$mode-$seed.$ext"; then
                echo "DIFFERS: $mode-$seed.$ext"
                fail=1
            fi
        done
        if [ -n "$traces" ]; then
            "$build/bench/bench_sim_trace" $mode $seed 6000 > "$out/$mode-$seed.trace"
            if [ "$write" = write ]; then
                mkdir -p "$traces" && cp "$out/$mode-$seed.trace" "$traces/"
            elif ! cmp -s "$out/$mode-$seed.trace" "$traces/$mode-$seed.trace"; then
                echo "TRACE DIFFERS: $mode-$seed from frame $(cmp "$out/$mode-$seed.trace" "$traces/$mode-$seed.trace" | head -1)"
                fail=1
            fi
        fi
    done
done
rm -rf "$out"
[ $fail = 0 ] && echo "unchanged"
exit $fail
