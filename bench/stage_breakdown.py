#!/usr/bin/env python3
"""Per-stage instruction counts of a pedal model from a callgrind profile.

Usage:
  valgrind --tool=callgrind --dump-instr=yes --toggle-collect='profiledBlocks*' \
      --callgrind-out-file=profile.out build/bench/stage_profile Modern 3 16
  python3 bench/stage_breakdown.py profile.out build/bench/stage_profile [blocks [block size]]

blocks is the number of measured blocks given to stage_profile, block size
the samples per block it renders (128).

The binary must carry debug information (configure with -DCMAKE_CXX_FLAGS=-g;
-g does not change the generated code). Every collected instruction is given
to a stage by its inline stack (addr2line -i), and every call by its call
site, so inlined kernels are told apart: the dry aligner, the input gain and
meter, each chain stage, and inside the clipping stage the up filter, the
pre-clipper filter, the limiter, the table reader and the down filter.
Stages of the same class (two third-order block filters, say) are told apart
by the order of their call sites in the model's chain.
"""

import collections
import functools
import re
import subprocess
import sys


def parse(path):
    """Self costs per (object, function, address), call costs per call site."""
    names = {"ob": {}, "fl": {}, "fn": {}}
    selfcost = collections.Counter()           # (ob, fn, addr) -> Ir
    calls = collections.Counter()              # (ob, fn, addr, cob, cfn) -> inclusive Ir
    ob = fn = cob = cfn = None
    last = [0, 0]
    pending_call = False

    def name(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?$", text.strip())
        if not m:
            return text.strip()
        key, value = m.group(1), m.group(2)
        if value is not None:
            names[kind][key] = value
        return names[kind].get(key, key)

    def position(text, i):
        if text == "*":
            return last[i]
        if text[0] in "+-":
            value = last[i] + int(text, 0)
        else:
            value = int(text, 0)
        last[i] = value
        return value

    total = None
    with open(path) as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("ob="):
                ob = name("ob", line[3:]); cob = None
            elif line.startswith("fn="):
                fn = name("fn", line[3:]); cob = None
            elif line.startswith("cob="):
                cob = name("ob", line[4:])
            elif line.startswith("cfn="):
                cfn = name("fn", line[4:])
            elif line.startswith(("fl=", "fi=", "fe=")):
                name("fl", line[3:])
            elif line.startswith(("cfi=", "cfl=")):
                name("fl", line[4:])
            elif line.startswith("calls="):
                pending_call = True
            elif line.startswith("totals:") or line.startswith("summary:"):
                total = int(line.split()[1])
            elif line[0] in "0123456789+-*":
                parts = line.split()
                addr = position(parts[0], 0)
                position(parts[1], 1)
                cost = int(parts[2]) if len(parts) > 2 else 0
                if pending_call:
                    calls[(ob, fn, addr, cob or ob, cfn)] += cost
                    pending_call = False
                    cob = None
                else:
                    selfcost[(ob, fn, addr)] += cost
    return selfcost, calls, total


def inline_stacks(binary, addresses):
    """Address -> list of (function, file, line), innermost first."""
    addresses = sorted(set(addresses))
    if not addresses:
        return {}
    text = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", binary],
                          input="\n".join(hex(a) for a in addresses),
                          capture_output=True, text=True, check=True).stdout
    stacks = {}
    current = None
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        if lines[i].startswith("0x") and re.fullmatch(r"0x[0-9a-f]+", lines[i]):
            current = int(lines[i], 16)
            stacks[current] = []
            i += 1
            continue
        function = lines[i]
        location = lines[i + 1] if i + 1 < len(lines) else "??:0"
        file, _, line = location.rpartition(":")
        line = re.sub(r"\D.*$", "", line)
        stacks[current].append((function, file, int(line) if line else 0))
        i += 2
    return stacks


@functools.lru_cache(maxsize=None)
def source_lines(file):
    """The lines of a source file, empty if it cannot be read."""
    try:
        with open(file) as f:
            return tuple(f.read().splitlines())
    except OSError:
        return ()


def source_line(file, line):
    text = source_lines(file)
    return text[line - 1] if 0 < line <= len(text) else ""


@functools.lru_cache(maxsize=None)
def body_range(file, name):
    """Lines (first, last) of the body of the function called name in file."""
    text = source_lines(file)
    for i, t in enumerate(text):
        if re.search(r"\b%s\s*\(" % name, t) and not t.rstrip().endswith(";") and "=" not in t.split("(")[0]:
            depth, seen = 0, False
            for j in range(i, len(text)):
                depth += text[j].count("{") - text[j].count("}")
                seen = seen or "{" in text[j]
                if seen and depth == 0:
                    return (i + 1, j + 1)
    return None


def in_function(file, line, name):
    r = body_range(file, name)
    return r is not None and r[0] <= line <= r[1]


def kernel_label(stack):
    """The part of a clipping stage or aligner an instruction belongs to."""
    functions = [f for f, _, _ in stack]
    joined = " | ".join(functions)
    texts = " | ".join(source_line(file, line) for _, file, line in stack)
    if re.search(r"Diode[12]Table\w*::lookup|gridValue|::locate|[Rr]eader", joined) or re.search(r"reader\.", texts):
        return "table reader"
    if "OpampLimiter" in joined or "limiter." in texts:
        return "limiter"
    if re.search(r"(?<!Fx)SZBaseN<|PreClipper\w*::", joined) or "preClipper." in texts:
        return "pre-clipper filter"
    # The fast kernels' step functions. A clipping stage's filters carry the
    # dry path in their upper lanes, so their counts include it.
    for function, _, _ in stack:
        if re.search(r"\bupStep<", function):
            return "up filter"
        if re.search(r"\bdownStep<|\bdownStep\b", function):
            return "down filter"
    if re.search(r"[Uu]pStep|filterUp", joined) or re.search(r"upIn|filterUp", texts):
        return "up filter"
    if re.search(r"[Dd]ownStep|filterDown", joined) or re.search(r"downIn|filterDown", texts):
        return "down filter"
    if re.search(r"\bfeedback<", joined):
        return "up/down filter"
    # Code of a step that both filters share and whose call site the debug
    # information lost: the same instructions run for both, so it is split
    # evenly between them.
    if stack and ("filterStep" in joined or in_function(stack[0][1], stack[0][2], "filterStep")):
        return "up/down filter"
    return "zero stuffing, loops, sums, conversions"


