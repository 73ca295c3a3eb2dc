#!/bin/bash
# Paints every photo of the corpus with a Zovuviru program, as `Zovuviru -r
# photo,painting.<format>` does for a painter, in the format its row of
# rows.txt names, and prints what each painting states (stated-properties.pl)
# as one block a row:
#   state-of-paintings.sh PROGRAM OUTDIR [ROW-NUMBER...]
# A block starts "## <photo> as <format>"; where no painting was made it says
# so with the program's own words. The paintings stay in OUTDIR. The program
# opens a window: run this under an X server (xvfb-run -a ...). It works with
# any build, so that what two builds' paintings state can be compared with
# diff; painted.txt beside it is what the current one states (the test
# CorpusPaintings compares with it). PAINT_JOBS paintings are made at once
# (default 2).
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM OUTDIR [ROW-NUMBER...]" >&2
    exit 2
fi
program=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
photos=$here/photos
jobs=${PAINT_JOBS:-2}
if [ -z "${DISPLAY:-}" ]; then
    echo "$0: the program needs an X display (run it under xvfb-run -a)" >&2
    exit 2
fi
mkdir -p "$out"

# The rows: photo, format (comment lines left out), numbered from 1.
mapfile -t rows < <(grep -v '^#' "$here/rows.txt" | cut -f 1,2)
if [ $# -gt 0 ]; then
    numbers=("$@")
else
    numbers=($(seq 1 ${#rows[@]}))
fi

# One painting, in a home of its own (settings, data, lock), so that rows
# painted side by side never meet.
paint() {
    local number=$1 photo format name home
    photo=$(cut -f 1 <<< "${rows[number - 1]}")
    format=$(cut -f 2 <<< "${rows[number - 1]}")
    name=$photo.$format
    home=$out/.home-$number
    rm -rf "$home" "$out/$name" "$out/$name.txt"
    mkdir -p "$home/config" "$home/data" "$home/run"
    chmod 700 "$home/run"
    {
        echo "## $photo as $format"
        XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home/run \
            timeout 300 "$program" -r "$photos/$photo,$out/$name" > /dev/null 2> "$home/err.txt" < /dev/null
        if [ -f "$out/$name" ]; then
            perl "$here/stated-properties.pl" "$out/$name"
        else
            # The program's own words, without the folders of this run.
            echo "not painted: $(sed -e "s|$photos/||g" -e "s|$out/||g" "$home/err.txt" | tr '\n' ' ' |
                sed 's/ *$//')"
        fi
        echo
    } > "$out/$name.txt.part"
    mv "$out/$name.txt.part" "$out/$name.txt"
    rm -rf "$home"
}

running=0
for number in "${numbers[@]}"; do
    paint "$number" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait
for number in "${numbers[@]}"; do
    photo=$(cut -f 1 <<< "${rows[number - 1]}")
    format=$(cut -f 2 <<< "${rows[number - 1]}")
    cat "$out/$photo.$format.txt"
done
