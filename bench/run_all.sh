#!/usr/bin/env bash
# Builds the optimised preset, generates the inputs in a temporary directory
# and prints one table (Markdown) of dirpick and pscribe next to their peers
# and floors, all measured in this run on the same inputs, interleaved (the
# programs' order turns from round to round): each figure is the median of
# several runs with their range. Progress goes to standard error, the table
# to standard output.
#
# The floors do the host's share of the work and nothing else: dir_floor
# lists a directory the way dirpick's search does (getdents64, fstatat of
# every entry on as many threads), pscribe_floor reads the messages and
# writes a document's worth of bytes, key_floor is a curses screen drawn
# anew on every key (its first frame is the terminal's own floor).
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
# Peers (Debian packages nnn, dialog, enscript, a2ps; GNU time for peak RSS;
# libncurses-dev for the key floor) are used when installed; a missing one
# is named and skipped. tmux is needed for the dirpick part. Nothing is
# installed here.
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
{ cmake --preset default && cmake --build --preset default --target pscribe dirpick dir_floor pscribe_floor message_corpus control_stamps; } \
  >/tmp/run_all-build.$$ 2>&1 || { cat /tmp/run_all-build.$$ >&2; rm -f /tmp/run_all-build.$$; die "build failed"; }
rm -f /tmp/run_all-build.$$
build=$root/build/default
pscribe=$build/pscribe
dirpick=$build/dirpick
control_stamps=$build/bench/control_stamps
source "$root/bench/statistics.sh"
source "$root/bench/tmux_control.sh"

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
key_floor=
if cmake --build --preset default --target key_floor >/dev/null 2>&1; then
  key_floor=$build/bench/key_floor
else
  missing "the key floor (curses)" libncurses-dev
fi
if [[ $parts == *dirpick* ]] && ! have tmux; then
  missing tmux tmux
  parts=${parts//dirpick/}
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/run_all.XXXXXX") || die "no temporary directory"
sock=run_all-$$
cleanup() {
  tm_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LANG=C.UTF-8 TZ=UTC
unset DOSDRIVES  # drive C: is the host's root, so host paths name the inputs

# ------------------------------------------------------------------ figures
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

# ------------------------------------------------------------------ dirpick
# What each program shows once its first full frame is on the screen, given
# the pane text; and the keys that choose the last file (dialog's lists have
# no End key: it takes the first file; the key floor chooses nothing).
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
frame_keyfloor() {  # the last row of the first screen
  rows_of "$1"
  [[ ${pane_rows[24]:-} == "row      24 of the screen after 0 keys"* ]]
}
changed() { [[ $1 != "$before" ]]; }

declare -A pick_of label_of command_of key_label=([PPage]=PgUp [NPage]=PgDn [Home]=Home [End]=End [Up]=Up)
label_of=([floor]="floor: getdents64, fstatat each (threads as dirpick)" [keyfloor]="terminal floor: curses, first frame"
  [dirpick]="dirpick" [nnn]="nnn -p" [dialog]="dialog --fselect")
pick_of=([dirpick]="End Enter" [nnn]="End Enter" [dialog]="Tab Tab Tab Tab Space Enter" [keyfloor]="Enter")

# command_for NAME DIR: the command line of a program in a pane, in $COMMAND.
command_for() {
  case $1 in
    dirpick) COMMAND=("$dirpick" -o "$work/result.txt") ;;
    nnn) COMMAND=(nnn -p "$work/result.txt") ;;
    dialog) COMMAND=(dialog --output-fd 3 --fselect "$2/" 22 76) ;;
    keyfloor) COMMAND=("$key_floor") ;;
  esac
}

# pane_run KEY NAME DIR: one run of a program in a pane: the first full
# frame, then its choosing keys, until it has ended.
pane_run() {
  local key=$1 name=$2 dir=$3 start
  command_for "$name" "$dir"
  rm -f "$work/result.txt"
  launch "$dir" "${COMMAND[@]}"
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
  [[ $name == keyfloor ]] && return
  [[ $name == dialog ]] && mv "$state.fd3" "$work/result.txt"
  if [[ ! -s $work/result.txt ]]; then
    failed[$key.result]="no result"
    return
  fi
  add "$key.result" $(($(<"$state.end") - start))
  [[ -n $gnutime ]] && add "$key.rss" "$(tail -1 "$state.rss")"
}

