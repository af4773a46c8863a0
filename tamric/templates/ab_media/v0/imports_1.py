import tarfile
import sys
import pathlib
