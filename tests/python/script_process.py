"""Runs a Python script as a fresh process, forked from a parent that has already imported pandas and
numpy, in place of starting /usr/bin/python3 for each script (most of a script test's time went into
starting the interpreter and importing pandas).

`run` takes the arguments of `subprocess.run` that the script tests use (the command
`/usr/bin/python3 script argv...` or `/usr/bin/python3 -c code argv...`) and returns a
`subprocess.CompletedProcess`. A small server (this file run as a program) is started once per
pytest process; for each script it forks a child that sets itself up as a fresh interpreter would
(working folder, environment, sys.path from PYTHONPATH with the script's folder first, argv,
bytecode setting, standard streams) and runs the script as `__main__`. The exit code, stdout and
stderr are those the interpreter would give.

The plain `subprocess.run` is used instead when the command is not `/usr/bin/python3 script ...`,
when the call asks for anything else (input, other streams), under the sanitizer (a preloaded
runtime must start with each process), when a startup setting of the interpreter differs from the
server's, when a module on the script's path has the name of a module the server has already loaded
(the script's own one must win), and when TAMRIC_TESTS_NO_FORK_SERVER=1.

What stays shared by every script of one server: the string hash seed, and BLAS/OpenMP run with a
single thread.
"""
import sys

# The modules any interpreter has loaded before it runs a script: anything the server loads on
# top of these could shadow a module of the script's own path.
_STARTUP_MODULES = frozenset(name.partition(".")[0] for name in sys.modules)

import os  # noqa: E402
import pickle  # noqa: E402
import struct  # noqa: E402
import subprocess  # noqa: E402
import threading  # noqa: E402

PYTHON = "/usr/bin/python3"
SWITCH = "TAMRIC_TESTS_NO_FORK_SERVER"
_THREAD_VARIABLES = ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS")
_SANITIZER_VARIABLES = ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "MSAN_OPTIONS",
                        "TSAN_OPTIONS")
# Set per script by the child itself; every other PYTHON* or locale variable is read at startup and
# must equal the server's.
_PER_SCRIPT = ("PYTHONPATH", "PYTHONDONTWRITEBYTECODE")
_HEADER = struct.Struct("!Q")


def _startup_settings(env):
    return {k: v for k, v in env.items()
            if (k.startswith(("PYTHON", "LC_")) or k in ("LANG", "HOME", "LD_LIBRARY_PATH"))
            and k not in _PER_SCRIPT}


def _send(fd, value):
    data = pickle.dumps(value, protocol=pickle.HIGHEST_PROTOCOL)
    data = _HEADER.pack(len(data)) + data
    while data:
        data = data[os.write(fd, data):]


def _read_exactly(fd, size):
    parts = []
    while size:
        part = os.read(fd, min(size, 1 << 20))
        if not part:
            raise EOFError
        parts.append(part)
        size -= len(part)
    return b"".join(parts)


def _receive(fd):
    (size,) = _HEADER.unpack(_read_exactly(fd, _HEADER.size))
    return pickle.loads(_read_exactly(fd, size))


# ---------------------------------------------------------------------------------------------
# Test process side


