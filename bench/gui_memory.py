#!/usr/bin/env python3
"""The whole program's memory on a large statement table, driven by keys under Xvfb.

    bench/gui_memory.py --build BUILD_DIR [--rows 1000000] [--out OUT_DIR]

A demo environment whose statement table holds ROWS generated lines (the demo's masters
kept; `bench_tables --write-folder` of the same build writes it). The program starts, the
clerk logs in, keys and saves a slip, prints the seller's statement to the PDF printer and
ends with Ctrl+Z (every table saved). The program runs under a small wrapper that waits
for it, so its peak resident memory (ru_maxrss, what VmHWM shows) is exact, exit save
included; VmRSS is read at the steps between. Goal: under 300 MB from start to exit at
1,000,000 lines."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from clerk import Clerk  # noqa: E402
from demo_env import DemoEnvironment  # noqa: E402
from desktop import Desktop  # noqa: E402
from scenarios import KNOWN_BUYER, SELLER  # noqa: E402

GOAL_MB = 300

# Runs the real program and writes its pid, then its peak resident memory in kB.
WRAPPER = """#!/usr/bin/env python3
import os, sys
real = {real!r}
pid = os.fork()
if pid == 0:
    os.execv(real, [real] + sys.argv[1:])
with open({pid_file!r}, "w") as f:
    f.write(str(pid))
_, status, usage = os.wait4(pid, 0)
with open({peak_file!r}, "w") as f:
    f.write(str(usage.ru_maxrss))
sys.exit(os.waitstatus_to_exitcode(status))
"""


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--rows", type=int, default=1000000)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out = args.out or tempfile.mkdtemp(prefix="karuneda-gui-memory-")
    root = os.path.join(os.path.abspath(out), "env")

    env = DemoEnvironment(build, root)
    env.create()
    subprocess.run([os.path.join(build, "bin", "bench_tables"), "--write-folder", env.data,
                    str(args.rows)], check=True)
    real = env.executable + ".real"
    os.rename(env.executable, real)
    pid_file, peak_file = os.path.join(root, "program.pid"), os.path.join(root, "peak.kb")
    with open(env.executable, "w") as wrapper:
        wrapper.write(WRAPPER.format(real=real, pid_file=pid_file, peak_file=peak_file))
    os.chmod(env.executable, 0o755)

    started = time.monotonic()

    def log(text):
        print(f"# [{time.monotonic() - started:6.1f} s] {text}", flush=True)

    desktop = Desktop(root)
    clerk = None
    figures = []
    try:
        desktop.start()
        clerk = Clerk(desktop, env, log)
        log("start and log in")
        clerk.start()
        clerk.give_password()
        with open(pid_file) as f:
            pid = int(f.read())
        figures.append(("after_login_rss_mb", rss_mb(pid)))
        log("key and save a slip")
        clerk.choose_organizer_and_staff()
        clerk.open_slip_entry()
        clerk.key_header(SELLER)
        clerk.key_line(name="古道具", quantity="2", price="15000", buyer=KNOWN_BUYER)
        clerk.save_slip()
        clerk.desk.key("F12")
        figures.append(("after_slip_save_rss_mb", rss_mb(pid)))
        log("print the seller's statement")
        clerk.choose_pdf_printer()
        clerk.menu("alt+f")
        clerk.desk.key("Return")
        clerk.desk.type(SELLER)
        clerk.desk.key("Return", "Return", "F5")
        env.wait_pdf_files(1)
        clerk.desk.key("F12")
        figures.append(("after_print_rss_mb", rss_mb(pid)))
        log("exit with Ctrl+Z")
        clerk.exit()
    finally:
        if clerk:
            clerk.kill()
        desktop.stop()
    with open(peak_file) as f:
        peak = int(f.read()) / 1024
    print(f"rows={args.rows} " + " ".join(f"{k}={v:.1f}" for k, v in figures))
    verdict = "ok" if peak < GOAL_MB else "MISSED"
    print(f"rows={args.rows} peak_rss_mb={peak:.1f} goal<{GOAL_MB}MB {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
