#!/usr/bin/python3
"""Renders docs/PERFORMANCE.md from the JSON output of vantorix_bench.

    render-performance.py RESULTS.json... [--before BEFORE.json...] [--source TEXT]
                          [--before-source TEXT]
    render-performance.py RESULTS.json... --headline
    render-performance.py --filter

RESULTS.json is what `vantorix_bench --benchmark_out_format=json` wrote, run with repetitions
(or one file a round, each with its repetitions). Every figure on the page is computed here
from those repetitions: the median over them (of the per-repetition counter, or of the
wall-clock time), and the smallest in brackets. With --before, the output of another build
gets columns of its own, for side-by-side comparisons. --filter prints the benchmark filter
that selects exactly the benchmarks the page reads, so that scripts/performance.sh runs no
others. --headline prints only the rows the README quotes, as a table of their own.
"""

import argparse
import datetime
import json
import os
import re
import statistics
import sys
import textwrap

def measured(section, what, runs, figure, limit=None, extra=(), compare=None, headline=False):
    """One goal: what a player (or a maintainer) would call it; the benchmark runs measuring
    it, as regular expressions over the run names (a goal with several runs is met when each
    is); the figure it is judged on; the goal as `(limit, unit)`, or None where the benchmark
    is there for reference; the figures shown beside it (counter, text); `compare`, the
    figure a side-by-side run compares where it is not the main one; and whether the README
    quotes the row (`headline`)."""
    return {"section": section, "what": what, "runs": runs, "figure": figure, "goal": limit,
            "extra": list(extra), "compare": compare or figure, "headline": headline}


def by_hand(section, what, text):
    """A goal of the real program on a display, which the benchmark program cannot measure."""
    return {"section": section, "what": what, "by_hand": text, "headline": False}


def process(picture):
    """The colouriser's runs on one picture, at both gray thresholds, in the way it chooses."""
    return [rf"BM_Process/picture:{picture}/threshold:{t}/path:-1(/|$)" for t in (0, 10)]


FLOOR_RATIO = [("ratio_median", "{} × floor"), ("floor_ms", "floor {} ms")]
TIME = [("time_ms", "{} ms")]
TIME_AND_FLOOR = [("time_ms", "{} ms"), ("floor_ms", "floor {} ms")]
ROLL_TIME = [("time_us", "{} µs")]
ADD_TIMES = [("add_median_ms", "{} ms"), ("floor_median_ms", "floor {} ms")]


def startup(sets, headline=False):
    return measured("Start-up", f"start-up headless, {sets} sets", [rf"BM_Startup/{sets}(/|$)"],
                    "time_ms", extra=FLOOR_RATIO, compare="ratio_median", headline=headline)


def scan(sets, headline=False):
    return measured("Start-up", f"collection scan, {sets} sets", [rf"BM_StartupScan/{sets}(/|$)"],
                    "ratio_median", (1.2, "× floor"), TIME_AND_FLOOR, headline=headline)


def scan_newest(sets):
    return measured("Start-up", f"collection scan newest first, {sets} sets",
                    [rf"BM_StartupScanNewestFirst/{sets}(/|$)"], "ratio_median",
                    (1.15, "× floor"), [("added_ms", "+{} ms"), ("floor_ms", "floor {} ms")])


def save_as(sets, headline=False):
    return measured("Saving", f"Save As of the same mix, {sets} sets", [rf"BM_SaveAs/{sets}(/|$)"],
                    "ratio_median", (2.0, "× floor"), TIME, headline=headline)


def add(sets, headline=False):
    return measured("Adding sets", f"adding a 5 MB zip holding one set to {sets} sets",
                    [rf"BM_AddSetFromZip/{sets}(/|$)"], "ratio_median", (2.0, "× floor"),
                    ADD_TIMES, headline=headline)


