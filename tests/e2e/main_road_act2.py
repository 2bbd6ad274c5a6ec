"""Writes the main road's second act into tests/e2e/main-road.script: from
the hall's front door round every room of the act and back into the hall,
the frames after it moved on by the change in its length. Each room's part
is either written here (taps, held fingers, doors) or taken from that room's
own script (tests/e2e/rooms), its world taps moved by the pixels between
that script's camera and the road's. After a change, run
  python3 tests/e2e/main_road_act2.py && python3 tests/e2e/touch_from_main.py
and the pictures of the two roads will tell whether each step still lands."""
import os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOMS = os.path.join(HERE, "rooms") + "/"
ROAD = os.path.join(HERE, "main-road.script")
START = 8640  # the hall, the word lock open: the first tap of the second act
out = []
t = START
def tap(x, y, note=None):
    global t
    if note: out.append(f"# {note}")
    out.append(f"frame {t} mouse move {x} {y}\nframe {t+1} mouse down left\nframe {t+2} mouse up left")

def wait(n):
    global t
    t += n

def hold(x, n, y=300):
    # a finger held still at the screen's edge scrolls the room there
    global t
    out.append(f"frame {t} touch down {x} {y}\nframe {t+1} touch move {x} {y+1}\nframe {t+n} touch up {x} {y+1}")
    t += n + 60

def shot(name, at=None):
    out.append(f"# shot {t if at is None else at} {name}")

def comment(text):
    out.append("\n".join("# " + l if l else "#" for l in text.strip("\n").split("\n")))

def door(x, y, room, settle=420):
    """A tap on a way out; the next room has faded in `settle` frames later."""
    global t
    tap(x, y)
    t += settle
    shot(room, t - 10)

def splice(name, a, b, shifts=(), prefix=""):
    """Frames [a, b) of a room's own script, played from now: world taps
    shifted by dx pixels in the frame ranges of `shifts` [(f0, f1, dx)]
    where the road's camera stands elsewhere than the room script's."""
    global t
    base = t
    lines = open(ROOMS + name).read().split("\n")
    pend = []
    for l in lines:
        m = re.match(r"frame (\d+) (.*)$", l)
        s = re.match(r"# shot (\d+) (\S+)", l)
        if m:
            f = int(m.group(1))
            if not a <= f < b: pend = []; continue
            rest = m.group(2)
            dx = next((d for f0, f1, d in shifts if f0 <= f < f1), 0)
            mm = re.match(r"(mouse move|touch down|touch move|touch up) (\d+) (\d+)$", rest)
            if mm and dx:
                rest = f"{mm.group(1)} {int(mm.group(2)) + dx} {mm.group(3)}"
            out.extend(pend); pend = []
            out.append(f"frame {base + f - a} {rest}")
        elif s:
            f = int(s.group(1))
            if a <= f < b:
                out.extend(pend); pend = []
                out.append(f"# shot {base + f - a} {prefix}{s.group(2)}")
        elif l.startswith("#") and not l.startswith("# frames"):
            pend.append(l)
        else:
            pend = []
    t = base + (b - a)


# --- the road

comment("""The front door, open since the ghost has vision, leads out to the manor's
front; a finger held at the right edge scrolls it to its far end, where
the way on leads into the tower.""")
door(416, 274, "facade")
hold(1210, 640)
door(1251, 360, "tower")

comment("""The tower (its camera at x -1.1, 80 pixels left of where its own room
scripts stand): the lever's Action brings the chute up out of the floor;
the urn, possessed, is barred from the trapdoor's stairs (a grille drops
while the ghost holds it there); let go over the chute's funnel, it falls
into the cellar, where the ghost follows it down the stairs.""")
splice("02_08_tour-teleport.script", 300, 1560, [(0, 99999, 80)], "tower-")

comment("""The cellar: the urn lies where the chute sent it. Held at the right edge,
the finger scrolls to the way into the hidden cave.""")
hold(1275, 178)
door(1215, 274, "cave")

comment("""The hidden cave (its camera at x -3.1): the saw possessed from its bar;
the ghost carries it to the roots and saws them, and the game shows the
cellar for a moment, a crack of daylight in its wall.""")
splice("02_11_caverne-cachee-saw.script", 320, 1260, [(0, 400, 224)], "cave-")
comment("The saw, let go by a double tap, falls to the cave's floor.")
tap(800, 300); wait(60)
tap(800, 300); wait(6)
tap(800, 300); wait(120)
shot("cave-saw-down")
hold(1275, 360)
door(1215, 274, "ruins")

