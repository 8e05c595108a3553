#!/usr/bin/python3
"""The slider widget as a screen reader reads it: a private X server, D-Bus session and
accessibility bus, the widget program (given as the argument) on them, and pyatspi asking
what the bus offers. Exits 0 when every check holds, and prints each one."""
import ctypes
import os
import re
import select
import signal
import subprocess
import sys
import time

failures = []


def check(what, got, expected):
    ok = got == expected
    print("%s: %r%s" % (what, got, "" if ok else ", expected %r" % (expected,)), flush=True)
    if not ok:
        failures.append(what)


def die_with_the_test():
    """Run in each child before it starts: it is ended when the test ends, even when killed."""
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_x():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                               "-screen", "0", "640x480x24"], pass_fds=[write_end],
                              stderr=subprocess.DEVNULL, preexec_fn=die_with_the_test)
    os.close(write_end)
    # The server writes the display number and a newline once it is ready for clients.
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        chunk = os.read(read_end, 16) if ready else b""
        if ready and not chunk:
            break  # the server exited before it was ready
        number += chunk
    display = number.decode().strip() if number.endswith(b"\n") else ""
    os.close(read_end)
    if not display:
        sys.exit("Xvfb reported no display")
    return server, ":" + display


def start_bus(env):
    # Tied to the test's X server, the session ends with it even when the test is killed.
    launch = subprocess.run(["dbus-launch", "--sh-syntax", "--exit-with-x11"], env=env, capture_output=True,
                            text=True, timeout=20)
    if launch.returncode != 0:
        sys.exit("dbus-launch failed: " + launch.stderr)
    out = launch.stdout
    env["DBUS_SESSION_BUS_ADDRESS"] = re.search(r"DBUS_SESSION_BUS_ADDRESS='([^']*)'", out).group(1)
    daemon = int(re.search(r"DBUS_SESSION_BUS_PID=([0-9]+)", out).group(1))
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                preexec_fn=die_with_the_test)
    return daemon, launcher


def application(pyatspi, name, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    sys.exit("no application named %r on the bus" % name)


def find(node, name):
    if node.name == name and node.getRoleName() == "slider":
        return node
    for i in range(node.childCount):
        found = find(node.getChildAtIndex(i), name)
        if found is not None:
            return found
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return sorted(action.getName(i) for i in range(action.nActions))


def states(node):
    return sorted(s.value_nick for s in node.getState().getStates())


def value(node):
    try:
        v = node.queryValue()
    except NotImplementedError:
        return None
    return (v.currentValue, v.minimumValue, v.maximumValue)


class Lines:
    """The program's output, line by line, read straight from the pipe (a buffered reader
    would hide lines it has read ahead from select)."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.rest = b""

    def until(self, last, timeout=10.0):
        seen = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while b"\n" in self.rest:
                line, self.rest = self.rest.split(b"\n", 1)
                seen.append(line.decode())
                if seen[-1] == last:
                    return seen
            ready, _, _ = select.select([self.fd], [], [], 0.2)
            if ready:
                chunk = os.read(self.fd, 4096)
                if not chunk:
                    break
                self.rest += chunk
        return seen


def main(program):
    env = dict(os.environ)
    server, env["DISPLAY"] = start_x()
    daemon, launcher, widgets = -1, None, None
    try:
        daemon, launcher = start_bus(env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        widgets = subprocess.Popen([program], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   preexec_fn=die_with_the_test)
        output = Lines(widgets.stdout)
        check("program starts", output.until("shown"), ["shown"])
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = env["DISPLAY"]
        import pyatspi  # reads the session's address when it is imported

        app = application(pyatspi, "newtrackbar-widget")
        speed, jog, reference = find(app, "Vitesse"), find(app, "Jog"), find(app, "Reference")
        check("Vitesse is a slider on the bus", speed is not None, True)
        check("Jog is a slider on the bus", jog is not None, True)
        check("QSlider is a slider on the bus", reference is not None, True)
        if speed is None or jog is None or reference is None:
            return
        check("Vitesse's parent is the window", (speed.parent.name, speed.parent.parent.name), ("Sliders", app.name))
        check("Vitesse has no objects inside", speed.childCount, 0)
        check("Vitesse's description", speed.description, "Maintenir Haut ou Bas")
        check("Vitesse's value, minimum, maximum", value(speed), (3.0, 0.0, 6.0))
        check("Vitesse's states are a QSlider's", states(speed), states(reference))
        check("Vitesse's actions are a QSlider's", actions(speed), actions(reference))
        speed.queryValue().currentValue = 5.0
        check("setting Vitesse to 5 drags and releases", output.until("up"), ["down", "move 5", "up"])
        check("Vitesse reads back", value(speed), (5.0, 0.0, 6.0))
        names = actions(speed)
        speed.queryAction().doAction(names.index("Increase"))
        check("Increase drags one up and releases", output.until("up"), ["down", "move 6", "up"])
        check("Vitesse reads back", value(speed), (6.0, 0.0, 6.0))
        check("Jog has no objects inside", jog.childCount, 0)
        check("Jog offers no value", value(jog), None)
        check("Jog's actions", actions(jog), ["SetFocus"])
        check("Jog's states are a QSlider's", states(jog), states(reference))
        widgets.stdin.close()
        check("program ends cleanly", widgets.wait(timeout=20), 0)
        widgets = None
    finally:
        if widgets is not None:
            widgets.kill()
        if launcher is not None:
            launcher.terminate()
        if daemon > 0:
            os.kill(daemon, signal.SIGTERM)
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main(sys.argv[1])
    if failures:
        sys.exit("failed: " + ", ".join(failures))
