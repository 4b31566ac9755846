#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
"""Soak test: the real kestrelle and kestrelle-dock on a private X display, shaken at random.

Usage: KESTRELLE_SOAK_DISPLAY=:N soak.py MINUTES BUILD_DIR (scripts/soak.sh starts the display)

Each step does one thing a user, another program or bad luck could do: rewrite the Dock's
preferences and restart it, stop or kill the Dock, revoke or grant accessibility, rewrite
Kestrelle's own lines and styles, hold idle connections to the Dock's socket. After each step,
once the Dock is back, the visible line windows must match what `kestrelle-dock --list` implies
within a few seconds. Ends with one summary line; exits 1 on a crash or a mismatch that does not
recover, 2 when the desktop cannot be set up.
"""

import fcntl
import os
import plistlib
import random
import re
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

APP_ID = "org.kestrelle.Kestrelle"
SEPARATOR = "AXSeparatorDockItem"
SPACER = "AXSpacerDockItem"
RECOVERY_LIMIT = 3.0  # seconds from the Dock being back until the lines must match
DOCK_BACK_LIMIT = 20.0  # the supervisor's longest pause is 5 s; allow a few of them
VERBOSE = bool(os.environ.get("KESTRELLE_SOAK_VERBOSE"))
TOLERANCE = 1.5  # pixels between a line window's centre and its gap's centre


def log(*parts):
    print("soak:", *parts, file=sys.stderr, flush=True)


