"""karuneda-server as the server-mode scenarios run it: on a free loopback port over one
table folder, started, killed and started again by the scenario."""

import os
import signal
import socket
import subprocess

from desktop import StepFailed, poll


def free_port():
    """A loopback port nobody listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class AppServer:
    HOST = "127.0.0.1"

    def __init__(self, env, root):
        """env: the demo environment whose table folder the server serves; root: the
        server's own folder (its configuration and log)."""
        self.env = env
        self.root = root
        self.ini = os.path.join(root, "KRB.INI")
        self.executable = os.path.join(env.build_dir, "bin", "karuneda-server")
        self.port = free_port()
        self.proc = None

    def configure(self, secret_line):
        """The server's KRB.INI: the environment's table folder, a free loopback port and
        the installation's SECRET line."""
        os.makedirs(self.root, exist_ok=True)
        lines = ["[DIR]", f"BUPDIR={self.env.data}",
                 "[APPSVR]", f"HOST={self.HOST}", f"PORT={self.port}", secret_line]
        with open(self.ini, "w", newline="") as ini:
            ini.write("".join(line + "\r\n" for line in lines))

    @property
    def address(self):
        return (self.HOST, self.port)

    def start(self):
        log = open(os.path.join(self.root, "server.log"), "ab")
        self.proc = subprocess.Popen([self.executable, "--config", self.ini],
                                     stdout=log, stderr=subprocess.STDOUT)
        poll(self._listening, 60, f"karuneda-server on port {self.port}")

    def _listening(self):
        if self.proc.poll() is not None:
            raise StepFailed(f"karuneda-server ended with {self.proc.returncode} "
                             f"(see {self.root}/server.log)")
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            return s.connect_ex(self.address) == 0

    def kill(self):
        """SIGKILL, as a crash or a power cut would end it."""
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()

    def stop(self):
        """SIGTERM: the server saves its tables and ends."""
        if not self.proc or self.proc.poll() is not None:
            return
        self.proc.terminate()
        try:
            self.proc.wait(60)
        except subprocess.TimeoutExpired:
            self.kill()
            raise StepFailed("karuneda-server did not end on SIGTERM")
        if self.proc.returncode != 0:
            raise StepFailed(f"karuneda-server ended with {self.proc.returncode} on SIGTERM")
