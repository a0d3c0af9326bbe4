#!/usr/bin/python3
"""Writes bench/RESULTS.md from what bench/run.sh and bench/estimate.sh left in
bench/work/: hyperfine's JSON (wall time), /usr/bin/time -v (CPU time, peak
RSS), check_outputs.py's JSON (file count, pixel size, PSNR, file sizes),
paired.py's, syscalls.py's, shards.py's and scale.py's JSON, and meta.json."""

import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WORK = os.path.join(HERE, "work")
RESULTS = os.path.join(WORK, "results")

J1_ARGS = "--input corpus/camera --watermark corpus/marks --per 4 --size 1080x1920 --gap 10 --bg white"
MARK_ARGS = "--mark-place bottom-right --mark-size 20 --mark-opacity 60 --mark-text 'Shop {number}'"
J2_ARGS = "--input corpus/web --per 2 --size 600x1200 --gap 0"
J4_ARGS = "--input corpus/small --per 2 --size 800x1200 --gap 0 --requested 200"
J4_GRIDS = 200
JOBS = {
    "J1": ("Camera photos, 4 per grid, watermarked",
           "48 JPEGs 4000x3000 (two folders) -> 12 grids 1080x1920, gap 10, white, one watermark (1000x1000 RGBA) per grid",
           J1_ARGS),
    "J1F": ("J1 with --fit fill",
            "J1's photos and grids, each photo scaled to cover its cell (aspect ratio kept) and cut to the centre",
            f"{J1_ARGS} --fit fill"),
    "J1U": ("J1 with --upright --srgb",
            "J1's grids from `corpus/camera-tagged` (J1's photos with EXIF orientations 1 to 8, half of them in "
            "Display P3 with the profile embedded), each turned upright and converted to sRGB before the stretch; "
            "the floor neither turns nor converts",
            J1_ARGS.replace("corpus/camera", "corpus/camera-tagged") + " --upright --srgb"),
    "J1W": ("J1 with a corner mark and a text mark",
            "J1's grids with each grid's watermark at the bottom right, 20 % of the grid's width (216x216), 60 % "
            "opacity, 3 % of the shorter side from the edges, and the text \"Shop N\" (N the grid's number) in "
            "white at 80 %, 4 % of the shorter side high (43 px), with a thin black outline, at the bottom right; "
            "the floor draws neither",
            f"{J1_ARGS} {MARK_ARGS}"),
    "J1C": ("J1W on every cell",
            "J1W with `--mark-on cells`: the grid's watermark (107x107) and the text (21 px) at the bottom right of "
            "each of its four cells",
            f"{J1_ARGS} {MARK_ARGS} --mark-on cells"),
    "J1T": ("J1 with a large outlined text",
            "J1's grids with the grid's number in the middle, white at 80 %, 40 % of the shorter side high "
            "(432 px), with a black outline 18 px thick; the floor draws none",
            f"{J1_ARGS} --mark-text '{{number}}' --text-size 40 --text-place center"),
    "J2": ("Web photos, 2 per grid",
           "200 JPEGs 1200x800 -> 100 grids 600x1200, no gap, no watermark",
           J2_ARGS),
    "J2W": ("J2 as WebP",
            "J2's grids saved as WebP at quality 85, each tool at its default effort (method) 4: quillmere-batch and "
            "Pillow with Debian's libwebp, sharp with its own, the floor with `cwebp -q 85`",
            f"{J2_ARGS} --format webp --quality 85"),
    "J2L": ("J2 within 150 KB a file",
            "J2's grids as JPEG, each at the highest quality up to 95 whose file fits in 150 KB (150,000 bytes); "
            "plain Pillow finds it by bisection of qualities 10 to 95, each try encoded in memory (at most 7 encodes)",
            f"{J2_ARGS} --max-kb 150"),
    "J3": ("Camera photos, 2 per grid, upscaled",
           "48 JPEGs 4000x3000 -> 24 grids 600x1200, upscaled x2.0 to 1200x2400",
           "--input corpus/camera --per 2 --size 600x1200 --upscale 2.0"),
    "J4": ("Many small grids, on a quiet machine",
           f"400 JPEGs 800x600 in one folder -> {J4_GRIDS} grids 800x1200, two photos each at their own size (no "
           "resampling), no gap; the peer is a plain Pillow script over a `multiprocessing.Pool(2)` of grids",
           J4_ARGS),
    "J4B": ("J4 beside a competing load",
            "J4 while busy loops (`python3 -c 'while True: pass'`, normal priority) keep the cores busy, started "
            "before each tool's runs and ended after them",
            J4_ARGS),
}
# Jobs that add options to another: quillmere-batch should be at most TARGET_SLOWER[job]
# slower than on the base job, and ahead of every peer doing the same work.
BASE_JOB = {"J1F": "J1", "J1U": "J1", "J1W": "J1", "J1C": "J1", "J1T": "J1", "J2L": "J2"}
TARGET_SLOWER = {"J1F": 0.10, "J1U": 0.10, "J1W": 0.05, "J1C": 0.05, "J1T": 0.05, "J2L": 1.50}
PEERS = ("pillow_plain", "pillow_draft", "pillow_pool", "magick", "sharp")
# Jobs whose goal is only to be ahead of every peer measured.
AHEAD_OF_PEERS = ("J2W",)
SIZE_LIMITED = ("J2L",)
# System calls a J4 grid may cost, and thread creations per grid that still count as none.
FUTEX_PER_GRID = 50
THREADS_PER_GRID = 0.5

