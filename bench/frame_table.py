"""Prints the table of a run's frame times (the runner's --frame-times file):
the whole run's wall time and, per scene, its frames, the median and the
99th percentile. The frames that load a scene are left out of its figures:
each visit's first frame reads the scene's bundle and its second builds the
scene and draws it for the first time (its pictures uploaded). With
--budget MS, exits 1 when a room's median frame reaches MS; with --p99 MS,
when its 99th percentile does. Rooms are the scenes whose names start with
two digits, the credits, the title and the splash screen (the loaders and
disclaimers between them do not count).
  python3 bench/frame_table.py TIMES START END [--budget MS] [--p99 MS]"""
import sys

# Frames at the start of each visit of a scene that are its loading.
LOADING_FRAMES = 2
ROOMS_TOO = ("Credit", "menu", "splash")


def pct(v, p):
    v = sorted(v)
    return v[min(len(v) - 1, int(p / 100 * len(v)))]


def option(args, name):
    return float(args[args.index(name) + 1]) if name in args else None


def is_room(scene):
    return scene[:2].isdigit() or scene in ROOMS_TOO


def main(args):
    budget, p99_limit = option(args, "--budget"), option(args, "--p99")
    times, frames, last, into = {}, 0, None, 0
    for line in open(args[0]):
        ms, scene = line.split()
        frames += 1
        into = into + 1 if scene == last else 1
        last = scene
        v = times.setdefault(scene, [])
        if into > LOADING_FRAMES:
            v.append(float(ms))
    print("whole run: %d frames in %.2f s of wall time" % (frames, float(args[2]) - float(args[1])))
    print("%-28s %7s %11s %11s" % ("scene", "frames", "median ms", "p99 ms"))
    over = []
    for scene, v in times.items():
        if not v:
            print("%-28s %7d %11s %11s" % (scene, 0, "-", "-"))
            continue
        med, p99 = pct(v, 50), pct(v, 99)
        late = is_room(scene) and ((budget is not None and med >= budget) or (p99_limit is not None and p99 >= p99_limit))
        print("%-28s %7d %11.3f %11.3f%s" % (scene, len(v), med, p99, "   over" if late else ""))
        if late:
            over.append(scene)
    limits = " and ".join(s for s in ("a median under %g ms" % budget if budget is not None else "",
                                       "a p99 under %g ms" % p99_limit if p99_limit is not None else "") if s)
    if limits:
        print("every room has %s" % limits if not over else "over the limits (%s): %s" % (limits, " ".join(over)))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
