#!/usr/bin/env python3
"""A throwaway PostgreSQL cluster for the school service's tests.

  pg_cluster.py start DIR   initdb in DIR, start it on a free port of 127.0.0.1, print its URL
  pg_cluster.py stop DIR    stop it and remove DIR
  pg_cluster.py start-if-installed DIR
                            the same as start, but only says so and exits 0 when the server
                            binaries are missing (the tests then skip, naming the cause)

The server refuses to run as root, so as root the cluster belongs to the unprivileged user
`nobody`. Exits with status 77 (and says why) when no PostgreSQL server binaries are installed.
"""
import glob
import os
import pwd
import shutil
import socket
import subprocess
import sys

USER = "yolkara"


def server_bin(name):
    found = sorted(glob.glob(f"/usr/lib/postgresql/*/bin/{name}"), key=lambda p: int(p.split("/")[4]))
    if found:
        return found[-1]
    return shutil.which(name)


def as_owner(cmd):
    if os.geteuid() == 0:
        return ["runuser", "-u", "nobody", "--"] + cmd
    return cmd


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(folder, required=True):
    initdb, pg_ctl = server_bin("initdb"), server_bin("pg_ctl")
    if not initdb or not pg_ctl:
        print("PostgreSQL server binaries (initdb, pg_ctl) are not installed: apt-get install postgresql",
              file=sys.stderr)
        sys.exit(77 if required else 0)
    os.makedirs(folder, exist_ok=True)
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        os.chown(folder, nobody.pw_uid, nobody.pw_gid)
    data = os.path.join(folder, "data")
    subprocess.run(as_owner([initdb, "-D", data, "-U", USER, "--auth=trust", "-E", "UTF8", "--locale=C.UTF-8",
                             "-N"]), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd="/")
    port = free_port()
    options = f"-p {port} -k {folder} -c listen_addresses=127.0.0.1 -c max_connections=200"
    subprocess.run(as_owner([pg_ctl, "-D", data, "-l", os.path.join(folder, "server.log"), "-o", options, "-w",
                             "-t", "60", "start"]), check=True, stdout=subprocess.DEVNULL, cwd="/")
    url = f"postgresql://{USER}@127.0.0.1:{port}/postgres"
    with open(os.path.join(folder, "url"), "w") as f:
        f.write(url)
    print(url)


def stop(folder):
    pg_ctl = server_bin("pg_ctl")
    data = os.path.join(folder, "data")
    if pg_ctl and os.path.isdir(data):
        subprocess.run(as_owner([pg_ctl, "-D", data, "-m", "immediate", "-w", "stop"]), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd="/")
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "start-if-installed", "stop"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "stop":
        stop(folder)
    else:
        stop(folder)  # a cluster left by an interrupted run
        start(folder, required=sys.argv[1] == "start")