# key_latency DIR NAME...: each program in a pane of its own at the end of
# the list, then round after round each key's time from sending it until
# the output that changed the pane arrived, the programs taking turns key
# by key (the key floor pages through its screens the same way).
key_latency() {
  local dir=$1 round k start name
  shift
  local -A pane_of
  for name in "$@"; do
    command_for "$name" "$dir"
    launch "$dir" "${COMMAND[@]}"
    go
    capture_until "$session" "frame_$name" "$limit" || { failed[keys.$name]="no frame"; continue; }
    pane_of[$name]=$session
    tm capture-pane -p -t "$session"
    before=$REPLY_TEXT
    tm send-keys -t "$session" End
    capture_until "$session" changed 60 || { failed[keys.$name]="End did not move"; unset "pane_of[$name]"; }
  done
  for ((round = 0; round < runs; round++)); do
    for k in PPage NPage Home End Up; do
      rotated "$round" "$@"
      for name in "${ROTATED[@]}"; do
        [[ -n ${pane_of[$name]:-} ]] || continue
        await_quiet
        tm capture-pane -p -t "${pane_of[$name]}"
        before=$REPLY_TEXT
        now
        start=$NOW
        tm send-keys -t "${pane_of[$name]}" "$k"
        capture_until "${pane_of[$name]}" changed 10 "$start" || { failed[keys.$name.$k]="no change"; continue; }
        add "keys.$name.$k" $((SEEN - start))
      done
    done
  done
  for name in "${!pane_of[@]}"; do tm kill-pane -t "${pane_of[$name]}"; done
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
  local peers=(dirpick) programs name n dir largest=${sizes##* } run
  have nnn && peers+=(nnn)
  have dialog && peers+=(dialog)
  programs=(floor "${peers[@]}")
  [[ -n $key_floor ]] && programs+=(keyfloor)
  for n in $sizes; do
    dir=$work/dir$n
    progress "dirpick: making $n files..."
    make_names "$dir" "$n"
    "$build/bench/dir_floor" "$dir" >/dev/null  # one untimed listing fills the caches
    for ((run = 1; run <= runs; run++)); do
      progress "dirpick: N = $n, run $run of $runs"
      rotated "$run" "${programs[@]}"
      for name in "${ROTATED[@]}"; do
        if [[ $name == floor ]]; then
          timed "$n.floor" /dev/null "$build/bench/dir_floor" "$dir"
        else
          pane_run "$n.$name" "$name" "$dir"
        fi
      done
    done
    if [[ $n == "$largest" ]]; then
      progress "dirpick: keys at the end of $n rows"
      local keyed=(dirpick)
      have nnn && keyed+=(nnn)
      [[ -n $key_floor ]] && keyed+=(keyfloor)
      key_latency "$dir" "${keyed[@]}"
    fi
    rm -rf "$dir"
  done

  table+=("" "**dirpick**, tmux 80 x 25, N empty files with long names (all aliased) in one directory: seconds from the start to the first full frame, and to the end after the keys that choose a file. The directory floor lists the directory as dirpick's search does (getdents64, then fstatat of every entry on the same number of threads) as a process of its own, without a terminal; the terminal floor is the first frame of a curses program that reads nothing. Ratios are dirpick's median over the program's." "")
  row " N " " program " " first frame (s) " " dirpick / it " " chosen, ended (s) " " dirpick / it " " peak RSS (MB) " " dirpick / it "
  row "---" "---" "---:" "---:" "---:" "---:" "---:" "---:"
  for n in $sizes; do
    for name in "${programs[@]}"; do
      local frame=$n.$name.frame plain=1
      [[ $name == floor ]] && frame=$n.floor
      [[ $name == floor || $name == keyfloor ]] && plain=
      row " $(short "$n") " " ${label_of[$name]} " " $(seconds "$frame") " " $(ratio "$n.dirpick.frame" "$frame") " \
        " $([[ -n $plain ]] && seconds "$n.$name.result" || echo -) " \
        " $([[ -n $plain ]] && ratio "$n.dirpick.result" "$n.$name.result" || echo -) " \
        " $(megabytes "$n.$name.rss") " " $([[ -n $plain ]] && ratio "$n.dirpick.rss" "$n.$name.rss" || echo -) "
    done
    [[ -n $key_floor ]] &&
      row " $(short "$n") " " dirpick less the terminal floor, over the directory floor " " " " $(ratio_after "$n.dirpick.frame" "$n.keyfloor.frame" "$n.floor") " " " " " " " " "
  done
  have nnn || row " " " nnn -p " " not installed " " " " " " " " " " "
  have dialog || row " " " dialog --fselect " " not installed " " " " " " " " " " "
  table+=("" "dialog's lists have no End key: its figure after the first frame is Tab to the File list, Space and Enter, which choose the first file.")

  table+=("" "**Keys at the end of the $(short "$largest") list**: ms from sending the key until the output that changed the pane came back from tmux (timed as it arrived), round trip through tmux included; median and range of $runs each, the programs taking turns. The key floor is a curses screen drawn anew on each key." "")
  local -a keycols=(" key " " dirpick ") rule=("---" "---:")
  [[ -n $key_floor ]] && keycols+=(" key floor " " dirpick / floor ") rule+=("---:" "---:")
  have nnn && keycols+=(" nnn -p ") rule+=("---:")
  row "${keycols[@]}"
  row "${rule[@]}"
  local k
  for k in PPage NPage Home End Up; do
    local -a cells=(" ${key_label[$k]} " " $(millis "keys.dirpick.$k") ")
    [[ -n $key_floor ]] && cells+=(" $(millis "keys.keyfloor.$k") " " $(ratio "keys.dirpick.$k" "keys.keyfloor.$k") ")
    have nnn && cells+=(" $(millis "keys.nnn.$k") ")
    row "${cells[@]}"
  done
}

# ------------------------------------------------------------------ pscribe
pscribe_part() {
  local mb dir count bytes run smallest=${corpora%% *} name document
  mkdir -p "$work/out"
  table+=("" "**pscribe**: generated mail and news messages (bench/message_corpus), one file each, into one document; seconds of the whole run. The floor opens, reads (ordinary reads, to a short one) and closes each message and writes the document's size in 64 KB writes; cat copies the files in the kernel (copy_file_range) and writes only the messages' bytes. Ratios are pscribe's median over the program's." "")
  row " input " " program " " time (s) " " pscribe / it " " peak RSS (MB) " " pscribe / it "
  row "---" "---" "---:" "---:" "---:" "---:"
  for mb in $corpora; do
    dir=$work/corpus$mb
    mkdir -p "$dir"
    read -r count _ bytes _ < <("$build/bench/message_corpus" "$dir" bytes $((mb * 1000000)))
    local -a files peers=(pscribe floor cat)
    cd "$dir" && files=(m*.txt) && cd "$root"
    have enscript && peers+=(enscript)
    have a2ps && [[ $mb == "$smallest" ]] && peers+=(a2ps)
    # One untimed run fills the caches and gives the document's size.
    (cd "$dir" && "$pscribe" -o "$work/out/pscribe.ps" "${files[@]}") || die "pscribe failed on the corpus"
    document=$(stat -c %s "$work/out/pscribe.ps")
    for ((run = 1; run <= runs; run++)); do
      progress "pscribe: $mb MB, run $run of $runs"
      rotated "$run" "${peers[@]}"
      for name in "${ROTATED[@]}"; do
        cd "$dir"
        case $name in
          pscribe) timed "$mb.pscribe" /dev/null "$pscribe" -o "$work/out/pscribe.ps" "${files[@]}" ;;
          floor) timed "$mb.floor" /dev/null "$build/bench/pscribe_floor" "$work/out/floor.ps" "$document" "${files[@]}" ;;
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
        pscribe) label="pscribe -o file ($((document / 1000000)) MB)" ;;
        floor) label="floor: read each, write as much" ;;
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
    rotated "$run" new existing
    for name in "${ROTATED[@]}"; do timed "$name" /dev/null "$pscribe" -o "$name.ps" "${files[@]}"; done
  done
  cd "$root"
  table+=("" "**pscribe -o a file in the messages' directory**: a new file against one that exists." "")
  row " input " " new output (s) " " existing output (s) " " new / existing " " peak RSS, new (MB) " " existing (MB) "
  row "---" "---:" "---:" "---:" "---:" "---:"
  row " 8000 messages, $((bytes / 1000000)) MB " " $(seconds new) " " $(seconds existing) " " $(ratio new existing) " \
    " $(megabytes new.rss) " " $(megabytes existing.rss) "
}