TOOLS = [
    ("quillmere", "quillmere-batch"),
    ("pillow_plain", "Pillow, plain"),
    ("pillow_draft", "Pillow + draft()"),
    ("pillow_pool", "Pillow, 2 processes"),
    ("magick", "ImageMagick convert"),
    ("sharp", "sharp"),
    ("floor", "floor: djpeg + cjpeg, 2 processes"),
]


def load_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def read_time_v(path):
    """CPU seconds (user + system) and peak RSS in MB from /usr/bin/time -v."""
    try:
        text = open(path).read()
    except OSError:
        return None, None
    def field(name):
        m = re.search(re.escape(name) + r":\s*([0-9.]+)", text)
        return float(m.group(1)) if m else None
    user, system, rss = field("User time (seconds)"), field("System time (seconds)"), field("Maximum resident set size (kbytes)")
    cpu = user + system if user is not None and system is not None else None
    return cpu, (rss / 1024 if rss is not None else None)


def fmt(v, digits=2, suffix=""):
    return "–" if v is None else f"{v:.{digits}f}{suffix}"


def median_of(job, tool):
    hf = load_json(os.path.join(RESULTS, f"{job}-{tool}.hyperfine.json"))
    return hf["results"][0]["median"] if hf else None


def against_base(job, medians):
    """One line: quillmere-batch on `job` against its base job, and against the peers.

    The target is judged by the runs in alternation (paired.py) where there are
    some: the separate runs of the two jobs lie minutes apart."""
    base = BASE_JOB[job]
    ours, theirs = medians.get("quillmere"), median_of(base, "quillmere")
    paired = load_json(os.path.join(RESULTS, f"{job}-paired.json"))
    if paired:
        slower = paired["median_ratio"] - 1
        how = (f"in alternation, {paired['median_variant']:.2f} s against {paired['median_base']:.2f} s "
               f"(median of {len(paired['ratios'])} ratios)")
        if ours is not None and theirs is not None:
            how += f"; in the separate runs above {ours:.2f} s against {theirs:.2f} s, {(ours / theirs - 1) * 100:+.1f} %"
    elif ours is not None and theirs is not None:
        slower = ours / theirs - 1
        how = f"{ours:.2f} s against {theirs:.2f} s"
    else:
        return f"quillmere-batch against {base}: not measured."
    target = TARGET_SLOWER[job]
    verdict = "within" if slower <= target else "OVER"
    return (f"quillmere-batch against {base}: {slower * 100:+.1f} % ({verdict} the target of {target * 100:+.0f} %), "
            f"{how}; {against_peers(medians)}.")


def against_peers(medians):
    """Whether quillmere-batch is ahead of every peer measured, or whom it is behind."""
    ours = medians.get("quillmere")
    measured = [tool for tool in PEERS if tool in medians]
    beaten_by = [label for tool, label in TOOLS if tool in measured and ours is not None and medians[tool] <= ours]
    return "no peer measured" if not measured else "behind " + ", ".join(beaten_by) if beaten_by else "ahead of every peer"


def file_sizes(data):
    """One line: each tool's mean and largest file, and the grids it logged as too large."""
    parts = []
    for tool, label in TOOLS:
        check = data.get(tool, (None,) * 5)[4]
        if check and check.get("mean_bytes") is not None:
            parts.append(f"{label} {check['mean_bytes'] / 1000:.1f} KB (largest {check['largest_bytes'] / 1000:.1f} KB, "
                         f"{check.get('logged_too_large', 0)} logged as too large)")
    return "Mean file: " + "; ".join(parts) + "." if parts else "File sizes: not measured."


