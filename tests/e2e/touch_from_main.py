"""Writes the touch road's second act (tests/e2e/touch-road.script) from the
main road's, each click made a tap: a finger down where the mouse went down
and up where it came up. Held fingers are the same on both roads. The
frames after the act move on by the change in its length.
  python3 tests/e2e/touch_from_main.py"""
import os, re

HERE = os.path.dirname(os.path.abspath(__file__))
main = open(os.path.join(HERE, "main-road.script")).read().split("\n")
path = os.path.join(HERE, "touch-road.script")
touch = open(path).read().split("\n")


def act_two(lines):
    i0 = next(i for i, l in enumerate(lines) if l.startswith("# The front door, open since"))
    i1 = next(i for i, l in enumerate(lines) if l.startswith("# Back to the lantern by the notice"))
    return i0, i1


def first_frame(lines, i):
    return next(int(re.match(r"frame (\d+)", l).group(1)) for l in lines[i:] if re.match(r"frame \d+", l))


m0, m1 = act_two(main)
act, pos = [], (640, 360)
for l in main[m0:m1]:
    m = re.match(r"frame (\d+) mouse (move|down|up)(?: left)?(?: (\d+) (\d+))?$", l)
    if not m:
        act.append(l)
    elif m.group(2) == "move":
        pos = (int(m.group(3)), int(m.group(4)))
    elif m.group(2) == "down":
        act.append(f"frame {m.group(1)} touch down {pos[0]} {pos[1]}")
    else:
        act.append(f"frame {m.group(1)} touch up")
t0, t1 = act_two(touch)
delta = first_frame(main, m1) - first_frame(touch, t1)
shift = lambda l: re.sub(r"^(frame |# shot )(\d+)", lambda m: m.group(1) + str(int(m.group(2)) + delta), l)
frames = next(l for l in main if l.startswith("# frames"))
out = [frames if l.startswith("# frames") else l for l in touch[:t0]] + act + [shift(l) for l in touch[t1:]]
open(path, "w").write("\n".join(out))
