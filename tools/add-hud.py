#!/usr/bin/env python3
"""Adds the in-game HUD, the pause menu and the panels' frames to the
"Canvas_UI" of every demo room (once; a room that has them is left alone).
The objects are appended as one block so that the rest of each file stays as it is.
Then the codex panel and the map, which grow with the game, are written again
in every room from the definitions below (each replaces its own object only),
with the templates they make (the codex thumbnail, the chapter maps)."""
import glob, json, os, re, sys

# Every room of the pack: the scenes of the numbered chapter folders.
ROOMS = sorted(glob.glob("content/demo/bundles/scenes/[0-9][0-9]/*/*.scene"))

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

def close_cross(pos, anchor=(0.5, 0.5)):
    # The screens' cross: the level singleton binds every "CloseScreen" to
    # what the menu key does, so a click or a tap closes the screen.
    return {"name": "CloseScreen", "components": [
        rect((48, 48), pos, anchor),
        {"type": "Image", "color": [1, 1, 1, 1], "sprite": {"bundle": "common", "path": "Assets/Sprites/books/close.png"}},
        {"type": "Button"}]}


def codex_panel():
    P = "Canvas_UI/Panel - codex"
    def image(color, sprite=None, **extra):
        c = {"type": "Image", "color": list(color)}
        if sprite:
            c["sprite"] = {"bundle": "common", "path": sprite}
        c.update(extra)
        return c
    def click(target, method, component):
        return [{"target": target, "method": method, "component": component}]

    zones = []
    for k, zone in enumerate(("00", "01")):
        zp = P + "/Zones/Zone" + zone
        zones.append({"name": "Zone" + zone, "components": [
            rect((100, 100), (0, 110 - 130 * k)),
            image((1, 1, 1, 1), "Assets/Sprites/codex/zone_off.png"),
            {"type": "BoxCollider2D", "size": [100, 100]},
            {"type": "CodexZoneSelector", "zoneId": zone, "sc": P,
             "on": {"bundle": "common", "path": "Assets/Sprites/codex/zone_on.png"},
             "off": {"bundle": "common", "path": "Assets/Sprites/codex/zone_off.png"}}],
            "children": [{"name": "Frame", "components": [rect((100, 100), (0, 0))]},
                         {"name": "Label", "components": [rect((100, 100), (0, 0))],
                          "children": [text("codex_zone_" + zone, 16)]}]})
    lp = P + "/List"
    listview = {"name": "List", "components": [
        rect((170, 520), (-290, -20)), image((0.05, 0.05, 0.09, 0.8)),
        {"type": "ScrollRect", "content": lp + "/Viewport/Content", "viewport": lp + "/Viewport",
         "horizontal": False, "vertical": True, "movementType": 2, "verticalScrollbar": lp + "/Scrollbar"}],
        "children": [
            {"name": "Viewport", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                 "sizeDelta": [-20, 0], "anchoredPosition": [-10, 0]},
                image((1, 1, 1, 1)), {"type": "Mask", "showMaskGraphic": False}],
             "children": [{"name": "Content", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                  "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}]}]},
            {"name": "Scrollbar", "components": [
                {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5],
                 "sizeDelta": [14, 0], "anchoredPosition": [0, 0]},
                image((0.2, 0.18, 0.28, 0.8)),
                {"type": "Scrollbar", "direction": 2, "handleRect": lp + "/Scrollbar/Handle"}],
             "children": [{"name": "Handle", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                  "sizeDelta": [0, 0], "anchoredPosition": [0, 0]},
                 image((0.6, 0.52, 0.78, 1))]}]}]}
    zp = P + "/zoom"
    zoom = {"name": "zoom", "active": False, "components": [
        rect((420, 560), (0, 0)), image((1, 1, 1, 0), preserveAspect=True),
        {"type": "CodexZoomComponent", "exitButton": zp + "/Exit", "nextButton": zp + "/Next",
         "previousButton": zp + "/Previous", "foregroundZoom": P + "/ZoomBackdrop"}],
        "children": [
            {"name": "Exit", "components": [rect((48, 48), (240, 270)),
                                            image((1, 1, 1, 0), "Assets/Sprites/books/close.png"),
                                            {"type": "Button", "onClick": click(zp, "Quit", "CodexZoomComponent")}]},
            {"name": "Next", "components": [rect((64, 64), (270, 0)),
                                            image((1, 1, 1, 0), "Assets/Sprites/books/arrow_right.png"),
                                            {"type": "Button", "onClick": click(zp, "Next", "CodexZoomComponent")}]},
            {"name": "Previous", "components": [rect((64, 64), (-270, 0)),
                                                image((1, 1, 1, 0), "Assets/Sprites/books/arrow_left.png"),
                                                {"type": "Button", "onClick": click(zp, "Previous", "CodexZoomComponent")}]}]}
    return {"name": "Panel - codex", "components": [
        rect((1100, 620), (3000, 3000)), image((0.08, 0.07, 0.14, 0.94)),
        {"type": "CodexBehaviour", "scroll": P},
        {"type": "ScrollViewController", "initX": 0, "sizeItem": 150,
         "prefabToInstanciate": {"bundle": "common", "path": "Assets/Prefabs/Codex/ItemCodex.prefab"},
         "mainImg": P + "/mainImg", "viewportContent": lp + "/Viewport/Content", "zoom": zp,
         "scroll": lp + "/Scrollbar"},
        {"type": "CodexMenuController", "buttons": [P + "/Zones/Zone00/Frame", P + "/Zones/Zone01/Frame"],
         "selector": P + "/Selector", "rectScroll": lp}],
        "children": [
            {"name": "Title", "components": [rect((800, 60), (0, 275))], "children": [text("panel_codex", 32)]},
            {"name": "Zones", "components": [rect((100, 400), (-470, 20))], "children": zones},
            listview,
            {"name": "mainImg", "components": [rect((560, 500), (210, -20)), image((0, 0, 0, 0), preserveAspect=True),
                                               {"type": "Button", "onClick": click(P, "Zoom", "ScrollViewController")}]},
            {"name": "Hint", "components": [rect((560, 30), (210, -285))], "children": [text("codex_hint", 18)]},
            {"name": "Selector", "components": [rect((150, 150), (0, 0)),
                                                image((1, 0.85, 0.35, 0.3), raycastTarget=False)]},
            close_cross((515, 275)),
            {"name": "ZoomBackdrop", "active": False, "components": [rect((1280, 720), (0, 0)),
                                                                     image((0.02, 0.02, 0.05, 0.9))]},
            zoom]}


