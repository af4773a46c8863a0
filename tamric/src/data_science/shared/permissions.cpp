/*
 * Builds the base permission list by appending one permission per kind, so the order of the
 * push_back calls is the order of the result.
 */
#include "data_science/shared/permissions.h"

namespace tamric::data_science::shared {

namespace {

// Constructs Kind in place, chosen by its type and given no arguments, so its payload keeps the
// default values.
template <typename Kind>
proto::Permission permission() {
  proto::Permission p;
  p.permission.emplace(std::in_place_type<Kind>);
  return p;
}

}  // namespace

std::vector<proto::Permission> base_user_permissions(bool enable_development, bool interactive) {
  std::vector<proto::Permission> permissions;
  // Ten is the longest result, 7 + 1 + 2, so no push_back has to reallocate.
  permissions.reserve(10);
  permissions.push_back(permission<proto::RetrieveDataRoomStatusPermission>());
  permissions.push_back(permission<proto::RetrieveAuditLogPermission>());
  permissions.push_back(permission<proto::RetrieveDataRoomPermission>());
  permissions.push_back(permission<proto::RetrievePublishedDatasetsPermission>());
  permissions.push_back(permission<proto::DryRunPermission>());
  permissions.push_back(permission<proto::CasAuxiliaryStatePermission>());
  permissions.push_back(permission<proto::ReadAuxiliaryStatePermission>());
  if (enable_development) permissions.push_back(permission<proto::ExecuteDevelopmentComputePermission>());
  // Independent of the development flag: with development off, the two merge permissions directly
  // follow the seven base ones, 9 entries in all.
  if (interactive) {
    permissions.push_back(permission<proto::GenerateMergeSignaturePermission>());
    permissions.push_back(permission<proto::MergeConfigurationCommitPermission>());
  }
  return permissions;
}

}  // namespace tamric::data_science::shared
