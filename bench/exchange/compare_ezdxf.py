#!/usr/bin/python3
"""Times the DXF R12 import of exchange_bench (BM_ReadDxfR12File) against ezdxf reading the same
file, and prints both speeds and their ratio. ezdxf is left out when it is not installed.

    /usr/bin/python3 bench/exchange/compare_ezdxf.py BUILD_FOLDER [--runs N]

BUILD_FOLDER is a build with -DCORVEX_BENCH=ON (Release); the file, about 50 MB, is made by the
benchmark in a temporary folder and removed at the end.
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

MB = 1024 * 1024


def run_bench(bench, path):
    environment = dict(os.environ, CORVEX_DXF_BENCH_FILE=str(path))
    output = subprocess.run(
        [str(bench), "--benchmark_filter=BM_ReadDxfR12File", "--benchmark_format=json"],
        env=environment, check=True, capture_output=True, text=True).stdout
    result = json.loads(output)["benchmarks"][0]
    if result.get("error_occurred"):
        sys.exit("benchmark failed: " + result.get("error_message", ""))
    return result["bytes_per_second"] / MB


def time_ezdxf(path, runs):
    try:
        import ezdxf
    except ImportError:
        return None, None
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        ezdxf.readfile(str(path))
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return path.stat().st_size / MB / best, ezdxf.__version__


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--runs", type=int, default=1, help="ezdxf runs; the best one counts")
    args = parser.parse_args()
    bench = args.build / "bench" / "exchange" / "exchange_bench"
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "dxf_r12_bench.dxf"
        ours = run_bench(bench, path)
        print(f"file: {path.stat().st_size / MB:.1f} MB")
        print(f"ReadDxfR12: {ours:8.2f} MB/s")
        theirs, version = time_ezdxf(path, args.runs)
    if theirs is None:
        print("ezdxf is not installed: no comparison")
        return
    print(f"ezdxf {version}: {theirs:8.2f} MB/s")
    print(f"ratio: {ours / theirs:.1f}x")


if __name__ == "__main__":
    main()
