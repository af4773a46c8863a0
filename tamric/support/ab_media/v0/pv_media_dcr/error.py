"""The error that carries a message meant for the room's users."""
try:
    # In the enclave the utility package reports its safe errors by their text
    # alone; deriving from its class lets `catch_safe_error` recognise ours.
    from parvel_util.error import SafeError as _SafeBase
except ImportError:  # the package is also used where the utility package is absent
    _SafeBase = Exception


class MediaDcrError(_SafeBase):
    """A failure whose message may be shown to the users of the room.

    Build it with `MediaDcrError.from_safe(message)`; the message must not
    contain data of the room (user ids, matching ids), only what the caller
    sent or counts and names of the room's own structure.
    """

    @classmethod
    def from_safe(cls, message):
        """Returns the error with the given user-facing message."""
        return cls(str(message))
