#!/usr/bin/env python3
"""Soak runs of one whole timed examination against the reference service.

  crash   the client is killed with SIGKILL at random moments (a random delay, right after it starts an
          answer's disk write, right after the service received a sync, during sign-in), restarted, and
          resumes from its outbox; N kills over one examination, then it finishes the examination.
  faults  the service drops, fails, stalls and slows requests and issues access tokens of a few seconds
          (switched on through its control endpoint), then the faults go off and the examination ends.
  readonly the client's data folder (outbox and all) turns read-only for a few seconds at a time while
          the candidate goes on answering, then writable again; then the examination ends.

With --tz-per-start (crash soak) every start of the client runs in another time zone, from 14 hours ahead
of UTC to 12 hours behind, so the local clock reading jumps back and forth between runs.

At the end the service's stored answers and the final score are checked against every answer the client
reported saved (the last answer to a question wins). Prints the figures; exit status 1 when a check fails.

  python3 scripts/soak.py crash --kills 100        (build first: scripts/build.sh)
  python3 scripts/soak.py crash --kills 100 --tz-per-start
  python3 scripts/soak.py faults --seconds 120
  python3 scripts/soak.py readonly --seconds 60
"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICE_LINE = re.compile(r"^\[RefService\] (GET|POST|OTHER) (\S+): (served|dropped|failed|stalled)$")


class Service:
    """The reference service on a free loopback port with a fresh data folder; every request is logged."""

    def __init__(self, program, data):
        self.data = data
        self.proc = subprocess.Popen([program, "--port", "0", "--data", data, "--verbose"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.base = self.proc.stdout.readline().strip()
        if not self.base.startswith("http"):
            raise SystemExit("the reference service did not start")
        self.lock = threading.Lock()
        self.requests = 0
        self.fates = {"dropped": 0, "failed": 0, "stalled": 0}
        self.slowed = 0
        self.refreshes = 0
        self.latency = 0
        self.on_request = None  # called with the path of every request the service receives
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            m = SERVICE_LINE.match(line.strip())
            if not m:
                continue
            path, fate = m.group(2), m.group(3)
            with self.lock:
                self.requests += 1
                if fate in self.fates:
                    self.fates[fate] += 1
                if self.latency > 0 and fate != "dropped":
                    self.slowed += 1
                if path == "/app/v1/auth/refresh":
                    self.refreshes += 1
                hook = self.on_request
            if hook:
                hook(path)

    def control(self, switches):
        request = urllib.request.Request(self.base + "/_control/faults", data=json.dumps(switches).encode(),
                                         headers={"Content-Type": "application/json"}, method="POST")
        with urllib.request.urlopen(request, timeout=10) as reply:
            answer = json.loads(reply.read())
        if not answer.get("success"):
            raise SystemExit("the control endpoint refused %s: %s" % (switches, answer))
        with self.lock:
            self.latency = switches.get("latency_ms", self.latency)

    def state(self):
        """The stored state: the snapshot (state.json) with the journal of changes (state.log) laid over it."""
        with open(os.path.join(self.data, "state.json")) as f:
            state = json.load(f)
        try:
            with open(os.path.join(self.data, "state.log")) as f:
                lines = f.read().split("\n")
        except OSError:
            lines = []
        lists = {"candidate": "candidates", "marketer": "marketers", "session": "sessions"}
        maps = {"token": "tokens", "guest_key": "guest_keys"}
        for line in lines:
            try:
                change = json.loads(line)
            except ValueError:
                continue  # the empty end, or a torn last line
            kind, key, value = change.get("kind"), change.get("key"), change.get("value")
            put = change.get("op") == "put"
            if kind in lists:
                items = state.setdefault(lists[kind], [])
                at = next((i for i, item in enumerate(items) if str(item.get("id")) == key), None)
                if at is not None and put:
                    items[at] = value
                elif at is not None:
                    del items[at]
                elif put:
                    items.append(value)
            elif kind in maps:
                if put:
                    state.setdefault(maps[kind], {})[key] = value
                else:
                    state.setdefault(maps[kind], {}).pop(key, None)
            elif kind == "counters" and put:
                state.update(value)
        return state

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Ledger:
    """What the client said, across all its runs."""

    def __init__(self):
        self.lock = threading.Condition()
        self.saved = {}       # question -> letter of the last answer reported saved
        self.written = {}     # question -> letter of the last answer given (its write started)
        self.saved_at = []    # (time, question, letter) of every saved report
        self.after = {}       # question -> letters whose write started after its last saved report
        self.acked = {}       # (question, letter) -> times the answer left the outbox
        self.reports = 0
        self.session = None
        self.results = None
        self.writes = 0
        self.unsaved = 0
        self.logouts = 0
        self.http = 0
        self.http_failed = 0
        self.longest_request_ms = 0
        self.errors = []

    def take(self, line):
        parts = line.split(" ", 3)
        now = time.monotonic()
        with self.lock:
            kind = parts[0]
            if kind == "ready":
                self.session = parts[1]
            elif kind == "write":
                self.writes += 1
                self.after.setdefault(int(parts[1]), []).append(parts[2])
                self.written[int(parts[1])] = parts[2]
            elif kind == "saved":
                q, letter = int(parts[1]), parts[2]
                self.saved[q] = letter
                self.after[q] = []
                self.saved_at.append((now, q, letter))
                self.reports += 1
            elif kind == "logout":
                self.logouts += 1
            elif kind == "unsaved":
                self.unsaved += 1
            elif kind == "acked":
                self.acked.setdefault((int(parts[1]), parts[2]), []).append(now)
            elif kind == "http":
                self.http += 1
                ms = int(parts[3].split()[-1]) if len(parts) > 3 else 0
                self.http_failed += "failed" in parts[3]
                self.longest_request_ms = max(self.longest_request_ms, ms)
            elif kind == "results":
                self.results = json.loads(parts[1] + (" " + parts[2] if len(parts) > 2 else "")
                                          + (" " + parts[3] if len(parts) > 3 else ""))
            elif kind == "error":
                self.errors.append(line)
            self.lock.notify_all()

    def longest_wait(self):
        """Longest time from an answer's saved report until it left the outbox (acknowledged), or until a
        newer answer to the question was saved (the older one then no longer waits for the service)."""
        longest, never = 0.0, 0
        for i, (t, q, letter) in enumerate(self.saved_at):
            newer = next((u for u, q2, _ in self.saved_at[i + 1:] if q2 == q), None)
            acks = [a for a in self.acked.get((q, letter), []) if a >= t and (newer is None or a <= newer)]
            ends = acks[:1] + ([newer] if newer is not None else [])
            if ends:
                longest = max(longest, min(ends) - t)
            else:
                never += 1
        return longest, never


class Client:
    def __init__(self, program, base, data, ledger, extra, zone=None):
        args = [program, "--api-base", base, "--data", data] + extra
        self.log = open(os.path.join(data + "-stderr.log"), "a")
        env = dict(os.environ)
        if zone:
            env["TZ"] = zone
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, text=True, env=env)
        self.ledger = ledger
        self.writes = 0
        self.on_write = None
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            line = line.strip()
            if not line:
                continue
            self.ledger.take(line)
            if line.startswith("write "):
                self.writes += 1
                hook = self.on_write
                if hook:
                    hook(self.writes)

    def kill(self):
        try:
            os.kill(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        self.reader.join(timeout=5)

    def wait(self, timeout):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            return None
        self.reader.join(timeout=5)
        if code != 0:
            self.ledger.errors.append("exit status %s" % code)
        return code


def scored(bank, session, letters):
    """The service's scoring rule: per subject, correct / scored questions x 100 (keys withdrawn: not scored)."""
    correct_of = {q["id"]: q.get("correct_answer") or "" for q in bank["questions"]}
    per = {}
    for subject in session["order"]:
        correct = incorrect = unanswered = total = 0
        for qid in session["packs"].get(subject, []):
            key = correct_of.get(qid, "")
            if not key:
                continue
            total += 1
            letter = letters.get(qid)
            if letter is None:
                unanswered += 1
            elif letter == key:
                correct += 1
            else:
                incorrect += 1
        score = round(correct * 100.0 / total, 2) if total else 0.0
        per[subject] = (correct, incorrect, unanswered, total, score)
    return per


