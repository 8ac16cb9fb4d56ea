#!/usr/bin/python3
"""Writes with ezdxf an R2000 DXF file of about 50 MB (lines, arcs, polylines and texts), times
the DXF load of dwg_bench (BM_LoadDxf) and ezdxf.readfile on it, and prints both speeds and
their ratio (the aim: at least ten times ezdxf).

    /usr/bin/python3 bench/dwg/compare_ezdxf.py BUILD_FOLDER [--megabytes N]

BUILD_FOLDER is a build with -DCORVEX_BENCH=ON (Release), as `make bench` makes build/bench.
The file is written into BUILD_FOLDER once and kept for later runs.
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import time

import ezdxf

MB = 1024 * 1024


def write_file(path, megabytes):
    doc = ezdxf.new("R2000")
    doc.layers.add("Parts")
    msp = doc.modelspace()
    # One round of four entities writes about 500 bytes.
    rounds = megabytes * MB // 500
    for i in range(rounds):
        x = float(i % 1000)
        y = float(i // 1000)
        msp.add_line((x, y), (x + 0.5, y + 0.5), dxfattribs={"layer": "Parts"})
        msp.add_arc((x, y), 0.25, 10, 170)
        msp.add_lwpolyline([(x, y), (x + 0.2, y), (x + 0.2, y + 0.2)], close=True)
        msp.add_text(f"T{i}", dxfattribs={"insert": (x, y), "height": 0.1})
    doc.saveas(path)


def run_bench(bench, path):
    environment = dict(os.environ, CORVEX_DXF_BENCH_FILE=str(path))
    output = subprocess.run(
        [str(bench), "--benchmark_filter=BM_LoadDxf", "--benchmark_format=json"],
        env=environment, check=True, capture_output=True, text=True).stdout
    result = json.loads(output)["benchmarks"][0]
    if result.get("error_occurred"):
        sys.exit("benchmark failed: " + result.get("error_message", ""))
    return result["bytes_per_second"] / MB


def time_ezdxf(path):
    start = time.perf_counter()
    ezdxf.readfile(path)
    return path.stat().st_size / MB / (time.perf_counter() - start)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--megabytes", type=int, default=50)
    arguments = parser.parse_args()
    build = pathlib.Path(arguments.build)
    path = build / f"dxf_bench_{arguments.megabytes}mb.dxf"
    if not path.exists():
        write_file(path, arguments.megabytes)
    ours = run_bench(build / "bench" / "dwg" / "dwg_bench", path)
    theirs = time_ezdxf(path)
    print(f"file        {path.stat().st_size / MB:.1f} MB")
    print(f"LoadDxf     {ours:.1f} MB/s")
    print(f"ezdxf       {theirs:.1f} MB/s")
    print(f"ratio       {ours / theirs:.1f}")


if __name__ == "__main__":
    main()
