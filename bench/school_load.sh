#!/usr/bin/env bash
# Load test of the school service next to nginx, each server pinned to one core (the same core,
# one after the other), wrk on other cores, all on 127.0.0.1. Prints a table of the figures.
#   scripts/setup.sh bench && bench/school_load.sh
# Settings: YK_BUILD_DIR (build/bench), YK_LOAD_SECONDS (10), YK_LOAD_CONNECTIONS (8, for nginx and
# userInfo), YK_SAVE_CONNECTIONS (64, for prog/save: the more reports wait, the more one commit
# and its sync acknowledge), YK_SAVE_RATE (3300: prog/save's latency is measured with the reports
# paced to about this many a second, each connection's think time drawn at random; flat out, 64
# connections always waiting make the latency 64 / rate whatever the server does; the same pace
# in step, every connection waiting the same, shows the bursts of 64 it turns into), YK_SERVER_CORE (2), YK_WRK_CORES (4-7), YK_LOAD_DATABASE
# (sqlite, or postgres for a throwaway PostgreSQL cluster of its own, pinned to core
# YK_SERVER_CORE + 1).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${YK_BUILD_DIR:-$ROOT/build/bench}"
BIN="$BUILD/bin/yolkara-school"
SECONDS_EACH="${YK_LOAD_SECONDS:-10}"
CONNECTIONS="${YK_LOAD_CONNECTIONS:-8}"
SAVE_CONNECTIONS="${YK_SAVE_CONNECTIONS:-64}"
CORE="${YK_SERVER_CORE:-2}"
WRK_CORES="${YK_WRK_CORES:-4-7}"
SAVE_RATE="${YK_SAVE_RATE:-3300}"

for tool in wrk nginx taskset curl python3; do
    command -v "$tool" >/dev/null || { echo "school_load: $tool is missing (scripts/setup.sh bench installs it)" >&2; exit 1; }
done
[[ -x $BIN ]] || { echo "school_load: $BIN is missing; run scripts/setup.sh bench first" >&2; exit 1; }
[[ -x $BUILD/bench/school_bench ]] || {
    echo "school_load: $BUILD/bench/school_bench is missing; run cmake --build $BUILD --target school_bench" >&2
    exit 1
}

# The database lives beside the build, on the disk the service would use: a tmpfs would make
# every sync free.
WORK="$(mktemp -d "$BUILD/school-load.XXXXXX")"
chmod 755 "$WORK"
PIDS=()
BACKEND="${YK_LOAD_DATABASE:-sqlite}"
PG_DIR="/tmp/yk-school-load-pg.$$"
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    if [[ $BACKEND == postgres ]]; then python3 "$ROOT/school/tests/pg_cluster.py" stop "$PG_DIR" || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

wait_port() {
    for _ in $(seq 100); do
        if curl -s -o /dev/null "http://127.0.0.1:$1/"; then return 0; fi
        sleep 0.1
    done
    echo "school_load: nothing answers on port $1" >&2
    exit 1
}