# ------------------------------------------------------------------ goals
# goal TEXT VALUE LIMIT: a goal row, whether VALUE (a ratio with one decimal
# more than the table, so that rounding decides nothing) is at most LIMIT;
# nothing when the figure was not measured.
goals=()
goal() {
  [[ $2 == - || -z $2 || $2 == *[!0-9.-]* ]] && return
  goals+=("| $1 | $2 | $3 | $(awk -v v="$2" -v l="$3" 'BEGIN { print v <= l ? "holds" : "does not hold" }') |")
}
goals_table() {
  local n k
  if [[ $parts == *pscribe* ]]; then
    goal "pscribe over the floor, 100 MB" "$(ratio 100.pscribe 100.floor 3)" 1.5
    goal "pscribe over enscript, 100 MB" "$(ratio 100.pscribe 100.enscript 3)" 0.15
    goal "8,000 messages, new output over existing" "$(ratio new existing 3)" 1.5
  fi
  if [[ $parts == *dirpick* ]]; then
    for n in 100000 1000000; do
      goal "first frame less the terminal floor, over the directory floor, $(short $n)" \
        "$(ratio_after $n.dirpick.frame $n.keyfloor.frame $n.floor 3)" 1.1
      goal "first frame over dialog's, $(short $n)" "$(ratio $n.dirpick.frame $n.dialog.frame 3)" 0.7
      goal "first frame over nnn's, $(short $n)" "$(ratio $n.dirpick.frame $n.nnn.frame 3)" 0.5
    done
    goal "peak RSS over dialog's, 1M" "$(ratio 1000000.dirpick.rss 1000000.dialog.rss 3)" 0.5
    if [[ ${sizes##* } == 1000000 ]]; then
      for k in PPage NPage Home End Up; do
        goal "${key_label[$k]} at the end of 1M rows over the key floor" "$(ratio "keys.dirpick.$k" "keys.keyfloor.$k" 3)" 1.5
      done
    fi
  fi
  ((${#goals[@]})) || return 0
  table+=("" "**Goals** (ratios of the medians above)." "" "| goal | measured | at most | |" "|---|---:|---:|---|" "${goals[@]}")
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
