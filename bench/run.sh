#!/usr/bin/env bash
# Builds the benchmarks in Release (build/bench) and runs every one of them
# at 10^4, 10^5 and 10^6 records, then prints the summary table.  Extra
# arguments go to every benchmark program (--benchmark_filter=REGEX, ...).
# LBX_BENCH_REPS sets the repetitions (3): the table shows the fastest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/bench

# The Debian packages the benchmarks need; installed when run as root.
need=(cmake g++ make pkg-config libncurses-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core libbenchmark-dev python3 hamradio-files)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "The benchmarks need these Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLBX_BENCH=ON -DLBX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

export LBXPATH=${LBXPATH:-$top/data}
scp=$(dpkg -L hamradio-files 2>/dev/null | grep '/MASTER\.SCP$' | head -1 || true)
if [ -n "$scp" ]; then
  export LBX_SCP=$scp
else
  echo "MASTER.SCP not found: calls are made up from the prefix table" >&2
fi

out=$build/results
rm -rf "$out"
mkdir -p "$out"
results=()
for name in bench_datafile bench_store bench_lookup bench_labels bench_pdf bench_import bench_adif bench_road; do
  echo "== $name" >&2
  "$build/bench/$name" --benchmark_repetitions="${LBX_BENCH_REPS:-3}" \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >&2
  results+=("$out/$name.json")
done
python3 "$top/bench/summary.py" --brief "${results[@]}" > "$out/brief.md"
python3 "$top/bench/summary.py" "${results[@]}" | tee "$out/summary.md"
echo "One row per path (as in README.md): $out/brief.md" >&2

# The keys of the list of calls at 10^4, 10^6 and 10^7 calls: the time of
# one key (not of a record), so apart from the table.
echo "== bench_listing" >&2
"$build/bench/bench_listing" --benchmark_repetitions="${LBX_BENCH_REPS:-3}" --benchmark_report_aggregates_only=true \
  "$@" | tee "$out/listing.txt"
echo "The keys of the list of calls: $out/listing.txt" >&2

# The same paths through the real binary on a pseudo-terminal, beside GNU
# sort and plain reads and writes in the same run.
echo "== bench_e2e" >&2
"$build/bench/bench_e2e" --reps "${LBX_BENCH_REPS:-3}" | tee "$out/e2e.md"
echo "Through the real binary: $out/e2e.md" >&2
