"""Versions of the files that the package exchanges with the room's users."""

# The "version" of the audiences.json documents that the audience lists write
# and that the advertiser stores.
AUDIENCES_JSON_SUPPORTED_VERSION = 1
