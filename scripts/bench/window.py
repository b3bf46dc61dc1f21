#!/usr/bin/env python3
"""Idle cost of Quilto's desktop in a window (under a virtual X server) and in a terminal (a tmux
pane), measured the same way: the process's CPU time from /proc schedstat (all its threads) and
its context switches over an idle window of time, after it has settled on the desktop.

    scripts/bench/run.sh window QUILTO_BINARY [--idle SECONDS] [--settle SECONDS] [--runs N] [--callgrind]
                      [--together SECONDS]

Beside the program's own figure it gives the CPU of the program together with what shows it:
the X server for the window, the tmux server (one of its own) for the terminal, and, when xterm
is installed, xterm and its X server for the terminal front-end in a terminal emulator, the
way a desktop user would otherwise run it. The window
draws the changed pixels itself and sends them to the server, which scales them into the window;
the terminal sends a few bytes and leaves the drawing to tmux (or to xterm and its X server).


Prints one line per front-end and per run, then the medians. With --together SECONDS it runs
the window and the terminal side by side instead, for that long, and measures both over the
same stretches of IDLE seconds: the host's own ups and downs then fall on both alike, and
the mean difference with its standard error says whether one costs more. Needs Xvfb and tmux. With
--callgrind it also counts the window's instructions over the idle time (under valgrind, after
a longer settling time), for where its idle cost goes."""
import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time


def task_totals(pid):
    cpu_ns = switches = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                cpu_ns += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return cpu_ns, switches


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def idle_figures(pid, settle, idle, shown_by):
    """The program's idle CPU (%), wake-ups/s and RSS (MiB), and the idle CPU (%) of the
    program and the process that shows it (`shown_by`) together."""
    time.sleep(settle)
    c0, s0, t0 = *task_totals(pid), time.monotonic()
    d0 = task_totals(shown_by)[0]
    time.sleep(idle)
    c1, s1, t1 = *task_totals(pid), time.monotonic()
    d1 = task_totals(shown_by)[0]
    dt = t1 - t0
    own = 100.0 * (c1 - c0) / 1e9 / dt
    return own, (s1 - s0) / dt, rss_kib(pid) / 1024, own + 100.0 * (d1 - d0) / 1e9 / dt


def start_xvfb():
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(w,),
                            stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    return proc, ":" + number.decode().strip()


def start_window(command, work):
    """An X server of its own and `command` on it; returns both processes."""
    xvfb, display = start_xvfb()
    # Started without a terminal, the program would keep its files in the user's data folder.
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               QUILTO_DIR=work)
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen(command, cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    return xvfb, proc


def stop_window(xvfb, proc):
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    xvfb.terminate()
    xvfb.wait()


def start_pane(binary, work):
    """The program in an 80x50 pane of a tmux server of its own (so that the server's CPU is
    this pane's alone); returns the tmux command, the program's pid and the server's."""
    tmux = ["tmux", "-L", f"quilto-measure-{os.getpid()}", "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "50", "-c", work, binary],
                   check=True)
    try:
        pid = int(subprocess.check_output(tmux + ["display-message", "-p", "#{pane_pid}"]).decode())
        server = int(subprocess.check_output(tmux + ["display-message", "-p", "#{pid}"]).decode())
    except (subprocess.CalledProcessError, ValueError):
        stop_pane(tmux)
        raise
    return tmux, pid, server


def stop_pane(tmux):
    subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)


def run_window(binary, work, settle, idle):
    xvfb, proc = start_window([binary, "--window"], work)
    try:
        return [("window", idle_figures(proc.pid, settle, idle, xvfb.pid))]
    finally:
        stop_window(xvfb, proc)


def run_terminal(binary, work, settle, idle):
    tmux, pid, server = start_pane(binary, work)
    try:
        return idle_figures(pid, settle, idle, server)
    finally:
        stop_pane(tmux)


def run_together(binary, settle, idle, total):
    """The window and the terminal idle side by side, measured over the same stretches."""
    works = [tempfile.mkdtemp(prefix="quilto-idle-") for _ in range(2)]
    started = time.monotonic()
    xvfb, window = start_window([binary, "--window"], works[0])
    tmux, term, _ = start_pane(binary, works[1])
    try:
        time.sleep(settle)
        rows = {}
        while time.monotonic() - started + idle <= total:
            w0, t0, m0 = task_totals(window.pid)[0], task_totals(term)[0], time.monotonic()
            time.sleep(idle)
            w1, t1, m1 = task_totals(window.pid)[0], task_totals(term)[0], time.monotonic()
            phase = "idle"
            w, t = (100.0 * (b - a) / 1e9 / (m1 - m0) for a, b in ((w0, w1), (t0, t1)))
            rows.setdefault(phase, []).append(w - t)
            print(f"{phase:14s} {m1 - started:6.0f} s: window {w:.4f}%, terminal {t:.4f}%, "
                  f"difference {w - t:+.4f}%", flush=True)
        for phase, diffs in rows.items():
            mean = statistics.fmean(diffs)
            error = statistics.stdev(diffs) / len(diffs) ** 0.5 if len(diffs) > 1 else float("nan")
            print(f"{phase}: window minus terminal {mean:+.4f}% of one core "
                  f"(standard error {error:.4f}, {len(diffs)} stretches of {idle:.0f} s)")
    finally:
        stop_window(xvfb, window)
        stop_pane(tmux)
        for work in works:
            shutil.rmtree(work, ignore_errors=True)


