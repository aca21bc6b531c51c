#pragma once
// Shuffling and de-duplicating lists in place.
#include <algorithm>
#include <utility>
#include <vector>

#include "quokka/utils/MathUtils.hpp"

namespace quokka::utils {

class ArrayUtils {
 public:
  // Each element in turn is swapped with one at a uniform index of the whole list.
  template <class T>
  static std::vector<T>& randomiseArray(std::vector<T>& arr) {
    const std::size_t n = arr.size();
    for (std::size_t i = 0; i < n; ++i) {
      using std::swap;
      swap(arr[i], arr[MathUtils::randomIndex(n)]);
    }
    return arr;
  }

  // Drops every element equal to an earlier one; first occurrences keep their order.
  template <class T>
  static std::vector<T>& removeDuplicate(std::vector<T>& arr) {
    std::vector<T> kept;
    kept.reserve(arr.size());
    for (auto& v : arr) {
      if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(std::move(v));
    }
    arr = std::move(kept);
    return arr;
  }
};

}  // namespace quokka::utils
