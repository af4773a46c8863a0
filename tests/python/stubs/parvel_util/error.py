"""Stand-in for parvel_util.error: safe errors and the wrapper that reports them."""
import contextlib
import sys
import traceback


class SafeError(Exception):
    """An error whose text may be shown to users."""


@contextlib.contextmanager
def catch_safe_error(transform_paths=None):
    """Runs the body; reports failures on stderr and exits with status 1.

    A SafeError is reported by its text; any other failure by its traceback,
    with every path text passed through the functions of transform_paths.
    """
    try:
        yield
    except SafeError as e:
        sys.stderr.write(f"{type(e).__name__}: {e}\n")
        sys.exit(1)
    except Exception:  # noqa: BLE001 - the wrapper reports every failure
        text = traceback.format_exc()
        for transform in transform_paths or []:
            text = transform(text)
        sys.stderr.write(text)
        sys.exit(1)
