#!/usr/bin/env python3
"""Idle cost of Quilto's desktop in a window (under a virtual X server) and in a terminal (a tmux
pane), measured the same way: the process's CPU time from /proc schedstat (all its threads) and
its context switches over an idle window of time, after it has settled on the desktop.

    measure_window.py QUILTO_BINARY [--idle SECONDS] [--settle SECONDS] [--runs N]

Prints one line per front-end and per run, then the medians. Needs Xvfb and tmux."""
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


def idle_figures(pid, settle, idle):
    time.sleep(settle)
    c0, s0, t0 = *task_totals(pid), time.monotonic()
    time.sleep(idle)
    c1, s1, t1 = *task_totals(pid), time.monotonic()
    dt = t1 - t0
    return 100.0 * (c1 - c0) / 1e9 / dt, (s1 - s0) / dt, rss_kib(pid) / 1024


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


def run_window(binary, work, settle, idle):
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    proc = subprocess.Popen([binary, "--window"], cwd=work, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        return idle_figures(proc.pid, settle, idle)
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        xvfb.terminate()
        xvfb.wait()


def run_terminal(binary, work, settle, idle):
    session = f"quilto-measure-{os.getpid()}"
    subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", "80", "-y", "50", "-c", work,
                    binary], check=True)
    try:
        pid = int(subprocess.check_output(["tmux", "display-message", "-p", "-t", session,
                                           "#{pane_pid}"]).decode())
        return idle_figures(pid, settle, idle)
    finally:
        subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--idle", type=float, default=10)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    results = {"window": [], "terminal": []}
    for run in range(a.runs):
        for name, fn in (("window", run_window), ("terminal", run_terminal)):
            work = tempfile.mkdtemp(prefix="quilto-idle-")
            try:
                cpu, wakeups, rss = fn(binary, work, a.settle, a.idle)
            finally:
                shutil.rmtree(work, ignore_errors=True)
            results[name].append((cpu, wakeups, rss))
            print(f"run {run + 1} {name:8s}: idle CPU {cpu:.3f}% of one core, "
                  f"{wakeups:.1f} wake-ups/s, RSS {rss:.1f} MiB", flush=True)
    for name, rows in results.items():
        print(f"median {name:8s}: idle CPU {statistics.median(r[0] for r in rows):.3f}% of one core, "
              f"{statistics.median(r[1] for r in rows):.1f} wake-ups/s, "
              f"RSS {statistics.median(r[2] for r in rows):.1f} MiB")


if __name__ == "__main__":
    sys.exit(main())
