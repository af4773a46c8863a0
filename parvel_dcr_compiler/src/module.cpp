// The entry point of _tamric_py and its function table.
#include "ab_media/data_room/operations.h"
#include "ab_media/data_room/request.h"
#include "ab_media_functions.h"
#include "adapter.h"
#include "audience_functions.h"
#include "data_lab/compiler/compile.h"
#include "data_lab/compiler/create.h"
#include "data_lab/compiler/maintenance.h"
#include "data_lab_functions.h"
#include "data_science_functions.h"
#include "compatibility/compatibility.h"
#include "lookalike_media/compiler/create.h"
#include "lookalike_media/compiler/operations.h"
#include "lookalike_media/compiler/request.h"
#include "media_insights/data_room/operations.h"
#include "media_insights/data_room/request.h"
#include "media_insights_functions.h"
#include "module_frame.h"

namespace tamric::python {
namespace {

namespace ds = data_science_functions;
namespace mi = media_insights::data_room;
namespace dl = data_lab::compiler;
namespace dlf = data_lab_functions;
namespace ab = ::tamric::ab_media::data_room;
namespace lm = lookalike_media::compiler;

// Registered in this order after the four classes; __all__ follows it. The
// list names every function of the module in its place; a family's entries
// are filled in when its core exists, one line each:
//   function<"name", Shape, &core, "Prefix: ", "param", ...>(),
// The data science bodies build their own messages (one prefix per step), so
// their entries carry an empty prefix.
PyMethodDef g_functions[] = {
    function<"compile_data_science_commit", TextAndContextToCommitOutput,
             &ds::compile_data_science_commit, "", "input", "context">(),
    function<"compile_data_science_data_room", TextViewToDataRoomOutput,
             &ds::compile_data_science_data_room, "", "input">(),
    function<"upgrade_data_science_data_room_to_latest", TextToStr,
             &ds::upgrade_data_science_data_room_to_latest, "", "input">(),
    function<"verify_configuration_commit", CommitVerifyShape, &ds::verify_configuration_commit, "",
             "low_level", "high_level", "context">(),
    function<"verify_data_room", DataRoomVerifyShape, &ds::verify_data_room, "",
             "low_level_data_room", "low_level_commits", "high_level">(),
    // The other families, in their places once their cores exist:
    function<"compile_data_lab_serialized", TextToBytes, &dl::compile_data_lab_serialized,
             "Failed to compile DataLab: ", "input">(),
    function<"get_data_lab_node_id", NodeAndTextsToStr, &dlf::get_data_lab_node_id, "", "input", "flags">(),
    function<"create_data_lab_serialized", TextToStr, &dl::create_data_lab_serialized, "Failed to create DataLab: ",
             "input">(),
    function<"get_data_lab_features_serialized", TextToStrList, &dl::get_data_lab_features_serialized,
             "Failed to get features for DataLab: ", "input">(),
    function<"is_data_lab_compatible_with_lookalike_media_dcr_serialized", TwoTextsToBool,
             &compatibility::is_data_lab_compatible_with_lookalike_media_dcr_serialized,
             "Failed to perform compatibility check: ", "serialized_data_lab", "serialized_lm_dcr">(),
    function<"compile_lookalike_media_data_room_serialized", TextToBytes,
             &lm::compile_lookalike_media_data_room_serialized, "Failed to compile LAL DCR: ", "input">(),
    function<"create_lookalike_media_data_room_serialized", TextToStr, &lm::create_lookalike_media_data_room_serialized,
             "Failed to create LAL DCR: ", "input">(),
    function<"get_lookalike_media_data_room_features_serialized", TextToStrList,
             &lm::get_lookalike_media_data_room_features_serialized, "Failed to get features for LMDCR: ", "input">(),
    function<"update_data_lab_enclave_specifications_serialized", FourTextsToStr,
             &dl::update_data_lab_enclave_specifications_serialized, "Failed to update DataLab: ", "data_lab",
             "driver_spec", "python_spec", "root_certificate_pem">(),
    function<"get_lookalike_media_data_room_consumed_datasets_serialized", TextToStr,
             &lm::get_lookalike_media_data_room_consumed_datasets_serialized,
             "Failed to get consumed datasets for LMDCR: ", "lm_dcr_serialized">(),
    function<"get_lookalike_media_node_names_from_data_lab_data_type", TextToStr,
             &dlf::get_lookalike_media_node_names_from_data_lab_data_type, "", "input">(),
    function<"compile_lookalike_media_request_serialized", TextAndBytesToBytes,
             &lm::compile_lookalike_media_request_serialized, "Failed to compile LMDCR request: ", "input",
             "user_auth_serialized">(),
    function<"decompile_lookalike_media_response_serialized", TextAndBytesToStr,
             &lm::decompile_lookalike_media_response_serialized, "Failed to decompile LMDCR response: ", "input",
             "gcg_response_serialized">(),
    function<"compile_media_insights_dcr_serialized", TextToBytes, &mi::compile_media_insights_dcr_serialized,
             "Failed to compile Media Insights DCR: ", "input">(),
    function<"create_media_insights_dcr_serialized", TextToStr, &mi::create_media_insights_dcr_serialized,
             "Failed to create Media Insights DCR: ", "input">(),
    function<"is_data_lab_compatible_with_media_insights_dcr_serialized", TwoTextsToBool,
             &compatibility::is_data_lab_compatible_with_media_insights_dcr_serialized,
             "Failed to perform compatibility check: ", "serialized_data_lab", "serialized_mi_dcr">(),
    function<"get_media_insights_dcr_features_serialized", TextToStrList,
             &mi::get_media_insights_dcr_features_serialized, "Failed to get features for MIDCR: ", "input">(),
    function<"compile_media_insights_request_serialized", TextAndBytesToBytes,
             &mi::compile_media_insights_request_serialized, "Failed to compile MIDCR request: ", "input",
             "user_auth_serialized">(),
    function<"decompile_media_insights_response_serialized", TextAndBytesToStr,
             &mi::decompile_media_insights_response_serialized, "Failed to decompile MIDCR response: ", "input",
             "gcg_response_serialized">(),
    function<"upgrade_media_insights_dcr_to_latest", TextToStr,
             &media_insights_functions::upgrade_media_insights_dcr_to_latest, "", "input">(),
    function<"get_media_insights_data_room_requirements_serialized", TextToStr,
             &mi::get_media_insights_data_room_requirements_serialized, "Failed to get requirements for MIDCR: ",
             "input">(),
    function<"compile_ab_media_dcr_serialized", TextToBytes, &ab::compile_ab_media_dcr_serialized,
             "Failed to compile Audience Builder DCR: ", "input">(),
    function<"create_ab_media_dcr_serialized", TextToStr, &ab::create_ab_media_dcr_serialized,
             "Failed to create Audience Builder DCR: ", "input">(),
    function<"is_data_lab_compatible_with_ab_media_dcr_serialized", TwoTextsToBool,
             &compatibility::is_data_lab_compatible_with_ab_media_dcr_serialized,
             "Failed to perform compatibility check: ", "serialized_data_lab", "serialized_ab_media_dcr">(),
    function<"get_ab_media_dcr_features_serialized", TextToStrList, &ab::get_ab_media_dcr_features_serialized,
             "Failed to get features for Audience Builder DCR: ", "input">(),
    function<"compile_ab_media_request_serialized", TextAndBytesToBytes, &ab::compile_ab_media_request_serialized,
             "Failed to compile Audience Builder request: ", "input", "user_auth_serialized">(),
    function<"decompile_ab_media_response_serialized", TextAndBytesToStr,
             &ab::decompile_ab_media_response_serialized, "Failed to decompile Audience Builder response: ", "input",
             "gcg_response_serialized">(),
    function<"upgrade_ab_media_dcr_to_latest", TextToStr, &ab_media_functions::upgrade_ab_media_dcr_to_latest, "",
             "input">(),
    function<"get_ab_media_data_room_requirements_serialized", TextToStr,
             &ab::get_ab_media_data_room_requirements_serialized,
             "Failed to get requirements for Audience Builder DCR: ", "input">(),
    function<"get_parameter_payloads", TextAndTextsToStr, &ab_media::get_parameter_payloads, "",
             "target_ref", "audiences">(),
    function<"does_audience_depend_on_lookalike_audience", TextAndTextsToBool,
             &ab_media::does_audience_depend_on_lookalike_audience, "", "target_ref", "audiences">(),
    function<"get_audience_dependencies", TextAndTextsToStrList, &ab_media::get_audience_dependencies, "",
             "target_ref", "audiences">(),
    end_of_functions(),
};

// Static storage is required, because the module object keeps a pointer to its definition. The
// method slot is null on purpose: create_module registers g_functions itself through add_object,
// which also fills __all__ in table order, and functions listed here would be missing from that
// list. With no slots given, this is single-phase initialization, so the entry point has to return
// a finished module. The size 0, as opposed to -1, means that CPython calls the entry point again
// when the module is imported anew after its removal from sys.modules; g_record then supplies the
// existing module.
PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_tamric_py", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Starts as interpreter -1 and no module, and create_module writes it only after the whole module
// body has succeeded, so a failed import leaves it unchanged and the next attempt starts afresh.
// For example, an import in interpreter 0 passes the check because -1 means "none yet", and then
// stores 0 with the module. A repeat in interpreter 0 gets the same object back, while interpreter
// 1 differs from the stored 0 and gets an ImportError. It must outlive the call of the entry
// point, hence a static.
ModuleRecord g_record;

}  // namespace
}  // namespace tamric::python

// The import system finds this function by its name, "PyInit_" followed by the module's name, so
// it has to change together with the name in g_definition. It stands outside the namespaces, and
// the macro gives it C linkage and exports it. The result is a new reference to the module, or
// null with a Python error set.
PyMODINIT_FUNC PyInit__tamric_py() {
  // The table decays to a plain pointer here and its length is lost, so the entry from
  // end_of_functions() is the only thing that stops the registration loop; it must stay last. The
  // table also has to be static, because each function object keeps a pointer to its entry. A name
  // listed twice would appear twice in __all__, with the later entry winning as the attribute.
  // Bodies that return an OsError with its prefix already in place, such as
  // upgrade_media_insights_dcr_to_latest, have an empty prefix in the table, so the text is not
  // prefixed twice.
  return tamric::python::create_module(&tamric::python::g_definition, tamric::python::g_record,
                                       tamric::python::g_functions);
}