class Desktop:
    """The Dock's supervisor and kestrelle on the display soak.sh started, in a private home."""

    def __init__(self, build):
        self.build = build
        self.dock_bin = os.path.realpath(os.path.join(build, "kestrelle-dock"))
        self.app_bin = os.path.realpath(os.path.join(build, "kestrelle"))
        self.root = tempfile.mkdtemp(prefix="kestrelle-soak-")
        self.procs = []
        self.app = None
        self.supervisor = None
        self.env = dict(os.environ)
        for var, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_RUNTIME_DIR", "runtime"), ("KESTRELLE_SIM_ROOT", "sim-root"),
                         ("HOME", "home")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, mode=0o700)
            self.env[var] = path
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        self.env.pop("KESTRELLE_FORCE_EDIT", None)
        self.prefs = os.path.join(self.env["XDG_CONFIG_HOME"], "kestrelle", "Preferences")
        self.sim_root = self.env["KESTRELLE_SIM_ROOT"]
        self.socket_path = os.path.join(self.env["XDG_RUNTIME_DIR"], "kestrelle-dock.socket")
        self.pid_path = os.path.join(self.env["XDG_RUNTIME_DIR"], "kestrelle-dock.pid")
        self.display = None

    # --- processes -------------------------------------------------------------------------

    def start_display(self):
        # scripts/soak.sh starts the display and its compositor (scripts/lib/desktop.sh) and ends
        # them after this soak has ended its own programs.
        given = os.environ.get("KESTRELLE_SOAK_DISPLAY", "")
        if not given.startswith(":"):
            return False
        self.display = int(given[1:])
        self.env["DISPLAY"] = given
        return True

    def start_programs(self):
        self.supervisor = subprocess.Popen([self.dock_bin], env=self.env, stdout=subprocess.DEVNULL,
                                           stderr=open(os.path.join(self.root, "dock.log"), "w"))
        self.procs.append(self.supervisor)
        if not wait_for(lambda: self.list_dock(), 15):
            return False
        self.app = subprocess.Popen([self.app_bin], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(self.root, "kestrelle.log"), "w"))
        self.procs.append(self.app)
        return True

    @staticmethod
    def stop(proc):
        if proc.poll() is not None:
            return
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)

    def close(self, keep):
        pid = self.dock_pid()
        if pid:
            os.kill(pid, signal.SIGCONT)
        for proc in reversed(self.procs):
            self.stop(proc)
        if keep:
            log("kept", self.root)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def dock_pid(self):
        """The Dock proper's pid while it provably runs: it holds the lock on its pid file and is
        our kestrelle-dock binary. None otherwise; a stale pid file names nobody we may signal."""
        try:
            fd = os.open(self.pid_path, os.O_RDONLY)
        except OSError:
            return None
        try:
            text = os.read(fd, 32).strip()
            if not text.isdigit() or int(text) <= 1:
                return None
            pid = int(text)
            probe = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
            holder = struct.unpack("hhqqi4x", fcntl.fcntl(fd, fcntl.F_GETLK, probe))
            if holder[0] == fcntl.F_UNLCK or holder[4] != pid:
                return None
        finally:
            os.close(fd)
        try:
            if os.path.realpath(f"/proc/{pid}/exe") != self.dock_bin:
                return None
        except OSError:
            return None
        return pid

    def signal_dock(self, sig):
        pid = self.dock_pid()
        if pid:
            os.kill(pid, sig)
        return pid

    def dock_command(self, *args):
        try:
            out = subprocess.run([self.dock_bin, *args], env=self.env, capture_output=True,
                                 text=True, timeout=10)
        except subprocess.TimeoutExpired:
            return None
        return out.stdout if out.returncode == 0 else None

    def list_dock(self):
        out = self.dock_command("--list")
        if out is None:
            return None
        items = []
        for line in out.splitlines():
            f = line.split("\t")
            if len(f) == 6:
                items.append((f[0], f[1], float(f[2]), float(f[3]), float(f[4]), float(f[5])))
        return items or None

    # --- preference domains ----------------------------------------------------------------

    def domain_path(self, domain):
        return os.path.join(self.prefs, domain + ".plist")

    def read_domain(self, domain):
        try:
            with open(self.domain_path(domain), "rb") as f:
                value = plistlib.load(f)
            return value if isinstance(value, dict) else {}
        except (OSError, plistlib.InvalidFileException, ValueError):
            return {}

    def write_domain(self, domain, value):
        """As another process would: a whole XML file, moved into place at once."""
        path = self.domain_path(domain)
        os.makedirs(self.prefs, exist_ok=True)
        temporary = f"{path}.soak-{os.getpid()}"
        with open(temporary, "wb") as f:
            plistlib.dump(value, f, fmt=plistlib.FMT_XML)
        os.replace(temporary, path)

    def known_apps(self):
        apps = []
        for folder in ("Applications", "System/Applications"):
            base = os.path.join(self.sim_root, folder)
            if os.path.isdir(base):
                apps += ["/" + folder + "/" + name for name in sorted(os.listdir(base))
                         if name.endswith(".app")]
        return apps

    # --- windows and the app's process -----------------------------------------------------

    def x(self, *args):
        try:
            return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                  timeout=10).stdout
        except subprocess.TimeoutExpired:
            return ""

    def visible_lines(self):
        """{item key: [(centre x, centre y)]} of the visible line windows."""
        visible = {int(i) for i in self.x("xdotool", "search", "--onlyvisible", "--name",
                                          "^kestrelle-line ").split()}
        lines = {}
        pattern = re.compile(r'^\s*(0x[0-9a-f]+) "kestrelle-line (.*)": \(.*\)\s+'
                             r'(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)')
        for row in self.x("xwininfo", "-root", "-tree").splitlines():
            m = pattern.match(row)
            if not m or int(m.group(1), 16) not in visible:
                continue
            w, h, x, y = int(m.group(3)), int(m.group(4)), int(m.group(7)), int(m.group(8))
            lines.setdefault(m.group(2), []).append((x + w / 2, y + h / 2))
        return lines

    def app_stats(self):
        """Resident memory (kB), open descriptors and windows of kestrelle."""
        pid = self.app.pid
        rss = 0
        try:
            with open(f"/proc/{pid}/status") as f:
                for row in f:
                    if row.startswith("VmRSS:"):
                        rss = int(row.split()[1])
            fds = len(os.listdir(f"/proc/{pid}/fd"))
        except OSError:
            return None
        windows = len(self.x("xdotool", "search", "--pid", str(pid), "").split())
        return rss, fds, windows


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def expected_lines(items, stored, trusted):
    """{item key: (centre x, centre y)} of the line windows the Dock's items call for: one per
    stored line whose item is followed by a gap, at the later gap when a key has two."""
    if not trusted or len(items) < 2:
        return {}
    horizontal = abs((items[0][3] + items[0][5] / 2) - (items[1][3] + items[1][5] / 2)) < 1
    lines = {}
    for left, right in zip(items, items[1:]):
        key, sub, x, y, w, h = left
        if sub == SEPARATOR or right[1] == SEPARATOR or sub == SPACER or key not in stored:
            continue
        rx, ry, rw, rh = right[2:]
        if horizontal:
            centre = rx + rw / 2 if right[1] == SPACER else (x + w + rx) / 2
            lines[key] = (centre, y + h / 2)
        else:
            centre = ry + rh / 2 if right[1] == SPACER else (y + h + ry) / 2
            lines[key] = (x + w / 2, centre)
    return lines


def mismatch(expected, actual):
    """What differs, or an empty string."""
    problems = []
    for key, (cx, cy) in expected.items():
        shown = actual.get(key, [])
        if len(shown) != 1:
            problems.append(f"{key}: {len(shown)} windows")
        elif abs(shown[0][0] - cx) > TOLERANCE or abs(shown[0][1] - cy) > TOLERANCE:
            problems.append(f"{key}: at {shown[0]}, gap at ({cx:.1f}, {cy:.1f})")
    for key in actual.keys() - expected.keys():
        problems.append(f"{key}: shown without a gap")
    return "; ".join(problems)


