#!/usr/bin/env bash
# The benchmark: quillmere-batch side by side with the tools users would script
# instead (Pillow plain, with draft() and in two processes, ImageMagick, sharp)
# and with the floor (libjpeg-turbo's djpeg and cjpeg, libwebp's cwebp), on
# eleven jobs, and measures shards and the plan at scale. See bench/README.md.
#
# Usage: bench/run.sh [--runs N] [--warmup N]
#                     [--jobs J1,J1F,J1U,J1W,J1C,J1T,J2,J2W,J2L,J3,J4,J4B,SHARDS,SCALE]
#                     [--tools quillmere,pillow_plain,pillow_draft,pillow_pool,magick,sharp,floor]
#                     [--no-build] [--no-estimate]
#
# Writes everything below bench/work/ and the summary to bench/RESULTS.md.
set -euo pipefail

bench=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$bench")
py=/usr/bin/python3
runs=3 warmup=1 jobs=J1,J1F,J1U,J1W,J1C,J1T,J2,J2W,J2L,J3,J4,J4B,SHARDS,SCALE
tools=quillmere,pillow_plain,pillow_draft,pillow_pool,magick,sharp,floor
build=1 estimate=1
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --tools) tools=$2; shift 2 ;;
    --no-build) build=0; shift ;;
    --no-estimate) estimate=0; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
((runs >= 3)) || { echo "run.sh: --runs must be at least 3" >&2; exit 2; }
started=$(date +%s)
say() { printf '\n== %s (%ds)\n' "$*" $(($(date +%s) - started)); }

# --- Tools ------------------------------------------------------------------
say "Debian packages"
# fonts-dejavu-core: the font the text marks are drawn in, by every tool alike;
# webp: the floor's WebP encoder; strace: J4's system-call counts; libvips-tools:
# vipsthumbnail, a peer on the real photographs' small cells.
packages=(fonts-dejavu-core hyperfine imagemagick libjpeg-turbo-progs libvips-tools python3-numpy python3-pil strace time
          webp xvfb)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ((build)); then
  say "Release build"
  bash "$root/scripts/bootstrap.sh"
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release)
fi
batch=$root/build/release/cli/quillmere-batch
[[ -x $batch ]] || { echo "run.sh: $batch is missing" >&2; exit 1; }

say "sharp (npm ci)"
(cd "$bench/peers/sharp" && npm ci --no-audit --no-fund --loglevel=error)

say "Corpus"
"$py" "$bench/make_corpus.py"

# --- Jobs -------------------------------------------------------------------
corpus=$bench/corpus
work=$bench/work
results=$work/results
mkdir -p "$results"
j1="--watermark $corpus/marks --per 4 --size 1080x1920 --gap 10 --bg white"
j2="--per 2 --size 600x1200 --gap 0"
# Many small grids: two 800x600 photos each, 200 grids from one folder.
j4="--per 2 --size 800x1200 --gap 0 --requested 200"
# A shop's logo in the corner, at 60 %, and its name with the grid's number.
marks="--mark-place bottom-right --mark-size 20 --mark-opacity 60 --mark-text 'Shop {number}'"
# The grid's number large in the middle, outlined: 40 % of the shorter side high.
large_text="--mark-text '{number}' --text-size 40 --text-place center"
# Arguments as the shell reads them: quotes keep a text with blanks one word.
declare -A job_args=(
  [J1]="--input $corpus/camera $j1"
  [J1F]="--input $corpus/camera $j1 --fit fill"
  [J1U]="--input $corpus/camera-tagged $j1 --upright --srgb"
  [J1W]="--input $corpus/camera $j1 $marks"
  [J1C]="--input $corpus/camera $j1 $marks --mark-on cells"
  [J1T]="--input $corpus/camera $j1 $large_text"
  [J2]="--input $corpus/web $j2"
  [J2W]="--input $corpus/web $j2 --format webp --quality 85"
  [J2L]="--input $corpus/web $j2 --max-kb 150"
  [J3]="--input $corpus/camera --per 2 --size 600x1200 --upscale 2.0"
  [J4]="--input $corpus/small $j4"
  [J4B]="--input $corpus/small $j4"
)
# Jobs timed by scripts of their own (at the end) rather than tool by tool.
declare -A timed_apart=([SHARDS]=1 [SCALE]=1)
# Jobs whose grids, before encoding, are those of another: its references serve.
declare -A same_grids=([J2W]=J2 [J2L]=J2 [J4B]=J4)
# Jobs whose tools run beside a competing load: `load` busy loops at normal
# priority (BENCH_LOAD, default 2: one per core of the 2-core benchmark
# machine), started before a tool's runs and ended after them.
declare -A busy=([J4B]=1)
load=${BENCH_LOAD:-2}

