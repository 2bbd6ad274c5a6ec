#!/usr/bin/env python3
"""Writes the demo's road for a pad or a keyboard alone as an input script:

    road_gen.py pad  > tests/e2e/pad-road.script
    road_gen.py keys > tests/e2e/keys-road.script

Both play one road (road() below) with the same keys: the pad's buttons or
the keys that stand for them, and the cursor pushed by the left stick or by
W A S D. The generator follows the cursor's screen position from its speed
(see speed() and glide()) while the view stands still; where the view
scrolls, a room is entered or the cursor is pulled onto an object, a step
says where the cursor is after it. The keys push fully or not at all, so a
keyboard move is made of whole frames on each axis; the stick pushes as far
as the move needs (past its dead zone of 0.2). Each move leaves a
"# the cursor at X Y" line in the script.
"""
import math
import sys

# The cursor's speed, in pixels a frame at a full push: the rooms' scrolling
# sets it to 1.8 / 30 of a unit (72 pixels), and to 2.6 / 30 within 100
# pixels of the screen's edges, from where the cursor was before the step.
SLOW, FAST, BORDER = 72 * 1.8 / 30, 72 * 2.6 / 30, 100
WIDTH, HEIGHT = 1280, 720
DEAD_ZONE = 0.2


def speed(x, y):
    inside = BORDER <= x <= WIDTH - BORDER and BORDER <= y <= HEIGHT - BORDER
    return SLOW if inside else FAST


# A push that would move the cursor less than this (after the dead zone)
# moves it this much.
LEAST = 0.3


def glide(x, y, ex, ey, nx, ny):
    """Where pushes of EX and EY (after the dead zone) for NX and NY frames
    take the cursor from (X, Y); it stays inside the screen."""
    ex = math.copysign(max(abs(ex), LEAST), ex) if ex else 0
    ey = math.copysign(max(abs(ey), LEAST), ey) if ey else 0
    for i in range(max(nx, ny)):
        s = speed(x, y)
        if i < nx:
            x = min(max(x + s * ex, 0.01 * WIDTH), 0.99 * WIDTH)
        if i < ny:
            y = min(max(y + s * ey, 0.01 * HEIGHT), 0.99 * HEIGHT)
    return x, y


# The game's keys: the pad's button and the key that stands for it.
KEYS = {
    "act": ("a", "Return"),
    "back": ("b", "Backspace"),
    "look": ("y", "Q"),
    "possess": ("x", "E"),
    "hint": ("back", "H"),
    "menu": ("start", "Escape"),
    "up": ("dpup", "Up"),
    "down": ("dpdown", "Down"),
    "left": ("dpleft", "Left"),
    "right": ("dpright", "Right"),
    "magnet": ("rightshoulder", "Tab"),
}
# The cursor's axes on the keyboard: (negative, positive).
AXIS_KEYS = {"x": ("A", "D"), "y": ("S", "W")}


