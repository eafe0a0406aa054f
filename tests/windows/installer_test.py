#!/usr/bin/python3
"""The Windows installer, installed and uninstalled under Wine.

In a Wine prefix made fresh for this test (beside the setup program in the
build folder), three silent installs, each followed by a silent uninstall:

  1. /S: the programs in Program Files, the uninstaller registered in
     Add/Remove Programs, the window's Start-menu entry and the .lrisk
     association when the installer carries the window (and none of them
     when it does not), the system's PATH untouched; the installed command
     line runs and prints what the built one prints.
  2. /S /ADDTOPATH /D=another folder: the folder at the end of PATH, and a
     new console finds lightning-risk-cli by its name.
  3. /S /ADDTOPATH with the folder on PATH already (put there by hand): the
     installer adds nothing, and the uninstaller leaves the user's entry;
     with the window, .lrisk given to another program after the install
     stays that program's.
  4. A system PATH longer than the installer can hold: left as it is, on
     install and on uninstall, never cut short.

With the window, install 1 also opens an assessment through the
association: `start` on a .lrisk file (a name with a space) starts the
installed window, which shows the file's inputs (read by window_probe.exe
of the build's tools/win32, on a virtual screen), and closes with 0.

After each uninstall nothing the install made is left: files, folder,
registry keys, association, Start-menu entry, and PATH is as it was.

    installer_test.py SETUP.exe BUILT_CLI.exe [BUILT_WINDOW.exe]

BUILT_WINDOW.exe is given when the installer was made with the window.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\lightning-risk"
ENVIRONMENT_KEY = r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
EXTENSION_KEY = r"HKCR\.lrisk"
PROGID = "lightning-risk.assessment"
PROGID_KEY = "HKCR\\" + PROGID
PUBLISHER = "lightning-risk maintainers"
WORKED = ["compute", "--thunder-days", "30", "--length", "10", "--width", "10", "--height", "5"]
REG_LINE = re.compile(r"^ {4}(.+?) {4}(REG_[A-Z_]+)(?: {4}(.*))?$")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print(f"FAILED: {what}", flush=True)
    return condition


def timed(what, action):
    start = time.monotonic()
    result = action()
    print(f"{what}: {time.monotonic() - start:.2f} s", flush=True)
    return result


class Prefix:
    """A Wine prefix of the test's own: nothing of the user's ~/.wine nor of
    the build's test prefix. Wine's menu builder is off, so that the Start
    menu and the association stay inside the prefix instead of reaching the
    Linux desktop of whoever runs the test."""

    def __init__(self, folder):
        self.folder = folder
        self.env = dict(os.environ, WINEPREFIX=folder, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        self.env.pop("WINEARCH", None)
        if os.path.isdir(folder):
            # A server an earlier run left for this folder would go on
            # writing into it after it is removed, and it holds that run's
            # registry, not the new prefix's.
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            self.wait()
            shutil.rmtree(folder)
        # Wine's own errors kept, so that a failed start says why.
        booted = self.run(["env", "WINEDEBUG=-all,err+all", "wineboot", "-i"])
        if booted.returncode == 1 and not booted.stdout and not booted.stderr:
            # Wine ended before it made the folder (it says so when it does).
            print("note: wineboot -i ended with 1 and no output; run again", flush=True)
            self.wait()
            shutil.rmtree(folder, ignore_errors=True)
            booted = self.run(["env", "WINEDEBUG=-all,err+all", "wineboot", "-i"])
        if booted.returncode != 0:
            raise RuntimeError(f"wineboot -i ended with {booted.returncode}: {booted.stderr!r}")
        self.wait()

    def wine(self, *arguments, untouched=None):
        """A Windows program's run. Seen now and then on a busy machine: Wine
        itself ends with 1 and writes nothing, before the program has
        started. Every reg, cmd and lightning-risk-cli run writes a word;
        the installer and the uninstaller write nothing when silent, so
        for them untouched() tells whether they did anything at all. Then
        this is told, and the program run once more."""
        done = self.run(["wine", *arguments])
        if (done.returncode == 1 and not done.stdout and not done.stderr and
                (untouched is None or untouched())):
            print(f"note: wine ended with 1 and no output for {' '.join(arguments[:3])}; run again", flush=True)
            done = self.run(["wine", *arguments])
        return done

    def run(self, command):
        """A program's exit code and output. The output goes through files,
        not pipes: the services Wine starts with the first program of a
        session inherit its handles and would hold a pipe open until the
        session ends."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=300)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(command, done.returncode, out.read(), err.read())

    def wait(self):
        """Until every program of the prefix has ended: the uninstaller runs
        on as a copy of itself after the one started has returned."""
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=300, check=True)

    def unix(self, windows_path):
        """The Linux name of a C: path."""
        assert windows_path[1:3] == ":\\", windows_path
        return os.path.join(self.folder, "drive_c", *windows_path[3:].split("\\"))

    def values(self, key):
        """A registry key's values {name: (type, data)}, None when there is no such key.
        reg failing for another reason is a failure of its own, with what it said."""
        done = self.wine("reg", "query", key)
        if done.returncode != 0:
            said = (done.stdout + done.stderr).decode("utf-8", "replace")
            if done.returncode != 1 or "Unable to find the specified registry key" not in said:
                check(False, f"reg query {key} ended with {done.returncode}: {said!r}")
            return None
        found = {}
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            match = REG_LINE.match(line)
            if match:
                found[match.group(1)] = (match.group(2), match.group(3) or "")
        return found

    def reg(self, *arguments):
        """A change by reg (add, delete), checked: the checks after it rest on it."""
        done = self.wine("reg", *arguments)
        check(done.returncode == 0, f"reg {' '.join(arguments[:2])} ended with {done.returncode}: "
                                    f"{done.stderr.decode('utf-8', 'replace')!r}")

    def value(self, key, name="(Default)"):
        """One value's data, None when it is not there. Names are read as
        Windows reads them, whatever their case (Wine's PATH is "PATH")."""
        found = {k.lower(): v for k, v in (self.values(key) or {}).items()}
        return found[name.lower()][1] if name.lower() in found else None

    def path(self):
        return self.value(ENVIRONMENT_KEY, "Path")