"$py" - "$work/meta.json" "$runs" "$warmup" "$root" "$load" <<'EOF'
import json, os, platform, subprocess, sys, time
path, runs, warmup, root, load = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "unknown")
def out(*cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, cwd=root).stdout.strip()
    except OSError:
        return ""
meta = {
    "date": time.strftime("%Y-%m-%d %H:%M %Z"), "nproc": os.cpu_count(), "cpu": cpu,
    "memory_gib": round(os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30, 1),
    "kernel": platform.release(), "load_at_start": os.getloadavg(), "runs": runs, "warmup": warmup, "busy_loops": load,
    "commit": out("git", "rev-parse", "--short", "HEAD"), "dirty": bool(out("git", "status", "--porcelain", "--", "engine", "cli")),
    "versions": {
        "python": platform.python_version(),
        "pillow": out("/usr/bin/python3", "-c", "import PIL; print(PIL.__version__)"),
        "imagemagick": (out("/usr/bin/convert", "-version").splitlines() or [""])[0].replace("Version: ", "").split(" https")[0],
        "sharp": out("node", "-e", "const s=require('./bench/peers/sharp/node_modules/sharp'); console.log(s.versions.sharp + ' (libvips ' + s.versions.vips + ')')"),
        "node": out("node", "--version"),
        "hyperfine": out("hyperfine", "--version"),
        "libjpeg-turbo": out("dpkg-query", "-W", "-f=${Version}", "libjpeg-turbo-progs"),
        "libwebp": out("dpkg-query", "-W", "-f=${Version}", "webp"),
    },
}
json.dump(meta, open(path, "w"), indent=1)
EOF

# Tools left out of a job, with the reason RESULTS.md gives.
declare -A skipped=(
  [J1W/magick]="not run: the marks and the text are measured against Pillow and sharp only"
  [J1C/magick]="not run: the marks and the text are measured against Pillow and sharp only"
  [J1T/magick]="not run: the marks and the text are measured against Pillow and sharp only"
  [J2W/magick]="not run: WebP output is measured against Pillow and sharp only"
  [J2L/pillow_draft]="not run: on J2's photos draft() decodes at full size, as plain Pillow does"
  [J2L/magick]="not run: ImageMagick has no search for a file size (plain Pillow carries the search a script would)"
  [J2L/sharp]="not run: sharp has no search for a file size (plain Pillow carries the search a script would)"
  [J2L/floor]="not run: a size search is no floor's work"
  [J4B/floor]="not run: the floor is measured on the quiet machine (J4)"
)
for job in J4 J4B; do
  for tool in pillow_plain pillow_draft magick sharp; do
    skipped[$job/$tool]="not run: J4 is measured against the two-process Pillow script and the floor"
  done
done
# Tools measured on some jobs only, left out of the others without a word.
declare -A only_on=([pillow_pool]="J4 J4B")

