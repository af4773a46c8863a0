"""Fixtures of the media support package tests: the CSV table switch and a
small room whose data nodes have run."""
import os

import pytest
from ab_media_room import Room, tables, use_package


def pytest_collectstart(collector):
    if isinstance(collector, pytest.Module):
        use_package()


@pytest.fixture(scope="module", autouse=True)
def csv_tables():
    """No Parquet engine here: the package's tables are CSV files."""
    old = os.environ.get(tables.TABLE_FORMAT_VARIABLE)
    os.environ[tables.TABLE_FORMAT_VARIABLE] = "csv"
    yield
    if old is None:
        del os.environ[tables.TABLE_FORMAT_VARIABLE]
    else:
        os.environ[tables.TABLE_FORMAT_VARIABLE] = old


@pytest.fixture(scope="module")
def room(tmp_path_factory):
    """A room whose data nodes have run."""
    room = Room(tmp_path_factory.mktemp("room"))
    room.run_data_nodes()
    return room
