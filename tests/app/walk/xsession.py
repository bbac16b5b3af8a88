"""A private X display, print server and program run for walking the program as a clerk does:
keys and clicks through xdotool, screenshots through ImageMagick's import.

Everything started here is stopped by its own process id when the session closes.
"""

import os
import pathlib
import shutil
import importlib.util
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # CTest's skip code: the machine lacks a tool the walk needs

TOOLS = ("Xvfb", "xdotool", "xmodmap", "xclip", "import", "pdftotext", "pdftoppm", "zbarimg", "lpadmin", "lpstat",
         "tesseract")

# Empty keycodes of the display's keymap given the Swedish letters (lower and upper case).
KEYMAP = ((183, "aring Aring"), (184, "adiaeresis Adiaeresis"), (197, "odiaeresis Odiaeresis"),
          (202, "eacute Eacute"))

PPD = """*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZVPDF.PPD"
*Manufacturer: "Zorvand tests"
*Product: "(PDF file)"
*ModelName: "PDF file"
*ShortNickName: "PDF file"
*NickName: "PDF file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
"""


def missing_tools():
    need = [t for t in TOOLS if not shutil.which(t)]
    if not os.path.exists("/usr/sbin/cupsd"):
        need.append("cupsd")
    if importlib.util.find_spec("aiosmtpd") is None:
        need.append("aiosmtpd")
    return need


class Failure(Exception):
    pass


