"""Shared fixtures: a demo image in a temporary directory, with a program directory of its own,
and the command line beside the module for comparing with."""
import os
import shutil
import subprocess

import pytest

import orvane

CLI = os.environ["ORVANE_CLI"]


def extents(path):
    """The (start, end) byte ranges of a sparse file that hold data."""
    out = []
    with open(path, "rb") as f:
        fd = f.fileno()
        end = os.fstat(fd).st_size
        at = 0
        while at < end:
            try:
                start = os.lseek(fd, at, os.SEEK_DATA)
            except OSError:
                break
            stop = os.lseek(fd, start, os.SEEK_HOLE)
            out.append((start, stop))
            at = stop
    return out


def differing(a, b):
    """Where two (sparse) files differ, as byte ranges of 4 KiB blocks; [] when equal."""
    if os.path.getsize(a) != os.path.getsize(b):
        return [("size", os.path.getsize(a), os.path.getsize(b))]
    ranges = sorted(extents(a) + extents(b))
    out = []
    with open(a, "rb") as fa, open(b, "rb") as fb:
        for start, stop in ranges:
            for at in range(start, stop, 4096):
                n = min(4096, stop - at)
                fa.seek(at)
                fb.seek(at)
                if fa.read(n) != fb.read(n):
                    out.append((at, at + n))
    return sorted(set(out))


def cli(*args, home, stdin=None, check=True):
    run = subprocess.run([CLI, *args], capture_output=True, text=True, input=stdin,
                         env={**os.environ, "ORVANE_HOME": home})
    if check:
        assert run.returncode == 0, run.stderr
    return run


class Setup:
    def __init__(self, tmp_path, monkeypatch):
        self.dir = tmp_path
        self.home = str(tmp_path / "home")
        os.mkdir(self.home)
        monkeypatch.setenv("ORVANE_HOME", self.home)
        self.image = str(tmp_path / "demo.iso")
        self.cli("demo", self.image)
        self.cli("demo", "--lists", self.home)
        self.pristine = self.copy("pristine.iso")

    def cli(self, *args, **kw):
        return cli(*args, home=self.home, **kw)

    def copy(self, name):
        path = str(self.dir / name)
        subprocess.run(["cp", "--sparse=always", self.image, path], check=True)
        return path

    def file(self, name, text):
        path = self.dir / name
        path.write_text(text, encoding="utf-8")
        return str(path)

    def journal_bytes(self):
        journal = os.path.join(self.home, "Journal")
        if not os.path.isdir(journal):
            return {}
        return {n: open(os.path.join(journal, n), "rb").read() for n in os.listdir(journal)}


@pytest.fixture
def setup(tmp_path, monkeypatch):
    return Setup(tmp_path, monkeypatch)


@pytest.fixture
def img(setup):
    return orvane.Image(setup.image)
