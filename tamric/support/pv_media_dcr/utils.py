"""Helpers of the package's scripts.

`get_spark_config(input_files)` sizes a Spark session for the data at the
given paths, with the same settings the table validation computes: the
container's memory less a reserve for the driver, its processors, and a
partition count that splits the largest input into parts of a size the
memory allows.
"""
import os

MIB = 1024 * 1024
GIB = 1024 * MIB
EXTRA_HEAP_BYTES = 2 * 512 * MIB
MIN_TARGET_PARTITION_BYTES = 32 * MIB
TASKS_PER_CPU = 3
PARTITION_MEMORY_SHARE = 0.5
EMPTY_INPUT_PARTITIONS = 200
DEFAULT_CONTAINER_MEMORY = 4 * GIB
CGROUP_MEMORY_FILES = (
    "/sys/fs/cgroup/memory.max",
    "/sys/fs/cgroup/memory/memory.limit_in_bytes",
)

_PARQUET_MAGIC = b"PAR1"


def log(text):
    print(text, flush=True)


def container_memory():
    """The memory limit of the container, or what the machine has free when
    the limit is "max"; 4 GiB when no limit file exists."""
    for path in CGROUP_MEMORY_FILES:
        if os.path.exists(path):
            with open(path) as f:
                text = f.read().strip()
            if text == "max":
                import psutil

                return psutil.virtual_memory().available
            return int(text)
    log("Unable to determine available memory from cgroup, assuming 4G")
    return DEFAULT_CONTAINER_MEMORY


def _is_parquet_file(path):
    with open(path, "rb") as f:
        return f.read(len(_PARQUET_MAGIC)) == _PARQUET_MAGIC


def data_size(path):
    """The size of the data at `path`: a Parquet file counts its uncompressed
    column data, any other file its bytes, a directory the sum of its files."""
    if os.path.isfile(path):
        if not _is_parquet_file(path):
            return os.path.getsize(path)
        import pyarrow.parquet as pq

        metadata = pq.ParquetFile(path).metadata
        return sum(
            metadata.row_group(g).column(c).total_uncompressed_size
            for g in range(metadata.num_row_groups)
            for c in range(metadata.num_columns)
        )
    if os.path.isdir(path):
        return sum(
            data_size(os.path.join(root, name)) for root, _, files in os.walk(path) for name in files
        )
    raise Exception(f"The path {path} is neither a file nor a directory.")


def partition_count(file_size, spark_memory, cpus):
    if file_size == 0:
        return EMPTY_INPUT_PARTITIONS
    tasks = TASKS_PER_CPU * cpus
    max_target = int(PARTITION_MEMORY_SHARE * spark_memory / tasks) // MIB * MIB
    max_target = max(max_target, MIN_TARGET_PARTITION_BYTES)
    target = max_target
    while file_size // target < tasks:
        if target / 2 < MIN_TARGET_PARTITION_BYTES:
            break
        target //= 2
    log(f"File size: {file_size}")
    log(f"Max target partition size: {max_target}")
    log(f"Target partition size: {target}")
    return -(-file_size // target)


def get_spark_config(input_files, memory=None, cpus=None):
    """The Spark settings for the data at `input_files`, as (name, value)
    pairs of texts, for `spark_session(..., config=...)`. `memory` (bytes) and
    `cpus` default to what the container offers."""
    memory = container_memory() if memory is None else memory
    cpus = os.cpu_count() if cpus is None else cpus
    spark_memory = memory - EXTRA_HEAP_BYTES
    spark_memory_4096 = spark_memory // 4096 * 4096
    largest = max((data_size(path) for path in input_files), default=0)
    partitions = partition_count(largest, spark_memory, cpus)
    settings = [
        ("spark.sql.shuffle.partitions", str(partitions)),
        ("spark.default.parallelism", str(partitions)),
        ("spark.driver.cores", str(cpus)),
        ("spark.driver.memory", str(spark_memory_4096)),
    ]
    log("Spark settings:")
    for key, value in settings:
        log(f"('{key}', '{value}')")
    return settings
