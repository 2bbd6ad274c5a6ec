# Shared by the end-to-end scripts, which keep the pictures a run took in the
# array `pictures`.

# setup VELMOR SOURCE: the runner and the source tree the script was given;
# a temporary folder `tmp` removed on exit; `shots`, where pictures go
# ($VELMOR_SHOTS when set); `save_tool`, the saved-game tool beside the
# runner; and `fail`, 0 until a check fails. The runs are seeded (VELMOR_SEED,
# 1 unless set): what is left to chance, a candle's flicker or a particle,
# comes the same every run, and so do the pictures checked.
setup() {
  velmor=$1
  src=$2
  export VELMOR_SEED=${VELMOR_SEED:-1}
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  shots=${VELMOR_SHOTS:-$tmp/shots}
  mkdir -p "$shots"
  save_tool=$(dirname "$velmor")/velmor-save
  fail=0
}

# play SCRIPT DATA NAME [RUN [RUNNER-OPTION...]]: runs SCRIPT headless on the
# demo pack for its "# frames N" frames with the data folder DATA, writing the
# pictures of its "# shot FRAME LABEL" lines as $shots/NAME-LABEL.png; the log
# goes to $tmp/RUN.log and the output to $tmp/RUN.out (RUN is NAME unless
# given); further options go to the runner as they are.
play() {
  local script=$1 data=$2 name=$3 run=${4:-$3} args=() frames at label
  args=("${@:5}")
  frames=$(sed -n 's/^# frames \([0-9]*\)$/\1/p' "$script")
  while read -r at label; do
    args+=(--shot "$at:$shots/$name-$label.png")
    pictures+=("$shots/$name-$label.png")
  done < <(sed -n 's/^# shot \([0-9]*\) \([A-Za-z0-9_-]*\)$/\1 \2/p' "$script")
  "$velmor" --headless --frames "$frames" --dt 0.02 --content "$src/content/demo" --data-dir "$data" \
    --script "$script" --log "$tmp/$run.log" "${args[@]}" >"$tmp/$run.out" 2>&1 \
    || { echo "FAIL: $name exited $?"; tail -5 "$tmp/$run.out"; fail=1; }
}

# Helpers of the room checks that carry objects between rooms.
# record DATA ID: the saved record of ID as "LEVEL X Y", or "none".
record() {
  "$save_tool" dump "$1/USER_saveFile.json" | python3 -c "
import json, sys
for o in json.load(sys.stdin)['objects']:
    if o['id'] == sys.argv[1]:
        p = o['obj']['position']
        print(o['obj']['currentLevel'], round(p['x'], 2), round(p['y'], 2)); break
else:
    print('none')" "$2"
}
# expect WHAT GOT WANT
expect() {
  if [ "$2" = "$3" ]; then echo "ok: $1"; else echo "FAIL: $1 (got \"$2\", want \"$3\")"; fail=1; fi
}
# moveto DATA ROOM: the saved game in DATA, its room changed to ROOM.
moveto() {
  "$save_tool" dump "$1/USER_saveFile.json" \
    | python3 -c "import json, sys; d = json.load(sys.stdin); d['curLevel'] = sys.argv[1]; d['rooms'].append(sys.argv[1]); print(json.dumps(d))" "$2" \
      >"$tmp/moved.json"
  "$save_tool" build save "$tmp/moved.json" "$1/USER_saveFile.json" >/dev/null || { echo "FAIL: no save for $2"; fail=1; }
}
# from_save FIXTURE DATA: a data folder DATA whose saved game is built from
# the JSON fixture FIXTURE; the check stops when it cannot be.
from_save() {
  mkdir -p "$2"
  "$save_tool" build save "$1" "$2/USER_saveFile.json" >/dev/null \
    || { echo "FAIL: the save could not be built"; exit 1; }
}
