import json
import os
import pathlib
import sys
import tarfile