class Soak:
    def __init__(self, desktop, rng):
        self.d = desktop
        self.rng = rng
        self.trusted = True
        self.idle = []  # sockets held open to the Dock
        self.recoveries = []
        self.failures = []
        self.crashes = 0
        self.steps = 0

    # --- steps -----------------------------------------------------------------------------

    def tile(self, path):
        name = os.path.basename(path)[:-4]
        return {"GUID": self.rng.randrange(1, 2**31), "tile-type": "file-tile",
                "tile-data": {"file-label": name,
                              "file-data": {"_CFURLString": "file://" + urllib.parse.quote(path)
                                            + "/", "_CFURLStringType": 15}}}

    def change_dock(self):
        dock = self.d.read_domain("com.apple.dock")
        apps = dock.get("persistent-apps")
        apps = list(apps) if isinstance(apps, list) else []
        what = self.rng.choice(["tilesize", "orientation", "add", "remove", "move", "spacer"])
        if what == "tilesize":
            dock["tilesize"] = self.rng.randint(16, 128)
        elif what == "orientation":
            dock["orientation"] = self.rng.choice(["bottom", "bottom", "left", "right"])
        elif what == "add" or (what in ("remove", "move") and len(apps) < 3):
            apps.insert(self.rng.randint(0, len(apps)), self.tile(self.rng.choice(
                self.d.known_apps() or ["/Applications/Mail.app"])))
        elif what == "remove":
            apps.pop(self.rng.randrange(len(apps)))
        elif what == "move":
            tile = apps.pop(self.rng.randrange(len(apps)))
            apps.insert(self.rng.randint(0, len(apps)), tile)
        else:
            apps.insert(self.rng.randint(0, len(apps)),
                        {"tile-type": self.rng.choice(["spacer-tile", "small-spacer-tile"]),
                         "tile-data": {}})
        dock["persistent-apps"] = apps[:40]
        self.d.write_domain("com.apple.dock", dock)
        # The Dock reads its preferences at launch, as `defaults write` then `killall Dock`.
        if self.rng.random() < 0.85:
            return f"dock {what}", self.d.signal_dock(signal.SIGTERM)
        return f"dock {what} (no restart)", None

    def restart_dock(self):
        return "restart", self.d.signal_dock(signal.SIGTERM)

    def stop_dock(self):
        pause = self.rng.uniform(0.1, 3.0)
        if self.d.signal_dock(signal.SIGSTOP):
            time.sleep(pause)
            self.d.signal_dock(signal.SIGCONT)
        return f"stop {pause:.1f}s", None

    def kill_dock(self):
        # Sometimes right after a restart, while the new Dock is still starting.
        if self.rng.random() < 0.5:
            self.d.signal_dock(signal.SIGTERM)
            time.sleep(self.rng.uniform(0.3, 1.5))
        return "kill", self.d.signal_dock(signal.SIGKILL)

    def toggle_trust(self):
        self.trusted = not self.trusted
        self.d.dock_command("--privacy", "grant" if self.trusted else "revoke", APP_ID)
        return ("grant" if self.trusted else "revoke"), None

    def rewrite_lines(self):
        items = self.d.list_dock() or []
        keys = [i[0] for i in items] + ["/Applications/Nowhere.app"]
        own = self.d.read_domain(APP_ID)
        lines = self.rng.sample(keys, self.rng.randint(0, min(len(keys), 6)))
        own["lineAfter"] = lines
        styles = {}
        for key in lines:
            if self.rng.random() < 0.5:
                style = {}
                if self.rng.random() < 0.7:
                    style["color"] = "#%08X" % self.rng.randrange(2**32)
                if self.rng.random() < 0.7:
                    style["thickness"] = round(self.rng.uniform(0.5, 6.0), 2)
                if self.rng.random() < 0.7:
                    style["height"] = round(self.rng.uniform(0.3, 1.0), 2)
                styles[key] = style
        own["lineStyles"] = styles
        self.d.write_domain(APP_ID, own)
        return f"lines {len(lines)}", None

    def idle_clients(self):
        for s in self.idle:
            s.close()
        self.idle = []
        count = self.rng.randint(10, 80)
        for n in range(count):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(self.d.socket_path)
                if n % 2:
                    s.send(b'{"hello":"org.example.Idle"}\n')
            except OSError:
                s.close()
                continue
            self.idle.append(s)
        return f"idle {len(self.idle)}", None

    # --- checking --------------------------------------------------------------------------

    def alive(self):
        ok = self.d.app.poll() is None and self.d.supervisor.poll() is None
        if not ok:
            self.crashes += 1
            log("crash: kestrelle", self.d.app.poll(), "supervisor", self.d.supervisor.poll())
        return ok

    def stored_lines(self):
        value = self.d.read_domain(APP_ID).get("lineAfter")
        return set(v for v in value if isinstance(v, str)) if isinstance(value, list) else set()

    def settle(self, step, gone=None):
        """Seconds from the Dock being back until the lines matched, or None. `gone` is the pid
        of a Dock that the step ended: the one to wait for is its successor."""
        back = wait_for(lambda: self.d.dock_pid() not in (None, gone) and self.d.list_dock(),
                        DOCK_BACK_LIMIT)
        if not back:
            self.failures.append(f"{step}: the Dock did not come back")
            return None
        start = time.monotonic()
        last = ""
        while True:
            items = self.d.list_dock()
            if items is None:
                # The Dock went again (Kestrelle restarts it to make room for a line).
                if not wait_for(lambda: self.d.dock_pid() and self.d.list_dock(), DOCK_BACK_LIMIT):
                    self.failures.append(f"{step}: the Dock did not come back")
                    return None
                start = time.monotonic()
                continue
            last = mismatch(expected_lines(items, self.stored_lines(), self.trusted),
                            self.d.visible_lines())
            if not last:
                return time.monotonic() - start
            if time.monotonic() - start > RECOVERY_LIMIT:
                self.failures.append(f"{step}: {last}")
                return None
            time.sleep(0.05)

    def run(self, minutes):
        actions = [(self.change_dock, 5), (self.restart_dock, 2), (self.stop_dock, 2),
                   (self.kill_dock, 2), (self.toggle_trust, 2), (self.rewrite_lines, 4),
                   (self.idle_clients, 2)]
        weighted = [a for a, w in actions for _ in range(w)]
        first = self.settle("start")
        if first is None:
            return None, None
        start_stats = self.d.app_stats()
        end = time.monotonic() + minutes * 60
        while time.monotonic() < end and not self.failures:
            # Accessibility stays revoked for a step or two, not half of the run.
            action = self.rng.choice(weighted)
            if not self.trusted and self.rng.random() < 0.6:
                action = self.toggle_trust
            step, gone = action()
            self.steps += 1
            recovered = self.settle(f"step {self.steps} ({step})", gone)
            if VERBOSE:
                log(f"step {self.steps}: {step}, lines {sorted(self.d.visible_lines())}, "
                    f"recovered in {recovered if recovered is None else round(recovered, 2)}")
            if not self.alive():
                break
            if recovered is not None:
                self.recoveries.append(recovered)
            time.sleep(self.rng.uniform(0, 1.0))
        for s in self.idle:
            s.close()
        # Trust back, so the last figures are taken with lines on screen as at the start.
        if not self.trusted:
            self.toggle_trust()
            self.settle("end")
        return start_stats, self.d.app_stats() if self.d.app.poll() is None else None


