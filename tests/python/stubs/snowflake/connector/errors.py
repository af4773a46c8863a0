"""Stand-in for snowflake.connector.errors."""


class Error(Exception):
    pass


class ProgrammingError(Error):
    pass