def check(args, service, ledger, figures, answers_given=None):
    """Compares the service's stored session and the client's results with what the client reported."""
    failures = []
    if not ledger.results:
        failures.append("the examination was not finished")
    state = service.state()
    session = next((s for s in state.get("sessions", []) if s.get("id") == ledger.session), None)
    if session is None:
        raise SystemExit("the session %s is not in the service's data" % ledger.session)
    stored = {int(q): a["letter"] for q, a in session.get("answers", {}).items()}
    lost = []
    for q, letter in ledger.saved.items():
        if stored.get(q) != letter and stored.get(q) not in ledger.after.get(q, []):
            lost.append((q, letter, stored.get(q)))
    unknown = [q for q in stored if q not in ledger.saved and stored[q] not in ledger.after.get(q, [])]
    if answers_given is not None:
        # Every answer given was saved (no crash): the service holds exactly the last answer to each question.
        if stored != answers_given:
            failures.append("stored answers differ from the answers given: %d stored, %d given"
                            % (len(stored), len(answers_given)))
    if not session.get("completed"):
        failures.append("the service did not close the session")
    with open(args.bank) as f:
        bank = json.load(f)
    expected = scored(bank, session, answers_given if answers_given is not None else stored)
    if ledger.results:
        got = {s["subject"]: (s["correct"], s["incorrect"], s["unanswered"], s["total"], round(s["score"], 2))
               for s in ledger.results["per_subject"]}
        if got != expected:
            failures.append("final results %s differ from the answers' results %s" % (got, expected))
    outbox_left = client_outbox(args.work, ledger.session)
    if outbox_left:
        failures.append("%d records of the finished session are still in the outbox" % outbox_left)
    if lost:
        failures.append("answers reported saved but not stored: %s" % lost[:10])
    if unknown:
        failures.append("stored answers the client never gave: %s" % unknown[:10])
    longest, never = ledger.longest_wait()
    figures.update({
        "answers reported saved": ledger.reports,
        "questions answered": len(ledger.saved),
        "answers lost": len(lost),
        "answers stored that were never given": len(unknown),
        "requests sent (received by the service)": service.requests,
        "requests finished at the client": ledger.http,
        "requests failed at the client (transport, time-out)": ledger.http_failed,
        "longest request at the client (ms)": ledger.longest_request_ms,
        "longest time a saved answer stayed unacknowledged (s)": round(longest, 2),
        "saved answers whose acknowledgement was not seen": never,
        "forced logouts": ledger.logouts,
        "final score": ledger.results and round(sum(s["score"] for s in ledger.results["per_subject"]), 2),
    })
    return failures


