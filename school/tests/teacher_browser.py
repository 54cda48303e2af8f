#!/usr/bin/env python3
"""The teacher's page in headless Chromium, driven through chromedriver's W3C WebDriver protocol.

  teacher_browser.py YOLKARA_SCHOOL [--screenshots DIR]

Starts `yolkara-school serve` on a temporary SQLite database with the demo school and a few more
pupils, sends progress and activity reports as the game would, then signs the demo teacher in,
reads the class table's cells from the page's DOM and compares them with the store (`progress`
and the database itself), sorts, opens a pupil's page with its chart, gives the pupil a new
password (which then signs the pupil in), shows that a POST without the page's token is refused,
and signs out. With --screenshots the class page and a pupil's page are written there as PNG.
Prints "N passed, 0 failed" and exits 0 when all hold; everything started is stopped by its pid.
"""
import base64
import datetime
import json
import os
import re
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.dont_write_bytecode = True
import service_harness as harness  # noqa: E402

BIN = sys.argv[1]
SHOTS = sys.argv[sys.argv.index("--screenshots") + 1] if "--screenshots" in sys.argv else None
SCHOOL = "데모초등학교"
checks = 0


def check(condition, what):
    global checks
    if not condition:
        raise AssertionError(what)
    checks += 1


def admin(database, *args):
    return harness.admin(BIN, database, *args).stdout


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


PLAIN = urllib.request.build_opener(NoRedirect)


def http(url, data=None, headers=None, method=None):
    """(status, headers, body text) without following redirects."""
    body = urllib.parse.urlencode(data).encode() if isinstance(data, (list, dict)) else data
    request = urllib.request.Request(url, data=body, headers=headers or {}, method=method)
    try:
        with PLAIN.open(request, timeout=60) as answer:
            return answer.status, answer.headers, answer.read().decode("utf-8")
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read().decode("utf-8", "replace")


class Service(harness.ServiceProcess):
    def __init__(self, database):
        super().__init__(BIN, database)

    def api(self, path, **fields):
        status, _, body = http(f"{self.base}/api/{path}", list(fields.items()))
        check(status == 200, f"{path} answered HTTP {status}")
        return json.loads(body)


