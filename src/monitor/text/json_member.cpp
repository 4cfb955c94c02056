#include "monitor/text/json_member.h"

#include "script/script_json.h"

namespace corvalin::monitor {

std::string jsonMemberText(std::string_view json, std::string_view name) {
  script::ScriptJson document;
  document.load(json);  // a text that is not JSON leaves no document: every read is empty
  return document.getText(name);
}

}  // namespace corvalin::monitor