def stopped(*_):
    raise KeyboardInterrupt


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    minutes = float(sys.argv[1])
    # A soak that is stopped still takes its display and programs down with it.
    signal.signal(signal.SIGTERM, stopped)
    seed = int(os.environ.get("KESTRELLE_SOAK_SEED", str(int(time.time()))))
    rng = random.Random(seed)
    desktop = Desktop(sys.argv[2])
    soak = Soak(desktop, rng)
    start_stats = end_stats = None
    interrupted = False
    try:
        if not desktop.start_display():
            log("no X display could be started")
            return 2
        if not desktop.start_programs():
            log("the Dock did not start")
            return 2
        items = desktop.list_dock()
        desktop.dock_command("--privacy", "grant", APP_ID)
        own = desktop.read_domain(APP_ID)
        own["lineAfter"] = rng.sample([i[0] for i in items], min(3, len(items)))
        desktop.write_domain(APP_ID, own)
        start_stats, end_stats = soak.run(minutes)
    except KeyboardInterrupt:
        interrupted = True
    finally:
        failed = soak.crashes > 0 or bool(soak.failures) or start_stats is None
        for failure in soak.failures:
            log("mismatch:", failure)
        desktop.close(keep=failed and not interrupted)
    if interrupted:
        log("interrupted")
        return 130

    def figures(stats):
        return ("%.1f MB, %d fds, %d windows" % (stats[0] / 1024, stats[1], stats[2])
                if stats else "n/a")

    r = soak.recoveries
    print(f"soak: seed {seed}, {soak.steps} steps, {soak.crashes} crashes, "
          f"{len(soak.failures)} mismatches, recovery median "
          f"{statistics.median(r) if r else 0:.2f}s slowest {max(r) if r else 0:.2f}s; "
          f"kestrelle at start {figures(start_stats)}, at end {figures(end_stats)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