def client_outbox(work, session):
    path = os.path.join(work, "client", "preferences.json")
    try:
        with open(path) as f:
            values = json.load(f)
        outbox = json.loads(values.get("practice_outbox_v1") or "{}")
    except (OSError, ValueError):
        return 0
    return sum(1 for k in outbox if k.startswith(session + "|"))


# Time zones far apart (POSIX names, no time zone data needed): 14 hours ahead of UTC to 12 behind.
ZONES = ["<+14>-14", "<-12>12", "<+09>-9", "<-05>5", "<+01>-1", "UTC0", "<+0530>-5:30", "<-0930>9:30"]


def crash_soak(args, service, ledger, figures):
    rng = random.Random(args.seed)
    kinds = {"delay": 0, "write": 0, "sync": 0, "startup": 0}
    client_args = ["--pace-ms", str(args.pace_ms)]
    zones_used = set()

    def zone():
        if not args.tz_per_start:
            return None
        z = rng.choice(ZONES)
        zones_used.add(z)
        return z

    for k in range(args.kills):
        trigger = rng.choice(["delay", "delay", "write", "write", "sync", "startup"])
        fire = threading.Event()
        extra = client_args + (["--start"] if ledger.session is None else []) + ["--seed", str(rng.randrange(1 << 30))]
        client = Client(args.client, service.base, os.path.join(args.work, "client"), ledger, extra, zone())
        if trigger == "write":
            nth = rng.randint(1, 6)
            client.on_write = lambda n, nth=nth: n >= nth and fire.set()
        elif trigger == "sync":
            service.on_request = lambda path: ledger.session and path == "/app/v1/practice/sync" and fire.set()
        limit = {"delay": rng.uniform(0.3, 3.0), "startup": rng.uniform(0.0, 0.4)}.get(trigger, 10.0)
        fired = fire.wait(limit)
        if trigger in ("write", "sync") and fired:
            time.sleep(rng.uniform(0, 0.004))  # a few milliseconds into the write or the reply
        client.kill()
        service.on_request = None
        kinds[trigger if fired or trigger in ("delay", "startup") else "delay"] += 1
    figures["kills survived"] = args.kills
    figures["kills by moment"] = kinds
    client = Client(args.client, service.base, os.path.join(args.work, "client"), ledger,
                    client_args + (["--start"] if ledger.session is None else []) + ["--submit-after", "5"], zone())
    if args.tz_per_start:
        figures["time zones used (one per start)"] = len(zones_used)
    if client.wait(120) != 0:
        return ["the last run did not finish the examination (errors: %s)" % ledger.errors[-3:]]
    return check(args, service, ledger, figures)


