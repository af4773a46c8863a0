"""Matches two tables on key columns and publishes noisy statistics of the match.

Runs in the matching container as "python3 /input/match.py". The configuration
is /input/matching_node_config.json; the two tables are mounted below /input
under the names listed in its "dependency_paths". Everything goes to /output:
the matched table (through parvel_util.sql), one statistics file per input
table and the noisy result statistics.

The query is only ever interpreted here, as data: no column name or other text
of the configuration is turned into code or into a pandas expression.
"""
import csv
import json
import math
import os

import numpy as np
import pandas as pd

from parvel_util import sql as parvel_sql
from parvel_util.error import SafeError, catch_safe_error

# Roots of the container's mounts. Tests point them at temporary folders; in
# the enclave they are always these two.
INPUT_DIR = "/input"
OUTPUT_DIR = "/output"
# None draws the noise from fresh operating system entropy; tests fix a seed.
NOISE_SEED = None

CONFIG_FILE = "matching_node_config.json"
DATASET_FILE = "dataset.csv"
TYPES_FILE = "types"
RESULTS_STATISTICS_FILE = "results_statistics.csv"

FIRST_SUFFIX = "_ds1"
SECOND_SUFFIX = "_ds2"
# Row labels used while joining; they never end in a suffix above, so they
# cannot collide with a suffixed column.
FIRST_ROW = "#row1"
SECOND_ROW = "#row2"

MAX_QUERY_DEPTH = 32

INTEGER_TEXT = r"[+-]?[0-9]+"


class MatchNodeError(SafeError):
    """A failure of the matching whose text is safe to show to users."""


# --- Configuration ----------------------------------------------------------


class Settings:
    def __init__(self, query, dependency_paths, round_to, epsilon, sensitivity):
        self.query = query
        self.dependency_paths = dependency_paths
        self.round_to = round_to
        self.epsilon = epsilon
        self.sensitivity = sensitivity

    def noise_probability(self):
        """The success probability of each geometric draw of the noise."""
        try:
            return 1.0 - math.exp(-self.epsilon / self.sensitivity)
        except OverflowError:  # a ratio beyond the float range
            return math.nan


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _positive_setting(config, key, integer):
    value = config.get(key)
    # Python's JSON reader gives ints of any size and accepts NaN and Infinity.
    valid = _is_number(value) and (isinstance(value, int) or math.isfinite(value)) and value > 0
    if integer:
        valid = valid and isinstance(value, int)
    if not valid:
        kind = "a positive integer" if integer else "a positive number"
        raise MatchNodeError(f'Match node config: "{key}" must be {kind}')
    return value


def read_config():
    path = os.path.join(INPUT_DIR, CONFIG_FILE)
    if not os.path.isfile(path):
        raise MatchNodeError("Match node config not found")
    try:
        with open(path, "r", encoding="utf-8") as f:
            config = json.load(f)
    except (ValueError, RecursionError):
        # ValueError covers malformed JSON and bytes that are not UTF-8.
        raise MatchNodeError("Failed to parse JSON config for Match node") from None
    if not isinstance(config, dict):
        raise MatchNodeError("Match node config must be a JSON object")
    if "query" not in config:
        raise MatchNodeError('Match node config has no "query"')
    paths = config.get("dependency_paths")
    if not isinstance(paths, list) or not all(isinstance(p, str) for p in paths):
        raise MatchNodeError('Match node config: "dependency_paths" must be a list of texts')
    settings = Settings(
        query=config["query"],
        dependency_paths=paths,
        round_to=_positive_setting(config, "round", integer=True),
        epsilon=_positive_setting(config, "epsilon", integer=False),
        sensitivity=_positive_setting(config, "sensitivity", integer=False),
    )
    if not 0 < settings.noise_probability() <= 1:
        raise MatchNodeError('Match node config: "epsilon" / "sensitivity" is out of range')
    return settings


# --- Data sets --------------------------------------------------------------


