# Shared by the interleaved benchmark scripts (source it after `declare -A T`): figures of
# the rounds are kept per key and tool in T as space-separated lists.

add() { T["$1,$2"]="${T["$1,$2"]:-} $3"; }
seconds() { echo "scale=4; ($2 - $1) / 1000000000" | bc | sed 's/^\./0./'; }
# The median of a space-separated list; "n/a" for an empty one.
median() {
    [ -z "${1// /}" ] && { echo "n/a"; return; }
    printf '%s\n' $1 | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
# Runs a command, records its whole-process time under key; returns its output in $OUT.
timed() {
    local key=$1 tool=$2; shift 2
    local s e
    s=$(date +%s%N)
    if OUT=$("$@" 2>/dev/null); then
        e=$(date +%s%N)
        add "$key" "$tool" "$(seconds "$s" "$e")"
        return 0
    fi
    OUT=""
    return 1
}
