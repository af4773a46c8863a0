import json
import os
import pathlib
import sys
import tarfile
from typing import Any, Dict, List
