import tarfile
import sys
import os
import pathlib
import json
