# Sourced by the benchmarks: starts one Xvfb display for the whole script, exports DISPLAY and
# stops the display when the script exits.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -f "$dfile"' EXIT
for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' < "$dfile")"
