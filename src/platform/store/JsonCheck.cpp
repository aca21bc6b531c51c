/*
 * Decides in one streaming pass whether a text is an acceptable JSON object. The parser reports
 * each token to a handler, and a false return stops the parse there. The handler tracks the
 * nesting depth and a stack of key sets, one per open object, and leaves its refusal wording for
 * the entry function to return.
 */
#include "platform/store/JsonCheck.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace platform::store {
namespace {

using Json = nlohmann::json;

// Streams through the text once without building a tree.
class Checker final : public nlohmann::json_sax<Json> {
 public:
  explicit Checker(int maxDepth) : _maxDepth(maxDepth) {}

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override {
    if (!open(true)) return false;
    _keys.emplace_back();
    return true;
  }
  // Arrays push no set, so the top one belongs to the innermost open object: {"a":{"a":1}} passes,
  // {"a":1,"a":2} is refused.
  bool key(string_t& k) override {
    if (!_keys.back().insert(k).second) {
      reason = fmt::format("the key \"{}\" appears twice in one record", k.substr(0, 40));
      return false;
    }
    return true;
  }
  bool end_object() override {
    _keys.pop_back();
    --_depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override {
    --_depth;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    reason = fmt::format("it is not valid JSON (at byte {})", position);
    return false;
  }

  std::string reason;

 private:
  bool value() {
    if (_depth == 0) {
      reason = "it is not a record";
      return false;
    }
    return true;
  }
  bool open(bool isObject) {
    if (_depth == 0 && !isObject) {
      reason = "it is not a record";
      return false;
    }
    // Objects and arrays both count, and the limit itself is allowed: with a limit of 2, {"a":[1]}
    // passes and {"a":[[1]]} stops at depth 3.
    if (++_depth > _maxDepth) {
      reason = fmt::format("it nests deeper than {} levels", _maxDepth);
      return false;
    }
    return true;
  }

  int _maxDepth;
  int _depth = 0;
  std::vector<std::set<std::string>> _keys;
};

}  // namespace

JsonCheck checkJsonObject(std::string_view text, int maxDepth) {
  Checker c(maxDepth);
  // The last argument makes the parse strict, so text after the closing brace is refused too.
  bool ok = Json::sax_parse(text.begin(), text.end(), &c, nlohmann::detail::input_format_t::json, true);
  if (ok) return {true, {}};
  return {false, c.reason.empty() ? std::string("it is not valid JSON") : c.reason};
}

}  // namespace platform::store