def fault_soak(args, service, ledger, figures):
    finish = os.path.join(args.work, "finish")
    receive_ms = 3000
    service.control({"latency_ms": 120, "drop_fraction": 0.08, "error_fraction": 0.08, "stall_fraction": 0.04,
                     "stall_ms": receive_ms + 1500, "token_lifetime_seconds": 3, "seed": args.seed % 100000})
    client = Client(args.client, service.base, os.path.join(args.work, "client"), ledger,
                    ["--start", "--pace-ms", str(args.pace_ms), "--finish-file", finish,
                     "--connect-timeout-ms", str(receive_ms), "--receive-timeout-ms", str(receive_ms)])
    time.sleep(args.seconds)
    service.control({"latency_ms": 0, "drop_fraction": 0, "error_fraction": 0, "stall_fraction": 0,
                     "token_lifetime_seconds": 3600})
    time.sleep(min(10, max(3, args.seconds / 5)))
    open(finish, "w").close()
    if client.wait(120) != 0:
        return ["the client did not finish the examination (errors: %s)" % ledger.errors[-3:]]
    figures["faults injected"] = dict(service.fates, slowed=service.slowed)
    figures["token refreshes"] = service.refreshes
    failures = []
    # Every request ends: a time-out of the client (connect or receive) bounds it, with a little slack.
    if ledger.longest_request_ms > 2 * receive_ms + 1000:
        failures.append("a request ran %d ms, beyond the client's time-outs" % ledger.longest_request_ms)
    if ledger.logouts:
        failures.append("%d forced logouts: a passing fault ended the sign-in" % ledger.logouts)
    # Without crashes every answer given was saved: the last letter per question is the answer given.
    given = dict(ledger.saved)
    return failures + check(args, service, ledger, figures, answers_given=given)


def set_read_only(folder, on):
    """Makes the folder read-only or writable again: for root (whom modes do not stop) by a read-only bind
    mount over it, else by its mode."""
    if os.geteuid() == 0:
        if on:
            subprocess.run(["mount", "--bind", folder, folder], check=True)
            # A mount cannot turn read-only while a file on it is open for writing (the client's write of
            # the moment): tried again until that write is over.
            for _ in range(200):
                if subprocess.run(["mount", "-o", "remount,ro,bind", folder], stderr=subprocess.DEVNULL).returncode == 0:
                    return
                time.sleep(0.01)
            subprocess.run(["umount", folder], check=True)
            raise SystemExit("the data folder could not be made read-only")
        else:
            subprocess.run(["umount", folder], check=True)
    else:
        os.chmod(folder, 0o555 if on else 0o755)


def readonly_soak(args, service, ledger, figures):
    rng = random.Random(args.seed)
    folder = os.path.join(args.work, "client")
    os.makedirs(folder, exist_ok=True)
    finish = os.path.join(args.work, "finish")
    client = Client(args.client, service.base, folder, ledger,
                    ["--start", "--pace-ms", str(args.pace_ms), "--finish-file", finish])
    windows, read_only_seconds, read_only = 0, 0.0, False
    end = time.monotonic() + args.seconds
    try:
        time.sleep(2)
        while time.monotonic() < end:
            span = rng.uniform(1.5, 4.0)
            set_read_only(folder, True)
            read_only = True
            windows += 1
            time.sleep(span)
            read_only_seconds += span
            set_read_only(folder, False)
            read_only = False
            time.sleep(rng.uniform(2.0, 5.0))
    finally:
        if read_only:
            set_read_only(folder, False)
    time.sleep(3)
    open(finish, "w").close()
    if client.wait(120) != 0:
        return ["the client did not finish the examination (errors: %s)" % ledger.errors[-3:]]
    figures["read-only windows"] = windows
    figures["seconds read-only"] = round(read_only_seconds, 1)
    figures["answers not saved when given (reported unsaved)"] = ledger.unsaved
    # Nothing was killed: every answer given, saved or not, must reach the service (the last per question).
    return check(args, service, ledger, figures, answers_given=dict(ledger.written))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["crash", "faults", "readonly"])
    parser.add_argument("--kills", type=int, default=100, help="crash soak: number of kills (default 100)")
    parser.add_argument("--seconds", type=float, default=120, help="fault soak: seconds with faults on")
    parser.add_argument("--pace-ms", type=int, default=150, help="pause between answers")
    parser.add_argument("--tz-per-start", action="store_true", help="crash soak: another time zone for every start")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--client", default=os.path.join(ROOT, "build/bench/soak/tuvek_soak_client"))
    parser.add_argument("--service", default=os.path.join(ROOT, "build/refservice/tuvek_refservice"))
    parser.add_argument("--bank", default=os.path.join(ROOT, "refservice/bank/bank.json"))
    parser.add_argument("--keep", action="store_true", help="keep the data folders")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    args.work = tempfile.mkdtemp(prefix="tuvek-soak-")
    print("== %s soak, seed %d, data in %s" % (args.mode, args.seed, args.work), flush=True)
    service = Service(args.service, os.path.join(args.work, "service"))
    ledger = Ledger()
    figures = {}
    started = time.monotonic()
    try:
        soak = {"crash": crash_soak, "faults": fault_soak, "readonly": readonly_soak}[args.mode]
        failures = soak(args, service, ledger, figures)
    finally:
        service.stop()
    figures["duration (s)"] = round(time.monotonic() - started, 1)
    for name, value in figures.items():
        print("%-52s %s" % (name, value))
    for f in failures:
        print("FAILED: " + f)
    if not failures and not args.keep:
        shutil.rmtree(args.work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
