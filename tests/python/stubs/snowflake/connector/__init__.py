"""Stand-in for snowflake.connector: an account held in memory.

A test fills SERVICE (the staged files, the table description, a statement to
fail) and reads back what the script asked: the connection settings, every
statement in order, and which cursors and connections were closed. GET writes
the staged file into the local folder its second literal names, under the last
component of the file's name.
"""
from . import errors

__all__ = ["connect", "errors", "SERVICE"]


class Service:
    def __init__(self):
        self.reset()

    def reset(self):
        # (listed name, bytes) in listing order
        self.staged_files = []
        # rows of DESCRIBE TABLE: (name, type, kind, null?, ...)
        self.description = []
        # listed names that a GET leaves out of the local folder
        self.not_downloaded = set()
        # a statement prefix (or "connect", "cursor") that fails
        self.fail_on = None
        self.connections = []
        self.statements = []
        self.closed = []

    def check(self, what, settings=None):
        if self.fail_on is not None and what.startswith(self.fail_on):
            user = (settings or self.connections[-1]).get("user")
            password = (settings or self.connections[-1]).get("password")
            raise errors.ProgrammingError(f"{what!r} failed for user {user} (password {password})")


SERVICE = Service()


def _literals(statement):
    """The quoted literals of a statement, unescaped."""
    found, i = [], 0
    while True:
        start = statement.find("'", i)
        if start < 0:
            return found
        text, i = [], start + 1
        while statement[i] != "'":
            if statement[i] == "\\":
                i += 1
            text.append(statement[i])
            i += 1
        found.append("".join(text))
        i += 1


class Cursor:
    def __init__(self):
        self._rows = []

    def execute(self, statement):
        SERVICE.statements.append(statement)
        SERVICE.check(statement)
        if statement.startswith("LIST "):
            self._rows = [(name, len(data), "md5", "date") for name, data in SERVICE.staged_files]
        elif statement.startswith("DESCRIBE TABLE "):
            self._rows = list(SERVICE.description)
        elif statement.startswith("GET "):
            source, target = _literals(statement)
            assert target.startswith("file://") and target.endswith("/"), target
            folder = target[len("file://"):]
            for name, data in SERVICE.staged_files:
                if source.endswith("/" + name.split("/", 1)[-1]) and name not in SERVICE.not_downloaded:
                    with open(folder + name.rsplit("/", 1)[-1], "wb") as f:
                        f.write(data)
            self._rows = []
        else:
            raise errors.ProgrammingError(f"unexpected statement {statement!r}")
        return self

    def fetchall(self):
        return list(self._rows)

    def close(self):
        SERVICE.closed.append("cursor")


class Connection:
    def cursor(self):
        SERVICE.check("cursor")
        return Cursor()

    def close(self):
        SERVICE.closed.append("connection")


def connect(**settings):
    SERVICE.check("connect", settings)
    SERVICE.connections.append(settings)
    return Connection()