class _Server:
    def __init__(self):
        env = {k: v for k, v in os.environ.items() if k not in _PER_SCRIPT}
        env.update({name: "1" for name in _THREAD_VARIABLES})
        self.settings = _startup_settings(env)
        self.proc = subprocess.Popen([PYTHON, os.path.abspath(__file__)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                                     close_fds=True)

    def request(self, request):
        _send(self.proc.stdin.fileno(), request)
        return _receive(self.proc.stdout.fileno())

    def close(self):
        self.proc.stdin.close()
        self.proc.stdout.close()
        self.proc.wait()


_server = None
_server_broken = False
# How many scripts ran each way in this process (for timing a suite).
counts = {"forked": 0, "plain": 0}
_lock = threading.Lock()


def _forkable(args, env, kwargs):
    if os.environ.get(SWITCH) == "1" or _server_broken:
        return False
    if any(name in os.environ or name in env for name in _SANITIZER_VARIABLES):
        return False
    if set(kwargs) - {"cwd", "env", "capture_output", "text", "timeout", "check"}:
        return False
    if not kwargs.get("capture_output"):
        return False
    args = [str(arg) for arg in args] if isinstance(args, (list, tuple)) else None
    if not args or len(args) < 2 or args[0] != PYTHON:
        return False
    return len(args) >= 3 if args[1] == "-c" else not args[1].startswith("-")


def _stop():
    global _server
    if _server is not None:
        _server.close()
        _server = None


def run(args, **kwargs):
    """subprocess.run(args, **kwargs) for `[/usr/bin/python3, script, *argv]`."""
    global _server, _server_broken
    env = dict(os.environ if kwargs.get("env") is None else kwargs["env"])
    if not _forkable(args, env, kwargs):
        counts["plain"] += 1
        return subprocess.run(args, **kwargs)
    args = [str(arg) for arg in args]
    cwd = os.fspath(kwargs.get("cwd") or os.getcwd())
    timeout = kwargs.get("timeout")
    with _lock:
        try:
            if _server is None:
                import atexit
                _server = _Server()
                atexit.register(_stop)
            if _startup_settings(env) != _server.settings:
                reply = ("fallback",)
            else:
                code = args[2] if args[1] == "-c" else None
                reply = _server.request({"path": None if code is not None else args[1], "code": code,
                                         "argv": args[3:] if code is not None else args[2:],
                                         "cwd": cwd, "env": env, "timeout": timeout})
        except (OSError, EOFError, pickle.UnpicklingError, struct.error):
            # A server that cannot answer is not used again; the script has not been run.
            _server_broken = True
            reply = ("fallback",)
    if reply[0] == "fallback":
        counts["plain"] += 1
        return subprocess.run(args, **kwargs)
    counts["forked"] += 1
    status, returncode, out, err = reply
    if kwargs.get("text"):
        import locale
        encoding = locale.getpreferredencoding(False)
        out, err = (data.decode(encoding).replace("\r\n", "\n").replace("\r", "\n") for data in (out, err))
    if status == "timeout":
        raise subprocess.TimeoutExpired(args, timeout, output=out, stderr=err)
    done = subprocess.CompletedProcess(args, returncode, out, err)
    if kwargs.get("check"):
        done.check_returncode()
    return done


# ---------------------------------------------------------------------------------------------
# Server side


def _top_level_names(folder):
    try:
        entries = os.listdir(folder)
    except OSError:
        return set()
    return {entry.partition(".")[0] for entry in entries
            if entry.endswith((".py", ".pyc", ".pyw")) or ".so" in entry or "." not in entry}


def _run_in_child(request, base_path, out_fd, err_fd):
    """Becomes the script's process; never returns."""
    code = 1
    try:
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(out_fd, 1)
        os.dup2(err_fd, 2)
        for fd in (null, out_fd, err_fd):
            os.close(fd)
        os.chdir(request["cwd"])
        os.environ.clear()
        os.environ.update(request["env"])
        entries = [p for p in request["env"].get("PYTHONPATH", "").split(os.pathsep) if p]
        if request["code"] is not None:
            # The interpreter's `-c`: the working folder ("") heads the path.
            sys.path[:] = [""] + entries + base_path
            sys.argv = ["-c"] + list(request["argv"])
        else:
            path = os.path.abspath(request["path"])
            sys.path[:] = [os.path.dirname(os.path.realpath(path))] + entries + base_path
            sys.argv = [request["path"]] + list(request["argv"])
        import importlib
        importlib.invalidate_caches()
        sys.dont_write_bytecode = bool(request["env"].get("PYTHONDONTWRITEBYTECODE"))
        # A fresh interpreter seeds its generators anew.
        import random
        random.seed()
        if "numpy" in sys.modules:
            sys.modules["numpy"].random.seed()
        code = _run_script(request["path"], request["code"])
    except BaseException:  # noqa: B902 - nothing may escape a forked child
        try:
            import traceback
            traceback.print_exc()
        except BaseException:  # noqa: B902
            pass
    finally:
        os._exit(code)


def _exit_code(error):
    code = error.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xFF
    try:
        print(code, file=sys.stderr)
    except BaseException:  # noqa: B902
        pass
    return 1


def _run_script(given, source):
    """Runs the script file `given`, or the `-c` code `source`, as `__main__`."""
    import runpy
    import types
    if source is None:
        path = os.path.abspath(given)
        try:
            with open(path, "rb"):
                pass
        except OSError as error:
            sys.stderr.write(f"{PYTHON}: can't open file {given!r}: [Errno {error.errno}] {error.strerror}\n")
            return 2
    else:
        path = "<string>"
    code = 0
    try:
        if source is None:
            runpy.run_path(path, run_name="__main__")
        else:
            main = types.ModuleType("__main__")
            main.__dict__["__builtins__"] = __builtins__
            sys.modules["__main__"] = main
            exec(compile(source, path, "exec"), main.__dict__)
    except SystemExit as error:
        code = _exit_code(error)
    except BaseException as error:  # noqa: B902
        # The interpreter's report starts at the script's own frame.
        tb = error.__traceback__
        while tb is not None and tb.tb_frame.f_code.co_filename != path:
            tb = tb.tb_next
        if tb is not None:
            error.__traceback__ = tb
        sys.excepthook(type(error), error, error.__traceback__)
        code = 1
    try:
        threading_module = sys.modules.get("threading")
        if threading_module is not None:
            threading_module._shutdown()
    except SystemExit as error:
        code = _exit_code(error)
    import atexit
    atexit._run_exitfuncs()
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except BaseException:  # noqa: B902
            if code == 0 and stream is sys.stdout:
                code = 120
    return code


def _wait(pid, timeout):
    """The child's wait status, or None when it ran past the timeout (it is then killed)."""
    import select
    import time
    deadline = None if timeout is None else time.monotonic() + timeout
    pidfd = os.pidfd_open(pid)
    try:
        while True:
            left = None if deadline is None else max(0.0, deadline - time.monotonic())
            ready, _, _ = select.select([pidfd], [], [], left)
            if ready:
                return os.waitpid(pid, 0)[1]
            if deadline is not None and time.monotonic() >= deadline:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                return None
    finally:
        os.close(pidfd)


def serve():
    import tempfile
    requests, replies = os.dup(0), os.dup(1)
    null = os.open(os.devnull, os.O_RDWR)
    os.dup2(null, 0)
    os.dup2(null, 1)
    os.close(null)
    base_path = sys.path[1:]
    try:
        import numpy  # noqa: F401
        import pandas  # noqa: F401
    except ImportError:
        pass
    while True:
        try:
            request = _receive(requests)
        except EOFError:
            return
        preloaded = {name.partition(".")[0] for name in sys.modules} - _STARTUP_MODULES
        entries = [p for p in request["env"].get("PYTHONPATH", "").split(os.pathsep) if p]
        if request["code"] is None:
            script_folder = os.path.dirname(os.path.realpath(os.path.join(request["cwd"], request["path"])))
        else:
            script_folder = request["cwd"]
        if any(_top_level_names(folder) & preloaded for folder in [script_folder] + entries):
            _send(replies, ("fallback",))
            continue
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            pid = os.fork()
            if pid == 0:
                os.close(requests)
                os.close(replies)
                _run_in_child(request, base_path, os.dup(out.fileno()), os.dup(err.fileno()))
            status = _wait(pid, request["timeout"])
            out.seek(0)
            err.seek(0)
            captured = out.read(), err.read()
        if status is None:
            _send(replies, ("timeout", None) + captured)
        else:
            _send(replies, ("done", os.waitstatus_to_exitcode(status)) + captured)


if __name__ == "__main__":
    serve()
