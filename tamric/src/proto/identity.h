// The caller's identity sent with every driver request, and the endorsement
// requests and answers through which the enclave endorses it.
//
// The identity reaches us from Python as length-delimited bytes; it is
// decoded and encoded again inside the request, so the request always carries
// its canonical form (unknown fields dropped, repeats collapsed):
//
//   auto auth = TRY(proto::decode_length_delimited<UserAuth>(user_auth_serialized));
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "proto/codec.h"

namespace tamric::proto {

// None of the three is optional, so an empty string is the default and cannot be told from a field
// that was not sent.
struct Pki {
  std::string cert_chain_pem;  // bytes
  std::string signature;       // bytes
  std::string id_mac;          // bytes
};

// Holders keep this in a std::optional, so an absent endorsement and a present one with an empty
// certificate are different states.
struct EnclaveEndorsement {
  // DER is binary and may contain zero bytes, so pass data() together with size(), not c_str()
  // alone.
  std::string endorsement_certificate_der;  // bytes
};

// One per authentication method of a data room.
struct EnclaveEndorsements {
  std::optional<EnclaveEndorsement> personal_pki;
  // Same C++ type as personal_pki: only the field numbers 1 and 2 in the table keep them apart,
  // and swapping the members would still compile.
  std::optional<EnclaveEndorsement> pv_pki;
  std::optional<EnclaveEndorsement> dcr_secret;
};

struct UserAuth {
  std::optional<Pki> pki;
  std::optional<EnclaveEndorsements> enclave_endorsements;
};

// Same layout as DcrSecretEndorsementRequest but a separate type: the type held in the variant
// tells which endorsement is asked for.
struct PkiEndorsementRequest {
  std::string content;  // bytes
};

struct DcrSecretEndorsementRequest {
  std::string content;  // bytes
};

struct EndorsementRequest {
  using Request = std::variant<PkiEndorsementRequest, DcrSecretEndorsementRequest>;
  // Holds at most one request. nullopt means that no case is set, so test it before visiting the
  // variant.
  std::optional<Request> endorsement_request;
};

struct PkiEndorsementResponse {
  std::optional<EnclaveEndorsement> pki_endorsement;
};

struct DcrSecretEndorsementResponse {
  // Optional inside a response that is itself optional: this case can be the one held and still
  // carry no endorsement, so check both levels.
  std::optional<EnclaveEndorsement> dcr_secret_endorsement;
  std::string dcr_secret_id;  // bytes
};

struct EndorsementResponse {
  using Response = std::variant<PkiEndorsementResponse, DcrSecretEndorsementResponse>;
  std::optional<Response> endorsement_response;
};

// The numbers identify the fields on the wire. Changing one makes a peer's bytes land in another
// member or be dropped.
template <>
inline constexpr auto schema<Pki> = message_schema<Pki>(
    "Pki",
    bytes(1, "cert_chain_pem", &Pki::cert_chain_pem),
    bytes(2, "signature", &Pki::signature),
    bytes(3, "id_mac", &Pki::id_mac));

template <>
inline constexpr auto schema<EnclaveEndorsement> = message_schema<EnclaveEndorsement>(
    "EnclaveEndorsement", bytes(1, "endorsement_certificate_der", &EnclaveEndorsement::endorsement_certificate_der));

template <>
inline constexpr auto schema<EnclaveEndorsements> = message_schema<EnclaveEndorsements>(
    "EnclaveEndorsements",
    message(1, "personal_pki", &EnclaveEndorsements::personal_pki),
    message(2, "pv_pki", &EnclaveEndorsements::pv_pki),
    message(3, "dcr_secret", &EnclaveEndorsements::dcr_secret));

template <>
inline constexpr auto schema<UserAuth> = message_schema<UserAuth>(
    "UserAuth",
    message(1, "pki", &UserAuth::pki),
    message(2, "enclave_endorsements", &UserAuth::enclave_endorsements));

template <>
inline constexpr auto schema<PkiEndorsementRequest> = message_schema<PkiEndorsementRequest>(
    "PkiEndorsementRequest", bytes(1, "content", &PkiEndorsementRequest::content));

template <>
inline constexpr auto schema<DcrSecretEndorsementRequest> = message_schema<DcrSecretEndorsementRequest>(
    "DcrSecretEndorsementRequest", bytes(1, "content", &DcrSecretEndorsementRequest::content));

// The cases name no C++ type; they are listed in the order of the alternatives of Request, so keep
// the two lists in step. Numbering starts at 2: in the protobuf wire format the tags are (2 << 3)
// | 2 = 0x12 and (3 << 3) | 2 = 0x1a.
template <>
inline constexpr auto schema<EndorsementRequest> = message_schema<EndorsementRequest>(
    "EndorsementRequest",
    oneof("endorsement_request", &EndorsementRequest::endorsement_request,
          message_case(2, "pki_endorsement_request", "PkiEndorsementRequest"),
          message_case(3, "dcr_secret_endorsement_request", "DcrSecretEndorsementRequest")));

template <>
inline constexpr auto schema<PkiEndorsementResponse> = message_schema<PkiEndorsementResponse>(
    "PkiEndorsementResponse", message(1, "pki_endorsement", &PkiEndorsementResponse::pki_endorsement));

template <>
inline constexpr auto schema<DcrSecretEndorsementResponse> = message_schema<DcrSecretEndorsementResponse>(
    "DcrSecretEndorsementResponse",
    message(1, "dcr_secret_endorsement", &DcrSecretEndorsementResponse::dcr_secret_endorsement),
    bytes(2, "dcr_secret_id", &DcrSecretEndorsementResponse::dcr_secret_id));

// Same numbers as in the request: 2 for PKI, 3 for the DCR secret. The cases follow the order of
// Response.
template <>
inline constexpr auto schema<EndorsementResponse> = message_schema<EndorsementResponse>(
    "EndorsementResponse",
    oneof("endorsement_response", &EndorsementResponse::endorsement_response,
          message_case(2, "pki_endorsement_response", "PkiEndorsementResponse"),
          message_case(3, "dcr_secret_endorsement_response", "DcrSecretEndorsementResponse")));

}  // namespace tamric::proto
