#!/usr/bin/env python3
"""Runs bench_memtable N times over (Google Benchmark repetitions) and prints the table of the data-engine issue
from the best run of each benchmark: times are the lowest, memory the lowest resident growth, save and load
throughput the file's bytes over the best time. The load average before and after the run is printed with it,
as the figures depend on what else the machine does.

    bench/memtable/best_of.py build/bench/memtable/bench_memtable [repetitions]
"""
import json
import os
import subprocess
import sys


def run(binary, repetitions):
    out = subprocess.run(
        [binary, f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].split("/")[0]
        runs.setdefault(name, []).append(b)
    return runs


def best(runs, name, key="real_time"):
    values = [r[key] for r in runs.get(name, []) if key in r]
    return min(values) if values else None


def main():
    binary = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    load_before = os.getloadavg()
    runs = run(binary, repetitions)
    load_after = os.getloadavg()

    def ms(name):
        return best(runs, name)

    def us(name):
        return best(runs, name)

    rows = [
        ("append", ms("BM_MemTable_Append"), ms("BM_SQLite_Insert"), "ms"),
        ("sort by a string index", ms("BM_MemTable_SortByIndex"), ms("BM_SQLite_CreateIndex"), "ms"),
        ("sort by two fields", ms("BM_MemTable_SortByTwoFields"), ms("BM_SQLite_CreateIndexTwoFields"), "ms"),
        ("scan", ms("BM_MemTable_LocateScan"), ms("BM_SQLite_SelectScan"), "ms"),
        ("indexed lookup", us("BM_MemTable_FindKeyIndexed"), us("BM_SQLite_SelectIndexed"), "us"),
        ("case-insensitive lookup", us("BM_MemTable_FindKeyCaseInsensitive"), us("BM_SQLite_SelectCaseInsensitive"), "us"),
        ("memory per row (resident)", best(runs, "BM_MemTable_Append", "resident_bytes_per_row"),
         best(runs, "BM_SQLite_Insert", "resident_bytes_per_row"), "B"),
    ]
    print(f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after; best of {repetitions}")
    print("| operation | memory table | SQLite | ratio |")
    print("|---|---|---|---|")
    def fmt(x):
        return f"{x:.0f}" if x >= 100 else f"{x:.3g}"

    for what, ours, theirs, unit in rows:
        if ours is None or theirs is None:
            continue
        print(f"| {what} | {fmt(ours)} {unit} | {fmt(theirs)} {unit} | {ours / theirs:.2f} |")
    raw = best(runs, "BM_MemTable_Append", "raw_bytes_per_row")
    mem = best(runs, "BM_MemTable_Append", "resident_bytes_per_row")
    if raw and mem:
        print(f"raw field bytes per row {raw:.1f}: memory table {mem / raw:.2f}x")
    size = best(runs, "BM_MemTable_Save", "file_bytes")
    save, load = ms("BM_MemTable_Save"), ms("BM_MemTable_Load")
    if size and save and load:
        print(f"save / load of {size / 1e6:.0f} MB: {save:.0f} ms / {load:.0f} ms = "
              f"{size / 1e6 / (save / 1e3):.0f} / {size / 1e6 / (load / 1e3):.0f} MB/s")


if __name__ == "__main__":
    main()