def input_path(entry):
    """The path of a configured entry below the input root.

    An entry names something that was mounted into /input; an absolute path or
    one that climbs out of /input is refused, so the configuration can never
    make the script read other files of the container.
    """
    refused = MatchNodeError(
        f"Invalid dependency path {entry!r}: it must name an entry inside /input"
    )
    if entry == "" or "\0" in entry or os.path.isabs(entry):
        raise refused
    normal = os.path.normpath(entry)
    if normal in (os.curdir, os.pardir) or normal.startswith(os.pardir + os.sep):
        raise refused
    return os.path.join(INPUT_DIR, normal)


class DataSet:
    """One input table: a CSV file with a header line, or a table directory."""

    def __init__(self, entry):
        self.path = input_path(entry)
        if not os.path.exists(self.path):
            raise MatchNodeError(f"Dependency {entry!r} not found in /input")
        # The name in messages is the mount name as the user wrote it; the
        # table name, used for file and column names, is its lower case.
        self.name = os.path.basename(self.path)
        self.table = self.name.lower()
        self.is_directory = os.path.isdir(self.path)
        if self.is_directory:
            self.data_path = os.path.join(self.path, DATASET_FILE)
            if not os.path.isfile(self.data_path):
                raise MatchNodeError(f"Table {self.name} has no {DATASET_FILE}")
        else:
            self.data_path = self.path
        self.is_empty = os.path.getsize(self.data_path) == 0
        self.frame = None

    def load(self):
        if self.is_directory:
            self.frame = self._read_directory()
        else:
            self.frame = self._read_file()

    def _read_text(self):
        """The cells of the data file as texts, the header line (if any) as a row.

        Reading without a header makes a row with more cells than the first
        line an error, where a header would turn the extra cells into an index.
        """
        try:
            return pd.read_csv(
                self.data_path,
                header=None,
                dtype=str,
                # Only an empty cell is null: texts such as "NA" or "null"
                # are values of the table.
                keep_default_na=False,
                na_values=[""],
                # A blank line is a row of a one-column table whose value is null.
                skip_blank_lines=False,
            )
        except (ValueError, pd.errors.ParserError, UnicodeDecodeError):
            raise MatchNodeError(f"Failed to read the data of table {self.name}") from None

    def _read_file(self):
        if self.is_empty:
            return pd.DataFrame()
        text = self._read_text()
        names = ["" if pd.isna(cell) else cell for cell in text.iloc[0]]
        if len(set(names)) != len(names):
            raise MatchNodeError(f"Table {self.name} has two columns of the same name")
        rows = text.iloc[1:].reset_index(drop=True)
        return pd.DataFrame({name: _infer_column(rows.iloc[:, i]) for i, name in enumerate(names)})

    def _read_directory(self):
        types_path = os.path.join(self.path, TYPES_FILE)
        if not os.path.isfile(types_path):
            raise MatchNodeError(f"Table {self.name} has no {TYPES_FILE} schema file")
        try:
            schema = parvel_sql._get_numpy_dtypes_for_table_schema(types_path)
        except Exception:  # noqa: BLE001 - any schema fault is the same user error
            raise MatchNodeError(f"Failed to read the schema of table {self.name}") from None
        names = [name for name, _ in schema]
        if len(set(names)) != len(names):
            raise MatchNodeError(f"Table {self.name} has two columns of the same name")
        if self.is_empty:
            return pd.DataFrame(
                {name: pd.Series(dtype=_nullable_dtype(dtype)) for name, dtype in schema}
            )
        text = self._read_text()
        if text.shape[1] != len(schema):
            raise MatchNodeError(
                f"Table {self.name} has {text.shape[1]} columns but its schema has {len(schema)}"
            )
        columns = {}
        for position, (name, dtype) in enumerate(schema):
            columns[name] = self._typed(text.iloc[:, position], name, dtype)
        return pd.DataFrame(columns)

    def _typed(self, column, name, dtype):
        kind = _nullable_dtype(dtype)
        if kind == "Int64":
            values = _as_integers(column)
            if values is None:
                raise MatchNodeError(f"Table {self.name}, Column {name} holds a value that is not an integer")
            return values
        if kind == "float64":
            try:
                return pd.to_numeric(column, errors="raise").astype("float64")
            except (ValueError, TypeError):
                raise MatchNodeError(f"Table {self.name}, Column {name} holds a value that is not a number") from None
        return column


