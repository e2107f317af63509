"""Drives zepprtoptions through the AT-SPI accessibility tree, as a screen
reader user's tools do: controls are found by their accessible names, a
locked setting's controls must be disabled, a new printer directory is
typed on the keyboard, OK is pressed, and the saved file is read back with
zepprtadmin. Runs inside the session that run-under-xvfb makes.

Every wait is for a condition, bounded: a loaded machine is slow to start
the program, to build its accessibility tree and to deliver keys, and each
of those is awaited as what it is. When something is not as expected, the
screen, the program's accessibility tree and its output are kept in the
work directory (run-under-xvfb keeps them for the failed run)."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

SKIP = 77
WAIT = 60.0  # the longest any one thing is awaited, in seconds


def log(message):
    print(f"drive-options: {message}", flush=True)


class Failure(Exception):
    """What the run found wrong, in words."""


def wait_for(what, probe, seconds=WAIT):
    """probe() until it gives something, or fail naming what was awaited.
    A probe that raises (a node that went away while the tree is being
    built) is tried again."""
    deadline = time.monotonic() + seconds
    last_error = None
    while True:
        try:
            found = probe()
            if found:
                return found
        except Exception as error:  # pylint: disable=broad-except
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise Failure(f"{what} did not happen within {seconds:.0f} s{detail}")
        time.sleep(0.05)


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


def find_control(root, name, roles):
    return wait_for(f"the control '{name}' in the accessibility tree",
                    lambda: find(root, name, roles))


def states(node):
    return node.getState()


def enabled(node):
    state = states(node)
    return state.contains(pyatspi.STATE_ENABLED) and state.contains(pyatspi.STATE_SENSITIVE)


def text_of(node):
    return node.queryText().getText(0, -1)


def press_key(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def tool(arguments):
    return subprocess.run([args.admin, "--settings-dir", directories["user"],
                           "--reference-dir", directories["site"]] + arguments,
                          capture_output=True, text=True, timeout=WAIT, check=False)


def picture(path):
    """The whole screen as a PNG (ImageMagick's import); False when it cannot."""
    importer = shutil.which("import")
    if importer is None:
        log(f"no picture {path}: ImageMagick's import is missing")
        return False
    taken = subprocess.run([importer, "-window", "root", path], timeout=WAIT, check=False,
                           capture_output=True, text=True)
    if taken.returncode != 0:
        log(f"no picture {path}: {taken.stderr.strip()}")
        return False
    return True


def screenshot(name):
    path = os.path.join(args.screenshots, f"{name}.png")
    if picture(path):
        log(f"screenshot: {path}")


def dump_tree(root, path, limit=2000):
    """Role, name, states and text of every node below root (at most `limit`)."""
    lines = []

    def visit(node, depth):
        if node is None or len(lines) >= limit:
            return
        try:
            state_names = sorted(str(each).replace("STATE_", "").lower()
                                 for each in node.getState().getStates())
            line = f"{'  ' * depth}{node.getRoleName()} '{node.name}' [{', '.join(state_names)}]"
            try:
                line += f" text={text_of(node)!r}"
            except Exception:  # pylint: disable=broad-except
                pass
            lines.append(line)
            for index in range(node.childCount):
                visit(node.getChildAtIndex(index), depth + 1)
        except Exception as error:  # pylint: disable=broad-except
            lines.append(f"{'  ' * depth}<node unreadable: {error}>")

    visit(root, 0)
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def keep_evidence(application):
    """What a person would look at to see what went wrong."""
    picture(os.path.join(args.work, "failure-screen.png"))
    if application is not None:
        try:
            dump_tree(application, os.path.join(args.work, "accessibility-tree.txt"))
        except Exception as error:  # pylint: disable=broad-except
            log(f"the accessibility tree could not be read: {error}")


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
    run = tool(arguments)
    if run.returncode != 0:
        sys.exit(f"drive-options: zepprtadmin {' '.join(arguments)} failed: {run.stderr}")

started = []


def start(command, log_name, environment=None):
    with open(os.path.join(args.work, log_name), "wb") as output:
        process = subprocess.Popen(command, stdout=output, stderr=subprocess.STDOUT,
                                   env=environment)
    started.append(process)
    return process


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def program_output():
    path = os.path.join(args.work, "zepprtoptions.log")
    with open(path, encoding="utf-8", errors="replace") as output:
        return output.read().strip()


application = None
page = None
try:
    start([args.launcher, "--launch-immediately"], "at-spi-bus.log")
    try:
        wait_for("the accessibility registry", lambda: pyatspi.Registry.getDesktop(0) is not None)
    except Failure as error:
        log(f"{error}: this machine's session gives no accessibility bus")
        sys.exit(SKIP)

    # A window manager, as on a person's desktop: it frames the window with
    # its title and hands it the keyboard.
    window_manager = shutil.which("openbox")
    if window_manager is None:
        log("no window manager (Debian's openbox): the window shows without its frame")
    else:
        start([window_manager, "--sm-disable"], "openbox.log")
        wait_for("the window manager running",
                 lambda: b"window id" in subprocess.run(
                     ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                     timeout=WAIT, check=False).stdout)

    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                       QT_QPA_PLATFORM="xcb")
    for name in ("ZEPUserSettingPath", "ZEPReferenceSettingPath",
                 "ZEPSettingAdministrationMode", "ZEPPrintersPath"):
        environment.pop(name, None)
    page = start([args.options, "--settings-dir", directories["user"],
                  "--reference-dir", directories["site"]], "zepprtoptions.log", environment)

    def page_running():
        if page.poll() is not None:
            raise Failure(f"zepprtoptions ended with status {page.returncode} before it was "
                          f"driven; its output:\n{program_output()}")
        return find_application("zepprtoptions")

    application = wait_for("zepprtoptions in the accessibility tree", page_running)
    log("found zepprtoptions in the accessibility tree")

    text_roles = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)
    new_directory = find_control(application, "New printer directory", text_roles)
    driver = find_control(application, "Driver configuration path", text_roles)
    driver_browse = find_control(application, "Browse for the driver configuration file",
                                 (pyatspi.ROLE_PUSH_BUTTON,))
    driver_reset = find_control(application, "Reset Driver configuration path",
                                (pyatspi.ROLE_PUSH_BUTTON,))
    ok = find_control(application, "OK", (pyatspi.ROLE_PUSH_BUTTON,))
    # The window is on the screen, with its title, before anything is typed.
    frame = wait_for("the window 'Printer options' showing",
                     lambda: pyatspi.findDescendant(
                         application, lambda node: node is not None and
                         node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME,
                                            pyatspi.ROLE_WINDOW) and
                         node.name.startswith("Printer options") and
                         states(node).contains(pyatspi.STATE_SHOWING)))
    log(f"the window is showing: '{frame.name}'")
    screenshot("xvfb-opened")

    # The locked setting takes no input; the unlocked one beside it does.
    for name, node in (("Driver configuration path", driver),
                       ("Browse for the driver configuration file", driver_browse),
                       ("Reset Driver configuration path", driver_reset)):
        if enabled(node):
            raise Failure(f"'{name}' is enabled although an administrator locks it")
    if not enabled(new_directory):
        raise Failure("'New printer directory' is disabled")
    if "Drivers.cfg" not in text_of(driver):
        raise Failure(f"'Driver configuration path' holds {text_of(driver)!r}")
    lock_reason = find_control(application, "Why Driver configuration path is locked",
                               (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC))
    reason = lock_reason.description or text_of(lock_reason)
    if "only the administrator of that directory can change it" not in reason:
        raise Failure(f"the lock's reason reads {reason!r}")
    log("the locked setting's controls are disabled, with the reason")

    # Type a new printer directory: focus the field, empty it, type. The
    # window takes the keyboard when it opens (no window manager hands it
    # over here); the accessibility interface moves the focus. Each key is
    # pressed once what the previous one did shows in the field, so that a
    # slow machine never loses or reorders them.
    wait_for("the focus in 'New printer directory'",
             lambda: states(new_directory).contains(pyatspi.STATE_FOCUSED) or
             (new_directory.queryComponent().grabFocus() and False))
    END, BACKSPACE = 0xff57, 0xff08
    press_key(END)
    while text_of(new_directory):
        held = text_of(new_directory)
        press_key(BACKSPACE)
        wait_for(f"a BackSpace in 'New printer directory' (it holds {held!r})",
                 lambda held=held: text_of(new_directory) != held)
    typed = "/home/me/typed-printers"
    for count in range(1, len(typed) + 1):
        press_key(ord(typed[count - 1]))
        wait_for(f"{typed[:count]!r} in 'New printer directory'",
                 lambda count=count: text_of(new_directory) == typed[:count])
    screenshot("xvfb-typed")
    log("typed the new printer directory")

    ok.queryAction().doAction(0)
    try:
        status = page.wait(timeout=WAIT)
    except subprocess.TimeoutExpired as expired:
        raise Failure(f"the window did not close within {WAIT:.0f} s of OK") from expired
    if status != 0:
        raise Failure(f"zepprtoptions ended with status {status}; its output:\n{program_output()}")

    saved = tool(["get", "new-directory"])
    if saved.returncode != 0 or saved.stdout != typed + "\n":
        raise Failure(f"the file holds {saved.stdout!r}, not {typed!r}: {saved.stderr}")
    info = tool(["info", "driver-config"]).stdout
    if "locked: yes, by administration level 0" not in info:
        raise Failure(f"zepprtadmin info driver-config says {info!r}")
    log("OK saved it: zepprtadmin get new-directory prints " + saved.stdout.strip())
    print("1 passed, 0 failed")
except Failure as error:
    keep_evidence(application)
    log(f"FAILED: {error}")
    sys.exit(1)
finally:
    stop_all()
