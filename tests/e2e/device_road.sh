#!/usr/bin/env bash
# The whole road by one device alone (tests/e2e/DEVICE-road.script: touch,
# pad or keys), from a fresh data folder, from the title with New game to the
# credits and the title again: the checks of every road (road_checks.sh) on
# its log and its saved game, and its pictures, one per room at least.
# Pictures are kept in $VELMOR_SHOTS when it is set.
set -u
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/road_checks.sh"
device=$3
setup "$1" "$2"
script=$src/tests/e2e/$device-road.script

# Nothing but the device's own events: a stray click or key would let the
# road pass where that device's player could not.
case $device in
  touch) others='^frame [0-9]+ (mouse|key|pad|text) ' ;;
  pad) others='^frame [0-9]+ (mouse|key|touch|text) ' ;;
  keys) others='^frame [0-9]+ (mouse|touch|pad) ' ;;
  *) echo "FAIL: no road for the device $device"; exit 1 ;;
esac
if grep -qE "$others" "$script"; then
  echo "FAIL: the $device road uses another device:"; grep -nE "$others" "$script" | head -5; fail=1
else echo "ok: the $device road uses its device alone"; fi

pictures=()
play "$script" "$tmp/data" "$device-road" road
typed=$(sed -n 's/^# typed \(.*\)$/\1 /p' "$script")
# "# road whole": the road goes through every room of the second act, as the
# main road does; else it takes the second act's one errand.
whole=$(sed -n 's/^# road \(whole\)$/\1/p' "$script")
road_checks road "$tmp/data" "$typed" $whole
python3 "$src/tests/e2e/png_check.py" "${pictures[@]}" || fail=1
exit $fail
