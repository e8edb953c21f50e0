#!/usr/bin/env bash
# Builds the optimised preset, generates the inputs in a temporary directory
# and prints one table (Markdown) of dirpick and pscribe next to their peers
# and floors, all measured in this run on the same inputs, interleaved: each
# figure is the median of several runs with their range. Progress goes to
# standard error, the table to standard output.
#
# usage: bench/run_all.sh [-q] [-r runs] [-n "N ..."] [-m "MB ..."] [dirpick|pscribe]
#   -q        quick: 3 runs, N = 10000 100000, a 10 MB corpus only
#   -r runs   runs of each figure (default 5)
#   -n "N.."  directory sizes for dirpick (default 10000 100000 1000000); the
#             key latency is taken at the largest
#   -m "MB.." corpus sizes for pscribe in MB (default 10 100); a2ps runs on
#             the smallest only
#   dirpick|pscribe: only that part
#
# Peers (Debian packages nnn, dialog, enscript, a2ps; GNU time for peak RSS)
# are used when installed; a missing one is named and skipped. tmux is needed
# for the dirpick part. Nothing is installed here.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD

usage() {
  sed -n '8,15s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
runs=5
sizes="10000 100000 1000000"
corpora="10 100"
parts="dirpick pscribe"
while getopts "qr:n:m:" option; do
  case $option in
    q) runs=3 sizes="10000 100000" corpora=10 ;;
    r) runs=$OPTARG ;;
    n) sizes=$OPTARG ;;
    m) corpora=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
