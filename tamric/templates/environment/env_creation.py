import subprocess
import json

create_env_script = """
set -euo pipefail

function time_execution () {
  echo "Starting '$1'"
  local start=$(date +%s)
  shift 1
  echo Running "$@"
  eval "$@"
  local end=$(date +%s)
  echo "Completed in $(expr $end - $start) seconds"
}

# add git to PATH, used by pip if the package comes from git
export PATH=$(ls -1 /nix/store/*git*/bin/* | xargs dirname | sort -u | tr '\n' ':')${PATH+:${PATH}}
export PATH=$(ls -1 /nix/store/*zstd*/bin/* | xargs dirname | sort -u | tr '\n' ':')${PATH+:${PATH}}

# add libz.so and libstdc++.so to LD_LIBRARY_PATH, used by some packages
export LD_LIBRARY_PATH=$(ls -1 /nix/store/*zlib*/lib/libz.so | xargs dirname | sort -u | tr '\n' ':')${LD_LIBRARY_PATH+:${LD_LIBRARY_PATH}}
export LD_LIBRARY_PATH=$(ls -1 /nix/store/*gcc*/lib/libstdc++.so | xargs dirname | sort -u | tr '\n' ':')${LD_LIBRARY_PATH+:${LD_LIBRARY_PATH}}

# add system python to PATH to include system packages in the virtual environment
export PYTHONPATH=$(python -c "import sys; print(sys.path[-1])")

# create virtual environment with system site packages
python -m venv --system-site-packages /scratch/custom_environment
source /scratch/custom_environment/bin/activate

time_execution "pip install requirements" "pip install -r /input/requirements.txt"
pip list --format=json > /tmp/pip_list.json
time_execution "compress virtual environment" "tar -cf - -C /scratch custom_environment | zstd -19 -T0 -o /scratch/custom_environment.tar.zst"
time_execution "move environment to output" "mv /scratch/custom_environment.tar.zst /output"
"""

with open("/tmp/create_env.sh", "w") as file:
    file.write(create_env_script)
    
create_env_command = ["bash", "/tmp/create_env.sh"]
create_env_process = subprocess.run(create_env_command, capture_output=True)
create_env_stdout_log = create_env_process.stdout.decode()
create_env_stderr_log = create_env_process.stderr.decode()
if create_env_process.returncode != 0:
    raise Exception(f"Environment creation failed, out={create_env_stdout_log} err={create_env_stderr_log}")

with open("/tmp/pip_list.json") as file:
    pip_list = json.load(file)

report = {
    "create_env_stdout_log": create_env_stdout_log,
    "create_env_stderr_log": create_env_stderr_log,
    "pip_list": pip_list
}

with open("/output/report.json", "w") as file:
    json.dump(report, file)