comment("""The ruins: the stone on the grass tells the order of the fragments;
sun, moon, star, and the fog clears. Back through the cave and the cellar
to the tower.""")
splice("05_13_R-ruines-fog.script", 720, 1101, [], "ruins-")
wait(20)
door(57, 274, "cave-again")
hold(5, 360)
door(65, 274, "cellar-again")
hold(5, 178)
door(101, 605, "tower-again")

comment("""The tower again, its camera at x 0: the note on the wall gives the
sacristy lock's code; up the stairs and through the door into the
sacristy, where the lock's panel opens on 1 8 4 2.""")
splice("02_07_SACRISTIE-panel.script", 300, 1640, [], "sacristy-")
hold(1275, 178)
door(1194, 590, "attic")

comment("""The attic: Look at the black cat on the beam; it jumps down (a tap
closes each of its lines).""")
tap(244, 518); wait(40)
tap(204, 518); wait(120)
for i in range(4):
    tap(640, 300); wait(62)
shot("attic-cat")
door(640, 90, "sacristy-again")
hold(5, 178)
door(65, 274, "tower-third")
hold(5, 178)
door(65, 274, "facade-again")

comment("""The manor's front from its far end: the silver relic by the dead tree,
possessed from its bar, carried up the stair through the glowing gate into
the nexus, and set down on the middle plinth by the plinth's Action, which
completes the nexus (its words closed by a tap).""")
tap(747, 137); wait(20)
tap(787, 137); wait(180)
shot("relic-carried")
door(351, 504, "nexus")
tap(640, 245); wait(20)
tap(640, 245); wait(400)
shot("relic-placed")
wait(40)
tap(640, 600); wait(80)
shot("relic-set")

comment("""The cabinet of curiosities, left of the nexus (its camera at x 1.1): the
music box opens by its Action (the card in its lid, read by Look, gives
12, 07, 10, 03); its keys are pressed in that order and the green key plays
the tune, which wins it.""")
hold(5, 178)
door(58, 274, "cabinet")
hold(1275, 178)
splice("01_38_cabinet-of-curiosities-musicbox.script", 330, 890, [(330, 346, -80)], "cabinet-")
hold(1275, 178)
door(1215, 274, "nexus-again")
comment("""tests/e2e/main_road.sh keeps a copy of the data folder as it stands here,
the game saved in the nexus, for tests/e2e/continue.script.""")
out.append(f"# copy-data {t - 10}")

comment("""The generator room, right of the nexus (its camera at x -1.1): the knife
switch's Action starts the generator, and the lamps light.""")
hold(1275, 178)
door(1222, 274, "generator")
tap(562, 216); wait(20)
tap(562, 216); wait(140)
shot("generator-on")
tap(640, 600); wait(60)
door(65, 274, "nexus-third")

comment("""Down the stair, a finger held at the left edge, and in by the front door.""")
door(560, 104, "facade-third")
hold(70, 400)
door(180, 245, "hall-front-door")


# --- into the script

lines = open(ROAD).read().split("\n")
i0 = next(i for i, l in enumerate(lines) if l.startswith("# The front door, open since"))
i1 = next(i for i, l in enumerate(lines) if l.startswith("# Back to the lantern by the notice"))
old_end = next(int(re.match(r"frame (\d+)", l).group(1)) for l in lines[i1:] if re.match(r"frame \d+", l))
delta = t - old_end
def shifted(l):
    l = re.sub(r"^(frame |# shot )(\d+)", lambda m: m.group(1) + str(int(m.group(2)) + delta), l)
    return re.sub(r"^(# frames )(\d+)", lambda m: m.group(1) + str(int(m.group(2)) + delta), l)
new = ([shifted(l) if l.startswith("# frames") else l for l in lines[:i0]] + "\n".join(out).split("\n") + [""]
       + [shifted(l) for l in lines[i1:]])
open(ROAD, "w").write("\n".join(new))
print("the second act takes", t - START, "frames; the road after it moved by", delta, file=sys.stderr)