def job_section(job):
    title, what, args = JOBS[job]
    rows, notes, skipped = [], [], []
    medians = {}
    data = {}
    for tool, label in TOOLS:
        base = os.path.join(RESULTS, f"{job}-{tool}")
        hf = load_json(base + ".hyperfine.json")
        failed = open(base + ".failed").read().strip() if os.path.exists(base + ".failed") else None
        if os.path.exists(base + ".skipped"):
            skipped.append(f"- {label}: {open(base + '.skipped').read().strip()}.")
        if hf is None and failed is None:
            continue  # not run
        result = hf["results"][0] if hf else None
        cpu, rss = read_time_v(base + ".time.txt")
        check = load_json(base + ".check.json")
        data[tool] = (label, result, cpu, rss, check, failed)
        if result:
            medians[tool] = result["median"]
    if not data:
        return None

    def ratio(tool, other):
        if tool in medians and other in medians and medians[other] > 0:
            return f"{medians[tool] / medians[other]:.2f}"
        return "–"

    lines = [f"## {job}: {title}", "", what + ".", "", f"`quillmere-batch {args} --output OUT`", "",
             "| Tool | Median wall (s) | ± σ (s) | Runs | CPU (s) | Peak RSS (MB) | ÷ Pillow | ÷ sharp | ÷ floor | Files | Lowest PSNR grid / cell (dB) |",
             "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|---:|"]
    for tool, _ in TOOLS:
        if tool not in data:
            continue
        label, result, cpu, rss, check, failed = data[tool]
        if check:
            files = f"{check['found_files']}/{check['expected_files']} {check['size']}"
            if check["wrong_size"]:
                files += f", {check['wrong_size']} wrong size"
            psnr = "n/a" if check["min_grid_psnr"] is None else f"{check['min_grid_psnr']:.1f} / {check['min_cell_psnr']:.1f}"
            for p in check["problems"]:
                notes.append(f"- {label}: {p}")
        else:
            files, psnr = "–", "–"
        if failed:
            notes.append(f"- {label}: FAILED ({failed})")
        name = f"**{label}**" if tool == "quillmere" else label
        rows.append(f"| {name} | {fmt(result and result['median'])} | {fmt(result and result['stddev'])} | {len(result['times']) if result else '–'} | {fmt(cpu)} | "
                    f"{fmt(rss, 0)} | {ratio(tool, 'pillow_plain')} | {ratio(tool, 'sharp')} | {ratio(tool, 'floor')} | "
                    f"{files} | {psnr} |")
    lines += rows
    if skipped:
        lines += [""] + skipped
    if job in BASE_JOB:
        lines += ["", against_base(job, medians)]
    if job in AHEAD_OF_PEERS:
        lines += ["", f"Goal: quillmere-batch ahead of every peer doing the same work; it is {against_peers(medians)}."]
    if job in SIZE_LIMITED:
        lines += ["", file_sizes(data)]
    if job == "J4":
        lines += ["", syscalls_line()]
    if job == "J4B":
        lines += ["", j4_against_two_processes()]
    if notes:
        lines += ["", "Problems found by the checks:", ""] + notes
    return "\n".join(lines)


def j4_against_two_processes():
    """One line: quillmere-batch against the two-process Pillow script, quiet (J4) and busy (J4B)."""
    loops = (load_json(os.path.join(WORK, "meta.json")) or {}).get("busy_loops", "the")
    parts = []
    for job, label in (("J4", "quiet"), ("J4B", f"beside {loops} busy loops")):
        ours, theirs = median_of(job, "quillmere"), median_of(job, "pillow_pool")
        if ours is None or theirs is None:
            parts.append(f"{label}: not measured")
            continue
        cpu = [read_time_v(os.path.join(RESULTS, f"{job}-{tool}.time.txt"))[0] for tool in ("quillmere", "pillow_pool")]
        per_grid = "" if None in cpu else (f", CPU per grid {cpu[0] / J4_GRIDS * 1000:.0f} ms against "
                                           f"{cpu[1] / J4_GRIDS * 1000:.0f} ms")
        parts.append(f"{label} {ours:.2f} s against {theirs:.2f} s ({ours / theirs:.2f} times its time, "
                     f"{'ahead' if ours < theirs else 'BEHIND'}{per_grid})")
    return ("Goal: quillmere-batch ahead of the two-process Pillow script on the quiet and on the busy machine; "
            + "; ".join(parts) + ".")


