"""Insights: how the users of an audience differ from the users the publisher can address.

Two steps share a working SQLite database (db_path; the caller removes it):
prepare_advertiser_data or prepare_advertiser_data_for_created_audiences
stores the audiences to describe, compute_data_insights describes them.

The working database holds the tables audiences (position, audience_type,
reach) and audience_users (position, user_id). Only the publisher users
enter it; audience types stay values, never names of tables or files.
"""
import csv
import json
import os

from . import store, util
from .errors import MediaDcrError
from .lookalike import USERS_FILE

SEGMENTS_JSON = "segments.json"
SEGMENTS_CSV = "segments.csv"
VALUE_COLUMNS = ["affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
                 "addressable_audience_size", "count_users_overlap"]


def _create_audience_tables(db):
    # reach has no declared type, so 10 and 10.5 come back as they were given.
    db.execute("CREATE TABLE audiences (position INTEGER PRIMARY KEY, audience_type TEXT, reach)")
    db.execute("CREATE TABLE audience_users (position INTEGER, user_id TEXT)")


def prepare_advertiser_data(db_path, output_dir, matching_path):
    """Stores the advertiser's audiences: per type, the publisher users whose matching id it labels.

    Every audience type of the advertiser is stored, in type order, with
    reach null; a type that matches nobody has no users.
    """
    os.makedirs(output_dir, exist_ok=True)
    with store.connect(db_path, fresh=True) as db:
        util.attach(db, "matching_db", matching_path, "matching")
        _create_audience_tables(db)
        db.execute(
            "INSERT INTO audiences (audience_type, reach)"
            " SELECT DISTINCT audience_type, NULL FROM matching_db.audiences ORDER BY audience_type"
        )
        db.execute(
            "INSERT INTO audience_users"
            " SELECT DISTINCT t.position, m.user_id FROM audiences AS t"
            " JOIN matching_db.audiences AS a ON a.audience_type = t.audience_type"
            " JOIN matching_db.matching AS m ON m.matching_id = a.matching_id"
        )
        db.commit()
        db.execute("DETACH DATABASE matching_db")


def prepare_advertiser_data_for_created_audiences(db_path, output_dir, created_audiences_dir,
                                                  created_audiences_config_path):
    """Stores the lookalike audiences that create_activated_audiences wrote, in the order of its list."""
    listed = util.read_json(created_audiences_config_path, "created audiences")
    entries = listed.get("activated_audiences") if isinstance(listed, dict) else None
    if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
        raise MediaDcrError.from_safe("The created audiences list is damaged")
    os.makedirs(output_dir, exist_ok=True)
    with store.connect(db_path, fresh=True) as db:
        _create_audience_tables(db)
        for position, entry in enumerate(entries, start=1):
            name = entry.get("users_file")
            # The list names a file of its own directory, never another path.
            if not isinstance(name, str) or not USERS_FILE.fullmatch(name):
                raise MediaDcrError.from_safe("The created audiences list is damaged")
            db.execute("INSERT INTO audiences VALUES (?, ?, ?)", (position, entry.get("audience_type"), entry.get("reach")))
            with open(os.path.join(created_audiences_dir, name), "r", encoding="utf-8", newline="") as f:
                users = {row[0] for row in csv.reader(f) if row}
            db.executemany("INSERT INTO audience_users VALUES (?, ?)", [(position, u) for u in sorted(users)])


def _create_attributes(db, demographics, drop_na_segments):
    """Fills the temporary table attributes (user_id, attribute, value) for the addressable users.

    Returns the attribute names: "segment", then with demographics "age" and "gender".
    """
    sources = [("segment", "segments_db.segments", "segment")]
    if demographics:
        sources += [("age", "demographics_db.demographics", "age"), ("gender", "demographics_db.demographics", "gender")]
    db.execute("CREATE TEMP TABLE attributes (user_id TEXT, attribute TEXT, value)")
    for attribute, table, column in sources:
        condition = f" WHERE t.{column} IS NOT NULL AND t.{column} <> ''" if drop_na_segments else ""
        db.execute(
            f"INSERT INTO attributes SELECT DISTINCT t.user_id, '{attribute}', t.{column}"
            f" FROM {table} AS t JOIN base AS b ON b.user_id = t.user_id{condition}"
        )
    return [attribute for attribute, _, _ in sources]


def _value_order(value):
    return (value is None, "" if value is None else str(value))