GOALS = [
    startup(12),
    startup(1000),
    startup(5000, headline=True),
    startup(20000),
    measured("Start-up", "start-up of 5000 sets from a dropped page cache (root only)",
             [r"BM_ColdStartup/5000(/|$)"], "ratio_median", (1.3, "× floor"), TIME_AND_FLOOR,
             headline=True),
    scan(1000),
    scan(5000, headline=True),
    scan(20000, headline=True),
    scan_newest(5000),
    scan_newest(20000),
    by_hand("Start-up", "first paint of the real window, 5000 sets",
            "150 ms after launch or less"),
    by_hand("Start-up", "first paint of the real window, 12 sets",
            "15 ms after a bare Qt window of the same size, or less"),
    measured("Recolouring", "a ship roll (360 x 1440), gray threshold 0 and 10", process(0),
             "x_memcpy", None, ROLL_TIME),
    measured("Recolouring", "a roll of noise (360 x 1440), gray threshold 0 and 10", process(2),
             "x_memcpy", None, ROLL_TIME),
    measured("Recolouring", "the dialog's live preview (36 x 36), gray threshold 0 and 10",
             process(1), "time_us", (10.0, "µs")),
    measured("Hue and saturation dialog", "Scroll event (recolouring, numbers, result box)",
             [r"BM_ScrollEvent(/|$)"], "time_us", (10.0, "µs"), headline=True),
    measured("Hue and saturation dialog",
             "Change event (the same, then temp.dat written and the enlarged view)",
             [r"BM_ChangeEvent(/|$)"], "time_ms", (2.0, "ms"), headline=True),
    measured("Hue and saturation dialog",
             "the write of temp.dat alone (staged, flushed, renamed), for reference",
             [r"BM_TempDatWrite(/|$)"], "time_ms"),
    measured("Saving", "Save of eight recoloured new ships into the game",
             [r"BM_SaveIntoGame(/|$)"], "ratio_median", (1.5, "× floor"), TIME, headline=True),
    save_as(12),
    save_as(5000),
    save_as(20000, headline=True),
    add(12),
    add(5000),
    add(20000, headline=True),
    measured("Finding sets", "one more letter typed at 20,000 sets: narrowed and the first page "
             "drawn", [r"BM_FindOneMoreLetter(/|$)"], "frame_median_ms", (16.0, "ms"),
             [("frame_max_ms", "longest {} ms")], headline=True),
    measured("Finding sets", "the first letter typed after the scan at 20,000 sets: every name "
             "folded, narrowed and the first page drawn", [r"BM_FindOneMoreLetter(/|$)"],
             "first_letter_ms", (16.0, "ms")),
    measured("Finding sets", "the matching alone, against a substring scan of the same folded "
             "names", [r"BM_FindOneMoreLetter(/|$)"], "ratio_median", (3.0, "× floor"),
             [("match_median_ms", "{} ms"), ("floor_median_ms", "floor {} ms")]),
    measured("Finding sets", "a scroll bar drag across 20,000 sets, each page drawn",
             [r"BM_ScrollBarDrag(/|$)"], "page_median_ms", (16.0, "ms"),
             [("page_max_ms", "longest {} ms"), ("ratio_median", "{} × the rows' decode")]),
]

# What each floor is, named once below the table.
FLOORS = [
    ("scan", "the same files opened and their first 2 KB read (the header the scan reads), set "
     "by set, by as many threads as the scan reads with, timed in the same iteration "
     "(`bench/BenchWorld.h`)"),
    ("scan newest first", "the same scan by name, on a window of its own, in the same "
     "iteration, the two taking turns at going first"),
    ("start-up", "the scan's floor, and the program's own files (icons, splash, settings, the "
     "game's sheet) read whole, in the same iteration; from a dropped page cache, the cache is "
     "dropped again before the floor"),
    ("recolouring", "a `memcpy` of the same bytes right after each recolouring, in the same "
     "iteration (counter `x_memcpy`, the median of the iterations' ratios; no goal)"),
    ("saves", "writing the same nine final files durably (temporary file, flush to disk, "
     "rename), then the folder flushed, in the same iteration"),
    ("finding", "the same folded names searched for the same text with a plain substring "
     "search, in the same iteration; the drag's, the partial row decode of the same pages"),
    ("adding sets", "unpacking the same zip with libarchive alone, each file written and synced, "
     "then the folder, in the same iteration"),
]

# The counter holding the smallest single iteration's value of a per-iteration median.
LOWEST = {"ratio_median": "ratio_min", "x_memcpy": "x_memcpy_min"}

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def benchmark_filter():
    """One regular expression selecting every run the page reads."""
    names = sorted({run for each in GOALS for run in each.get("runs", [])})
    return "^(" + "|".join(names) + ")"