class Browser:
    """One chromedriver and one headless Chromium session, spoken to in W3C WebDriver."""

    def __init__(self, profile):
        self.port = free_port()
        self.driver = subprocess.Popen(["chromedriver", f"--port={self.port}", "--allowed-ips=127.0.0.1"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 30
        while True:
            try:
                if self.call("GET", "/status")["ready"]:
                    break
            except OSError:
                pass
            if time.monotonic() > deadline:
                self.quit()
                raise AssertionError("chromedriver did not start")
            time.sleep(0.1)
        args = ["--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
                "--disable-extensions", "--lang=ko-KR", "--window-size=1920,1080", "--force-device-scale-factor=1",
                f"--user-data-dir={profile}", "--remote-debugging-port=0"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root (CI)
        capabilities = {"browserName": "chrome", "goog:chromeOptions": {"args": args, "binary": self.chromium()}}
        self.session = None
        answer = self.call("POST", "/session", {"capabilities": {"alwaysMatch": capabilities}})
        self.session = answer["sessionId"]

    @staticmethod
    def chromium():
        for path in ("/usr/bin/chromium", "/usr/bin/chromium-browser"):
            if os.path.exists(path):
                return path
        raise AssertionError("Chromium is not installed (scripts/setup.sh installs chromium)")

    def call(self, method, path, payload=None):
        data = json.dumps(payload).encode() if payload is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=120) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as error:
            raise AssertionError(f"WebDriver {method} {path}: {error.read().decode()}") from None

    def s(self, method, path, payload=None):
        return self.call(method, f"/session/{self.session}{path}", payload)

    def go(self, url):
        self.s("POST", "/url", {"url": url})

    def url(self):
        return self.s("GET", "/url")

    def wait_url(self, ending):
        deadline = time.monotonic() + 20
        while not self.url().endswith(ending) and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.url()

    def find(self, css):
        found = self.s("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def find_all(self, css):
        return [next(iter(e.values())) for e in self.s("POST", "/elements", {"using": "css selector", "value": css})]

    def click(self, css):
        self.s("POST", f"/element/{self.find(css)}/click", {})

    def type(self, css, text):
        element = self.find(css)
        self.s("POST", f"/element/{element}/clear", {})
        self.s("POST", f"/element/{element}/value", {"text": text})

    def text(self, css):
        # A click that submits a form may return before the next page has replaced this one: an
        # element found on the old page goes stale, or is not there yet.
        deadline = time.monotonic() + 20
        while True:
            try:
                return self.s("GET", f"/element/{self.find(css)}/text")
            except AssertionError as error:
                if time.monotonic() > deadline or not re.search("stale element|no such element", str(error)):
                    raise
                time.sleep(0.05)

    def wait_text(self, css, expected):
        """The element's text once it reads `expected`, or what it read when time ran out."""
        deadline = time.monotonic() + 20
        while True:
            text = self.text(css)
            if text == expected or time.monotonic() > deadline:
                return text
            time.sleep(0.05)

    def script(self, source):
        return self.s("POST", "/execute/sync", {"script": source, "args": []})

    def cookie(self, name):
        return self.s("GET", f"/cookie/{name}")

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.s("GET", "/screenshot")))

    def resize(self, width, height):
        self.s("POST", "/window/rect", {"width": width, "height": height})

    def quit(self):
        try:
            if self.session:
                self.s("DELETE", "")
        except (AssertionError, OSError):
            pass
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait(timeout=20)


# Reads every pupil's row of the class table as the page shows it: the written counts of the
# stage cells, the totals and the minutes.
READ_TABLE = """
return Array.from(document.querySelectorAll('#progress tbody tr[data-pupil]')).map(row => ({
  login: row.dataset.login,
  name: row.querySelector('td.name').innerText.trim(),
  stages: Object.fromEntries(Array.from(row.querySelectorAll('td[data-stage]')).map(
      cell => [cell.dataset.stage, cell.querySelector('.count').innerText.trim()])),
  total: row.querySelector('td[data-total]').innerText.trim(),
  week: row.querySelector('td[data-week]').innerText.trim(),
  month: row.querySelector('td[data-month]').innerText.trim(),
}));
"""


def progress_rows(database):
    """login id → (stage → cleared, minutes this week) from the `progress` command."""
    return harness.progress_rows(BIN, database, SCHOOL, "--class", "3-1")


class Attacker:
    """A page on another port of 127.0.0.1 that submits a form to the teacher's page on load.

    Another port is the same site to a browser, so the session cookie goes along despite
    SameSite=Strict: only the page's token can tell the forgery apart."""

    def __init__(self, target):
        page = (f'<!DOCTYPE html><html><body><form id="f" method="post" action="{target}">'
                '<input type="hidden" name="csrf" value="guessed"></form>'
                '<script>document.getElementById("f").submit();</script></body></html>').encode()

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(timeout=10)


def run(folder):
    database = os.path.join(folder, "school.db")
    demo = admin(database, "demo").splitlines()
    accounts = {line.split(",")[0]: line.split(",")[1] for line in demo[1:]}
    check("demo-teacher" in accounts, "the demo has a teacher: " + "\n".join(demo))
    pupils_csv = os.path.join(folder, "pupils.csv")
    with open(pupils_csv, "w", encoding="utf-8") as f:
        f.write("login_id,name,grade,class,number\n"
                "han-3,김하늘,3,1,3\nhan-4,최바다,3,1,4\nhan-5,정다운,3,1,5\nhan-6,윤슬기,3,1,6\n")
    for line in admin(database, "import-pupils", SCHOOL, pupils_csv).splitlines()[1:]:
        login_id, password = line.split(",")
        accounts[login_id] = password

    admin(database, "add-class", SCHOOL, "3", "2", "--teacher", "이선생")
    other = admin(database, "add-teacher", "t-lee", "이선생", "--class", SCHOOL, "3-2").splitlines()
    check(other[0] == "login,password" and other[1].startswith("t-lee,"), f"add-teacher prints the login: {other}")
    accounts["t-lee"] = other[1].split(",")[1]

    service = Service(database)
    browser = None
    try:
        # Reports as the game sends them: sign in, clear sub-stages, a minute per session.
        plays = {
            "demo-new": ([(3, 1, 1), (3, 1, 2)], 2),
            "demo-star": ([(3, 1, 6), (3, 1, 7), (3, 2, 1), (4, 1, 1)], 4),
            "han-3": ([(3, 1, lv) for lv in range(1, 10)] + [(3, 2, lv) for lv in range(1, 4)], 6),
            "han-4": ([], 1),
            "han-6": ([(3, s, 1) for s in range(1, 7)], 3),
        }
        user_no = {}
        for login_id, (clears, minutes) in plays.items():
            for session in range(minutes):
                answer = service.api("game/login", gameNo="12", loginId=login_id, loginPw=accounts[login_id])
                check(answer["code"] == 1, f"{login_id} signs in: {answer}")
                key = answer["data"]["uuid"]
                info = service.api("game/userInfo", gameNo="12", uuid=key)
                user_no[login_id] = info["data"]["userNo"]
                if session == 0:
                    for grade, stage, level in clears:
                        saved = service.api("game/prog/save", userNo=user_no[login_id], gameNo="12", grade=grade,
                                            stageNum=stage, level=level, uuid=key, score=900 + 37 * level, stars=3)
                        check(saved["code"] == 1, f"a report of {login_id}: {saved}")
                over = service.api("game/over", userNo=user_no[login_id], gameNo="12", uuid=key)
                check(over["data"]["counted"] is True, f"a minute of {login_id}: {over}")

        # Minutes of earlier days, as the store would hold them after a few weeks, for the chart.
        today = datetime.date.today()
        earlier = {today - datetime.timedelta(days=d): m for d, m in ((1, 12), (2, 25), (4, 8), (8, 31), (15, 17))}
        with sqlite3.connect(database) as db:
            star_id = int(user_no["demo-star"])
            for day, minutes in earlier.items():
                db.execute("INSERT INTO activity (pupil_id, day, minutes) VALUES (?, ?, ?)",
                           (star_id, day.isoformat(), minutes))

        profile = os.path.join(folder, "profile")
        os.mkdir(profile)
        browser = Browser(profile)

        # Sign-in: a wrong password is told, the right one opens the class list.
        browser.go(f"{service.base}/teacher/")
        check(browser.wait_text("h1", "선생님 로그인") == "선생님 로그인", "the sign-in page")
        browser.type("#login", "demo-teacher")
        browser.type("#password", "not-the-password")
        browser.click("button[type=submit]")
        check("아이디 또는 비밀번호가 맞지 않습니다." in browser.text(".error"), "a wrong password is told")
        browser.type("#login", "demo-teacher")
        browser.type("#password", accounts["demo-teacher"])
        browser.click("button[type=submit]")
        check(browser.wait_text("h1", "내 학급") == "내 학급", "signed in to the class list")
        cookie = browser.cookie("yk_teacher")
        check(cookie["httpOnly"] is True and cookie["sameSite"] == "Strict", f"the cookie's flags: {cookie}")

        browser.click("ul.classes a")
        check(browser.wait_text("h1", f"{SCHOOL} 3학년 1반") == f"{SCHOOL} 3학년 1반", "the class page")
        class_url = browser.url()

        # The cells as the page shows them against the store.
        table = browser.script(READ_TABLE)
        stored = progress_rows(database)
        check({row["login"] for row in table} == set(stored), f"the same pupils: {table} / {stored}")
        check([row["login"] for row in table] == ["demo-new", "demo-star", "han-3", "han-4", "han-5", "han-6"],
              "in number order")
        for row in table:
            cleared, week = stored[row["login"]]
            check(len(row["stages"]) == 24, f"24 stage cells for {row['login']}")
            for stage, written in row["stages"].items():
                check(written == str(cleared.get(stage, 0)), f"{row['login']} {stage}: page {written}, "
                                                               f"store {cleared.get(stage, 0)}")
            check(row["total"] == str(sum(cleared.values())), f"{row['login']} total {row['total']}")
            check(row["week"] == f"{week}분", f"{row['login']} minutes {row['week']} against {week}")
        check(stored["han-3"][0]["3-1"] == 9 and stored["demo-star"][0]["3-1"] == 7, f"the reports landed: {stored}")
        if SHOTS:
            browser.screenshot(os.path.join(SHOTS, "teacher-class.png"))

        # Sorting by progress puts the most cleared first.
        browser.click("a[href$='sort=progress']")
        browser.wait_url("sort=progress")
        order = [row["login"] for row in browser.script(READ_TABLE)]
        check(order[:3] == ["han-3", "demo-star", "han-6"], f"sorted by progress: {order}")
        browser.click("a[href$='sort=minutes']")
        browser.wait_url("sort=minutes")
        order = [row["login"] for row in browser.script(READ_TABLE)]
        weeks = [stored[login_id][1] for login_id in order]
        check(weeks == sorted(weeks, reverse=True) and weeks[0] > weeks[-1], f"sorted by minutes: {order} {weeks}")

        # A pupil's page: cleared sub-stages and the minutes chart.
        browser.go(class_url)
        browser.click("tr[data-login='demo-star'] td.name a")
        check(browser.wait_text("h1", "2번 박별님") == "2번 박별님", "the pupil's page")
        bars = browser.script("return Object.fromEntries(Array.from(document.querySelectorAll('svg.chart g'))"
                              ".map(g => [g.dataset.day, Number(g.dataset.minutes)]));")
        check(len(bars) == 28, f"28 days in the chart: {len(bars)}")
        for day, minutes in earlier.items():
            check(bars.get(day.isoformat()) == minutes, f"the chart's {day}: {bars.get(day.isoformat())}")
        check(bars.get(today.isoformat()) == 4, f"today's minutes in the chart: {bars.get(today.isoformat())}")
        done = browser.script("return Array.from(document.querySelectorAll('#clears td.done'))"
                              ".map(td => td.closest('tr').dataset.stage + '-' + td.dataset.level);")
        check(sorted(done) == sorted(["3-1-1", "3-1-2", "3-1-3", "3-1-4", "3-1-5", "3-1-6", "3-1-7", "3-2-1",
                                      "4-1-1"]), f"the cleared sub-stages: {done}")
        if SHOTS:
            browser.screenshot(os.path.join(SHOTS, "teacher-pupil.png"))
        pupil_url = browser.url()

        # A new password, shown once, signs the pupil in; the old one no longer does.
        browser.click("#reset-password")
        password = browser.text("#new-password")
        check(re.fullmatch(r"[a-z2-9]{10}", password) is not None, f"a new password: {password}")
        check(service.api("game/login", gameNo="12", loginId="demo-star", loginPw=accounts["demo-star"])["code"] == -1,
              "the old password is refused")
        check(service.api("game/login", gameNo="12", loginId="demo-star", loginPw=password)["code"] == 1,
              "the new password signs the pupil in")
        browser.go(pupil_url)
        check(password not in browser.script("return document.documentElement.outerHTML;"), "shown only once")

        # A forged POST, with the teacher's own cookie but without the page's token, is refused.
        jar = {"Cookie": f"yk_teacher={cookie['value']}"}
        suspend = pupil_url + "/suspend"
        for form in ([], [("csrf", "0" * 64)]):
            status, _, body = http(suspend, form, jar)
            check(status == 403 and "요청을 처리하지 않았습니다" in body, f"a forged POST answered {status}")
        check(service.api("game/login", gameNo="12", loginId="demo-star", loginPw=password)["code"] == 1,
              "the forged POSTs suspended no one")
        # A page of another origin that makes the browser post the form: the cookie goes along,
        # the token does not.
        attacker = Attacker(suspend)
        try:
            browser.go(attacker.url)
            check(browser.wait_text("h1", "요청을 처리하지 않았습니다") == "요청을 처리하지 않았습니다",
                  "the forged form is refused")
        finally:
            attacker.stop()
        check(service.api("game/login", gameNo="12", loginId="demo-star", loginPw=password)["code"] == 1,
              "the forged form suspended no one")
        browser.go(pupil_url)
        # The same action from the page itself goes through.
        browser.click("#suspend")
        check(browser.wait_text("#status", "사용 중지") == "사용 중지", "suspended from the page")
        check(service.api("game/login", gameNo="12", loginId="demo-star", loginPw=password)["code"] == -2,
              "a suspended pupil is refused")
        browser.click("#restore")
        check(browser.wait_text("#status", "사용 중") == "사용 중", "restored from the page")

        # Sign-out ends the session: the old cookie opens nothing.
        browser.click("#logout")
        check(browser.wait_text("h1", "선생님 로그인") == "선생님 로그인", "signed out to the sign-in page")
        browser.go(class_url)
        check(browser.wait_text("h1", "선생님 로그인") == "선생님 로그인", "the class page needs a new sign-in")
        status, headers, _ = http(class_url, headers=jar)
        check(status == 303 and headers["Location"] == "/teacher/", f"the old cookie after sign-out: {status}")

        # Another teacher sees only their own class; the demo class answers 404.
        browser.type("#login", "t-lee")
        browser.type("#password", accounts["t-lee"])
        browser.click("button[type=submit]")
        check(browser.wait_text("h1", "내 학급") == "내 학급", "the other teacher signs in")
        classes = browser.script("return Array.from(document.querySelectorAll('ul.classes a')).map(a => a.innerText);")
        check(classes == [f"{SCHOOL} 3학년 2반"], f"the other teacher's classes: {classes}")
        for url in (class_url, pupil_url, class_url + "/csv"):
            browser.go(url)
            check(browser.wait_text("h1", "찾을 수 없는 페이지입니다") == "찾을 수 없는 페이지입니다",
                  f"{url} is another teacher's")
            status, _, body = http(url, headers={"Cookie": f"yk_teacher={browser.cookie('yk_teacher')['value']}"})
            check(status == 404 and "박별님" not in body, f"{url} answered {status} to the other teacher")
    finally:
        if browser:
            browser.quit()
        service.stop()
    log = "".join(service.log)
    for name, secret in accounts.items():
        check(secret not in log, f"the log holds the password of {name}")
    check(cookie["value"] not in log, "the log holds the teacher's session key")


def main():
    folder = tempfile.mkdtemp(prefix="yk-teacher-browser-")
    started = time.monotonic()
    try:
        run(folder)
    except AssertionError as failure:
        print(f"{checks} passed, 1 failed: {failure}")
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{checks} passed, 0 failed ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
