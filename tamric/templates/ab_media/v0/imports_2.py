import tarfile
import sys
import os
import pathlib
