#!/bin/bash
# Runs a command under an X server of its own:
#   with-xvfb.sh <width>x<height>x<depth> <command> [arguments...]
# The server chooses a free display number itself (-displayfd) and reports it
# only once it takes connections, so window tests started side by side never
# race for one number and never start before their display answers (the race
# that `xvfb-run -a` leaves open). The command's exit status is returned.
set -u
screen=$1
shift

dir=$(mktemp -d)
server=""
finish() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT

# -noreset: the server does not reset when its last client leaves, so a
# program started just after another one ended never meets a server that
# refuses connections while it resets.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$dir/display" 2> "$dir/log" &
server=$!
for _ in $(seq 1 600); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-xvfb: the X server did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.1
done
number=$(head -n 1 "$dir/display")
if [ -z "$number" ]; then
    echo "with-xvfb: the X server gave no display number within 60 s" >&2
    exit 1
fi

# The server keeps no cookie list; a cookie file of an outer display is of no use here.
DISPLAY=":$number" env -u XAUTHORITY "$@"
