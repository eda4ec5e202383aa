#!/usr/bin/env python3
"""Runs one keyboard scenario against the built program on a virtual desktop.

    run_scenario.py --build BUILD_DIR --out OUT_DIR CASE

Exit codes: 0 passed, 1 failed (a screenshot of the failed step is left in OUT_DIR),
77 skipped (the case waits for a fix; set KARUNEDA_E2E_RUN_AWAITING=1 to run it anyway)."""

import argparse
import os
import shutil
import sys
import time
import traceback

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from clerk import Clerk, MAIN_TITLE  # noqa: E402
from demo_env import DemoEnvironment  # noqa: E402
from desktop import Desktop, Skipped  # noqa: E402
import scenarios  # noqa: E402

SKIP = 77
NEEDED = ("Xvfb", "openbox", "xdotool", "xprop", "xmodmap", "import", "pdftotext")


class Run:
    """What a scenario gets: the clerk at the keyboard, the environment, and steps."""

    def __init__(self, clerk, env, out, case):
        self.clerk = clerk
        self.env = env
        self.out = out
        self.case = case
        self.current = "start"
        self.started = time.monotonic()

    def step(self, name):
        self.current = name
        self.log(f"step: {name}")

    def log(self, text):
        print(f"[{time.monotonic() - self.started:6.1f} s] {text}", flush=True)

    @staticmethod
    def screenshots_wanted():
        return bool(os.environ.get("KARUNEDA_E2E_SCREENSHOTS"))

    def keep_screenshot(self, name):
        """The whole display as NAME.png in the case's folder, kept as evidence whether the
        case passes or not; with KARUNEDA_E2E_SCREENSHOTS naming a folder, there too."""
        path = os.path.join(self.out, self.case, f"{name}.png")
        time.sleep(1)     # the last key's repaint reaches the screen
        self.clerk.desk.screenshot(path)
        self.log(f"kept {path}")
        folder = os.environ.get("KARUNEDA_E2E_SCREENSHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copyfile(path, os.path.join(folder, f"{name}.png"))
            self.log(f"screenshot {name}.png")

    def screenshot(self, name):
        """With KARUNEDA_E2E_SCREENSHOTS naming a folder, the window in front as NAME.png
        there: a scenario run refreshes the README's pictures (docs/screenshots)."""
        folder = os.environ.get("KARUNEDA_E2E_SCREENSHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, f"{name}.png")
            desk = self.clerk.desk
            # A screen inside the main window is cut out of it; a dialog is a window.
            if desk.active_title() == MAIN_TITLE:
                desk.workspace_screenshot(path)
            else:
                desk.window_screenshot(path)
            self.log(f"screenshot {name}.png")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("case", choices=sorted(scenarios.CASES))
    args = parser.parse_args()

    missing = [tool for tool in NEEDED if not shutil.which(tool)]
    if missing:
        print(f"missing tools: {', '.join(missing)} (scripts/setup installs them)")
        return 1
    awaiting = scenarios.AWAITING_FIX.get(args.case)
    if awaiting and os.environ.get("KARUNEDA_E2E_RUN_AWAITING") != "1":
        print(f"SKIPPED: {args.case} awaits a fix: {awaiting}")
        return SKIP

    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    shot = os.path.join(out, f"{args.case}-failed.png")
    if os.path.exists(shot):
        os.remove(shot)
    root = os.path.join(out, args.case)
    env = DemoEnvironment(os.path.abspath(args.build), root)
    env.create()
    desktop = Desktop(root, **scenarios.DESKTOPS.get(args.case, {}))
    run = None
    clerk = None
    try:
        desktop.start()
        clerk = Clerk(desktop, env, lambda text: run.log(text))
        run = Run(clerk, env, out, args.case)
        scenarios.CASES[args.case](run)
        run.log("passed")
        return 0
    except Skipped as reason:
        print(f"SKIPPED: {args.case}: {reason}")
        return SKIP
    except Exception as error:  # noqa: BLE001 - any failure is reported with its step
        step = run.current if run else "start"
        print(f"FAILED at step \"{step}\": {error}")
        traceback.print_exc()
        if desktop.display:
            desktop.screenshot(shot)
            print(f"screenshot of the failed step: {shot}")
        return 1
    finally:
        if clerk:
            clerk.kill()
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