def _nullable_dtype(dtype):
    """The column type used while matching: integers keep their nulls."""
    if np.issubdtype(dtype, np.integer):
        return "Int64"
    if np.issubdtype(dtype, np.floating):
        return "float64"
    return "object"


def _as_integers(column):
    """The texts of a column as nullable 64-bit integers, or None if one is not an integer.

    Parsing goes through the texts and never through floats, so large values
    stay exact and a null stays null.
    """
    present = column.notna().to_numpy(dtype=bool)
    texts = column[present]
    values = np.zeros(len(column), dtype=np.int64)
    if not texts.empty:
        if not texts.str.fullmatch(INTEGER_TEXT).all():
            return None
        try:
            numbers = pd.to_numeric(texts, errors="raise")
        except (ValueError, TypeError):
            return None
        if numbers.dtype != np.int64:  # out of the 64-bit range
            return None
        values[present] = numbers.to_numpy()
    # Built from the values and the null mask directly: assigning into an
    # Int64 series would pass through floats and round large values.
    return pd.Series(pd.arrays.IntegerArray(values, ~present), index=column.index)


def _infer_column(column):
    """The type of a column of a CSV file: integers, then numbers, then text."""
    if not column.notna().any():
        return column
    integers = _as_integers(column)
    if integers is not None:
        return integers
    try:
        return pd.to_numeric(column, errors="raise").astype("float64")
    except (ValueError, TypeError):
        return column


def open_datasets(entries):
    datasets = [DataSet(entry) for entry in entries]
    if len(datasets) != 2:
        raise MatchNodeError(f"Match node requires exactly two data sets, got {len(datasets)}")
    first, second = datasets
    if first.table == second.table:
        # Both statistics files and the renamed columns would share one name.
        raise MatchNodeError(f"The two data sets have the same table name {first.table}")
    for dataset in datasets:
        dataset.load()
    return first, second


# --- Query ------------------------------------------------------------------


def _single_key(node):
    if not isinstance(node, dict) or len(node) != 1:
        raise MatchNodeError("Invalid query: every expression is an object with one key")
    return next(iter(node.items()))


def _column_of(operand):
    key, value = _single_key(operand)
    if key != "var":
        raise MatchNodeError("Unsupported operation " + key)
    if not isinstance(value, str) or "." not in value:
        raise MatchNodeError(f"Invalid column reference {value!r}: expected a table name, '.' and a column name")
    return value.split(".", 1)[1]


def _comparisons(node, depth):
    """The (left column, right column) pairs of an "==" or an "and"."""
    if depth > MAX_QUERY_DEPTH:
        raise MatchNodeError("Invalid query: expressions are nested too deeply")
    key, value = _single_key(node)
    if key == "==":
        if not isinstance(value, list) or len(value) != 2:
            raise MatchNodeError("Invalid query: == compares exactly two columns")
        return [(_column_of(value[0]), _column_of(value[1]))]
    if key == "and":
        if not isinstance(value, list) or not value:
            raise MatchNodeError("Invalid query: and needs a list of expressions")
        pairs = []
        for item in value:
            pairs.extend(_comparisons(item, depth + 1))
        return pairs
    raise MatchNodeError("Unsupported operation " + key)


def parse_query(query):
    """The key groups of the query, in join order; each a list of column pairs."""
    key, value = _single_key(query)
    if key == "or":
        if not isinstance(value, list) or not value:
            raise MatchNodeError("Invalid query: or needs a list of expressions")
        return [_comparisons(item, 1) for item in value]
    if key in ("and", "=="):
        return [_comparisons(query, 0)]
    raise MatchNodeError("Unsupported operation " + key)


def _side(group, index):
    return [pair[index] for pair in group]


def _distinct(items):
    seen = []
    for item in items:
        if item not in seen:
            seen.append(item)
    return seen


def _is_text(dtype):
    return not (pd.api.types.is_numeric_dtype(dtype) or pd.api.types.is_bool_dtype(dtype))


