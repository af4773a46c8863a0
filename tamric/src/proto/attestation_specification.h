// Attestation specifications: what an enclave must prove before the platform
// trusts it. Every byte field is arbitrary bytes, never checked for UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// Plain members have no presence: an empty byte string or a false flag is left out when encoding,
// and a missing field decodes to the same default. An accept flag thus reads as false unless a
// true was sent.
struct AttestationSpecificationIntelEpid {
  std::string mrenclave;
  std::string ias_root_ca_der;
  bool accept_debug = false;
  bool accept_group_out_of_date = false;
  bool accept_configuration_needed = false;
};

// Field 4 is accept_out_of_date here but accept_group_out_of_date in the EPID record. An EPID body
// would still decode as this type without an error, as the numbers and wire types agree, so only
// the oneof case tells the two apart.
struct AttestationSpecificationIntelDcap {
  std::string mrenclave;
  std::string dcap_root_ca_der;
  bool accept_debug = false;
  bool accept_out_of_date = false;
  bool accept_configuration_needed = false;
  bool accept_revoked = false;
};

// Field numbers follow the order of the members, not the digit in the name: pcr8 is field 5, so
// its key byte is 5 * 8 + 2 = 42.
struct AttestationSpecificationAwsNitro {
  std::string nitro_root_ca_der;
  std::string pcr0;
  std::string pcr1;
  std::string pcr2;
  std::string pcr8;
};

struct AttestationSpecificationAmdSnp {
  std::string amd_ark_der;
  std::string measurement;
  std::string roughtime_pub_key;
  // Each id becomes its own field 4 record in list order, and an empty id is still written, as
  // 0x22 0x00. Equality goes item by item, so the same ids in another order make an unequal
  // specification.
  std::vector<std::string> authorized_chip_ids;
  std::string parvel_der;
};

// Fields 2 to 6 are numbered as in the IntelDcap record, but field 1 holds mrsigner instead of
// mrenclave. Both are bytes, so the decoder can't notice a mix-up of the two types.
struct AttestationSpecificationIntelDcapMrsigner {
  std::string mrsigner;
  std::string dcap_root_ca_der;
  bool accept_debug = false;
  bool accept_out_of_date = false;
  bool accept_configuration_needed = false;
  bool accept_revoked = false;
  // Zero is left out and so can't be told from unset. A value of 300 takes three bytes: key 0x38,
  // then the varint 0xAC 0x02.
  std::uint32_t isvprodid = 0;
  std::string sigstore_root_olpc_json;
};

struct AttestationSpecification {
  using Kind = std::variant<AttestationSpecificationIntelEpid, AttestationSpecificationIntelDcap,
                            AttestationSpecificationAwsNitro, AttestationSpecificationAmdSnp,
                            AttestationSpecificationIntelDcapMrsigner>;
  // Empty means that no case was set and encodes to nothing. A set case is written even when all
  // its members are default: an empty IntelDcap gives 0x12 0x00, which decodes back to that case.
  std::optional<Kind> attestation_specification;
};

// The wire carries the number; the quoted name goes into the path of a decode error. A number
// missing from the table is skipped and not kept, so decoding and encoding again drops that field.
template <>
inline constexpr auto schema<AttestationSpecificationIntelEpid> = message_schema<AttestationSpecificationIntelEpid>(
    "AttestationSpecificationIntelEpid",
    bytes(1, "mrenclave", &AttestationSpecificationIntelEpid::mrenclave),
    bytes(2, "ias_root_ca_der", &AttestationSpecificationIntelEpid::ias_root_ca_der),
    boolean(3, "accept_debug", &AttestationSpecificationIntelEpid::accept_debug),
    boolean(4, "accept_group_out_of_date", &AttestationSpecificationIntelEpid::accept_group_out_of_date),
    boolean(5, "accept_configuration_needed", &AttestationSpecificationIntelEpid::accept_configuration_needed));

