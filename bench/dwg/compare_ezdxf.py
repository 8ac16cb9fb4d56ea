#!/usr/bin/python3
"""The DXF open road of an R2000 file (the read into the database and its conversion into the
drawing) beside the R12 road of the same drawing, and both against ezdxf.

    /usr/bin/python3 bench/dwg/compare_ezdxf.py BUILD_FOLDER [--megabytes 13 52] [--no-ezdxf]

BUILD_FOLDER is a build with -DCORVEX_BENCH=ON (Release), as `make bench` makes build/bench.
For each size, ezdxf writes one drawing (lines, arcs, LWPOLYLINEs, TEXTs and INSERTs of blocks on
a few layers) as an R2000 and as an R12 file into BUILD_FOLDER, kept for later runs (the R12 file
holds 2-D POLYLINEs where the R2000 file holds LWPOLYLINEs). Then:

- dwg_road_bench (Google Benchmark) reads both files through the import road: MB/s of each and
  how many times slower per MB the R2000 road is (the aim: at most 2);
- dxf_read_once reads each file in a process of its own, and ezdxf.readfile does so in another:
  the whole process's time and peak resident memory, and the peak against the file (the aim for
  the R2000 road: at most 3 times the file).

The load average is printed with the figures, since the machine may be shared.
"""

import argparse
import json
import multiprocessing
import os
import pathlib
import subprocess
import sys
import time

MB = 1024 * 1024
# One round of the drawing writes about this many bytes into the R2000 file.
ROUND_BYTES = 680
BLOCKS = ("BOLT", "NUT", "MARK")
LAYERS = ("OUTLINE", "HOLES", "TEXT", "PARTS")


def define_blocks(doc):
    for index, name in enumerate(BLOCKS):
        block = doc.blocks.new(name=name)
        block.add_circle((0, 0), 1.0 + index, dxfattribs={"layer": "0"})
        block.add_line((-2, 0), (2, 0))
        block.add_line((0, -2), (0, 2))
        block.add_arc((0, 0), 1.5, 0, 90 + 45 * index)


def add_round(msp, i, r12):
    x = float(i % 1000) * 3.0
    y = float(i // 1000) * 3.0
    msp.add_line((x, y), (x + 2.5, y + 1.25), dxfattribs={"layer": "OUTLINE"})
    msp.add_arc((x + 1, y + 1), 0.75, (i * 7) % 360, (i * 13) % 360 + 1,
                dxfattribs={"layer": "HOLES", "color": 5})
    points = [(x, y), (x + 0.5, y), (x + 0.5, y + 0.4), (x + 0.1, y + 0.6)]
    if r12:
        msp.add_polyline2d(points, close=True, dxfattribs={"layer": "PARTS"})
    else:
        msp.add_lwpolyline(points, close=True, dxfattribs={"layer": "PARTS"})
    msp.add_text(f"Part {i}", dxfattribs={"insert": (x, y + 2), "height": 0.35, "layer": "TEXT"})
    msp.add_blockref(BLOCKS[i % len(BLOCKS)], (x + 1.5, y + 1.5),
                     dxfattribs={"rotation": float(i % 360), "xscale": 0.5, "yscale": 0.5})


def write_drawing(path, megabytes, version):
    import ezdxf

    doc = ezdxf.new(version)
    for index, name in enumerate(LAYERS):
        doc.layers.new(name, dxfattribs={"color": index + 1})
    define_blocks(doc)
    msp = doc.modelspace()
    for i in range(megabytes * MB // ROUND_BYTES):
        add_round(msp, i, version == "R12")
    doc.saveas(path)


def write_in_child(path, megabytes, version):
    """Writes in a child process: a reader started later would otherwise report this process's
    peak memory (that of ezdxf's writing) as its own, since the peak is kept through exec."""
    child = multiprocessing.Process(target=write_drawing, args=(path, megabytes, version))
    child.start()
    child.join()
    if child.exitcode != 0:
        sys.exit(f"ezdxf could not write {path}")


def drawing_files(build, megabytes):
    files = {}
    for version in ("R2000", "R12"):
        path = build / f"dxf_road_{megabytes}mb_{version.lower()}.dxf"
        if not path.exists():
            print(f"writing {path.name} with ezdxf", file=sys.stderr)
            write_in_child(path, megabytes, version)
        files[version] = path
    return files


def run_road_bench(build, files):
    environment = dict(os.environ, CORVEX_DXF_R2000_FILE=str(files["R2000"]),
                       CORVEX_DXF_R12_FILE=str(files["R12"]))
    output = subprocess.run(
        [str(build / "bench" / "dwg" / "dwg_road_bench"), "--benchmark_format=json"],
        env=environment, check=True, capture_output=True, text=True).stdout
    speeds = {}
    for result in json.loads(output)["benchmarks"]:
        if result.get("error_occurred"):
            sys.exit("benchmark failed: " + result.get("error_message", ""))
        speeds[result["name"].split("/")[0]] = result["bytes_per_second"] / MB
    return speeds


def run_process(command):
    """Wall time and processor time (user and system) in seconds and peak resident memory in
    MiB of one child process; on a shared machine the processor time is the steadier figure."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + " ".join(command))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def print_process(label, path, figures):
    elapsed, processor, peak = figures
    size = path.stat().st_size / MB
    print(f"  {label:<12} wall {elapsed:7.2f} s, processor {processor:7.2f} s "
          f"({size / processor:6.1f} MB/s), peak {peak:7.1f} MiB ({peak / size:4.1f}x the file)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--megabytes", type=int, nargs="+", default=[13, 52])
    parser.add_argument("--no-ezdxf", action="store_true", help="leave the ezdxf reads out")
    args = parser.parse_args()
    once = args.build / "bench" / "dwg" / "dxf_read_once"
    print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} on {os.cpu_count()} cpus")
    for megabytes in args.megabytes:
        files = drawing_files(args.build, megabytes)
        sizes = {version: path.stat().st_size / MB for version, path in files.items()}
        print(f"drawing of {sizes['R2000']:.1f} MB (R2000), {sizes['R12']:.1f} MB (R12)")
        speeds = run_road_bench(args.build, files)
        r2000 = speeds["BM_DxfR2000Road"]
        r12 = speeds["BM_DxfR12Road"]
        print(f"  road R2000 {r2000:7.1f} MB/s, road R12 {r12:7.1f} MB/s: "
              f"R2000 {r12 / r2000:.2f}x slower per MB (aim 2)")
        for version, path in files.items():
            print_process(f"ours {version}", path, run_process([str(once), str(path)]))
            if not args.no_ezdxf:
                reader = "import ezdxf, sys; ezdxf.readfile(sys.argv[1])"
                print_process(f"ezdxf {version}", path,
                              run_process([sys.executable, "-c", reader, str(path)]))
    print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} at the end")


if __name__ == "__main__":
    main()
