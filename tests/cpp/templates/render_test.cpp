/*
 * Checks that rendering puts values in place of bracketed names, and that a name without a value,
 * a value without a place or an unknown template panics.
 */
#include <gtest/gtest.h>

#include "error.h"
#include "templates/embedded.h"

namespace tamric::templates {
namespace templates_render_test {
namespace {

TEST(Render, ReplacesPlaceholders) {
  // Braces inside a value come out as they are.
  EXPECT_EQ(render("a=\xE2\x9F\xA6x\xE2\x9F\xA7;b=\xE2\x9F\xA6y\xE2\x9F\xA7", {{"x", "1"}, {"y", "{2}"}}),
            "a=1;b={2}");
  EXPECT_EQ(render("plain", {}), "plain");
}

TEST(Render, MissingOrUnusedValuesAreBuildFaults) {
  EXPECT_THROW(render("\xE2\x9F\xA6x\xE2\x9F\xA7", {}), Panic);
  EXPECT_THROW(render("none", {{"x", "1"}}), Panic);
  EXPECT_THROW(get("no/such/template"), Panic);
}

}  // namespace
}  // namespace templates_render_test
}  // namespace tamric::templates
