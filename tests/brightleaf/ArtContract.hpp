#pragma once
// The merged artwork contract (defined in test_art_contract.cpp).
#include <nlohmann/json.hpp>

namespace bltest {

// Every assets/art/contract*.json merged, with the registered games' symbols.
nlohmann::json loadContract();

}  // namespace bltest
