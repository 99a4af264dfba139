#!/bin/sh
# Launch to first frame and peak memory: the game beside the bare window, each
# run ROUNDS times in turn (median wall time of the whole process, which ends
# at its first frame; largest resident set). Run from the build directory:
#   LP_NUM_THREADS=2 taskset -c 2,3 ../../bench/launch.sh [window|offscreen|headless] [ROUNDS]
# For the window without a display: xvfb-run -s "-screen 0 1080x2400x24" ...
mode=${1:-window}
rounds=${2:-9}
# The bare window asks for what the game's does: 4 samples a pixel in a window, none offscreen.
bare=$mode
bare_args=$mode
if [ "$mode" = window ]; then
    bare="window, 4 samples"
    bare_args="samples 4"
fi
run() {
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o /tmp/launch-rss.$$ "$@" > /dev/null || exit 1
    end=$(date +%s%N)
    echo "$(( (end - start) / 1000 )) $(cat /tmp/launch-rss.$$)"
}
: > /tmp/launch-game.$$
: > /tmp/launch-bare.$$
i=0
while [ $i -lt "$rounds" ]; do
    run bench/bench_launch "$mode" >> /tmp/launch-game.$$
    # Headless draws nothing: there is no bare program to hold it against.
    # Unquoted: the bare window's arguments, word by word.
    [ "$mode" = headless ] || run bench/bench_bare_window $bare_args >> /tmp/launch-bare.$$
    i=$((i + 1))
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
if [ "$mode" = headless ]; then
    echo "launch to first frame, headless: game $(( $(cut -d' ' -f1 /tmp/launch-game.$$ | median) / 1000 )) ms"
    echo "peak memory, headless: game $(( $(cut -d' ' -f2 /tmp/launch-game.$$ | sort -n | tail -1) / 1024 )) MB"
    rm -f /tmp/launch-game.$$ /tmp/launch-bare.$$ /tmp/launch-rss.$$
    exit 0
fi
game_us=$(cut -d' ' -f1 /tmp/launch-game.$$ | median)
bare_us=$(cut -d' ' -f1 /tmp/launch-bare.$$ | median)
game_kb=$(cut -d' ' -f2 /tmp/launch-game.$$ | sort -n | tail -1)
bare_kb=$(cut -d' ' -f2 /tmp/launch-bare.$$ | sort -n | tail -1)
rm -f /tmp/launch-game.$$ /tmp/launch-bare.$$ /tmp/launch-rss.$$
echo "launch to first frame, $mode: game $((game_us / 1000)) ms, bare $bare ($((bare_us / 1000)) ms):" \
     "$(awk "BEGIN { printf \"%.2f\", $game_us / $bare_us }") x"
echo "peak memory, $mode: game $((game_kb / 1024)) MB, bare $bare $((bare_kb / 1024)) MB:" \
     "+$(( (game_kb - bare_kb) / 1024 )) MB"
