"""Prints the table of a run's frame times (the runner's --frame-times file):
the whole run's wall time and, per scene, its frames, the median and the
99th percentile. With --budget MS, exits 1 when a room's median frame
reaches MS (the start-up scenes, which are not played, do not count).
  python3 bench/frame_table.py TIMES START END [--budget MS]"""
import sys


def pct(v, p):
    v = sorted(v)
    return v[min(len(v) - 1, int(p / 100 * len(v)))]


def main(args):
    budget = float(args[args.index("--budget") + 1]) if "--budget" in args else None
    times = {}
    for line in open(args[0]):
        ms, scene = line.split()
        times.setdefault(scene, []).append(float(ms))
    print("whole run: %d frames in %.2f s of wall time" % (sum(map(len, times.values())), float(args[2]) - float(args[1])))
    print("%-22s %7s %11s %11s" % ("scene", "frames", "median ms", "p99 ms"))
    ok = True
    for scene, v in times.items():
        med = pct(v, 50)
        print("%-22s %7d %11.3f %11.3f" % (scene, len(v), med, pct(v, 99)))
        if budget is not None and scene[:2].isdigit() and med >= budget:
            ok = False
    if budget is not None:
        print("every room's median frame is under %g ms" % budget if ok
              else "a room's median frame is %g ms or more" % budget)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
