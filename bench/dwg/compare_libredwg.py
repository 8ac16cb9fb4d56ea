#!/usr/bin/python3
"""Times the whole DWG load of dwg_bench (BM_LoadDwg, 200 loads of example_2000.dwg) against
LibreDWG's WebAssembly build reading the same file, and prints both speeds and their ratio.

    /usr/bin/python3 bench/dwg/compare_libredwg.py BUILD_FOLDER [--runs N]

BUILD_FOLDER is a build with -DCORVEX_BENCH=ON (Release); LibreDWG is the node module that
tools/install-deps puts into build/npm (the DWG tests' peer).
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys

MB = 1024 * 1024
ROOT = pathlib.Path(__file__).resolve().parents[2]
FILE = ROOT / "bench" / "data" / "dwg" / "example_2000.dwg"


def run_bench(bench):
    environment = dict(os.environ, CORVEX_DWG_BENCH_FILE=str(FILE))
    output = subprocess.run(
        [str(bench), "--benchmark_filter=BM_LoadDwg", "--benchmark_format=json"],
        env=environment, check=True, capture_output=True, text=True).stdout
    result = json.loads(output)["benchmarks"][0]
    if result.get("error_occurred"):
        sys.exit("benchmark failed: " + result.get("error_message", ""))
    return result["bytes_per_second"] / MB, result["items_per_second"]


def time_libredwg(runs):
    modules = ROOT / "build" / "npm" / "node_modules"
    script = ROOT / "tests" / "tools" / "dwg_peer.mjs"
    output = subprocess.run(["node", str(script), str(modules), str(FILE), "--time", str(runs)],
                            check=True, capture_output=True, text=True).stdout
    return FILE.stat().st_size / MB / float(output.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--runs", type=int, default=20, help="LibreDWG runs; the best one counts")
    args = parser.parse_args()
    ours, records = run_bench(args.build / "bench" / "dwg" / "dwg_bench")
    theirs = time_libredwg(args.runs)
    print(f"file: {FILE.name}, {FILE.stat().st_size / MB:.2f} MB")
    print(f"LoadDwg:  {ours:8.2f} MB/s, {records:10.0f} records/s")
    print(f"LibreDWG: {theirs:8.2f} MB/s")
    print(f"ratio (ours / LibreDWG): {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
