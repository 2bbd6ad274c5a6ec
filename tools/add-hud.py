#!/usr/bin/env python3
"""Adds the in-game HUD, the pause menu and the panels' frames to the
"Canvas_UI" of the demo rooms (run once; a room that has them is left alone).
The objects are appended as one block so that the rest of each file stays as it is."""
import json, re, sys

ROOMS = [
    "content/demo/bundles/scenes/00/00_01_depart/00_01_depart.scene",
    "content/demo/bundles/scenes/01/01_01_hall/01_01_hall.scene",
    "content/demo/bundles/scenes/01/01_09_remise/01_09_remise.scene",
    "content/demo/bundles/scenes/01/01_05_cage-escalier/01_05_cage-escalier.scene",
]

def rect(size, pos, anchor=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
            "sizeDelta": list(size), "anchoredPosition": list(pos)}

def text(key, size=22, name="Text"):
    return {"name": name, "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
        {"type": "Text", "text": key, "fontSize": size, "color": [0.93, 0.91, 0.98, 1], "alignment": 4, "fontStyle": 0},
        {"type": "LocalizationUITranslator"}]}

def button(name, key, size, pos, path, anchor=(0.5, 0.5), font=22):
    return {"name": name, "components": [
        rect(size, pos, anchor),
        {"type": "Image", "color": [1, 1, 1, 1]},
        {"type": "Button", "targetGraphic": path + "/" + name, "colors": {
            "normalColor": [0.28, 0.25, 0.45, 0.9], "highlightedColor": [0.45, 0.4, 0.68, 1],
            "pressedColor": [0.6, 0.52, 0.3, 1], "selectedColor": [0.45, 0.4, 0.68, 1],
            "disabledColor": [0.2, 0.2, 0.24, 0.6], "fadeDuration": 0.1}}],
        "children": [text(key, font)]}

def panel(name, title_key, pos, children=()):
    # A frame with its title; the screens that fill it come later.
    return {"name": name, "components": [rect((900, 560), pos), {"type": "Image", "color": [0.08, 0.07, 0.14, 0.92]}],
            "children": [{"name": "Title", "components": [rect((800, 60), (0, 230))] ,
                          "children": [text(title_key, 32)]}] + list(children)}

def block():
    hud_path = "Canvas_UI/HUD"
    hud = {"name": "HUD", "components": [rect((0, 0), (0, 0), (0, 1))], "children": [
        button("HUD_Pause", "hud_pause", (110, 40), (70, -35), hud_path, (0, 1), 18),
        button("HUD_Journal", "hud_journal", (110, 40), (190, -35), hud_path, (0, 1), 18),
        button("HUD_Codex", "hud_codex", (110, 40), (310, -35), hud_path, (0, 1), 18),
        button("HUD_Map", "hud_map", (110, 40), (430, -35), hud_path, (0, 1), 18),
    ]}
    mp = "Canvas_UI/PanelMenu/buttons"
    names = [("Resume", "pause_resume"), ("Journal", "hud_journal"), ("Codex", "hud_codex"), ("Map", "hud_map"),
             ("Options", "menu_options"), ("BackToMenu", "pause_title"), ("Quit", "pause_quit")]
    buttons = [button(n, k, (320, 44), (0, 150 - 56 * i), mp) for i, (n, k) in enumerate(names)]
    op = "Canvas_UI/PanelMenu/PanelOptions"
    language = button("Language", "", (300, 40), (0, -10), op)
    language["children"][0]["components"] = language["children"][0]["components"][:2]  # the button writes its label
    language["components"].append({"type": "LanguageButton", "label": op + "/Language/Text",
                                   "engText": "Language: English", "frText": "Langue : fran\u00e7ais"})
    language["components"][2]["onClick"] = [{"target": op + "/Language", "method": "ChangeLanguage",
                                              "component": "LanguageButton"}]
    options = {"name": "PanelOptions", "active": False,
               "components": [rect((420, 200), (420, 0)), {"type": "Image", "color": [0.08, 0.07, 0.14, 0.95]}],
               "children": [{"name": "Title", "components": [rect((400, 50), (0, 60))], "children": [text("menu_options", 26)]},
                            language]}
    pause = {"name": "PanelMenu", "components": [rect((420, 520), (0, 0)), {"type": "Image", "color": [0.08, 0.07, 0.14, 0.92]}],
             "children": [{"name": "Title", "components": [rect((400, 50), (0, 215))], "children": [text("pause_title_text", 30)]},
                          {"name": "buttons", "components": [rect((420, 400), (0, -20))], "children": buttons}, options]}
    # Closed panels wait out of the view until a key or button brings them in.
    away = (3000, 3000)
    return [hud, pause, panel("Panel - journal", "panel_journal", away), panel("Panel - codex", "panel_codex", away),
            panel("Maps", "panel_map", away)]

