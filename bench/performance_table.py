#!/usr/bin/env python3
"""The README's performance table from build/bench/processor_bench.

Usage: python3 bench/performance_table.py [processor_bench] [repetitions] [other_processor_bench]

Runs every pedal type at every oversampling factor several times and keeps
the fastest repetition of each (on a shared machine the slow ones measure the
other load, not the code). With a second binary (an older build, say) both
run in turns, in the same session, and the ratios are printed as well.
"""

import re
import subprocess
import sys

PEDALS = ["Blues", "Boutique", "Mad", "Modern", "Pro"]
FACTORS = ["1x", "2x", "4x", "8x"]


def measure(binary, repetitions):
    out = subprocess.run([binary, "--benchmark_repetitions=%d" % repetitions, "--benchmark_min_time=0.2",
                          "--benchmark_report_aggregates_only=false"],
                         capture_output=True, text=True, check=True).stdout
    best = {}
    for line in out.splitlines():
        if not line.startswith("processorBlock/") or re.search(r"_(mean|median|stddev|cv) ", line):
            continue
        m = re.search(r"ns_per_sample=([\d.]+)(ns|us)", line)
        label = re.search(r"(Blues|Boutique|Mad|Modern|Pro) (\dx)", line)
        if not m or not label:
            continue
        ns = float(m.group(1)) * (1000.0 if m.group(2) == "us" else 1.0)
        key = (label.group(1), label.group(2))
        best[key] = min(ns, best.get(key, ns))
    return best


def table(best):
    rows = ["| pedal type | 1x | 2x | 4x | 8x | ns per frame at 1x / 2x / 4x / 8x |", "|---|---|---|---|---|---|"]
    for p in PEDALS:
        ns = [best[(p, f)] for f in FACTORS]
        rt = ["%.0fx" % (1e9 / 48000.0 / v) for v in ns]
        rows.append("| %s | %s | %s |" % (p, " | ".join(rt), " / ".join("%.0f" % v for v in ns)))
    return "\n".join(rows)


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/bench/processor_bench"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    other = sys.argv[3] if len(sys.argv) > 3 else None

    print(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())
    runs = [binary] + ([other] if other else [])
    results = {b: {} for b in runs}
    for _ in range(2 if other else 1):
        for b in runs:
            for key, ns in measure(b, repetitions).items():
                results[b][key] = min(ns, results[b].get(key, ns))
    print(subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip())

    for b in runs:
        print("\n%s\n" % b)
        print(table(results[b]))
        best = results[b]
        print("\n2x / 1x cost: " + ", ".join("%s %.1f" % (p, best[(p, "2x")] / best[(p, "1x")]) for p in PEDALS))
        print("ns per sample and channel: " + "; ".join(
            "%s %s" % (p, " / ".join("%.0f" % (best[(p, f)] / 2.0) for f in FACTORS)) for p in PEDALS))
    if other:
        print("\nspeed-up of %s over %s (time ratio):" % (binary, other))
        for p in PEDALS:
            print("| %s | %s |" % (p, " | ".join("%.1fx" % (results[other][(p, f)] / results[binary][(p, f)])
                                                for f in FACTORS)))


if __name__ == "__main__":
    main()
