"""The package's own failure type."""
from parvel_util.error import SafeError


class MediaDcrError(SafeError):
    """A failure of a media computation whose text may be shown to users."""

    @classmethod
    def from_safe(cls, message):
        """The error for a message that holds no user data and may be shown as it is."""
        return cls(message)
