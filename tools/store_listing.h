// Every key of a save store with its value, for `dump`: read back from the
// store's file after a flush, since the store itself only answers for keys it is asked about.
#pragma once

#include <nlohmann/json.hpp>

namespace tools {

class HeadlessHost;

// An object of key: value (numbers and texts as stored) of the host's save
// store; null when the host's store is of a kind that cannot be listed.
nlohmann::ordered_json listStore(HeadlessHost& host);

}  // namespace tools
