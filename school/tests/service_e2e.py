#!/usr/bin/env python3
"""End-to-end test of yolkara-school: a live service on 127.0.0.1 driven with curl, as the game would.

  service_e2e.py YOLKARA_SCHOOL sqlite
  service_e2e.py YOLKARA_SCHOOL postgres CLUSTER_DIR   (the cluster pg_cluster.py started there)

Covers the demo pupils' logins, a wrong password, a suspended pupil, an expired session, a guest
saving nothing, progress and minutes read back through `progress`, the throttle, HTTP refusals,
command-line errors, and reports acknowledged just before a SIGKILL surviving it. Prints
"N passed, 0 failed" and exits 0 when all hold.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
import service_harness as harness  # noqa: E402

BIN = sys.argv[1]
BACKEND = sys.argv[2]
GAME = "12"
checks = 0


def check(condition, what):
    global checks
    if not condition:
        raise AssertionError(what)
    checks += 1


def admin(database, *args, expect=0):
    return harness.admin(BIN, database, *args, expect=expect)


class Service(harness.ServiceProcess):
    def __init__(self, database, *extra):
        super().__init__(BIN, database, *extra)

    def url(self, path):
        return self.api_url(path)


def curl_args(service, path, fields, method=None):
    args = ["curl", "-sS", "--max-time", "20", "-o", "-", "-w", "\n%{http_code}"]
    if method:
        args += ["-X", method]
    for name, value in fields:
        args += ["--data-urlencode", f"{name}={value}"]
    return args + [service.url(path)]


def parse(output):
    body, _, status = output.rpartition("\n")
    return int(status), (json.loads(body) if body else None)


def post(service, path, *fields, method=None):
    done = subprocess.run(curl_args(service, path, fields, method), capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"curl {path} failed: {done.stderr}")
    return parse(done.stdout)


def login(service, login_id, password):
    status, answer = post(service, "game/login", ("gameNo", GAME), ("loginId", login_id), ("loginPw", password))
    check(status == 200, f"login answered HTTP {status}")
    return answer


def user_info(service, key):
    return post(service, "game/userInfo", ("gameNo", GAME), ("uuid", key))[1]


def save(service, user_no, key, grade, stage, level, *extra):
    return post(service, "game/prog/save", ("userNo", user_no), ("gameNo", GAME), ("grade", grade),
                ("stageNum", stage), ("level", level), ("uuid", key), *extra)[1]


def progress_rows(database):
    """login id → (stage columns, minutes) from the `progress` table."""
    return harness.progress_rows(BIN, database, "데모초등학교")


def run(database, folder):
    # The command line refuses what it must, with a non-zero exit.
    missing = admin(os.path.join(folder, "none.db"), "serve", "--listen", "127.0.0.1:0", expect=1)
    check("no database" in missing.stderr, "serve names the missing database: " + missing.stderr)
    if BACKEND == "sqlite":
        check(not os.path.exists(os.path.join(folder, "none.db")), "a missing database is not created")
    bad = admin(database, "add-class", "데모초등학교", "three", "1", "--teacher", "김", expect=2)
    check("GRADE" in bad.stderr, "a bad grade is named: " + bad.stderr)
    check(admin(database, "frobnicate", expect=2).stderr.startswith("yolkara-school: unknown command"), "unknown")
    check("--listen" in admin(database, "serve", "--help").stdout, "serve --help")
    open_http = admin(database, "serve", "--listen", "0.0.0.0:0", expect=2)
    check("--insecure-http" in open_http.stderr, "plain HTTP off loopback is refused: " + open_http.stderr)

    demo = admin(database, "demo").stdout.splitlines()
    check(demo[0] == "login_id,password,who", "demo prints a CSV of logins: " + demo[0])
    accounts = {line.split(",")[0]: line.split(",")[1] for line in demo[1:]}
    guest_id = next(name for name in accounts if name.startswith("guest-"))
    check(set(accounts) == {"demo-new", "demo-star", guest_id, "demo-teacher"},
          f"three demo accounts and the teacher: {accounts}")

    # import-pupils prints login_id,password for each new pupil and nothing else on stdout.
    csv_path = os.path.join(folder, "pupils.csv")
    with open(csv_path, "w", encoding="utf-8") as f:
        f.write("\ufefflogin_id,name,grade,class,number\r\nhan-1,한가람,3,1,3\r\n\"han-2\",\"남,누리\",3,1,4\r\n")
    imported = admin(database, "import-pupils", "데모초등학교", csv_path)
    rows = imported.stdout.splitlines()
    check(rows[0] == "login_id,password" and len(rows) == 3, "import prints only the CSV: " + imported.stdout)
    accounts.update(line.split(",") for line in rows[1:])
    again = admin(database, "import-pupils", "데모초등학교", csv_path)
    check(again.stdout == "login_id,password\n", "a second import adds no one: " + again.stdout)
    with open(csv_path, "a", encoding="utf-8") as f:
        f.write("han-3,세나,3,9,5\n")
    refused = admin(database, "import-pupils", "데모초등학교", csv_path, expect=1)
    check("line 4" in refused.stderr and "3-9" in refused.stderr, "a bad row is named: " + refused.stderr)

    # A first lock of 30 s rather than 1 s, so that a slow machine cannot let it pass before the
    # attempt that must meet it.
    service = Service(database, "--login-delay", "30")
    try:
        # The demo pupils sign in; the new one starts fresh, the other resumes, the guest is a guest.
        keys = {}
        for login_id in ("demo-new", "demo-star", guest_id, "han-2"):
            answer = login(service, login_id, accounts[login_id])
            check(answer["code"] == 1 and len(answer["data"]["uuid"]) == 32, f"{login_id} signs in: {answer}")
            keys[login_id] = answer["data"]["uuid"]
        infos = {name: user_info(service, key) for name, key in keys.items()}
        check(infos["demo-new"]["code"] == 1 and infos["demo-new"]["lastGrade"] == 0, str(infos["demo-new"]))
        star = infos["demo-star"]
        check((star["lastGrade"], star["lastStage"], star["lastLevel"]) == (3, 1, 5), f"demo-star resumes: {star}")
        check(infos[guest_id]["data"]["isGuest"] is True, "the guest is a guest")
        check(infos["demo-new"]["data"]["isGuest"] is False, "a pupil is no guest")
        check("startTime" not in infos["demo-new"], "no window, no startTime")
        new_no = infos["demo-new"]["data"]["userNo"]

        # Refusals: a wrong password, a suspended pupil, another pupil's key, a broken field.
        wrong = login(service, "demo-new", "not-the-password")
        check(wrong["code"] == -1 and "비밀번호" in wrong["error"], f"wrong password: {wrong}")
        admin(database, "suspend", "han-1")
        suspended = login(service, "han-1", accounts["han-1"])
        check(suspended["code"] == -2 and "중지" in suspended["error"], f"suspended pupil: {suspended}")
        admin(database, "restore", "han-1")
        check(login(service, "han-1", accounts["han-1"])["code"] == 1, "a restored pupil signs in")
        check(save(service, new_no, keys["demo-star"], 3, 1, 1)["code"] == -1, "a key of another pupil")
        check(save(service, new_no, keys["demo-new"], "three", 1, 1)["code"] == -1, "grade not a number")

        # The window reaches the game after set-window.
        admin(database, "set-window", "데모초등학교", "22:00-06:00")
        windowed = user_info(service, keys["demo-new"])
        check((windowed.get("startTime"), windowed.get("endTime")) == ("22:00", "06:00"), f"window: {windowed}")
        admin(database, "set-window", "데모초등학교", "none")

        # Progress, repeated reports and minutes, read back through `progress`.
        for level in (1, 2, 2, 2):
            check(save(service, new_no, keys["demo-new"], 3, 2, level, ("score", 800))["code"] == 1, "saved")
        over = [("userNo", new_no), ("gameNo", GAME), ("uuid", keys["demo-new"])]
        minutes = [post(service, "game/over", *over)[1]["data"]["counted"] for _ in range(3)]
        check(minutes == [True, False, False], f"one minute per session per 60 s: {minutes}")
        guest_no = infos[guest_id]["data"]["userNo"]
        guest_save = save(service, guest_no, keys[guest_id], 3, 1, 1)
        check(guest_save["code"] == 1 and guest_save["data"]["saved"] is False, f"a guest saves nothing: {guest_save}")
        check(user_info(service, keys[guest_id])["lastGrade"] == 0, "the guest has no progress")
        rows = progress_rows(database)
        check(rows["demo-new"] == ({"3-1": 0, "3-2": 2}, 1), f"progress of demo-new: {rows['demo-new']}")
        check(rows["demo-star"] == ({"3-1": 5, "3-2": 0}, 0), f"progress of demo-star: {rows['demo-star']}")
        check(guest_id not in rows, "the guest is not in the table")

        rank = post(service, "game/rank", ("gameNo", GAME), ("uuid", keys["demo-new"]), ("grade", 3),
                    ("stageNum", 2), ("level", 1))[1]
        check(rank["data"]["ranks"] == [{"rank": 1, "name": "이새싹", "score": 800}], f"rank: {rank}")

        # HTTP refusals keep the JSON shape.
        status, answer = post(service, "game/nothing", ("gameNo", GAME))
        check(status == 404 and answer["code"] == -1, f"unknown path: {status}")
        status, answer = post(service, "game/login", method="GET")
        check(status == 405 and answer["code"] == -1, f"wrong method: {status}")
        status, _ = post(service, "game/login", ("loginPw", "x" * 20000))
        check(status == 413, f"a large body: {status}")

        # Five failures lock the account: the right password is refused at once; others sign in.
        for i in range(5):
            check(login(service, "demo-star", f"guess-{i}")["code"] == -1, "a guess fails")
        throttled = login(service, "demo-star", accounts["demo-star"])
        check(throttled["code"] == -1 and "잠시 후" in throttled["error"], f"throttled: {throttled}")
        check(login(service, "han-1", accounts["han-1"])["code"] == 1, "another pupil still signs in")

        # A taken port is refused.
        taken = admin(database, "serve", "--listen", f"127.0.0.1:{service.port}", expect=1)
        check("cannot listen" in taken.stderr, "a taken port is named: " + taken.stderr)

        # Reports acknowledged right before a SIGKILL are all there after the restart.
        reports = [(grade, stage, level) for grade in (4, 5) for stage in range(1, 7) for level in range(1, 10)]
        acknowledged = []
        for start in range(0, len(reports), 12):
            batch = reports[start:start + 12]
            running = [subprocess.Popen(curl_args(service, "game/prog/save",
                                                  [("userNo", new_no), ("gameNo", GAME), ("grade", g),
                                                   ("stageNum", s), ("level", l), ("uuid", keys["demo-new"])]),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                       for g, s, l in batch]
            for where, process in zip(batch, running):
                out, _ = process.communicate(timeout=60)
                status, answer = parse(out)
                if status == 200 and answer["code"] == 1:
                    acknowledged.append(where)
        service.kill()
        check(len(acknowledged) == len(reports), f"{len(acknowledged)} of {len(reports)} acknowledged")
    finally:
        if service.process.poll() is None:
            service.kill()

    log = "".join(service.log)
    for name, secret in list(accounts.items()) + list(keys.items()):
        check(secret not in log, f"the log holds the password or key of {name}")

    restarted = Service(database)
    try:
        rows = progress_rows(database)
        for grade in (4, 5):
            for stage in range(1, 7):
                cleared = rows["demo-new"][0].get(f"{grade}-{stage}")
                check(cleared == 9, f"after SIGKILL, {grade}-{stage} has {cleared} of 9")
        check(user_info(restarted, keys["demo-new"])["code"] == 1, "the session outlives the restart")
        check(restarted.stop() == 0, "the service stops cleanly on SIGTERM")
    finally:
        if restarted.process.poll() is None:
            restarted.kill()

    # A session idle for longer than --session-idle has expired.
    short = Service(database, "--session-idle", "1")
    try:
        time.sleep(1.5)
        expired = user_info(short, keys["han-2"])
        check(expired["code"] == -1 and "만료" in expired["error"], f"expired session: {expired}")
    finally:
        short.stop()


def main():
    folder = tempfile.mkdtemp(prefix="yk-school-e2e-")
    try:
        if BACKEND == "sqlite":
            database = os.path.join(folder, "school.db")
        else:
            url_file = os.path.join(sys.argv[3], "url")
            if not os.path.exists(url_file):
                print("SKIP: PostgreSQL server binaries are not installed (no cluster was started)")
                return 77
            with open(url_file) as f:
                cluster = f.read().strip()
            name = f"e2e_{os.getpid()}"
            subprocess.run(["psql", "-q", cluster, "-c", f"CREATE DATABASE {name}"], check=True, timeout=60)
            database = cluster.rsplit("/", 1)[0] + "/" + name
        try:
            run(database, folder)
        finally:
            if BACKEND != "sqlite":
                subprocess.run(["psql", "-q", cluster, "-c", f"DROP DATABASE IF EXISTS {name} WITH (FORCE)"],
                               timeout=60)
    except AssertionError as failure:
        print(f"{checks} passed, 1 failed: {failure}")
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{checks} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
