#!/usr/bin/env python3
"""Writes the sacristy's code panel played by a pad alone and by the
keyboard alone, from a save in the sacristy, with the steps and the cursor
arithmetic of tests/e2e/road_gen.py:

    panel_road_gen.py pad  > tests/e2e/rooms/02_07_SACRISTIE-panel-pad.script
    panel_road_gen.py keys > tests/e2e/rooms/02_07_SACRISTIE-panel-keys.script

Continue lands in the sacristy with the ghost, and the cursor on it, at
(783, 360) and the camera at the room's middle: the lock on the wall is at
(482, 382); the act key on it opens its action bar, where the act key again
is Action. The panel's wheels are then at (478, 340), (586, 340), (694, 340)
and (802, 340): the act key on each steps it. The back key closes the
lock's bubble at the end.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("road_gen", os.path.join(HERE, "..", "road_gen.py"))
road_gen = importlib.util.module_from_spec(spec)
spec.loader.exec_module(road_gen)

WHEELS = [(478, 340), (586, 340), (694, 340), (802, 340)]


def panel(device):
    r = road_gen.Road(device)
    r.comment(30, "A press skips the splash; Continue, the title's focused first entry.")
    r.connect(30)
    r.press(40, "act")
    if device == "keys":
        r.press(130, "down")
    r.press(150, "act")
    r.shot(300, "sacristy")
    r.place(783, 360)
    r.blank(320)
    r.comment(320, "The lock: its action bar, then Action.")
    f = r.move(320, 482, 382)
    r.press(f + 10, "act")
    f = r.press(f + 50, "act")
    r.shot(f + 60, "panel")
    f += 70
    r.blank(f)
    r.comment(f, "The wheels to 1 8 4 2, each press of the act key one symbol on.")
    for (x, y), n in zip(WHEELS, (1, 8, 4, 2)):
        f = r.move(f + 10, x, y)
        for i in range(n):
            f = r.press(f + 20, "act")
        if n == 4:
            r.shot(f + 10, "wheels-1840")
    r.shot(f + 90, "opened")
    r.press(f + 140, "back")
    r.shot(f + 200, "after")
    r.frames = f + 210
    return r


def main():
    device = sys.argv[1] if len(sys.argv) > 1 else ""
    if device not in ("pad", "keys"):
        sys.exit("usage: panel_road_gen.py pad|keys")
    name = "a pad" if device == "pad" else "the keyboard"
    sys.stdout.write(panel(device).script(
        f"# The sacristy's code panel played by {name} alone, headless at --dt 0.02 on a\n"
        "# 1280x720 screen, from tests/e2e/rooms/02_07_SACRISTIE-panel-devices-save.json;\n"
        "# written by tests/e2e/rooms/panel_road_gen.py, run by\n"
        "# tests/e2e/rooms/02_07_SACRISTIE-panel-devices.sh."))


if __name__ == "__main__":
    main()
