"""Insights of lookalike rooms of compute v3: counts carry noise in place of rounding.

The audiences are stored as for the earlier packages (insights: by
prepare_advertiser_data or prepare_advertiser_data_for_created_audiences),
and an audience is described as there (base_insights), with these
differences:
- With add_noise every count that the result publishes or derives from is
  drawn once, with the Laplace noise of the noise module (scale 5, seeded
  through its hook): the size of the addressable audience, each value's
  count in it, each audience's size and each value's count in an audience.
  A count used twice (a value's addressable count, in every audience) is the
  same draw both times. Without add_noise the counts are exact.
- Nothing is rounded to a step: the noisy (or exact) counts are published as
  they are.
- Every threshold reads the published counts: an audience whose size is
  under min_overlap_size_in_statistics keeps its entry and possible values,
  without rows; a value is published when its count reaches
  min_postmatch_postround_segment_size (at least 1), and is a possible value
  when its addressable count does.
- Shares divide published counts and never exceed 1 (a noisy part can exceed
  the noisy whole it belongs to); floats have round_floats_to decimals.
"""
import contextlib
import csv
import json
import os

from . import base_insights, noise, store, util
from .base_insights import SEGMENTS_CSV, SEGMENTS_JSON, VALUE_COLUMNS
from .errors import MediaDcrError
from .insights import AUDIENCE_MATCHING_IDS

__all__ = ["compute_data_insights"]


def _counts(db, matching_path, demographics_path, drop_na_segments):
    """The exact counts: addressable size, audience sizes, and per value in each (with the attribute names)."""
    restrict = ""
    if matching_path is not None:
        util.attach(db, "matching_db", matching_path, "matching")
        restrict = " WHERE user_id IN (SELECT user_id FROM matching_db.matching)"
    if store.table_exists(db, AUDIENCE_MATCHING_IDS):
        # Audiences stored by their matching ids become publisher users here.
        if matching_path is None:
            raise MediaDcrError.from_safe("The audiences can only be described with the matching data")
        db.execute(
            "INSERT INTO audience_users SELECT DISTINCT i.position, m.user_id"
            f" FROM {AUDIENCE_MATCHING_IDS} AS i JOIN matching_db.matching AS m ON m.matching_id = i.matching_id"
        )
        db.execute(f"DROP TABLE {AUDIENCE_MATCHING_IDS}")
        db.commit()
    if demographics_path is not None:
        util.attach(db, "demographics_db", demographics_path, "demographics")
    db.execute("CREATE TEMP TABLE base AS SELECT DISTINCT user_id FROM relevant_db.relevant_users" + restrict)
    db.execute(
        "CREATE TEMP TABLE members AS SELECT DISTINCT u.position, u.user_id"
        " FROM audience_users AS u JOIN base AS b ON b.user_id = u.user_id"
    )
    attribute_names = base_insights._create_attributes(db, demographics_path is not None, drop_na_segments)
    base_size = db.execute("SELECT COUNT(*) FROM base").fetchone()[0]
    audience_sizes = dict(db.execute("SELECT position, COUNT(*) FROM members GROUP BY position"))
    base_counts = {(a, v): n for a, v, n in db.execute(
        "SELECT attribute, value, COUNT(DISTINCT user_id) FROM attributes GROUP BY attribute, value")}
    counts = {(p, a, v): n for p, a, v, n in db.execute(
        "SELECT m.position, a.attribute, a.value, COUNT(DISTINCT m.user_id)"
        " FROM members AS m JOIN attributes AS a ON a.user_id = m.user_id"
        " GROUP BY m.position, a.attribute, a.value")}
    return attribute_names, base_size, audience_sizes, base_counts, counts


class _Published:
    """The published value of each count, drawn once per key in the order first asked for."""

    def __init__(self, add_noise):
        self._add_noise = add_noise
        self._rng = noise.generator() if add_noise else None
        self._drawn = {}

    def __call__(self, key, count):
        if key not in self._drawn:
            self._drawn[key] = noise.noisy_count(count, self._rng, self._add_noise)
        return self._drawn[key]


def _share(part, whole):
    return min(1.0, part / whole) if whole else 0.0


def compute_data_insights(db_path, output_dir, segments_path, relevant_users_path, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, drop_na_segments,
                          store_results_as_csv, add_noise=False, matching_path=None, demographics_path=None):
    """Describes each stored audience by the segments (and ages and genders) of its users.

    Writes output_dir/segments.json (or segments.csv) in the form of the
    earlier packages' compute_data_insights. The addressable audience is the
    publisher's relevant users; with matching_path, only those of them with
    a matching id.
    """
    with contextlib.closing(store.connect(db_path)) as db:
        util.attach(db, "segments_db", segments_path, "segments")
        util.attach(db, "relevant_db", relevant_users_path, "relevant users")
        audiences = db.execute("SELECT position, audience_type, reach FROM audiences ORDER BY position").fetchall()
        attribute_names, base_size, audience_sizes, base_counts, counts = _counts(
            db, matching_path, demographics_path, drop_na_segments)

    published = _Published(add_noise)
    minimum = max(min_postmatch_postround_segment_size, 1)
    published_base_size = published(("addressable",), base_size)
    # Drawn in a fixed order, so that a seed repeats the result.
    ordered = sorted(base_counts.items(), key=lambda item: (item[0][0], base_insights._value_order(item[0][1])))
    addressable = {(a, v): published(("addressable", a, v), n) for (a, v), n in ordered}
    possible_values = {
        attribute: sorted((v for (a, v), n in addressable.items() if a == attribute and n >= minimum),
                          key=base_insights._value_order)
        for attribute in attribute_names
    }

    results = []
    for position, audience_type, reach in audiences:
        size = published(("audience", position), audience_sizes.get(position, 0))
        described = size >= min_overlap_size_in_statistics
        aggregations = []
        for attribute in attribute_names:
            possible = possible_values[attribute]
            rows = []
            for value in possible if described else []:
                count = published(("audience", position, attribute, value), counts.get((position, attribute, value), 0))
                if count < minimum:
                    continue
                base_count = addressable[(attribute, value)]
                in_overlap = _share(count, size)
                in_base = _share(base_count, published_base_size)
                rows.append([
                    value,
                    round(in_overlap / in_base if in_base else 0.0, round_floats_to),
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