def syscalls_line():
    counts = load_json(os.path.join(RESULTS, "J4-syscalls.json"))
    if not counts:
        return "System calls: not measured."
    futex, threads, madvise = counts["futex"], counts["threads"], counts["madvise"]
    runs = " and ".join(str(r["grids"]) for r in counts["runs"])
    return (f"System calls of quillmere-batch (`strace -f -c`, every thread, on {runs} grids of J4; per grid the "
            f"difference of the two runs over the difference in grids, per job what is left): "
            f"**{futex['per_grid']:.0f} futex calls per grid** ({'within' if futex['per_grid'] < FUTEX_PER_GRID else 'OVER'} "
            f"the goal of under {FUTEX_PER_GRID}), "
            f"**{threads['per_grid']:.1f} thread creations per grid** and {threads['per_job']:.0f} per job (goal: per job "
            f"only, {'met' if threads['per_grid'] < THREADS_PER_GRID else 'NOT met'}), "
            f"{madvise['per_grid']:.1f} madvise calls per grid.")


def shards_section():
    shards = load_json(os.path.join(RESULTS, "SHARDS.json"))
    if not shards:
        return None
    n = shards["shards"]
    ratio = shards["median_ratio"]
    same = ("byte for byte the same" if shards["identical"] else
            f"DIFFERENT: {len(shards['only_single'])} only from the single run, {len(shards['only_shards'])} only "
            f"from the shards, {len(shards['different'])} with other bytes")
    return "\n".join([
        f"## Shards: J2 as {n} processes on this machine", "",
        f"`quillmere-batch {J2_ARGS} --seed {shards['seed']} --shard K/{n} --output OUT`, K = 1 to {n} started "
        f"together into one output folder, against the same job with the same seed in one process, in alternation "
        f"(bench/shards.py; median of {len(shards['ratios'])} rounds). quillmere-batch has no option for its number "
        f"of threads, so each shard runs as many as one process does.", "",
        f"{n} shards {shards['median_variant']:.2f} s against one process {shards['median_base']:.2f} s: "
        f"{(ratio - 1) * 100:+.1f} % ({'within' if ratio <= 1.0 else 'OVER'} the goal of no slower). "
        f"Their files and the single run's ({shards['files']}): {same}."])


