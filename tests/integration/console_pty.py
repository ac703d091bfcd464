#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal of its own, as a user at a terminal does, and
reports what the terminal showed as JSON on standard output.

The one argument is a JSON object:
  argv, cwd, env     the program, its folder, its environment
  steps              a list of [what, text]:
                       ["expect", TEXT]  waits until the terminal has shown TEXT
                       ["type", TEXT]    types TEXT a character at a time
                       ["send", TEXT]    sends TEXT at once, as a terminal sends a key's sequence
                       ["signal", NAME]  sends the signal (TERM, HUP) to the program
  timeout            seconds for each step and for the end

The report: output (all the terminal showed), status (the exit code, or minus the
signal), raw (whether echo and line editing were off once the first step was done),
restored (whether the terminal's modes were those of the start after the end), and
error (the step that failed). Whatever happens, the program does not outlive this script.
"""
import json
import os
import select
import signal
import subprocess
import sys
import termios
import time
import fcntl


def main():
    spec = json.loads(sys.argv[1])
    timeout = spec.get("timeout", 10)
    master, slave = os.openpty()
    start = termios.tcgetattr(slave)

    def controlling_terminal():
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        # A test runner started in the background may hand on an ignored Ctrl+C.
        signal.signal(signal.SIGINT, signal.SIG_DFL)

    child = subprocess.Popen(spec["argv"], cwd=spec["cwd"], env=spec["env"], stdin=slave, stdout=slave,
                             stderr=slave, start_new_session=True, preexec_fn=controlling_terminal)
    # Told to stop (the test gave up): the program goes first.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    output = b""
    report = {"raw": None, "error": None}

    def read(seconds):
        nonlocal output
        ready, _, _ = select.select([master], [], [], seconds)
        if not ready:
            return False
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program ended and closed the terminal
            return False
        output += chunk
        return bool(chunk)

    def shown(text):
        return text.encode() in output

    try:
        for number, (what, text) in enumerate(spec["steps"]):
            if what == "expect":
                deadline = time.monotonic() + timeout
                while not shown(text) and time.monotonic() < deadline:
                    read(0.05)
                if not shown(text):
                    report["error"] = "step %d: %r never shown" % (number, text)
                    break
            elif what == "type":
                for character in text:
                    os.write(master, character.encode())
                    read(0.05)
            elif what == "send":
                os.write(master, text.encode())
                read(0.05)
            elif what == "signal":
                child.send_signal(getattr(signal, "SIG" + text))
            if report["raw"] is None:
                lflag = termios.tcgetattr(slave)[3]
                report["raw"] = not (lflag & (termios.ICANON | termios.ECHO))
        deadline = time.monotonic() + timeout
        while child.poll() is None and time.monotonic() < deadline:
            read(0.05)
        while read(0.05):
            pass
        if child.poll() is None and report["error"] is None:
            report["error"] = "the program did not end"
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
    report["status"] = child.returncode
    report["restored"] = termios.tcgetattr(slave) == start
    report["output"] = output.decode("utf-8", "replace")
    print(json.dumps(report))


main()