def item_template():
    return {"name": "Item codex", "components": [
        rect((140, 140), (0, 0)),
        {"type": "Image", "color": [1, 1, 1, 1], "raycastTarget": False,
         "sprite": {"bundle": "common", "path": "Assets/Sprites/codex/thumb_frame.png"}}],
        "children": [{"name": "Thumb", "components": [
            rect((120, 120), (0, 0)), {"type": "Image", "color": [1, 1, 1, 1], "preserveAspect": True},
            {"type": "Button", "onClick": [{"target": "Item codex/Thumb", "method": "click",
                                            "component": "ItemCodexComponent"}]},
            {"type": "ItemCodexComponent"}]}]}


MAP_ROOMS = [  # object name (a part of the room's scene name), picture, size, place, label key
    ("00_01_depart", "room_depart", (150, 150), (-290, -110), "map_room_depart"),
    ("01_01_hall", "room_hall", (260, 170), (0, -60), "map_room_hall"),
    ("01_09_remise", "room_remise", (150, 150), (0, 150), "map_room_remise"),
    ("01_05_cage-escalier", "room_stairs", (150, 150), (290, -60), "map_room_stairs"),
]


def map_template():
    root = "Map chapter 1"
    rooms = []
    for name, picture, size, pos, key in MAP_ROOMS:
        rooms.append({"name": name, "active": False, "components": [
            rect(size, pos), {"type": "Image", "color": [1, 1, 1, 1],
                              "sprite": {"bundle": "common", "path": "Assets/Sprites/map/" + picture + ".png"}}],
            "children": [{"name": "Label", "components": [rect((size[0], 30), (0, -size[1] / 2 - 16))],
                          "children": [text(key, 18)]}]})
        rooms[-1]["children"][0]["children"][0]["components"][1]["color"] = [0.2, 0.14, 0.1, 1]
    return {"name": root, "components": [
        rect((860, 460), (0, -30)),
        {"type": "Image", "color": [1, 1, 1, 1], "sprite": {"bundle": "common", "path": "Assets/Sprites/map/parchment.png"}},
        {"type": "MapManager", "title": "map_title_01", "rooms": [root + "/" + r[0] for r in MAP_ROOMS],
         "activeRoomColor": [1, 0.9, 0.5, 1], "inactiveRoomColor": [0.62, 0.6, 0.72, 1]}],
        "children": rooms}


