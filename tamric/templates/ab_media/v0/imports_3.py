import os
import tarfile
import sys
import pathlib
