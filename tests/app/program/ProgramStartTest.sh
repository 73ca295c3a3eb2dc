#!/bin/bash
# The Zovuviru program as a user starts it, on an X display 1280 pixels wide:
# first start, settings and presets, window size and saved place, a second
# start handing over to the first, a crash, no GL, no display, and an
# installed copy.
#   ProgramStartTest.sh <Zovuviru executable> <build folder> <a photo>
set -u
exe=$1
build=$2
photo=$3
[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display"; exit 77; }

work=$(mktemp -d)
trap 'kill -9 $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/Zovuviru/Zovuviru.plist
presets=$XDG_DATA_HOME/Zovuviru/EffectPresets
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

# Every X client below is bounded in time, so that a display that stops
# answering fails the checks instead of hanging the run.
x() { timeout 10 "$@"; }
# Runs the command every 0.1 s until it succeeds, for at most 30 s: what the
# program does in its own time is waited for, never guessed with a pause.
eventually() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts the program in the background and waits for its window; without one
# nothing after it can be checked, so the run ends there, saying why.
start() {
    "$exe" "$@" > "$work/out" 2> "$work/err" &
    pid=$!
    window=""
    for _ in $(seq 1 300); do
        window=$(x xdotool search --name '^Zovuviru$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "no window (program $(kill -0 "$pid" 2>/dev/null && echo running || echo ended))"
        cat "$work/err"
        x xdpyinfo -display "$DISPLAY" 2>&1 | head -3
        exit 1
    fi
}
# Ends the program: politely first, then for certain.
stop() {
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
geometry() { x xwininfo -id "$window" | awk -v k="$1" -F: '$1 ~ k {gsub(/ /, "", $2); print $2}'; }
is_geometry() { [ "$(geometry "$1")" = "$2" ]; }

# First start with empty folders.
start
# The content is 1024 x 601 on a 1280-wide screen (30 % is below the
# minimum); the window adds its 4-pixel border, 22-pixel title bar and
# 24-pixel menu bar.
check "window width $(geometry Width)" eventually is_geometry Width 1032
check "window height $(geometry Height)" eventually is_geometry Height 655
check "lastVersionNumber" eventually grep -q 'name="lastVersionNumber" val="66049"' "$settings"
check "freshProject" eventually grep -q 'name="freshProject" val="1"' "$settings"
check "portrait presets" [ "$(ls "$presets"/Portrait/*.pre 2>/dev/null | wc -l)" -gt 0 ]
check "landscape presets" [ "$(ls "$presets"/*/*.pre 2>/dev/null | grep -vc /Portrait/)" -gt 0 ]

# The alert sound rings the display's bell and writes nothing to standard
# output: a click on the window while the photo dialog (modal) is open, and
# the shortcut of a command that is off before a photo (Ctrl+S). The keys go
# where the pointer is: there is no window manager to give the focus.
eval "$(x xdotool getwindowgeometry --shell "$window")"
wx=$X; wy=$Y
x xdotool mousemove $((wx + 750)) $((wy + 61)) click 1
x xdotool key ctrl+o
dialog=""
for _ in $(seq 1 50); do
    dialog=$(x xdotool search --name '^Image Selection$' 2>/dev/null | head -1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
check "photo dialog opens" [ -n "$dialog" ]
x xdotool mousemove $((wx + 20)) $((wy + 150)) click 1
dialog_gone() { [ -z "$(x xdotool search --name '^Image Selection$' 2>/dev/null)" ]; }
if [ -n "$dialog" ]; then
    # Its Cancel button, in the bottom-right corner.
    eval "$(x xdotool getwindowgeometry --shell "$dialog")"
    x xdotool mousemove $((X + WIDTH - 57)) $((Y + HEIGHT - 26)) click 1
    check "photo dialog closes" eventually dialog_gone
fi
x xdotool mousemove $((wx + 750)) $((wy + 61)) click 1 key ctrl+s

# A second start hands its command line over and ends at once with 0.
began=$(date +%s%N)
timeout 5 "$exe" "$work/some photo.jpg"
status=$?
elapsed=$((($(date +%s%N) - began) / 1000000))
check "second start status $status" [ "$status" = 0 ]
check "second start took $elapsed ms" [ "$elapsed" -lt 5000 ]
check "one window" [ "$(x xdotool search --name '^Zovuviru$' | wc -l)" = 1 ]
check "first instance still runs" kill -0 "$pid"

# The window's place is kept.
x xdotool windowmove "$window" 50 60
check "windowSavedState written" eventually grep -q 'name="windowSavedState" val="50 60 ' "$settings"
# The program takes X events in order: once the move is seen, the click on the
# window behind the dialog and Ctrl+S before it have been handled too.
check "no BEL on standard output" [ "$(tr -cd '\a' < "$work/out" | wc -c)" = 0 ]
stop

# A second start with the preset folders present writes no presets.
first_preset=$(ls "$presets"/Portrait/*.pre | head -1)
rm "$first_preset"
start
check "restored x" eventually is_geometry 'Absolute upper-left X' 50
check "restored y" eventually is_geometry 'Absolute upper-left Y' 60
check "no presets rewritten" [ ! -e "$first_preset" ]

# A crash leaves a dump and ends the process by its signal; a crash handler
# that hangs fails the check instead of the run.
kill -SEGV "$pid"
eventually eval '! kill -0 "$pid" 2>/dev/null' || kill -9 "$pid" 2>/dev/null
wait "$pid"
status=$?
check "ended by SIGSEGV (status $status)" [ "$status" = 139 ]
dump=$(ls "$XDG_DATA_HOME"/QvelTonCommon/CrashDumps/crash-*.dump 2>/dev/null | head -1)
check "crash dump written" [ -n "$dump" ]
check "dump names the signal" grep -q '^signal 11 (SIGSEGV)$' "$dump"
check "dump holds a backtrace" grep -q '^backtrace:$' "$dump"
check "crash notice on stderr" grep -q 'The Application has encountered an error and will now close.' "$work/err"

# Without a GL context the program says so and fails.
__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json timeout 20 "$exe" > /dev/null 2> "$work/gl-err"
status=$?
check "no GL: status $status" [ "$status" != 0 ] && [ "$status" != 124 ]
check "no GL: message" grep -q 'no OpenGL ES 2.0 context' "$work/gl-err"

# Without an X display, a start and a -r job that could run each say so in one
# line and fail; nothing is written. (A job that cannot run says why instead,
# display or not.)
for args in "" "-r $photo,$work/no-display.png"; do
    env -u DISPLAY timeout 20 "$exe" $args > /dev/null 2> "$work/display-err"
    status=$?
    check "no display ($args): status $status" [ "$status" = 1 ]
    check "no display ($args): one line" [ "$(wc -l < "$work/display-err")" = 1 ]
    check "no display ($args): message" grep -q 'no X display' "$work/display-err"
done
check "no display: nothing written" [ ! -e "$work/no-display.png" ]

# An installed copy: desktop entry valid, icons there, and it starts.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null || fail "cmake --install"
check "installed pack" [ -s "$prefix/bin/PennaroZovuviru.bin" ]
check "icon 256" [ -s "$prefix/share/icons/hicolor/256x256/apps/zovuviru.png" ]
check "icon 512" [ -s "$prefix/share/icons/hicolor/512x512/apps/zovuviru.png" ]
check "desktop entry valid" desktop-file-validate "$prefix/share/applications/zovuviru.desktop"
check "desktop entry command" grep -qx 'Exec=Zovuviru %f' "$prefix/share/applications/zovuviru.desktop"
exe=$prefix/bin/Zovuviru
start
check "installed copy shows its window" [ -n "$window" ]
stop

[ "$failures" = 0 ] && echo "all program start checks passed"
exit $((failures > 0))
