#!/usr/bin/env python3
"""The game signing in to a live yolkara-school on 127.0.0.1, headless, as a pupil would.

  sign_in_e2e.py YOLKARA YOLKARA_SCHOOL

A new pupil gets the tutorial and their cleared sub-stage reaches the service; a pupil with
progress resumes at their last stage; activity minutes are counted; a report the service could
not get (the line down after the sign-in) waits in the outbox and reaches it at the next start; a
guest saves nothing; a launch link signs in without the panel; a wrong password keeps the pupil at
the login panel.
Progress is read back through `yolkara-school progress`. No password or session key may appear
in any line the game writes, its summaries included, nor in a picture: two refused logins with
different passwords of one length draw the same picture.
"""
import filecmp
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "school", "tests"))
import service_harness as harness  # noqa: E402

GAME, SCHOOL = sys.argv[1], sys.argv[2]
SCHOOL_NAME = "데모초등학교"


def admin(database, *args):
    return harness.admin(SCHOOL, database, *args).stdout


def progress(database):
    """login → (3-1 sub-stages cleared, minutes)."""
    return {login: (stages.get("3-1", 0), minutes)
            for login, (stages, minutes) in harness.progress_rows(SCHOOL, database, SCHOOL_NAME).items()}


class Service(harness.ServiceProcess):
    def __init__(self, database):
        super().__init__(SCHOOL, database)
        self.url = self.base


OUTPUTS = []
# The shape of a session key: 16 random bytes in hexadecimal.
SESSION_KEY = re.compile(r"(?<![0-9a-f])[0-9a-f]{32}(?![0-9a-f])")


class Outage:
    """The network between the game and the service: it carries every request until the first user
    information has been answered, and from then on refuses every connection, as a school whose
    line went down would. The service behind it stays up."""

    def __init__(self, upstream):
        host, port = upstream.rsplit("//", 1)[1].split(":")
        self.upstream = (host, int(port))
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.url = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with client:
                request = self.read_request(client)
                with socket.create_connection(self.upstream, timeout=30) as server:
                    server.sendall(request)
                    while True:
                        chunk = server.recv(65536)
                        if not chunk:
                            break
                        client.sendall(chunk)
            if b" /api/game/userInfo " in request.split(b"\r\n", 1)[0]:
                self.listener.close()
                return

    @staticmethod
    def read_request(client):
        data = b""
        while b"\r\n\r\n" not in data:
            data += client.recv(65536)
        head, body = data.split(b"\r\n\r\n", 1)
        length = re.search(rb"(?i)content-length:\s*(\d+)", head)
        while length and len(body) < int(length.group(1)):
            body += client.recv(65536)
        # One request a connection, so that the line can go down between two of them.
        head = re.sub(rb"(?i)\r\nconnection:[^\r]*", b"", head) + b"\r\nConnection: close"
        return head + b"\r\n\r\n" + body

    def stop(self):
        self.listener.close()


def play(folder, url, *args, password=None):
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_DATA_HOME=os.path.join(folder, "data"))
    if password is not None:
        env["YOLKARA_PASSWORD"] = password
    done = subprocess.run([GAME, "--headless", "--server", url, *args, "--summary", "--seed", "7"],
                          capture_output=True, text=True, timeout=120, env=env)
    if done.returncode != 0:
        raise AssertionError(f"yolkara {' '.join(args)} exited {done.returncode}:\n{done.stderr[-3000:]}")
    OUTPUTS.append(done.stdout + done.stderr)
    summary = json.loads(done.stdout.strip().splitlines()[-1])
    return summary, done.stdout + done.stderr


def sign_in_key(url, login, password):
    body = urllib.parse.urlencode({"gameNo": "12", "loginId": login, "loginPw": password}).encode()
    with urllib.request.urlopen(url + "/api/game/login", body, timeout=30) as answer:
        return json.load(answer)["data"]["uuid"]


