#!/usr/bin/env python3
"""The cost of wave probes: the kernel-bound ring of bench/sim/bench_ring.vhd run by maxel in
connected mode as the IDE runs it ("pipes", "elab", "run -all" on standard input, the two
pipes drained as fast as they come), once with every flip-flop probed ("wave q" before the
run) and once unprobed. Runs alternate, --repeat rounds; reported: the median CPU time
(user + system of maxel) of each with its smallest and largest, the slowdown of the probed
run, the wave pipe's bytes and its rate over the probed run's wall time.

  ProbeBench.py [--bin build/root/bin/linux64] [--n 2000] [--cycles 1000] [--repeat 5]
                [--work DIR]
"""
import argparse
import os
import resource
import select
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run_connected(binary, work, generics, probe):
    """One connected run to its end; (cpu seconds, wall seconds, wave bytes)."""
    command_read, command_write = os.pipe()
    wave_read, wave_write = os.pipe()
    os.dup2(command_write, 13)
    os.dup2(wave_write, 14)
    os.close(command_write)
    os.close(wave_write)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    maxel = subprocess.Popen([os.path.join(binary, "maxel"), "-xi-"] + generics + ["bench_ring"],
                             cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, pass_fds=(13, 14))
    os.close(13)
    os.close(14)
    def send(*lines):
        # Fields are separated by 0x01.
        maxel.stdin.write("".join(line.replace(" ", "\x01") + "\n" for line in lines).encode())
        maxel.stdin.flush()

    # As the IDE: the run only once elaboration has reported "S" on the wave pipe.
    send("pipes 13 14", "elab")
    run_sent = False
    quit_sent = False
    output = b""
    wave_bytes = 0
    open_fds = {command_read, wave_read, maxel.stdout.fileno()}
    while open_fds:
        ready, _, _ = select.select(list(open_fds), [], [], 60)
        if not ready:
            maxel.kill()
            raise RuntimeError("no output for a minute")
        for fd in ready:
            data = os.read(fd, 1 << 16)
            if not data:
                open_fds.discard(fd)
                continue
            if fd == wave_read:
                wave_bytes += len(data)
                if not run_sent and data.startswith(b"S\n"):
                    send(*(["wave q"] if probe else []), "run -all")
                    run_sent = True
            elif fd == maxel.stdout.fileno():
                output += data
                # The run has ended: quit now (quit during a run would abort it).
                if not quit_sent and b"Simulation ended" in output:
                    send("quit")
                    quit_sent = True
    maxel.stdin.close()
    status = maxel.wait()
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    os.close(command_read)
    os.close(wave_read)
    if status != 0 or b"bench_ring passed" not in output:
        raise RuntimeError(f"run failed ({status}):\n{output.decode(errors='replace')[-2000:]}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, wave_bytes


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", default="build/root/bin/linux64")
    parser.add_argument("--n", type=int, default=2000)
    parser.add_argument("--cycles", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--work")
    args = parser.parse_args()
    binary = os.path.abspath(args.bin)
    work = args.work or tempfile.mkdtemp(prefix="probebench")
    subprocess.run([os.path.join(binary, "zorak"), "-s", os.path.join(HERE, "sim", "bench_ring.vhd")],
                   cwd=work, check=True, stdout=subprocess.DEVNULL)
    generics = [f"-gn={args.n}", f"-gcycles={args.cycles}"]
    results = {False: [], True: []}
    for _ in range(args.repeat):
        for probe in (False, True):
            results[probe].append(run_connected(binary, work, generics, probe))
    print(f"ring n={args.n} cycles={args.cycles}, {args.repeat} rounds, load {os.getloadavg()[0]:.1f}")
    for probe in (False, True):
        cpus = [cpu for cpu, _, _ in results[probe]]
        print(f"  {'probed  ' if probe else 'unprobed'} cpu median {statistics.median(cpus):.3f} s"
              f" (min {min(cpus):.3f}, max {max(cpus):.3f})")
    slowdown = statistics.median(c for c, _, _ in results[True]) / \
        statistics.median(c for c, _, _ in results[False])
    wave_bytes = statistics.median(b for _, _, b in results[True])
    wall = statistics.median(w for _, w, _ in results[True])
    print(f"  slowdown {slowdown:.2f}x; wave pipe {wave_bytes / 1e6:.1f} MB, "
          f"{wave_bytes / wall / 1e6:.1f} MB/s over the probed run's wall time")


if __name__ == "__main__":
    main()
