#pragma once

#include <functional>
#include <utility>

// One way of reaching the user (a message box, a file picker) that core code calls without
// knowing how it is shown. The user interface installs the real one at start; tests set one that
// answers instead of a person, and it wins while set. User-interface thread only.
namespace kestrel {

template <typename Signature>
class UserSeam {
 public:
  using Function = std::function<Signature>;

  // nullptr removes it.
  void Install(Function real) { real_ = std::move(real); }
  void SetForTesting(Function answer) { testing_ = std::move(answer); }

  // The tests' answer, else the installed one; null when there is neither (no user interface).
  const Function* Active() const {
    if (testing_) return &testing_;
    if (real_) return &real_;
    return nullptr;
  }

 private:
  Function real_;
  Function testing_;
};

}  // namespace kestrel
