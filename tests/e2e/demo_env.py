"""A fresh demo environment laid out as the program expects it: the executable in bin/,
KRB.INI in ENV/ beside it, the table files made by `krbtool demo`, PDF output in PDF/."""

import csv
import glob
import io
import json
import os
import shutil
import subprocess
import unicodedata

from desktop import poll

TABLES = {
    "members": "会員マスタ.CDS",
    "staff": "担当者マスタ.CDS",
    "products": "商品マスタ.CDS",
    "rates": "消費税マスタ.CDS",
    "numbering": "採番データ.CDS",
    "statements": "計算書データ.CDS",
}


class DemoEnvironment:
    PASSWORD = "8093"
    ORGANIZER = "東京美術倶楽部交換会"

    def __init__(self, build_dir, root):
        self.build_dir = build_dir
        self.root = root
        self.bin = os.path.join(root, "bin")
        self.env_dir = os.path.join(root, "ENV")
        self.data = os.path.join(root, "DATA")
        self.pdf = os.path.join(root, "PDF")
        self.system = os.path.join(root, "SYSTEM")
        self.runtime = os.path.join(root, "runtime")
        self.krbtool = os.path.join(build_dir, "bin", "krbtool")
        # The print server the program asks for the system's printers: by default a socket
        # nobody listens on, so the program sees none, whatever this machine has set up.
        self.print_server = os.path.join(root, "no-print-server.sock")
        # Where the program writes the places of its controls (watch_layout).
        self.layout_file = None
        self._layout_widgets = []

    def create(self):
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        for d in (self.bin, self.env_dir, self.pdf, self.system, self.runtime):
            os.makedirs(d)
        os.chmod(self.runtime, 0o700)
        # The program finds its configuration beside its own folder, so it runs from here.
        source = os.path.join(self.build_dir, "bin", "karuneda")
        target = os.path.join(self.bin, "karuneda")
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)
        self.write_ini()
        subprocess.run([self.krbtool, "demo", self.data], check=True, capture_output=True)

    def write_ini(self, server=None):
        """KRB.INI of this environment; server=(host, port) selects the server mode."""
        host, port = server or ("127.0.0.1", 211)
        lines = ["[SIZE]", "WIDTH=0", "HEIGTH=0",
                 "[DIR]", f"PRMDIR={self.data}/KRB.PRM", f"BUPDIR={self.data}",
                 f"BINDIR={self.pdf}",
                 "[LOCK]", "PROTECT=000000000000", f"CDSONOFF={'OFF' if server else 'ON'}",
                 "[USERNAME]", "USER=ZENKEN",
                 "[APPSVR]", f"HOST={host}", f"PORT={port}",
                 "[ADMIN]", "USER=ZENKEN"]
        with open(self.ini, "w", newline="") as ini:
            ini.write("".join(line + "\r\n" for line in lines))

    def make_secret(self, secret):
        """Writes the stored form of secret into [APPSVR] SECRET, as `krbtool secret`
        does, and gives that line: the server and every PC need the very same line."""
        subprocess.run([self.krbtool, "secret", self.ini], input=secret + "\n", check=True,
                       capture_output=True, text=True, encoding="utf-8")
        with open(self.ini, encoding="utf-8") as ini:
            return next(line.strip() for line in ini if line.startswith("SECRET="))

    def add_line(self, section, line, ini=None):
        """Adds line at the end of [section] of ini (this environment's KRB.INI)."""
        path = ini or self.ini
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        head = f"[{section}]\r\n"
        at = text.index(head) + len(head)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text[:at] + line + "\r\n" + text[at:])

    @property
    def ini(self):
        return os.path.join(self.env_dir, "KRB.INI")

    @property
    def executable(self):
        return os.path.join(self.bin, "karuneda")

    def program_env(self):
        """What the program needs besides the display: its own lock folder (so a run beside
        another one is no second start), its own PDF printer settings and print server."""
        env = {"XDG_RUNTIME_DIR": self.runtime, "KARUNEDA_SYSTEM_DIR": self.system,
               "HOME": self.root, "LC_ALL": "C.UTF-8", "CUPS_SERVER": self.print_server}
        if self.layout_file:
            env["KARUNEDA_LAYOUT_PROBE"] = self.layout_file
            env["KARUNEDA_LAYOUT_PROBE_WIDGETS"] = ",".join(self._layout_widgets)
        return env

    def watch_layout(self, widgets):
        """Makes the program started next write, at each change of the focus, where the
        focused control and the named controls of the screen in front stand (see
        shell/layout_probe.h)."""
        self.layout_file = os.path.join(self.root, "layout.jsonl")
        self._layout_widgets = list(widgets)

    def layout_at(self, focus, timeout=30):
        """The last place report, once the focus is on the control named focus."""
        def reported():
            if not os.path.exists(self.layout_file):
                return None
            with open(self.layout_file, encoding="utf-8") as f:
                lines = f.read().splitlines()
            last = json.loads(lines[-1]) if lines else {}
            return last if last.get("focus", {}).get("name") == focus else None
        return poll(reported, timeout, f"the focus on {focus} (layout.jsonl)")

    def dump(self, table):
        """Rows of a table file as dictionaries, read through `krbtool dump`."""
        path = os.path.join(self.data, TABLES[table])
        out = subprocess.run([self.krbtool, "dump", path], check=True, capture_output=True,
                             text=True, encoding="utf-8").stdout
        return list(csv.DictReader(io.StringIO(out)))

    def check_data(self):
        """What `krbtool check` says of the table folder, a line per table file and the
        journal's line last."""
        return subprocess.run([self.krbtool, "check", self.data], check=True,
                              capture_output=True, text=True, encoding="utf-8").stdout

    def pdf_files(self):
        return sorted(glob.glob(os.path.join(self.pdf, "*.pdf")))

    def wait_pdf_files(self, count, timeout=60):
        """Waits until the PDF folder holds at least count files; returns them."""
        return poll(lambda: len(self.pdf_files()) >= count and self.pdf_files(), timeout,
                    f"{count} PDF files in {self.pdf} (now {len(self.pdf_files())})")


# Radicals of the CJK Radicals Supplement block that fonts share with whole kanji; unlike
# the Kangxi radicals, NFKC leaves them as they are.
RADICAL_KANJI = str.maketrans({"\u2ed8": "青", "\u2ed1": "長", "\u2eeb": "斉", "\u2ec4": "西",
                               "\u2edd": "食", "\u2ee9": "黄", "\u2ee4": "鬼", "\u2ee8": "麦"})


def pdf_text(path):
    """Text of a PDF file, NFKC-normalised: some kanji come out as radicals."""
    out = subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True,
                         text=True, encoding="utf-8").stdout
    return unicodedata.normalize("NFKC", out).translate(RADICAL_KANJI)


def money(text):
    """A currency column of a dump as a number ("" counts as 0)."""
    return float(text) if text.strip() else 0.0
