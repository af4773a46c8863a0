/*
 * Builds https bucket addresses by plain concatenation. Each caller-supplied part is checked
 * against a small character set before it is joined, because nothing is escaped afterwards.
 */
#include "data_science/shared/s3_endpoint.h"

namespace tamric::data_science::shared {

namespace {

// Explicit ranges keep the result independent of the locale, unlike std::isalnum.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The punctuation decides the borderline cases: "a_b" passes with ".-_" but not with ".-".
bool only(std::string_view text, std::string_view punctuation) {
  for (char c : text) {
    if (!is_ascii_alnum(c) && punctuation.find(c) == std::string_view::npos) return false;
  }
  return true;
}

Status check_bucket(std::string_view bucket, std::string_view punctuation) {
  if (only(bucket, punctuation)) return ok();
  return fail("Invalid bucket name '" + std::string(bucket) + "': it cannot be used in an endpoint address");
}

}  // namespace

Result<std::string> gcs_endpoint(std::string_view bucket) {
  TRY(check_bucket(bucket, ".-_"));
  std::string out = "https://";
  out.append(bucket).append(".").append(kGcsDomain);
  return out;
}

Result<std::string> aws_s3_endpoint(std::string_view bucket, std::string_view region) {
  TRY(check_bucket(bucket, ".-"));
  // The region's set has no dot, so it stays a single host label: "eu-west-1" passes and "eu.west"
  // is refused.
  if (!only(region, "-")) {
    return fail("Invalid region '" + std::string(region) + "': it cannot be used in an endpoint address");
  }
  std::string out = "https://";
  out.append(bucket).append(".s3.").append(region).append(".").append(kAwsS3Domain);
  return out;
}

}  // namespace tamric::data_science::shared
