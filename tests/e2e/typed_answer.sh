#!/usr/bin/env bash
# A typed answer, headless at --dt 0.02, on a copy of the demo pack whose
# title gets a word lock and a button that runs its action: a tap opens the
# input box under the pointer, the script types the word in lower case, and
# the box checks every change and closes by itself; the picture with the box
# open differs from the one after it closed.
set -u
velmor=$1
src=$2
here=$(dirname "$0")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
cp -r "$src/content/demo" "$tmp/pack"
python3 - "$tmp/pack/bundles/scenes/main/menu/menu.scene" <<'PY'
import json, sys
p = sys.argv[1]
d = json.load(open(p))
d["objects"] += [
    {"name": "Canvas_UI", "components": [
        {"type": "Canvas"},
        {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}],
     "children": [{"name": "opener", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "sizeDelta": [120, 60], "anchoredPosition": [-300, -100]},
        {"type": "Image", "color": [1, 1, 1, 0.3]},
        {"type": "Button", "onClick": [{"target": "lock", "component": "ActionAskForInputComponent", "method": "doIt"}]}]}]},
    {"name": "lock", "components": [
        {"type": "MessageBoxComponent"}, {"type": "EnigmaComponent", "dontSave": True},
        {"type": "ActionAskForInputComponent", "correctInput": "LUMEN"},
        {"type": "InputBoxComponent", "idWrongInput": "01_01_hall_WordHint", "xMess": 260, "yMess": 60}]}]
json.dump(d, open(p, "w"))
PY
cat > "$tmp/script.txt" <<'S'
frame 560 mouse move 340 260
frame 560 mouse down left
frame 561 mouse up left
frame 600 text "lu"
frame 610 text "men"
S
"$velmor" --headless --frames 660 --dt 0.02 --content "$tmp/pack" --data-dir "$tmp/data" --script "$tmp/script.txt" \
    --log "$tmp/run.log" --shot 605:"$tmp/open.png" --shot 650:"$tmp/closed.png" >/dev/null 2>&1 || { echo "FAIL: the run exited $?"; fail=1; }
checks=$(grep -oE 'actionText=[a-z]*' "$tmp/run.log" | tr '\n' ' ')
if [ "$checks" = "actionText=l actionText=lu actionText=lum actionText=lume actionText=lumen " ]; then
    echo "ok: every typed change went to the answer check"
else
    echo "FAIL: the answer check saw: $checks"; fail=1
fi
python3 "$here/png_check.py" "$tmp/open.png" "$tmp/closed.png" || fail=1
exit $fail