def load(paths):
    """The repetitions of every run in the files, by run name, and the first file's context
    (the machine, and the load when the measuring began)."""
    context, runs = None, {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        if context is None:
            context = data.get("context", {})
        for entry in data.get("benchmarks", []):
            if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
                continue
            runs.setdefault(entry["run_name"], []).append(entry)
    return context or {}, runs


def values(entries, figure):
    """The figure of each repetition."""
    out = []
    for entry in entries:
        if figure.startswith("time_"):
            seconds = entry["real_time"] * UNITS[entry["time_unit"]]
            out.append(seconds / UNITS[figure[len("time_"):]])
        elif figure in entry:
            out.append(entry[figure])
    return out


def matching(runs, pattern):
    return [name for name in runs if re.search(pattern, name)]


def measure(runs, goal, figure):
    """Per matched run: (median, smallest) of `figure` over its repetitions."""
    results = []
    for pattern in goal["runs"]:
        names = matching(runs, pattern)
        if len(names) != 1:
            results.append(None)
            continue
        vals = values(runs[names[0]], figure)
        # A ratio's smallest is the smallest single iteration's, where the benchmark gives it.
        lows = values(runs[names[0]], LOWEST.get(figure, figure)) or vals
        results.append((statistics.median(vals), min(lows)) if vals else None)
    return results


def number(value):
    if value >= 100:
        return f"{value:.0f}"
    if value >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def unit_of(figure):
    return {"time_ms": "ms", "time_us": "µs", "x_memcpy": "× memcpy"}.get(figure, "× floor")


def describe(runs, goal):
    """The figure cell and whether the goal is met (True, False or None)."""
    if "by_hand" in goal:
        return "not measured here (needs a display; see the notes)", None
    main = measure(runs, goal, goal["figure"])
    if any(m is None for m in main):
        return "not measured (benchmark missing or failed)", None
    unit = goal["goal"][1] if goal["goal"] else unit_of(goal["figure"])
    parts = [f"**{number(med)}** {unit} (min {number(low)})" for med, low in main]
    extras = []
    for figure, extra_unit in goal["extra"]:
        measured = measure(runs, goal, figure)
        if all(m is not None for m in measured):
            extras.append(extra_unit.format(" / ".join(number(med) for med, _ in measured)))
    cell = " and ".join(parts)
    if extras:
        cell += "; " + "; ".join(extras)
    met = None
    if goal["goal"]:
        met = all(med <= goal["goal"][0] for med, _ in main)
    return cell, met


def change(runs, before, goal):
    """Today's main figure against the earlier run's, in per cent, one per benchmark."""
    if "by_hand" in goal:
        return "—"
    figure = goal["compare"]
    today = measure(runs, goal, figure)
    earlier = measure(before, goal, figure)
    cells = []
    for now, then in zip(today, earlier):
        if now is None or then is None or then[0] == 0:
            cells.append("—")
        else:
            cells.append(("ratio " if figure != goal["figure"] else "")
                         + f"{(now[0] / then[0] - 1) * 100:+.0f} %")
    return " and ".join(cells)


def goal_cell(goal):
    if "by_hand" in goal:
        return goal["by_hand"]
    if not goal["goal"]:
        return "—"
    limit, unit = goal["goal"]
    return f"{limit:g} {unit} or less"


def met_cell(met):
    return {True: "met", False: "**not met**", None: "—"}[met]


def run_names(runs, goal):
    if "by_hand" in goal:
        return "none"
    names = []
    for pattern in goal["runs"]:
        found = matching(runs, pattern)
        names.append(f"`{found[0]}`" if len(found) == 1 else f"`{pattern}` (missing)")
    return "<br>".join(names)


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def repetitions(runs):
    counts = sorted({len(entries) for entries in runs.values()})
    return " or ".join(str(c) for c in counts) if counts else "no"


def render(today_paths, before_paths, source, before_source):
    context, runs = load(today_paths)
    before = load(before_paths)[1] if before_paths else None
    try:
        when = datetime.datetime.fromisoformat(context["date"]).astimezone(datetime.timezone.utc)
    except (KeyError, ValueError):
        when = datetime.datetime.now(datetime.timezone.utc)
    load_start = context.get("load_avg") or []
    try:
        load_end = [float(x) for x in open("/proc/loadavg", encoding="utf-8").read().split()[:3]]
    except OSError:
        load_end = []

    def loads(triple):
        return ", ".join(f"{x:.1f}" for x in triple) if triple else "unknown"

    out = []
    out.append("# Performance")
    out.append("")
    out.append("Generated by `scripts/performance.sh` from the output of the benchmark program "
               "(`vantorix_bench`, Google Benchmark); do not edit by hand, run the script again. "
               "The benchmarks are not part of `scripts/test.sh`.")
    out.append("")
    out.append(f"- Generated: {when:%Y-%m-%d %H:%M} UTC, from {source}.")
    out.append(f"- Machine: {context.get('num_cpus', os.cpu_count())} cores, {cpu_model()}; "
               f"load average {loads(load_start)} (1, 5, 15 min) at the start, "
               f"{loads(load_end)} at the end. The machine may be shared: expect about 10 % "
               "between runs, more under load.")
    out.append(f"- Each benchmark ran {repetitions(runs)} repetitions; a figure is the median "
               "over the repetitions, with the smallest in brackets. Every ratio is each "
               "iteration's own, against a floor timed in the same iteration (below); a "
               "repetition gives the median of its iterations' ratios, and the brackets the "
               "smallest single iteration's. A ratio moves less with the load than a time.")
    if before is not None:
        out.append(f"- The column \"before\" is {before_source}.")
    out.append("")
    columns = ["area", "what", "goal", "today", "met"]
    if before is not None:
        columns += ["before", "met before", "change"]
    columns.append("benchmark")
    out.append("| " + " | ".join(columns) + " |")
    out.append("|" + "---|" * len(columns))
    section = None
    for goal in GOALS:
        area = goal["section"] if goal["section"] != section else ""
        section = goal["section"]
        cell, met = describe(runs, goal)
        row = [area, goal["what"], goal_cell(goal), cell, met_cell(met)]
        if before is not None:
            before_cell, before_met = describe(before, goal)
            row += [before_cell, met_cell(before_met), change(runs, before, goal)]
        row.append(run_names(runs, goal))
        out.append("| " + " | ".join(c.replace("|", "\\|") for c in row) + " |")
    out.append("")
    out.append("## Floors")
    out.append("")
    for name, text in FLOORS:
        out.append(f"- {name}: {text}.")
    out.append("")
    out.append("## Notes")
    out.append("")
    out.append("- The headless start-up (`BM_Startup`) is `frmMain::Form_Load` through a quiet "
               "shell: icons, splash, settings, the game's ships, the scan and the first page, "
               "without a display. It has no goal of its own; it is the part of the first "
               "paint that the code owns. The first-paint goals themselves need the real "
               "program on a display (launch to the main window's first paint event, round by "
               "round against a bare `QWidget` of the same size under Xvfb), which the "
               "benchmark program cannot do, so they are measured by hand.")
    out.append("- Recolouring runs the way the processor allows (AVX2, else SSE2), as the "
               "program does; each roll iteration moves the hue. Its ratio to `memcpy` is "
               "reported and has no goal: what a player feels is the dialog and the Save. The "
               "preview's ratio means little (the clock costs as much as the copy), so its goal "
               "is a time.")
    out.append("- The collections are hard links to two real sets (`bench/BenchWorld.h`), so "
               "that 20,000 sets cost the disk their folders; from a dropped page cache the "
               "sets' headers then come from few files, and the cold figures mostly measure "
               "the folders and their entries.")
    out.append("- Times are wall-clock. The dialog's Change event is almost all the flush of "
               "`temp.dat` to disk, so it follows the disk more than the code.")
    out.append("")
    if before is not None:
        out.append("- \"change\" is today's median against the one before, for the figure the "
                   "goal is judged on (for the headless start-up, its "
                   "ratio to the floor); within about 10 % is the noise of a shared machine.")
        out.append("")
    return "\n".join(wrap(line) for line in out)


def headline(paths):
    """The rows the README quotes, as a table of their own."""
    _, runs = load(paths)
    out = ["| what | goal | today | met |", "|---|---|---|---|"]
    for goal in GOALS:
        if goal["headline"]:
            cell, met = describe(runs, goal)
            out.append("| " + " | ".join(c.replace("|", "\\|") for c in
                                         [goal["what"], goal_cell(goal), cell, met_cell(met)])
                       + " |")
    return "\n".join(out) + "\n"


def wrap(line):
    """Prose lines folded at 100 columns, as the rest of the project; tables left whole."""
    if line.startswith(("|", "#")) or len(line) <= 100:
        return line
    indent = "  " if line.startswith("- ") else ""
    return textwrap.fill(line, width=100, subsequent_indent=indent, break_on_hyphens=False,
                         break_long_words=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", nargs="*", help="JSON output of vantorix_bench (one file "
                        "or one a round)")
    parser.add_argument("--before", nargs="+", help="JSON output of another build, shown beside")
    parser.add_argument("--source", default="the benchmark program",
                        help="what was measured, e.g. the commit")
    parser.add_argument("--before-source", default="another build of the benchmark program")
    parser.add_argument("--filter", action="store_true",
                        help="print the benchmark filter of the page's runs and stop")
    parser.add_argument("--headline", action="store_true",
                        help="print only the table of the rows the README quotes")
    args = parser.parse_args()
    if args.filter:
        print(benchmark_filter())
        return 0
    if not args.results:
        parser.error("give the JSON file to render")
    if args.headline:
        sys.stdout.write(headline(args.results))
        return 0
    sys.stdout.write(render(args.results, args.before, args.source, args.before_source))
    return 0


if __name__ == "__main__":
    sys.exit(main())
