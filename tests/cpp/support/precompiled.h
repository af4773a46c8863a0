// Compiled once per tree and loaded by every unit of tamric_tests: GoogleTest,
// the standard headers nearly every test uses, and the JSON and protobuf
// layers most tests read or encode with. Only headers that rarely change
// belong here: an edit to any of them recompiles every test unit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "error.h"
#include "json/json.h"
#include "proto/codec.h"
