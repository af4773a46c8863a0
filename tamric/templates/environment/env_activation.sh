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

time_execution "copy environment to scratch" "cp /input/custom_environment/custom_environment.tar.zst /scratch"
time_execution "decompress environment" "zstd -dc /scratch/custom_environment.tar.zst | tar -xf - -C /scratch"
time_execution "remove compressed environment" "rm /scratch/custom_environment.tar.zst"
source /scratch/custom_environment/bin/activate
exec python "$1"