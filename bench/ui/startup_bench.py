#!/usr/bin/env python3
"""Start-up, memory and idle figures of corvel beside a bare ImGui window.

Usage: startup_bench.py BUILD_DIR [RUNS]
Runs under a private Xvfb with Mesa's software renderer and a fresh data folder per run.
Prints, per program: median time from exec to the first presented frame that shows something
(the two programs run in turns), the median CPU time the program used up to that frame (all its
threads; far steadier than the wall clock on a busy machine), RssAnon and RSS after the window
settled, and CPU seconds used over 10 idle seconds.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = b""
    while not display.endswith(b"\n"):
        chunk = os.read(read_fd, 64)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        display += chunk
    os.close(read_fd)
    return xvfb, ":" + display.decode().strip()


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return -1


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def one_run(program, display, idle_seconds):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
                   LIBGL_ALWAYS_SOFTWARE="1")
        start = time.time()
        proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True)
        line = proc.stderr.readline()
        if not line.startswith("first-frame"):
            proc.kill()
            raise RuntimeError(f"{program} on {display}: {line!r} {proc.stderr.read()}")
        fields = line.split()
        first = float(fields[1]) - start
        cpu_to_first = float(fields[2]) if len(fields) > 2 else float("nan")
        time.sleep(1.0)
        rss_anon = status_kib(proc.pid, "RssAnon")
        rss = status_kib(proc.pid, "VmRSS")
        cpu = None
        if idle_seconds:
            before = cpu_ticks(proc.pid)
            time.sleep(idle_seconds)
            cpu = (cpu_ticks(proc.pid) - before) / TICK
        proc.terminate()
        proc.wait()
        return first, rss_anon, rss, cpu, cpu_to_first


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    xvfb, display = start_xvfb()
    names = ["bench_bare_window", "bench_corvel_startup"]
    programs = [os.path.join(build, name) for name in names]
    try:
        for program in programs:
            one_run(program, display, 0)  # warm the page cache
        # The two programs take turns, so a change in the machine's speed during the runs shows
        # in both figures alike.
        results = {program: [] for program in programs}
        for i in range(runs):
            for program in programs:
                results[program].append(one_run(program, display, 10 if i == 0 else 0))
        floor = None
        cpu_floor = None
        for name, program in zip(names, programs):
            firsts = [r[0] * 1000 for r in results[program]]
            median = statistics.median(firsts)
            floor = median if floor is None else floor
            cpu = statistics.median(r[4] * 1000 for r in results[program])
            cpu_floor = cpu if cpu_floor is None else cpu_floor
            print(f"{name}: first frame median {median:.0f} ms (+{median - floor:.0f} over the "
                  f"floor; min {min(firsts):.0f}, max {max(firsts):.0f}, {runs} runs); "
                  f"CPU to it median {cpu:.0f} ms (+{cpu - cpu_floor:.0f}); "
                  f"RssAnon {results[program][0][1] / 1024:.1f} MiB; "
                  f"VmRSS {results[program][0][2] / 1024:.1f} MiB; "
                  f"CPU over 10 idle s {results[program][0][3]:.2f} s")
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