def child_pid(pid, name, wait=10.0):
    """The first child process of `pid` called `name`, waiting for it to appear."""
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/children") as f:
                    for child in f.read().split():
                        with open(f"/proc/{child}/comm") as c:
                            if c.read().strip() == name:
                                return int(child)
            except FileNotFoundError:
                pass
        time.sleep(0.05)
    raise RuntimeError(f"no {name} under process {pid}")


def run_xterm(binary, work, settle, idle):
    # The terminal front-end as a desktop user runs it: in a terminal emulator (xterm) on an X
    # server; "with" counts the program, xterm and the X server together.
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QUILTO_DIR=work)
    env.pop("WAYLAND_DISPLAY", None)
    term = subprocess.Popen(["xterm", "-geometry", "80x50", "-e", binary], cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        pid = child_pid(term.pid, os.path.basename(binary)[:15])
        time.sleep(settle)
        c0, s0, t0 = *task_totals(pid), time.monotonic()
        d0 = task_totals(term.pid)[0] + task_totals(xvfb.pid)[0]
        time.sleep(idle)
        c1, s1, t1 = *task_totals(pid), time.monotonic()
        d1 = task_totals(term.pid)[0] + task_totals(xvfb.pid)[0]
        dt = t1 - t0
        own = 100.0 * (c1 - c0) / 1e9 / dt
        return own, (s1 - s0) / dt, rss_kib(pid) / 1024, own + 100.0 * (d1 - d0) / 1e9 / dt
    finally:
        term.terminate()
        term.wait()
        xvfb.terminate()
        xvfb.wait()


def window_instructions(binary, work, settle, idle):
    """Instructions the window program runs while idle on the desktop, per 10 s (callgrind)."""
    # quilto hands --window over to quilto-window; run that directly so valgrind sees it.
    full = os.path.join(os.path.dirname(binary), "quilto-window")
    program = full if os.access(full, os.X_OK) else binary
    out = os.path.join(work, "callgrind.out")
    xvfb, proc = start_window(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                               program, "--window"], work)
    try:
        time.sleep(settle)
        control = ["callgrind_control"]
        subprocess.run(control + ["-z", str(proc.pid)], check=True, stdout=subprocess.DEVNULL)
        time.sleep(idle)
        subprocess.run(control + ["-d", str(proc.pid)], check=True, stdout=subprocess.DEVNULL)
        dumps = sorted((f for f in os.listdir(work) if f.startswith("callgrind.out.")),
                       key=lambda f: os.path.getmtime(os.path.join(work, f)))
        with open(os.path.join(work, dumps[-1])) as f:
            total = next(int(line.split()[1]) for line in f if line.startswith("totals:"))
        return total * 10 / idle
    finally:
        stop_window(xvfb, proc)


SHOWN_BY = {"window": "the X server",
            "terminal": "the tmux server",
            "xterm": "xterm and the X server"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--idle", type=float, default=10)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--callgrind", action="store_true")
    ap.add_argument("--together", type=float, metavar="SECONDS")
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    if a.together:
        run_together(binary, a.settle, a.idle, a.together)
        return 0
    if a.callgrind:
        work = tempfile.mkdtemp(prefix="quilto-idle-")
        try:
            ir = window_instructions(binary, work, a.settle + 12, max(a.idle, 20))
        finally:
            shutil.rmtree(work, ignore_errors=True)
        print(f"window instructions: {ir / 1e6:.2f} M per 10 s idle", flush=True)
    fronts = [("window", run_window), ("terminal", run_terminal)]
    if shutil.which("xterm"):
        fronts.append(("xterm", run_xterm))
    results = {}
    for run in range(a.runs):
        for name, fn in fronts:
            work = tempfile.mkdtemp(prefix="quilto-idle-")
            try:
                figures = fn(binary, work, a.settle, a.idle)
            finally:
                shutil.rmtree(work, ignore_errors=True)
            if not isinstance(figures, list):
                figures = [(name, figures)]
            for shown, (cpu, wakeups, rss, with_display) in figures:
                results.setdefault(shown, []).append((cpu, wakeups, rss, with_display))
                print(f"run {run + 1} {shown:8s}: idle CPU {cpu:.3f}% of one core, "
                      f"{wakeups:.1f} wake-ups/s, RSS {rss:.1f} MiB; "
                      f"with {SHOWN_BY[name]} {with_display:.3f}%", flush=True)
    for name, rows in results.items():
        print(f"median {name:8s}: idle CPU {statistics.median(r[0] for r in rows):.3f}% of one core, "
              f"{statistics.median(r[1] for r in rows):.1f} wake-ups/s, "
              f"RSS {statistics.median(r[2] for r in rows):.1f} MiB; "
              f"with {SHOWN_BY[name]} {statistics.median(r[3] for r in rows):.3f}%")


if __name__ == "__main__":
    sys.exit(main())
