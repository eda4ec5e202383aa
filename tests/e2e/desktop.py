"""A virtual desktop for driving the program: Xvfb on a display of its own, openbox as
window manager, keys through xdotool (XTEST, so they go where a real keyboard's would)."""

import os
import re
import subprocess
import time

WM_CONFIG = "/etc/xdg/openbox/rc.xml"


class StepFailed(Exception):
    """A scenario step did not reach the state it waited for."""


class Skipped(Exception):
    """The scenario cannot run on this machine (the reason says why)."""


def poll(predicate, timeout, what):
    """Calls predicate until it returns something true; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.05)


class Desktop:
    WIDTH, HEIGHT = 1280, 1024

    def __init__(self, workdir, size=None, taskbar=0):
        """size=(width, height) of the screen; taskbar pixels along the bottom edge are
        kept free of windows, as a desktop's taskbar keeps them (a maximised window ends
        above it)."""
        self.workdir = workdir
        self.width, self.height = size or (self.WIDTH, self.HEIGHT)
        self.taskbar = taskbar
        self.display = None
        self._xvfb = None
        self._wm = None
        self._typed_keys = {}    # character -> keycode given to it for this desktop
        self._spare_keys = None

    # ---- life ----

    def start(self):
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
             "-screen", "0", f"{self.width}x{self.height}x24"],
            pass_fds=(write_end,), stdout=log, stderr=log)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise StepFailed("Xvfb ended before it named its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        poll(self._server_answers, 20, "the X server")
        wm_log = open(os.path.join(self.workdir, "openbox.log"), "wb")
        self._wm = subprocess.Popen(["openbox", "--sm-disable", *self._wm_config()],
                                    env=self.env(), stdout=wm_log, stderr=wm_log)
        poll(self._wm_running, 20, "the window manager")

    def _wm_config(self):
        """openbox's own settings, with the taskbar's room as a bottom margin of the
        work area, when there is a taskbar."""
        if not self.taskbar:
            return []
        with open(WM_CONFIG, encoding="utf-8") as f:
            config = f.read()
        margins = re.sub(r"<bottom>\d+</bottom>", f"<bottom>{self.taskbar}</bottom>",
                         re.search(r"<margins>.*?</margins>", config, re.S).group(0))
        path = os.path.join(self.workdir, "openbox-rc.xml")
        with open(path, "w", encoding="utf-8") as f:
            f.write(re.sub(r"<margins>.*?</margins>", margins, config, flags=re.S))
        return ["--config-file", path]

    def _wm_running(self):
        if self._wm.poll() is not None:
            raise StepFailed("openbox ended at start (see openbox.log)")
        out = self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def stop(self):
        for proc in (self._wm, self._xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        if extra:
            env.update(extra)
        return env

    def _server_answers(self):
        return subprocess.run(["xprop", "-root", "-len", "0", "WM_NAME"], env=self.env(),
                              capture_output=True, timeout=10).returncode == 0

    def _run(self, args, check=True, timeout=20):
        result = subprocess.run(args, env=self.env(), capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise StepFailed(f"{' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout

    # ---- windows ----

    def active_title(self):
        """Title of the window that has the keyboard, or "" when none has."""
        result = subprocess.run(["xdotool", "getactivewindow", "getwindowname"],
                                env=self.env(), capture_output=True, text=True, timeout=20)
        return result.stdout.rstrip("\n") if result.returncode == 0 else ""

    def active_id(self):
        result = subprocess.run(["xdotool", "getactivewindow"], env=self.env(),
                                capture_output=True, text=True, timeout=20)
        return result.stdout.strip() if result.returncode == 0 else ""

    def wait_gone(self, window_id, timeout=30):
        """Waits until the window no longer has the keyboard (closed, or another in front)."""
        poll(lambda: self.active_id() != window_id, timeout,
             f'"{self.active_title()}" to go away')

    def wait_active(self, title, timeout=30):
        """Waits until the window titled exactly so has the keyboard."""
        poll(lambda: self.active_title() == title, timeout,
             f'the window "{title}" to become active (active now: "{self.active_title()}")')

    def wait_active_starting(self, prefix, timeout=30):
        return poll(lambda: self.active_title().startswith(prefix) and self.active_title(),
                    timeout, f'a window "{prefix}…" to become active')

    def visible_titles(self):
        out = self._run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False)
        titles = []
        for wid in out.split():
            name = self._run(["xdotool", "getwindowname", wid], check=False).rstrip("\n")
            if name:
                titles.append(name)
        return titles

    # ---- keyboard ----

    def key(self, *keys):
        """Presses keys one after another, as xdotool names them (Return, F11, alt+i)."""
        self._run(["xdotool", "key", "--delay", "60", *keys])

    def type(self, text):
        """Types text as a keyboard would, characters outside the keymap included."""
        self._give_keys(text)
        self._run(["xdotool", "type", "--delay", "60", text])

    def _give_keys(self, text):
        """Gives every character of text that no key produces a key of its own, for good.
        xdotool would otherwise remap a key for each character and map it back at once,
        and a program that reads the keymap late then sees the wrong character or none."""
        wanted = [ch for ch in dict.fromkeys(text)
                  if not (" " <= ch <= "~") and ch not in self._typed_keys]
        if not wanted:
            return
        if self._spare_keys is None:
            self._spare_keys = self._unused_keycodes()
        expressions = []
        for ch in wanted:
            if not self._spare_keys:
                raise StepFailed("no spare key left to type more characters")
            code = self._spare_keys.pop(0)
            keysym = f"U{ord(ch):04X}"
            expressions += ["-e", f"keycode {code} = {keysym} {keysym}"]
            self._typed_keys[ch] = code
        self._run(["xmodmap", *expressions])

    def _unused_keycodes(self):
        """Keycodes with no symbol, or only multimedia symbols no scenario presses."""
        spare = []
        for line in self._run(["xmodmap", "-pke"]).splitlines():
            code, _, symbols = line.partition("=")
            number = int(code.split()[1])
            if number > 8 and all(s.startswith("XF86") for s in symbols.split()):
                spare.append(number)
        return spare

    # ---- evidence ----

    def screenshot(self, path):
        self._run(["import", "-window", "root", path], check=False, timeout=60)

    def window_screenshot(self, path):
        """The window that has the keyboard, with its frame, reduced to a palette and
        without time stamps, so that it is small enough to keep in the repository and
        changes only when the screen does."""
        window = self.active_id()
        if not window:
            raise StepFailed("no window has the keyboard for a screenshot")
        time.sleep(1)     # the last key's repaint reaches the screen
        self._run(["import", "-window", window, "-frame", path], timeout=60)
        self._shrink(path)

    def workspace_screenshot(self, path):
        """What stands on the empty workspace of a maximised window (a screen inside the
        main window): the box around everything between the first and the last row that is
        all workspace colour (below the menu and above the status bar), the workspace
        colour read at the right edge."""
        time.sleep(1)
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env(), capture_output=True, timeout=60, check=True).stdout
        width, height = self.width, self.height
        rows = [raw[y * width * 3:(y + 1) * width * 3] for y in range(height)]
        colour = rows[height // 2][-3:]
        empty = colour * width
        top = next((y for y, row in enumerate(rows) if row == empty), None)
        if top is None:
            raise StepFailed("no empty workspace on the screen for a screenshot")
        bottom = max(y for y, row in enumerate(rows) if row == empty)
        used = [y for y in range(top, bottom) if rows[y] != empty]
        if not used:
            raise StepFailed("nothing on the workspace for a screenshot")
        left, right = width, 0
        for y in used:
            row = rows[y]
            pixels = [row[x * 3:x * 3 + 3] for x in range(width)]
            inked = [x for x, pixel in enumerate(pixels) if pixel != colour]
            left, right = min(left, inked[0]), max(right, inked[-1])
        box = f"{right - left + 1}x{used[-1] - used[0] + 1}+{left}+{used[0]}"
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                        "-crop", box, "+repage", path], input=raw, check=True, timeout=60)
        self._shrink(path)

    @staticmethod
    def _shrink(path):
        subprocess.run(["convert", path, "-strip", "-colors", "128", path], check=True,
                       timeout=60)