class Road:
    def __init__(self, device):
        self.device = device
        self.events = []  # (frame, order, text)
        self.cursor = None
        self.frames = 0

    def _event(self, frame, text):
        self.events.append((frame, len(self.events), text))

    def comment(self, frame, text):
        for line in text.strip("\n").split("\n"):
            self._event(frame, "#" + (" " + line if line else ""))

    def blank(self, frame):
        self._event(frame, "")

    def shot(self, frame, name, at=None):
        """A picture of FRAME, its line placed among the events of AT."""
        self._event(frame if at is None else at, f"# shot {frame} {name}")

    def connect(self, frame):
        if self.device == "pad":
            self._event(frame, f"frame {frame} pad connect Test pad")

    def press(self, frame, key, hold=1):
        """The game's key KEY, pressed at FRAME and let go HOLD frames later."""
        button, name = KEYS[key]
        if self.device == "pad":
            self._event(frame, f"frame {frame} pad button down {button}")
            self._event(frame + hold, f"frame {frame + hold} pad button up {button}")
        else:
            self._event(frame, f"frame {frame} key down {name}")
            self._event(frame + hold, f"frame {frame + hold} key up {name}")
        return frame + hold

    def type_text(self, frame, text):
        """Types TEXT a letter a frame, as the keyboard's text input does."""
        for i, letter in enumerate(text):
            f = frame + 3 * i
            self._event(f, f"frame {f} key down {letter}")
            self._event(f, f'frame {f} text "{letter}"')
            self._event(f + 1, f"frame {f + 1} key up {letter}")
        return frame + 3 * len(text)

    def place(self, x, y):
        """Where the cursor is now, on the screen (pixels, y up)."""
        self.cursor = (x, y)

    def push(self, frame, ex, ey, frames):
        """Both axes pushed as far as EX and EY (-1 to 1, after the dead
        zone) for FRAMES frames; the cursor is not followed."""
        self._push(frame, {"x": (ex, frames), "y": (ey, frames)})
        return frame + frames

    def _push(self, frame, axes):
        for axis, (e, n) in axes.items():
            if e == 0 or n == 0:
                continue
            if self.device == "pad":
                name = "left" + axis
                v = math.copysign(DEAD_ZONE + (1 - DEAD_ZONE) * abs(e), e)
                self._event(frame, f"frame {frame} pad axis {name} {v:.4f}")
                self._event(frame + n, f"frame {frame + n} pad axis {name} 0")
            else:
                key = AXIS_KEYS[axis][1 if e > 0 else 0]
                self._event(frame, f"frame {frame} key down {key}")
                self._event(frame + n, f"frame {frame + n} key up {key}")

    def move(self, frame, x, y):
        """Moves the cursor from where it is to (X, Y) on a still view;
        returns the frame the move is over."""
        cx, cy = self.cursor
        dx, dy = x - cx, y - cy
        if abs(dx) < 1 and abs(dy) < 1:
            return frame
        if self.device == "pad":
            # Each axis: the fewest frames at a full push, then the push that
            # lands there, found again while the other axis changes (the
            # speed depends on where the cursor is).
            push = {"x": [0.0, 0], "y": [0.0, 0]}
            for axis, d in (("x", dx), ("y", dy)):
                if abs(d) >= 0.5:
                    push[axis] = [math.copysign(1, d), math.ceil(abs(d) / FAST)]
            for _ in range(4):
                for axis, d, i in (("x", dx, 0), ("y", dy, 1)):
                    e, n = push[axis]
                    if n == 0:
                        continue

                    def reach(e, n):
                        p = push.copy()
                        p[axis] = [e, n]
                        g = glide(cx, cy, p["x"][0], p["y"][0], p["x"][1], p["y"][1])
                        return abs(g[i] - (cx, cy)[i])

                    # The frames: as few as reach it at a full push, as many
                    # as the least push still fits.
                    n = 1
                    while reach(math.copysign(1, d), n) < abs(d) - 0.5:
                        n += 1
                    while n > 1 and reach(math.copysign(LEAST, d), n) > abs(d) + 0.5:
                        n -= 1
                    lo, hi = LEAST, 1.0
                    for _ in range(40):
                        mid = (lo + hi) / 2
                        if reach(math.copysign(mid, d), n) < abs(d):
                            lo = mid
                        else:
                            hi = mid
                    push[axis] = [math.copysign(lo, d), n]
            self._push(frame, {a: tuple(v) for a, v in push.items()})
            self.cursor = glide(cx, cy, push["x"][0], push["y"][0], push["x"][1], push["y"][1])
            n = max(push["x"][1], push["y"][1])
            self._arrived(frame + n)
            return frame + n
        # The keys: each axis held for the whole frames that come nearest.
        ex, ey = math.copysign(1, dx), math.copysign(1, dy)
        best = None
        for nx in range(0, int(abs(dx) / SLOW) + 3):
            for ny in range(0, int(abs(dy) / SLOW) + 3):
                gx, gy = glide(cx, cy, ex, ey, nx, ny)
                miss = abs(gx - x) + abs(gy - y)
                if best is None or miss < best[0] - 1e-9:
                    best = (miss, nx, ny, (gx, gy))
        _, nx, ny, self.cursor = best
        self._push(frame, {"x": (ex, nx), "y": (ey, ny)})
        self._arrived(frame + max(nx, ny))
        return frame + max(nx, ny)

    def _arrived(self, frame):
        self._event(frame, f"# the cursor at {self.cursor[0]:.0f} {self.cursor[1]:.0f} from frame {frame + 1}")

    def script(self, header):
        last = max(int(t.split()[2]) if t.startswith("# shot") else f for f, _, t in self.events)
        out = [header.rstrip("\n"), f"# frames {max(self.frames, last + 10)}", ""]
        for _, _, text in sorted(self.events, key=lambda e: (e[0], e[1])):
            out.append(text)
        return "\n".join(out) + "\n"


