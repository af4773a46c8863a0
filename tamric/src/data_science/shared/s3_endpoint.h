// The address of an Amazon S3 bucket, as export nodes hand it to the S3
// worker.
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

}  // namespace tamric::data_science::shared