def maps_panel():
    M = "Canvas_UI/Maps"
    def arrow(name, picture, pos, method):
        return {"name": name, "active": False, "components": [
            rect((64, 64), pos),
            {"type": "Image", "color": [1, 1, 1, 1], "sprite": {"bundle": "common", "path": "Assets/Sprites/map/" + picture + ".png"}},
            {"type": "Button", "onClick": [{"target": M, "method": method, "component": "MapInstantiator"}]}]}
    # The map's own title names it, over the backdrop.
    overlay = {"name": "Overlay", "active": False, "components": [
        rect((1000, 620), (0, 0)), {"type": "Image", "color": [0.08, 0.07, 0.14, 0.94]}],
        "children": [close_cross((465, 275))]}
    return {"name": "Maps", "components": [
        rect((1000, 620), (0, 0)),
        {"type": "MapInstantiator", "prev": M + "/Prev", "next": M + "/Next", "overlay": M + "/Overlay",
         "maps": [{"bundle": "common", "path": "Assets/Prefabs/Maps/Map01.prefab"}]}],
        "children": [overlay,
                     {"name": "mapTitle", "components": [rect((800, 50), (0, 262))], "children": []},
                     arrow("Prev", "arrow_left", (-465, -30), "previousMap"),
                     arrow("Next", "arrow_right", (465, -30), "nextMap")]}


def title_text():
    t = text("", 30, "mapTitle")["components"]
    t[1]["raycastTarget"] = False  # over the journal's tabs while the map is away
    return t[:2]  # the map writes its title; no translator


def replace_object(src, name, obj):
    """Writes `obj` over the object named `name` (its first occurrence)."""
    at = src.index('"name": "%s"' % name)
    start = src.rindex("{", 0, at)
    end = object_end(src, start)
    # Each on a line of its own, so that a change of one panel stays on its lines.
    before = src[:start]
    if not before.endswith("\n       "):
        before += "\n       "
    return before + json.dumps(obj, separators=(", ", ": ")) + src[end + 1:]