def installed_files(prefix, folder):
    place = prefix.unix(folder)
    return sorted(os.listdir(place)) if os.path.isdir(place) else None


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def start_menu_entry(prefix):
    return prefix.unix(r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\lightning-risk.lnk")


def check_installed(prefix, folder, built_cli, built_window, version):
    with_window = built_window is not None
    expected = sorted(["lightning-risk-cli.exe", "uninstall.exe"] + (["lightning-risk.exe"] if with_window else []))
    check(installed_files(prefix, folder) == expected,
          f"the files in {folder}: {installed_files(prefix, folder)}, expected {expected}")
    check(same_bytes(prefix.unix(folder + r"\lightning-risk-cli.exe"), built_cli),
          "the installed lightning-risk-cli.exe is the built one")
    if with_window:
        check(same_bytes(prefix.unix(folder + r"\lightning-risk.exe"), built_window),
              "the installed lightning-risk.exe is the built one")

    # Add/Remove Programs.
    values = prefix.values(UNINSTALL_KEY)
    if check(values is not None, f"the uninstall key {UNINSTALL_KEY} is there"):
        shown = "lightning-risk.exe" if with_window else "lightning-risk-cli.exe"
        wanted = {
            "DisplayName": ("REG_SZ", "lightning-risk"),
            "DisplayVersion": ("REG_SZ", version),
            "Publisher": ("REG_SZ", PUBLISHER),
            "DisplayIcon": ("REG_SZ", f"{folder}\\{shown},0"),
            "InstallLocation": ("REG_SZ", folder),
            "UninstallString": ("REG_SZ", f'"{folder}\\uninstall.exe"'),
            "QuietUninstallString": ("REG_SZ", f'"{folder}\\uninstall.exe" /S'),
        }
        for name, value in wanted.items():
            check(values.get(name) == value, f"{name} is {value}, found {values.get(name)}")
        size = values.get("EstimatedSize")
        if check(size is not None and size[0] == "REG_DWORD", f"EstimatedSize is a REG_DWORD, found {size}"):
            place = prefix.unix(folder)
            kib = sum(os.path.getsize(os.path.join(place, f)) for f in os.listdir(place)) / 1024
            # In KiB, whole ones: a file's part of one may be dropped.
            check(abs(int(size[1], 16) - kib) <= len(expected), f"EstimatedSize {size[1]} KiB for {kib:.1f} KiB of files")

    # The window's Start-menu entry and its association.
    entry = start_menu_entry(prefix)
    if with_window:
        if check(os.path.isfile(entry), "the Start-menu entry is there"):
            with open(entry, "rb") as f:
                link = f.read()
            target = (folder + r"\lightning-risk.exe").encode()
            check(target in link or target.decode().encode("utf-16-le") in link,
                  "the Start-menu entry starts the installed window")
        check(prefix.value(EXTENSION_KEY) == PROGID, f".lrisk is a {PROGID}, found {prefix.value(EXTENSION_KEY)}")
        icon = prefix.value(PROGID_KEY + r"\DefaultIcon")
        check(icon == f"{folder}\\lightning-risk.exe,0", f"the assessment's icon, found {icon}")
        command = prefix.value(PROGID_KEY + r"\shell\open\command")
        check(command == f'"{folder}\\lightning-risk.exe" "%1"', f"the open command, found {command}")
        # What a console sees of it.
        assoc = prefix.wine("cmd", "/c", "assoc", ".lrisk")
        check(assoc.stdout.decode().strip() == f".lrisk={PROGID}", f"assoc .lrisk: {assoc.stdout!r}")
    else:
        check(not os.path.exists(entry), "no Start-menu entry without the window")
        check(prefix.values(EXTENSION_KEY) is None, "no .lrisk association without the window")
        check(prefix.values(PROGID_KEY) is None, f"no {PROGID} without the window")

    # The installed command line does what the built one does.
    installed = folder + r"\lightning-risk-cli.exe"
    for arguments in (["--version"], WORKED, WORKED + ["--json"]):
        built = prefix.wine("Z:" + os.path.abspath(built_cli).replace("/", "\\"), *arguments)
        ran = prefix.wine(installed, *arguments)
        check(built.returncode == 0 and built.stdout, f"the built program runs {arguments}: {built.stderr!r}")
        check((ran.returncode, ran.stdout, ran.stderr) == (built.returncode, built.stdout, built.stderr),
              f"the installed program {arguments}: {ran.returncode} {ran.stdout!r} {ran.stderr!r}, "
              f"the built one {built.returncode} {built.stdout!r}")


REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# An assessment whose inputs all differ from the window's start: each one
# shown proves it came from the file. Not computed, so that the window shows
# the inputs as they are (a run writes the density back).
ASSESSMENT = {
    "format": 1,
    "marks": {"decimal": ".", "group": ","},
    "inputs": {
        "thunder-days": "42", "density": "3.5", "thunders-per-year": "7", "area": "12.5",
        "use-measurements": True, "length": "12.5", "width": "8", "height": "6.25", "abstract-values": True,
        "occupancy": {"index": 3, "text": "Building of Offices, Hotels, Apartments"},
        "construction": {"index": 4, "text": "Wood, roof not metal"},
        "contents": {"index": 0, "text": "Residences and others without valuables"},
        "location": {"index": 2, "text": "Isolated structure > neighbors"},
        "topography": {"index": 1, "text": "Hills"},
    },
    "details": {"building": "Depot", "address": "", "client": "", "assessor": "", "notes": ""},
    "computed": False,
}


def check_opens_by_association(prefix, probe):
    """`start FILE.lrisk` starts the installed window on the file: what it
    shows are the file's inputs. The window needs a display: the prefix's
    server is ended and started again by programs on a virtual screen of
    their own (Wine's desktop process draws on the display of the program
    that started it), and ended again after."""
    if not check(os.path.isfile(probe), f"the window's probe is built: {probe}"):
        return
    document = r"C:\users\Public\Documents\depot survey.lrisk"
    os.makedirs(os.path.dirname(prefix.unix(document)), exist_ok=True)
    with open(prefix.unix(document), "w", encoding="utf-8") as f:
        json.dump(ASSESSMENT, f, indent=2)
    prefix.wait()
    subprocess.run(["wineserver", "-k"], env=prefix.env, timeout=60)
    script = ('wine start "$1" && wine "$2" inputs; status=$?; wineserver -w; exit $status')
    probe_windows = "Z:" + os.path.abspath(probe).replace("/", "\\")
    shown = timed("the window started through the association, read and closed",
                  lambda: prefix.run([os.path.join(REPOSITORY, "scripts", "virtual-screen"), "sh", "-c", script,
                                      "sh", document, probe_windows]))
    subprocess.run(["wineserver", "-k"], env=prefix.env, timeout=60)
    lines = shown.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
    check(shown.returncode == 0, f"the probe ended with {shown.returncode}: {shown.stderr[-2000:]!r}")
    values = {line.split("\t", 1)[0]: line.split("\t")[1:] for line in lines if "\t" in line}
    check("title" in values, f"the window showed: {lines}")
    for name, wanted in ASSESSMENT["inputs"].items():
        if isinstance(wanted, dict):
            wanted = [str(wanted["index"]), wanted["text"]]
        elif isinstance(wanted, bool):
            wanted = ["true" if wanted else "false"]
        else:
            wanted = [wanted]
        check(values.get(name) == wanted, f"the window shows the file's {name} {wanted}: {values.get(name)}")
    check(values.get("closed") == ["0"], f"the window closed with 0: {values.get('closed')}")
    os.remove(prefix.unix(document))


def uninstall(prefix, folder):
    quiet = prefix.value(UNINSTALL_KEY, "QuietUninstallString")
    if not check(quiet == f'"{folder}\\uninstall.exe" /S', f"a quiet uninstall command, found {quiet}"):
        return

    def run():
        # Untouched: its own file and its key still there.
        done = prefix.wine(folder + r"\uninstall.exe", "/S",
                           untouched=lambda: (os.path.isfile(prefix.unix(folder + r"\uninstall.exe")) and
                                              prefix.values(UNINSTALL_KEY) is not None))
        prefix.wait()
        return done
    done = timed("silent uninstall (to its last process)", run)
    check(done.returncode == 0, f"the uninstaller ended with {done.returncode}: {done.stderr!r}")


def check_nothing_left(prefix, folder, path_before):
    check(not os.path.exists(prefix.unix(folder)), f"{folder} is gone: {installed_files(prefix, folder)}")
    check(prefix.values(UNINSTALL_KEY) is None, "the uninstall key is gone")
    check(prefix.values(EXTENSION_KEY) is None, "the .lrisk association is gone")
    check(prefix.values(PROGID_KEY) is None, f"{PROGID} is gone")
    check(not os.path.exists(start_menu_entry(prefix)), "the Start-menu entry is gone")
    check(prefix.path() == path_before, f"PATH is as it was: {prefix.path()!r}, before {path_before!r}")


def install(prefix, setup, *switches):
    # Untouched: no uninstaller registered (what it writes last), none in
    # the folder it was to install to.
    folder = next((s[3:] for s in switches if s.startswith("/D=")), r"C:\Program Files\lightning-risk")
    done = timed(f"silent install {' '.join(switches)}",
                 lambda: prefix.wine(setup, "/S", *switches,
                                     untouched=lambda: (prefix.values(UNINSTALL_KEY) is None and
                                                        not os.path.exists(prefix.unix(folder + r"\uninstall.exe")))))
    check(done.returncode == 0, f"the installer ended with {done.returncode}: {done.stderr!r}")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    setup, built_cli = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    built_window = os.path.abspath(sys.argv[3]) if len(sys.argv) == 4 else None
    for tool in ("wine", "wineboot", "wineserver"):
        if shutil.which(tool) is None:
            print(f"installer test: {tool} is not installed", file=sys.stderr)
            return 2

    prefix = timed("a fresh Wine prefix", lambda: Prefix(os.path.join(os.path.dirname(setup), "installer-wineprefix")))
    try:
        version_line = prefix.wine(built_cli, "--version").stdout.decode().split()
        version = version_line[1] if len(version_line) >= 2 else "?"
        check(os.path.basename(setup) == f"lightning-risk-{version}-setup.exe",
              f"the setup program is named for version {version}: {os.path.basename(setup)}")
        program_files = r"C:\Program Files\lightning-risk"
        path_before = prefix.path()
        check(bool(path_before), "the prefix has a system PATH")

        print("1. the default install", flush=True)
        install(prefix, setup)
        check_installed(prefix, program_files, built_cli, built_window, version)
        check(prefix.value(UNINSTALL_KEY, "PathAdded") is None, "PATH is left alone unless asked")
        check(prefix.path() == path_before, f"PATH untouched unless asked: {prefix.path()!r}")
        if built_window:
            check_opens_by_association(
                prefix, os.path.join(os.path.dirname(setup), "tools", "win32", "window_probe.exe"))
        uninstall(prefix, program_files)
        check_nothing_left(prefix, program_files, path_before)

        print("2. on PATH, in another folder", flush=True)
        other = r"C:\Tools\LightningRisk"
        install(prefix, setup, "/ADDTOPATH", "/D=" + other)
        check_installed(prefix, other, built_cli, built_window, version)
        check(prefix.path() == path_before + ";" + other, f"{other} at the end of PATH: {prefix.path()!r}")
        # A new console reads the system's PATH afresh, as one opened after
        # the install on Windows does.
        by_name = prefix.wine("cmd", "/c", "lightning-risk-cli", "--version")
        by_folder = prefix.wine(other + r"\lightning-risk-cli.exe", "--version")
        check(by_name.returncode == 0 and by_name.stdout == by_folder.stdout,
              f"lightning-risk-cli found on PATH: {by_name.stdout!r} {by_name.stderr!r}")
        uninstall(prefix, other)
        check_nothing_left(prefix, other, path_before)

        print("3. on PATH already, by hand", flush=True)
        by_hand = path_before + ";" + program_files
        prefix.reg("add", ENVIRONMENT_KEY, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", by_hand, "/f")
        check(prefix.path() == by_hand, f"PATH set by hand: {prefix.path()!r}")
        install(prefix, setup, "/ADDTOPATH")
        check(prefix.path() == by_hand, f"nothing added to a PATH that has the folder: {prefix.path()!r}")
        if built_window:
            # Another program has taken .lrisk since: its claim stays.
            prefix.reg("add", r"HKLM\Software\Classes\.lrisk", "/ve", "/d", "other.assessment", "/f")
        uninstall(prefix, program_files)
        if built_window:
            check(prefix.value(EXTENSION_KEY) == "other.assessment",
                  f"another program's .lrisk is left: {prefix.value(EXTENSION_KEY)}")
            prefix.reg("delete", r"HKLM\Software\Classes\.lrisk", "/f")
        check_nothing_left(prefix, program_files, by_hand)

        print("4. a PATH longer than the installer's strings", flush=True)
        # Machines with many tools have such a PATH. The installer cannot
        # hold it whole: it must leave it as it is, never cut it short.
        long_path = path_before + "".join(f";C:\\Tools\\Tool {n:03}\\bin" for n in range(80))
        prefix.reg("add", ENVIRONMENT_KEY, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", long_path, "/f")
        check(prefix.path() == long_path, f"a long PATH set by hand ({len(long_path)} characters)")
        install(prefix, setup, "/ADDTOPATH")
        check(prefix.path() == long_path, f"a long PATH left as it was: {len(prefix.path() or '')} characters")
        check(prefix.value(UNINSTALL_KEY, "PathAdded") is None, "nothing added to a long PATH")
        check_installed(prefix, program_files, built_cli, built_window, version)
        uninstall(prefix, program_files)
        check_nothing_left(prefix, program_files, long_path)
        # Added while short, then grown long: the uninstaller cannot take
        # its entry out whole, so it leaves the PATH alone.
        prefix.reg("add", ENVIRONMENT_KEY, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", path_before, "/f")
        install(prefix, setup, "/ADDTOPATH")
        grown = prefix.path() + long_path[len(path_before):]
        prefix.reg("add", ENVIRONMENT_KEY, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", grown, "/f")
        uninstall(prefix, program_files)
        check_nothing_left(prefix, program_files, grown)
    finally:
        prefix.wait()

    print(f"installer: {'passed' if not failures else f'{len(failures)} check(s) failed'}"
          f" ({'window and command line' if built_window else 'command line alone'})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