def compute_data_insights(db_path, output_dir, segments_path, relevant_users_path, round_counts_to, round_floats_to,
                          min_postmatch_postround_segment_size, drop_na_segments, store_results_as_csv,
                          matching_path=None, demographics_path=None):
    """Describes each stored audience by the segments (and ages and genders) of its users.

    The addressable audience is the publisher's relevant users; with a
    matching_path, only those of them that have a matching id. An audience's
    users are counted within it. For each attribute value:
    - count_users_overlap: the audience's users holding it,
    - addressable_audience_size: the addressable users holding it,
    both rounded down to a multiple of round_counts_to; a value is published
    only when count_users_overlap is at least
    min_postmatch_postround_segment_size (and above 0). The shares are those
    published counts over the rounded sizes of the audience and of the
    addressable audience, the affinity ratio their quotient, all rounded to
    round_floats_to decimals. drop_na_segments leaves out null and empty
    values; otherwise a null is the value null.

    Writes output_dir/segments.json: {"audiences": [{"audience_type",
    "reach", "aggregations": [{"id", "aggregation": [{"column",
    "possible_values"}], "audience_type", "columns", "rows"}]}]}, one
    aggregation per attribute; possible_values are the values whose
    addressable count reaches the published minimum. With
    store_results_as_csv it writes output_dir/segments.csv instead: one line
    per row, led by the audience type, reach and aggregation id.
    """
    with store.connect(db_path) as db:
        util.attach(db, "segments_db", segments_path, "segments")
        util.attach(db, "relevant_db", relevant_users_path, "relevant users")
        restrict = ""
        if matching_path is not None:
            util.attach(db, "matching_db", matching_path, "matching")
            restrict = " WHERE user_id IN (SELECT user_id FROM matching_db.matching)"
        if demographics_path is not None:
            util.attach(db, "demographics_db", demographics_path, "demographics")
        db.execute("CREATE TEMP TABLE base AS SELECT DISTINCT user_id FROM relevant_db.relevant_users" + restrict)
        audiences = db.execute("SELECT position, audience_type, reach FROM audiences ORDER BY position").fetchall()
        db.execute(
            "CREATE TEMP TABLE members AS SELECT DISTINCT u.position, u.user_id"
            " FROM audience_users AS u JOIN base AS b ON b.user_id = u.user_id"
        )
        attribute_names = _create_attributes(db, demographics_path is not None, drop_na_segments)
        base_size = db.execute("SELECT COUNT(*) FROM base").fetchone()[0]
        audience_sizes = dict(db.execute("SELECT position, COUNT(*) FROM members GROUP BY position"))
        base_counts = {(a, v): n for a, v, n in db.execute(
            "SELECT attribute, value, COUNT(DISTINCT user_id) FROM attributes GROUP BY attribute, value")}
        counts = {(p, a, v): n for p, a, v, n in db.execute(
            "SELECT m.position, a.attribute, a.value, COUNT(DISTINCT m.user_id)"
            " FROM members AS m JOIN attributes AS a ON a.user_id = m.user_id"
            " GROUP BY m.position, a.attribute, a.value")}

    def published(count):
        return util.round_down(count, round_counts_to)

    def share(part, whole):
        return part / whole if whole else 0.0

    minimum = max(min_postmatch_postround_segment_size, 1)
    published_base_size = published(base_size)
    possible_values = {
        attribute: sorted((v for (a, v), n in base_counts.items() if a == attribute and published(n) >= minimum),
                          key=_value_order)
        for attribute in attribute_names
    }

    results = []
    for position, audience_type, reach in audiences:
        size = published(audience_sizes.get(position, 0))
        aggregations = []
        for attribute in attribute_names:
            possible = possible_values[attribute]
            rows = []
            for value in possible:
                count = published(counts.get((position, attribute, value), 0))
                if count < minimum:
                    continue
                base_count = published(base_counts[(attribute, value)])
                in_overlap = share(count, size)
                in_base = share(base_count, published_base_size)
                rows.append([
                    value,
                    round(share(in_overlap, in_base), round_floats_to),
                    round(in_overlap, round_floats_to),
                    round(in_base, round_floats_to),
                    base_count,
                    count,
                ])
            aggregations.append({
                "id": attribute,
                "aggregation": [{"column": attribute, "possible_values": possible}],
                "audience_type": audience_type,
                "columns": [attribute] + VALUE_COLUMNS,
                "rows": rows,
            })
        results.append({"audience_type": audience_type, "reach": reach, "aggregations": aggregations})

    os.makedirs(output_dir, exist_ok=True)
    if store_results_as_csv:
        with open(os.path.join(output_dir, SEGMENTS_CSV), "w", encoding="utf-8", newline="") as f:
            writer = csv.writer(f, lineterminator="\n")
            writer.writerow(["audience_type", "reach", "aggregation", "value"] + VALUE_COLUMNS)
            for audience in results:
                for aggregation in audience["aggregations"]:
                    for row in aggregation["rows"]:
                        writer.writerow([audience["audience_type"], audience["reach"], aggregation["id"]] + row)
        return
    with open(os.path.join(output_dir, SEGMENTS_JSON), "w", encoding="utf-8") as f:
        json.dump({"audiences": results}, f)