def write_template(path, obj):
    with open(path, "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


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

# The rooms' canvas stands in front of the room's camera, so that boxes and
# the action bar placed at world points appear there (an overlay's world is
# the screen's pixels); the scaler keeps the layout of a 1280 x 720 screen.
CANVAS = {"type": "Canvas", "renderMode": 1, "worldCamera": "Main Camera", "planeDistance": 10}
SCALER = {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}

def set_canvas(src):
    """The canvas's Canvas and CanvasScaler as above, each written over its own text."""
    at = src.index('"name": "Canvas_UI"')
    comps = src.index('"components": [', at) + len('"components": ')
    for kind, obj in (("Canvas", CANVAS), ("CanvasScaler", SCALER)):
        end = object_end(src, comps)
        i = src.find('{"type": "%s"' % kind, comps, end)
        text = json.dumps(obj, separators=(", ", ": "))
        if i < 0:  # the scaler goes right after the canvas
            c = src.index('{"type": "Canvas"', comps)
            j = object_end(src, c) + 1
            src = src[:j] + ", " + text + src[j:]
        else:
            src = src[:i] + text + src[object_end(src, i) + 1:]
    return src

for path in ROOMS:
    src = open(path).read()
    src = set_canvas(src)
    maps = maps_panel()
    maps["children"][1]["components"] += title_text()[1:]
    for name, obj in (("Panel - codex", codex_panel()), ("Maps", maps)):
        src = replace_object(src, name, obj)
    json.loads(src)
    open(path, "w").write(src)

common = "content/demo/bundles/common/Assets/Prefabs"
os.makedirs(common + "/Codex", exist_ok=True)
os.makedirs(common + "/Maps", exist_ok=True)
write_template(common + "/Codex/ItemCodex.prefab", item_template())
write_template(common + "/Maps/Map01.prefab", map_template())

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
        j = object_end(src, src.index('{"type": "MainMenuController"', at)) + 1
        src = src[:j] + ", " + json.dumps(TUTO_BOX, separators=(", ", ": ")) + src[j:]
        changed = True
    if changed:
        json.loads(src)
        open(path, "w").write(src)
        print("journal added to", path)

for path in ROOMS:
    add_journal(path)


# --- the pause menu's gamepad focus and the journal's cross
#
# The screen controller on "Canvas_UI" moves the pad's focus over its entries
# and draws the selector around the focused one, as on the title: the pause
# menu's buttons in the order the d-pad walks them (the options' row right
# after Options, which opens it). The journal panel comes from its template
# once; its cross is added here. Each piece is written over its own text.

PAUSE_ENTRIES = ["buttons/Resume", "buttons/Journal", "buttons/Codex", "buttons/Map", "buttons/Options",
                 "PanelOptions/Language", "buttons/BackToMenu", "buttons/Quit"]
SCREENS = {"type": "MainMenuController", "menu_buttons": ["Canvas_UI/PanelMenu/" + n for n in PAUSE_ENTRIES],
           "_selector": "Canvas_UI/selector"}
# The controller sizes the selector by the entry's text; the frame inside
# keeps the size of the menu's buttons, which are all as wide.
SELECTOR = {"name": "selector", "active": False, "components": [rect((60, 50), (0, 0))], "children": [
    {"name": "Frame", "components": [
        rect((340, 60), (0, 0)),
        {"type": "Image", "sprite": {"bundle": "common", "path": "Assets/UI/menu/selector.png"}, "imageType": 1,
         "color": [1, 1, 1, 1], "raycastTarget": False}]}]}

def set_screens(path):
    src = open(path).read()
    at = src.index('"name": "Canvas_UI"')
    i = src.index('{"type": "MainMenuController"', at)
    src = src[:i] + json.dumps(SCREENS, separators=(", ", ": ")) + src[object_end(src, i) + 1:]
    canvas = next(o for o in json.loads(src)["objects"] if o["name"] == "Canvas_UI")
    if any(k["name"] == "selector" for k in canvas["children"]):
        src = replace_object(src, "selector", SELECTOR)
    else:
        # Last of the canvas, so that it is drawn over the menu.
        end = object_end(src, src.rindex("{", 0, at))
        assert src[end - 1] == "]", path
        src = src[:end - 1] + ",\n       " + json.dumps(SELECTOR, separators=(", ", ": ")) + src[end - 1:]
    journal = next(k for k in canvas["children"] if k["name"] == "Panel - journal")
    if not any(k["name"] == "CloseScreen" for k in journal.get("children", [])):
        # The top right corner, right of the tabs.
        journal.setdefault("children", []).append(close_cross((-34, -34), (1, 1)))
        src = replace_object(src, "Panel - journal", journal)
    json.loads(src)
    open(path, "w").write(src)

for path in ROOMS:
    set_screens(path)
