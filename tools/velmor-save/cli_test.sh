#!/usr/bin/env bash
# Checks velmor-save from the outside: every sample tree dumps to JSON and
# builds back to a file that dumps the same, floats keep their bits, and
# faulty input gives the documented exit codes with a one-line message.
#   cli_test.sh VELMOR_SAVE NRBF_PEER WORKDIR
set -u
tool=$1 peer=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE COMMAND...: runs it, checks the exit code and that stderr is
# one line for a fault (and empty on success).
expect() {
  local want=$1; shift
  "$@" >out.txt 2>err.txt
  local got=$?
  [ "$got" = "$want" ] || fail "$* exited $got, not $want: $(cat err.txt)"
  local lines; lines=$(wc -l <err.txt)
  case $want in
    0) [ "$lines" = 0 ] || fail "$* wrote to stderr: $(cat err.txt)" ;;
    2|3) [ "$lines" = 1 ] || fail "$* wrote $lines lines to stderr" ;;
  esac
}

for tree in empty typical nulls french large settings-default settings-french settings-odd; do
  kind=save; case $tree in settings-*) kind=settings ;; esac
  "$peer" write "$tree" "$tree.bin" || { fail "cannot write $tree"; continue; }
  expect 0 "$tool" dump "$tree.bin"; cp out.txt "$tree.json"
  expect 0 "$tool" build "$kind" "$tree.json" "$tree.rebuilt"
  expect 0 "$tool" dump "$tree.rebuilt"
  cmp -s out.txt "$tree.json" || fail "$tree: the rebuilt file dumps differently"
done

# The one float whose shortest decimal does not survive a double: its dump
# must still build back to the same bits.
cat >odd.json <<'JSON'
{"Sound": 7.038530691851209e-26, "Music": -7.038530691851209e-26, "brightness": -0.0, "language": "French"}
JSON
expect 0 "$tool" build settings odd.json odd.bin
expect 0 "$tool" dump odd.bin; cp out.txt odd1.json
expect 0 "$tool" build settings odd1.json odd2.bin
cmp -s odd.bin odd2.bin || fail "a float changed its bits through JSON"
grep -q '"brightness": -0.0' odd1.json || fail "-0 lost its sign: $(cat odd1.json)"

# A float is the one nearest to the decimal written, not to the double
# nearest to it: just above the midpoint between 1 and the next float, the
# double is the midpoint itself, which would round down to 1. An integer -0
# keeps its sign too, and an integer beyond a double's precision rounds once.
cat >exact.json <<'JSON'
{"Sound": 1.0000000596046447753906250001, "Music": 16777217.000000000000000001, "brightness": -0, "language": null}
JSON
expect 0 "$tool" build settings exact.json exact.bin
expect 0 "$tool" dump exact.bin; cp out.txt exact1.json
grep -q '"Sound": 1.0000001' exact1.json || fail "a decimal went through a double: $(cat exact1.json)"
grep -q '"brightness": -0.0' exact1.json || fail "the integer -0 lost its sign: $(cat exact1.json)"
cat >bigint.json <<'JSON'
{"Sound": 1152921573326323713, "Music": 0, "brightness": 0, "language": null}
JSON
expect 0 "$tool" build settings bigint.json bigint.bin
expect 0 "$tool" dump bigint.bin
grep -q '"Sound": 1.1529216e+18' out.txt || fail "a large integer was rounded twice: $(cat out.txt)"

# Faults.
printf 'not a stream' >garbage.bin
expect 2 "$tool" dump garbage.bin
expect 2 "$tool" dump missing.bin
head -c 700 typical.bin >cut.bin
expect 2 "$tool" dump cut.bin
grep -q "past the end\|truncated" err.txt || fail "a cut file's message: $(cat err.txt)"
# A valid stream whose root is a class of another library.
printf '\x00\x01\x00\x00\x00\xff\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00\x0c\x02\x00\x00\x00\x03App\x05\x01\x00\x00\x00\x05Other\x00\x00\x00\x00\x02\x00\x00\x00\x0b' >other.bin
expect 3 "$tool" dump other.bin
grep -q "Other" err.txt || fail "the other root is not named: $(cat err.txt)"
sed 's/"version"/"versoin"/' typical.json >typo.json
expect 2 "$tool" build save typo.json typo.bin
grep -q 'versoin' err.txt || fail "an unknown member is not named: $(cat err.txt)"
[ -e typo.bin ] && fail "a failed build left a file"
printf '{"Sound": 1, "Music": 1, "brightness": 1e39, "language": null}' >big.json
expect 2 "$tool" build settings big.json big.bin
expect 2 "$tool" build save settings-default.json nope.bin
expect 64 "$tool" build neither typical.json x.bin
expect 64 "$tool"

[ "$failures" = 0 ] && echo "velmor-save: all checks passed"
exit $((failures > 0))
