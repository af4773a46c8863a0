"""Insights of the packages 0.2.0 and 0.3.0: those of 0.1.0 (the module base_insights) with two additions.

- compute_data_insights describes no audience that has fewer than
  min_overlap_size_in_statistics users in the addressable audience: such an
  audience keeps its entry and the possible values, without rows.
- prepare_advertiser_data also takes the audiences from their own database
  (audiences_path, written by ingest_audiences). Their matching ids are then
  stored as they are, and compute_data_insights turns them into publisher
  users through its matching data.
"""
import contextlib
import os

from . import base_insights, store, util
from .base_insights import SEGMENTS_CSV, SEGMENTS_JSON, VALUE_COLUMNS, prepare_advertiser_data_for_created_audiences
from .errors import MediaDcrError

__all__ = ["SEGMENTS_CSV", "SEGMENTS_JSON", "VALUE_COLUMNS", "compute_data_insights", "prepare_advertiser_data",
           "prepare_advertiser_data_for_created_audiences"]

# The audiences' matching ids, until compute_data_insights resolves them.
AUDIENCE_MATCHING_IDS = "audience_matching_ids"


def prepare_advertiser_data(db_path, output_dir, matching_path=None, audiences_path=None):
    """Stores the advertiser's audiences, every type in type order with reach null.

    With matching_path (the matching information of ingest_matching_info), as
    0.1.0 does: per type, the publisher users whose matching id it labels.
    With audiences_path: per type, its matching ids.
    """
    if audiences_path is None:
        return base_insights.prepare_advertiser_data(db_path, output_dir, matching_path)
    os.makedirs(output_dir, exist_ok=True)
    with contextlib.closing(store.connect(db_path, fresh=True)) as db:
        util.attach(db, "audiences_db", audiences_path, "audiences")
        db.execute("CREATE TABLE audiences (position INTEGER PRIMARY KEY, audience_type TEXT, reach)")
        db.execute("CREATE TABLE audience_users (position INTEGER, user_id TEXT)")
        db.execute(f"CREATE TABLE {AUDIENCE_MATCHING_IDS} (position INTEGER, matching_id TEXT)")
        db.execute(
            "INSERT INTO audiences (audience_type, reach)"
            " SELECT DISTINCT audience_type, NULL FROM audiences_db.audiences ORDER BY audience_type"
        )
        db.execute(
            f"INSERT INTO {AUDIENCE_MATCHING_IDS}"
            " SELECT DISTINCT t.position, a.matching_id FROM audiences AS t"
            " JOIN audiences_db.audiences AS a ON a.audience_type = t.audience_type"
        )
        db.commit()


def compute_data_insights(db_path, output_dir, segments_path, relevant_users_path, round_counts_to, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, drop_na_segments,
                          store_results_as_csv, matching_path=None, demographics_path=None):
    """As 0.1.0's compute_data_insights, leaving out the rows of the audiences below the minimum.

    The minimum counts an audience's users among the addressable users (the
    relevant users; with matching_path, those of them with a matching id),
    before any rounding.
    """
    with contextlib.closing(store.connect(db_path)) as db:
        util.attach(db, "relevant_db", relevant_users_path, "relevant users")
        addressable = "SELECT user_id FROM relevant_db.relevant_users"
        if matching_path is not None:
            util.attach(db, "matching_db", matching_path, "matching")
            addressable += " WHERE user_id IN (SELECT user_id FROM matching_db.matching)"
        if store.table_exists(db, AUDIENCE_MATCHING_IDS):
            if matching_path is None:
                raise MediaDcrError.from_safe("The audiences can only be described with the matching data")
            db.execute(
                "INSERT INTO audience_users SELECT DISTINCT i.position, m.user_id"
                f" FROM {AUDIENCE_MATCHING_IDS} AS i JOIN matching_db.matching AS m ON m.matching_id = i.matching_id"
            )
            db.execute(f"DROP TABLE {AUDIENCE_MATCHING_IDS}")
        db.execute(
            "DELETE FROM audience_users WHERE position IN (SELECT a.position FROM audiences AS a WHERE"
            " (SELECT COUNT(DISTINCT u.user_id) FROM audience_users AS u"
            f" WHERE u.position = a.position AND u.user_id IN ({addressable})) < ?)",
            (min_overlap_size_in_statistics,),
        )
        db.commit()
    base_insights.compute_data_insights(
        db_path=db_path, output_dir=output_dir, segments_path=segments_path, relevant_users_path=relevant_users_path,
        round_counts_to=round_counts_to, round_floats_to=round_floats_to,
        min_postmatch_postround_segment_size=min_postmatch_postround_segment_size,
        drop_na_segments=drop_na_segments, store_results_as_csv=store_results_as_csv, matching_path=matching_path,
        demographics_path=demographics_path)
