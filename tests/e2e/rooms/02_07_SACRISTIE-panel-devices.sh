#!/usr/bin/env bash
# The sacristy's code panel played by a pad alone and by the keyboard alone
# (02_07_SACRISTIE-panel-pad.script and -keys.script, written by
# panel_road_gen.py), from a save in the sacristy: the stick or W A S D bring
# the cursor onto the lock and each wheel, the act key (A, Return) opens the
# action bar, takes Action and steps the wheels to 1 8 4 2, the back key
# closes the lock's bubble; each script uses its device alone, and the
# lock's enigma is in the saved game of each run. Pictures are kept in
# $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/../lib.sh"
setup "$@"
pictures=()
for device in pad keys; do
  script=$src/tests/e2e/rooms/02_07_SACRISTIE-panel-$device.script
  case $device in
    pad) others='^frame [0-9]+ (key|mouse|touch|text) ' ;;
    keys) others='^frame [0-9]+ (pad|mouse|touch) ' ;;
  esac
  if grep -Eq "$others" "$script"; then echo "FAIL: the $device script uses another device"; fail=1; fi
  mkdir -p "$tmp/$device"
  "$save_tool" build save "$src/tests/e2e/rooms/02_07_SACRISTIE-panel-devices-save.json" \
    "$tmp/$device/USER_saveFile.json" >/dev/null || { echo "FAIL: the save could not be built"; exit 1; }
  play "$script" "$tmp/$device" "sacristy-panel-$device" "$device"
  opened=$(grep -c 'INIT IMG' "$tmp/$device.log")
  [ "$opened" = 1 ] || { echo "FAIL: $device: the panel opened $opened times"; fail=1; }
  "$save_tool" dump "$tmp/$device/USER_saveFile.json" >"$tmp/$device.json" \
    || { echo "FAIL: $device: the save cannot be read"; fail=1; continue; }
  python3 - "$tmp/$device.json" "$device" <<'PY' || fail=1
import json, sys
e = json.load(open(sys.argv[1]))["enigmas"]
ok = "02_07_SACRISTIE_E31" in e
print(("ok: " if ok else "FAIL: ") + sys.argv[2] + ": the lock's enigma is in the saved game: " + json.dumps(e))
sys.exit(0 if ok else 1)
PY
done
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
