// Moving the members that a media room's creation request and its compute
// payload share (same names in both records) from the one to the other.
#pragma once

#include <utility>

#include "media_common/compute_record.h"

namespace tamric::media_common {

// Every shared member but "dataPartnerEmails", which not every payload has;
// rate limits not given take their defaults, whether or not rate limiting
// is on.
template <typename Request, typename Compute>
void move_request_members(Request& request, Compute& compute) {
  compute.id = std::move(request.id);
  compute.name = std::move(request.name);
  compute.main_publisher_email = std::move(request.main_publisher_email);
  compute.main_advertiser_email = std::move(request.main_advertiser_email);
  compute.publisher_emails = std::move(request.publisher_emails);
  compute.advertiser_emails = std::move(request.advertiser_emails);
  compute.observer_emails = std::move(request.observer_emails);
  compute.agency_emails = std::move(request.agency_emails);
  compute.matching_id_format = request.matching_id_format;
  compute.hash_matching_id_with = request.hash_matching_id_with;
  compute.model_evaluation = std::move(request.model_evaluation);
  compute.authentication_root_certificate_pem = std::move(request.authentication_root_certificate_pem);
  compute.driver_enclave_specification = std::move(request.driver_enclave_specification);
  compute.python_enclave_specification = std::move(request.python_enclave_specification);
  compute.rate_limit_publish_data_window_seconds =
      request.rate_limit_publish_data_window_seconds.value_or(kDefaultRateLimitPublishDataWindowSeconds);
  compute.rate_limit_publish_data_num_per_window =
      request.rate_limit_publish_data_num_per_window.value_or(kDefaultRateLimitPublishDataNumPerWindow);
}

}  // namespace tamric::media_common
