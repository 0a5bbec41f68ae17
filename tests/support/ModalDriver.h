// Drives the modal loops of a form class in tests: each time a loop of the class has nothing else to
// do, the next of the given steps runs on the form.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Application.h"

namespace testsupport {

template <class Form>
void DriveWith(std::vector<std::function<void(Form*)>> list) {
  auto steps = std::make_shared<std::vector<std::function<void(Form*)>>>(std::move(list));
  auto next = std::make_shared<size_t>(0);
  xkv::Application()->RegisterModalDriver(Form::StaticClass(), [steps, next](xkv::TCustomForm* f) {
    if (*next < steps->size()) (*steps)[(*next)++](static_cast<Form*>(f));
  });
}

}  // namespace testsupport
