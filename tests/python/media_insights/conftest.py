"""The shared test helpers of tests/python/ (node_room, support_archives) are
importable from this folder's tests, which run in a pytest process of their own."""
import sys
from pathlib import Path

HELPERS = str(Path(__file__).resolve().parents[1])
if HELPERS not in sys.path:
    sys.path.insert(0, HELPERS)