def object_end(text, start):
    """The index of the closing brace of the object that opens at `start`."""
    depth, i, in_str = 0, start, False
    while True:
        ch = text[i]
        if in_str:
            if ch == "\\": i += 1
            elif ch == '"': in_str = False
        elif ch == '"': in_str = True
        elif ch in "{[": depth += 1
        elif ch in "}]":
            depth -= 1
            if depth == 0: return i
        i += 1

for path in ROOMS:
    src = open(path).read()
    doc = json.loads(src)
    canvas = next(o for o in doc["objects"] if o["name"] == "Canvas_UI")
    if any(k["name"] == "HUD" for k in canvas.get("children", [])):
        continue
    assert "children" not in canvas, path
    at = src.index('"name": "Canvas_UI"')
    start = src.rindex("{", 0, at)
    end = object_end(src, start)
    added = ',\n     "children": ' + json.dumps(block(), separators=(", ", ": "))
    src = src[:end] + added + src[end:]
    json.loads(src)
    open(path, "w").write(src)
    print("HUD added to", path)


# --- the journal: its panel and its feather from their templates
#
# The frame "Panel - journal" becomes the journal panel itself: the level
# singleton moves that object in and out of view and talks to its screen, and
# the screen finds the menu page on its parent, "Canvas_UI". The feather sits
# under the HUD's Journal button; its tutorial needs a DisplayTutoBox on the
# canvas. Only the journal's objects are touched, so the script can be run
# again after the rest of the HUD changed.

JOURNAL = "content/demo/bundles/common/Assets/Prefabs/Journal/"
TUTO_BOX = {"type": "DisplayTutoBox", "tutoBox": {"bundle": "common", "path": "Assets/Prefabs/TutoBox.prefab"}}

def from_template(file, name, away=None):
    """The template's object renamed `name` under Canvas_UI, its own paths rewritten."""
    root = json.load(open(JOURNAL + file))
    text = json.dumps(root).replace('"' + root["name"] + '/', '"Canvas_UI/' + name + '/')
    obj = json.loads(text)
    obj["name"] = name
    if away:
        next(c for c in obj["components"] if c["type"] == "RectTransform")["anchoredPosition"] = list(away)
    return json.dumps(obj, separators=(", ", ": "), ensure_ascii=False)

def object_start(src, name):
    at = src.find('{"name": "%s"' % name)
    return at if at >= 0 else None

def add_journal(path):
    src = open(path).read()
    doc = json.loads(src)
    canvas = next(o for o in doc["objects"] if o["name"] == "Canvas_UI")
    kids = {k["name"]: k for k in canvas.get("children", [])}
    if "Panel - journal" not in kids:
        return
    changed = False
    if not any(c["type"] == "JournalController" for c in kids["Panel - journal"].get("components", [])):
        start = object_start(src, "Panel - journal")
        end = object_end(src, start)
        src = src[:start] + from_template("JournalPanel.prefab", "Panel - journal", (3000, 3000)) + src[end + 1:]
        changed = True
    if "JournalFeather" not in kids:
        start = object_start(src, "Panel - journal")
        end = object_end(src, start)
        src = src[:end + 1] + ", " + from_template("JournalFeather.prefab", "JournalFeather") + src[end + 1:]
        changed = True
    if not any(c["type"] == "DisplayTutoBox" for c in canvas["components"]):
        at = src.index('"name": "Canvas_UI"')
        marker = '{"type": "MainMenuController"}'
        i = src.index(marker, at)
        src = src[:i + len(marker)] + ", " + json.dumps(TUTO_BOX, separators=(", ", ": ")) + src[i + len(marker):]
        changed = True
    if changed:
        json.loads(src)
        open(path, "w").write(src)
        print("journal added to", path)

for path in ROOMS:
    add_journal(path)