def chain_label(stack):
    """What the model's own code is doing at an instruction."""
    for function, file, line in stack:
        text = source_line(file, line)
        if "meter" in text.lower() or "peak" in text.lower() or "clipHold" in text or "clipLevel" in text:
            return "input meter"
        if "dryMix" in text or "mixValue" in text:
            return "dry/wet mix"
        if "fadeCopy" in text or "wetGain" in text or "dryGain" in text:
            return "on/off fade"
        if "dryCopy" in text:
            return "dry copy"
    return "model overhead (block split, calls)"


def main():
    path, binary = sys.argv[1], sys.argv[2]
    blocks = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    block_size = int(sys.argv[4]) if len(sys.argv) > 4 else 128
    selfcost, calls, total = parse(path)

    base = binary.split("/")[-1]
    ours = lambda ob: ob is not None and ob.endswith(base)
    addresses = [a for (ob, fn, a) in selfcost if ours(ob)] + [a for (ob, fn, a, cob, cfn) in calls if ours(ob)]
    stacks = inline_stacks(binary, addresses)

    own = collections.defaultdict(list)        # fn -> [(ob, addr, cost)]
    out_calls = collections.defaultdict(list)  # fn -> [(ob, addr, callee, cost)]
    inclusive = collections.Counter()
    for (ob, fn, a), c in selfcost.items():
        own[fn].append((ob, a, c))
        inclusive[fn] += c
    for (ob, fn, a, cob, cfn), c in calls.items():
        out_calls[fn].append((ob, a, cfn, c))
        inclusive[fn] += c

    short = lambda fn: re.sub(r"\(.*$", "", fn)
    result = collections.Counter()

    def is_stage_call(callee, stack):
        return (re.search(r"::process(Stereo|Mono)$", short(callee)) is not None
                and any("forEachStage" in f or "processChain" in f for f, _, _ in stack))

    def explain(fn, scale, context, depth=0):
        if depth > 30:
            return
        for ob, a, c in own[fn]:
            stack = stacks.get(a, []) if ours(ob) else []
            result[label(context, stack)] += c * scale
        stage_sites = sorted({a for ob, a, callee, c in out_calls[fn]
                              if context == "model" and is_stage_call(callee, stacks.get(a, []))
                              and "OversamplingAlignment" not in callee and "SmoothVolumeFx" not in callee})
        for ob, a, callee, c in out_calls[fn]:
            stack = stacks.get(a, []) if ours(ob) else []
            if context == "model":
                if "OversamplingAlignment" in callee:
                    sub = "dry aligner"
                elif "SmoothVolumeFx" in callee:
                    sub = "input gain"
                elif a in stage_sites:
                    sub = "stage %d: %s" % (stage_sites.index(a) + 1, short(callee))
                else:
                    sub = "model"
            else:
                sub = context
            if callee in own or callee in out_calls:
                has_own_stacks = any(ours(o) for o, _, _ in own[callee])
                if sub != context or has_own_stacks:
                    explain(callee, scale * c / float(inclusive[callee]), sub, depth + 1)
                else:
                    result[label(sub, stack)] += c * scale
            else:
                result[label(sub, stack)] += c * scale

    def label(context, stack):
        if any(file.endswith("StageProfile.cpp") and "profiledBlocks" not in function and "render" not in function
               for function, file, _ in stack[:1]) or any("Signal::next" in f or "twoTones" in f for f, _, _ in stack):
            return ("driver: input signal (not the model)", "")
        if context == "model":
            return ("model", chain_label(stack))
        if context == "dry aligner" or "Diode" in context or "Clipping" in context or "DriveStageOS" in context:
            return (context, kernel_label(stack))
        return (context, "")

    roots = [fn for fn in inclusive if fn.startswith("profiledBlocks")]
    for fn in roots:
        explain(fn, 1.0, "model")

    for key in [k for k in result if k[1] == "up/down filter"]:
        half = result.pop(key) / 2.0
        result[(key[0], "up filter")] += half
        result[(key[0], "down filter")] += half

    grand = sum(result.values())
    frames = float(block_size * blocks)
    print("%d instructions in %d blocks (all collected: %d)" % (grand, blocks, total or 0))
    print("%-62s %11s %9s %7s" % ("part", "Ir/block", "Ir/frame", "share"))
    groups = collections.Counter()
    for (top, sub), c in result.items():
        groups[top] += c
    for top, c in sorted(groups.items(), key=lambda kv: -kv[1]):
        print("%-62s %11.0f %9.1f %6.1f%%" % (top, c / blocks, c / frames, 100.0 * c / grand))
        subs = [(sub, sc) for (t, sub), sc in result.items() if t == top and sub]
        if len(subs) > 1 or (subs and top != "model"):
            for sub, sc in sorted(subs, key=lambda kv: -kv[1]):
                print("    %-58s %11.0f %9.1f %6.1f%%" % (sub, sc / blocks, sc / frames, 100.0 * sc / grand))


if __name__ == "__main__":
    main()
