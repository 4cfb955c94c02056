/*
 * Builds one plain function per operation at compile time and gives out their addresses. A plugin
 * call lands in its entryPoint, which packs the words into an array and passes them with the
 * operation's index to the installed handler. The templates take each arity from kOperations, so
 * changing a signature there changes the function with it.
 */
#include "devhost/host_functions.h"

#include <array>
#include <atomic>
#include <utility>

#include "devhost/host_operations.h"

namespace corvalin::devhost {

namespace {

std::atomic<HostHandler*> installed{nullptr};

// One function per operation and arity, so each takes (and on Win32 removes) exactly the
// words its operation has.
template <size_t Operation, typename... Words>
Word DEVHOST_CALL entryPoint(Words... words) {
  // The fixed size holds the largest arity and stays valid for operations without arguments;
  // unused slots are zero.
  const Word args[kMaxArity + 1] = {words...};
  // Loaded once, so the null check and the call use the same pointer.
  HostHandler* handler = installed.load();
  return handler ? handler->onHostCall(Operation, args) : 0;
}

// Turns an index into a type: arity 3 expands to Word, Word, Word.
template <size_t, typename T>
using Repeat = T;

template <size_t Operation, size_t... Arg>
Word addressOf(std::index_sequence<Arg...>) {
  return reinterpret_cast<Word>(&entryPoint<Operation, Repeat<Arg, Word>...>);
}

template <size_t... Operation>
std::array<Word, kOperationCount> allAddresses(std::index_sequence<Operation...>) {
  return {addressOf<Operation>(std::make_index_sequence<kOperations[Operation].arity>())...};
}

const std::array<Word, kOperationCount>& addresses() {
  static const std::array<Word, kOperationCount> table = allAddresses(std::make_index_sequence<kOperationCount>());
  return table;
}

}  // namespace

void installHostHandler(HostHandler* handler) { installed.store(handler); }

Word hostFunctionAddress(size_t operation) { return addresses()[operation]; }

std::string hostFunctionTable(const std::set<size_t>& unavailable) {
  std::string json = "{";
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (unavailable.count(i)) continue;
    // Testing for more than the opening brace keeps the commas right when the first operations are
    // left out.
    if (json.size() > 1) json += ",";
    json.append("\"").append(kOperations[i].name).append("\":");
    json.append(std::to_string(static_cast<uint64_t>(addresses()[i])));
  }
  return json + "}";
}

}  // namespace corvalin::devhost
