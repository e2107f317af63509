"""Drives zepprtoptions through the AT-SPI accessibility tree, as a screen
reader user's tools do: controls are found by their accessible names, a
locked setting's controls must be disabled, a new printer directory is
typed on the keyboard, OK is pressed, and the saved file is read back with
zepprtadmin. Runs inside the session that run-under-xvfb makes."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

SKIP = 77


def log(message):
    print(f"drive-options: {message}", flush=True)


def wait_for(what, probe, seconds=60.0):
    """probe() until it gives something, or fail naming what was awaited."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    raise AssertionError(f"{what} did not appear within {seconds:.0f} s")


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            return application
    return None


def find(root, name, roles):
    """The first node below root with that accessible name and one of the roles."""
    return pyatspi.findDescendant(
        root, lambda node: node is not None and node.name == name and node.getRole() in roles)


def states(node):
    return node.getState()


def enabled(node):
    state = states(node)
    return state.contains(pyatspi.STATE_ENABLED) and state.contains(pyatspi.STATE_SENSITIVE)


def type_text(text):
    """Types text on the keyboard (XTest through the registry), a key a character."""
    for character in text:
        pyatspi.Registry.generateKeyboardEvent(ord(character), None, pyatspi.KEY_SYM)
        time.sleep(0.01)


def tool(arguments, directories):
    run = subprocess.run([args.admin, "--settings-dir", directories["user"],
                          "--reference-dir", directories["site"]] + arguments,
                         capture_output=True, text=True, timeout=60, check=False)
    return run


def screenshot(name):
    importer = shutil.which("import")
    if importer is None:
        log(f"no screenshot {name}: ImageMagick's import is missing")
        return
    path = os.path.join(args.screenshots, f"{name}.png")
    subprocess.run([importer, "-window", "root", path], timeout=30, check=False,
                   capture_output=True)
    log(f"screenshot: {path}")


parser = argparse.ArgumentParser()
parser.add_argument("--options", required=True)
parser.add_argument("--admin", required=True)
parser.add_argument("--launcher", required=True)
parser.add_argument("--work", required=True)
parser.add_argument("--screenshots", required=True)
args = parser.parse_args()

directories = {"user": os.path.join(args.work, "user"), "site": os.path.join(args.work, "site")}
os.makedirs(directories["site"], mode=0o755)

# The administrator locks the driver configuration; the user has a new
# printer directory of their own.
for arguments in (["--admin", "set-driver-config", "/srv/zep/Drivers.cfg"],
                  ["--admin", "lock", "driver-config"],
                  ["set-new-directory", "/home/me/old-printers"]):
    run = tool(arguments, directories)
    if run.returncode != 0:
        sys.exit(f"drive-options: zepprtadmin {' '.join(arguments)} failed: {run.stderr}")

started = []


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


try:
    bus = subprocess.Popen([args.launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    started.append(bus)
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                       QT_QPA_PLATFORM="xcb")
    for name in ("ZEPUserSettingPath", "ZEPReferenceSettingPath",
                 "ZEPSettingAdministrationMode", "ZEPPrintersPath"):
        environment.pop(name, None)
    page = subprocess.Popen([args.options, "--settings-dir", directories["user"],
                             "--reference-dir", directories["site"]], env=environment)
    started.append(page)

    try:
        application = wait_for("zepprtoptions in the accessibility tree",
                               lambda: find_application("zepprtoptions"))
    except AssertionError as error:
        if page.poll() is not None:
            sys.exit(f"drive-options: zepprtoptions ended with status {page.returncode}")
        log(f"{error}: this machine's accessibility bus does not serve Qt")
        sys.exit(SKIP)
    log("found zepprtoptions in the accessibility tree")

    text_roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
    new_directory = wait_for("the field 'New printer directory'",
                             lambda: find(application, "New printer directory", text_roles))
    driver = find(application, "Driver configuration path", text_roles)
    driver_browse = find(application, "Browse for the driver configuration file",
                         (pyatspi.ROLE_PUSH_BUTTON,))
    driver_reset = find(application, "Reset Driver configuration path",
                        (pyatspi.ROLE_PUSH_BUTTON,))
    ok = find(application, "OK", (pyatspi.ROLE_PUSH_BUTTON,))
    for name, node in (("Driver configuration path", driver),
                       ("Browse for the driver configuration file", driver_browse),
                       ("Reset Driver configuration path", driver_reset), ("OK", ok)):
        assert node is not None, f"no control named '{name}' in the accessibility tree"

    # The locked setting takes no input; the unlocked one beside it does.
    for name, node in (("Driver configuration path", driver),
                       ("Browse for the driver configuration file", driver_browse),
                       ("Reset Driver configuration path", driver_reset)):
        assert not enabled(node), f"'{name}' is enabled although an administrator locks it"
    assert enabled(new_directory), "'New printer directory' is disabled"
    assert "Drivers.cfg" in driver.queryText().getText(0, -1)
    lock_reason = pyatspi.findDescendant(
        application, lambda node: node is not None and
        node.name == "Why Driver configuration path is locked")
    assert lock_reason is not None, "the lock's reason is not in the accessibility tree"
    reason = lock_reason.description or lock_reason.queryText().getText(0, -1)
    assert "only the administrator of that directory can change it" in reason, reason
    log("the locked setting's controls are disabled, with the reason")

    # Type a new printer directory: focus the field, empty it, type. The
    # window takes the keyboard when it opens (no window manager hands it
    # over here); the accessibility interface moves the focus.
    assert new_directory.queryComponent().grabFocus(), "the field takes no focus"
    wait_for("the focus in 'New printer directory'",
             lambda: states(new_directory).contains(pyatspi.STATE_FOCUSED), 30)
    # End, then BackSpace over what the field holds, as keys (keysyms).
    END, BACKSPACE = 0xff57, 0xff08
    held = new_directory.queryText().getText(0, -1)
    pyatspi.Registry.generateKeyboardEvent(END, None, pyatspi.KEY_SYM)
    for _ in held:
        pyatspi.Registry.generateKeyboardEvent(BACKSPACE, None, pyatspi.KEY_SYM)
    wait_for("the field emptied", lambda: new_directory.queryText().getText(0, -1) == "", 30)
    typed = "/home/me/typed-printers"
    type_text(typed)
    wait_for("the typed text in the field",
             lambda: new_directory.queryText().getText(0, -1) == typed, 30)
    screenshot("xvfb-typed")
    log("typed the new printer directory")

    ok.queryAction().doAction(0)
    try:
        status = page.wait(timeout=20)
    except subprocess.TimeoutExpired:
        sys.exit("drive-options: the window did not close after OK")
    assert status == 0, f"zepprtoptions ended with status {status}"

    saved = tool(["get", "new-directory"], directories)
    assert saved.returncode == 0, saved.stderr
    assert saved.stdout == typed + "\n", f"the file holds {saved.stdout!r}, not {typed!r}"
    info = tool(["info", "driver-config"], directories).stdout
    assert "locked: yes, by administration level 0" in info, info
    log("OK saved it: zepprtadmin get new-directory prints " + saved.stdout.strip())
    print("1 passed, 0 failed")
except AssertionError as error:
    sys.exit(f"drive-options: {error}")
finally:
    stop_all()