def check_columns(first, second, groups):
    for dataset, index in ((first, 0), (second, 1)):
        for group in groups:
            for column in _side(group, index):
                if column not in dataset.frame.columns:
                    raise MatchNodeError(f"Table {dataset.name} has no column {column}")
    for group in groups:
        for left, right in group:
            if _is_text(first.frame[left].dtype) != _is_text(second.frame[right].dtype):
                raise MatchNodeError(
                    f"Cannot match column {left} of table {first.name} with column {right} "
                    f"of table {second.name}: one holds numbers, the other text"
                )


# --- Keys and statistics ----------------------------------------------------


def key_mask(frame, columns):
    """The rows without a null in the columns; an empty text counts as null."""
    mask = pd.Series(True, index=frame.index)
    for column in _distinct(columns):
        values = frame[column]
        mask &= values.notna().to_numpy(dtype=bool)
        if _is_text(values.dtype):
            mask &= (values != "").fillna(True).to_numpy(dtype=bool)
    return mask


def check_unique_keys(first, second, groups):
    for dataset, index in ((first, 0), (second, 1)):
        for group in groups:
            columns = _distinct(_side(group, index))
            label = f"Table {dataset.name}, Group ({','.join(columns)})"
            keys = dataset.frame.loc[key_mask(dataset.frame, columns), columns]
            if keys.empty:
                raise MatchNodeError(f"{label} has no unique values")
            if keys.duplicated().any():
                raise MatchNodeError(f"{label} included non-unique values.")


def write_rows(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)


def write_input_statistics(dataset, groups, index):
    frame = dataset.frame
    rows = [["", "Number of rows", len(frame)]]
    for column in _distinct(c for group in groups for c in _side(group, index)):
        present = frame.loc[key_mask(frame, [column]), column]
        rows.append([column, "Number of unique keys", int(present.nunique())])
        rows.append([column, "Number of keys without NULLs", len(present)])
    column_groups = _distinct(tuple(_distinct(_side(group, index))) for group in groups)
    for number, columns in enumerate(column_groups, start=1):
        rows.append([
            f"Compound Key {number} ({','.join(columns)})",
            "Number of compound keys without NULLs",
            int(key_mask(frame, list(columns)).sum()),
        ])
    write_rows(os.path.join(OUTPUT_DIR, f"{dataset.table}_statistics.csv"), rows)


def noisy_count(count, rng, settings):
    """The count plus two-sided geometric noise, rounded to a multiple of "round"."""
    p = settings.noise_probability()
    noise = int(rng.geometric(p)) - int(rng.geometric(p))
    return int(np.rint((count + noise) / settings.round_to)) * settings.round_to


def write_result_statistics(total, groups, matched_counts, settings):
    rng = np.random.default_rng(NOISE_SEED)
    rows = [["", "Approx. number of rows", noisy_count(total, rng, settings)]]
    for number, (group, count) in enumerate(zip(groups, matched_counts), start=1):
        condition = " AND ".join(f"{left}={right}" for left, right in group)
        rows.append([
            f"Group {number} ({condition})",
            "Approx. number of result rows matched by this condition",
            noisy_count(count, rng, settings),
        ])
    write_rows(os.path.join(OUTPUT_DIR, RESULTS_STATISTICS_FILE), rows)


# --- Matching ---------------------------------------------------------------


def result_columns(first, second):
    """The output column names: a name present in both tables gets its table name."""
    shared = set(first.frame.columns) & set(second.frame.columns)
    names = [
        f"{column}_{dataset.table}" if column in shared else column
        for dataset in (first, second)
        for column in dataset.frame.columns
    ]
    seen = set()
    for name in names:
        if name in seen:
            raise MatchNodeError(f"The matched table would have two columns named {name}")
        seen.add(name)
    return names


def _key_dtype(left, right):
    """The type both sides of a comparison are compared in."""
    if _is_text(left):
        return "object"
    if pd.api.types.is_integer_dtype(left) and pd.api.types.is_integer_dtype(right):
        return "Int64"
    return "float64"


def _key_rows(frame, rows, columns, dtypes, label):
    """The key values of the rows, one column per comparison, with each row's label."""
    keys = pd.DataFrame(
        {f"k{i}": frame.loc[rows, column].astype(dtype) for i, (column, dtype) in enumerate(zip(columns, dtypes))},
        index=rows,
    )
    keys[label] = rows
    return keys