if [[ $# -gt 0 ]]; then
  [[ $# == 1 && ($1 == dirpick || $1 == pscribe) ]] || usage
  parts=$1
fi
limit=900  # seconds one command may take before it counts as not finished

progress() { printf '%s\n' "$*" >&2; }
die() { progress "run_all.sh: $*"; exit 1; }

# ------------------------------------------------------------------ build
progress "building the default preset (optimised, with debug info)..."
{ cmake --preset default && cmake --build --preset default --target pscribe dirpick dir_floor message_corpus; } \
  >/tmp/run_all-build.$$ 2>&1 || { cat /tmp/run_all-build.$$ >&2; rm -f /tmp/run_all-build.$$; die "build failed"; }
rm -f /tmp/run_all-build.$$
build=$root/build/default
pscribe=$build/pscribe
dirpick=$build/dirpick

# ------------------------------------------------------------------ peers
notes=()
have() { command -v "$1" >/dev/null 2>&1; }
missing() {  # program package: names a missing peer
  notes+=("$1 is not installed (Debian package $2): its figures are skipped")
  progress "${notes[-1]}"
}
gnutime=/usr/bin/time
if ! { [[ -x $gnutime ]] && $gnutime -f %M -o /dev/null true 2>/dev/null; }; then
  gnutime=
  missing "GNU time" time
fi
for peer in nnn dialog enscript a2ps; do have $peer || missing $peer $peer; done
if [[ $parts == *dirpick* ]] && ! have tmux; then
  missing tmux tmux
  parts=${parts//dirpick/}
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run_all.XXXXXX") || die "no temporary directory"
sock=run_all-$$
cleanup() {
  [[ -n ${TM_PID:-} ]] && kill "$TM_PID" 2>/dev/null
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LANG=C.UTF-8 TZ=UTC
unset DOSDRIVES  # drive C: is the host's root, so host paths name the inputs

# ------------------------------------------------------------------ figures
# Samples are kept as integers (microseconds or kilobytes) under a key.
declare -A samples
add() { samples[$1]+="$2 "; }
# now: the time in microseconds in $NOW, without starting a process.
now() {
  local t=$EPOCHREALTIME
  NOW=$((10#${t/./}))
}

# stats KEY: "median min max" of the samples, or nothing.
stats() {
  [[ -n ${samples[$1]:-} ]] || return 0
  printf '%s\n' ${samples[$1]} | sort -n | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
# seconds KEY: the median and range in seconds; a failure note if there is one.
seconds() {
  [[ -n ${failed[$1]:-} ]] && { echo "${failed[$1]}"; return; }
  stats "$1" | awk 'NF { d = $1 >= 1e7 ? 1 : $1 >= 1e6 ? 2 : 3
    printf "%.*f (%.*f-%.*f)", d, $1 / 1e6, d, $2 / 1e6, d, $3 / 1e6 }'
}
# millis KEY [BASE]: the median in ms less BASE microseconds, and the range
# of the samples as measured.
millis() {
  [[ -n ${failed[$1]:-} ]] && { echo "${failed[$1]}"; return; }
  stats "$1" | awk -v b="${2:-0}" 'NF { printf "%.2f (%.2f-%.2f)", ($1 - b) / 1e3, $2 / 1e3, $3 / 1e3 }'
}
megabytes() { stats "$1" | awk 'NF { printf "%.1f", $1 / 1024 }'; }
# ratio KEY OTHER [DECIMALS]: median of KEY over median of OTHER.
ratio() {
  local a b
  a=$(stats "$1") b=$(stats "$2")
  [[ -n $a && -n $b && -z ${failed[$1]:-} && -z ${failed[$2]:-} ]] || { echo -; return; }
  awk -v a="${a%% *}" -v b="${b%% *}" -v d="${3:-2}" 'BEGIN { if (b > 0) printf "%.*f", d, a / b; else printf "-" }'
}
declare -A failed

# timed KEY STDOUT COMMAND...: one run; wall time and peak RSS under KEY.
timed() {
  local key=$1 out=$2 start end code
  shift 2
  now
  start=$NOW
  if [[ -n $gnutime ]]; then
    $gnutime -f %M -o "$work/rss" timeout "$limit" "$@" >"$out" 2>"$work/stderr"
  else
    timeout "$limit" "$@" >"$out" 2>"$work/stderr"
  fi
  code=$?
  now
  end=$NOW
  if ((code == 124)); then
    failed[$key]="not done in $limit s"
  elif ((code != 0)); then
    failed[$key]="failed (exit $code)"
    progress "$* exited with $code: $(head -c 300 "$work/stderr")"
  else
    add "$key" $((end - start))
    [[ -n $gnutime ]] && add "$key.rss" "$(tail -1 "$work/rss")"
  fi
}

table=()
row() { local IFS='|'; table+=("|$*|"); }

# ------------------------------------------------------------------ tmux
# One tmux server for the run; a control-mode client on it sends keys and
# captures panes without starting a process each time, and reports each
# piece of pane output (%output), so that a change is seen as it arrives.
tm_start() {
  tmux -L "$sock" -f /dev/null new-session -d -s idle -x 80 -y 25 cat ||
    die "tmux does not start"
  coproc TM { exec tmux -L "$sock" -f /dev/null -C attach -t idle 2>&1; }
  TM_IN=${TM[1]} TM_OUT=${TM[0]}
  tm display -p ok >/dev/null || die "tmux control client does not answer"
}
# next_line SECONDS: the control client's next line in $LINE; false if
# none began within SECONDS. A line that has begun is always read whole (a
# timed-out read keeps what it got, and the rest would look like a line).
next_line() {
  local rest code
  LINE=
  IFS= read -r -t "$1" LINE <&"$TM_OUT" && return 0
  code=$?
  ((code > 128)) || die "tmux control client ended"
  [[ -n $LINE ]] || return 1
  IFS= read -r -t 60 rest <&"$TM_OUT" || die "tmux control client broke off a line"
  LINE+=$rest
}
# tm COMMAND: sends one command, leaves its reply in $REPLY_TEXT. Replies
# to this client's commands are flagged 1; others (the attach's) are skipped.
tm() {
  printf '%s\n' "$*" >&"$TM_IN"
  local inside=0
  REPLY_TEXT=
  while next_line 60; do
    if ((inside)); then
      case $LINE in "%end "* | "%error "*)
        ((inside == 1)) && { [[ $LINE == %end* ]]; return; }
        inside=0
        continue ;;
      esac
      ((inside == 1)) && REPLY_TEXT+=$LINE$'\n'
    elif [[ $LINE == "%begin "* ]]; then
      [[ $LINE == *" 1" ]] && inside=1 || inside=2
    elif [[ $LINE == "%exit"* ]]; then
      die "tmux control client ended: $LINE"
    fi
  done
  die "tmux control client did not answer"
}
# await_event DEADLINE: waits for the next notification (pane output, a
# pane or session closing); false after DEADLINE.
await_event() {
  local left seconds
  now
  left=$((($1 - NOW) / 1000))
  ((left > 0)) || return 1
  printf -v seconds '%d.%03d' $((left / 1000)) $((left % 1000))
  next_line "$seconds"
}
# await_quiet: waits until no pane has written for 50 ms.
await_quiet() {
  while next_line 0.05; do :; done
}
# capture_until TARGET PREDICATE SECONDS: captures the pane on each
# notification until PREDICATE (given the pane text) holds, and leaves in
# $SEEN the time the capture that showed it was asked for; false once the
# pane is gone or after SECONDS.
capture_until() {
  now
  local deadline=$((NOW + $3 * 1000000))
  while :; do
    now
    SEEN=$NOW
    tm capture-pane -p -t "$1" || return 1
    "$2" "$REPLY_TEXT" && return 0
    await_event "$deadline" || return 1
  done
}

# The pane runs the program through this wrapper: it waits on a fifo for the
# start, notes the start time, runs the program (its fd 3 is the result file
# for programs that write their choice to a descriptor) under GNU time and
# timeout as timed() does, then notes the end time.
cat >"$work/pane.sh" <<'PANE'
state=$1 gnutime=$2 limit=$3
shift 3
cd "$(cat "$state.dir")" || exit 1
read -r _ <"$state.go"
printf '%s\n' "${EPOCHREALTIME/./}" >"$state.start"
if [[ -n $gnutime ]]; then
  $gnutime -f %M -o "$state.rss" timeout --foreground "$limit" "$@" 3>"$state.fd3"
else
  timeout --foreground "$limit" "$@" 3>"$state.fd3"
fi
printf '%s\n' "${EPOCHREALTIME/./}" >"$state.end"
PANE

# launch DIR COMMAND...: a new window of 80 x 25 in the control client's
# session (whose panes' output it reports) running COMMAND in DIR, waiting
# for go; its pane in $session.
launches=0
launch() {
  local dir=$1
  shift
  state=$work/state/run$((++launches))
  mkdir -p "$work/state"
  printf '%s\n' "$dir" >"$state.dir"
  mkfifo "$state.go"
  session=$(tmux -L "$sock" new-window -d -P -F '#{pane_id}' -t idle: bash "$work/pane.sh" "$state" "$gnutime" "$limit" "$@") ||
    die "tmux new-window failed"
}
go() { : >"$state.go"; }

# What each program shows once its first full frame is on the screen, given
# the pane text; and the keys that choose the last file (dialog's lists have
# no End key: it takes the first file).
rows_of() { mapfile -t pane_rows <<<"$1"; }
frame_dirpick() {  # the title with the path, a first file row, no message box
  rows_of "$1"
  [[ $1 == *"Open - "* && $1 != *"Searching"* && ${pane_rows[3]:4:12} == *[^\ ]* && ${pane_rows[13]} == *C:* ]]
}
frame_nnn() {  # the status line with the position
  rows_of "$1"
  [[ ${pane_rows[24]:-} =~ ^1/[0-9]+\  ]]
}
frame_dialog() {  # the buttons and a first file row
  rows_of "$1"
  [[ $1 == *"<Cancel>"* && ${pane_rows[3]:40:20} == *[^\ ]* ]]
}
changed() { [[ $1 != "$before" ]]; }

declare -A pick_of label_of key_label=([PPage]=PgUp [NPage]=PgDn [Home]=Home [End]=End [Up]=Up)
label_of=([floor]="floor: readdir and one stat each" [dirpick]="dirpick" [nnn]="nnn -p" [dialog]="dialog --fselect")
pick_of=([dirpick]="End Enter" [nnn]="End Enter" [dialog]="Tab Tab Tab Tab Space Enter")

# pane_run KEY NAME DIR: one run of a program in a pane: the first full
# frame, then its choosing keys, until it has ended.
pane_run() {
  local key=$1 name=$2 dir=$3 start
  local -a command
  case $name in
    dirpick) command=("$dirpick" -o "$work/result.txt") ;;
    nnn) command=(nnn -p "$work/result.txt") ;;
    dialog) command=(dialog --output-fd 3 --fselect "$dir/" 22 76) ;;
  esac
  rm -f "$work/result.txt"
  launch "$dir" "${command[@]}"
  go
  if ! capture_until "$session" "frame_$name" "$limit"; then
    failed[$key.frame]="no frame in $limit s"
    tm kill-pane -t "$session"
    return
  fi
  tm send-keys -t "$session" ${pick_of[$name]}
  start=$(<"$state.start")
  add "$key.frame" $((SEEN - start))
  local tries=0
  while [[ ! -e $state.end ]] && ((tries++ < limit * 100)); do sleep 0.01; done
  [[ -e $state.end ]] || { failed[$key.result]="not ended in $limit s"; tm kill-pane -t "$session"; return; }
  [[ $name == dialog ]] && mv "$state.fd3" "$work/result.txt"
  if [[ ! -s $work/result.txt ]]; then
    failed[$key.result]="no result"
    return
  fi
  add "$key.result" $(($(<"$state.end") - start))
  [[ -n $gnutime ]] && add "$key.rss" "$(tail -1 "$state.rss")"
}

# key_latency N DIR NAME: at the end of the list, each key's time from
# sending it until the pane changes, and the round trip of a key echoed by
# the idle pane's cat, interleaved.
key_latency() {
  local n=$1 dir=$2 name=$3 round k start
  local -a command
  case $name in
    dirpick) command=("$dirpick" -o "$work/result.txt") ;;
    nnn) command=(nnn -p "$work/result.txt") ;;
  esac
  launch "$dir" "${command[@]}"
  go
  capture_until "$session" "frame_$name" "$limit" || { failed[keys.$name]="no frame"; return; }
  tm capture-pane -p -t "$session"
  before=$REPLY_TEXT
  tm send-keys -t "$session" End
  capture_until "$session" changed 60 || { failed[keys.$name]="End did not move"; return; }
  for ((round = 0; round < runs; round++)); do
    for k in PPage NPage Home End Up; do
      await_quiet
      tm capture-pane -p -t "$session"
      before=$REPLY_TEXT
      now
      start=$NOW
      tm send-keys -t "$session" "$k"
      capture_until "$session" changed 10 || { failed[keys.$name.$k]="no change"; continue; }
      add "keys.$name.$k" $((SEEN - start))
      # The same through the idle pane: a key that cat's terminal echoes.
      await_quiet
      tm capture-pane -p -t idle
      before=$REPLY_TEXT
      now
      start=$NOW
      tm send-keys -t idle x
      capture_until idle changed 10 && add "keys.roundtrip" $((SEEN - start))
    done
  done
  tm kill-pane -t "$session"
}

# make_names DIR N: N empty files whose long names all need aliases.
make_names() {
  mkdir -p "$1"
  (cd "$1" && seq 1 "$2" | awk '{ p = $1 % 4
      if (p == 0) printf "holiday photograph %07d.jpeg\n", $1
      else if (p == 1) printf "Scan of letter %07d.pdf\n", $1
      else if (p == 2) printf "quarterly-report-%07d.xlsx\n", $1
      else printf "meeting notes %07d.txt\n", $1 }' | xargs -d '\n' touch)
}
short() { awk -v n="$1" 'BEGIN { if (n >= 1000000 && n % 1000000 == 0) print n / 1000000 "M"
  else if (n >= 1000 && n % 1000 == 0) print n / 1000 "k"; else print n }'; }

dirpick_part() {
  tm_start
  mkdir -p "$work/config/nnn"
  export XDG_CONFIG_HOME=$work/config
  unset NNN_OPTS NNN_PLUG NNN_BMS NNN_FIFO NNN_COLORS
  local peers=(dirpick) name n dir largest=${sizes##* } run
  have nnn && peers+=(nnn)
  have dialog && peers+=(dialog)
  for n in $sizes; do
    dir=$work/dir$n
    progress "dirpick: making $n files..."
    make_names "$dir" "$n"
    "$build/bench/dir_floor" "$dir" >/dev/null  # one untimed listing fills the caches
    for ((run = 1; run <= runs; run++)); do
      progress "dirpick: N = $n, run $run of $runs"
      timed "$n.floor" /dev/null "$build/bench/dir_floor" "$dir"
      for name in "${peers[@]}"; do pane_run "$n.$name" "$name" "$dir"; done
    done
    if [[ $n == "$largest" ]]; then
      progress "dirpick: keys at the end of $n rows"
      key_latency "$n" "$dir" dirpick
      have nnn && key_latency "$n" "$dir" nnn
    fi
    rm -rf "$dir"
  done

  table+=("" "**dirpick**, tmux 80 x 25, N empty files with long names (all aliased) in one directory: seconds from the start to the first full frame, and to the end after the keys that choose a file; the floor lists the directory and stats each entry (one thread). Ratios are dirpick's median over the program's." "")
  row " N " " program " " first frame (s) " " dirpick / it " " chosen, ended (s) " " dirpick / it " " peak RSS (MB) " " dirpick / it "
  row "---" "---" "---:" "---:" "---:" "---:" "---:" "---:"
  for n in $sizes; do
    for name in floor "${peers[@]}"; do
      local frame=$n.$name.frame
      [[ $name == floor ]] && frame=$n.floor
      row " $(short "$n") " " ${label_of[$name]} " " $(seconds "$frame") " " $(ratio "$n.dirpick.frame" "$frame") " \
        " $([[ $name == floor ]] && echo - || seconds "$n.$name.result") " \
        " $([[ $name == floor ]] && echo - || ratio "$n.dirpick.result" "$n.$name.result") " \
        " $(megabytes "$n.$name.rss") " " $([[ $name == floor ]] && echo - || ratio "$n.dirpick.rss" "$n.$name.rss") "
    done
  done
  have nnn || row " " " nnn -p " " not installed " " " " " " " " " " "
  have dialog || row " " " dialog --fselect " " not installed " " " " " " " " " " "
  table+=("" "dialog's lists have no End key: its figure after the first frame is Tab to the File list, Space and Enter, which choose the first file.")

  local base
  base=$(stats keys.roundtrip)
  base=${base%% *}
  table+=("" "**Keys at the end of the $(short "$largest") list**: ms from sending the key until the pane changes, less the median round trip of a key that the terminal only echoes ($(millis keys.roundtrip) ms); in brackets the range as measured, round trip included; $runs times each." "")
  local -a keycols=(" key " " dirpick ")
  have nnn && keycols+=(" nnn -p ")
  row "${keycols[@]}"
  row "---" "---:" $(have nnn && echo "---:")
  local k
  for k in PPage NPage Home End Up; do
    local -a cells=(" ${key_label[$k]} " " $(millis "keys.dirpick.$k" "$base") ")
    have nnn && cells+=(" $(millis "keys.nnn.$k" "$base") ")
    row "${cells[@]}"
  done
}

pscribe_part() {
  local mb dir count bytes run smallest=${corpora%% *} name
  mkdir -p "$work/out"
  table+=("" "**pscribe**: generated mail and news messages (bench/message_corpus), one file each, into one document; seconds of the whole run. Ratios are pscribe's median over the program's." "")
  row " input " " program " " time (s) " " pscribe / it " " peak RSS (MB) " " pscribe / it "
  row "---" "---" "---:" "---:" "---:" "---:"
  for mb in $corpora; do
    dir=$work/corpus$mb
    mkdir -p "$dir"
    read -r count _ bytes _ < <("$build/bench/message_corpus" "$dir" bytes $((mb * 1000000)))
    local -a files peers=(pscribe cat)
    cd "$dir" && files=(m*.txt) && cd "$root"
    have enscript && peers+=(enscript)
    have a2ps && [[ $mb == "$smallest" ]] && peers+=(a2ps)
    : >"$work/out/pscribe.ps"
    for ((run = 1; run <= runs; run++)); do
      progress "pscribe: $mb MB, run $run of $runs"
      for name in "${peers[@]}"; do
        cd "$dir"
        case $name in
          pscribe) timed "$mb.pscribe" /dev/null "$pscribe" -o "$work/out/pscribe.ps" "${files[@]}" ;;
          cat) timed "$mb.cat" "$work/out/cat.txt" cat "${files[@]}" ;;
          enscript) timed "$mb.enscript" /dev/null enscript -q -p "$work/out/enscript.ps" "${files[@]}" ;;
          a2ps) timed "$mb.a2ps" /dev/null a2ps -q -o "$work/out/a2ps.ps" "${files[@]}" ;;
        esac
        cd "$root"
      done
    done
    local input=" $mb MB, $count messages "
    for name in "${peers[@]}"; do
      local label=$name
      case $name in
        pscribe) label="pscribe -o file" ;;
        enscript) label="enscript -q -p file" ;;
        a2ps) label="a2ps -q -o file" ;;
        cat) label="cat > file" ;;
      esac
      row "$input" " $label " " $(seconds "$mb.$name") " " $(ratio "$mb.pscribe" "$mb.$name") " \
        " $(megabytes "$mb.$name.rss") " " $(ratio "$mb.pscribe.rss" "$mb.$name.rss") "
      input=" "
    done
    have enscript || row " " " enscript " " not installed " " " " " " "
    [[ $mb == "$smallest" ]] && ! have a2ps && row " " " a2ps " " not installed " " " " " " "
    rm -rf "$dir" "$work"/out/*
  done

  # A new output file in the messages' own directory, against one that exists.
  dir=$work/messages8000
  mkdir -p "$dir"
  read -r count _ bytes _ < <("$build/bench/message_corpus" "$dir" messages 8000)
  cd "$dir" && files=(m*.txt)
  : >existing.ps
  for ((run = 1; run <= runs; run++)); do
    progress "pscribe: 8000 messages, run $run of $runs"
    rm -f new.ps
    timed new /dev/null "$pscribe" -o new.ps "${files[@]}"
    timed existing /dev/null "$pscribe" -o existing.ps "${files[@]}"
  done
  cd "$root"
  table+=("" "**pscribe -o a file in the messages' directory**: a new file against one that exists." "")
  row " input " " new output (s) " " existing output (s) " " new / existing " " peak RSS, new (MB) " " existing (MB) "
  row "---" "---:" "---:" "---:" "---:" "---:"
  row " 8000 messages, $((bytes / 1000000)) MB " " $(seconds new) " " $(seconds existing) " " $(ratio new existing) " \
    " $(megabytes new.rss) " " $(megabytes existing.rss) "
}

# goal TEXT VALUE LIMIT: a goal row, whether VALUE (a ratio or ms, one
# decimal more than the table, so that rounding decides nothing) is at most
# LIMIT; nothing when the figure was not measured.
goals=()
goal() {
  [[ $2 == - || -z $2 || $2 == *[!0-9.-]* ]] && return
  goals+=("| $1 | $2 | $(awk -v v="$2" -v l="$3" 'BEGIN { print v <= l ? "holds" : "does not hold" }') |")
}
goals_table() {
  local n k base
  if [[ $parts == *pscribe* ]]; then
    goal "pscribe at most 2 x cat, 100 MB" "$(ratio 100.pscribe 100.cat 3)" 2
    goal "pscribe at most 0.15 x enscript, 100 MB" "$(ratio 100.pscribe 100.enscript 3)" 0.15
    goal "8,000 messages, new output at most 1.5 x existing" "$(ratio new existing 3)" 1.5
  fi
  if [[ $parts == *dirpick* ]]; then
    for n in 100000 1000000; do
      goal "first frame at most 0.7 x dialog, $(short $n)" "$(ratio $n.dirpick.frame $n.dialog.frame 3)" 0.7
      goal "first frame at most 0.5 x nnn, $(short $n)" "$(ratio $n.dirpick.frame $n.nnn.frame 3)" 0.5
      goal "first frame at most 2 x the floor, $(short $n)" "$(ratio $n.dirpick.frame $n.floor 3)" 2
    done
    goal "peak RSS at most dialog's, 1M" "$(ratio 1000000.dirpick.rss 1000000.dialog.rss 3)" 1
    if [[ ${sizes##* } == 1000000 ]]; then
      base=$(stats keys.roundtrip)
      for k in PPage NPage Home End Up; do
        goal "${key_label[$k]} at the end of 1M rows at most 10 ms" "$(millis "keys.dirpick.$k" "${base%% *}" | cut -d' ' -f1)" 10
      done
    fi
  fi
  ((${#goals[@]})) || return 0
  table+=("" "**Goals** (ratios of the medians above; key times in ms less the round trip)." "" "| goal | measured | |" "|---|---:|---|" "${goals[@]}")
}

started=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1 /proc/loadavg)
[[ $parts == *dirpick* ]] && dirpick_part
[[ $parts == *pscribe* ]] && pscribe_part
goals_table

commit=$(git rev-parse --short HEAD 2>/dev/null)
git diff --quiet HEAD 2>/dev/null || commit+=" with changes"
printf 'Measured %s in %d minutes on %s cores (%s; load average %s at the start, %s at the end), commit %s; median (min-max) of %d runs each, the programs interleaved.\n' \
  "$started" $(((SECONDS + 30) / 60)) "$(nproc)" "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)" \
  "$load" "$(cut -d' ' -f1 /proc/loadavg)" "$commit" "$runs"
for note in "${notes[@]}"; do printf '\n%s.\n' "$note"; done
printf '%s\n' "${table[@]}"
