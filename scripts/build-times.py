#!/usr/bin/env python3
"""Sums the step times of a build's .ninja_log by kind of target.

usage: build-times.py [BUILD_DIR]   (default build/asan)

Kinds come from BUILD_DIR/KorvaTargetKinds.txt (written at configuration);
everything under Converted/ is a converted program. A step is a link when its
output is a program or an archive. Times are the sum of step durations, which
with N jobs is about N times the wall time they take.
"""
import collections
import os
import re
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build/asan"
kinds = {}
with open(os.path.join(build, "KorvaTargetKinds.txt")) as f:
    for line in f:
        kind, target = line.split()
        kinds[target] = kind
names = {"module": "engine libraries", "test": "test programs", "benchmark": "benchmarks", "fuzz": "fuzz entries, seed writers"}

steps = {}  # the last build of each output counts
seen = set()  # a step with several outputs has a line for each
with open(os.path.join(build, ".ninja_log")) as f:
    for line in f:
        if line.startswith("#"):
            continue
        start, end, _, output, command = line.rstrip("\n").split("\t")
        steps.pop(output, None)
        if (start, end, command) not in seen:
            seen.add((start, end, command))
            steps[output] = (int(start), int(end))

sums = collections.defaultdict(lambda: [0, 0.0, 0, 0.0])  # compile steps, s, link steps, s
for output, (start, end) in steps.items():
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    base = os.path.basename(output)
    target = match.group(1) if match else re.sub(r"^lib(.+)\.a$", r"\1", base)
    if output.startswith("Converted/"):
        kind = "converted programs"
    else:
        kind = names.get(kinds.get(target), "tools and the rest")
    link = not match and (base.endswith(".a") or "." not in base)
    entry = sums[kind]
    entry[2 if link else 0] += 1
    entry[3 if link else 1] += (end - start) / 1000

print(f"{'kind':28} {'steps':>6} {'compile s':>10} {'link s':>8} {'total s':>8}")
for kind, (cs, ct, ls, lt) in sorted(sums.items(), key=lambda item: -(item[1][1] + item[1][3])):
    print(f"{kind:28} {cs + ls:6} {ct:10.0f} {lt:8.0f} {ct + lt:8.0f}")
total = [sum(v[i] for v in sums.values()) for i in range(4)]
wall = (max(e for _, e in steps.values()) - min(s for s, _ in steps.values())) / 1000
print(f"{'all':28} {total[0] + total[2]:6} {total[1]:10.0f} {total[3]:8.0f} {total[1] + total[3]:8.0f}   wall {wall:.0f} s")