def match(first, second, groups):
    """Joins the tables group by group; returns the matched rows and each group's count.

    Each group joins only the rows that the earlier groups left unmatched, and a
    row whose key holds a null is never matched. Keys are unique in both
    tables, so every match pairs one row with one row.
    """
    left = first.frame.add_suffix(FIRST_SUFFIX).reset_index(drop=True)
    right = second.frame.add_suffix(SECOND_SUFFIX).reset_index(drop=True)
    free_left, free_right = left.index, right.index
    parts, counts = [], []
    for group in groups:
        left_columns = [c + FIRST_SUFFIX for c in _side(group, 0)]
        right_columns = [c + SECOND_SUFFIX for c in _side(group, 1)]
        dtypes = [_key_dtype(left[l].dtype, right[r].dtype) for l, r in zip(left_columns, right_columns)]
        left_rows = free_left[key_mask(left.loc[free_left], left_columns).to_numpy()]
        right_rows = free_right[key_mask(right.loc[free_right], right_columns).to_numpy()]
        pairs = pd.merge(
            _key_rows(left, left_rows, left_columns, dtypes, FIRST_ROW),
            _key_rows(right, right_rows, right_columns, dtypes, SECOND_ROW),
            how="inner",
            on=[f"k{i}" for i in range(len(dtypes))],
        )[[FIRST_ROW, SECOND_ROW]]
        # Distinct integers beyond 2**53 can meet as one float when compared
        # with a float column; a row is still matched at most once.
        pairs = pairs.drop_duplicates(FIRST_ROW).drop_duplicates(SECOND_ROW)
        parts.append(pd.concat(
            [
                left.loc[pairs[FIRST_ROW]].reset_index(drop=True),
                right.loc[pairs[SECOND_ROW]].reset_index(drop=True),
            ],
            axis=1,
        ))
        counts.append(len(pairs))
        free_left = free_left.difference(pairs[FIRST_ROW])
        free_right = free_right.difference(pairs[SECOND_ROW])

    names = result_columns(first, second)
    result = pd.concat(parts, ignore_index=True)
    result.columns = names
    # Concatenation may widen column types (an integer column with a null, or
    # any column of an empty part); each column gets its input type back, and
    # integer columns stay nullable so a missing value is never written as 0.
    dtypes = list(first.frame.dtypes) + list(second.frame.dtypes)
    result = pd.DataFrame(
        {name: result.iloc[:, i].astype(dtype) for i, (name, dtype) in enumerate(zip(names, dtypes))}
    )
    return result, counts


def write_dry_run(first, second):
    """Publishes only the schema of the result, with an empty dataset.csv."""
    names = result_columns(first, second)
    dtypes = list(first.frame.dtypes) + list(second.frame.dtypes)
    schema = pd.DataFrame({
        name: pd.Series(dtype="int64" if pd.api.types.is_integer_dtype(dtype) else dtype)
        for name, dtype in zip(names, dtypes)
    })
    parvel_sql.write_sql_data_to_dir(schema, OUTPUT_DIR)
    with open(os.path.join(OUTPUT_DIR, DATASET_FILE), "w", encoding="utf-8"):
        pass


def run():
    settings = read_config()
    first, second = open_datasets(settings.dependency_paths)
    os.makedirs(OUTPUT_DIR, exist_ok=True)
    if first.is_empty and second.is_empty:
        write_dry_run(first, second)
        return

    groups = parse_query(settings.query)
    check_columns(first, second, groups)
    check_unique_keys(first, second, groups)
    write_input_statistics(first, groups, 0)
    write_input_statistics(second, groups, 1)

    result, matched_counts = match(first, second, groups)
    parvel_sql.write_sql_data_to_dir(result, OUTPUT_DIR)
    write_result_statistics(len(result), groups, matched_counts, settings)


def main():
    # Called the same way as the scripting nodes' wrapper calls it; there are
    # no paths of a user program to rewrite here.
    with catch_safe_error([]):
        run()


if __name__ == "__main__":
    main()
