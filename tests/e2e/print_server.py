"""A print system of the scenario's own: cupsd on a socket in a folder of its own, with a
cups-pdf queue whose printed pages land as PDF files in that folder. The folder is under
the system's temporary folder, where the print filters (run as the user lp) can reach it;
stop() copies its logs and printed files into the scenario's folder and removes it.

cups-pdf reads its settings only from /etc/cups, one file per queue instance
(cups-pdf-INSTANCE.conf); the scenario writes its own instance there and takes it out
again. cups-pdf must run as root, so the print server needs root (as CI has)."""

import glob
import os
import re
import shutil
import subprocess
import tempfile

from desktop import StepFailed, poll

CUPS_PDF_PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
CUPS_PDF_CONFIG = "/etc/cups"
NEEDED = ("cupsd", "lpadmin", "lpstat", "pdfinfo")


def missing_tools():
    """What of the print system scripts/setup should have installed is not here."""
    missing = [tool for tool in NEEDED if not shutil.which(tool)]
    if not os.path.exists(CUPS_PDF_PPD):
        missing.append("printer-driver-cups-pdf")
    return missing


class PrintServer:
    def __init__(self, logs):
        """logs: the scenario's folder, where stop() leaves the print server's logs."""
        self.logs = logs
        self.root = tempfile.mkdtemp(prefix="karuneda-cups-")
        os.chmod(self.root, 0o755)
        self.etc = os.path.join(self.root, "etc")
        self.socket = os.path.join(self.root, "cups.sock")
        self.out = os.path.join(self.root, "printed")
        self.instance = f"karuneda-e2e-{os.getpid()}"
        self.instance_config = os.path.join(CUPS_PDF_CONFIG, f"cups-pdf-{self.instance}.conf")
        self.proc = None

    def env(self):
        """What a client of this print server needs in its environment."""
        return {"CUPS_SERVER": self.socket}

    def start(self):
        for folder in ("etc", "spool/tmp", "cache", "state", "log", "cups-pdf-spool"):
            os.makedirs(os.path.join(self.root, folder), exist_ok=True)
        os.makedirs(self.out, exist_ok=True)
        os.chmod(self.out, 0o777)       # cups-pdf writes as the job's user
        self._write("cups-files.conf", [
            f"ServerRoot {self.etc}",
            f"RequestRoot {self.root}/spool",
            f"TempDir {self.root}/spool/tmp",
            f"CacheDir {self.root}/cache",
            f"StateDir {self.root}/state",
            f"Printcap {self.root}/printcap",
            f"ErrorLog {self.root}/log/error_log",
            f"AccessLog {self.root}/log/access_log",
            f"PageLog {self.root}/log/page_log",
        ])
        self._write("cupsd.conf", [
            f"Listen {self.socket}",
            "Browsing No",
            "WebInterface No",
            "LogLevel info",
            "<Location />", "  Order allow,deny", "  Allow all", "</Location>",
        ])
        with open(self.instance_config, "w") as conf:
            conf.write("".join(line + "\n" for line in (
                f"Out {self.out}", f"AnonDirName {self.out}",
                f"Spool {self.root}/cups-pdf-spool", f"Log {self.root}/log",
                "Label 2", "UserUMask 0022")))
        log = open(os.path.join(self.root, "log", "cupsd.out"), "wb")
        self.proc = subprocess.Popen(
            ["cupsd", "-f", "-c", os.path.join(self.etc, "cupsd.conf"),
             "-s", os.path.join(self.etc, "cups-files.conf")],
            stdout=log, stderr=subprocess.STDOUT)
        poll(self._answers, 30, "cupsd to answer on its socket")

    def _write(self, name, lines):
        with open(os.path.join(self.etc, name), "w") as conf:
            conf.write("".join(line + "\n" for line in lines))

    def _answers(self):
        if self.proc.poll() is not None:
            raise StepFailed(f"cupsd ended at start (see {self.root}/log)")
        # lpstat -r ends well either way; what it says tells.
        return "is running" in self._client(["lpstat", "-r"], check=False).stdout

    def _client(self, args, check=True):
        result = subprocess.run(args, env={**os.environ, **self.env()}, capture_output=True,
                                text=True, timeout=60)
        if check and result.returncode != 0:
            raise StepFailed(f"{' '.join(args)}: {result.stderr.strip()}")
        return result

    def office_printer_ppd(self, margin=12):
        """cups-pdf's driver made to look like an office printer's: margin points on every
        side of the paper that it cannot print on, and no paper sizes of one's own. A
        layout that asks for no margins is then not the printer's to take."""
        with open(CUPS_PDF_PPD, encoding="latin-1") as source:
            text = source.read()
        text = re.sub(r"\*VariablePaperSize:.*?\*ParamCustomPageSize HeightOffset:[^\n]*\n", "",
                      text, flags=re.S)
        text = text.replace("*HWMargins: 0 0 0 0", "*HWMargins:" + f" {margin}" * 4)
        text = re.sub(r'(\*ImageableArea [^:]+: )"0 0 ([0-9.]+) ([0-9.]+)"',
                      lambda m: f'{m.group(1)}"{margin} {margin} '
                                f'{float(m.group(2)) - margin:g} {float(m.group(3)) - margin:g}"',
                      text)
        path = os.path.join(self.root, "office-printer.ppd")
        with open(path, "w", encoding="latin-1") as ppd:
            ppd.write(text)
        return path

    def add_pdf_queue(self, name, defaults=()):
        """A cups-pdf queue with the driver of office_printer_ppd() and the given default
        options (-o name=value each). Its PostScript step uses poppler's cairo renderer,
        whose PDF keeps the Japanese text readable for pdftotext."""
        options = ["pdftops-renderer-default=pdftocairo", *defaults]
        args = ["lpadmin", "-p", name, "-E", "-v", f"cups-pdf:/{self.instance}",
                "-P", self.office_printer_ppd()]
        for option in options:
            args += ["-o", option]
        self._client(args)

    def printed(self):
        """The printed PDF files, oldest first; after stop(), the copies it kept."""
        folder = self.out if os.path.isdir(self.out) else os.path.join(self.logs, "cups-printed")
        return sorted(glob.glob(os.path.join(folder, "*.pdf")), key=os.path.getmtime)

    def wait_printed(self, count, timeout=60):
        """Waits until count PDF files were printed and the queue is empty; gives them."""
        poll(lambda: len(self.printed()) >= count
             and not self._client(["lpstat", "-o"], check=False).stdout.strip(),
             timeout, f"{count} printed PDF files in {self.out} (now {len(self.printed())})")
        return self.printed()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if os.path.exists(self.instance_config):
            os.remove(self.instance_config)
        for folder in ("log", "printed"):
            shutil.copytree(os.path.join(self.root, folder),
                            os.path.join(self.logs, f"cups-{folder}"), dirs_exist_ok=True,
                            copy_function=shutil.copy2)
        shutil.rmtree(self.root, ignore_errors=True)


def page_sizes(path):
    """The size of each page of a PDF file in points as pdfinfo reads it: [(w, h), ...]."""
    out = subprocess.run(["pdfinfo", "-f", "1", "-l", "999", path], check=True,
                         capture_output=True, text=True).stdout
    sizes = []
    for line in out.splitlines():
        if line.startswith("Page") and "size:" in line:
            numbers = line.split("size:")[1].split()
            sizes.append((float(numbers[0]), float(numbers[2])))
    return sizes
