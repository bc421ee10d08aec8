#!/usr/bin/env python3
"""Start-up of corvel.exe under Wine beside the Linux program, on one private Xvfb.

Usage: startup_wine.py LINUX_BUILD_DIR WINDOWS_BUILD_DIR [RUNS]
LINUX_BUILD_DIR holds bench_corvel_startup (release preset), WINDOWS_BUILD_DIR the windows preset's
tests/windows/corvel_startup_probe.exe. Both report the wall-clock time of their first presented
frame that shows something; the programs take turns, each run with a fresh data folder. Wine runs
with its server kept warm in a prefix of its own; its own start-up cost is part of its figure.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE = os.path.join(HERE, "..", "..", "scripts", "windows", "wine.sh")


def first_frame_ms(command, env):
    start = time.time()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    line = proc.stderr.readline()
    while line and not line.startswith("first-frame"):
        line = proc.stderr.readline()
    if not line:
        proc.kill()
        raise RuntimeError(f"{command[-1]} reported no first frame")
    first = (float(line.split()[1]) - start) * 1000
    time.sleep(0.5)
    proc.terminate()
    proc.wait()
    return first


def main():
    linux = os.path.join(sys.argv[1], "bench_corvel_startup")
    exe = os.path.join(sys.argv[2], "tests", "windows", "corvel_startup_probe.exe")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    work = tempfile.mkdtemp()
    wine_dir = os.path.join(work, "wine")
    subprocess.run(["bash", WINE, "start", wine_dir], check=True, stdout=subprocess.DEVNULL)
    try:
        with open(os.path.join(wine_dir, "display")) as f:
            display = f.read().strip()
        users = os.path.join(wine_dir, "prefix", "drive_c", "users")
        user = next(u for u in os.listdir(users) if u != "Public")
        appdata = os.path.join(users, user, "AppData", "Roaming", "Corvel")
        home = os.path.join(work, "home")

        def linux_run():
            shutil.rmtree(home, ignore_errors=True)
            env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
                       LIBGL_ALWAYS_SOFTWARE="1")
            return first_frame_ms([linux], env)

        def wine_run():
            shutil.rmtree(appdata, ignore_errors=True)
            return first_frame_ms(["bash", WINE, "run", wine_dir, exe], dict(os.environ))

        linux_run(), wine_run()  # warm the page cache and Wine's first-use setup
        times = {"linux": [], "wine": []}
        for _ in range(runs):
            times["linux"].append(linux_run())
            times["wine"].append(wine_run())
        for name, values in times.items():
            print(f"{name}: first frame median {statistics.median(values):.0f} ms "
                  f"(min {min(values):.0f}, max {max(values):.0f}, {runs} runs)")
    finally:
        subprocess.run(["bash", WINE, "stop", wine_dir], stdout=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
