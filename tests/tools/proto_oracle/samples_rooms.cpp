// Sample data rooms, commits and attestation specifications.
#include "oracle.h"

namespace tamric::proto::oracle {

namespace {

// Both parameters are taken by value and moved, so a caller may pass a ComputeNode or another
// alternative directly and it converts to the variant at the call.
ConfigurationElement element(std::string id, ConfigurationElement::Element e) {
  ConfigurationElement el;
  el.id = std::move(id);
  el.element = std::move(e);
  return el;
}

std::vector<AttestationSpecification> attestation_specifications() {
  // The fifth of the six bytes is zero. Without the length the string would end after four bytes.
  std::string der("\x30\x82\x01\x0a\x00\xff", 6);
  // The first entry chooses no case and the second chooses one with defaults; the others carry
  // values. 4294967295 in the last is the largest 32-bit unsigned number.
  return {
      AttestationSpecification{},
      AttestationSpecification{AttestationSpecificationIntelEpid{}},
      AttestationSpecification{AttestationSpecificationIntelEpid{"mr", der, true, false, true}},
      AttestationSpecification{AttestationSpecificationIntelDcap{"mr", der, false, true, true, true}},
      AttestationSpecification{AttestationSpecificationAwsNitro{der, "p0", "", "p2", std::string(48, '\x08')}},
      AttestationSpecification{AttestationSpecificationAmdSnp{der, "m", "k", {"chip1", "", der}, "v"}},
      AttestationSpecification{
          AttestationSpecificationIntelDcapMrsigner{"s", der, true, true, true, true, 4294967295U, "{\"a\":1}"}},
  };
}

}  // namespace

DataRoom rich_room() {
  DataRoom room;
  room.id = "räum-✓";
  room.name = "Demo \"room\"\n\ttab";
  room.description = "日本語 and emoji 😀";
  room.governance_protocol.emplace().policy.emplace(StaticDataRoomPolicy{});
  // The reference points into the optional configuration, so emplacing it again while elements are
  // being added would leave the reference dangling.
  auto& elements = room.initial_configuration.emplace().elements;

  elements.push_back(element("leaf", ComputeNode{"users", ComputeNodeLeaf{true}, std::nullopt}));
  elements.push_back(element("leaf-optional", ComputeNode{"", ComputeNodeLeaf{false}, std::nullopt}));
  ComputeNodeBranch branch;
  // Five bytes, the six letters of python and two more make 13; the length keeps the zero at the
  // end. The escape \x06 stops before the p, which is not a hex digit.
  branch.config = std::string("\x10\x0a\x0e\x0a\x06python\xff\x00", 13);
  branch.dependencies = {"users", "", "ü"};
  branch.output_format = ComputeNodeFormat::Zip;
  branch.protocol.emplace().version = 7;
  branch.attestation_specification_id = "attestation_specification-x";
  elements.push_back(element("branch", ComputeNode{"script", branch, std::nullopt}));
  ComputeNodeBranch odd;
  // The cast sets the bare number, and the dump prints 7 without needing a name for it.
  odd.output_format = static_cast<ComputeNodeFormat>(7);
  // The protocol is present with its version left at the default, while the branch below has no
  // protocol at all.
  odd.protocol.emplace();
  elements.push_back(element("branch-7", ComputeNode{"", odd, std::nullopt}));
  ComputeNodeBranch negative;
  negative.output_format = static_cast<ComputeNodeFormat>(-1);
  elements.push_back(element("branch-negative", ComputeNode{"", negative, std::nullopt}));
  // Rate limiting is present without a method here, is a window with numbers in the next element
  // and a window of defaults in the one after; the leaf nodes above leave it out.
  elements.push_back(element("param", ComputeNode{"p", ComputeNodeParameter{true}, RateLimitingConfig{}}));
  RateLimitingConfig window;
  window.method = WindowRateLimitingConfig{60, 3};
  elements.push_back(element("airlock", ComputeNode{"a", ComputeNodeAirlock{18446744073709551615ULL, "leaf"}, window}));
  elements.push_back(element("airlock-empty", ComputeNode{"", ComputeNodeAirlock{}, RateLimitingConfig{
                                                                                         WindowRateLimitingConfig{}}}));
  elements.push_back(element("no-node", ComputeNode{}));
  // Neither an id nor a case is set, one step emptier than the node without content above.
  elements.push_back(ConfigurationElement{});
  // The seven elements share the id spec, so an id does not identify an element in this room. The
  // returned vector lives until the loop ends.
  for (auto& spec : attestation_specifications()) elements.push_back(element("spec", spec));

  UserPermission user;
  user.email = "user@example.com";
  user.authentication_method_id = "auth";
  // The factory functions build the permissions that name a node, and the last entry has no case
  // set.
  user.permissions = {Permission::execute_compute("branch"), Permission::leaf_crud("leaf"),
                      Permission{RetrieveDataRoomPermission{}}, Permission{RetrieveAuditLogPermission{}},
                      Permission{RetrieveDataRoomStatusPermission{}}, Permission{UpdateDataRoomStatusPermission{}},
                      Permission{RetrievePublishedDatasetsPermission{}}, Permission{DryRunPermission{}},
                      Permission{GenerateMergeSignaturePermission{}},
                      Permission{ExecuteDevelopmentComputePermission{}},
                      Permission{MergeConfigurationCommitPermission{}}, Permission::retrieve_compute_result(""),
                      Permission{CasAuxiliaryStatePermission{}}, Permission{ReadAuxiliaryStatePermission{}},
                      Permission{}};
  elements.push_back(element("user", user));
  elements.push_back(element("user-empty", UserPermission{}));

  AuthenticationMethod all;
  all.personal_pki = PkiPolicy{"-----BEGIN CERTIFICATE-----\n"};
  // Present but empty, between two filled methods; the two elements after this one set a single
  // method and none.
  all.pv_pki = PkiPolicy{};
  all.dcr_secret = DcrSecretPolicy{std::string("\x00\x01\xfe", 3)};
  elements.push_back(element("auth", all));
  AuthenticationMethod second;
  second.pv_pki = PkiPolicy{"pem"};
  elements.push_back(element("auth-second", second));
  elements.push_back(element("auth-none", AuthenticationMethod{}));
  return room;
}

ConfigurationCommit rich_commit() {
  ConfigurationCommit c;
  c.id = "commit-✓";
  c.name = "add";
  // The third byte is zero, so without the length only two of the four bytes would remain.
  c.data_room_id = std::string("\x01\x02\x00\xff", 4);
  c.data_room_history_pin = std::string(32, '\xab');
  AddModification add;
  add.element = element("n", ComputeNode{"n", ComputeNodeLeaf{true}, std::nullopt});
  ChangeModification change_empty;
  // The change holds an element that is present but blank, while the blank AddModification below
  // holds none.
  change_empty.element.emplace();
  // Add, change and delete appear filled and nearly or fully blank, and the last entry chooses no
  // kind. Their order is part of the sample, as the list is dumped in sequence.
  c.modifications = {
      ConfigurationModification{add},
      ConfigurationModification{AddModification{}},
      ConfigurationModification{change_empty},
      ConfigurationModification{ChangeModification{element("u", UserPermission{"e", {Permission{}}, ""})}},
      ConfigurationModification{DeleteModification{"report"}},
      ConfigurationModification{DeleteModification{}},
      ConfigurationModification{},
  };
  return c;
}

void add_room_samples(Samples& s) {
  s.add("empty data room", DataRoom{});
  s.add("rich data room", rich_room());
  DataRoom affected;
  affected.governance_protocol.emplace().policy.emplace(AffectedDataOwnersApprovePolicy{});
  s.add("affected owners policy", affected);
  DataRoom no_policy;
  // Both messages are present but have nothing inside: the policy dumps as null and the elements
  // as an empty array. In the empty data room the two fields themselves are null.
  no_policy.governance_protocol.emplace();
  no_policy.initial_configuration.emplace();
  s.add("policy not set, no elements", no_policy);
  s.add("empty commit", ConfigurationCommit{});
  s.add("rich commit", rich_commit());
  // These samples share one title, so the title does not identify a line.
  for (const auto& spec : attestation_specifications()) s.add("attestation specification", spec);
}

}  // namespace tamric::proto::oracle
