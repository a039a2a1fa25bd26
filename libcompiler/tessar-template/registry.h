// The linked set of parsed templates. Internal to the engine.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ast.h"

namespace tessar::tmpl::detail {

struct Registry {
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates;

  const Template* find(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : it->second.get();
  }
};

}  // namespace tessar::tmpl::detail
