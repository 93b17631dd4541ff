#!/usr/bin/env python3
"""The demo from the GP2X bundle on the device: started from another folder than its own, it finds
the bundle's files beside itself and runs under
qemu-arm -cpu ti925t -r 2.4.25 with fake device files, draws its first frames into the fake
framebuffer, and hands over to the menu program when START comes.

    demo_frames.py BUNDLE.zip SYMBOLS MENU-STAND-IN NM WORKDIR

The bundle's demo is stripped; its symbols (for the breakpoint) come from SYMBOLS beside it.

The button file gives one word per read and the demo reads one per frame: three frames without
a button, then START. qemu's debugger port stops the demo at every Video_Sync, so the
framebuffer file is read after each frame's copy, frame by frame, whatever the machine's speed.
The hand-over is read from qemu's system-call trace: qemu-user passes chdir and execve to this
machine as they stand (no -L), and runs no ARM program by execve, so the test then starts the
menu stand-in itself, in ROOT/usr/gp2x with the arguments the demo gave, as the kernel would.
"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import time
import zipfile

W, H = 320, 240
JOY_START = 1 << 8
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


class Debugger:
    """The least of the GDB remote protocol: breakpoints, continue, and the stop replies."""

    def __init__(self, port, deadline):
        while True:
            try:
                self.s = socket.create_connection(("127.0.0.1", port), timeout=120)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)  # qemu is still starting: its port is not open yet
        self.buffer = b""

    def send(self, data):
        packet = b"$" + data + b"#" + b"%02x" % (sum(data) & 0xFF)
        self.s.sendall(packet)
        return self.reply()

    def reply(self):
        while True:
            m = re.search(rb"\$([^#]*)#..", self.buffer)
            if m:
                self.buffer = self.buffer[m.end():]
                self.s.sendall(b"+")
                return m.group(1)
            chunk = self.s.recv(65536)
            if not chunk:
                raise EOFError("qemu closed the debugger connection")
            self.buffer += chunk


def rgb565(r, g, b):
    return (r * 2048 + g * 64 + b) & 0xFFFF


# The demo's background: eight bands of 30 rows, band n in (1 + n / 2, 2 + n, 6 + 2n).
BAND = [rgb565(1 + n // 2, 2 + n, 6 + 2 * n) for n in range(8)]


def pixels(data):
    check(len(data) == W * H * 2, "the framebuffer file holds %d bytes" % len(data))
    return struct.unpack("<%dH" % (W * H), data[: W * H * 2].ljust(W * H * 2, b"\0"))


def drawn(frame, x0, y0, x1, y1):
    """Pixels in [x0, x1) x [y0, y1) that are not the background."""
    return sum(frame[y * W + x] != BAND[y // 30] for y in range(y0, y1) for x in range(x0, x1))


def differ(a, b, x0, y0, x1, y1):
    return sum(a[y * W + x] != b[y * W + x] for y in range(y0, y1) for x in range(x0, x1))


def main():
    bundle, symbol_file, menu, nm, work = sys.argv[1:6]
    here = os.path.dirname(os.path.abspath(__file__))
    shutil.rmtree(work, ignore_errors=True)
    folder, root = os.path.join(work, "sd"), os.path.join(work, "root")
    os.makedirs(os.path.join(root, "dev"))
    with zipfile.ZipFile(bundle) as z:
        z.extractall(folder)
    demo_dir = os.path.join(folder, "ostra")
    demo = os.path.join(demo_dir, "ostra-demo.gpe")
    os.chmod(demo, 0o755)
    with open(os.path.join(root, "dev", "GPIO"), "wb") as f:
        f.write(struct.pack("<4I", 0, 0, 0, JOY_START))
    os.makedirs(os.path.join(root, "usr", "gp2x"), exist_ok=True)
    shutil.copy(menu, os.path.join(root, "usr", "gp2x", "gp2xmenu"))

    # Stripped: the card's copy holds no symbols, and names the file that keeps them.
    on_card = subprocess.run([nm, demo], capture_output=True, text=True)
    check(on_card.returncode != 0 or not on_card.stdout.strip(),
          "the bundle's demo is stripped (nm lists %d lines)" % len(on_card.stdout.splitlines()))
    with open(demo, "rb") as f:
        check(os.path.basename(symbol_file).encode() in f.read(),
              "the bundle's demo names its symbols' file %s" % os.path.basename(symbol_file))
    symbols = subprocess.run([nm, symbol_file], capture_output=True, text=True,
                             check=True).stdout
    sync = next(int(l.split()[0], 16) for l in symbols.splitlines()
                if l.split()[-1] == "Video_Sync")

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    env = dict(os.environ, QEMU_OPTIONS="-strace -g %d" % port)
    trace = open(os.path.join(work, "strace.txt"), "w")
    # Started by its path from a folder of its own, as a menu or a shell may start it: the demo
    # finds its files beside itself.
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    qemu = subprocess.Popen([os.path.join(here, "run_device.sh"), root, elsewhere, demo],
                            env=env, stdout=trace, stderr=subprocess.STDOUT)
    gdb = Debugger(port, time.monotonic() + 60)
    fb0 = os.path.join(root, "dev", "fb0")
    frames = []
    check(gdb.send(b"Z0,%x,4" % sync) == b"OK", "a breakpoint at Video_Sync")
    stop = gdb.send(b"c")
    hits = 0
    while stop[:1] in (b"S", b"T") and hits < 8:
        hits += 1
        if hits >= 2:  # the copy of the frame before has reached the framebuffer
            with open(fb0, "rb") as f:
                frames.append(pixels(f.read()))
        # Off the breakpoint as a debugger steps off it: lift it, one instruction, set it again.
        gdb.send(b"z0,%x,4" % sync)
        stop = gdb.send(b"s")
        if stop[:1] in (b"S", b"T"):
            gdb.send(b"Z0,%x,4" % sync)
            stop = gdb.send(b"c")
    status = qemu.wait(timeout=120)
    trace.close()
    check(stop == b"W01", "the demo ends with status 1 (the menu cannot start inside qemu): %r"
          % stop)
    check(hits == 4, "Video_Sync runs for three frames and the last one, not %d times" % hits)
    with open(fb0, "rb") as f:
        last = pixels(f.read())

    # The frames: the background in full, the turning model, the text; the frame counter moves.
    for n, frame in enumerate(frames[:3]):
        check(all(frame[y * W + x] == BAND[y // 30] for y in range(H) for x in range(4)),
              "frame %d: the background's left columns" % n)
        model = drawn(frame, 60, 30, 260, 210)
        check(model > 3000, "frame %d: the model covers %d pixels" % (n, model))
        text = drawn(frame, 4, 2, 200, 14)
        check(text > 100, "frame %d: the top text line has %d pixels" % (n, text))
    if len(frames) >= 2:
        turned = differ(frames[0], frames[1], 60, 30, 260, 210)
        check(turned > 20, "the model turns between frames 0 and 1 (%d pixels)" % turned)
        counter = differ(frames[0], frames[1], 4, 2, 200, 14)
        check(counter > 0, "the frame counter changes between frames 0 and 1")
    # The last frame says where the handheld goes: no model, text at the top.
    check(drawn(last, 0, 30, W, 200) == 0, "the last frame shows the background alone")
    check(drawn(last, 4, 2, 200, 14) > 50, "the last frame's text")

    # The hand-over, as the kernel was asked for it.
    calls = open(os.path.join(work, "strace.txt")).read()
    # The bundle's own files, found beside the demo: its model, its textures and its font.
    for complaint in ("showing a cube instead", "no texture list", "no text is shown",
                      "the slot stays black"):
        check(complaint not in calls, "the demo found its files (it says: %s)" % complaint)
    for name in ("Model3D.vxm", "Polyvane.txt", "graphics/Font.bmp", "textures/"):
        check(re.search(r'open\("%s/%s' % (re.escape(demo_dir), re.escape(name)), calls),
              "%s opened beside the demo" % name)
    chdir = re.search(r'chdir\("([^"]*)"\)', calls)
    execve = re.search(r'execve\("([^"]*)",\{(.*?)\}\)', calls)
    check(chdir and chdir.group(1) == "/usr/gp2x", "chdir to /usr/gp2x")
    check(execve and execve.group(1) == "/usr/gp2x/gp2xmenu", "execve of /usr/gp2x/gp2xmenu")
    check(execve and execve.group(2) == '"/usr/gp2x/gp2xmenu",NULL',
          "the menu's only argument is its path: %s" % (execve and execve.group(2)))
    check(chdir and execve and chdir.start() < execve.start(), "chdir before execve")
    for device in ("/dev/mem", "/dev/fb0"):
        check(re.search(r'open\("%s",O_RDWR' % device, calls), "%s opened read-write" % device)
    check(re.search(r'open\("/dev/GPIO",O_RDWR\|O_NONBLOCK', calls),
          "/dev/GPIO opened read-write, non-blocking")

    # The menu stand-in where the demo asked for it: it writes its arguments to "started".
    menu_dir = os.path.join(root, "usr", "gp2x")
    if execve:
        arguments = re.findall(r'"([^"]*)"', execve.group(2))
        subprocess.run([os.path.join(here, "run_device.sh"), root, menu_dir,
                        os.path.join(menu_dir, "gp2xmenu")] + arguments[1:], check=False,
                       env=dict(os.environ, QEMU_OPTIONS="-0 " + arguments[0]))
        started = os.path.join(menu_dir, "started")
        check(os.path.exists(started) and open(started).read() == "1 /usr/gp2x/gp2xmenu\n",
              "the menu stand-in started with the demo's arguments")
    # The run's pictures stay for a look: frame-N.raw, 320x240 RGB565.
    for n, frame in enumerate(frames + [last]):
        with open(os.path.join(work, "frame-%d.raw" % n), "wb") as f:
            f.write(struct.pack("<%dH" % (W * H), *frame))
    print("demo exit status %d; %d frames checked; %d failure(s)" % (status, len(frames),
                                                                      len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
