#!/usr/bin/env bash
# Broken copies of the demo pack, run headless as a careless or hostile
# author would make them: each fault is logged with its file, the game never
# crashes, and it either goes on to the title (a fault it can live with) or
# ends with exit 3 and says why (a scene it must reach cannot be loaded).
set -u
velmor=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# case_ NAME EXPECTED_EXIT LOG_PATTERN PYTHON_MUTATION [SCENE]: SCENE (the title
# by default) is reached when the run goes on.
case_() {
  local name=$1 code=$2 pattern=$3 mutation=$4 reach=${5:-menu} pack="$tmp/$1/pack"
  mkdir -p "$tmp/$name"
  cp -r "$src/content/demo" "$pack"
  (cd "$pack" && python3 -c "$mutation") || { echo "FAIL: $name: the mutation failed"; fail=1; return; }
  "$velmor" --headless --frames 450 --dt 0.02 --content "$pack" --data-dir "$tmp/$name/data" \
    --log "$tmp/$name/run.log" >"$tmp/$name/out" 2>&1
  local rc=$?
  local why=""
  [ "$rc" = "$code" ] || why="exited $rc, expected $code;"
  grep -q -- "$pattern" "$tmp/$name/run.log" || why="$why; the log does not say '$pattern'"
  grep -qE 'AddressSanitizer|runtime error|terminate called' "$tmp/$name/out" && why="$why; it crashed"
  if [ "$code" = 0 ] && ! grep -q "Scene \"$reach\" loaded" "$tmp/$name/run.log"; then why="$why; \"$reach\" was not reached"; fi
  if [ "$code" = 3 ] && [ "$(grep -c 'The game cannot go on' "$tmp/$name/run.log")" != 1 ]; then
    why="$why; the reason is not said once"
  fi
  if [ -n "$why" ]; then
    echo "FAIL: $name: $why"; tail -5 "$tmp/$name/out"; fail=1
  else
    echo "ok: $name -> $rc"
  fi
}

py_prelude='import json, struct, zlib, os
splash = "bundles/scenes/main/splash/splash.scene"
def edit(path, f):
    d = json.load(open(path)); f(d); json.dump(d, open(path, "w"))
'

case_ name-is-a-number 0 'splash: object "GameObject": name must be a text' "$py_prelude
edit(splash, lambda d: d['objects'][5].__setitem__('name', 42))"

case_ field-of-the-wrong-type 0 'Camera.orthographicSize: expected a number' "$py_prelude
edit(splash, lambda d: d['objects'][0]['components'][0].__setitem__('orthographicSize', 'big'))"

case_ objects-nested-5000-deep 3 'splash: objects are nested more than 256 levels deep' "$py_prelude
text = open(splash).read().rstrip()
assert text.endswith(']\n}') or text.endswith(']}')
deep = '{\"name\": \"n\", \"children\": [' * 5000 + '{\"name\": \"leaf\"}' + ']}' * 5000
open(splash, 'w').write(text[:text.rindex(']')] + ', ' + deep + ']}')"

case_ missing-bundle 3 'The game cannot go on: the scene "menu" cannot be loaded' "$py_prelude
import shutil; shutil.rmtree('bundles/scenes/main/menu')"

case_ truncated-scene 3 'menu: not valid JSON' "$py_prelude
p = 'bundles/scenes/main/menu/menu.scene'; t = open(p).read(); open(p, 'w').write(t[:len(t) // 2])"

case_ missing-built-in-scene 3 'The game cannot go on: the scene "_bundleInitializator" cannot be loaded' "$py_prelude
os.remove('scenes/_bundleInitializator.scene')"

case_ huge-picture 0 'the picture is 12000x12000 pixels; at most 8192' "$py_prelude
w = h = 12000
raw = (b'\\0' + bytes((w + 7) // 8)) * h
def chunk(t, data): return struct.pack('>I', len(data)) + t + data + struct.pack('>I', zlib.crc32(t + data))
png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 1, 0, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
open('bundles/scenes/main/splash/Assets/splash/logo_studio.png', 'wb').write(png)"

case_ lying-wav 0 'a damaged WAV file: the header announces' "$py_prelude
p = 'bundles/sounds/Assets/sounds/Sounds FX/splash_chime.wav'; b = open(p, 'rb').read(); open(p, 'wb').write(b[:60])"

# The splash goes on to the sound advice, the first scene that shows a text.
case_ unreadable-text-table 0 'Text table "English" has no readable line' "$py_prelude
open('resources/English.txt', 'w').write('nothing here\nthat reads as a text line\n')
edit(splash, lambda d: d['objects'][4]['components'][0].__setitem__('nextScene', 'SoundDisclaimer'))" SoundDisclaimer

exit $fail
