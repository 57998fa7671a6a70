#!/usr/bin/env python3
"""Runs mutated SDF files through a maxel built with the sanitizers (./.ci/build sanitize).

Each mutant of the seed files (byte flips, cut, doubled and swapped spans, inserted SDF
words, truncation) is given to `maxel -p -sdf<type> m.sdf top` on a small design; the run
must end by itself within 20 s of processor time (a limit on the child, so that a loaded
machine does not make a slow run look like a hang; a wall-clock limit of 10 minutes catches
one that waits) with status 0 or 1, print the reading line, and
either a message or nothing of the reader (a clean load), with no sanitizer report. Failing
mutants are kept in the output folder with maxel's output beside them.

    tests/fuzz/SdfMaxelMutations.py build-sanitize 5000 /tmp/sdf-mutants [seed files...]
"""
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

WORDS = [b"(", b")", b"(DELAYFILE", b"(SDFVERSION \"3.0\")", b"(CELL", b"(CELLTYPE \"c\")",
         b"(INSTANCE", b"*", b"(DELAY", b"(ABSOLUTE", b"(INCREMENT", b"(IOPATH a y", b"(COND",
         b"(CONDELSE", b"(RETAIN", b"(TIMINGCHECK", b"(SETUPHOLD", b"(BIDIRECTSKEW",
         b"(WIDTH", b"(posedge", b"(10", b"1'b1", b"(1:2:3)", b"()", b"::", b"[7:0]", b"[3]",
         b"==", b"&&", b"?", b":", b"{", b"}", b",", b"/*", b"*/", b"//", b"\"", b"\\",
         b"(TIMESCALE 100ps)", b"(DIVIDER /)", b".", b"/", b"-1e40", b"99999999999999",
         b"\x00", b"\x1a", b"\xff", b"\n", b"(" * 300]

DESIGN = """entity top is
end entity top;
architecture a of top is
begin
end architecture a;
"""


def mutate(rng, data):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        kind = rng.randrange(6)
        at = rng.randrange(len(data) + 1)
        span = rng.randint(1, 40)
        if kind == 0 and data:
            data[min(at, len(data) - 1)] = rng.randrange(256)
        elif kind == 1:
            del data[at:at + span]
        elif kind == 2:
            data[at:at] = data[at:at + span] * rng.randint(1, 50)
        elif kind == 3:
            data[at:at] = rng.choice(WORDS)
        elif kind == 4 and len(data) > 2:
            other = rng.randrange(len(data))
            a, b = sorted((at, other))
            data[a:b + span] = data[b:b + span] + data[a + span:b] + data[a:a + span]
        elif kind == 5:
            del data[at:]
    return bytes(data)


def run_one(maxel, work, index, mutant, out):
    directory = os.path.join(work, "run%d" % index)
    os.makedirs(directory, exist_ok=True)
    for name in ("work.kvl",):
        target = os.path.join(directory, name)
        if not os.path.exists(target):
            os.symlink(os.path.join(work, name), target)
    path = os.path.join(directory, "m.sdf")
    with open(path, "wb") as f:
        f.write(mutant)
    kind = ("min", "typ", "max")[index % 3]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    def limit_processor_time():
        resource.setrlimit(resource.RLIMIT_CPU, (20, 20))

    try:
        run = subprocess.run([maxel, "-p", "-sdf" + kind, "m.sdf", "top"], cwd=directory,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600,
                             env=env, preexec_fn=limit_processor_time)
        text = run.stdout.decode("latin-1")
        fault = None
        if run.returncode == -24:  # SIGXCPU: the processor time ran out
            fault = "hang over 20 s"
        elif run.returncode not in (0, 1):
            fault = "status %d" % run.returncode
        elif "Sanitizer" in text or "runtime error" in text:
            fault = "sanitizer report"
        elif "Reading SDF file m.sdf" not in text and "CSSDF0004" not in text:
            fault = "no reading line"
    except subprocess.TimeoutExpired:
        fault, text = "no end within 10 minutes", ""
    if fault:
        with open(os.path.join(out, "mutant%05d.sdf" % index), "wb") as f:
            f.write(mutant)
        with open(os.path.join(out, "mutant%05d.txt" % index), "w") as f:
            f.write(fault + "\n" + text)
    return fault, re.search(r"Error: CSSDF000[1-5]", text) is not None


def main():
    build, count, out = os.path.abspath(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    seeds = sys.argv[4:] or [os.path.join(os.path.dirname(__file__), "..", "fixtures", "Sdf", n)
                             for n in ("v21.sdf", "v30.sdf", "v40.sdf")]
    bindir = os.path.join(build, "root", "bin", "linux64")
    maxel, zorak = os.path.join(bindir, "maxel"), os.path.join(bindir, "zorak")
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sdf-mutants-")
    with open(os.path.join(work, "top.vhd"), "w") as f:
        f.write(DESIGN)
    subprocess.run([zorak, "-s", "top.vhd"], cwd=work, check=True, timeout=120)
    rng = random.Random(59)
    inputs = [open(s, "rb").read() for s in seeds]
    mutants = [mutate(rng, rng.choice(inputs)) for _ in range(count)]
    with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "4"))) as pool:
        results = list(pool.map(lambda i: run_one(maxel, work, i, mutants[i], out),
                                range(count)))
    shutil.rmtree(work)
    faults = [r for r in results if r[0]]
    messages = sum(1 for r in results if not r[0] and r[1])
    print("%d mutants: %d with messages, %d loaded cleanly, %d faults"
          % (count, messages, count - messages - len(faults), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