load_pids=()
start_load() {
  local i
  for ((i = 0; i < load; i++)); do
    "$py" -c 'while True: pass' &
    load_pids+=($!)
  done
}
stop_load() {
  if ((${#load_pids[@]})); then
    kill "${load_pids[@]}" 2>/dev/null || true
    wait "${load_pids[@]}" 2>/dev/null || true
  fi
  load_pids=()
}
trap stop_load EXIT

words=()
job_words() {  # job: its arguments into the array `words`, quotes read as the shell reads them
  eval "words=(${job_args[$1]})"
}

tool_command() {  # tool job out
  local args=${job_args[$2]}
  case $1 in
    quillmere) echo "$batch $args --output $3" ;;
    pillow_plain) echo "$py $bench/peers/pillow_plain.py $args --output $3" ;;
    pillow_draft) echo "$py $bench/peers/pillow_draft.py $args --output $3" ;;
    pillow_pool) echo "$py $bench/peers/pillow_pool.py $args --output $3" ;;
    magick) echo "bash $bench/peers/magick_grid.sh $args --output $3" ;;
    sharp) echo "node $bench/peers/sharp/grid.js $args --output $3" ;;
    floor) echo "bash $bench/peers/floor.sh $work/floor/$2" ;;
    *) echo "run.sh: unknown tool $1" >&2; return 1 ;;
  esac
}

batch_knows() {  # job arguments: true when every --option among them is in quillmere-batch --help
  local help word
  help=$("$batch" --help 2>&1 || true)
  for word in "$@"; do
    [[ $word != --* ]] || grep -q -e "$word" <<< "$help" || return 1
  done
}

IFS=, read -ra job_list <<< "$jobs"
IFS=, read -ra tool_list <<< "$tools"
for job in "${job_list[@]}"; do
  [[ -n ${job_args[$job]:-} || -n ${timed_apart[$job]:-} ]] || { echo "run.sh: unknown job $job" >&2; exit 2; }
done
for job in "${job_list[@]}"; do
  [[ -z ${timed_apart[$job]:-} ]] || continue

  ref_job=${same_grids[$job]:-$job}
  job_words "$ref_job"
  say "$job: lossless references (plain Pillow, PNG before encoding)${same_grids[$job]:+: those of $ref_job}"
  ref=$work/ref/$ref_job
  if [[ ! -f $ref/.complete ]]; then
    rm -rf "$ref" "$work/ref/$ref_job-jpeg"
    "$py" "$bench/peers/pillow_plain.py" "${words[@]}" --output "$work/ref/$ref_job-jpeg" --ref-png "$ref"
    touch "$ref/.complete"
  fi
  job_words "$job"
  sample=$(find "$ref" -name '*.png' | sort | sed -n 1p)
  "$py" "$bench/peers/floor_plan.py" "${words[@]}" --output "$work/out/$job/floor" --plan "$work/floor/$job" --sample "$sample"

  for tool in "${tool_list[@]}"; do
    out=$work/out/$job/$tool
    cmd=$(tool_command "$tool" "$job" "$out")
    base=$results/$job-$tool
    rm -f "$base".*
    [[ -z ${only_on[$tool]:-} || " ${only_on[$tool]} " == *" $job "* ]] || continue
    if [[ -n ${skipped[$job/$tool]:-} ]]; then
      echo "${skipped[$job/$tool]}" | tee "$base.skipped"
      continue
    fi
    say "$job / $tool: $cmd${busy[$job]:+ (beside $load busy loops)}"
    if [[ $tool == quillmere ]] && ! batch_knows "${words[@]}"; then
      echo "this quillmere-batch lacks an option of the job" | tee "$base.failed"
      continue
    fi
    [[ -z ${busy[$job]:-} ]] || start_load
    if ! hyperfine --warmup "$warmup" --runs "$runs" --prepare "rm -rf $out" --style basic \
         --export-json "$base.hyperfine.json" -n "$tool" "$cmd"; then
      stop_load
      echo "hyperfine failed" > "$base.failed"
      continue
    fi
    rm -rf "$out"
    if ! /usr/bin/time -v -o "$base.time.txt" bash -c "$cmd" > "$base.stdout" 2> "$base.stderr"; then
      stop_load
      echo "the measured run failed; see $base.stderr" > "$base.failed"
      continue
    fi
    stop_load
    check=(--tool "$tool" --output "$out" --json "$base.check.json" --log "$base.stdout")
    case $tool in
      quillmere) check+=(--shuffled) ;;
      floor) check+=(--no-psnr) ;;
      *) check+=(--ref "$ref") ;;
    esac
    "$py" "$bench/check_outputs.py" "${words[@]}" "${check[@]}" || echo "check failed" > "$base.failed"
  done
