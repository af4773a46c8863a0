"""The overlap step of lookalike rooms of compute v1 to v3: that of packages
0.2.0 and 0.3.0 (carried as basic_overlap), timed in debug mode.

The scripts call it as pv.overlap.compute_overlap(db_path, relevant_users_path=,
audiences_path=, matching_path=, output_dir=).
"""
from . import basic_overlap, settings
from .basic_overlap import OVERLAP_JSON

__all__ = ["OVERLAP_JSON", "compute_overlap"]

compute_overlap = settings.timed(basic_overlap.compute_overlap)