class Session:
    """Xvfb, a CUPS scheduler with file queues, and the program under a temporary home."""

    def __init__(self, program, work, width=1366, height=900):
        self.program, self.work = str(pathlib.Path(program).resolve()), pathlib.Path(work)
        self.size = (width, height)
        self.procs = []
        self.env = dict(os.environ)
        self.home = self.work / "home"
        self.home.mkdir(parents=True, exist_ok=True)
        self.app = None

    # -- processes -------------------------------------------------------------------------
    def spawn(self, argv, log=None, **kw):
        out = open(log, "ab") if log else subprocess.DEVNULL
        p = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT if log else out, **kw)
        self.procs.append(p)
        return p

    def stop(self, p, timeout=10):
        if p.poll() is None:
            p.send_signal(signal.SIGTERM)
            try:
                p.wait(timeout)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()

    def close(self):
        for p in reversed(self.procs):
            self.stop(p)
        self.procs.clear()
        if getattr(self, "cups_dir", None):
            shutil.rmtree(self.cups_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- X display --------------------------------------------------------------------------
    def start_display(self):
        r, w = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0",
                    f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp"], pass_fds=(w,))
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        # The letters the walk types that the display's US keymap lacks get keys of their own.
        # Otherwise xdotool maps a spare key for each one and takes it back at once; a loaded
        # program that reads the key after that gets nothing, and the letter is lost.
        keys = [a for code, syms in KEYMAP for a in ("-e", f"keycode {code} = {syms}")]
        self.run(["xmodmap"] + keys, check=True)

    # -- print server -----------------------------------------------------------------------
    def start_cups(self, queues, top_margins=None):
        """A scheduler of our own; each queue writes its last job to <work>/<queue>.pdf. A queue
        named in `top_margins` cannot print that many points at the paper's top: the server
        reports it as the media's top margin."""
        d = pathlib.Path(tempfile.mkdtemp(prefix="zvwalkcups"))
        os.chmod(d, 0o755)
        self.cups_dir = d
        for sub in ("conf", "spool", "cache", "state", "log"):
            (d / sub).mkdir()
            os.chmod(d / sub, 0o777)
        os.chmod(self.work, 0o777)
        sock = d / "cups.sock"
        user, group = ("lp", "lp") if os.geteuid() == 0 else (os.environ.get("USER", "nobody"),
                                                             "nogroup")
        (d / "conf/cupsd.conf").write_text(
            f"Listen {sock}\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
            "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
            "</Policy>\n")
        (d / "conf/cups-files.conf").write_text(
            f"FileDevice Yes\nServerRoot {d}/conf\nRequestRoot {d}/spool\nCacheDir {d}/cache\n"
            f"StateDir {d}/state\nTempDir {d}/spool\nErrorLog {d}/log/error_log\n"
            f"AccessLog {d}/log/access_log\nPageLog {d}/log/page_log\nUser {user}\n"
            f"Group {group}\nSandboxing relaxed\n")
        (d / "zvpdf.ppd").write_text(PPD)
        self.spawn(["/usr/sbin/cupsd", "-f", "-c", str(d / "conf/cupsd.conf"), "-s",
                    str(d / "conf/cups-files.conf")])
        self.env["CUPS_SERVER"] = str(sock)
        self.wait(lambda: sock.exists() and "is running" in self.run(["lpstat", "-r"]),
                  "the print server to listen", 20)
        for i, q in enumerate(queues):
            ppd = d / "zvpdf.ppd"
            top = (top_margins or {}).get(q)
            if top:
                ppd = d / f"{q}.ppd"
                ppd.write_text(PPD.replace('"0 0 595 842"', f'"0 0 595 {842 - top}"'))
            self.run(["lpadmin", "-p", q, "-E", "-v", f"file://{self.work}/{q}.pdf", "-P",
                      str(ppd)], check=True)
            if i == 0:
                self.run(["lpadmin", "-d", q], check=True)

    # -- mail server ------------------------------------------------------------------------
    def start_smtp(self, script, outdir):
        """An SMTP server (`script`, on aiosmtpd) on 127.0.0.1 and a free port, writing every mail
        it receives under `outdir`; returns the port."""
        outdir.mkdir(parents=True, exist_ok=True)
        with open(outdir / "stderr.txt", "ab") as err:
            p = subprocess.Popen([sys.executable, str(script), str(outdir), "--mode", "plain"],
                                 stdout=subprocess.PIPE, stderr=err, text=True)
        self.procs.append(p)
        port = p.stdout.readline().strip()  # the server prints it once it listens
        if not port.isdigit():
            raise Failure("the SMTP server did not start: " +
                          (outdir / "stderr.txt").read_text(errors="replace"))
        return int(port)

    def queue_idle(self, queue):
        return not self.run(["lpstat", "-W", "not-completed", "-o", queue]).strip()

    def job_count(self, queue):
        return len(self.run(["lpstat", "-W", "all", "-o", queue]).splitlines())

    # -- the program -------------------------------------------------------------------------
    def start_program(self, lang="sv_SE.UTF-8"):
        env = dict(self.env, HOME=str(self.home), LANG=lang, LC_ALL=lang, LANGUAGE="",
                   QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=str(self.home / ".config"),
                   XDG_DATA_HOME=str(self.home / ".local/share"))
        env.pop("QT_QPA_PLATFORMTHEME", None)
        self.app = self.spawn([self.program], log=self.work / "program.log", env=env,
                              cwd=str(self.home))
        # A first start syncs its new files' file system, which just after a build (the CI's
        # sanitizer stage) holds gigabytes of unwritten output: its window may take long.
        return self.window("Quenvo Zorvand 5", seconds=180.0)

    def program_running(self):
        return self.app is not None and self.app.poll() is None

    # -- helpers ---------------------------------------------------------------------------
    def run(self, argv, check=False, env=None):
        r = subprocess.run(argv, env=env or self.env, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
        if check and r.returncode != 0:
            raise Failure(f"{' '.join(argv)}: {r.stdout}")
        return r.stdout

    def wait(self, test, what, seconds=30.0):
        """Polls `test` until it holds; a step that never comes fails with `what`."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = test()
            if value:
                return value
            time.sleep(0.1)
        raise Failure("waited in vain for " + what)

    def xdo(self, *args):
        return self.run(["xdotool", *map(str, args)])

    def windows(self, name):
        """Ids of the visible windows whose title is exactly `name`."""
        out = self.xdo("search", "--onlyvisible", "--name", f"^{name}$")
        return [int(w) for w in out.split() if w.isdigit()]

    def window(self, name, seconds=30.0):
        if self.app is not None and self.app.poll() is not None:
            raise Failure(f"the program ended (code {self.app.returncode}) before '{name}'")
        ids = self.wait(lambda: self.windows(name), f"the window '{name}'", seconds)
        self.settle()
        return ids[-1]

    def gone(self, name, seconds=30.0):
        self.wait(lambda: not self.windows(name), f"the window '{name}' to close", seconds)
        self.settle()

    def geometry(self, win):
        out = self.xdo("getwindowgeometry", "--shell", win)
        g = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def settle(self, seconds=0.4):
        time.sleep(seconds)

    def focus(self, win):
        # No window manager runs: the input focus is given to the window directly.
        self.xdo("windowfocus", "--sync", win)
        self.settle(0.2)

    def visible(self):
        """The visible top-level windows that have a title, id -> title."""
        out = {}
        for w in self.xdo("search", "--onlyvisible", "--name", ".").split():
            if w.isdigit():
                out[int(w)] = self.xdo("getwindowname", w).strip()
        return out

    def new_window(self, before, what, seconds=30.0):
        """The window that appeared since `before` (a visible() result), focused."""
        def appeared():
            if self.app is not None and self.app.poll() is not None:
                raise Failure(f"the program ended (code {self.app.returncode}) before {what}")
            now = self.visible()
            return [w for w in now if w not in before]
        win = self.wait(appeared, what, seconds)[-1]
        self.settle()
        self.focus(win)
        return win

    def closed(self, win, what, seconds=30.0):
        self.wait(lambda: win not in self.visible(), what, seconds)
        self.settle()

    def pixels(self):
        """The screen as (width, height, RGB bytes)."""
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, stdout=subprocess.PIPE, check=True).stdout
        magic, size, depth, rgb = data.split(b"\n", 3)
        w, h = map(int, size.split())
        return w, h, rgb

    def find_colour(self, hex_rgb):
        """The first pixel (row by row) of exactly this colour, or None."""
        w, _, rgb = self.pixels()
        want = bytes.fromhex(hex_rgb)
        i = rgb.find(want)
        while i >= 0 and i % 3:
            i = rgb.find(want, i + 1)
        return None if i < 0 else ((i // 3) % w, (i // 3) // w)

    def click(self, x, y, button=1, double=False):
        self.xdo("mousemove", "--sync", x, y)
        self.xdo("click", *(["--repeat", "2", "--delay", "80"] if double else []), button)
        self.settle(0.2)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            self.settle(0.12)

    def type(self, text, delay_ms=25):
        if text:
            # "--": a text that begins with "-" ("-1 000") is no option.
            self.xdo("type", "--clearmodifiers", "--delay", str(delay_ms), "--", text)
        self.settle(0.1)

    def type_checked(self, text, tries=5):
        """Types into the focused line edit and reads it back through the clipboard, typing again,
        more slowly each time, while a letter went missing (a loaded display now and then drops a
        typed key)."""
        got = None
        for attempt in range(tries):
            self.key("ctrl+a")
            self.type(text, 25 * (1 + 3 * attempt))
            self.settle(0.3 * attempt)
            self.key("ctrl+a", "ctrl+c")
            r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
            got = r.stdout.decode("utf-8", "replace")
            self.key("End")
            if got == text:
                return
        raise Failure(f"typed {text!r}, the field holds {got!r}")

    def shot(self, path):
        path = pathlib.Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run(["import", "-window", "root", str(path)], check=True)
        return path