def road(device):
    """The road: the main road's (tests/e2e/main-road.script) steps, where
    the mouse clicks an object the cursor is brought onto it and the key
    pressed; the frames of its first part are the main road's own."""
    r = Road(device)
    r.comment(30, """A press skips the splash; on the title, New game (the pad's focus starts on
it, the keyboard's first arrow brings it there), then the sound notice.""")
    r.connect(30)
    r.press(40, "act")
    r.shot(140, "title")
    if device == "keys":
        r.press(130, "down")
    r.press(150, "act")
    r.shot(240, "disclaimer")
    r.press(260, "act")
    r.shot(470, "departure")
    r.blank(520)
    r.comment(520, "The departure scene: the back key closes each line once it may close.")
    for i in range(19):
        r.press(520 + 60 * i, "back")
    r.shot(600, "departure-scene", at=1661)
    r.blank(1760)
    r.comment(1760, """The menu key opens the pause menu and, after its hold-off, closes it; the
hint key held marks what the ghost can deal with.""")
    r.press(1760, "menu")
    r.shot(1800, "pause")
    r.press(1820, "menu")
    r.press(1836, "hint", 20)
    r.shot(1850, "hints")
    r.shot(1860, "resumed")
    r.blank(1870)
    r.comment(1870, """The cursor starts on the ghost, where the departure scene left it.
The letter: Look (Y / Q) on it; then A / Return opens its action bar and
again stands for Action: the viewer, whose pages the d-pad turns and B /
Backspace closes; the codex tutorial, then the codex (d-pad up), closed by
the menu key.""")
    r.place(672.468, 288)
    f = r.move(1870, 549, 160)
    r.press(f + 5, "look")
    r.shot(f + 60, "letter-look")
    r.press(f + 100, "back")
    r.press(f + 130, "act")
    r.press(f + 150, "act")
    r.shot(f + 250, "letter-page-1")
    r.press(f + 260, "right")
    r.shot(f + 300, "letter-page-2")
    r.press(f + 360, "back")
    r.shot(f + 440, "codex-tutorial")
    r.press(f + 480, "back")
    r.press(f + 540, "up")
    r.shot(f + 580, "codex")
    r.press(f + 600, "menu")
    r.blank(f + 660)
    r.comment(f + 660, "The portrait's look speaks three bubbles, each closed by the back key.")
    f = r.move(f + 660, 784, 504)
    r.press(f + 5, "look")
    r.shot(f + 60, "portrait-bubble")
    for i in range(8):
        r.press(f + 80 + 60 * i, "back")
    r.blank(f + 580)
    r.comment(f + 580, """The lantern possessed (X / E on it); its tutorial closed. Pushed on at the
right edge, the cursor scrolls the room to its wall; over the door X / E lets
the lantern go: it falls against the door, which opens.""")
    f = r.move(f + 580, 407, 190)
    r.press(f + 20, "possess")
    r.shot(f + 120, "lantern-possessed")
    r.press(f + 140, "back")
    f = r.push(f + 160, 1, 0, 420)
    r.place(0.99 * WIDTH, 190)
    f = r.move(f + 5, 913, 468)
    r.shot(f + 5, "over-door")
    r.press(f + 20, "possess")
    r.shot(f + 120, "door-open")
    r.blank(f + 140)
    r.comment(f + 140, """Where the lantern came to rest depends on where it was let go: the right
shoulder (Tab) pulls the cursor onto it, to possess it again (the cursor is
then about where the generator says). A / Return on the open door carries
it into the hall.""")
    f = r.move(f + 140, 980, 100)
    r.press(f + 10, "magnet")
    r.press(f + 50, "possess")
    f += 50
    f = r.move(f + 100, 957, 216)
    r.press(f + 20, "act")
    r.shot(f + 260, "hall")
    r.blank(f + 280)
    r.comment(f + 280, """The hall (the cursor on the ghost on arrival). The painting's Action shows
its close-up, closed by the back key; the notice adds a journal step; the
journal (d-pad down) closed by the menu key.""")
    r.place(381.6, 288)
    f = r.move(f + 280, 432, 468)
    r.press(f + 20, "act")
    r.press(f + 40, "act")
    r.shot(f + 90, "painting-close-up")
    for i in range(3):
        r.press(f + 260 + 60 * i, "back")
    f = r.move(f + 460, 280, 435)
    r.press(f + 20, "act")
    r.shot(f + 80, "notice")
    r.press(f + 120, "back")
    r.press(f + 240, "down")
    r.shot(f + 300, "journal")
    r.press(f + 340, "menu")
    r.blank(f + 400)
    r.comment(f + 400, """The lantern let go by the notice. The keypad: A / Return on it, then on 7,
4 and 2; the back key closes its message and the wall far right comes down.
The heavy chest is too much for the ghost; the map (d-pad left), closed by
the menu key.""")
    f = r.move(f + 400, 440, 250)
    r.press(f + 20, "possess")
    r.shot(f + 100, "lantern-left")
    f = r.move(f + 140, 892, 403)
    r.press(f + 20, "act")
    r.shot(f + 80, "keypad")
    f = r.move(f + 90, 525, 446)
    r.press(f + 10, "act")
    f = r.move(f + 20, 525, 331)
    r.press(f + 10, "act")
    f = r.move(f + 20, 640, 216)
    r.press(f + 10, "act")
    r.shot(f + 50, "keypad-right")
    r.press(f + 110, "back")
    r.shot(f + 240, "wall-down")
    f = r.move(f + 280, 864, 101)
    r.press(f + 20, "possess")
    r.shot(f + 100, "heavy-chest")
    for i in range(3):
        r.press(f + 200 + 60 * i, "back")
    r.press(f + 400, "left")
    r.shot(f + 460, "map")
    r.press(f + 500, "menu")
    r.blank(f + 560)
    r.comment(f + 560, "Pushed on at the right edge, the cursor scrolls the hall; the way up.")
    f = r.push(f + 560, 1, 0, 900)
    r.place(0.99 * WIDTH, r.cursor[1])
    f = r.move(f + 20, 812, 468)
    r.press(f + 20, "act")
    r.shot(f + 290, "storeroom")
    r.blank(f + 320)
    r.comment(f + 320, """The storeroom. The shrine possessed: the back key closes its words; its
power's description waits for A / Return (over nothing); then the trapdoor.""")
    r.place(784, 180)
    f = r.move(f + 320, 316, 166)
    r.press(f + 20, "possess")
    r.shot(f + 100, "shrine")
    for i in range(4):
        r.press(f + 200 + 120 * i, "back")
    r.shot(f + 680, "vision-power")
    f = r.move(f + 690, 440, 330)
    r.press(f + 20, "act")
    f = r.move(f + 60, 640, 58)
    r.press(f + 20, "act")
    r.shot(f + 300, "hall-again")
    r.blank(f + 330)
    if device == "keys":
        r.comment(f + 330, "The word lock's Action opens its box; the keyboard types the word.")
    else:
        r.comment(f + 330, """The word lock's Action opens its box; the d-pad goes down to its letter
keys and A types L U M E N.""")
    r.place(596, 288)
    f = r.move(f + 330, 993, 365)
    r.press(f + 20, "act")
    r.press(f + 40, "act")
    r.shot(f + 70, "word-lock")
    g = f + 80
    if device == "keys":
        g = r.type_text(g, "LUMEN") + 10
    else:
        for key in ("down", "down", "right", "right", "act", "down", "act", "up", "right", "act",
                    "up", "right", "act", "down", "act"):
            g = r.press(g, key, 2) + 10
    r.shot(g + 40, "word-lock-open")
    g = act_two(r, g + 60) - 60
    r.blank(g + 60)
    r.comment(g + 60, """Back to the lantern at the hall's left wall, pulled onto by the right
shoulder and possessed; carried right across the hall, its light breaks the
barrier; A / Return on the staircase door.""")
    f = r.push(g + 60, -1, 0, 900)
    r.shot(f, "lantern-again")
    r.place(0.01 * WIDTH, r.cursor[1])
    f = r.move(f + 20, 386, 95)
    r.press(f + 10, "magnet")
    r.press(f + 50, "possess")
    f += 30
    f = r.move(f + 140, 640, 300)
    f = r.push(f + 10, 1, 0, 1000)
    r.shot(f - 100, "barrier-broken")
    r.place(0.99 * WIDTH, r.cursor[1])
    f = r.move(f + 20, 1147, 310)
    r.press(f + 20, "act")
    r.shot(f + 170, "staircase")
    r.blank(f + 400)
    r.comment(f + 400, """The staircase: the demon's 29 bubbles and the good ending's 23, the back
key every 62 frames; then the credits and the title again.""")
    for i in range(58):
        r.press(f + 400 + 62 * i, "back")
    r.shot(f + 450, "demon-meeting", at=f + 400 + 62 * 57 + 1)
    r.shot(f + 2550, "good-ending", at=f + 400 + 62 * 57 + 1)
    r.shot(f + 4250, "credits", at=f + 400 + 62 * 57 + 1)
    r.shot(f + 4940, "title-again", at=f + 400 + 62 * 57 + 1)
    return r


