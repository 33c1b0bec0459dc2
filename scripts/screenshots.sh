#!/bin/sh
# A PNG of every screen and of driven levels, at several window sizes, under
# Xvfb: DIR/NAME-WxH.png for each plan of `throttle play --shot` (the
# splash, the menu with and without the daily calendar, the settings, the
# garage and its customise panel, the mode choice and a level list, a level
# as it starts, driving, paused, complete, failed, and a chase driven).
#
#   scripts/screenshots.sh DIR [--sizes 1280x720,1920x1080,800x1280] [--only NAME,NAME]
#
# Each shot starts from a new save of its own; the ads are left empty where
# an interstitial would cover the picture.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$here/build/bin/throttle"
[ $# -ge 1 ] || { echo "usage: $0 DIR [--sizes WxH,...] [--only NAME,...]" >&2; exit 2; }
out=$1
shift
sizes=1280x720,1920x1080,800x1280
only=""
while [ $# -gt 0 ]; do
    case $1 in
        --sizes) sizes=$2; shift 2 ;;
        --only) only=$2; shift 2 ;;
        *) echo "$0: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
shots="splash menu-calendar menu settings garage customise levels levels-takedown level-start driving pause complete failed chase-driving"
[ -n "$only" ] && shots=$(echo "$only" | tr ',' ' ')
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "$0: xvfb-run is not installed" >&2; exit 1; }

# One X server, large enough for every size.
xvfb-run -a -s "-screen 0 1920x1280x24" env SDL_AUDIODRIVER=dummy sh -c '
    bin=$1 out=$2 sizes=$3 shots=$4
    failed=0
    for size in $(echo "$sizes" | tr "," " "); do
        w=${size%x*} h=${size#*x}
        for shot in $shots; do
            ads=""
            case $shot in pause|complete|failed) ads="--ads-primary empty --ads-secondary empty" ;; esac
            data=$(mktemp -d)
            if ! "$bin" play --data-dir "$data" --width "$w" --height "$h" $ads --shot "$shot" "$out/$shot-$size.png" >/dev/null 2>&1; then
                echo "screenshots: $shot at $size failed" >&2
                failed=1
            fi
            rm -rf "$data"
        done
    done
    exit $failed
' sh "$bin" "$out" "$sizes" "$shots"
ls "$out"/*.png | wc -l | xargs printf "screenshots: %s pictures in $out\n"