done

# A job that adds options to another is timed against it once more, the two
# in alternation (bench/paired.py): the figure its target is judged by.
declare -A base_job=([J1F]=J1 [J1U]=J1 [J1W]=J1 [J1C]=J1 [J1T]=J1 [J2L]=J2)
if [[ ",$tools," == *,quillmere,* ]]; then
  for job in "${job_list[@]}"; do
    [[ -n ${base_job[$job]:-} ]] || continue
    say "$job against ${base_job[$job]}, in alternation"
    rm -f "$results/$job-paired.json"
    "$py" "$bench/paired.py" "$batch" --rounds $((2 * runs)) --json "$results/$job-paired.json" \
      --out "$work/out/paired" --base "${job_args[${base_job[$job]}]}" --variant "${job_args[$job]}" ||
      echo "paired.py failed" >&2
  done

  if [[ ",$jobs," == *,J4,* ]]; then
    say "J4: system calls of quillmere-batch (strace -f -c) on 10 and on 40 grids"
    rm -f "$results/J4-syscalls.json"
    "$py" "$bench/syscalls.py" "$batch" --args "${job_args[J4]}" --grids 10,40 --out "$work/out/syscalls" \
      --json "$results/J4-syscalls.json" || echo "syscalls.py failed" >&2
  fi
fi

for job in "${job_list[@]}"; do
  case $job in
    SHARDS)
      say "SHARDS: J2 as 2 shards side by side against one process, in alternation"
      rm -f "$results/SHARDS.json"
      "$py" "$bench/shards.py" "$batch" --args "${job_args[J2]}" --shards 2 --rounds $((2 * runs)) \
        --out "$work/out/shards" --json "$results/SHARDS.json" || echo "shards.py failed" >&2
      ;;
    SCALE)
      say "SCALE: the plan and the first grid on 200,000 and 1,000,000 photos"
      rm -f "$results/SCALE.json"
      "$py" "$bench/scale.py" "$batch" --work "$work/scale" --runs "$runs" --warmup "$warmup" \
        --json "$results/SCALE.json" || echo "scale.py failed" >&2
      ;;
  esac
done

say "Real photographs"
bash "$bench/real_photos.sh"
"$py" "$bench/check_real.py" --photos "$corpus/real" --odd-photos "$corpus/real-odd" --batch "$batch" \
  --work "$work/real" --mark "$(find "$corpus/marks" -name '*.png' | sort | sed -n 1p)" --json "$results/real.json" ||
  echo "check_real.py failed" >&2

if ((estimate)); then
  say "Estimate"
  bash "$bench/estimate.sh" || echo "estimate.sh failed" >&2
fi

say "Preview paging"
# J1's grids paged through as the window's preview makes them, inside one process.
"$root/build/release/bench/probes/preview_probe" 11 --input "$corpus/camera" $j1 | tee "$work/preview.txt" ||
  echo "preview_probe failed" >&2
# The same grids made by the batch's own pipeline in one process, each one timed.
"$root/build/release/bench/pipeline_probe/pipeline_probe" --input "$corpus/camera" --output "$work/pipeline" $j1 |
  tee "$work/pipeline.txt" || echo "pipeline_probe failed" >&2

say "Window start-up"
bash "$bench/startup.sh" || echo "startup.sh failed" >&2

say "Report"
"$py" "$bench/report.py"
echo "total $(($(date +%s) - started)) s"
