"""The package calls of lookalike rooms of compute v1 to v3 that both archives
share, each timed in debug mode (settings.timed).

They are the functions of the media insights v0 package (ingests, relevant
users, training data, scoring, the model quality report) and of the packages
0.1.0 and 0.3.0 (matching, audiences, the lists of activated audiences and
their sizes), with the same keywords. Choices these rooms rely on:
- ingest_audiences always writes "report.json" besides "audiences.db": the
  node that copies it for the advertiser has no fallback for a missing file.
- ingest_matching keeps every publisher user with a matching id, whether the
  id is in an audience or not, so those users stay addressable in insights.
- A reach stays as the activation file gives it (22 stays 22, never 0.22):
  the publisher's download matches on (audience_type, reach) pairs, which a
  converted reach would never equal.
- Audience sizes are whole percentages of the candidates and carry no noise.
"""
from . import ingest, insights, lookalike, matching, model, relevant_users
from .settings import timed

ingest_audiences = timed(ingest.ingest_audiences)
ingest_demographics = timed(ingest.ingest_demographics)
ingest_embeddings = timed(ingest.ingest_embeddings)
ingest_segments = timed(ingest.ingest_segments)
ingest_matching = timed(matching.ingest_matching)
compute_relevant_users = timed(relevant_users.compute_relevant_users)
prepare_advertiser_data = timed(insights.prepare_advertiser_data)
prepare_advertiser_data_for_created_audiences = timed(insights.prepare_advertiser_data_for_created_audiences)
prepare_training_data = timed(model.prepare_training_data)
score_users = timed(model.score_users)
retrieve_model_quality_report = timed(model.retrieve_model_quality_report)
create_activated_audiences = timed(lookalike.create_activated_audiences)
compute_audience_sizes = timed(lookalike.compute_audience_sizes)