def scale_section():
    scale = load_json(os.path.join(RESULTS, "SCALE.json"))
    if not scale:
        return None
    lines = ["## The plan at scale", "",
             "Generated trees (`bench/make_scale_tree.py`: hard links of one 320x240 JPEG, 100 photos a folder), "
             "`quillmere-batch --per 2 --size 200x400 --seed 1`, with and without a watermark folder of 10,000 "
             "top-level marks; each run is sent a Ctrl+C at its first \"Saved\" line (`bench/scale.py`). Time from "
             "starting the program to that line (median), and the largest peak RSS of the runs (GNU time -v).", "",
             "| Tree | First grid (s) | Peak RSS (MB) | Goal | Verdict |", "|---|---:|---:|---|---|"]
    for case in scale["first_grid"]:
        tree = f"{case['photos']:,} photos in {case['folders']:,} folders" + (f", {case['marks']:,} marks"
                                                                              if case["marks"] else "")
        seconds = [s for s in case["first_grid_s"] if s is not None]
        if len(seconds) < len(case["first_grid_s"]):
            lines.append(f"| {tree} | no grid saved | – | | FAILED |")
            continue
        first, rss = sorted(seconds)[len(seconds) // 2], max(case["peak_rss_mb"])
        met = first <= case["goal_s"] and rss <= case["goal_mb"]
        lines.append(f"| {tree} | {first:.2f} | {rss:.0f} | "
                     f"≤ {case['goal_s']:g} s, ≤ {case['goal_mb']} MB | {'met' if met else 'NOT met'} |")
    lines += ["", "`quillmere-batch --estimate --per 2` on the same trees (hyperfine):", "",
              "| Tree | Median (ms) | Answer |", "|---|---:|---:|"]
    for estimate in scale["estimate"]:
        lines.append(f"| {estimate['case']} | {estimate['median_s'] * 1000:.0f} | {estimate['answer'].split(': ')[-1]} |")
    return "\n".join(lines)


def estimate_section():
    work = os.path.join(WORK, "estimate")
    hf = load_json(os.path.join(work, "hyperfine.json"))
    if not hf:
        return None
    answers = {}
    for name in ("quillmere", "python", "quillmere_wm", "python_wm"):
        try:
            answers[name] = open(os.path.join(work, f"{name}.answer")).read().strip().split(": ")[-1]
        except OSError:
            answers[name] = "–"
    medians = {r["command"]: r["median"] for r in hf["results"]}
    labels = {"quillmere": "quillmere-batch --estimate", "python": "plain Python (estimate_reference.py)",
              "quillmere_wm": "quillmere-batch --estimate --watermark", "python_wm": "plain Python, with watermarks"}
    lines = ["## Estimate: how many grids the folders allow", "",
             "100,000 empty image files and 20,000 other files in 2,000 folders (plus 40 parent folders); "
             "the watermark folder has 2,500 top-level images and 200 subfolders. `--per 2`, warm cache, "
             f"{hf['results'][0].get('times') and len(hf['results'][0]['times'])} runs each.", "",
             "| Command | Median (ms) | ± σ (ms) | User + sys (ms) | ÷ Python | Answer |", "|---|---:|---:|---:|---:|---:|"]
    for r in hf["results"]:
        name = r["command"]
        python = medians.get("python_wm" if name.endswith("_wm") else "python")
        ratio = f"{r['median'] / python:.2f}" if python else "–"
        cpu = (r.get("user", 0) + r.get("system", 0)) * 1000
        lines.append(f"| {labels.get(name, name)} | {r['median'] * 1000:.1f} | {r['stddev'] * 1000:.1f} | {cpu:.1f} | "
                     f"{ratio} | {answers.get(name, '–')} |")
    agree = open(os.path.join(work, "agree")).read().strip() if os.path.exists(os.path.join(work, "agree")) else "?"
    lines += ["", "The answers of quillmere-batch and of the Python count " +
              ("agree." if agree == "yes" else "DISAGREE.")]
    probes = []
    for name in ("probe", "probe_wm"):
        try:
            probes.append(open(os.path.join(work, f"{name}.txt")).read().strip())
        except OSError:
            probes.append("not measured")
    lines += ["", "Inside one process, as the window runs it (`bench/probes/estimate_probe`, after a warm-up run; "
              "no process start-up or library loading): " + probes[0] + "; with the watermark folder: " + probes[1] + "."]
    return "\n".join(lines)


def preview_section():
    try:
        paging = open(os.path.join(WORK, "preview.txt")).read().strip()
    except OSError:
        return None
    j1 = load_json(os.path.join(RESULTS, "J1-quillmere.hyperfine.json"))
    grids = 12
    batch = (f"J1's batch takes {j1['results'][0]['median'] / grids * 1000:.0f} ms per grid (its median wall time "
             f"over its {grids} grids, made and saved)") if j1 else "J1's batch was not measured"
    try:
        pipeline = open(os.path.join(WORK, "pipeline.txt")).read().strip()
    except OSError:
        pipeline = "not measured"
    return "\n".join(["## Preview: paging through the batch", "",
                      "J1's grids as the window's preview makes them on paging (`bench/probes/preview_probe`: the "
                      "preview's own maker on its own thread, each grid asked for once the one before is shown, "
                      "no grid kept): " + paging + ". " + batch + ". In the batch's own pipeline, in one process "
                      "(`bench/pipeline_probe`): " + pipeline + ". A grid kept from before (the last four) is "
                      "shown without being made."])


def startup_section():
    startup = load_json(os.path.join(WORK, "startup.json"))
    if not startup:
        return None
    return "\n".join(["## Window start-up", "",
                      f"From starting the program to its window first shown (`bench/startup.sh`: "
                      f"`bench/probes/startup_probe` under Xvfb, fresh home folder, median of "
                      f"{len(startup['runs_ms'])} runs after a warm-up): **{startup['median_ms']} ms** "
                      f"(all runs: {', '.join(str(t) for t in startup['runs_ms'])} ms)."])


def real_photos_section():
    results = load_json(os.path.join(RESULTS, "real.json"))
    if not results:
        return None
    layouts = {}
    for r in results:
        layout = layouts.setdefault(r["layout"], {"grids": 0, "grid": 99.0, "cell": 99.0, "photo": ""})
        layout["grids"] += 1
        layout["grid"] = min(layout["grid"], r["grid_psnr"])
        for c in r["cells"]:
            if c["psnr"] < layout["cell"]:
                layout["cell"], layout["photo"] = c["psnr"], c["photo"]
    lines = ["## Real photographs", "",
             "Wallpaper photos from Debian's MATE and Plasma packages (`bench/real_photos.sh`, 22 JPEGs of 4 to 18 "
             "megapixels), one grid's worth per folder, made with `--preview` (the grid before JPEG encoding) and "
             "compared with the same grid made from full-size decodes and Lanczos by plain Pillow "
             "(`bench/check_real.py`). The bar: every grid at least 50 dB, every cell at least 45 dB.", "",
             "| Layout (per x canvas, gap, upscale, w = watermark) | Grids | Lowest grid (dB) | Lowest cell (dB) | "
             "Its photo |",
             "|---|---:|---:|---:|---|"]
    for name, layout in layouts.items():
        lines.append(f"| {name} | {layout['grids']} | {layout['grid']:.1f} | {layout['cell']:.1f} | "
                     f"{layout['photo']} |")
    return "\n".join(lines)


def main():
    meta = load_json(os.path.join(WORK, "meta.json")) or {}
    v = meta.get("versions", {})
    head = ["# Benchmark results", ""]
    if meta:
        head += [f"Last run {meta['date']} on {meta['nproc']} cores ({meta['cpu']}), {meta['memory_gib']} GiB, "
                 f"Linux {meta['kernel']}; load average at start {', '.join(f'{x:.2f}' for x in meta['load_at_start'])}.",
                 f"quillmere at {meta['commit']}{' with uncommitted engine changes' if meta.get('dirty') else ''}; "
                 f"Pillow {v.get('pillow')} (Python {v.get('python')}), {v.get('imagemagick')}, sharp {v.get('sharp')} "
                 f"on Node {v.get('node')}, libjpeg-turbo {v.get('libjpeg-turbo')}, libwebp {v.get('libwebp', '–')}, "
                 f"{v.get('hyperfine')}.",
                 "A run of some jobs or tools replaces only their rows; the other rows are those of earlier runs. "
                 "Each tool: a warm-up run, then timed runs (hyperfine; the Runs column); CPU time and peak "
                 "RSS from one more run under `/usr/bin/time -v` (RSS is the largest single process of the run). "
                 "÷ columns are the tool's median wall time divided by the other's (below 1: faster).", ""]
        if meta["load_at_start"][0] > 0.5 * meta["nproc"]:
            head += [f"**The machine was not idle** (load {meta['load_at_start'][0]:.1f} on {meta['nproc']} cores when the "
                     "run started): wall times are inflated and noisy; CPU times are the steadier figure.", ""]
    head += ["Every tool stretches each photo to its cell with Lanczos (aspect ratio not kept), composites the "
             "watermark stretched to the canvas, upscales with Lanczos where asked, and writes JPEG quality 95 "
             "without chroma subsampling, one grid after another; in J1F each photo instead covers its cell (aspect ratio kept) "
             "and is cut to the centre, in J1U each photo is first turned upright and converted to sRGB; in J1W and J1C "
             "the watermark is laid small at the bottom right at 60 % opacity and a text drawn with the tool's own "
             "text support (the Python peers: Pillow's ImageDraw in DejaVu Sans Bold; sharp: an SVG overlay). PSNR is measured against plain Pillow's grid before "
             "JPEG encoding (so plain Pillow's own figure is the JPEG loss alone; the text mark, whose rendering differs "
             "from tool to tool, is masked out with half its height around it); quillmere-batch shuffles its "
             "photos, so each of its cells is matched to its source and the reference is rebuilt in its order with the "
             "watermark its log names. The floor only decodes (djpeg at the smallest 1/8 scale covering the cell) "
             "and encodes (cjpeg), with no resampling: no tool can beat it. J2W writes WebP at quality 85 instead "
             "(the floor with cwebp), J2L each grid at the highest JPEG quality that fits in 150 KB; J4's peer is "
             "plain Pillow in two processes.", ""]
    sections = [s for s in (job_section(j) for j in JOBS) if s]
    sections += [s for s in (shards_section(), scale_section()) if s]
    sections += [s for s in (real_photos_section(), estimate_section(), preview_section(), startup_section()) if s]
    with open(os.path.join(HERE, "RESULTS.md"), "w") as f:
        f.write("\n".join(head) + "\n" + "\n\n".join(sections) + "\n")
    print(f"wrote {os.path.join(HERE, 'RESULTS.md')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