# wrk's script: a POST form, and a count of answers that are not {"code":1,...}.
cat > "$WORK/post.lua" <<'LUA'
local threads = {}
function setup(thread)
    table.insert(threads, thread)
    thread:set("id", #threads)
end
function init(args)
    refused = 0
    -- Threads start apart, so that they do not send the same pupil's report at the same moment.
    counter = id * 16
    -- Forms of many pupils, one after the other: reports of one pupil would all wait on its row.
    forms = {}
    for form in string.gmatch(os.getenv("YK_FORM"), "[^;]+") do table.insert(forms, form) end
    vary = os.getenv("YK_VARY") == "1"
    pace = tonumber(os.getenv("YK_PACE_MS") or "0")
    -- Think times drawn at random (exponential, mean `pace`): with one fixed delay every
    -- connection answered by one commit waits the same and sends again at the same moment, so
    -- the load turns into bursts of all 64 reports at once, which no class sends.
    random = os.getenv("YK_PACE_RANDOM") == "1"
    math.randomseed(id * 7919)
end
function delay()
    if random and pace > 0 then return math.floor(-pace * math.log(1 - math.random()) + 0.5) end
    return pace
end
function request()
    counter = counter + 1
    local body = forms[(counter % #forms) + 1]
    if vary then
        -- Each of a pupil's reports a different sub-stage, so that each one writes.
        local n = math.floor(counter / #forms) % 216
        body = body .. "&grade=" .. (3 + math.floor(n / 54) % 4) .. "&stageNum=" .. (1 + math.floor(n / 9) % 6) ..
               "&level=" .. (1 + n % 9) .. "&score=" .. counter
    end
    return wrk.format("POST", nil, {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
function response(status, headers, body)
    if status ~= 200 or not string.find(body, '"code":1', 1, true) then refused = refused + 1 end
end
function done(summary, latency, requests)
    local total = 0
    for _, thread in ipairs(threads) do total = total + thread:get("refused") end
    io.write(string.format("refused %d\n", total))
end
LUA

run_wrk() {  # name connections url [form] [vary] [pace in ms] [random think times]
    YK_FORM="${4:-}" YK_VARY="${5:-0}" YK_PACE_MS="${6:-0}" YK_PACE_RANDOM="${7:-0}" taskset -c "$WRK_CORES" \
        wrk -t4 -c"$2" -d"${SECONDS_EACH}s" --latency ${4:+-s "$WORK/post.lua"} "$3" > "$WORK/$1.wrk"
}

# nginx, one worker, a 100-byte file.
mkdir -p "$WORK/www" "$WORK/nginx"
head -c 100 /dev/zero | tr '\0' 'y' > "$WORK/www/hello.txt"
NGINX_PORT="$(free_port)"
cat > "$WORK/nginx/nginx.conf" <<CONF
worker_processes 1;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    keepalive_requests 100000000;
    server { listen 127.0.0.1:$NGINX_PORT; root $WORK/www; }
}
CONF
taskset -c "$CORE" nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -g 'daemon off;' 2>"$WORK/nginx/stderr" &
PIDS+=($!)
wait_port "$NGINX_PORT"
run_wrk nginx "$CONNECTIONS" "http://127.0.0.1:$NGINX_PORT/hello.txt"
kill "${PIDS[-1]}"; wait "${PIDS[-1]}" 2>/dev/null || true

# The school service on the same core, an SQLite file with the demo school.
DB="$WORK/school.db"
if [[ $BACKEND == postgres ]]; then
    DB="$(taskset -c $((CORE + 1)) python3 "$ROOT/school/tests/pg_cluster.py" start "$PG_DIR")"
fi
"$BIN" --database "$DB" demo > "$WORK/demo.csv" 2>/dev/null
taskset -c "$CORE" "$BIN" --database "$DB" serve --listen 127.0.0.1:0 \
    2> >(grep --line-buffered -v ' 200$' > "$WORK/serve.log") &
PIDS+=($!)
for _ in $(seq 100); do
    PORT="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$WORK/serve.log" 2>/dev/null | grep -o '[0-9]*$' || true)"
    [[ -n $PORT ]] && break
    sleep 0.1
done
[[ -n ${PORT:-} ]] || { echo "school_load: the service did not start" >&2; cat "$WORK/serve.log" >&2; exit 1; }
API="http://127.0.0.1:$PORT/api/game"
# A class of 64 pupils, each signed in once.
{
    echo "login_id,name,grade,class,number"
    for n in $(seq 64); do echo "load-$n,학생$n,3,1,$((n + 2))"; done
} > "$WORK/pupils.csv"
"$BIN" --database "$DB" import-pupils 데모초등학교 "$WORK/pupils.csv" 2>/dev/null | tail -n +2 > "$WORK/passwords.csv"
INFO_FORMS=""
SAVE_FORMS=""
while IFS=, read -r login password; do
    key="$(curl -s -d gameNo=12 -d "loginId=$login" --data-urlencode "loginPw=$password" "$API/login" |
           python3 -c 'import json, sys; print(json.load(sys.stdin)["data"]["uuid"])')"
    user_no="$(curl -s -d gameNo=12 -d "uuid=$key" "$API/userInfo" |
               python3 -c 'import json, sys; print(json.load(sys.stdin)["data"]["userNo"])')"
    INFO_FORMS+="gameNo=12&uuid=$key;"
    SAVE_FORMS+="userNo=$user_no&gameNo=12&uuid=$key;"
done < "$WORK/passwords.csv"
run_wrk userInfo "$CONNECTIONS" "$API/userInfo" "$INFO_FORMS"
run_wrk progSave "$SAVE_CONNECTIONS" "$API/prog/save" "$SAVE_FORMS" 1
PACE_MS="$(python3 -c "print(max(1, round($SAVE_CONNECTIONS * 1000 / $SAVE_RATE)))")"
run_wrk progSavePaced "$SAVE_CONNECTIONS" "$API/prog/save" "$SAVE_FORMS" 1 "$PACE_MS" 1
run_wrk progSaveInStep "$SAVE_CONNECTIONS" "$API/prog/save" "$SAVE_FORMS" 1 "$PACE_MS" 0
kill "${PIDS[-1]}"; wait "${PIDS[-1]}" 2>/dev/null || true

# Password against session check, in one process without HTTP.
"$BUILD/bench/school_bench" --benchmark_format=json > "$WORK/checks.json" 2>/dev/null

# A sync of a small write on this disk, for reading the prog/save latency.
python3 -c "
import os, time
f = os.open('$WORK/sync.test', os.O_WRONLY | os.O_CREAT)
start = time.perf_counter()
for _ in range(100):
    os.write(f, b'x' * 4096)
    os.fsync(f)
print((time.perf_counter() - start) * 10)
" > "$WORK/sync.ms"

python3 - "$WORK" "$SECONDS_EACH" "$CONNECTIONS" "$SAVE_CONNECTIONS" "$BACKEND" <<'PY'
import json, re, sys
work, seconds, connections, save_connections = sys.argv[1:5]
sync_ms = float(open(f"{work}/sync.ms").read())

def wrk(name):
    text = open(f"{work}/{name}.wrk").read()
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)\b", text)
    p99_ms = float(p99.group(1)) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    refused = re.search(r"refused (\d+)", text)
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
    bad = (int(refused.group(1)) if refused else 0) + (int(errors.group(1)) if errors else 0)
    return rate, p99_ms, bad

nginx, info, save, paced = wrk("nginx"), wrk("userInfo"), wrk("progSave"), wrk("progSavePaced")
in_step = wrk("progSaveInStep")
checks = {b["name"].split("/")[0]: b for b in json.load(open(f"{work}/checks.json"))["benchmarks"]}
unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
def seconds_of(name):
    b = checks[name]
    return b["real_time"] * unit[b["time_unit"]]
password, session = seconds_of("BM_PasswordCheck"), seconds_of("BM_SessionCheck")

def verdict(ok):
    return "yes" if ok else "NO"
rows = [
    (f"nginx, 100-byte file ({connections} conn.)", f"{nginx[0]:,.0f}/s", f"{nginx[1]:.2f} ms", "", ""),
    (f"userInfo ({connections} conn.)", f"{info[0]:,.0f}/s", f"{info[1]:.2f} ms", f"{info[0] / nginx[0]:.2f}x nginx >= 0.5x, p99 <= 2 ms",
     verdict(info[0] >= 0.5 * nginx[0] and info[1] <= 2.0 and info[2] == 0)),
    (f"prog/save, durable, flat out ({save_connections} conn.)", f"{save[0]:,.0f}/s", f"{save[1]:.2f} ms", ">= 3,000/s",
     verdict(save[0] >= 3000 and save[2] == 0)),
    (f"prog/save, durable, paced ({save_connections} conn.)", f"{paced[0]:,.0f}/s", f"{paced[1]:.2f} ms",
     ">= 3,000/s, p99 <= 2 ms", verdict(paced[0] >= 3000 and paced[1] <= 2.0 and paced[2] == 0)),
    (f"prog/save, same pace in step (bursts of {save_connections})", f"{in_step[0]:,.0f}/s", f"{in_step[1]:.2f} ms", "", ""),
    ("password check (Argon2id)", f"{1 / password:,.1f}/s", f"{password * 1000:.1f} ms each", "", ""),
    ("session check (userInfo)", f"{1 / session:,.0f}/s", f"{session * 1e6:.1f} us each",
     f"{password / session:,.0f}x cheaper >= 1,000x", verdict(password / session >= 1000)),
]
print(f"school service load on {sys.argv[5]}: {seconds} s each, keep-alive connections, each server pinned to one core;"
      f" one fsync here takes {sync_ms:.1f} ms")
widths = [max(len(r[i]) for r in rows + [("what", "rate", "p99 / cost", "target", "met")]) for i in range(5)]
for row in [("what", "rate", "p99 / cost", "target", "met")] + rows:
    print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)))
for name, figures in (("userInfo", info), ("prog/save", save), ("paced prog/save", paced), ("prog/save in step", in_step)):
    if figures[2]:
        print(f"warning: {figures[2]} {name} answers were not code 1")
PY
