// The address of an Amazon S3 or Google Cloud Storage bucket, as export
// nodes hand it to the S3 worker.
#pragma once

#include <string>
#include <string_view>

#include "error.h"

namespace tamric::data_science::shared {

// The service domain that follows "s3.<region>." in every regional address.
inline constexpr std::string_view kAwsS3Domain = "amazonaws.com";

// "https://<bucket>.s3.<region>.amazonaws.com" (virtual-hosted form). The
// worker signs its uploads with the room's credentials and sends them to this
// host, so a bucket or region that could end the host name early or name
// another host ("evil.example/x", "x@evil.example") is refused: a bucket may
// hold ASCII letters, digits, "." and "-", a region letters, digits and "-".
// Otherwise "Invalid bucket name '<bucket>': it cannot be used in an endpoint
// address" (the bucket is checked first) or "Invalid region '<region>': it
// cannot be used in an endpoint address". Empty values pass.
Result<std::string> aws_s3_endpoint(std::string_view bucket, std::string_view region);

// The service domain that follows the bucket in a Google Cloud Storage address.
inline constexpr std::string_view kGcsDomain = "storage.googleapis.com";

// "https://<bucket>.storage.googleapis.com" (virtual-hosted form). The same
// reasoning as for S3: a bucket may hold ASCII letters, digits, ".", "-" and
// "_" (Google Cloud Storage names may hold "_", which can neither end nor
// move a host name), else "Invalid bucket name '<bucket>': it cannot be used
// in an endpoint address". An empty bucket passes.
Result<std::string> gcs_endpoint(std::string_view bucket);

}  // namespace tamric::data_science::shared
