// A run's parts as JSON values, shared by the certificate's file and the
// record's lines (which carry a point's `min` as well).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/certificate.h"
#include "report/json.h"

namespace report::run_json {

json::Value point(const Point& p, bool with_min);
Point point(const json::Value& v);
json::Value instruments(const std::vector<Instrument>& list);
std::vector<Instrument> instruments(const json::Value& v);
json::Value optional(const std::optional<std::string>& v);

}  // namespace report::run_json