def act_two(r, f):
    """The second act's part of the road, from the hall after the word lock:
    the main road's tour of every room of the act (tests/e2e/main-road.script,
    written by tests/e2e/main_road_act2.py), each room's step taken with the
    device's keys, and back in by the front door. Returns the frame the hall
    is back in view, the cursor on the ghost."""

    def door(f, x, y, room, arrival):
        """The act key on the way out at (X, Y); the next room is in view
        420 frames after the cursor got there, the cursor on the ghost at
        ARRIVAL."""
        f = r.move(f, x, y)
        r.press(f + 20, "act")
        f += 420
        r.shot(f - 10, room)
        r.place(*arrival)
        return f

    def edge(f, ex, ey, frames):
        """The cursor pushed for FRAMES frames towards the screen's edge (EX,
        EY: -1, 0 or 1), where it stays and scrolls the room."""
        f = r.push(f, ex, ey, frames)
        x, y = r.cursor
        if ex:
            x = 0.99 * WIDTH if ex > 0 else 0.01 * WIDTH
        if ey:
            y = 0.99 * HEIGHT if ey > 0 else 0.01 * HEIGHT
        r.place(x, y)
        return f + 20

    r.blank(f)
    r.comment(f, """The front door, open since the ghost has vision, leads out to the manor's
front; pushed on at the right edge, the cursor scrolls it to its far end,
where the way on leads into the tower.""")
    f = door(f, 416, 274, "facade", (453.6, 244.8))
    f = edge(f, 1, 0, 560)
    f = door(f, 1251, 360, "tower", (338.4, 273.6))

    r.blank(f)
    r.comment(f, """The tower: A / Return on the lever opens its bar and again stands for its
Action: the chute comes up out of the floor; the back key closes its
words. The urn, possessed by X / E (its words closed too), is barred from
the trapdoor's stairs (a grille drops while the ghost holds it there, and
A / Return on the trapdoor leads nowhere); let go by X / E over the chute's
funnel, it falls into the cellar, where the ghost follows it down the
stairs.""")
    f = r.move(f, 950, 288)
    r.press(f + 10, "act")
    r.press(f + 30, "act")
    r.shot(f + 150, "tower-chute-up")
    r.press(f + 130, "back")
    f = r.move(f + 170, 1051, 90)
    r.press(f + 10, "possess")
    r.press(f + 190, "back")
    f = r.move(f + 230, 720, 180)
    r.shot(f + 100, "tower-guarded")
    f = r.move(f + 120, 720, 60)
    r.press(f + 10, "act")
    # The ghost, a little behind the cursor, gets over the funnel before the
    # urn is let go: out of the trapdoor's guard, the grille rises again.
    f = r.move(f + 80, 907, 263)
    r.press(f + 100, "possess")
    r.shot(f + 250, "tower-sent")
    f = door(f + 300, 720, 60, "cellar", (360.0, 475.2))

    r.blank(f)
    r.comment(f, """The cellar: the urn lies where the chute sent it. Pushed on at the right
edge, the cursor scrolls to the way into the hidden cave.""")
    f = edge(f, 1, 0, 400)
    f = door(f, 1215, 274, "cave", (338.4, 273.6))

    r.blank(f)
    r.comment(f, """The hidden cave: the saw possessed by X / E; once the ghost has taken it,
the scene takes over, carries it to the roots (through the bats' zone) and
saws them, and the game shows the cellar for a moment, a crack of daylight
in its wall. X / E lets the saw go: it falls to the cave's floor. The
cursor, kept low under the spirit by the spring, scrolls on to the way
into the ruins.""")
    f = r.move(f, 396, 79)
    r.press(f + 10, "possess")
    r.shot(f + 130, "cave-taken")
    r.shot(f + 280, "cave-sawing")
    r.shot(f + 580, "cave-cellar")
    r.shot(f + 880, "cave-back")
    r.press(f + 950, "possess")
    r.shot(f + 1070, "cave-saw-down")
    r.place(*CAVE_AFTER_SAW)
    # Low under the spirit by the spring: up there the ghost would meet it.
    f = r.move(f + 1080, CAVE_AFTER_SAW[0], 274)
    f = edge(f + 10, 1, 0, 500)
    f = door(f, 1215, 274, "ruins", (331.2, 273.6))

    r.blank(f)
    r.comment(f, """The ruins: the stone on the grass tells the order of the fragments; A /
Return on the sun, the moon and the star, and the fog clears. Back through
the cave and the cellar (pushed on at the left edge) to the tower.""")
    for x in (634, 518, 749):
        f = r.move(f, x, 79)
        f = r.press(f + 5, "act") + 5
    r.shot(f + 300, "ruins-cleared")
    f = door(f + 320, 57, 274, "cave-again", (941.6, 273.6))
    f = edge(f, -1, 0, 560)
    f = door(f, 65, 274, "cellar-again", (941.6, 273.6))
    f = edge(f, -1, 0, 400)
    f = door(f, 101, 605, "tower-again", (784.0, 216.0))

    r.blank(f)
    r.comment(f, """The tower again: A / Return on the note on the wall shows the sacristy
lock's code; the back key closes it. Up the stairs, the cursor pushed on at
the right edge, and through the door into the sacristy: A / Return on its
lock opens the bar and again takes Action; the panel's wheels to 1 8 4 2,
each press of the act key one symbol on; the back key closes the lock's
words.""")
    f = r.move(f, 381, 245)
    r.press(f + 10, "act")
    r.shot(f + 50, "sacristy-note")
    r.press(f + 110, "back")
    f = r.move(f + 150, 1100, 600)
    f = edge(f, 1, 0, 200)
    f = door(f, 1251, 598, "sacristy", (338.4, 273.6))
    f = r.move(f, 561, 382)
    r.press(f + 10, "act")
    f = r.press(f + 30, "act")
    r.shot(f + 60, "sacristy-panel")
    f += 70
    for (x, y), n in zip(((478, 340), (586, 340), (694, 340), (802, 340)), (1, 8, 4, 2)):
        f = r.move(f + 10, x, y)
        for i in range(n):
            f = r.press(f + 20, "act")
        if n == 4:
            r.shot(f + 10, "sacristy-wheels-1840")
    r.shot(f + 90, "sacristy-opened")
    r.press(f + 140, "back")
    f = edge(f + 200, 1, 0, 300)
    f = door(f, 1194, 590, "attic", (784.0, 216.0))

    r.blank(f)
    r.comment(f, """The attic: Look (Y / Q) at the black cat on the beam; it jumps down (the
back key closes each of its lines). Down the trapdoor, and left through the
sacristy and the tower to the manor's front.""")
    f = r.move(f, 244, 518)
    r.press(f + 10, "look")
    for i in range(4):
        r.press(f + 130 + 62 * i, "back")
    f += 130 + 62 * 4
    r.shot(f, "attic-cat")
    # The cat's scene pans the view left: the cursor stays where it was in
    # the room, further right on the screen.
    r.place(302.6, 518)
    f = door(f, 640, 90, "sacristy-again", (963.2, 475.2))
    f = edge(f, -1, 0, 400)
    f = door(f, 65, 274, "tower-third", (992.0, 554.4))
    f = edge(f, -1, 0, 400)
    f = door(f, 65, 274, "facade-again", (963.2, 273.6))

    r.blank(f)
    r.comment(f, """The manor's front from its far end: X / E possesses the silver relic by the
dead tree; A / Return on the glowing gate carries it up into the nexus,
where A / Return on the middle plinth opens its bar and again stands for
its Action: the relic is set down there and the nexus is complete; the back
key closes its words.""")
    f = r.move(f, 747, 137)
    r.press(f + 20, "possess")
    r.shot(f + 200, "relic-carried")
    f = door(f + 200, 351, 504, "nexus", (784.0, 223.2))
    f = r.move(f, 640, 245)
    r.press(f + 20, "act")
    r.press(f + 40, "act")
    r.shot(f + 420, "relic-placed")
    r.press(f + 460, "back")
    r.shot(f + 540, "relic-set")
    f += 540

    r.blank(f)
    r.comment(f, """The cabinet of curiosities, left of the nexus: the music box opens by its
Action (A / Return twice); A / Return on its keys 12, 07, 10 and 03, in that
order, and on the green key plays the tune, which wins it. Back right to the
nexus.""")
    f = edge(f, -1, 0, 400)
    f = door(f, 58, 274, "cabinet", CABINET_ARRIVAL)
    f = edge(f, 1, 0, 400)
    f = r.move(f, 509, 191)
    r.press(f + 10, "act")
    f = r.press(f + 30, "act")
    r.shot(f + 75, "cabinet-opened")
    f += 85
    for x, y in ((759, 245), (600, 245), (680, 245), (442, 245)):
        f = r.move(f, x, y)
        f = r.press(f + 10, "act") + 5
    r.shot(f, "cabinet-composed")
    f = r.move(f + 10, 870, 382)
    r.press(f + 10, "act")
    r.shot(f + 110, "cabinet-playing")
    r.shot(f + 390, "cabinet-closed")
    f = edge(f + 400, 1, 0, 300)
    f = door(f, 1215, 274, "nexus-again", (331.2, 273.6))

    r.blank(f)
    r.comment(f, """The generator room, right of the nexus: the knife switch's Action (A /
Return twice) starts the generator, and the lamps light; the back key
closes its words.""")
    f = edge(f, 1, 0, 400)
    f = door(f, 1222, 274, "generator", (338.4, 273.6))
    f = r.move(f, 562, 216)
    r.press(f + 10, "act")
    r.press(f + 30, "act")
    r.shot(f + 170, "generator-on")
    r.press(f + 170, "back")
    f = door(f + 230, 65, 274, "nexus-third", (948.8, 273.6))

    r.blank(f)
    r.comment(f, """Down the stair; pushed on at the left edge, the cursor scrolls back to
the manor's door, and A / Return on it.""")
    f = door(f, 560, 104, "facade-third", (409.6, 388.8))
    f = edge(f, -1, 0, 600)
    f = door(f, 180, 245, "hall-front-door", (496.0, 252.0))
    return f


