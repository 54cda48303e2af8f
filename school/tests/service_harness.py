"""What the service's end-to-end tests share: the admin command, a live `serve` process on a free
port of 127.0.0.1 (stopped by its pid), and the `progress` table read back.

Imported by the tests beside it and by the game's sign-in test; none of them writes byte code into
the source tree (they set sys.dont_write_bytecode before importing this).
"""
import re
import signal
import subprocess
import threading
import time


def admin(binary, database, *args, expect=0):
    """The finished command; raises when its exit status is not `expect` (None takes any)."""
    done = subprocess.run([binary, "--database", database, *args], capture_output=True, text=True, timeout=120)
    if expect is not None and done.returncode != expect:
        raise AssertionError(f"{' '.join(args)} exited {done.returncode}, expected {expect}:\n{done.stderr}")
    return done


class ServiceProcess:
    """One `yolkara-school serve` on a free port of 127.0.0.1; its log is kept to be searched
    (for secrets, say)."""

    def __init__(self, binary, database, *extra):
        self.log = []
        self.process = subprocess.Popen([binary, "--database", database, "serve", "--listen", "127.0.0.1:0", *extra],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.port = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and self.port is None:
            line = self.process.stderr.readline()
            if not line:
                break
            self.log.append(line)
            found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
        if self.port is None:
            self.stop()
            raise AssertionError("the service did not start:\n" + "".join(self.log))
        self.reader = threading.Thread(target=lambda: self.log.extend(self.process.stderr), daemon=True)
        self.reader.start()
        self.base = f"http://127.0.0.1:{self.port}"

    def api_url(self, path):
        return f"{self.base}/api/{path}"

    def stop(self):
        """SIGTERM, then SIGKILL after 30 s; the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=30)
        self._join()
        return self.process.returncode

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=30)
        self._join()

    def _join(self):
        if getattr(self, "reader", None):
            self.reader.join(timeout=10)


def progress_rows(binary, database, school, *options):
    """login id -> ({stage column: sub-stages cleared}, minutes this week) from `progress`."""
    lines = admin(binary, database, "progress", school, *options).stdout.splitlines()
    header = lines[0].split()
    stages = header[4:-1]
    rows = {}
    for line in lines[1:]:
        cells = line.split()
        if len(cells) < len(header):
            continue
        # class, number, login, name (one word in the demo), stages..., minutes
        rows[cells[2]] = (dict(zip(stages, map(int, cells[4:-1]))), int(cells[-1]))
    return rows
