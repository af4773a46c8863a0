/*
 * Feeds JSON texts to the node, leaf, participant and commit kind types and compares what they
 * write back, or how they refuse. A case row pairs an input with its result: an equals sign for
 * the same text back, another text for a normalised form, or an exclamation mark and the error
 * message, with a caret in the input where reading is expected to stop. Rows that hold for several
 * generations live in templates that take the type and the name it has in messages. Larger inputs
 * are joined from string constants defined above them.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_science/commit_kind.h"
#include "data_science/leaf.h"
#include "data_science/node.h"
#include "data_science/participant.h"
#include "json_cases.h"

namespace tamric::data_science {
namespace data_science_node_test {
namespace {

using testing::check_cases;
using testing::JsonCase;

// The members stand in the order the writer uses, so the same text serves as input and as expected
// output.
const std::string kPost = R"({"specificationId":"s","dependency":"d","useMockBackend":false})";
// The four braces at the end close the inner kind, the computation, the node's kind and the node.
// Strings at namespace scope are initialised from top to bottom within a file, so kPost has to
// stay above this line.
const std::string kPostNode =
    R"({"id":"n","name":"N","kind":{"computation":{"kind":{"post":)" + kPost + "}}}}";
// A leaf whose raw payload is the empty object, which is also how the writer gives a raw payload
// that was read from an array or with extra members.
const std::string kRawLeafNode = R"({"id":"l","name":"L","kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}})";

// Runs the rows that hold for a node of any generation tested here. Only the struct name in the
// messages differs, so the caller passes it as type, for example "NodeV2" for "expected struct
// NodeV2 with 3 elements". Post, sql and leaf payloads are used because the three generations read
// them alike.
template <typename Node>
void check_common_node_cases(const std::string& type) {
  // Structs are read from an object with members in any order, or from an array with every field
  // in declared order. A kind is an object with exactly one member, so a second one is refused
  // right after the comma. An error inside a member is reported before missing fields are looked
  // for: {"kind":"leaf"} fails on the kind although id and name are absent too. Missing fields are
  // found at the closing brace, and the first in declared order is named, here id rather than
  // name. Empty texts are valid ids and names.
  check_cases<Node>({
      {kPostNode, "="},
      {kRawLeafNode, "="},
      {R"(["n","N",{"computation":{"kind":{"post":["s","d",false]}}}])", kPostNode},
      {R"({"kind":{"computation":[{"post":)" + kPost + R"(}]},"name":"N","extra":[{"x":1}],"id":"n"})", kPostNode},
      {R"({"id":"n","name":"N","kind":{"computation":{"note":"x","kind":{"post":)" + kPost + "}}}}", kPostNode},
      {R"({"id":"","name":"","kind":{"leaf":{"isRequired":false,"kind":{"raw":{}}}}})", "="},
      // Texts keep what their escapes stand for and are written with the
      // writer's escaping.
      {R"({"id":"\u006e","name":"a\"b\\c\n\u0001\u00e9\/","kind":{"leaf":{"isRequired":false,"kind":{"raw":{}}}}})",
       "{\"id\":\"n\",\"name\":\"a\\\"b\\\\c\\n\\u0001\u00e9/\",\"kind\":{\"leaf\":{\"isRequired\":false,\"kind\":{\"raw\":{}}}}}"},
      {R"({"id":"n","name":"N","kind":{"computation":{"kind":{"sql":{"specificationId":"s","statement":"q",)"
       R"("privacyFilter":null,"dependencies":[]}}}}})",
       "="},
      {R"({"kind":"leaf"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":"tree"^})", "!unknown variant `tree`, expected `leaf` or `computation`"},
      {R"({"kind":{"Leaf"^:{}}})", "!unknown variant `Leaf`, expected `leaf` or `computation`"},
      {R"({"kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}},^"computation":{}}})", "!expected value"},
      {R"({"kind":{}^})", "!expected value"},
      {R"({"kind":[^]})", "!expected value"},
      {R"({"kind":{"leaf":{"isRequired":true,"kind":{"raw":{}}}}^)", "!EOF while parsing an object"},
      {R"({}^)", "!missing field `id`"},
      {R"({"kind":{"leaf":[true,{"raw":[]}]}}^)", "!missing field `id`"},
      {R"({"id":"n","name":"a","name"^:"b"})", "!duplicate field `name`"},
      {R"(["a","b"]^)", "!invalid length 2, expected struct " + type + " with 3 elements"},
      {R"([]^)", "!invalid length 0, expected struct " + type + " with 3 elements"},
      {R"(["n","N",{"leaf":[true,{"raw":{}}]},4^])", "!trailing characters"},
      {R"(["n","N",{"leaf":[true,{"raw":{}}]},]^)", "!trailing comma"},
      {R"(null^)", "!invalid type: null, expected struct " + type},
      {"^", "!EOF while parsing a value"},
      {R"({"kind":{"computation":{"kind":{"sql":["s","q",null,[]],^"sqlite":{}}}}})", "!expected value"},
      {R"({"kind":{"computation":{"kind":"match"^}}})", "!invalid type: unit variant, expected newtype variant"},
  });
}

// The order matters, since the error messages list the tags exactly so. This is a plain character
// pointer, which cannot be added to a string literal; messages built from it therefore wrap the
// literal in std::string first.
const char* const kV2Tags = "`sql`, `sqlite`, `scripting`, `syntheticData`, `s3Sink`, `match`, `post`";
// V6 extends the V2 list at its end, so the longer list is built from the shorter and the shared
// part cannot drift apart.
const std::string kV6Tags = std::string(kV2Tags) + ", `preview`, `importConnector`, `exportConnector`, `datasetSink`";
// Needs kV6Tags to be initialised already, so it has to stay below it.
const std::string kV9Tags = kV6Tags + ", `environment`";

// Uses a tag that V2 refuses and V6 and V9 accept, which makes it fit to tell those generations
// apart.
const std::string kPreviewNode =
    R"({"id":"p","name":"P","kind":{"computation":{"kind":{"preview":{"dependency":"n","quotaBytes":10}}}}})";
// Uses the one tag that V9 has and V6 lacks. The payload nests a further kind, python, inside the
// environment.
const std::string kEnvironmentNode =
    R"({"id":"e","name":"E","kind":{"computation":{"kind":{"environment":{"kind":{"python":)"
    R"({"staticContentSpecificationId":"a","scriptingSpecificationId":"b","requirementsTxtContent":"c"}}}}}}})";

// An unknown member is parsed in full (a syntax error in it is reported) but
// skipped without counting against the nesting limit.
TEST(NodeV9, SkipsUnknownMembersOfAnyDepth) {
  // One array nested 200 levels deep: 200 opening brackets followed by as many closing ones.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // The deep member stands before the known ones, so the reader must resume correctly after
  // skipping it, and it is gone from the written text. The other two rows put a trailing comma and
  // a missing colon inside the skipped value; both must still be reported.
  check_cases<NodeV9>({
      {R"({"extra":)" + deep + R"(,"id":"n","name":"N","kind":{"computation":{"kind":{"post":)" + kPost + "}}}}",
       kPostNode},
      {R"({"id":"n","extra":[1,]^})", "!expected value"},
      {R"({"id":"n","extra":{"a" 1^}})", "!expected `:`"},
  });
}

// Adds to the common rows what is particular to V2: its tag list and the name of its computation
// struct.
TEST(NodeV2, ReadsWritesAndRefuses) {
  check_common_node_cases<NodeV2>("NodeV2");
  // An unknown tag is refused as soon as it is read, before the colon and the payload, so the
  // payload may be anything. Tags are case sensitive: "SQL" is unknown although "sql" is listed.
  // The computation has a single field, hence "1 element" in the singular. The second kind is
  // refused at its name, so its value 1 is not what the message is about.
  check_cases<NodeV2>({
      {R"({"kind":{"computation":{"kind":{"preview"^:{}}}}})",
       std::string("!unknown variant `preview`, expected one of ") + kV2Tags},
      {R"({"kind":{"computation":{"kind":{"SQL"^:{}}}}})", std::string("!unknown variant `SQL`, expected one of ") + kV2Tags},
      {R"({"kind":{"computation":[]^}})", "!invalid length 0, expected struct ComputationNodeV2 with 1 element"},
      {R"({"kind":{"computation":{}^}})", "!missing field `kind`"},
      {R"({"kind":{"computation":"x"^}})", "!invalid type: string \"x\", expected struct ComputationNodeV2"},
      {R"({"kind":{"computation":{"kind":{"sql":["s","q",null,[]]},"kind"^:1}}})", "!duplicate field `kind`"},
  });
}

// Checks that V6 takes the tags V2 lacks and still refuses environment, which arrives with V9.
TEST(NodeV6, ReadsWritesAndRefuses) {
  check_common_node_cases<NodeV6>("NodeV6");
  // The scripting language is a plain "python" here, a form that V9 refuses. In the connector row
  // objectKey is null and is written back as null, not left out.
  check_cases<NodeV6>({
      {kPreviewNode, "="},
      {R"({"kind":{"computation":{"kind":{"environment"^:{}}}}})",
       "!unknown variant `environment`, expected one of " + kV6Tags},
      {R"({"kind":{"computation":[]^}})", "!invalid length 0, expected struct ComputationNodeV6 with 1 element"},
      // The V6 payloads of the scripting and connector kinds.
      {R"({"id":"s","name":"S","kind":{"computation":{"kind":{"scripting":{"staticContentSpecificationId":"a",)"
       R"("scriptingSpecificationId":"b","scriptingLanguage":"python","output":"","mainScript":{"name":"m","content":""},)"
       R"("additionalScripts":[],"dependencies":[],"enableLogsOnError":false,"enableLogsOnSuccess":false}}}}})",
       "="},
      {R"({"id":"i","name":"I","kind":{"computation":{"kind":{"importConnector":{"kind":{"aws":)"
       R"({"objectKey":null,"bucket":"b","region":"r"}},"credentialsDependency":"c","specificationId":"s"}}}}})",
       "="},
  });
}

// Checks the widest tag list, with both the preview and the environment node accepted.
TEST(NodeV9, ReadsWritesAndRefuses) {
  check_common_node_cases<NodeV9>("NodeV9");
  // The scripting row stops at the language itself, so the other scripting members it lacks are
  // not reported. In the connector row the empty arrays of azure and zipAllFiles come back as
  // arrays, unlike a raw leaf, where an empty array is written as an empty object.
  check_cases<NodeV9>({
      {kPreviewNode, "="},
      {kEnvironmentNode, "="},
      {R"({"kind":{"computation":{"kind":{"sparql"^:{}}}}})", "!unknown variant `sparql`, expected one of " + kV9Tags},
      {R"({"kind":{"computation":[]^}})", "!invalid length 0, expected struct ComputationNodeV9 with 1 element"},
      // "python" is no V9 scripting language without its options.
      {R"({"kind":{"computation":{"kind":{"scripting":{"scriptingLanguage":"python"^}}}}})",
       "!invalid type: unit variant, expected newtype variant"},
      {R"({"id":"x","name":"X","kind":{"computation":{"kind":{"exportConnector":{"kind":{"azure":[]},)"
       R"("credentialsDependency":"vavirudDsp","specificationId":"s","dependency":{"name":"n","exportType":{"zipAllFiles":[]}}}}}}})",
       "="},
  });
}

// Reads the computation kinds on their own, without a node around them, so a failure points at the
// payload and not at the wrapping structs.
TEST(ComputationNodeKind, EveryTagOfEachGenerationRoundTrips) {
  // Six payloads that V2, V6 and V9 read and write in the same form. Members follow the written
  // order, since the rows expect the same text back; a payload added here has to do so too.
  const std::string payloads[] = {
      R"({"sql":{"specificationId":"s","statement":"q","privacyFilter":null,"dependencies":[]}})",
      R"({"sqlite":{"staticContentSpecificationId":"a","sqliteSpecificationId":"b","statement":"s","dependencies":[],)"
      R"("enableLogsOnError":true,"enableLogsOnSuccess":false}})",
      R"({"syntheticData":{"staticContentSpecificationId":"a","synthSpecificationId":"b","columns":[],"dependency":"d",)"
      R"("outputOriginalDataStatistics":true,"epsilon":0.5,"enableLogsOnError":false,"enableLogsOnSuccess":false}})",
      R"({"s3Sink":{"specificationId":"s","endpoint":"e","region":"","credentialsDependencyId":"c","uploadDependencyId":"u",)"
      R"("s3Provider":"Gcs"}})",
      R"({"match":{"staticContentSpecificationId":"a","specificationId":"b","output":"o","dependencies":["x"],"config":"{}",)"
      R"("enableLogsOnError":false,"enableLogsOnSuccess":true}})",
      R"({"post":{"specificationId":"s","dependency":"d","useMockBackend":true}})",
  };
  // A payload belongs in this list only if the three generations agree on it, because one that
  // differs in a single generation fails here.
  for (const auto& payload : payloads) {
    check_cases<ComputationNodeKindV2>({{payload, "="}});
    check_cases<ComputationNodeKindV6>({{payload, "="}});
    check_cases<ComputationNodeKindV9>({{payload, "="}});
  }
  // Tags that V2 does not know. The refusal of datasetSink by V2 is checked further down.
  const std::string v6_only[] = {
      R"({"preview":{"dependency":"d","quotaBytes":1}})",
      R"({"datasetSink":{"input":{"dependency":"d","datasetName":"n","inputDataType":{"raw":[]}},)"
      R"("encryptionKeyDependency":{"dependency":"k","isKeyHexEncoded":false},"specificationId":"s","datasetImportId":null}})",
  };
  for (const auto& payload : v6_only) {
    check_cases<ComputationNodeKindV6>({{payload, "="}});
    check_cases<ComputationNodeKindV9>({{payload, "="}});
  }
  // A kind at the top level follows the same rules as one inside a node: a bare tag lacks its
  // payload, a second member is refused, and a number is neither a tag nor an object. Input that
  // ends after the payload is reported as the end of an object, since the closing brace of the
  // kind is still due.
  check_cases<ComputationNodeKindV2>({
      {R"({"datasetSink"^:{}})", std::string("!unknown variant `datasetSink`, expected one of ") + kV2Tags},
      {R"("sql"^)", "!invalid type: unit variant, expected newtype variant"},
      {R"({"sql":{"specificationId":"s","statement":"q","privacyFilter":null,"dependencies":[]},^"sqlite":{}})",
       "!expected value"},
      {R"({"sql":{"specificationId":"s","statement":"q","privacyFilter":null,"dependencies":[]}^)",
       "!EOF while parsing an object"},
      {R"(5^)", "!expected value"},
  });
}

// Leaves out dropInvalidRows, which is how the writer gives a validation node where that member is
// absent or null.
const std::string kValidation = R"({"staticContentSpecificationId":"sc","pythonSpecificationId":"py","validation":{}})";
// The column in its written form, with the data type as a plain string. Other spellings of the
// same column are expected to come back as this text.
const std::string kColumn =
    R"({"name":"c","dataFormat":{"isNullable":true,"dataType":"integer"},"validation":{"formatType":"INTEGER","allowNull":true}})";

// Builds the text of a table leaf that is not required. The columns argument is the inside of the
// array, so an empty string gives no columns and several columns must be joined with commas by the
// caller. The validation node is a complete JSON value and may be an object or an array.
std::string table_leaf(const std::string& columns, const std::string& validation_node) {
  // The closing braces end the table, the kind and the leaf, in that order.
  return R"({"isRequired":false,"kind":{"table":{"columns":[)" + columns + R"(],"validationNode":)" + validation_node +
         "}}}";
}

TEST(LeafNodeV2, ReadsAndWrites) {
  const std::string raw = R"({"isRequired":true,"kind":{"raw":{}}})";
  // Whatever a raw payload holds is dropped, so an object with members or an empty array becomes
  // {}. Member names are case sensitive: "IsRequired":false is an unknown member, and isRequired
  // stays true. Two columns of the same name are both kept, as reading a leaf does not compare
  // them.
  check_cases<LeafNodeV2>({
      {raw, "="},
      {R"({"isRequired":true,"kind":{"raw":[]}})", raw},
      {R"({"isRequired":true,"kind":{"raw":{"a":[1,{}],"b":null}}})", raw},
      {R"([true,{"raw":{}}])", raw},
      {R"({"kind":{"raw":{}},"isRequired":true,"IsRequired":false})", raw},
      {table_leaf("", kValidation), "="},
      {table_leaf(kColumn, kValidation), "="},
      {table_leaf(kColumn + "," + kColumn, kValidation), "="},
      // The data type in its object form, a column in array form.
      {table_leaf(R"(["c",[true,{"integer":null}],{"formatType":"INTEGER","allowNull":true}])", kValidation),
       table_leaf(kColumn, kValidation)},
      // "dropInvalidRows": absent and null are left out; false is kept.
      {table_leaf("", R"({"staticContentSpecificationId":"sc","pythonSpecificationId":"py","validation":{},"dropInvalidRows":null})"),
       table_leaf("", kValidation)},
      {table_leaf("", R"({"staticContentSpecificationId":"sc","pythonSpecificationId":"py","validation":{},"dropInvalidRows":false})"),
       "="},
      {table_leaf("", R"(["sc","py",{},null])"), table_leaf("", kValidation)},
      {table_leaf("", R"(["sc","py",{"allowEmpty":true},true])"),
       table_leaf("", R"({"staticContentSpecificationId":"sc","pythonSpecificationId":"py","validation":{"allowEmpty":true},"dropInvalidRows":true})")},
      {R"({"isRequired":false,"kind":{"table":[[],["sc","py",{},null]]}})", table_leaf("", kValidation)},
  });
}

TEST(LeafNodeV2, Refuses) {
  // Payload errors surface from the inside out: a table without validationNode is reported at the
  // table's closing brace, before the missing isRequired is noticed. The array form needs every
  // field, so a validation node of three elements is refused although dropInvalidRows may be
  // absent from an object. A null still counts as a given member, so a second dropInvalidRows is a
  // duplicate. The object form of a data type takes only null as its value, hence the refusal of
  // 0. For a map in place of columns the caret stands before the brace.
  check_cases<LeafNodeV2>({
      {R"({}^)", "!missing field `isRequired`"},
      {R"({"kind":{"raw":{}},"IsRequired":true}^)", "!missing field `isRequired`"},
      {R"({"isRequired":true}^)", "!missing field `kind`"},
      {R"([true]^)", "!invalid length 1, expected struct LeafNodeV2 with 2 elements"},
      {R"({"kind":{"raw":null^}})", "!invalid type: null, expected struct RawLeafNode"},
      {R"({"kind":{"raw":[1^]}})", "!trailing characters"},
      {R"({"kind":{"raw":"x"^}})", "!invalid type: string \"x\", expected struct RawLeafNode"},
      {R"({"kind":"raw"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":"table"^})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"kind":"blob"^})", "!unknown variant `blob`, expected `raw` or `table`"},
      {R"({"kind":{"raw":{},^"table":{}}})", "!expected value"},
      {R"({"kind":{}^})", "!expected value"},
      {R"({"kind":[^]})", "!expected value"},
      {R"({"kind":{"table":{"columns":[]}^}})", "!missing field `validationNode`"},
      {R"({"kind":{"table":[[]]^}})", "!invalid length 1, expected struct TableLeafNodeV2 with 2 elements"},
      {R"({"kind":{"table":{"columns":^{}}}})", "!invalid type: map, expected a sequence"},
      {R"({"kind":{"table":{"columns":[{"name":"a","name"^:"b"}]}}})", "!duplicate field `name`"},
      {R"({"kind":{"table":{"columns":[{"name":"a","dataFormat":[true,"integer"]}^]}}})", "!missing field `validation`"},
      {R"({"kind":{"table":{"columns":[["a",[true,"integer"]]^]}}})",
       "!invalid length 2, expected struct TableLeafNodeColumnV2 with 3 elements"},
      {R"({"kind":{"table":{"columns":[{"dataFormat":{"isNullable":true,"dataType":"Integer"^}}]}}})",
       "!unknown variant `Integer`, expected one of `integer`, `float`, `string`"},
      {R"({"kind":{"table":{"columns":[{"dataFormat":{"isNullable":true,"dataType":{"integer":0^}}}]}}})",
       "!invalid type: integer `0`, expected unit"},
      {R"({"kind":{"table":{"columns":[{"dataFormat":{"isNullable":true,"dataType":{"integer":null,^"float":null}}}]}}})",
       "!expected value"},
      {R"({"kind":{"table":{"validationNode":["sc","py",{}]^}}})",
       "!invalid length 3, expected struct ValidationNodeV2 with 4 elements"},
      {R"({"kind":{"table":{"validationNode":{"staticContentSpecificationId":"sc","validation":{}}^}}})",
       "!missing field `pythonSpecificationId`"},
      {R"({"kind":{"table":{"validationNode":{"dropInvalidRows":null,"dropInvalidRows"^:true}}}})",
       "!duplicate field `dropInvalidRows`"},
      {R"({"kind":{"table":{"validationNode":5^}}})", "!invalid type: integer `5`, expected struct ValidationNodeV2"},
  });
}

TEST(Participant, ReadsAndWrites) {
  // Unknown members such as role are dropped. Permissions keep their order and their repeats:
  // three managers in give three managers out, each reduced to {}. The array form ["n"] of a data
  // owner is written as an object with nodeId.
  check_cases<Participant>({
      {R"({"user":"a@b.c","permissions":[]})", "="},
      {R"({"permissions":[],"role":"x","user":"a@b.c"})", R"({"user":"a@b.c","permissions":[]})"},
      {R"(["a@b.c",[{"manager":{}}]])", R"({"user":"a@b.c","permissions":[{"manager":{}}]})"},
      {R"({"user":"u","permissions":[{"manager":{}},{"manager":{"note":1}},{"manager":[]},{"dataOwner":["n"]},)"
       R"({"analyst":{"nodeId":"m","x":[]}},{"analyst":{"nodeId":"m"}}]})",
       R"({"user":"u","permissions":[{"manager":{}},{"manager":{}},{"manager":{}},{"dataOwner":{"nodeId":"n"}},)"
       R"({"analyst":{"nodeId":"m"}},{"analyst":{"nodeId":"m"}}]})"},
  });
}

TEST(Participant, Refuses) {
  // When both fields are missing, user is named because it is declared first. A permission has to
  // be an object with one member, so an array of tag and payload, an empty object and a bare tag
  // are refused, each with its own message. The manager takes no elements in array form, while the
  // data owner and the analyst need exactly one.
  check_cases<Participant>({
      {R"(["a@b.c"]^)", "!invalid length 1, expected struct Participant with 2 elements"},
      {R"(["a@b.c",[],1^])", "!trailing characters"},
      {R"({"permissions":[]}^)", "!missing field `user`"},
      {R"({}^)", "!missing field `user`"},
      {R"({"user":"u"}^)", "!missing field `permissions`"},
      {R"({"user":"u","user"^:"v"})", "!duplicate field `user`"},
      {R"(true^)", "!invalid type: boolean `true`, expected struct Participant"},
      {R"({"permissions":[{"manager":null^}]})", "!invalid type: null, expected struct ManagerPermission"},
      {R"({"permissions":[{"manager":[1^]}]})", "!trailing characters"},
      {R"({"permissions":["manager"^]})", "!invalid type: unit variant, expected newtype variant"},
      {R"({"permissions":[{"dataOwner":{}^}]})", "!missing field `nodeId`"},
      {R"({"permissions":[{"dataOwner":[]^}]})", "!invalid length 0, expected struct DataOwnerPermission with 1 element"},
      {R"({"permissions":[{"analyst":[]^}]})", "!invalid length 0, expected struct AnalystPermission with 1 element"},
      {R"({"permissions":[{"analyst":{"nodeId":"n"},^"manager":{}}]})", "!expected value"},
      {R"({"permissions":[{"owner"^:{}}]})", "!unknown variant `owner`, expected one of `dataOwner`, `analyst`, `manager`"},
      {R"({"permissions":[[^"analyst",{"nodeId":"n"}]]})", "!expected value"},
      {R"({"permissions":[{}^]})", "!expected value"},
      {R"({"permissions":[{1^:{}}]})", "!invalid type: integer `1`, expected variant identifier"},
      {R"({"permissions":[{"analyst"{^}}]})", "!expected `:`"},
  });
}

// An enclave specification in written form; its array form in the cases below is ["e","AA==",1].
const std::string kEnclave = R"({"id":"e","attestationProtoBase64":"AA==","workerProtocol":1})";

// Runs the commit kind rows for one generation. The node text must already be in the writer's
// form, because it is expected back unchanged inside the commit, and type is the name of the
// payload struct in the messages.
template <typename Kind>
void check_commit_kind_cases(const std::string& type, const std::string& node) {
  // The smallest commit, with both lists empty but present, since neither may be left out.
  const std::string kind = R"({"addComputation":{"node":)" + node + R"(,"analysts":[],"enclaveSpecifications":[]}})";
  // The same analyst is listed twice on purpose: repeats have to survive reading and writing.
  const std::string full = R"({"addComputation":{"node":)" + node +
                           R"(,"analysts":["a@b.c","a@b.c"],"enclaveSpecifications":[)" + kEnclave + "]}}";
  // The substr call cuts the last brace off the smallest commit, so that a second member can be
  // appended before closing it again. With a single known tag the message names that tag alone
  // instead of "one of" a list. An unknown tag given as a bare string is reported as unknown, not
  // as lacking its payload. For null the reader stops after its first letter, as no kind starts
  // that way.
  check_cases<Kind>({
      {kind, "="},
      {full, "="},
      {R"({"addComputation":[)" + node + R"(,["a@b.c","a@b.c"],[["e","AA==",1]]]})", full},
      {R"({"addComputation":{"enclaveSpecifications":[],"x":{"y":[]},"analysts":[],"node":)" + node + "}}", kind},
      {R"({"addComputation":{"node":)" + node + R"(,"analysts":[]}^})", "!missing field `enclaveSpecifications`"},
      {R"({"addComputation":{"enclaveSpecifications":[]}^})", "!missing field `node`"},
      {R"({"addComputation":[]^})", "!invalid length 0, expected struct " + type + " with 3 elements"},
      {R"({"addComputation":{"analysts":[],"analysts"^:[]}})", "!duplicate field `analysts`"},
      {R"({"addComputation":{"analysts":[1^]}})", "!invalid type: integer `1`, expected a string"},
      {R"({"addComputation":{"analysts":"a"^}})", "!invalid type: string \"a\", expected a sequence"},
      {R"({"addComputation":5^})", "!invalid type: integer `5`, expected struct " + type},
      {R"("addComputation"^)", "!invalid type: unit variant, expected newtype variant"},
      {R"({"removeComputation"^:{}})", "!unknown variant `removeComputation`, expected `addComputation`"},
      {R"("removeComputation"^)", "!unknown variant `removeComputation`, expected `addComputation`"},
      {kind.substr(0, kind.size() - 1) + R"(,^"extra":1})", "!expected value"},
      {R"(n^ull)", "!expected value"},
      {R"({}^)", "!expected value"},
      {R"({"addComputation":{"enclaveSpecifications":[{"id":"e","attestationProtoBase64":"AA=="}^]}})",
       "!missing field `workerProtocol`"},
  });
}

// V6 and V9 get a node whose tag the generation before them refuses, so a commit that read its
// node as an older generation would fail here.
TEST(DataScienceCommitKind, ReadsWritesAndRefusesInEveryGeneration) {
  check_commit_kind_cases<DataScienceCommitKindV2>("AddComputationCommitV2", kPostNode);
  check_commit_kind_cases<DataScienceCommitKindV6>("AddComputationCommitV6", kPreviewNode);
  check_commit_kind_cases<DataScienceCommitKindV9>("AddComputationCommitV9", kEnvironmentNode);
  // Leaves may be added too; what a commit may add is the compilers' call.
  check_commit_kind_cases<DataScienceCommitKindV9>("AddComputationCommitV9", kRawLeafNode);
}

}  // namespace
}  // namespace data_science_node_test
}  // namespace tamric::data_science