template <>
inline constexpr auto schema<AttestationSpecificationIntelDcap> = message_schema<AttestationSpecificationIntelDcap>(
    "AttestationSpecificationIntelDcap",
    bytes(1, "mrenclave", &AttestationSpecificationIntelDcap::mrenclave),
    bytes(2, "dcap_root_ca_der", &AttestationSpecificationIntelDcap::dcap_root_ca_der),
    boolean(3, "accept_debug", &AttestationSpecificationIntelDcap::accept_debug),
    boolean(4, "accept_out_of_date", &AttestationSpecificationIntelDcap::accept_out_of_date),
    boolean(5, "accept_configuration_needed", &AttestationSpecificationIntelDcap::accept_configuration_needed),
    boolean(6, "accept_revoked", &AttestationSpecificationIntelDcap::accept_revoked));

template <>
inline constexpr auto schema<AttestationSpecificationAwsNitro> = message_schema<AttestationSpecificationAwsNitro>(
    "AttestationSpecificationAwsNitro",
    bytes(1, "nitro_root_ca_der", &AttestationSpecificationAwsNitro::nitro_root_ca_der),
    bytes(2, "pcr0", &AttestationSpecificationAwsNitro::pcr0),
    bytes(3, "pcr1", &AttestationSpecificationAwsNitro::pcr1),
    bytes(4, "pcr2", &AttestationSpecificationAwsNitro::pcr2),
    bytes(5, "pcr8", &AttestationSpecificationAwsNitro::pcr8));

template <>
inline constexpr auto schema<AttestationSpecificationAmdSnp> = message_schema<AttestationSpecificationAmdSnp>(
    "AttestationSpecificationAmdSnp",
    bytes(1, "amd_ark_der", &AttestationSpecificationAmdSnp::amd_ark_der),
    bytes(2, "measurement", &AttestationSpecificationAmdSnp::measurement),
    bytes(3, "roughtime_pub_key", &AttestationSpecificationAmdSnp::roughtime_pub_key),
    bytes(4, "authorized_chip_ids", &AttestationSpecificationAmdSnp::authorized_chip_ids),
    bytes(5, "parvel_der", &AttestationSpecificationAmdSnp::parvel_der));

template <>
inline constexpr auto schema<AttestationSpecificationIntelDcapMrsigner> =
    message_schema<AttestationSpecificationIntelDcapMrsigner>(
        "AttestationSpecificationIntelDcapMrsigner",
        bytes(1, "mrsigner", &AttestationSpecificationIntelDcapMrsigner::mrsigner),
        bytes(2, "dcap_root_ca_der", &AttestationSpecificationIntelDcapMrsigner::dcap_root_ca_der),
        boolean(3, "accept_debug", &AttestationSpecificationIntelDcapMrsigner::accept_debug),
        boolean(4, "accept_out_of_date", &AttestationSpecificationIntelDcapMrsigner::accept_out_of_date),
        boolean(5, "accept_configuration_needed",
                &AttestationSpecificationIntelDcapMrsigner::accept_configuration_needed),
        boolean(6, "accept_revoked", &AttestationSpecificationIntelDcapMrsigner::accept_revoked),
        uint32(7, "isvprodid", &AttestationSpecificationIntelDcapMrsigner::isvprodid),
        bytes(8, "sigstore_root_olpc_json", &AttestationSpecificationIntelDcapMrsigner::sigstore_root_olpc_json));

template <>
inline constexpr auto schema<AttestationSpecification> = message_schema<AttestationSpecification>(
    "AttestationSpecification",
    oneof("attestation_specification", &AttestationSpecification::attestation_specification,
          message_case(1, "intel_epid", "IntelEpid"),
          message_case(2, "intel_dcap", "IntelDcap"),
          message_case(3, "aws_nitro", "AwsNitro"),
          message_case(4, "amd_snp", "AmdSnp"),
          message_case(5, "intel_dcap_mrsigner", "IntelDcapMrsigner")));

}  // namespace tamric::proto
