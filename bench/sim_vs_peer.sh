#!/bin/sh
# The simulation step beside the peer engine running the same workload
# (PEER_DIR, a headless Godot 3 project): bench_sim_scale at 1x, 2x and 10x
# and the peer at the same scales, interleaved round by round so that a slow
# spell of the host falls on both alike, pinned to the same cores. Prints the
# median of each case over the rounds, the ratio and the growth 1x -> 10x.
# Run from the build directory (release):
#   ../../bench/sim_vs_peer.sh [ROUNDS]   (env: PEER_DIR, CORES=13,14, FRAMES=600, PEER_FRAMES=3000)
# Needs godot3-server and /usr/bin/time: scripts/install-deps bench.
rounds=${1:-5}
peer=${PEER_DIR:-/work/shared/bench/godot}
cores=${CORES:-13,14}
frames=${FRAMES:-600}
peer_frames=${PEER_FRAMES:-3000}
godot=${GODOT:-$(command -v godot3-server)}
[ -n "$godot" ] || { echo "godot3-server not found: scripts/install-deps bench" >&2; exit 1; }
[ -f "$peer/project.godot" ] || { echo "no peer project in $peer (set PEER_DIR)" >&2; exit 1; }
export LP_NUM_THREADS=2 LC_ALL=C.UTF-8
out=$(mktemp -d)
r=1
while [ $r -le "$rounds" ]; do
    for s in 1 2 10; do
        taskset -c "$cores" bench/bench_sim_scale "$frames" $s |
            sed -n "s/^ *${s}x:.* median *\([0-9.]*\) us.*/\1/p" >> "$out/ours.$s"
        taskset -c "$cores" "$godot" --path "$peer" --fixed-fps 60 --panels=$((10 * s)) --chars=$((10 * s)) \
            --followers=$((20 * s)) --mode=nodes --frames="$peer_frames" --warmup=120 2>&1 |
            sed -n 's/^RESULT.* frame_median_us=\([0-9.]*\).*/\1/p' >> "$out/peer.$s"
    done
    r=$((r + 1))
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print v[int((NR + 1) / 2)] }'; }
echo "per-step median over $rounds rounds, us; cores $cores, LP_NUM_THREADS=2; peer $peer"
printf '%-6s %10s %10s %8s\n' case ours peer ratio
for s in 1 2 10; do
    o=$(median "$out/ours.$s") p=$(median "$out/peer.$s")
    printf '%-6s %10s %10s %8s\n' "${s}x" "$o" "$p" "$(awk -v a="$o" -v b="$p" 'BEGIN { printf "%.2fx", a / b }')"
done
o1=$(median "$out/ours.1") o10=$(median "$out/ours.10") p1=$(median "$out/peer.1") p10=$(median "$out/peer.10")
awk -v a="$o1" -v b="$o10" -v c="$p1" -v d="$p10" 'BEGIN { printf "growth 1x->10x: ours %.2fx  peer %.2fx\n", b / a, d / c }'
rm -rf "$out"