def main():
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)
            print("FAILED:", what)

    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, "school.db")
        admin(database, "init")
        accounts = {}
        for line in admin(database, "demo").splitlines()[1:]:
            login, password, _ = line.split(",", 2)
            accounts[login] = password
        guest = next(login for login in accounts if login.startswith("guest-"))
        secrets = list(accounts.values())
        os.makedirs(os.path.join(folder, "config", "yolkara"))
        with open(os.path.join(folder, "config", "yolkara", "settings.json"), "w") as f:
            json.dump({"guestId": guest, "guestPassword": accounts[guest]}, f)

        service = Service(database)
        try:
            win = ["--autoplay=win", "--then", "exit"]
            # A new pupil: the tutorial first, then the cleared 3-1-1 reaches the service.
            summary, output = play(folder, service.url, "--sign-in", "demo-new", "--tutorial=cancel", "--pick", "3",
                                   "1", "1", *win, password=accounts["demo-new"])
            check(summary["signedIn"] and not summary["isGuest"] and summary["userNo"] != "", f"signed in: {summary}")
            check(summary["result"] == "success" and summary["pendingReports"] == 0, f"cleared: {summary}")
            check("a new pupil starts with the tutorial" in output, "the new pupil gets the tutorial")
            check(not summary["blocked"], "no window, no block")
            rows = progress(database)
            check(rows["demo-new"][0] == 1, f"3-1-1 stored: {rows}")
            check(rows["demo-new"][1] >= 1, f"activity minutes counted: {rows}")

            # A pupil with five sub-stages cleared resumes at the sub-stages of 3-1, open up to the sixth
            # although this device never saw them cleared, and plays the first again.
            summary, output = play(folder, service.url, "--sign-in", "demo-star", "--pick", "3", "1", "1", *win,
                                   password=accounts["demo-star"])
            check("resumed at stage 3-1" in output, "the pupil with progress resumes at 3-1")
            locks = [entry["locked"] for entry in summary["catalogue"]]
            check(locks == [False] * 6 + [True] * 3, f"3-1-1 to 3-1-6 open from the service: {locks}")
            check("a new pupil" not in output, "no tutorial for a pupil with progress")
            check(summary["result"] == "success" and summary["signedIn"], f"resumed and cleared: {summary}")
            check(progress(database)["demo-star"][0] == 5, "a sub-stage cleared again is counted once")

            # A launch link carries the session key; the panel is not needed.
            key = sign_in_key(service.url, "demo-new", accounts["demo-new"])
            secrets.append(key)
            summary, output = play(folder, service.url, f"yolkara://launch?uuid={key}", "--pick", "3", "1", "1", *win)
            check(summary["signedIn"] and summary["result"] == "success" and summary["pendingReports"] == 0,
                  f"launch link: {summary}")
            check("a new pupil" not in output, "the launch link resumes the pupil who played before")

            # The line goes down after the sign-in: the cleared 3-1-2 is tried 61 times and waits in the
            # outbox, which holds no session key; the next start signs the pupil in and delivers it.
            outage = Outage(service.url)
            try:
                summary, output = play(folder, outage.url, "--sign-in", "demo-new", "--pick", "3", "1", "2", *win,
                                       password=accounts["demo-new"])
            finally:
                outage.stop()
            outbox = os.path.join(folder, "data", "yolkara", "progress-outbox.json")
            check(summary["result"] == "success" and summary["pendingReports"] == 1, f"the report waits: {summary}")
            check("game/prog/save gave up after 61 attempts" in output, "61 attempts before it waits")
            check(os.path.exists(outbox), "the outbox file is written")
            check(progress(database)["demo-new"][0] == 1, "3-1-2 not stored while the line is down")
            with open(outbox) as f:
                kept = f.read()
            check(not SESSION_KEY.search(kept) and accounts["demo-new"] not in kept, "no secret in the outbox")
            summary, output = play(folder, service.url, "--sign-in", "demo-new", "--frames", "600",
                                   password=accounts["demo-new"])
            check(summary["signedIn"] and summary["pendingReports"] == 0, f"delivered at the next start: {summary}")
            check(not os.path.exists(outbox), "the answered report is taken out")
            check(progress(database)["demo-new"][0] == 2, "3-1-2 reached the service")

            # A guest plays on the service's guest account and saves nothing.
            before = progress(database)
            summary, output = play(folder, service.url, "--guest", "--tutorial=cancel", "--pick", "3", "1", "1", *win)
            check(summary["signedIn"] and summary["isGuest"] and summary["result"] == "success", f"guest: {summary}")
            check(progress(database) == before, "a guest's round is not stored")

            # A wrong password: the pupil stays at the login panel.
            summary, output = play(folder, service.url, "--sign-in", "demo-new", "--frames", "600", password="wrong")
            check(not summary["signedIn"] and summary["screen"] == "login", f"refused: {summary}")

            # The school closed from an hour ago to an hour on: the pupil meets the closing-time popup.
            now = time.localtime()
            minute = now.tm_hour * 60 + now.tm_min

            def at(offset):
                m = (minute + offset) % 1440
                return "%02d:%02d" % (m // 60, m % 60)

            admin(database, "set-window", SCHOOL_NAME, f"{at(-60)}-{at(60)}")
            summary, output = play(folder, service.url, "--sign-in", "demo-star", "--frames", "600",
                                   password=accounts["demo-star"])
            check(summary["signedIn"] and summary["blocked"], f"blocked in the closing window: {summary}")
            admin(database, "set-window", SCHOOL_NAME, "none")

            # What a refused login draws does not depend on the password typed.
            shots = []
            for n, typed in enumerate(("wrong-pass-1", "wrong-pass-2")):
                shot = os.path.join(folder, f"refused-{n}.png")
                summary, output = play(folder, service.url, "--sign-in", "demo-new", "--screenshot", shot, "--at", "5",
                                       password=typed)
                secrets.append(typed)
                shots.append(shot)
            check(summary["screen"] == "login", f"the refusal keeps the login popup: {summary}")
            check(filecmp.cmp(shots[0], shots[1], shallow=False), "the typed password shows in no picture")

            for output in OUTPUTS:
                for secret in secrets:
                    check(secret not in output, "no password or session key in the game's output")
                check(not SESSION_KEY.search(output), "no session key in the game's output")
        finally:
            service.stop()
    print(f"{'FAILED' if failures else 'passed'}: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