# Where the cursor is after the cave's saw scene, and on arriving in the
# cabinet.
CAVE_AFTER_SAW = (784, 360)
CABINET_ARRIVAL = (338.4, 273.6)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("pad", "keys"):
        sys.exit(__doc__)
    r = road(sys.argv[1])
    sys.stdout.write(r.script(HEADER[sys.argv[1]]))


HEADER = {
    "pad": """# The main road of the demo by a pad alone, played headless at --dt 0.02 on a
# 1280x720 screen from a fresh data folder. Written by tests/e2e/road_gen.py
# (python3 tests/e2e/road_gen.py pad > tests/e2e/pad-road.script): change the
# road there. The left stick moves the cursor, the right shoulder pulls it
# onto the nearest object, A taps (on an object it opens the action bar and
# then stands for Action), X possesses and lets go, Y looks, B goes back and
# closes bubbles, Start is the menu key, Back shows the hints, the d-pad opens
# the codex (up), the journal (down) and the map (left). Positions are screen
# pixels from the bottom-left corner. tests/e2e/device_road.sh runs it
# ("pad"), takes the pictures named by the "# shot FRAME NAME" lines, runs
# "# frames N" frames and checks the saved game the run wrote; the "# typed"
# line is what the word lock sees, and "# road whole" has the checks follow
# the second act's whole tour.
# typed actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN
# road whole
""",
    "keys": """# The main road of the demo by the keyboard alone, played headless at --dt
# 0.02 on a 1280x720 screen from a fresh data folder. Written by
# tests/e2e/road_gen.py (python3 tests/e2e/road_gen.py keys >
# tests/e2e/keys-road.script): change the road there. W A S D push the
# cursor, Tab pulls it onto the nearest object, Return taps (on an object it
# opens the action bar and then stands for Action), E possesses and lets go,
# Q looks, Backspace goes back and closes bubbles, Escape is the menu key, H
# shows the hints, the arrows are the d-pad: up the codex, down the journal,
# left the map. Positions are screen pixels from the bottom-left corner.
# tests/e2e/device_road.sh runs it ("keys"), takes the pictures named by the
# "# shot FRAME NAME" lines, runs "# frames N" frames and checks the saved
# game the run wrote; the "# typed" line is what the word lock sees, and
# "# road whole" has the checks follow the second act's whole tour.
# typed actionText=L actionText=LU actionText=LUM actionText=LUME actionText=LUMEN
# road whole
""",
}

if __name__ == "__main__":
    main()
